#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev lld pkg-config
  zlib1g-dev libpng-dev libjpeg-dev libjsoncpp-dev libutfcpp-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbox2d-dev  # only the float side of bench/compare, never our library
  # window, input, audio device and the headless GLES 2.0 context (Mesa)
  libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libfreetype-dev
  xvfb xauth  # the real-window smoke test
  xdotool  # synthetic mouse events at the X level for the game window test
  libunistring-dev libfribidi-dev fonts-dejavu-core  # text entry and system-font text
  iso-codes  # country names of the analytics reports
  libvorbis-dev  # the sound banks' OGG loops (encoded by kv_audiotool, decoded at run time)
  libcurl4-openssl-dev libcpp-httplib-dev  # web side over HTTP; its tests' loopback server
  glslang-tools  # strict GLSL ES 1.00 check of the game shaders in their tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
