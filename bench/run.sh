#!/usr/bin/env bash
# Builds walk and the plain baseline in Release, generates one instruction
# file per shape, times both programs on each, checks that they print the
# same digits, and prints the table described in bench/README.md; then
# walk-path on the same files, walk on the integer-only arithmetic against
# walk (where the build has both), where walk's time goes, and its peak
# memory.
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

echo "== building walk, walk-path and the bench kit in Release ($build)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWALK_BUILD_TESTS=OFF -DWALK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j 2 >/dev/null
walk=$(realpath "$build/walk")
walk_path=$(realpath "$build/walk-path")
baseline=$(realpath "$build/bench/baseline_walk")
generate=$(realpath "$build/bench/generate_steps")
measure=$(realpath "$build/bench/measure_run")
profile=$(realpath "$build/bench/step_profile")
# The same walk on the integer-only arithmetic, where the build has both.
walk_portable=
[[ -x $build/walk_portable ]] && walk_portable=$(realpath "$build/walk_portable")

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

# best_run DIR OUT PROGRAM [ARGS...]: the least of $reps runs.
best_run() {
    local dir=$1 out=$2 i
    shift 2
    for ((i = 0; i < reps; i++)); do
        "$measure" "$dir" "$out" "$@"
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
declare -A profile_line path_line portable_line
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
    profile_line[$shape]="$("$profile" "$dir/019.dat" "$reps") $base_wall $walk_wall"
    # walk-path on the same file: the CSV's last row must be walk's digits.
    read -r csv_wall csv_cpu csv_rss csv_status < <(best_run "$dir" /dev/null "$walk_path")
    read -r svg_wall svg_cpu svg_rss svg_status < <(best_run "$dir" "$dir/path.svg" "$walk_path" --svg)
    "$measure" "$dir" "$dir/path.csv" "$walk_path" >/dev/null
    path_check=$(tail -1 "$dir/path.csv" | awk -F, '{ printf "%d\n%d\n", $5, $6 }')
    path_verdict=""
    if [[ $csv_status != 0 || $svg_status != 0 || $path_check != "$(cat "$dir/walk.out")" ]]; then
        path_verdict="  LAST ROW DIFFERS (status $csv_status/$svg_status)"
        mismatch=1
    fi
    path_line[$shape]="$csv_wall $csv_cpu $csv_rss $svg_wall $svg_cpu $svg_rss $(stat -c %s "$dir/path.svg")$path_verdict"
    if [[ -n $walk_portable ]]; then
        # Native and portable in turns, as the baseline and walk above.
        : >"$work/native.runs"
        : >"$work/portable.runs"
        for ((i = 0; i < reps; i++)); do
            "$measure" "$dir" "$dir/native.out" "$walk" >>"$work/native.runs"
            "$measure" "$dir" "$dir/portable.out" "$walk_portable" >>"$work/portable.runs"
        done
        read -r native_wall native_cpu _ native_status < <(least_of <"$work/native.runs")
        read -r portable_wall portable_cpu portable_rss portable_status < <(least_of <"$work/portable.runs")
        portable_verdict=""
        if [[ $native_status != 0 || $portable_status != 0 ]] || ! cmp -s "$dir/native.out" "$dir/portable.out"; then
            portable_verdict="  DIGITS DIFFER (status $native_status/$portable_status)"
            mismatch=1
        fi
        portable_line[$shape]="$native_wall $portable_wall $native_cpu $portable_cpu $portable_rss$portable_verdict"
    fi
    rm -f "$dir/path.csv" "$dir/path.svg"
    rm -f "$dir/019.dat"
done

echo
echo "== walk-path on the same files, best of $reps runs: the CSV (to /dev/null) and the SVG"
printf '%-8s %8s %8s %11s %8s %8s %8s %8s %10s\n' shape csv_s csv_cpu csv_rows/s csv_KiB svg_s svg_cpu svg_KiB svg_bytes
for shape in right compass degrees int32; do
    read -r cw cc cr sw sc sr sb verdict <<<"${path_line[$shape]}"
    awk -v s="$shape" -v n="$records" -v cw="$cw" -v cc="$cc" -v cr="$cr" -v sw="$sw" -v sc="$sc" -v sr="$sr" \
        -v sb="$sb" -v v="${verdict:+  $verdict}" 'BEGIN {
        printf "%-8s %8.3f %8.3f %11.3g %8d %8.3f %8.3f %8d %10d%s\n", s, cw, cc, n / cw, cr, sw, sc, sr, sb, v }'
done

