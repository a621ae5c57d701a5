#!/usr/bin/env bash
# The demo station: builds the programs and runs them on the example station in a scratch
# directory, printing what each command prints.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
build build
bin=$PWD/build/bin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/quint.cfg "$work/"
cd "$work"

run() {
    echo "\$ quint $*"
    "$bin/quint" "$@"
}
run
run verify
run mode AO-07 B
run mode FO-29
echo "\$ cat quint.sel"
cat quint.sel
