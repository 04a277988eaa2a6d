#include "platform/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace brambling {

namespace {

// Each worker holds the working buffers of one page (a few MiB): more than
// this many would cost memory without a matching gain.
constexpr int kMaxWorkerThreads = 32;

}  // namespace

int WorkerThreadCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int count = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
  if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(count, 1, kMaxWorkerThreads);
}

}  // namespace brambling
