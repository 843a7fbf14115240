#!/usr/bin/env bash
# Builds that must not compile, and builds that must choose the right
# arithmetic, checked with the compiler of the build:
# - a library source compiled with an option that changes the value of
#   floating-point arithmetic (-ffast-math and its parts) fails with an
#   #error that says why: such a build would print wrong digits and exit 0;
# - on x86, with long double of 53, 64 or 113 significant bits, the walk
#   takes x87's long double exactly when it has 64, and compiles either way.
#
# - configuring the build with such an option in CMAKE_CXX_FLAGS fails,
#   which also covers the options Clang announces by no macro.
#
# usage: compile_checks.sh CXX COMPILER_ID SOURCE_DIR X86(ON|OFF) CMAKE
set -u
cxx=$1
compiler_id=$2
source_dir=$3
x86=$4
cmake=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
flags=(-std=c++20 -fsyntax-only -I "$source_dir/src")
# A source that does the walk's arithmetic on extended values (the angle of
# a heading, the split directions of the cache), and one that does the
# cosine and sine on pairs of doubles.
sources=("$source_dir/src/walk/direction_cache.cpp" "$source_dir/src/trig/cos_sin.cpp")
reason='the printed digits depend on every rounding'

# The options that change values, with the macros each compiler announces
# them by (GCC 12 and Clang 14; Clang announces fewer, see the build files).
if [[ $compiler_id == GNU ]]; then
    value_changing=(-ffast-math -Ofast -ffinite-math-only -freciprocal-math -fno-signed-zeros
        "-fassociative-math -fno-signed-zeros -fno-trapping-math" -funsafe-math-optimizations)
else
    value_changing=(-ffast-math -Ofast -ffinite-math-only -ffp-model=fast)
fi

# The check itself must compile the sources when nothing is wrong.
for source in "${sources[@]}"; do
    if "$cxx" "${flags[@]}" "$source" 2>"$work/err"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $(basename "$source") does not compile without such options: $(head -c 500 "$work/err")"
    fi
done

for option in "${value_changing[@]}"; do
    for source in "${sources[@]}"; do
        # shellcheck disable=SC2086 # an option may be several words
        if "$cxx" "${flags[@]}" $option "$source" 2>"$work/err"; then
            failed=$((failed + 1))
            echo "FAIL: $(basename "$source") compiles with $option"
        elif grep -q "#error.*$reason\|error: .*$reason" "$work/err"; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "FAIL: $(basename "$source") with $option fails, but not saying why: $(head -c 500 "$work/err")"
        fi
    done
done

if [[ $x86 == ON ]]; then
    # option, whether x87's long double should carry the walk
    for format in "-mlong-double-80 native" "-mlong-double-64 portable" "-mlong-double-128 portable"; do
        read -r option wanted <<<"$format"
        defines=()
        [[ $wanted == native ]] && defines=(-DWALK_PROBE_WANTS_NATIVE)
        if "$cxx" "${flags[@]}" "$option" "${defines[@]}" "$source_dir/tests/arith/extended_choice_probe.cpp" \
            2>"$work/err"; then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            echo "FAIL: with $option the walk should take the $wanted arithmetic: $(head -c 500 "$work/err")"
        fi
        # And the rest of the library compiles with that long double.
        for source in "${sources[@]}" "$source_dir/src/walk/walk.cpp"; do
            if "$cxx" "${flags[@]}" "$option" "$source" 2>"$work/err"; then
                passed=$((passed + 1))
            else
                failed=$((failed + 1))
                echo "FAIL: $(basename "$source") does not compile with $option: $(head -c 500 "$work/err")"
            fi
        done
    done
fi

# Configuring is slow, so two options only: one every compiler announces,
# and one Clang does not.
for option in -ffast-math -fassociative-math; do
    if "$cmake" -S "$source_dir" -B "$work/configured" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_CXX_FLAGS="$option" -DWALK_BUILD_TESTS=OFF -DWALK_BUILD_BENCH=OFF >"$work/out" 2>&1; then
        failed=$((failed + 1))
        echo "FAIL: the build configures with CMAKE_CXX_FLAGS=$option"
    # CMake wraps its messages: the words are compared, not the lines.
    elif tr -s ' \n' '  ' <"$work/out" | grep -q -- "must not be built with $option: $reason"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: configuring with $option fails, but not saying why: $(tail -c 500 "$work/out")"
    fi
    rm -rf "$work/configured"
done

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
