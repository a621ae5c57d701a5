# Finding and stopping the residents that a script started: a resident is known by its program
# and the runtime directory in its environment.

# The process ids of program EXE (a full path) working in runtime directory RUNTIME.
resident_pid() { # EXE RUNTIME
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$1" ] || continue
        if tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "QUINT_RUNTIME_DIR=$2"; then
            echo "$pid"
        fi
    done
}

# Stops them with SIGTERM and waits at most five seconds for each to end.
stop_resident() { # EXE RUNTIME
    local pid tries
    for pid in $(resident_pid "$1" "$2"); do
        kill -TERM "$pid"
        for ((tries = 0; tries < 100; tries++)); do
            kill -0 "$pid" 2>/dev/null || continue 2
            sleep 0.05
        done
        echo "$(basename "$1") did not stop" >&2
        return 1
    done
}
