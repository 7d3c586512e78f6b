#!/usr/bin/env bash
# Checks what a launcher author gets, from the builds of the linux and windows
# presets (build them first):
# - `cmake --install` of the Linux build into a temporary prefix; a small
#   program built against it with find_package(kesto_decoder) decodes what the
#   installed core_host sends with the installed demo core and reads its
#   status messages, to a clean stop;
# - the Linux .debs: kesto-host holds the hosts, the inspector, the demo core
#   and the decoder and needs no SDL2; kesto-play holds the player and needs
#   SDL2 and kesto-host of the same version;
# - the Windows ZIP, unpacked into a folder whose name has a space and a
#   non-ASCII letter: every binary carries the version resource, and
#   kesto_inspect.exe from the ZIP runs core_host.exe with the demo core
#   through real Windows pipes under Wine, to a clean QUIT.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
ensure_packages unzip binutils-mingw-w64-x86-64 dpkg-dev file
prepare_wine
# Wine maps non-ASCII file names only under a UTF-8 locale.
export LC_ALL=C.UTF-8

linux=build/linux
windows=build/windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")
[[ -n $version ]] || { echo "no project version in $linux/CMakeCache.txt"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "release check: $*" >&2
  exit 1
}

echo "--- install into a temporary prefix, build a decoder consumer"
prefix=$work/prefix
cmake --install "$linux" --prefix "$prefix" >/dev/null
for tool in kesto_inspect kesto_play; do
  [[ $("$prefix/bin/$tool" --version) == "$tool $version" ]] ||
    fail "installed $tool --version: $("$prefix/bin/$tool" --version)"
done
cmake -S tests/release/consumer -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DKESTO_VERSION="$version" >/dev/null
cmake --build "$work/consumer" >/dev/null
mkdir -p "$work/run"
counts=$({ sleep 1; echo QUIT; } | "$prefix/bin/core_host" "$prefix/lib/kesto-host/cores/kesto_demo_core.so" "" \
  "$work/run" "$work/run/save" "$work/run" "$work/run" | "$work/consumer/count_packets")
echo "$counts"
[[ $counts =~ ^video\ [1-9][0-9]*\ audio\ [1-9][0-9]*\ status\ [1-9][0-9]*\ unread\ 0\ last\ stopped:\ . ]] ||
  fail "the installed host's stream did not decode to frames, sound and a stop, every status read"

echo "--- Linux .debs"
if ! cpack --config "$linux/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack-deb.txt" 2>&1; then
  cat "$work/cpack-deb.txt"
  fail "cpack could not make the .debs"
fi
arch=$(dpkg --print-architecture)
host_deb=$work/deb/kesto-host_${version}_$arch.deb
play_deb=$work/deb/kesto-play_${version}_$arch.deb
for deb in "$host_deb" "$play_deb"; do
  [[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work/deb")"
done
# Holds every path in `want` (one per line, as dpkg-deb lists them: ./usr/...)
# and none in `unwanted`.
check_contents() {
  local deb=$1 want=$2 unwanted=$3 listed path
  listed=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
  while read -r path; do
    grep -qxF "$path" <<<"$listed" || fail "$(basename "$deb") has no $path"
  done <<<"$want"
  while read -r path; do
    ! grep -qxF "$path" <<<"$listed" || fail "$(basename "$deb") has $path"
  done <<<"$unwanted"
}
check_contents "$host_deb" "./usr/bin/core_host
./usr/bin/native_host
./usr/bin/kesto_inspect
./usr/lib/kesto-host/cores/kesto_demo_core.so
./usr/include/kesto/packet_decoder.h
./usr/include/kesto/status_reader.h
./usr/share/doc/kesto-host/copyright" "./usr/bin/kesto_play"
check_contents "$play_deb" "./usr/bin/kesto_play
./usr/share/doc/kesto-play/copyright
./usr/share/doc/kesto-play/changelog.gz" "./usr/bin/core_host"
host_depends=$(dpkg-deb --field "$host_deb" Depends)
play_depends=$(dpkg-deb --field "$play_deb" Depends)
echo "kesto-host depends on: $host_depends"
echo "kesto-play depends on: $play_depends"
! grep -qi sdl <<<"$host_depends" || fail "kesto-host needs SDL2"
grep -q 'libsdl2' <<<"$play_depends" || fail "kesto-play does not name SDL2"
grep -qF "kesto-host (= $version)" <<<"$play_depends" || fail "kesto-play does not need kesto-host $version"

echo "--- Windows ZIP"
cpack --config "$windows/CPackConfig.cmake" -B "$work/zip" >/dev/null
zip=$work/zip/kesto-host-$version-win64.zip
[[ -f $zip ]] || fail "no $(basename "$zip"): $(ls "$work/zip")"
dir="$work/kesto é"
mkdir -p "$dir"
unzip -q "$zip" -d "$dir"
app="$dir/kesto-host-$version-win64"
for file in core_host.exe native_host.exe kesto_inspect.exe kesto_demo_core.dll README.md LICENSE; do
  [[ -f $app/$file ]] || fail "the ZIP has no $file"
done
# windres (mingw-w64's binutils) reads a binary's resources back as a script.
for binary in "$app"/*.exe "$app"/*.dll; do
  name=$(basename "$binary")
  script=$(x86_64-w64-mingw32-windres -i "$binary" -O rc)
  fields=$(sed -n 's/^ *VALUE "\([^"]*\)", "\(.*\)"$/\1=\2/p' <<<"$script")
  for expected in "FileVersion=$version" "ProductVersion=$version" "ProductName=kesto-host" \
    "OriginalFilename=$name"; do
    grep -qxF "$expected" <<<"$fields" || fail "$name: no $expected in its version resource:"$'\n'"$script"
  done
  grep -q '^FileDescription=.' <<<"$fields" || fail "$name: no FileDescription"
  grep -qx " FILEVERSION ${version//./, }, 0" <<<"$script" || fail "$name: numeric file version is not $version"
done
echo "version resources: $version in $(cd "$app" && echo *.exe *.dll)"

mkdir -p "$app/save"
winapp=$(winepath -w "$app")
if ! wine "$app/kesto_inspect.exe" --quiet --sheet 0 --out "$winapp\\out" --quit-after 1500 \
  --run "$winapp\\core_host.exe" "$winapp\\kesto_demo_core.dll" "" "$winapp" "$winapp\\save" \
  "$winapp" "$winapp" >"$work/inspect.txt"; then
  cat "$work/inspect.txt"
  fail "core_host.exe from the ZIP did not run to a clean QUIT"
fi
grep -E '^(frames|host exit code):' "$work/inspect.txt"
grep -qx 'host exit code: 0' "$work/inspect.txt" || fail "core_host.exe did not exit 0"
grep -qE '^frames: [1-9]' "$work/inspect.txt" || fail "core_host.exe sent no frame"
echo "release check passed"
