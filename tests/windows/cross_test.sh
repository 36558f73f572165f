#!/usr/bin/env bash
# The Windows programs against the Linux ones over loopback, Windows under Wine:
#   1. orvuq46-cli.exe against the Linux orvusim (four devices on 127.0.0.2-5);
#   2. the Linux orvuq46-cli against orvusim.exe (one controller on 127.0.0.1).
# Every command's output and every file written must be the bytes the Linux programs give
# against the same simulator (backup files apart from the moment they were taken); backup,
# restore and diff must take each other's files. File names carry Polish letters.
#
# Wine binds a UDP socket asked for 127.0.0.2 .. 127.255.255.254 to 0.0.0.0 on the loopback
# interface (its way of letting a socket bound to an interface hear broadcasts), so the
# replies of every such device leave from 127.0.0.1 and the devices of one orvusim.exe cannot
# have loopback addresses of their own; 127.0.0.1 itself is bound as asked. orvusim.exe is
# therefore tested with one controller, on 127.0.0.1.
#
# Usage: cross_test.sh LINUX_CLI LINUX_SIM WINDOWS_CLI WINDOWS_SIM
# WINEPREFIX names the prefix (created when missing); its wineserver is started here unless it
# runs already, and ends by itself a minute after its last program.
set -euo pipefail

# Absolute: the commands run in folders of their own.
root=$(cd "$(dirname "$0")/../.." && pwd)
linux_cli=$(realpath "$1") linux_sim=$(realpath "$2") win_cli=$(realpath "$3") win_sim=$(realpath "$4")
export WINEDEBUG=-all
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix for the Windows programs}"
export WINEPREFIX

