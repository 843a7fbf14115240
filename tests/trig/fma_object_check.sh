#!/usr/bin/env bash
# A source file compiled for newer processors (cos_sin_fma.cpp, built with
# -mfma, which also allows AVX; cos_sin_lanes_avx2.cpp, with -mavx2 -mfma;
# cos_sin_lanes_avx512.cpp, with -mavx512f -mavx512dq -mfma)
# must define no code with external linkage but its own entry points. An inline function from a header emitted
# there would be an AVX copy, and the linker keeps one copy of each such
# function for the whole program: the program would then die of an illegal
# instruction on a processor without AVX. (Constant data is the same bits
# whatever the processor, so it may be shared.)
#
# usage: fma_object_check.sh NM SOURCE ENTRIES OBJECT... (SOURCE the file's
# name without .cpp, ENTRIES its entry points as nm -C prints them, joined
# by '|', then the library's objects, as separate arguments or as one CMake
# list)
set -u
nm=$1
source_name=$2
expected=$3
shift 3
IFS=';' read -r -a objects <<<"$(IFS=';' && echo "$*")"
object=
for candidate in "${objects[@]}"; do
    [[ $candidate == */"$source_name".cpp.o* || $candidate == */"$source_name".cpp.obj* ]] && object=$candidate
done
if [[ -z $object ]]; then
    echo "FAIL: no object of $source_name.cpp among: $*"
    exit 1
fi
# Defined symbols with external linkage: T and W are code (i an indirect
# function); B, D, R, V and u are data.
code=$("$nm" -C --defined-only --extern-only "$object" | awk '$2 ~ /^[TWi]$/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' | sort)
expected=$(tr '|' '\n' <<<"$expected" | sort)
if [[ $code == "$expected" ]]; then
    echo "only its entry points:"
    echo "$expected"
    exit 0
fi
echo "FAIL: $object defines code with external linkage other than its entry points:"
echo "$expected"
echo "It defines:"
echo "$code"
exit 1
