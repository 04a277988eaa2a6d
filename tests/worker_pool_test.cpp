// The build's worker pool: every body of a loop runs once, loops nest inside
// tasks without waiting for a busy pool, failures come back to the caller,
// and the thread count follows the affinity mask.
#include "platform/worker_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

namespace brambling {
namespace {

TEST(WorkerPool, EveryBodyRunsOnceWhateverThePoolSize) {
  for (int threads : {1, 3, 8}) {
    WorkerPool pool(threads);
    for (int count : {0, 1, 2, 7, 1000}) {
      std::vector<std::atomic<int>> runs(count);
      pool.ParallelFor(count, [&](int i) { runs[i].fetch_add(1); });
      for (int i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << i << " of " << count << ", " << threads;
    }
  }
}

TEST(WorkerPool, LoopsInsideTasksFinishWhileEveryWorkerIsBusy) {
  // Each task runs a loop of its own while all workers hold a task: the
  // task's own thread does the loop's work.
  WorkerPool pool(2);
  constexpr int kTasks = 6;
  std::vector<std::promise<long>> sums(kTasks);
  for (int t = 0; t < kTasks; ++t)
    pool.Submit([&, t] {
      std::atomic<long> sum{0};
      pool.ParallelFor(100, [&](int i) {
        // A loop inside the loop as well.
        pool.ParallelFor(3, [&](int j) { sum += i * 3 + j; });
      });
      sums[t].set_value(sum.load());
    });
  for (int t = 0; t < kTasks; ++t) EXPECT_EQ(sums[t].get_future().get(), 299L * 300 / 2);
}

TEST(WorkerPool, TheFirstFailureReachesTheCallerAfterAllStopped) {
  WorkerPool pool(4);
  std::atomic<int> running{0};
  std::atomic<int> begun{0};
  std::atomic<bool> thrown{false};
  // The bodies after the failing one wait until it has thrown, and then
  // take a millisecond each: the 9,989 of them would need seconds, while
  // the failure reaches the pool as the exception leaves body 10, however
  // the threads are scheduled (a sanitizer's slow unwinding included).
  EXPECT_THROW(pool.ParallelFor(10000,
                                [&](int i) {
                                  ++running;
                                  ++begun;
                                  if (i == 10) {
                                    thrown = true;
                                    throw std::runtime_error("body 10");
                                  }
                                  if (i > 10) {
                                    while (!thrown) std::this_thread::yield();
                                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                  }
                                  --running;
                                }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 1) << "only the failed body is left counted: every other one had returned";
  EXPECT_LT(begun.load(), 10000) << "bodies after the failure are skipped";
  // The pool goes on working.
  std::atomic<int> after{0};
  pool.ParallelFor(50, [&](int) { ++after; });
  EXPECT_EQ(after.load(), 50);
}

TEST(WorkerPool, QueuedTasksRunBeforeThePoolGoesAway) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(2);
    for (int i = 0; i < 100; ++i) pool.Submit([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 100);
}

TEST(WorkerPool, WorkersLeaveTerminalSignalsToOtherThreads) {
  WorkerPool pool(1);
  std::promise<bool> blocked;
  pool.Submit([&] {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    blocked.set_value(sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1);
  });
  EXPECT_TRUE(blocked.get_future().get());
  sigset_t mine;
  pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0) << "the creating thread keeps its mask";
}

TEST(WorkerThreadCount, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int all = CPU_COUNT(&saved);
  EXPECT_EQ(WorkerThreadCount(), std::min(all, kMaxWorkerThreads));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(WorkerThreadCount(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
}

}  // namespace
}  // namespace brambling
