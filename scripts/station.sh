# Shell helpers of the scripts that run a station of real programs against simulated radios:
# sourced, with $bin (the programs), $work (a scratch directory) and QUINT_RUNTIME_DIR set.

pids=()
# Stops what start_radio and the caller started (they add to pids), and removes $work.
finish_station() {
    local pid
    for pid in $(resident_pid quinttsr) "${pids[@]}"; do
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

# The resident copy of program $1 that works in this run's runtime directory.
resident_pid() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$bin/$1" ] || continue
        if tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "QUINT_RUNTIME_DIR=$QUINT_RUNTIME_DIR"; then
            echo "$pid"
        fi
    done
}

memory_kib() { # PID VmRSS|VmHWM
    awk -v key="$2:" '$1 == key { print $2 }' /proc/"$1"/status
}
open_files() { # PID
    ls /proc/"$1"/fd | wc -l
}
