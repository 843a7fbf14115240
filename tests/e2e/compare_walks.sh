#!/usr/bin/env bash
# Generates walks of a few thousand steps and checks that two walk binaries
# (the long double build and the portable-arithmetic build, or a native
# build and a cross build) print the same bytes for each.
#
# usage: compare_walks.sh WALK_A WALK_B [EMULATOR [EMULATOR_ARGS...]]
# The emulator, if given, runs WALK_B (a walk built for another machine),
# and WALK_A too when WALK_COMPARE_EMULATE_BOTH=1 (two walks of one cross
# build). WALK_COMPARE_WALKS sets how many walks are generated (40).
set -u
walk_a=$(realpath "$1")
walk_b=$(realpath "$2")
shift 2
runner_b=("$@" "$walk_b")
if [[ ${WALK_COMPARE_EMULATE_BOTH:-0} == 1 ]]; then
    runner_a=("$@" "$walk_a")
else
    runner_a=("$walk_a")
fi
walks=${WALK_COMPARE_WALKS:-40}  # CMake's WALK_COMPARED_WALKS; fewer under an emulator
source "$(dirname "$0")/prologue.sh"

# generate SEED KIND: one 019.dat on stdout. Kind 0 wanders anywhere: any
# distance, any turn, the heading running over the whole 32-bit range.
# Kind 1 turns only by multiples of 90 and 360 and walks short distances,
# so the walker keeps landing a hair away from whole numbers, where the
# truncation shows the smallest difference in the arithmetic.
generate() {
    awk -v seed="$1" -v kind="$2" 'BEGIN {
        srand(seed)
        steps = 2000 + int(rand() * 2000)
        for (i = 0; i < steps; i++) {
            if (kind == 0) {
                r = rand()
                if (r < 0.6) distance = int(rand() * 201) - 100
                else if (r < 0.9) distance = int(rand() * 2000001) - 1000000
                else distance = int(rand() * 4000000001) - 2000000000
                r = rand()
                if (r < 0.3) turn = 90 * (int(rand() * 9) - 4)
                else if (r < 0.7) turn = int(rand() * 1441) - 720
                else turn = int(rand() * 4000000001) - 2000000000
            } else {
                distance = int(rand() * 41) - 20
                turn = (rand() < 0.5 ? 90 : 360) * (int(rand() * 11) - 5)
            }
            if (distance == 0 && turn == 0) distance = 1
            printf "%d,%d\n", distance, turn
        }
        print "0,0"
    }'
}

# A Windows walk (an .exe, run under wine) ends its lines with CRLF, as
# text output does there; those must be CRLF, and then the digits are
# compared with the CRs taken off.
unix_lines() {
    if [[ $1 == *.exe ]]; then
        local lf crlf
        lf=$(tr -cd '\n' <"$2" | wc -c)
        crlf=$(LC_ALL=C grep -c $'\r$' "$2")
        [[ $lf == "$crlf" ]] || echo "(a line end that is not CRLF)" >>"$2"
        sed -i 's/\r$//' "$2"
    fi
}

for ((i = 1; i <= walks; i++)); do
    dir="$work/walk$i"
    mkdir "$dir"
    generate "$i" $((i % 2)) >"$dir/019.dat"
    (cd "$dir" && "${runner_a[@]}" >"$work/a" 2>&1)
    status_a=$?
    (cd "$dir" && "${runner_b[@]}" >"$work/b" 2>&1)
    status_b=$?
    unix_lines "$walk_a" "$work/a"
    unix_lines "$walk_b" "$work/b"
    if [[ $status_a == 0 && $status_b == 0 ]] && cmp -s "$work/a" "$work/b"; then
        pass
    else
        fail "walk $i ($(wc -l <"$dir/019.dat") records)" \
            "$walk_a (status $status_a): $(tr '\n' ' ' <"$work/a")" \
            "$walk_b (status $status_b): $(tr '\n' ' ' <"$work/b")"
    fi
done

finish
