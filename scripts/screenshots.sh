#!/usr/bin/env bash
# Takes the screenshots of docs/screenshots on a virtual X display of
# 1024 x 768 (xvfb-run, ImageMagick's import). Look at them before
# committing them.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || scripts/build.sh
cmake --build build --parallel "${JOBS:-4}" --target make_screenshots
xvfb-run -a -s "-screen 0 1024x768x24" build/make_screenshots docs/screenshots
