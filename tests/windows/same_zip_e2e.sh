#!/usr/bin/env bash
# The same sources give the same Windows zip from any checkout: the release
# is built as scripts/build-windows builds it in BUILD/windows/ (the
# libraries reused from there when the Wine test made them), then again from
# a copy of the sources in another folder into another build folder, its
# libraries built anew there (from the same fetched source packages); the
# two zips are equal byte for byte, and neither exe names a folder of its
# build.
#   $1: the Linux quarrymoth executable (its build folder holds data/)
# ctest-label: heavy
# ctest-lock: windows-build
set -u
source "$(dirname "$0")/../support/scratch_program.sh"
scratch_program same_zip_e2e "${1:-}"
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
win=$build/windows

for tool in x86_64-w64-mingw32-g++-posix unzip; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps)"; exit 1; }
done

started=$SECONDS
if ! "$source_dir/scripts/build-windows" --linux-build "$build" "$win" >"$work/build.log" 2>&1; then
    tail -40 "$work/build.log"
    echo "FAIL: scripts/build-windows"
    exit 1
fi
zip=$(ls "$win"/quarrymoth-*-windows-x64.zip)
echo "ok: $(basename "$zip") in $win in $((SECONDS - started)) s"

# The other checkout: the sources alone (no build folders), at another depth
# (no space: build-windows refuses one, as pkg-config splits such paths).
other="$work/another-checkout/quarrymoth"
mkdir -p "$other"
(cd "$source_dir" && find . -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name '.git' -exec cp -r {} "$other/" \;)
# The fetched source packages, as they came: no second download.
mkdir -p "$other/out/deps/apt"
cp -r "$win/deps/sources" "$other/out/deps/"
touch "$other/out/deps/apt/fetched.stamp"
started=$SECONDS
if ! "$other/scripts/build-windows" --linux-build "$build" "$other/out" >"$work/other.log" 2>&1; then
    tail -40 "$work/other.log"
    echo "FAIL: scripts/build-windows in the other checkout"
    exit 1
fi
other_zip=$(ls "$other"/out/quarrymoth-*-windows-x64.zip)
echo "ok: the other checkout's zip in $((SECONDS - started)) s (the libraries built again)"

if cmp -s "$zip" "$other_zip"; then
    echo "ok: the two zips are equal byte for byte ($(stat -c %s "$zip") bytes)"
else
    failures=$((failures + 1))
    echo "FAIL: the zips differ: $(cmp "$zip" "$other_zip")"
    mkdir -p "$work/a" "$work/b"
    unzip -q "$zip" -d "$work/a"
    unzip -q "$other_zip" -d "$work/b"
    diff -rq "$work/a" "$work/b" | head
fi
unzip -q -o "$other_zip" -d "$work/unpacked"
for exe in "$win"/stage/*/quarrymoth.exe "$work"/unpacked/*/quarrymoth.exe; do
    named=$(strings -a "$exe" | grep -F -e "$source_dir" -e "$other" -e "$win" | head -3)
    if [ -n "$named" ]; then
        failures=$((failures + 1))
        echo "FAIL: $exe names its build: $named"
    fi
done
[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "all passed"
