#!/usr/bin/env bash
# A 32-bit x86 walk and walk-path, built to use SSE2, run as processors
# without it: each must stop at once with its message and status 1, having
# written nothing on standard output, instead of dying on an illegal
# instruction. As a Core Duo (a 32-bit x86 with SSE2; qemu-i386 has no
# Pentium 4) they walk as usual. qemu runs SSE2 instructions whatever
# processor it plays, so it cannot show the illegal instruction itself; it
# does answer the processor's identification (CPUID) as the one it plays,
# which is what the check asks.
#
# usage: run_without_sse2.sh WALK WALK_PATH QEMU_I386 [QEMU_ARGS...]
set -u
walk=$(realpath "$1")
walk_path=$(realpath "$2")
shift 2
qemu=("$@")
source "$(dirname "$0")/prologue.sh"

dir=$(new_dir)
printf '10,90\n10,0\n0,0\n' >"$dir/019.dat"
message='this processor lacks SSE2, which this 32-bit x86 build needs (a Pentium 4, an Athlon 64 or any later x86)'

# A Pentium III has SSE but not SSE2; a Pentium II has neither.
for cpu in pentium3 pentium2; do
    for program in "$walk" "$walk_path"; do
        name=$(basename "$program")
        (cd "$dir" && "${qemu[@]}" -cpu "$cpu" "$program" >"$work/out" 2>"$work/err")
        status=$?
        if [[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "$name: $message" ]]; then
            pass
        else
            fail "$name as a $cpu" "status $status (132 is an illegal instruction)" \
                "stdout: $(head -c 200 "$work/out")" "stderr: $(head -c 300 "$work/err")"
        fi
    done
done

(cd "$dir" && "${qemu[@]}" -cpu coreduo "$walk" >"$work/out" 2>"$work/err")
status=$?
if [[ $status == 0 && $(cat "$work/out") == $'10\n9' && ! -s $work/err ]]; then
    pass
else
    fail "walk as a coreduo" "status $status" "stdout: $(cat "$work/out")" "stderr: $(cat "$work/err")"
fi

finish
