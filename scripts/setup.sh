#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qtbase5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev
  qtwebengine5-dev libqt5webchannel5-dev libqt5sql5-sqlite
  libvtk9-dev libvtk9-qt-dev mpi-default-dev libfontconfig-dev
  libopencv-dev rapidjson-dev libjsoncpp-dev libquazip5-dev libopenctm-dev
  libopenmesh-dev libflann-dev liblz4-dev libeigen3-dev
  libcgal-dev libgmp-dev libmpfr-dev libtbb-dev
  libcpp-httplib-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth iproute2 python3 fonts-wqy-microhei openssl
  # The treatment video is made from the recorded frames by ffmpeg.
  ffmpeg
  # The rarer dental characters ("咬𬌗" on the bite button) are outside the common CJK fonts.
  fonts-hanazono
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
