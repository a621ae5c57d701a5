# Shell helpers of the scripts that run a station of real programs against simulated radios:
# sourced, with $bin (the programs), $work (a scratch directory) and QUINT_RUNTIME_DIR set.
source scripts/residents.sh

pids=()
# Stops what start_radio and the caller started (they add to pids), and removes $work.
finish_station() {
    local pid
    stop_resident "$bin/quinttsr" "$QUINT_RUNTIME_DIR" || true
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

# A simulated radio of model $1 on a pseudo-terminal under the link $work/$2, its controls held
# open on file descriptor $3, its display in $work/$2.log.
start_radio() {
    mkfifo "$work/$2.controls"
    "$bin/quintsim" "$1" "$work/$2" <"$work/$2.controls" >"$work/$2.log" 2>&1 &
    pids+=($!)
    eval "exec $3>\"$work/$2.controls\""
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        [ -e "$work/$2" ] && return 0
        sleep 0.05
    done
    echo "the simulated $1 did not start" >&2
    return 1
}

memory_kib() { # PID VmRSS|VmHWM
    awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status
}
open_files() { # PID
    ls /proc/"$1"/fd | wc -l
}
