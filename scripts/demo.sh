#!/usr/bin/env bash
# Set-up, build, and the main job on the bundled example project.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
mkdir -p build/demo
build/brambling make-example build/demo/example.prj --home build/demo
build/brambling info build/demo/example.prj --home build/demo
