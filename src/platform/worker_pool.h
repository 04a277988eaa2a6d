// Worker threads of the build: how many there are, decided here only.
#pragma once

namespace brambling {

// The processors this process may run on (its affinity mask, which a
// `taskset` narrows), at least 1: the number of worker threads.
int WorkerThreadCount();

}  // namespace brambling
