#!/usr/bin/env bash
# Builds the core tests with AddressSanitizer + UndefinedBehaviorSanitizer, and
# the threaded parts' tests (request runner and ticker, notification listener, RPC client, logger)
# with ThreadSanitizer, and runs them. Any sanitizer report fails the run.
# Only the test programs are built, without the Qt programs or benchmarks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VEXEL_JOBS:-2}

# The core test programs (no Qt).
asan_targets=(test_base test_platform test_diskfull test_engine test_handover test_notify test_rpc
    test_core_settings test_downloads test_status test_upnp)
# The programs holding the threaded parts' tests, and those tests by suite.
tsan_targets=(test_base test_notify test_rpc test_downloads)
tsan_tests='^(RequestRunner[A-Za-z]*Test|Ticker[A-Za-z]*Test|NotificationListenerTest|RpcClient[A-Za-z]*Test|Logger)\.'

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure() {
    local build=$1 sanitize=$2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DVEXEL_BUILD_GUI=OFF -DVEXEL_BUILD_BENCH=OFF -DVEXEL_SANITIZE="$sanitize" >/dev/null
}

# build BUILD TARGETS...: builds quietly, shows the end of the log on failure.
build() {
    local dir=$1 target known present=()
    shift
    # A test group that is not in this tree is left out. The list is searched
    # from a string, not a pipe: grep -q ending early would break the pipe and,
    # under pipefail, leave out a group that is there.
    known=$(ninja -C "$dir" -t targets all | cut -d: -f1)
    for target in "$@"; do
        if grep -qx -- "$target" <<<"$known"; then
            present+=("$target")
        fi
    done
    cmake --build "$dir" -j "$jobs" --target "${present[@]}" >"$dir/sanitizer-build.log" 2>&1 || {
        tail -n 60 "$dir/sanitizer-build.log"
        return 1
    }
}

# run_ctest BUILD [ctest args]: runs the built tests; a test that was not built
# (a program of another group) is left out. Fails on a failing test or on a
# sanitizer report in any test's output.
run_ctest() {
    local build=$1 log
    shift
    log=$build/sanitizer-ctest.log
    local status=0
    (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600 \
        -E '(_NOT_BUILT|^upnp_gateway)' "$@") >"$log" 2>&1 || status=$?
    tail -n 40 "$log"
    if grep -qE '(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer)' "$log"; then
        echo "sanitizer report in $log" >&2
        grep -nE -A30 '(ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer)' "$log" | head -n 120 >&2
        return 1
    fi
    return $status
}

step() {
    echo "== $* ($(date -u +%T))"
}

what=${1:-all}
status=0
if [ "$what" = all ] || [ "$what" = asan ]; then
    step "AddressSanitizer + UndefinedBehaviorSanitizer build"
    configure "$root/build-asan" address,undefined
    build "$root/build-asan" "${asan_targets[@]}"
    step "AddressSanitizer + UndefinedBehaviorSanitizer tests"
    run_ctest "$root/build-asan" || status=1
fi
if [ "$what" = all ] || [ "$what" = tsan ]; then
    step "ThreadSanitizer build"
    configure "$root/build-tsan" thread
    build "$root/build-tsan" "${tsan_targets[@]}"
    step "ThreadSanitizer tests"
    run_ctest "$root/build-tsan" -R "$tsan_tests" || status=1
fi
step "sanitizer runs done, status $status"
exit $status
