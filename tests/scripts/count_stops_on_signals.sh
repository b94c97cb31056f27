#!/usr/bin/env bash
# scripts/count stopped by TERM (to the script) and by INT (to its process
# group, as Ctrl-C sends it) leaves no valgrind run behind and exits with
# the signal's status. Usage: count_stops_on_signals.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1
program=$2
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# The runs of this check, told apart by the temporary directory in their
# arguments.
runs_left() { ps -eo args | grep -F -- "$1/" | grep -c valgrind || true; }

# Starts a count in a process group of its own that takes minutes, waits
# for its valgrind runs, sends the signal ($1) to the target ($2: script or
# group) and checks what is left.
check() {
  local signal=$1 target=$2 expected=$3 tmp="$scratch/$1" pid status=0 waited=0
  mkdir -p "$tmp"
  # A background job of a script ignores INT, and so would the count: a
  # terminal's foreground command does not.
  TMPDIR=$tmp setsid env --default-signal=INT "$source_dir/scripts/count" -program="$program" -benchtime=100000x \
    BenchmarkSixteenThousandLines BenchmarkThousandInstructions >"$tmp/out" 2>"$tmp/err" &
  pid=$!
  until (($(runs_left "$tmp") >= 1)); do
    ((waited++ < 600)) || { echo "FAIL: no valgrind run started in 60 s"; failed=1; return; }
    sleep 0.1
  done
  if [[ $target == group ]]; then kill "-$signal" -- "-$pid"; else kill "-$signal" "$pid"; fi
  wait "$pid" || status=$?
  sleep 1
  if ((status != expected)); then
    echo "FAIL: $signal to the $target: status $status, not $expected"
    cat "$tmp/err"
    failed=1
  fi
  if (($(runs_left "$tmp") != 0)); then
    echo "FAIL: $signal to the $target left valgrind running:"
    ps -eo pid,args | grep -F -- "$tmp/" | grep valgrind
    ps -eo pid,args | grep -F -- "$tmp/" | grep valgrind | awk '{print $1}' | xargs -r kill || true
    failed=1
  fi
  if [[ -s $tmp/out ]]; then
    echo "FAIL: $signal to the $target printed counts:"
    cat "$tmp/out"
    failed=1
  fi
}

check TERM script 143
check INT group 130
exit "$failed"
