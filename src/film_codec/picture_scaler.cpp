#include "film_codec/picture_scaler.h"

#include <algorithm>

#include "film_codec/film_failure.h"
#include "film_codec/filter_chain.h"
#include "platform/worker_pool.h"

namespace brambling::film_codec {

PictureScaler::PictureScaler(std::string description, AVRational timeBase, AVRational frameRate, int threads,
                             std::string reasonPrefix, std::optional<ColourMatrixConversion> conversion)
    : description_(std::move(description)),
      timeBase_(timeBase),
      frameRate_(frameRate),
      reasonPrefix_(std::move(reasonPrefix)),
      conversion_(std::move(conversion)),
      limit_(static_cast<size_t>(2 * std::max(1, threads))) {
  const int count = std::max(1, threads);
  pool_ = std::make_unique<WorkerPool>(count);
  for (int i = 0; i < count; ++i) pool_->Submit([this] { Work(); });
}

PictureScaler::~PictureScaler() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  pool_.reset();
}

void PictureScaler::RethrowFailure() {
  if (failure_) std::rethrow_exception(failure_);
}

bool PictureScaler::full() {
  const std::lock_guard lock(mutex_);
  return order_.size() >= limit_;
}

void PictureScaler::Push(AVFrame* frame) {
  auto job = std::make_shared<Job>();
  job->in = NewFrame();
  av_frame_move_ref(job->in.get(), frame);
  {
    const std::lock_guard lock(mutex_);
    RethrowFailure();
    if (!shape_) {
      shape_ = NewFrame();
      shape_->width = job->in->width;
      shape_->height = job->in->height;
      shape_->format = job->in->format;
      shape_->sample_aspect_ratio = job->in->sample_aspect_ratio;
    }
    order_.push_back(job);
    untaken_.push_back(std::move(job));
  }
  // (outside the lock, so that the thread woken does not wait for it)
  work_.notify_one();
}

bool PictureScaler::Pull(AVFrame* frame, bool wait) {
  std::unique_lock lock(mutex_);
  if (wait) done_.wait(lock, [&] { return failure_ || order_.empty() || order_.front()->done; });
  RethrowFailure();
  if (order_.empty() || !order_.front()->done) return false;
  std::shared_ptr<Job> job = std::move(order_.front());
  order_.pop_front();
  lock.unlock();
  av_frame_move_ref(frame, job->out.get());
  return true;
}

void PictureScaler::Work() {
  std::unique_ptr<FilterChain> chain;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return failure_ || stopping_ || !untaken_.empty(); });
      if (failure_ || stopping_) return;
      job = std::move(untaken_.front());
      untaken_.pop_front();
    }
    try {
      if (!chain) {
        chain = std::make_unique<FilterChain>(FilterChain::ForVideo(*shape_, timeBase_, frameRate_, description_));
      }
      chain->Push(job->in.get(), reasonPrefix_);
      job->in.reset();
      job->out = NewFrame();
      // One picture in, one out: these filters neither hold nor add any.
      if (!chain->Pull(job->out.get(), reasonPrefix_)) {
        throw FilmFailure(kCannotConvertFilm, reasonPrefix_ + ": the video filters kept a picture back");
      }
      if (conversion_) {
        if (av_frame_make_writable(job->out.get()) < 0) throw std::bad_alloc();
        conversion_->Convert(*job->out);
        job->out->colorspace = AVCOL_SPC_SMPTE170M;
      }
      bool oldest = false;
      {
        const std::lock_guard lock(mutex_);
        job->done = true;
        oldest = !order_.empty() && order_.front() == job;
      }
      if (oldest) done_.notify_one();
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
      work_.notify_all();
      done_.notify_all();
      return;
    }
  }
}

}  // namespace brambling::film_codec
