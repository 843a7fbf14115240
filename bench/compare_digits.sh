#!/usr/bin/env bash
# Checks that walk prints the same digits as the plain baseline on generated
# files of every shape. The baseline (fscanf, cosl and sinl on each step) is
# the reference: it shares no code with walk. walk also reads each first
# file a second time through a named pipe, as "019.dat" may be one.
#
# usage: compare_digits.sh GENERATE_STEPS BASELINE_WALK WALK [RECORDS [RUNNER...]]
# A RUNNER (such as taskset -c 0, which leaves walk one processor) runs
# walk.
set -u
generate=$(realpath "$1")
baseline=$(realpath "$2")
walk=$(realpath "$3")
records=${4:-20000}
shift $(($# < 4 ? $# : 4))
runner=("$@" "$walk")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

for shape in right compass degrees int32; do
    for seed in 1 2; do
        dir="$work/$shape.$seed"
        mkdir "$dir"
        "$generate" "$seed" "$records" "$shape" >"$dir/019.dat" || { echo "generator failed"; exit 1; }
        (cd "$dir" && "$baseline" >"$dir/baseline.out") || { echo "baseline failed on $shape seed $seed"; exit 1; }
        (cd "$dir" && "${runner[@]}" >"$dir/walk.out")
        status=$?
        if [[ $status == 0 ]] && cmp -s "$dir/baseline.out" "$dir/walk.out"; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "FAIL: $shape, seed $seed, $records records: walk status $status"
            echo "  baseline: $(tr '\n' ' ' <"$dir/baseline.out")"
            echo "  walk:     $(tr '\n' ' ' <"$dir/walk.out")"
        fi
    done

    pipe_dir="$work/$shape.pipe"
    mkdir "$pipe_dir"
    mkfifo "$pipe_dir/019.dat"
    "$generate" 1 "$records" "$shape" >"$pipe_dir/019.dat" &
    writer=$!
    (cd "$pipe_dir" && "${runner[@]}" >"$pipe_dir/walk.out")
    status=$?
    # A walk that stopped early, or never opened the pipe, leaves the
    # writer blocked for good.
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    if [[ $status == 0 ]] && cmp -s "$work/$shape.1/baseline.out" "$pipe_dir/walk.out"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $shape through a pipe: walk status $status"
    fi
done

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
