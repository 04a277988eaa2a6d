#!/usr/bin/env bash
# Set-up, build, and the main job on the bundled example project: its disc
# is built into build/demo/VIDEO_TS and listed with lsdvd.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
build/brambling make-example "$demo/example.prj" --home "$demo"
build/brambling info "$demo/example.prj" --home "$demo"
build/brambling build "$demo/example.prj" --output "$demo/VIDEO_TS" --yes --home "$demo"
ls -l "$demo/VIDEO_TS"
lsdvd "$demo/VIDEO_TS" 2>/dev/null
