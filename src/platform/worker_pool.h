// Worker threads of the build: how many there are (decided here only) and
// the one pool that runs them. The pool takes whole tasks (a menu page) and
// parallel loops (bands of rows, groups of slices); a loop's caller works on
// its own loop too and idle workers join in, so a loop never waits for a
// busy pool and loops may be nested inside tasks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brambling {

// Each worker holds the working buffers of one page, about 5 MiB: a build
// of 128 photo pages peaks near 50 MiB + 5 MiB a worker, and past 8 to 12
// workers the pages gain little (the builder's own thread and the largest
// pictures' decoding set the pace).
inline constexpr int kMaxWorkerThreads = 12;

// The processors this process may run on (its affinity mask, which a
// `taskset` narrows), 1 .. kMaxWorkerThreads: the number of worker threads.
int WorkerThreadCount();

class WorkerPool {
 public:
  // threads workers (at least 1). They block the signals a terminal sends,
  // which so reach the thread that handles them.
  explicit WorkerPool(int threads);
  ~WorkerPool();  // runs the queued tasks, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threadCount() const { return static_cast<int>(threads_.size()); }

  // Queues a task for a worker. A task must not throw.
  void Submit(std::function<void()> task);

  // body(0) .. body(count - 1), on the calling thread and on idle workers;
  // returns when all have run. The first exception a body throws is thrown
  // here once all have stopped (the bodies not yet begun are skipped).
  void ParallelFor(int count, const std::function<void(int)>& body);

 private:
  struct Loop;
  void Work();
  void RunLoopPart(Loop& loop);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<Loop*> loops_;  // loops with bodies left to begin
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// ParallelFor on the pool, or a plain loop without one.
void ParallelFor(WorkerPool* pool, int count, const std::function<void(int)>& body);

}  // namespace brambling
