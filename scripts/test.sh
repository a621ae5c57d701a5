#!/usr/bin/env bash
# Builds and runs every test: the normal build, a release build (compiled only), the build under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Debian package built, installed, run and
# removed (scripts/package.sh), and the fuzz targets for a bounded time when clang is there.
set -euo pipefail
QUINT_FUZZ_TOOLS=1
source "$(dirname "$0")/setup.sh"
jobs=$(nproc)

# Warnings are errors in every build made here; a release build's optimiser warns of more.
build build -DQUINT_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs"
build build-release -DCMAKE_BUILD_TYPE=Release -DQUINT_WERROR=ON

build build-sanitize -DQUINT_SANITIZE=ON -DQUINT_BENCH=OFF -DQUINT_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

./scripts/package.sh

if command -v clang++ >/dev/null && [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
    CXX=clang++ build build-fuzz -DQUINT_FUZZ=ON -DQUINT_BENCH=OFF -DQUINT_WERROR=ON
    ./scripts/fuzz.sh "${QUINT_FUZZ_SECONDS:-60}" build-fuzz
fi
