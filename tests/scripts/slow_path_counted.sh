#!/usr/bin/env bash
# The gate's slow-path lookups run the map's out-of-line lookup inside the
# counted span: in both benchmarks GetPastHome has instructions of its own.
# Usage: slow_path_counted.sh SOURCE_DIR PROGRAM
set -euo pipefail
source_dir=$1
program=$2
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 77; }
dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT
"$source_dir/scripts/count" -program="$program" -benchtime=2x -dumps="$dumps" >/dev/null
failed=0
for name in BenchmarkLookupSlowMisses_IntMap BenchmarkLookupSlowHits_IntMap; do
  slow=$(awk -v figure=instructions/op \
    "$(cat "$source_dir/scripts/lib/count-figures.awk" "$source_dir/scripts/lib/callgrind-self.awk")" \
    "$dumps/$name.callgrind" | awk -F'\t' '$2 ~ /::GetPastHome\(/ { sum += $1 } END { print sum + 0 }')
  # 4096 lookups a call, two calls: hundreds of them at least leave home.
  if ((slow < 10000)); then
    echo "FAIL: $name: GetPastHome ran $slow instructions in the counted span"
    failed=1
  fi
done
exit "$failed"
