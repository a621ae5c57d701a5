#!/usr/bin/env bash
# The demo station: builds the programs and runs the example station end to end, in a private
# runtime directory and a scratch working directory: first on null radios (the orbit driver
# stand-in resident, quint loading the tuner, a satellite selected and tuned, both residents
# stopped), then a simulated TS-2000 through an overhead pass, fed by hand and then by orbitdrv
# tracking the ISS on a simulated clock, and a simulated FT-847 through the pass by hand. It
# prints what each command prints.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
source scripts/residents.sh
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

stop() {
    stop_resident "$bin/$1" "$runtime"
}

finish() {
    stop quinttsr || true
    stop orbitdrv || true
    if [ -n "${radio_pid:-}" ]; then
        exec 3>&- || true
        kill -TERM "$radio_pid" 2>/dev/null || true
        wait "$radio_pid" 2>/dev/null || true
    fi
    rm -rf "$work" "$runtime"
}
trap finish EXIT

cp examples/quint.cfg examples/amateur.tle examples/satnogs-transmitters.json examples/07530.trsp "$work/"
pass=$(awk -f examples/overhead-pass.awk)
cd "$work"

run() {
    echo "\$ quint $*"
    "$bin/quint" "$@"
}
# A command that is to fail, and its exit status.
run_failing() {
    echo "\$ quint $*"
    local status=0
    "$bin/quint" "$@" || status=$?
    [ "$status" -ne 0 ] || { echo "quint $* should have failed" >&2; exit 1; }
    echo "(exit status $status)"
}
run
run verify
run mode AO-07 B
run mode FO-29
echo "\$ cat quint.sel"
cat quint.sel

# The community's transponder data as sections of quint.cfg, verified in a station of their own.
mkdir imported
echo "\$ quint import satnogs-transmitters.json 07530.trsp --elements amateur.tle >imported/quint.cfg"
"$bin/quint" import satnogs-transmitters.json 07530.trsp --elements amateur.tle >imported/quint.cfg
echo "\$ head -n 12 imported/quint.cfg"
head -n 12 imported/quint.cfg
(cd imported && run verify)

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
run_failing check
echo "\$ kill -TERM orbitdrv"
stop orbitdrv

# The radio's display once it differs from $1 and has then stood still for 0.4 s: an update's
# commands change it several times in a burst, and only its end is the radio as tuned. Waits at
# most five seconds.
radio_after() {
    local tries line last="" still=0
    for ((tries = 0; tries < 100; tries++)); do
        line=$(tail -n 1 "$work/radio.log" 2>/dev/null)
        if [ -n "$line" ] && [ "$line" != "$1" ] && [[ "$line" != device:* && "$line" != link:* ]]; then
            if [ "$line" = "$last" ]; then
                still=$((still + 1))
            else
                last=$line
                still=0
            fi
            if ((still >= 8)); then
                echo "$line"
                return 0
            fi
        fi
        sleep 0.05
    done
    echo "${last:-$1}"
}

# A simulated MODEL on a pseudo-terminal as COM2.
start_radio() {
    echo
    echo "\$ quintsim $1 &"
    rm -f "$work/controls"
    mkfifo "$work/controls"
    "$bin/quintsim" "$1" "$work/$1" <"$work/controls" >"$work/radio.log" &
    radio_pid=$!
    exec 3>"$work/controls"
    export QVCOM2=$work/$1
    shown=$(radio_after "")
    echo "radio: $shown"
}

stop_radio() {
    echo "quit" >&3
    exec 3>&-
    wait "$radio_pid"
    radio_pid=
    echo "radio: $(tail -n 1 "$work/radio.log")"
}

# An overhead pass of RS-44 fed to the tuner in quint.cfg's transponder mode $1, the receive dial
# turned once at the closest approach.
hand_pass() {
    local seconds velocity
    echo "\$ orbitdrv resident"
    "$bin/orbitdrv" resident
    run load
    run mode RS-44 "$1"
    run select RS-44
    shown=$(radio_after "$shown")
    echo "radio: $shown"
    while read -r seconds velocity; do
        if [ "$seconds" = 0 ]; then
            echo "(the operator turns the receive dial up 1.5 kHz)"
            echo "dial 1500" >&3
            shown=$(radio_after "$shown")
            echo "radio: $shown"
        fi
        echo "t=${seconds}s"
        run tune "$velocity"
        shown=$(radio_after "$shown")
        echo "radio: $shown"
    done <<<"$pass"
    run watch --once
    run halt
    echo "\$ kill -TERM quinttsr"
    stop quinttsr
    echo "\$ kill -TERM orbitdrv"
    stop orbitdrv
}

# The TS-2000 station: the pass by hand, then tracked.
start_radio ts2000
hand_pass SAT

# The tracked pass: orbitdrv follows the ISS over a station on the Belgian coast on a clock
# twenty times real time, announces it through the orbit interrupt, feeds the tuner a velocity
# on every tick while it is above 10 degrees and switches tuning off at loss of signal; the
# TS-2000 on COM2 follows it.
echo
echo "\$ orbitdrv resident"
"$bin/orbitdrv" resident
run load
iss=(--tle amateur.tle --sat "ISS (ZARYA)" --station 51.56,3.0,20 --min-el 10)
shown_iss="--tle amateur.tle --sat 'ISS (ZARYA)' --station 51.56,3.0,20 --min-el 10"
echo "\$ orbitdrv passes $shown_iss --start 2026-12-22T06:00:00Z --hours 3"
"$bin/orbitdrv" passes "${iss[@]}" --start 2026-12-22T06:00:00Z --hours 3
echo "\$ orbitdrv track $shown_iss --as ISS --clock 2026-12-22T06:53:30Z,20"
"$bin/orbitdrv" track "${iss[@]}" --as ISS --clock 2026-12-22T06:53:30Z,20
echo "radio: $(tail -n 1 "$work/radio.log")"
run check
echo "\$ kill -TERM quinttsr"
stop quinttsr
echo "\$ kill -TERM orbitdrv"
stop orbitdrv
stop_radio

# The same pass on an FT-847 in satellite mode.
start_radio ft847
hand_pass FT847
stop_radio
