#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# --sanitize: the same in build-sanitize/, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# any sanitizer report (of a test or of a process it starts) fails the run; JOBS=N sets its build
# and test jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
if [ "${1:-}" = "--sanitize" ]; then
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    if [ ! -f build-sanitize/build.ninja ]; then
        # -O1 with line tables: the usual trade of speed and reports for the sanitizers. The
        # benchmarks and link checks, which no test runs, are built by the plain build only.
        cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREVOLA_SANITIZE=ON \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DDREVOLA_BUILD_BENCH=OFF -DDREVOLA_LINKCHECK=OFF
    fi
    cmake --build build-sanitize -j "${JOBS:-$(nproc)}"
    reports="$PWD/build-sanitize/sanitizer-reports"
    rm -rf "$reports"
    mkdir -p "$reports"
    # Every process writes its reports to a file of its own there (a reader process's stderr is
    # discarded); the first error ends the process.
    export ASAN_OPTIONS="log_path=$reports/asan:halt_on_error=1${ASAN_EXTRA:+:$ASAN_EXTRA}"
    export UBSAN_OPTIONS="log_path=$reports/ubsan:halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    status=0
    (cd build-sanitize && ctest --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 900) || status=$?
    # A process that stops before it reports (a test's killed child) may leave an empty file.
    found=$(find "$reports" -type f -size +0c)
    if [ -n "$found" ]; then
        echo "sanitizer reports:" >&2
        for f in $found; do
            echo "== $f" >&2
            cat "$f" >&2
        done
        status=1
    fi
    exit "$status"
fi
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 300
