#!/usr/bin/env bash
# How fast and how small the tuner is next to Hamlib's rigctld, measured in one run on this
# machine, both driving the same simulated TS-2000 (quintsim) on pseudo-terminals of their own:
# memory and CPU while idle and while tuning once a second, the round trip of one call from the
# command line, quint verify against cat, and the update benchmark. Prints one table.
#   scripts/perf.sh [SECONDS]      (each CPU phase lasts SECONDS, default 20)
# Run it after the README's set-up (the programs built in build/); it installs rigctld
# (libhamlib-utils) when the machine lacks it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
bin=$PWD/build/bin
for program in quint quinttsr quintsim; do
    [ -x "$bin/$program" ] || { echo "perf.sh: $bin/$program missing: run the set-up first" >&2; exit 2; }
done
if ! command -v rigctld >/dev/null; then
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq libhamlib-utils >/dev/null
fi

work=$(mktemp -d)
export QUINT_RUNTIME_DIR=$work/run
mkdir -m 700 "$QUINT_RUNTIME_DIR"
unset QVRAD QVCOM1 QVCOM2 QVCOM3 QVCOM4 QVFAST
export QVORB=0
source scripts/station.sh
trap finish_station EXIT

# CPU time of a process and all its threads, in nanoseconds.
cpu_ns() {
    local total=0 task
    for task in /proc/"$1"/task/*/schedstat; do
        read -r run _ <"$task"
        total=$((total + run))
    done
    echo "$total"
}
now_ns() { date +%s%N; }

# CPU microseconds per second of $1 while $2 runs once a second for the phase.
cpu_per_second() {
    local pid=$1 action=$2 begin end t0 t1 i
    begin=$(cpu_ns "$pid")
    t0=$(now_ns)
    for ((i = 0; i < seconds; i++)); do
        $action
        sleep 1
    done
    end=$(cpu_ns "$pid")
    t1=$(now_ns)
    echo $(((end - begin) * 1000000 / (t1 - t0)))
}
nothing() { :; }

# Mean milliseconds (3 decimals) of N runs of a command.
round_trip() {
    local n=$1 t0 t1 i
    shift
    t0=$(now_ns)
    for ((i = 0; i < n; i++)); do
        "$@" >/dev/null
    done
    t1=$(now_ns)
    awk -v ns=$((t1 - t0)) -v n="$n" 'BEGIN { printf "%.3f", ns / n / 1e6 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }
rows=()
row() { rows+=("$(printf '%-44s %14s %14s %8s' "$1" "$2" "$3" "$(ratio "$2" "$3")")"); }

# The station: RS-44 in satellite mode on the TS-2000 as COM2.
cat >"$work/quint.cfg" <<'EOF'
satellite RS-44 SAT
transponder 581.605 invert
downlink 435.640 usb
xcvr ts2000 2
EOF
start_radio ts2000 quint 3
start_radio ts2000 hamlib 4
export QVCOM2=$work/quint

cd "$work"
"$bin/quint" load >/dev/null
tuner=$(resident_pid "$bin/quinttsr" "$QUINT_RUNTIME_DIR")
[ -n "$tuner" ] || { echo "perf.sh: quinttsr did not load" >&2; exit 1; }
rigctld -m 2014 -r "$work/hamlib" -s 9600 -t 0 -T 127.0.0.1 >"$work/rigctld.log" 2>&1 &
rigctld_pid=$!
pids+=("$rigctld_pid")
port=""
for ((i = 0; i < 100; i++)); do
    [ -z "$port" ] || break
    sleep 0.1
    port=$(ss -ltnpH 2>/dev/null | awk -v pid="pid=$rigctld_pid," '$0 ~ pid { sub(/.*:/, "", $4); print $4; exit }')
done
[ -n "$port" ] || { echo "perf.sh: rigctld did not listen" >&2; cat "$work/rigctld.log" >&2; exit 1; }
rig() { rigctl -m 2 -r "127.0.0.1:$port" "$@"; }
rig f >/dev/null # the first call sets the radio up

row "idle CPU (us per s)" "$(cpu_per_second "$tuner" nothing)" "$(cpu_per_second "$rigctld_pid" nothing)"
row "idle VmRSS (KiB)" "$(memory_kib "$tuner" VmRSS)" "$(memory_kib "$rigctld_pid" VmRSS)"

"$bin/quint" select RS-44 >/dev/null
velocity=0
tune() {
    velocity=$(awk -v v="$velocity" 'BEGIN { printf "%.3e", v + 1e-7 }')
    "$bin/quint" tune "$velocity" >/dev/null
}
hertz=435640000
set_frequency() {
    hertz=$((hertz + 40))
    rig F "$hertz" >/dev/null
}
row "tuning once a second: CPU (us per s)" "$(cpu_per_second "$tuner" tune)" \
    "$(cpu_per_second "$rigctld_pid" set_frequency)"
row "tuning: VmRSS (KiB)" "$(memory_kib "$tuner" VmRSS)" "$(memory_kib "$rigctld_pid" VmRSS)"
row "tuning: VmHWM (KiB)" "$(memory_kib "$tuner" VmHWM)" "$(memory_kib "$rigctld_pid" VmHWM)"
row "quint check / rigctl f round trip (ms)" "$(round_trip 50 "$bin/quint" check)" \
    "$(round_trip 50 rig f)"
"$bin/quint" halt >/dev/null

# quint verify on growing configuration files, next to cat of the same files.
for sections in 100 1000 10000; do
    mkdir -p "$work/verify$sections"
    awk -v n="$sections" 'BEGIN {
        for (i = 0; i < n; i++) {
            printf "satellite SAT%05d U\ntransponder 581.%03d invert\ndownlink 435.%03d usb\n", i, i % 1000, i % 1000
            printf "xcvr ts2000 2\n\n"
        }
    }' >"$work/verify$sections/quint.cfg"
    quint_ms=$(cd "$work/verify$sections" && round_trip 5 "$bin/quint" verify)
    cat_ms=$(cd "$work/verify$sections" && round_trip 5 cat quint.cfg)
    row "quint verify / cat, $sections sections (ms)" "$quint_ms" "$cat_ms"
done

printf '%-44s %14s %14s %8s\n' "measure" "quint" "other" "ratio"
printf '%s\n' "${rows[@]}"

# The tuner's update against the least time its bytes need on the wire, per driver.
echo
printf '%-44s %14s %14s %8s\n' "update (ticks of 1/18.2 s)" "ticks" "wire ticks" "ratio"
for bench in "$bin"/*UpdateBench; do
    [ -x "$bench" ] || continue
    "$bench" --benchmark_format=csv 2>/dev/null |
        awk -F, '/^name,/ { gsub(/"/, ""); for (i = 1; i <= NF; i++) col[$i] = i; next }
                 col["ticks"] { gsub(/"/, "", $1)
                   printf "%-44s %14.1f %14.1f %8.2f\n", $1, $col["ticks"], $col["wireTicks"],
                   $col["ticks"] / $col["wireTicks"] }'
done
