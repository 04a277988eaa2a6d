#!/usr/bin/env bash
# Makes the Debian package build-package/brambling_VERSION_ARCH.deb with
# CPack (installed under /usr), then checks it without installing it: the
# package is unpacked into a temporary folder and the install test runs
# against that tree, so its program builds a disc with JPEG pictures from
# another working folder. Needs the test build of scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${JOBS:-4}"

cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBRAMBLING_BUILD_TESTS=OFF
cmake --build build-package --parallel "$JOBS"
(cd build-package && cpack -G DEB)
deb="$(ls -t build-package/brambling_*.deb | head -n 1)"
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'

[ -f build/build.ninja ] || scripts/build.sh
cmake --build build --parallel "$JOBS" --target install_test
unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
BRAMBLING_TEST_PREFIX="$unpacked/usr" QT_QPA_PLATFORM=offscreen build/tests/install_test
