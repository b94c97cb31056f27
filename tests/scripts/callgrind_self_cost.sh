#!/usr/bin/env bash
# The self cost per function that check-counts prints when a count moves,
# read from a small dump in callgrind's format: names compressed in fn= and
# cfn= lines, the inclusive cost of a call (the line after calls=) left to
# the callee, figures as scripts/count defines them.
# Usage: callgrind_self_cost.sh SOURCE_DIR
set -euo pipefail
lib=$1/scripts/lib

dump=$(cat <<'DUMP'
version: 1
creator: callgrind-3.19.0
positions: line
events: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw Bc Bcm Bi Bim
summary: 1400 0 0 1 4 0 0 1 0 0 2 0 0

fl=(1) map.h
fn=(10) Lookup(long)
5 100 0 0 0 2
cfn=(11) GetSlow(long, unsigned long) const
calls=3 8
6 1000 0 0 1 4 0 0 1 0 0 2
7 200 0 0 1
fn=(11)
8 1000 0 0 0 4 0 0 1 0 0 2
fn=(10)
9 100
DUMP
)

failed=0
expect() {
  local figure=$1 want=$2 got
  got=$(awk -v figure="$figure" "$(cat "$lib/count-figures.awk" "$lib/callgrind-self.awk")" <<<"$dump" |
        sort -t $'\t' -k2)
  if [[ $got != "$want" ]]; then
    printf 'FAIL: %s:\n%s\nnot\n%s\n' "$figure" "$got" "$want"
    failed=1
  fi
}
# Lookup: 100 + 200 + 100 of its own; the 1000 after calls= are GetSlow's,
# counted where GetSlow's own lines are.
expect instructions/op $'1000\tGetSlow(long, unsigned long) const\n400\tLookup(long)'
expect L1-misses/op $'4\tGetSlow(long, unsigned long) const\n2\tLookup(long)'
expect I1-misses/op $'1\tLookup(long)'
# 1000 + 10 * 4 + 100 * 1 + 10 * 2, and 400 + 10 * (1 + 2).
expect est-cycles/op $'1160\tGetSlow(long, unsigned long) const\n430\tLookup(long)'
exit "$failed"
