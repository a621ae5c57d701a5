#!/usr/bin/env bash
# The demo station: builds the programs and runs the example station end to end on null radios,
# in a private runtime directory and a scratch working directory: the orbit driver stand-in
# resident, quint loading the tuner, a satellite selected and tuned, then both residents stopped.
# It prints what each command prints.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
log=$(mktemp)
if ! build build >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
fi
rm -f "$log"
bin=$PWD/build/bin

work=$(mktemp -d)
runtime=$(mktemp -d)
export QUINT_RUNTIME_DIR=$runtime
unset QVRAD QVORB

# The resident copy of a program of ours that works in this demo's runtime directory.
resident_pid() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$bin/$1" ] || continue
        if tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "QUINT_RUNTIME_DIR=$runtime"; then
            echo "$pid"
        fi
    done
}

stop() {
    local pid tries
    for pid in $(resident_pid "$1"); do
        kill -TERM "$pid"
        for ((tries = 0; tries < 100; tries++)); do
            kill -0 "$pid" 2>/dev/null || return 0
            sleep 0.05
        done
        echo "$1 did not stop" >&2
        return 1
    done
}

finish() {
    stop quinttsr || true
    stop orbitdrv || true
    rm -rf "$work" "$runtime"
}
trap finish EXIT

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

echo "\$ orbitdrv resident"
"$bin/orbitdrv" resident
run load
run select AO-91
run check
run tune 1e-5
run tune -4.5e-6
run tune 0
echo "\$ orbitdrv switch 1"
"$bin/orbitdrv" switch 1
run debug
run halt
run check
echo "\$ kill -TERM quinttsr"
stop quinttsr
run check
echo "\$ kill -TERM orbitdrv"
stop orbitdrv
