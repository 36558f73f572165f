#!/usr/bin/env bash
# Builds the Windows programs (mingw-w64, statically linked) and packs them with the scenario
# files and a short Polish README.txt into build-windows/orvuq46-VERSION-windows-x86_64.zip;
# prints its path. Reuses build-windows/ as scripts/test-windows.sh configures it.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(orvuQ46 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake --no-warn-unused-cli \
  -DCMAKE_BUILD_TYPE=Release -DORVU_BENCH=OFF >/dev/null
cmake --build build-windows --parallel "$(nproc)" --target orvuq46-cli orvusim >&2

name=orvuq46-$version-windows-x86_64
stage=build-windows/$name
rm -rf "$stage" "build-windows/$name.zip"
mkdir -p "$stage/scenariusze"
for program in orvuq46-cli orvusim; do
  # Without the debugging information: a tenth of the size.
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "build-windows/$program.exe"
done
cp sim/scenarios/*.json "$stage/scenariusze/"
# Windows' Notepad and console read CR LF best.
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
(cd build-windows && cmake -E tar cf "$name.zip" --format=zip "$name")
rm -rf "$stage"
echo "build-windows/$name.zip"
