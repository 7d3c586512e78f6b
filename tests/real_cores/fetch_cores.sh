#!/usr/bin/env bash
# Puts the test peers that the real-core tests run into build/: Debian's
# libretro cores into build/libretro-cores/, and the freeware adventure games
# that the ScummVM tests play into build/scummvm-games/. Both are unpacked
# from their packages rather than installed: the cores depend on a libretro
# frontend and the games on Debian's ScummVM program, which these tests
# neither need nor want on the machine. Installs the libraries the cores link
# against. Safe to run again: what is already there is kept.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh

# What the cores link against besides the C and C++ runtimes.
ensure_packages libsndfile1 libinih1 zlib1g

unpack_packages build/libretro-cores libretro-nestopia libretro-gambatte libretro-mgba \
  libretro-beetle-pce-fast libretro-bsnes-mercury-performance
# Lure of the Temptress: 9 MB, the smallest of the four freeware games.
unpack_packages build/scummvm-games lure-of-the-temptress
