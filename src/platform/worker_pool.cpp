#include "platform/worker_pool.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <exception>

namespace brambling {

namespace {

// Signals meant for the process: they go to a thread that does not block
// them, which is never a worker.
sigset_t ProcessSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGWINCH})
    sigaddset(&set, s);
  return set;
}

}  // namespace

int WorkerThreadCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int count = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
  if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(count, 1, kMaxWorkerThreads);
}

struct WorkerPool::Loop {
  const std::function<void(int)>* body = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  int active = 0;  // workers inside, under the pool's mutex
  std::exception_ptr error;
  std::condition_variable left;
};

WorkerPool::WorkerPool(int threads) {
  const sigset_t blocked = ProcessSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);  // inherited by the threads made now
  const int n = std::max(threads, 1);
  threads_.reserve(n);
  for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void WorkerPool::Submit(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::RunLoopPart(Loop& loop) {
  for (;;) {
    if (loop.failed.load(std::memory_order_relaxed)) break;
    const int i = loop.next.fetch_add(1);
    if (i >= loop.count) break;
    try {
      (*loop.body)(i);
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!loop.error) loop.error = std::current_exception();
      loop.failed = true;
    }
  }
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Loop* loop = nullptr;
    while (!loops_.empty() && !loop) {
      Loop* first = loops_.front();
      if (first->next.load() < first->count && !first->failed.load())
        loop = first;
      else
        loops_.erase(loops_.begin());  // every body has begun: nothing to join
    }
    if (loop) {
      ++loop->active;
      lock.unlock();
      RunLoopPart(*loop);
      lock.lock();
      if (--loop->active == 0) loop->left.notify_all();
      continue;
    }
    if (!tasks_.empty()) {
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    if (stopping_) return;
    wake_.wait(lock);
  }
}

void WorkerPool::ParallelFor(int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  if (count == 1) {
    body(0);
    return;
  }
  Loop loop;
  loop.body = &body;
  loop.count = count;
  {
    std::lock_guard lock(mutex_);
    loops_.push_back(&loop);
  }
  for (int i = 1; i < count && i <= threadCount(); ++i) wake_.notify_one();
  RunLoopPart(loop);
  std::unique_lock lock(mutex_);
  // No worker joins once the loop is off the list; wait for those inside.
  if (auto at = std::find(loops_.begin(), loops_.end(), &loop); at != loops_.end()) loops_.erase(at);
  loop.left.wait(lock, [&] { return loop.active == 0; });
  if (loop.error) std::rethrow_exception(loop.error);
}

void ParallelFor(WorkerPool* pool, int count, const std::function<void(int)>& body) {
  if (pool) {
    pool->ParallelFor(count, body);
    return;
  }
  for (int i = 0; i < count; ++i) body(i);
}

}  // namespace brambling
