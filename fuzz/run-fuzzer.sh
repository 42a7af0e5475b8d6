#!/usr/bin/env bash
# Runs one libFuzzer target for a while from its committed seeds and the corpus it has grown,
# and prints the executions it made; the input that shows a fault is kept under FINDINGS.
# Usage: run-fuzzer.sh PROGRAM GROWN_CORPUS SEEDS MAX_LEN SECONDS FINDINGS_PREFIX
set -euo pipefail
program=$1 grown=$2 seeds=$3 max_len=$4 seconds=$5 findings=$6

# The targets write their files to the temporary folder: memory, where there is one.
if [ -d /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
mkdir -p "$grown" "$(dirname "$findings")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! "$program" "$grown" "$seeds" -max_total_time="$seconds" -max_len="$max_len" -timeout=25 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings" >"$log" 2>&1; then
  tail -n 80 "$log"
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' "$log"
