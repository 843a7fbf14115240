#!/usr/bin/env bash
# Builds walk and the plain baseline in Release, generates one instruction
# file per shape, times both programs on each, checks that they print the
# same digits, and prints the table described in bench/README.md.
#
# usage: bench/run.sh
# Settings, from the environment:
#   RECORDS   records per shape file           (default 2000000)
#   REPS      runs of each program per shape   (default 5; the best is kept)
#   LARGE_MB  size of the streamed file for the peak-memory check (default 1024;
#             0 skips it)
#   SEED      generator seed                   (default 19)
#   BUILD     build directory                  (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."

records=${RECORDS:-2000000}
reps=${REPS:-5}
large_mb=${LARGE_MB:-1024}
seed=${SEED:-19}
build=${BUILD:-build-bench}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
if ((${#need[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${need[@]}"
fi

echo "== building walk and the bench kit in Release ($build)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWALK_BUILD_TESTS=OFF -DWALK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j 2 >/dev/null
walk=$(realpath "$build/walk")
baseline=$(realpath "$build/bench/baseline_walk")
generate=$(realpath "$build/bench/generate_steps")
measure=$(realpath "$build/bench/measure_run")
profile=$(realpath "$build/bench/step_profile")

work=$(mktemp -d)
generator_pid=
cleanup() {
    if [[ -n $generator_pid ]]; then kill "$generator_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# least_of: reads "WALL CPU RSS STATUS" lines and prints one, with the least
# wall time and, apart from it, the least CPU time (user + system) of any
# line; on a shared machine the two minima may come from different runs.
least_of() {
    sort -n | awk 'NR == 1 { wall = $1; rss = $3; status = $4; cpu = $2 }
        $2 < cpu { cpu = $2 } END { print wall, cpu, rss, status }'
}

# best_run DIR OUT PROGRAM: the least of $reps runs.
best_run() {
    local dir=$1 out=$2 program=$3 i
    for ((i = 0; i < reps; i++)); do
        "$measure" "$dir" "$out" "$program"
    done | least_of
}

# race DIR: $reps runs of the baseline and of walk, taken in turns so that
# both meet the same moments of a shared machine; prints the least of each,
# the baseline's line first.
race() {
    local dir=$1 i
    : >"$work/baseline.runs"
    : >"$work/walk.runs"
    for ((i = 0; i < reps; i++)); do
        "$measure" "$dir" "$dir/baseline.out" "$baseline" >>"$work/baseline.runs"
        "$measure" "$dir" "$dir/walk.out" "$walk" >>"$work/walk.runs"
    done
    least_of <"$work/baseline.runs"
    least_of <"$work/walk.runs"
}

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
echo "== $records records per file, best of $reps runs each, baseline and walk in turns"
echo "   speed-up: baseline wall time / walk wall time; cpu: the same with user + system time"
printf '\n%-8s %6s %11s %9s %11s %10s %9s %9s %9s %7s\n' \
    shape MB baseline_s walk_s walk_rec/s walk_MB/s walk_KiB base_KiB speed-up cpu
mismatch=0
declare -A profile_line
for shape in right compass degrees int32; do
    dir="$work/$shape"
    mkdir "$dir"
    "$generate" "$seed" "$records" "$shape" >"$dir/019.dat"
    bytes=$(stat -c %s "$dir/019.dat")
    {
        read -r base_wall base_cpu base_rss base_status
        read -r walk_wall walk_cpu walk_rss walk_status
    } < <(race "$dir")
    verdict=""
    if [[ $base_status != 0 || $walk_status != 0 ]] || ! cmp -s "$dir/baseline.out" "$dir/walk.out"; then
        verdict="  DIGITS DIFFER (status $base_status/$walk_status)"
        mismatch=1
    fi
    awk -v s="$shape" -v b="$bytes" -v n="$records" -v bw="$base_wall" -v ww="$walk_wall" \
        -v bc="$base_cpu" -v wc="$walk_cpu" -v wr="$walk_rss" -v br="$base_rss" -v v="$verdict" 'BEGIN {
        printf "%-8s %6.1f %11.3f %9.4f %11.3g %10.0f %9d %9d %8.1fx %6.1fx%s\n",
            s, b / 1e6, bw, ww, n / ww, b / 1e6 / ww, wr, br, bw / ww, bc / wc, v }'
    profile_line[$shape]="$("$profile" "$dir/019.dat") $base_wall $walk_wall"
    rm -f "$dir/019.dat"
done

# What a process costs before it reads anything: walk on a file that holds
# only the terminator.
start_dir="$work/start"
mkdir "$start_dir"
printf '0,0\n' >"$start_dir/019.dat"
read -r start_wall _ < <(best_run "$start_dir" "$work/start.out" "$walk")

echo
echo "== where walk's time goes, per record (in-process, one run each)"
echo "   reader: the reading alone, through the walk's loop; hit: steps whose direction the cache held; cos_sin: one"
echo "   cos_sin(heading_to_radians(h)) on the file's headings; walk: follow_steps in all."
echo "   start-up: walk on a file of only 0,0 takes $start_wall s."
printf '%-8s %10s %8s %11s %10s\n' shape reader_ns hit_% cos_sin_ns walk_ns
for shape in right compass degrees int32; do
    read -r n reader hit cos walk_ns base_wall walk_wall <<<"${profile_line[$shape]}"
    awk -v s="$shape" -v r="$reader" -v h="$hit" -v c="$cos" -v w="$walk_ns" 'BEGIN {
        printf "%-8s %10.1f %8.2f %11.1f %10.1f\n", s, r, h, c, w }'
done

echo
echo "== peak memory against input size (walk, right shape)"
small_dir="$work/small"
mkdir "$small_dir"
"$generate" "$seed" 130000 right >"$small_dir/019.dat"
read -r _ _ small_rss small_status < <("$measure" "$small_dir" "$work/small.out" "$walk")
printf '%-34s %9d KiB peak (status %s)\n' "$(stat -c %s "$small_dir/019.dat") bytes, regular file" "$small_rss" "$small_status"
if ((large_mb > 0)); then
    # Streamed through a named pipe: nothing of this size touches the disk,
    # and walk cannot learn the size in advance.
    large_records=$((large_mb * 1048576 / 8))
    large_dir="$work/large"
    mkdir "$large_dir"
    mkfifo "$large_dir/019.dat"
    "$generate" "$seed" "$large_records" right >"$large_dir/019.dat" &
    generator_pid=$!
    read -r large_wall _ large_rss large_status < <("$measure" "$large_dir" "$work/large.out" "$walk")
    wait "$generator_pid"
    generator_pid=
    printf '%-34s %9d KiB peak (status %s, %.1f s)\n' "$large_records records (~$large_mb MB), pipe" \
        "$large_rss" "$large_status" "$large_wall"
fi

if ((mismatch)); then
    echo "walk and the baseline printed different digits" >&2
    exit 1
fi
