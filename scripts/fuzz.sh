#!/usr/bin/env bash
# libFuzzer campaigns over every reader of outside input (fuzz/).
#
#   scripts/fuzz.sh TARGET SECONDS [JOBS]   one target, e.g. fuzz_project 600
#   scripts/fuzz.sh --smoke                 every target for a few seconds
#   scripts/fuzz.sh --list                  the targets
#
# FUZZ_BUILD_JOBS (default 4) limits the build; FUZZ_SKIP_BUILD=1 runs the
# targets as last built.
#
# Builds with clang into build-fuzz/ (ASan + UBSan + coverage), makes the
# seeds, and keeps each target's corpus in build-fuzz/corpus/TARGET (the
# inputs of fuzz/corpus/TARGET and fuzz/reproducers/TARGET are read too); a
# crash is written to build-fuzz/crashes/ and fails the run: keep it in
# fuzz/reproducers/TARGET/ with its fix, where the suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
need=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

out=build-fuzz
# The configure and build output is shown only when they fail.
quiet() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "fuzz.sh: failed: $*" >&2
    exit 1
  fi
  rm -f "$log"
}
if [ "${FUZZ_SKIP_BUILD:-0}" = 1 ] && [ -d "$out/fuzz" ]; then
  :  # the targets as they were last built (a campaign while the tree changes)
elif [ ! -f "$out/build.ninja" ]; then
  CC=clang CXX=clang++ quiet cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAMBLING_FUZZ=ON
  quiet cmake --build "$out" --parallel "${FUZZ_BUILD_JOBS:-4}"
else
  quiet cmake --build "$out" --parallel "${FUZZ_BUILD_JOBS:-4}"
fi

targets=$(cd "$out/fuzz" && ls fuzz_* 2>/dev/null | grep -v '\.' || true)
if [ "${1:-}" = "--list" ]; then
  echo "$targets"
  exit 0
fi

seeds="$out/seeds"
if [ ! -d "$seeds" ]; then
  "$out/fuzz/make_seeds" "$seeds"
  if command -v convert >/dev/null; then
    for q in 90 20; do
      convert "$seeds/plain.bmp" -quality $q "$seeds/fuzz_jpeg/q$q.jpg"
      convert "$seeds/plain_topdown.bmp" -colorspace Gray -quality $q "$seeds/fuzz_jpeg/grey$q.jpg"
    done
    convert "$seeds/plain.bmp" -interlace JPEG "$seeds/fuzz_jpeg/progressive.jpg"
    convert "$seeds/plain.bmp" -colorspace CMYK "$seeds/fuzz_jpeg/cmyk.jpg"
  fi
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/leak_suppressions.txt:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen

run() {  # target seconds jobs
  local target=$1 seconds=$2 jobs=$3
  local corpus="$out/corpus/$target" dict="fuzz/dict/${target#fuzz_}.dict"
  mkdir -p "$corpus" "$out/crashes"
  local args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536
              -artifact_prefix="$out/crashes/$target-" -print_final_stats=1)
  [ -f "$dict" ] && args+=(-dict="$dict")
  if [ "$jobs" -gt 1 ]; then
    args+=(-fork="$jobs" -ignore_crashes=0)
  fi
  echo "== $target ($seconds s, $jobs jobs)"
  # A run of several jobs reports its totals on "#N: cov: ..." lines, one per
  # finished job: only the last is kept.
  # (A target make_seeds writes no seeds for reads its kept inputs only.)
  local kept=()
  for d in "$seeds/$target" "fuzz/corpus/$target" "fuzz/reproducers/$target"; do [ -d "$d" ] && kept+=("$d"); done
  "$out/fuzz/$target" "${args[@]}" "$corpus" "${kept[@]}" 2>&1 |
    grep -E '^(#[0-9]+ *(DONE|INITED)|#[0-9]+: cov|stat::|==[0-9]+==ERROR|SUMMARY|.*Test unit written)' |
    awk '/^#[0-9]+: cov/ { last = $0; next } { print } END { if (last != "") print last }' || true
  # libFuzzer's exit status is lost in the pipe: a crash leaves an artifact.
  if ls "$out/crashes/$target-"* >/dev/null 2>&1; then
    echo "$target: crash inputs in $out/crashes/" >&2
    return 1
  fi
}

case "${1:-}" in
  --smoke)
    status=0
    for t in $targets; do run "$t" "${SMOKE_SECONDS:-5}" 1 || status=1; done
    exit $status ;;
  "" | -h | --help)
    sed -n 2,10p "$0" | sed 's/^# \{0,1\}//'
    exit 0 ;;
  *)
    run "$1" "${2:-60}" "${3:-1}" ;;
esac
