#!/usr/bin/env bash
# Checks what a launcher author gets, from the builds of the linux and windows
# presets (build them first):
# - `cmake --install` of the Linux build into a temporary prefix; a small
#   program built against it with find_package(kesto_decoder) decodes what the
#   installed core_host sends with the installed demo core, to a clean stop;
# - the Windows ZIP, unpacked into a folder whose name has a space and a
#   non-ASCII letter: every binary carries the version resource, and
#   kesto_inspect.exe from the ZIP runs core_host.exe with the demo core
#   through real Windows pipes under Wine, to a clean QUIT.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
ensure_packages unzip binutils-mingw-w64-x86-64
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
[[ $counts =~ ^video\ [1-9][0-9]*\ audio\ [1-9][0-9]*\ status\ [0-9]+\ last\ .*\"state\":\"stopped\" ]] ||
  fail "the installed host's stream did not decode to frames, sound and a stop"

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
