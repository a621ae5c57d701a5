#!/usr/bin/env bash
# quinttsr in real time against a simulated TS-2000 (quintsim) for a given time: passes of
# velocities with a hand retune at each closest approach, a halt and a fresh selection after
# every pass. Reports the resident's memory and open files at the start and at the end.
#   scripts/soak.sh [MINUTES]      (default 10)
# Run it after the README's set-up (the programs built in build/).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
bin=$PWD/build/bin
work=$(mktemp -d)
export QUINT_RUNTIME_DIR=$work/run
mkdir -m 700 "$QUINT_RUNTIME_DIR"
unset QVRAD QVCOM1 QVCOM3 QVCOM4
export QVORB=0
source scripts/station.sh
trap finish_station EXIT

cat >"$work/quint.cfg" <<'CFG'
satellite RS-44 SAT
transponder 581.605 invert
downlink 435.640 usb
xcvr ts2000 2
CFG
start_radio ts2000 radio 3
export QVCOM2=$work/radio
pass=$(awk -v STEP=1 -f examples/overhead-pass.awk)

cd "$work"
"$bin/quint" load >/dev/null
tuner=$(resident_pid "$bin/quinttsr" "$QUINT_RUNTIME_DIR")
[ -n "$tuner" ] || { echo "soak.sh: quinttsr did not load" >&2; exit 1; }
"$bin/quint" select RS-44 >/dev/null
start_rss=$(memory_kib "$tuner" VmRSS)
start_files=$(open_files "$tuner")

end=$((SECONDS + minutes * 60))
passes=0
while [ "$SECONDS" -lt "$end" ]; do
    while read -r seconds velocity; do
        [ "$SECONDS" -lt "$end" ] || break
        [ "$seconds" != 0 ] || echo "dial 1500" >&3
        "$bin/quint" tune "$velocity" >/dev/null
        sleep 1
    done <<<"$pass"
    "$bin/quint" halt >/dev/null
    "$bin/quint" select RS-44 >/dev/null
    passes=$((passes + 1))
done
kill -0 "$tuner" || { echo "soak.sh: quinttsr ended during the soak" >&2; exit 1; }
printf '%-24s %10s %10s\n' "quinttsr after $passes passes" start end
printf '%-24s %10s %10s\n' "VmRSS (KiB)" "$start_rss" "$(memory_kib "$tuner" VmRSS)"
printf '%-24s %10s %10s\n' "VmHWM (KiB)" "" "$(memory_kib "$tuner" VmHWM)"
printf '%-24s %10s %10s\n' "open files" "$start_files" "$(open_files "$tuner")"
"$bin/quint" check
