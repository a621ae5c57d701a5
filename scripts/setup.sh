#!/usr/bin/env bash
# Installs what the build needs when a fresh Debian machine lacks it, and builds the programs.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] && [ -f /usr/include/gmock/gmock.h ] || need+=(libgtest-dev libgmock-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
# The manual pages' check and the Debian package: built with debhelper, checked by lintian.
command -v groff >/dev/null || need+=(groff-base)
command -v man >/dev/null || need+=(man-db)
if command -v dpkg >/dev/null; then
    command -v dpkg-buildpackage >/dev/null || need+=(dpkg-dev)
    dpkg -s build-essential >/dev/null 2>&1 || need+=(build-essential)
    command -v dh >/dev/null || need+=(debhelper)
    command -v lintian >/dev/null || need+=(lintian)
fi
# The orbit tests' reference propagator and its verification set; gnuplot draws the pass plot.
[ -f /usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE ] || need+=(python3-sgp4)
command -v gnuplot >/dev/null || need+=(gnuplot-nox)
command -v rigctl >/dev/null || need+=(libhamlib-utils) # drives the simulated radios in the tests
if [ "${QUINT_FUZZ_TOOLS:-0}" = 1 ]; then
    command -v clang++ >/dev/null || need+=(clang)
    ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

build() { # build DIR [cmake options...]
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir"
}
