#!/usr/bin/env bash
# Installs what is missing, builds everything (the Linux build and the Windows cross build) and
# runs every test through ctest (the Windows ones under Wine); then the whole suite again with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the engine's and the cloud plug-ins' tests
# with ThreadSanitizer. A sanitizer's first report fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
if [ -f platform/cloud/peer/package-lock.json ]; then
  (cd platform/cloud/peer && npm ci --no-audit --no-fund --loglevel=error)
fi
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"
# The Windows host, cross-built with mingw-w64, and its tests under Wine.
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows -j "$(nproc)"
# The sanitizer runs (build/asan, build/tsan).
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
cmake --preset tsan >/dev/null
cmake --build --preset tsan
ctest --preset tsan -j "$(nproc)"
