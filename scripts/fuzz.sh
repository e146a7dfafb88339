#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer too) into build-fuzz/, and runs each for a bounded
# time over its committed seed corpus. A crash fails the run; its input is left
# in build-fuzz/artifacts/ to be kept as a seed in tests/fuzz/corpus/<target>/.
# The random seed is fixed (VEXEL_FUZZ_SEED, default 1) so that a run in CI
# replays what a longer run here already went through; set another seed to
# explore further.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VEXEL_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-20}
shift || true
jobs=${VEXEL_JOBS:-2}
seed=${VEXEL_FUZZ_SEED:-1}
# Room for the longest hand-over record (4 + 4095 bytes) and a few bytes past it.
max_len=4160
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_conf_store fuzz_settings_file fuzz_translator fuzz_json_rpc fuzz_http_response
        fuzz_link_classification fuzz_format_speed fuzz_hand_over fuzz_format_limit
        fuzz_tracker_list fuzz_native_message)
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVEXEL_BUILD_GUI=OFF -DVEXEL_BUILD_BENCH=OFF \
    -DVEXEL_SANITIZE=fuzzer-no-link,address,undefined >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$build/fuzz-build.log" 2>&1 || {
    tail -n 60 "$build/fuzz-build.log"
    exit 1
}

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"

# fuzz TARGET: runs one target for its time; its result goes to TARGET.result.
fuzz() {
    local target=$1
    # New inputs go to a scratch folder; the committed seeds are only read.
    local scratch=$build/corpus/$target log=$build/$target.log result=$build/$target.result
    mkdir -p "$scratch" "$root/tests/fuzz/corpus/$target"
    if "$build/bin/$target" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$max_len" -artifact_prefix="$build/artifacts/$target-" \
        "$scratch" "$root/tests/fuzz/corpus/$target" >"$log" 2>&1; then
        { grep -E '^(Done|#[0-9]+.*DONE)' "$log" | tail -n 1 || true; } >"$result"
    else
        echo "FAIL: $target found a fault; see $log and $build/artifacts/" >"$result"
        grep -E -A25 '(ERROR:|runtime error:|deadly signal|==ERROR)' "$log" | head -n 60 >>"$result" ||
            tail -n 40 "$log" >>"$result"
    fi
}

# Each fuzzer runs on one core, so as many run at once as there are jobs; a
# fuzzer's random seed fixes its inputs, not its neighbours.
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    rm -f "$build/$target.result"
    fuzz "$target" &
done
wait
status=0
for target in "${targets[@]}"; do
    echo "== $target (${seconds}s)"
    if grep -q '^FAIL: ' "$build/$target.result" 2>/dev/null; then
        status=1
        cat "$build/$target.result" >&2
    else
        cat "$build/$target.result" 2>/dev/null || { status=1; echo "FAIL: $target left no result" >&2; }
    fi
done
exit $status
