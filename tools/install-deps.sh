#!/usr/bin/env bash
# Installs everything Sorrowmill needs to build, test and render on Debian 12 (run as root).
set -euo pipefail

packages=(
  build-essential ccache cmake ninja-build pkg-config patch clang libclang-rt-14-dev
  juce-modules-source juce-tools
  libfftw3-dev libsleef-dev libexpat1-dev
  libasound2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libflac-dev libvorbis-dev libogg-dev
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth fonts-liberation sox libsox-fmt-all
  python3 python3-cairo python3-pil python3-numpy
  locales
  lv2-dev sordi
  jackd2 libjack-jackd2-dev
  ardour
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  # jackd2 asks whether to raise the audio group's realtime limits: answered (no) beforehand, so
  # the install never waits for a reply.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | debconf-set-selections
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales beyond C.UTF-8 for the tests that restore a state under each locale a host may run in:
# one with a decimal comma, one whose letter case differs from English.
for locale in de_DE tr_TR; do
  locale -a | grep -ix "$locale.utf-\?8" >/dev/null || localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
done
