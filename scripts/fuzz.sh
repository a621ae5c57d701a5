#!/usr/bin/env bash
# Runs every fuzz target for a given time each, starting from its corpus in fuzz/corpus/TARGET,
# and prints one table: executions, coverage, corpus size and findings per target.
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR]        (default 60 s each, build-fuzz)
#   scripts/fuzz.sh --minimise [SECONDS]         also merges what was found back into the corpus
# The corpus in the repository is only read; new inputs go to a scratch directory, and crashes
# are kept in BUILD_DIR/findings/TARGET for a person to look at. Exits 1 when anything was found.
set -euo pipefail
cd "$(dirname "$0")/.."

minimise=0
if [ "${1:-}" = --minimise ]; then
    minimise=1
    shift
fi
seconds=${1:-60}
build=${2:-build-fuzz}
if [ ! -d "$build/bin" ]; then
    echo "fuzz.sh: no fuzz build in $build (build it with -DQUINT_FUZZ=ON and clang)" >&2
    exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
found=0
printf '%-20s %12s %8s %8s %8s\n' target executions coverage corpus findings
for source in fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    corpus=fuzz/corpus/$name
    findings=$build/findings/$name
    mkdir -p "$corpus" "$findings" "$scratch/$name"
    log=$scratch/$name.log
    status=0
    "$build/bin/$name" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$scratch/$name" "$corpus" >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    size=$(ls "$scratch/$name" | wc -l)
    crashes=$(ls "$findings" | wc -l)
    printf '%-20s %12s %8s %8s %8s\n' "$name" "${executions:-?}" "${coverage:-?}" \
        "$(($(ls "$corpus" | wc -l) + size))" "$crashes"
    if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
        found=1
        tail -40 "$log" >&2
    fi
    if [ "$minimise" = 1 ]; then
        fresh=$scratch/$name.min
        mkdir -p "$fresh"
        "$build/bin/$name" -merge=1 -max_len=4096 "$fresh" "$corpus" "$scratch/$name" >/dev/null 2>&1
        rm -f "$corpus"/*
        cp "$fresh"/* "$corpus"/ 2>/dev/null || true
    fi
done
exit "$found"
