#!/usr/bin/env bash
# Puts Debian's libretro cores that the real-core tests run into
# build/libretro-cores/ (or the directory given), unpacked from their
# packages rather than installed: the packages depend on a libretro frontend,
# which these tests neither need nor want on the machine. Installs the
# libraries the cores link against. Safe to run again: cores already there
# are kept.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh

dest=${1:-build/libretro-cores}
packages=(libretro-nestopia libretro-gambatte libretro-mgba libretro-beetle-pce-fast
  libretro-bsnes-mercury-performance)

# What the cores link against besides the C and C++ runtimes.
ensure_packages libsndfile1 libinih1 zlib1g

mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # apt's download user must be able to write here
updated=no
for pkg in "${packages[@]}"; do
  [[ -f "$dest/.unpacked-$pkg" ]] && continue
  if ! (cd "$work" && apt-get download -qq "$pkg" >/dev/null 2>&1); then
    if [[ $updated == no ]]; then
      apt-get update -qq >/dev/null || true
      updated=yes
    fi
    (cd "$work" && apt-get download -qq "$pkg" >/dev/null 2>&1) || {
      echo "cannot download $pkg: its real-core tests will be skipped" >&2
      continue
    }
  fi
  dpkg-deb -x "$work"/"$pkg"_*.deb "$dest"
  touch "$dest/.unpacked-$pkg"
  echo "unpacked $pkg"
done
