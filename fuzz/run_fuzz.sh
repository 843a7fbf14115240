#!/usr/bin/env bash
# Builds the libFuzzer harness with clang and runs it for a bounded time on
# a scratch copy of fuzz/corpus, so the committed seeds stay as they are.
# Exits non-zero on any finding (crash, sanitizer report, failed check,
# timeout or memory blow-up); the offending input is kept under the build
# directory's findings/.
#
# usage: fuzz/run_fuzz.sh [SECONDS]   (default 60)
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WALK_FUZZ_BUILD_DIR:-$root/build-fuzz}

if ! command -v clang++ >/dev/null; then
    echo "run_fuzz.sh: clang++ not found (apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
fi

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWALK_BUILD_FUZZ=ON -DWALK_BUILD_TESTS=OFF
cmake --build "$build" -j 2 --target walk_fuzzer

scratch=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$scratch" "$log"' EXIT
findings=$build/findings
mkdir -p "$findings"
cp "$root"/fuzz/corpus/* "$scratch"/

# -timeout: no single input may take this long; the reader and the walk are
# linear in the input, so anything near it is a hang.
status=0
"$build/fuzz/walk_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/walk.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
    "$scratch" 2>"$log" || status=$?
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
if ((status != 0)); then
    tail -n 60 "$log" >&2
    echo "run_fuzz.sh: the fuzzer failed (status $status); see $findings" >&2
fi
exit "$status"
