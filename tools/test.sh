#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
if [ -f platform/cloud/peer/package-lock.json ]; then
  (cd platform/cloud/peer && npm ci --no-audit --no-fund --loglevel=error)
fi
cmake --preset default
cmake --build --preset default
ctest --preset default -j "$(nproc)"
