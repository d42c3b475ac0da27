#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Morvane needs.
# Idempotent: quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-pdf-dev libqt6opengl6-dev
  qcoro-qt6-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev tzdata
  libgrpc++-dev libprotobuf-dev protobuf-compiler protobuf-compiler-grpc
  fonts-noto-cjk fonts-noto-color-emoji fonts-material-design-icons-iconfont
  fonts-ipafont-gothic
  xvfb xauth x11-utils xdotool imagemagick
  g++-mingw-w64-x86-64-posix googletest wine64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Node.js may come with its own npm (not from Debian); take Debian's only when neither is there.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
