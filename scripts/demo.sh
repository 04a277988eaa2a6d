#!/usr/bin/env bash
# Set-up, build, and the main job on the bundled example project: its disc
# is built into build/demo/VIDEO_TS and listed with lsdvd; then the finished
# disc of the same project with a film as title 1, into
# build/demo/finished/VIDEO_TS and build/demo/example.iso.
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
# The finished disc of the same project: a ten-second film (made here with
# ffmpeg) as title set 1's title, multiplexed for a player, and its image.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30000/1001:duration=10 \
  -f lavfi -i sine=frequency=440:duration=10 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest "$demo/film.mp4"
build/brambling titles "$demo/example.prj" --vts 1 --video "$demo/film.mp4" --every 1 --home "$demo"
build/brambling build "$demo/example.prj" --finished --output "$demo/finished/VIDEO_TS" --iso "$demo/example.iso" \
  --yes --home "$demo" 2>/dev/null
lsdvd "$demo/finished/VIDEO_TS" 2>/dev/null
