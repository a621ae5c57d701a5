#!/usr/bin/env bash
# The Debian package: builds it as Debian does (dpkg-buildpackage with debian/rules: Debian's
# flags, the tests unless DEB_BUILD_OPTIONS has nocheck) from a copy of the tree in
# build/package, where the .deb lands; lintian must find no error and no warning in it. Then it
# installs the package on this machine, runs the installed programs once from their installed
# paths (quint lists its commands, verifies the installed example and loads the tuner installed
# beside it; every manual page renders without a warning; the user units pass systemd's check)
# and removes the package again. Installing needs root or sudo; without dpkg, or without either
# of those, the script says what it skipped.
set -euo pipefail
source "$(dirname "$0")/setup.sh"
source scripts/residents.sh

if ! command -v dpkg-buildpackage >/dev/null; then
    echo "package: no dpkg-buildpackage on this machine, no Debian package"
    exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Runs a step with its output kept aside, shown only when it fails.
quietly() {
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        echo "package: $1 failed" >&2
        exit 1
    }
}
fail() {
    echo "package: $*" >&2
    exit 1
}

# dpkg-buildpackage writes beside the source it builds: the copy keeps that inside the build.
rm -rf build/package
mkdir -p build/package/quintrel
tar -c --exclude='./build*' --exclude=./.git . | tar -x -C build/package/quintrel
options=${DEB_BUILD_OPTIONS:-}
[[ " $options " == *" parallel="* ]] || options="$options parallel=$(nproc)"
(
    cd build/package/quintrel
    DEB_BUILD_OPTIONS=$options quietly dpkg-buildpackage -us -uc -b
)
deb=$(ls "$PWD"/build/package/quintrel_*_*.deb)
echo "package: built $(basename "$deb")"
if command -v lintian >/dev/null; then
    findings=$(lintian build/package/quintrel_*.changes 2>&1 | grep -E '^[EW]: ' || true)
    [ -z "$findings" ] || fail "lintian: $findings"
    echo "package: lintian finds no error and no warning"
fi

sudo=""
if [ "$(id -u)" != 0 ]; then
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
        echo "package: neither root nor sudo, the package is not installed"
        exit 0
    fi
    sudo=sudo
fi

# One install at a time on this machine: the package's files are everybody's.
exec {lock}</var/lib/dpkg
flock "$lock"

work=$(mktemp -d)
runtime=$(mktemp -d)
finish() {
    stop_resident /usr/bin/quinttsr "$runtime" || true
    rm -rf "$work" "$runtime" "$log"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=300 \
        quintrel >/dev/null 2>&1 || true
}
trap finish EXIT

quietly $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    -o DPkg::Lock::Timeout=300 "$deb"

expect() { # WHAT EXPECTED ACTUAL
    [ "$2" = "$3" ] || fail "$1: expected \"$2\", got \"$3\""
}

expect "quint lists its commands" "Quintrel command line options:" "$(/usr/bin/quint | head -n 1)"
expect "quint answers its version" "quint 1.10" "$(/usr/bin/quint --version)"
cp /usr/share/doc/quintrel/examples/quint.cfg "$work/"
expect "quint verify on the example" "Verifying configuration file . . .
No Errors Found" "$(cd "$work" && /usr/bin/quint verify)"
expect "quint load starts the tuner beside it" "Quintrel TSR Loaded" \
    "$(cd "$work" && QUINT_RUNTIME_DIR=$runtime QVORB=0 /usr/bin/quint load)"
stop_resident /usr/bin/quinttsr "$runtime"

# Compressed, as Debian installs them.
for page in man1/quint.1 man1/orbitdrv.1 man1/quintsim.1 man1/quintkeys.1 man5/quint.cfg.5 \
    man8/quinttsr.8; do
    page=/usr/share/man/$page.gz
    [ -f "$page" ] || fail "$page is not installed"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
for name in quinttsr orbitdrv; do
    unit=/usr/lib/systemd/user/$name.service
    [ -f "$unit" ] || fail "$unit is not installed"
    if command -v systemd-analyze >/dev/null; then
        # Only what it finds in the unit counts: a machine without systemd running has more to say.
        problems=$(systemd-analyze verify "$unit" 2>&1 | grep -F "$name.service" || true)
        [ -z "$problems" ] || fail "$problems"
    fi
done
echo "package: installed, run and checked"

trap - EXIT
finish
! dpkg -s quintrel >/dev/null 2>&1 || fail "the package is still installed"
[ ! -e /usr/bin/quint ] || fail "/usr/bin/quint is left after removal"
echo "package: removed"