if [[ -n $walk_portable ]]; then
    echo
    echo "== walk on the integer-only arithmetic (walk_portable, what every processor but x86 runs) against walk,"
    echo "   best of $reps runs each, in turns; portable/native: the wall times' ratio, cpu: the same with user + system"
    printf '%-8s %9s %11s %15s %7s %12s\n' shape native_s portable_s portable/native cpu portable_KiB
    for shape in right compass degrees int32; do
        read -r nw pw nc pc pr verdict <<<"${portable_line[$shape]}"
        awk -v s="$shape" -v nw="$nw" -v pw="$pw" -v nc="$nc" -v pc="$pc" -v pr="$pr" -v v="${verdict:+  $verdict}" 'BEGIN {
            printf "%-8s %9.4f %11.4f %14.2fx %6.2fx %12d%s\n", s, nw, pw, pw / nw, pc / nc, pr, v }'
    done
fi

# What a process costs before it reads anything: walk on a file that holds
# only the terminator.
start_dir="$work/start"
mkdir "$start_dir"
printf '0,0\n' >"$start_dir/019.dat"
read -r start_wall _ < <(best_run "$start_dir" "$work/start.out" "$walk")

echo
echo "== where walk's time goes, per record (in-process; the whole walks the least of $reps runs, the stages one run)"
echo "   reader: the reading alone, through the walk's loop; hit: steps whose direction the cache held; cos_sin: one"
echo "   cos_sin(heading_to_radians(h)) on the file's headings; walk: follow_steps in all, as the machine chooses."
echo "   start-up: walk on a file of only 0,0 takes $start_wall s."
printf '%-8s %10s %8s %11s %10s\n' shape reader_ns hit_% cos_sin_ns walk_ns
for shape in right compass degrees int32; do
    read -r n reader hit cos walk_ns _ <<<"${profile_line[$shape]}"
    awk -v s="$shape" -v r="$reader" -v h="$hit" -v c="$cos" -v w="$walk_ns" 'BEGIN {
        printf "%-8s %10.1f %8.2f %11.1f %10.1f\n", s, r, h, c, w }'
done

echo
echo "== the walk in blocks, per record: each stage on one thread, the floor, one thread against two"
echo "   read: read_block; head: find_headings; look_up: look_up_directions; dirs: the missing directions;"
echo "   walk_blk: walk_block (products and chains); floor: the two chains alone, products made, which nothing"
echo "   can go below on one core; walk/floor: walk_ns above against the floor; one, two: follow_steps forced"
echo "   to walk in blocks on one thread and on two; gave_way: how often the two gave way to one (a busy machine)."
printf '%-8s %7s %7s %8s %8s %9s %7s %10s %7s %7s %8s\n' shape read head look_up dirs walk_blk floor walk/floor one two gave_way
for shape in right compass degrees int32; do
    read -r n reader hit cos walk_ns rd hd lk dr wb fl one two gave _ <<<"${profile_line[$shape]}"
    awk -v s="$shape" -v rd="$rd" -v hd="$hd" -v lk="$lk" -v dr="$dr" -v wb="$wb" -v fl="$fl" -v w="$walk_ns" \
        -v one="$one" -v two="$two" -v gave="$gave" 'BEGIN {
        printf "%-8s %7.1f %7.1f %8.1f %8.1f %9.1f %7.1f %9.2fx %7.1f %7.1f %8d\n", s, rd, hd, lk, dr, wb, fl, w / fl, one, two, gave }'
done

echo
echo "== peak memory against input size (walk; right keeps to one thread, int32 goes over to two)"
small_dir="$work/small"
mkdir "$small_dir"
"$generate" "$seed" 130000 right >"$small_dir/019.dat"
read -r _ _ small_rss small_status < <("$measure" "$small_dir" "$work/small.out" "$walk")
printf '%-34s %9d KiB peak (status %s)\n' "$(stat -c %s "$small_dir/019.dat") bytes, regular file" "$small_rss" "$small_status"
if ((large_mb > 0)); then
    # Streamed through a named pipe: nothing of this size touches the disk,
    # and walk cannot learn the size in advance. Bytes per record: about 8
    # for right, 15 for int32.
    for large_shape in right:8 int32:15; do
        large_records=$((large_mb * 1048576 / ${large_shape#*:}))
        large_dir="$work/large-${large_shape%:*}"
        mkdir "$large_dir"
        mkfifo "$large_dir/019.dat"
        "$generate" "$seed" "$large_records" "${large_shape%:*}" >"$large_dir/019.dat" &
        generator_pid=$!
        read -r large_wall _ large_rss large_status < <("$measure" "$large_dir" "$work/large.out" "$walk")
        wait "$generator_pid"
        generator_pid=
        printf '%-34s %9d KiB peak (status %s, %.1f s)\n' \
            "$large_records ${large_shape%:*} records (~$large_mb MB), pipe" "$large_rss" "$large_status" "$large_wall"
    done
fi

if ((mismatch)); then
    echo "walk and the baseline (or walk-path's last row, or walk_portable) gave different digits" >&2
    exit 1
fi