work=$(mktemp -d)
sims=()
cleanup() {
  local pid
  for pid in "${sims[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

failures=0
checks=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
pass() { checks=$((checks + 1)); }

# Wine's server and services started once, their output not tied to ours.
if [ ! -d "$WINEPREFIX" ]; then wineboot --init </dev/null >/dev/null 2>&1; fi
wineserver -p60 </dev/null >/dev/null 2>&1 || true  # fails when one runs already: kept
wine cmd /c exit </dev/null >/dev/null 2>&1

win() { wine "$@" </dev/null; }

# serve NAME PROGRAM ARGS...: starts a simulator on a free port; sets $port.
serve() {
  local name=$1 out="$work/$1.out"
  shift
  "$@" --bind-port 0 --no-broadcast </dev/null >"$out" 2>&1 &
  sims+=($!)
  eval "${name}_pid=$!"
  for _ in $(seq 400); do  # up to 20 s on a loaded machine
    if grep -q "^orvusim: scenario" "$out"; then
      port=$(sed -n 's/.* devices on port \([0-9]*\).*/\1/p' "$out")
      return 0
    fi
    sleep 0.05
  done
  cat "$out"
  echo "FAILED: $name did not start"
  exit 1
}

# same NAME COMMAND...: runs the command with the Linux program ($L) and with the Windows one
# ($W); output, error output and status must be equal.
same() {
  local name=$1
  shift
  local lout lerr lrc=0 wout werr wrc=0
  (cd "$work/linux" && "$linux_cli" $lab "$@" >"$work/l.out" 2>"$work/l.err") || lrc=$?
  (cd "$work/windows" && win "$win_cli" $lab "$@" >"$work/w.out" 2>"$work/w.err") || wrc=$?
  if [ "$lrc" != "$wrc" ] || ! cmp -s "$work/l.out" "$work/w.out" || ! cmp -s "$work/l.err" "$work/w.err"; then
    fail "$name: Linux and Windows differ (status $lrc, $wrc)"
    diff "$work/l.out" "$work/w.out" | head -20 || true
    diff "$work/l.err" "$work/w.err" | head -20 || true
  else
    pass
  fi
}

# same_file NAME FILE: the file each program wrote, byte for byte.
same_file() {
  if cmp "$work/linux/$2" "$work/windows/$2"; then pass; else fail "$1: $2 differs"; fi
}

# expect_status NAME STATUS COMMAND... (in this shell, not in a subshell, where its count
# would be lost: pushd/popd for another folder)
expect_status() {
  local name=$1 want=$2 rc=0
  shift 2
  "$@" >"$work/x.out" 2>"$work/x.err" || rc=$?
  if [ "$rc" = "$want" ]; then
    pass
  else
    fail "$name: status $rc, expected $want"
    cat "$work/x.out" "$work/x.err" | head -20
  fi
}

echo "-- orvuq46-cli.exe under Wine against the Linux orvusim"
serve linux_demo "$linux_sim" --base 127.0.0.2 --builtin demo
lab="--local 127.0.0.1:0 --device-port $port --broadcast-to 127.0.0.2 --broadcast-to 127.0.0.3 --broadcast-to 127.0.0.4 --broadcast-to 127.0.0.5"
mkdir -p "$work/linux" "$work/windows"

same "help" --help
same "help of a command" restore --help
same "discover" discover
same "discover --json" discover --json
same "discover --interfaces (lab)" discover --interfaces
# Where the product's search goes: the interfaces from getifaddrs and GetAdaptersAddresses.
lab_of_lab=$lab
lab=""
same "discover --interfaces (this machine's)" discover --interfaces
lab=$lab_of_lab
same "show" show K46_01201
same "show --json" show K46_01202 --json
same "report" report K46_01201 -o "raport Łódź.txt" --location "Łódź, ul. Źródlana 5" --date 2026-01-02
same_file "report" "raport Łódź.txt"
# One controller after the other, so that the progress lines come in one order on both systems.
same "report --all" report --all --jobs 1 --dir "raporty żółte" --date 2026-01-02
for f in "$work/linux/raporty żółte"/*; do same_file "report --all" "raporty żółte/$(basename "$f")"; done
# Side by side (the default --jobs): the lines come as each controller is done, the files and
# the status as one after the other.
lrc=0
(cd "$work/linux" && "$linux_cli" $lab report --all --dir "raporty obok" --date 2026-01-02 >/dev/null 2>&1) || lrc=$?
pushd "$work/windows" >/dev/null; expect_status "report --all side by side" "$lrc" win "$win_cli" $lab report --all --dir "raporty obok" --date 2026-01-02; popd >/dev/null
for f in "$work/linux/raporty obok"/*; do same_file "report --all side by side" "raporty obok/$(basename "$f")"; done
# A frame trace of the Windows program, read by tshark with the dissector.
pushd "$work/windows" >/dev/null; expect_status "--trace" 0 win "$win_cli" $lab --trace "ślad.pcap" show K46_01201; popd >/dev/null
kinds=$(tshark -X lua_script:"$root/packaging/wireshark/orvunet.lua" -d "udp.port==$port,orvunet" \
          -r "$work/windows/ślad.pcap" -T fields -e orvunet.kind -e orvunet.cmd 2>/dev/null | sort -u | tr '\t\n' ': ')
case "$kinds" in
  *"discovery:"*"plain:K"*"secured:C"*"secured:D"*"secured:s"*) pass ;;
  *) fail "--trace: the Windows program's trace reads as '$kinds'" ;;
esac
same "report to a missing folder" report K46_01201 -o "brak/raport.txt"
same "backup" backup K46_01202 -o "kopia gęś.json"
# Taken at different moments: equal apart from that, as diff sees it, both ways.
expect_status "diff of the two backups (Linux)" 0 "$linux_cli" diff "$work/linux/kopia gęś.json" "$work/windows/kopia gęś.json"
pushd "$work/windows" >/dev/null; expect_status "diff of the two backups (Windows)" 0 win "$win_cli" diff "kopia gęś.json" "../linux/kopia gęś.json"; popd >/dev/null
same "diff backup with the controller" diff "kopia gęś.json" K46_01202
same "restore --dry-run" restore K46_01202 "kopia gęś.json" --dry-run
same "restore of another controller's file refused" restore K46_01201 "kopia gęś.json"
same "restore" restore K46_01202 "kopia gęś.json"
same "usage error" report K46_01201
same "unknown controller" show K46_09999

# The port held by another program: the Linux simulator's controller on 127.0.0.1.
serve linux_holder "$linux_sim" --base 127.0.0.1 --builtin small
held=$port
rc=0
win "$win_cli" --local "127.0.0.1:$held" discover >"$work/held.out" 2>"$work/held.err" || rc=$?
if [ "$rc" != 0 ] && grep -q "UDP port $held is in use by another program" "$work/held.err"; then
  pass
else
  fail "a held port is not named as such (status $rc): $(cat "$work/held.err")"
fi

# No network at all: a network namespace of this test's own, its loopback down. Wine's sockets
# live in its server's namespace, so a server of its own runs there, on a copy of the prefix
# (one server per prefix). Root only, as creating the namespace is.
if [ "$(id -u)" = 0 ] && unshare -n true 2>/dev/null; then
  cp -a "$WINEPREFIX" "$work/prefix-without-network"
  rm -f "$work/prefix-without-network/wineserver"
  rc_l=0 rc_w=0
  unshare -n "$linux_cli" discover >"$work/l.out" 2>"$work/l.err" || rc_l=$?
  WINEPREFIX=$work/prefix-without-network unshare -n bash -c \
    'wine "$1" discover </dev/null; rc=$?; wineserver -k; exit $rc' - "$win_cli" \
    >"$work/w.out" 2>"$work/w.err" || rc_w=$?
  if [ "$rc_l" = "$rc_w" ] && cmp -s "$work/l.out" "$work/w.out" && cmp -s "$work/l.err" "$work/w.err" &&
     grep -q "no network" "$work/w.err"; then
    pass
  else
    fail "without network: Linux and Windows differ (status $rc_l, $rc_w): $(cat "$work/l.err" "$work/w.err")"
  fi
  rm -rf "$work/prefix-without-network"
else
  echo "skipped: the search without network (creating a network namespace needs root)"
fi

# Ctrl-C as on Linux: a run waiting for an absent controller stops gently with status 130.
wine "$win_cli" --local 127.0.0.1:0 --device-port "$held" --broadcast-to 127.0.0.9 show 127.0.0.9 \
  </dev/null >"$work/int.out" 2>"$work/int.err" &
cli_pid=$!
sleep 1.5
kill -INT "$cli_pid"
rc=0
wait "$cli_pid" || rc=$?
if [ "$rc" = 130 ]; then pass; else fail "Ctrl-C: status $rc, expected 130: $(cat "$work/int.err")"; fi

echo "-- the Linux orvuq46-cli against orvusim.exe under Wine"
for words in "--help" "--version" "--bind-port 70000 --builtin small"; do
  rc_l=0 rc_w=0
  "$linux_sim" $words >"$work/l.out" 2>"$work/l.err" </dev/null || rc_l=$?
  win "$win_sim" $words >"$work/w.out" 2>"$work/w.err" || rc_w=$?
  if [ "$rc_l" = "$rc_w" ] && cmp -s "$work/l.out" "$work/w.out" && cmp -s "$work/l.err" "$work/w.err"; then
    pass
  else
    fail "orvusim $words: Linux and Windows differ (status $rc_l, $rc_w)"
  fi
done
serve win_small wine "$win_sim" --base 127.0.0.1 --builtin small
win_port=$port
serve linux_small "$linux_sim" --base 127.0.0.1 --builtin small
linux_port=$port
rm -rf "$work/linux" "$work/windows"
mkdir -p "$work/linux" "$work/windows"
# The same commands against each simulator; "windows" holds what orvusim.exe gave.
both() {
  local name=$1
  shift
  local lrc=0 wrc=0
  (cd "$work/linux" && "$linux_cli" --local 127.0.0.1:0 --device-port "$linux_port" --broadcast-to 127.0.0.1 "$@" \
     >"$work/l.out" 2>"$work/l.err") || lrc=$?
  (cd "$work/windows" && "$linux_cli" --local 127.0.0.1:0 --device-port "$win_port" --broadcast-to 127.0.0.1 "$@" \
     >"$work/w.out" 2>"$work/w.err") || wrc=$?
  if [ "$lrc" != "$wrc" ] || ! cmp -s "$work/l.out" "$work/w.out" || ! cmp -s "$work/l.err" "$work/w.err"; then
    fail "$name: orvusim and orvusim.exe differ (status $lrc, $wrc)"
    diff "$work/l.out" "$work/w.out" | head -20 || true
    diff "$work/l.err" "$work/w.err" | head -20 || true
  else
    pass
  fi
}
both "discover" discover
both "show" show K46_01201
both "show --json" show K46_01201 --json
both "report" report K46_01201 -o "raport ćma.txt" --location "Kraków" --date 2026-01-02
same_file "report from orvusim.exe" "raport ćma.txt"
both "backup" backup K46_01201 -o "kopia ślimak.json"
expect_status "diff of the backups of both simulators" 0 "$linux_cli" diff "$work/linux/kopia ślimak.json" "$work/windows/kopia ślimak.json"
both "diff backup with the controller" diff "kopia ślimak.json" K46_01201
both "restore --dry-run" restore K46_01201 "kopia ślimak.json" --dry-run
both "restore" restore K46_01201 "kopia ślimak.json"

# orvusim.exe ends on Ctrl-C as orvusim does on SIGINT.
kill -INT "$win_small_pid"
rc=0
wait "$win_small_pid" || rc=$?
if [ "$rc" = 0 ] && grep -q "^orvusim: stopped" "$work/win_small.out"; then
  pass
else
  fail "orvusim.exe on Ctrl-C: status $rc: $(cat "$work/win_small.out")"
fi

echo "cross tests: $checks passed, $failures failed"
[ "$failures" = 0 ]
