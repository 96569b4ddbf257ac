#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the Debian package
# (cpack, dpkg-shlibdeps) and the benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools qt6-svg-dev libgl-dev qt6-translations-l10n
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libexiv2-dev libheif-dev
  libhwy-dev libtbb-dev libsqlite3-dev liblcms2-dev
  libwebp-dev libjxl-dev libtiff-dev libraw-dev
  # Encoders that make the tests' fixtures of each format.
  webp libavif-bin libjxl-tools libtiff-tools imagemagick
  # Batches under an existing job runner; the Debian package's check.
  parallel lintian
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth fonts-dejavu-core xdotool openbox x11-xserver-utils x11-utils
  librsvg2-bin desktop-file-utils appstream bash-completion man-db dpkg-dev file
  # The looks' distinctness is measured on real photographs.
  plasma-workspace-wallpapers
)
# The peer tools and photos the benchmarks compare with.
# Real photographs for the screenshots.
if [ "${1:-}" = --photos ]; then
  PACKAGES+=(plasma-workspace-wallpapers)
fi
if [ "${1:-}" = --bench ]; then
  PACKAGES+=(ffmpeg imagemagick gmic libvips-tools libvips-dev hyperfine libjpeg-turbo-progs time plasma-workspace-wallpapers libraw-bin linux-perf)
fi
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
