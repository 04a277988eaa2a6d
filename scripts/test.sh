#!/usr/bin/env bash
# Set-up, build, and the whole test suite.
#
#   scripts/test.sh              into build/
#   scripts/test.sh --sanitize   with ASan and UBSan into build-sanitize/;
#                                any sanitizer report fails its test
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ "${1:-}" = "--sanitize" ]; then
  out=build-sanitize
  if [ ! -f "$out/build.ninja" ]; then
    cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAMBLING_SANITIZE=ON
  fi
  cmake --build "$out" --parallel "$(nproc)"
  cd "$out"
  # intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 misreads some
  # blocks of dynamic thread-local storage (the Qt libraries the rasteriser
  # module loads have theirs there) as an old glibc's, and its leak check
  # then crashes at exit ("Tracer caught signal 11").
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/../scripts/lsan.supp:print_suppressions=0}"
  ctest --output-on-failure --parallel "$(nproc)" --timeout 1800
  exit
fi
scripts/build.sh
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
