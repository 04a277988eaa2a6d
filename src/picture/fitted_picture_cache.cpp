#include "picture/fitted_picture_cache.h"

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

namespace brambling {

bool FittedPictureCache::Key::operator==(const Key& other) const {
  return hostPath == other.hostPath && device == other.device && inode == other.inode && size == other.size &&
         lastWrite == other.lastWrite && jpeg == other.jpeg && targetWidth == other.targetWidth &&
         targetHeight == other.targetHeight && aspectCode == other.aspectCode && border.x == other.border.x &&
         border.y == other.border.y;
}

std::list<FittedPictureCache::Entry>::iterator FittedPictureCache::Find(const Key& key) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

bool FittedPictureCache::InWork(const Key& key) const {
  return std::find(inWork_.begin(), inWork_.end(), key) != inWork_.end();
}

int FittedPictureCache::Load(const Key& key, PageRaster& raster, const std::function<int(PageRaster&)>& fit,
                             bool keep) {
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (auto it = Find(key); it != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, it);
        raster.width = it->raster.width;
        raster.height = it->raster.height;
        raster.data.assign(it->raster.data.begin(), it->raster.data.end());
        return 0;
      }
      if (!InWork(key)) break;
      done_.wait(lock);
    }
    inWork_.push_back(key);
  }
  // Whatever way the fitting ends, the key is no longer in work and the
  // waiters look again.
  struct Finished {
    FittedPictureCache& cache;
    const Key& key;
    ~Finished() {
      std::lock_guard lock(cache.mutex_);
      cache.inWork_.erase(std::find(cache.inWork_.begin(), cache.inWork_.end(), key));
      cache.done_.notify_all();
    }
  } finished{*this, key};
  const int code = fit(raster);
  if (code != 0) return code;
  const std::size_t size = raster.data.size();
  std::lock_guard lock(mutex_);
  ++fitted_;
  if (!keep || size > byteLimit_) return code;
  while (bytes_ + size > byteLimit_ && !entries_.empty()) {
    bytes_ -= entries_.back().raster.data.size();
    entries_.pop_back();
  }
  try {
    entries_.push_front(Entry{key, raster});
    bytes_ += size;
  } catch (const std::bad_alloc&) {
    // Kept or not, the caller has its picture.
  }
  return code;
}

int FittedPictureCache::fittedCount() const {
  std::lock_guard lock(mutex_);
  return fitted_;
}

std::size_t FittedPictureCache::keptBytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace brambling
