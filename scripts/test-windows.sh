#!/usr/bin/env bash
# The Windows build's tests, run by scripts/test.sh after the normal build (whose Linux
# programs in build/ it uses): cross-compiles orvuq46-cli.exe, orvusim.exe and the core,
# commands, backup, simulator and command-line tests into build-windows/ (mingw-w64), runs those
# tests under Wine with CTest, then the Windows programs against the Linux ones
# (tests/windows/cross_test.sh), and packs the zip (scripts/package-windows.sh).
# The Wine prefix is build-windows/wineprefix, made on the first run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

for program in build/orvuq46-cli build/orvusim; do
  [ -x "$program" ] || { echo "Windows tests: $program is missing: build the Linux programs first" >&2; exit 1; }
done

cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake --no-warn-unused-cli \
  -DCMAKE_BUILD_TYPE=Release -DORVU_BENCH=OFF >/dev/null
cmake --build build-windows --parallel "$(nproc)"

export WINEPREFIX=$root/build-windows/wineprefix WINEDEBUG=-all
# Wine's server and services started once before CTest, which would otherwise pay their start
# in every test, with no output of theirs tied to CTest's (it would wait for them to end). The
# server ends by itself once no program has used it for a minute.
if [ ! -d "$WINEPREFIX" ]; then wineboot --init </dev/null >/dev/null 2>&1; fi
wineserver -p60 </dev/null >/dev/null 2>&1 || true  # fails when one runs already: kept
wine cmd /c exit </dev/null >/dev/null 2>&1

ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)" --timeout 120 \
  | tee build-windows/ctest.log
bash tests/windows/cross_test.sh build/orvuq46-cli build/orvusim \
  build-windows/orvuq46-cli.exe build-windows/orvusim.exe | tee build-windows/cross_test.log

# The zip, unpacked as a user would, its README.txt's lab run from its folder.
zip=$(bash scripts/package-windows.sh)
unpacked=$(mktemp -d)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill -INT "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$unpacked"
}
trap cleanup EXIT
(cd "$unpacked" && cmake -E tar xf "$root/$zip")
cd "$unpacked/$(basename "$zip" .zip)"
wine orvusim.exe --bind-port 0 --no-broadcast --base 127.0.0.1 'scenariusze\small.json' </dev/null >"$unpacked/sim.out" 2>&1 &
sim_pid=$!
port=""
for _ in $(seq 400); do
  port=$(sed -n 's/.* devices on port \([0-9]*\).*/\1/p' "$unpacked/sim.out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { cat "$unpacked/sim.out"; echo "zip: orvusim.exe did not start" >&2; exit 1; }
found=$(wine orvuq46-cli.exe --local 127.0.0.1:0 --device-port "$port" --broadcast-to 127.0.0.1 discover </dev/null)
if [ "$found" != " K46_01201,  127.0.0.1,  Serwis" ]; then
  echo "zip: the unpacked programs did not find the controller: $found" >&2
  exit 1
fi
echo "zip: $zip ($(du -k "$root/$zip" | cut -f1) kB); its programs found $found"
