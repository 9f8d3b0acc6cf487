#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded number of inputs,
# seeded with the fixture files (the protocol target with whole scripted
# sessions). A crash, a hang or an allocation above the limit fails the run.
set -euo pipefail
build=${1:-build-fuzz}
runs=${FUZZ_RUNS:-30000}
seeds="$build/seeds"
# Every input becomes a file: keep them in memory where possible.
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
rm -rf "$seeds" && mkdir -p "$seeds/files" "$seeds/sessions"
[ -x "$build/fuzz/make_seeds" ] && "$build/fuzz/make_seeds" "$seeds"
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seed="$seeds/files"
  [ "$name" = fuzz_protocol ] && seed="$seeds/sessions"
  echo "fuzzing $name for $runs runs"
  "$target" -runs="$runs" -max_len=2048 -timeout=10 -malloc_limit_mb=256 -print_final_stats=0 "$corpus" "$seed" 2>&1 | tail -n 3
  test "${PIPESTATUS[0]}" -eq 0
done
