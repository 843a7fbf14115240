#!/usr/bin/env bash
# Streaming through the real walk binary, with inputs made on the fly:
# - a walk of more than 100 MiB gives the same digits read from a named
#   pipe as from the same file on disk;
# - a number written with 10^7 leading zeros, and numbers of 10^6 digits,
#   read as their value reduced modulo 2^32;
# and in every case walk's peak RSS stays within $rss_slack_kib of its peak
# on a small walk, so it reads in constant memory.
#
# usage: run_streaming.sh PATH_TO_WALK PATH_TO_WALK_RUN_CHILD
set -u
walk=$(realpath "$1")
run_child=$(realpath "$2")
source "$(dirname "$0")/prologue.sh"
limit=300
rss_slack_kib=1024

# measure LABEL DIR: runs walk in DIR; leaves $work/LABEL.out and .err and
# sets $status ("exit N" or "signal N") and $rss (KiB).
measure() {
    local label=$1 dir=$2
    (cd "$dir" && exec timeout "$limit" "$run_child" --stdout="$work/$label.out" "$walk" \
        >"$work/$label.child" 2>"$work/$label.err")
    status=$(sed -n 1p "$work/$label.child")
    rss=$(sed -n 's/^max_rss_kib //p' "$work/$label.child")
    echo "  $label: ${status:-no status}, peak RSS ${rss:-?} KiB"
}

# check LABEL WANT_STDOUT: a successful run that printed WANT_STDOUT (printf
# %b), said nothing on stderr, and peaked near the small baseline walk.
check() {
    local label=$1 want=$2
    printf '%b' "$want" >"$work/want"
    # A peak that was not reported must not pass for a small one.
    if [[ $status == "exit 0" && ! -s $work/$label.err ]] && cmp -s "$work/$label.out" "$work/want" &&
        [[ $rss =~ ^[0-9]+$ && $baseline_rss =~ ^[1-9][0-9]*$ ]] && ((rss - baseline_rss < rss_slack_kib)); then
        pass
    else
        fail "$label: wanted exit 0, $(od -c "$work/want" | head -1 | cut -c9-), RSS below $((baseline_rss + rss_slack_kib)) KiB" \
            "stdout: $(od -c "$work/$label.out" | head -2)" \
            "stderr: $(head -c 300 "$work/$label.err")"
    fi
}

# zeros N / nines N: N copies of the digit.
zeros() { head -c "$1" /dev/zero | tr '\0' '0'; }
nines() { head -c "$1" /dev/zero | tr '\0' '9'; }

dir=$(mktemp -d "$work/case.XXXXXX")

# The baseline is small, but it uses every fixed structure in full: walk's
# cache of directions has a slot per heading modulo 2^16 on x87 (2^15 on the
# integer-only arithmetic), filled only as headings arrive, so 70000 steps
# that each turn by one degree touch them all.
awk 'BEGIN { for (i = 0; i < 70000; i++) print "1,1"; print "0,0" }' >"$dir/019.dat"
measure baseline "$dir"
baseline_rss=$rss
baseline_want=$(cat "$work/baseline.out")'\n'
check baseline "$baseline_want"

# --- more than 100 MiB, from disk and through a named pipe -------------------
# 600 varied records, zero-padded to about 180 bytes each (few records per
# byte keeps a sanitized run short), some with CRLF and tabs; the block is
# then doubled ten times, past 100 MiB, and the terminator appended.
awk 'BEGIN {
    for (i = 0; i < 600; i++) {
        d = (i * 7919) % 2001 - 1000
        t = (i * 104729) % 721 - 360
        printf "%s%090d,%s%090d%s", (i % 5 == 0 ? " " : ""), d, (i % 3 == 0 ? "\t" : ""), t, (i % 4 == 0 ? "\r\n" : "\n")
    }
}' >"$work/big.dat"
for ((i = 0; i < 10; i++)); do
    cat "$work/big.dat" "$work/big.dat" >"$work/big2.dat"
    mv "$work/big2.dat" "$work/big.dat"
done
printf '0,0\n' >>"$work/big.dat"
echo "  big input: $(stat -c %s "$work/big.dat") bytes"

ln -sf "$work/big.dat" "$dir/019.dat"
measure big_from_disk "$dir"
if [[ $status == "exit 0" ]] && grep -Eqx -- '-?[0-9]+' "$work/big_from_disk.out" &&
    [[ $(wc -l <"$work/big_from_disk.out") == 2 ]]; then
    want=$(cat "$work/big_from_disk.out")'\n'
    check big_from_disk "$want"
else
    fail "big_from_disk did not print two numbers: $status, $(head -c 300 "$work/big_from_disk.err")"
    want='?'
fi

rm "$dir/019.dat"
mkfifo "$dir/019.dat"
timeout "$limit" cat "$work/big.dat" >"$dir/019.dat" &
writer=$!
measure big_through_pipe "$dir"
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
check big_through_pipe "$want"
rm "$dir/019.dat" "$work/big.dat"

# --- very long numbers ----------------------------------------------------
# Only the last 32 digits of a number matter modulo 2^32, because 10^32 is
# a multiple of 2^32. 4294967296 followed by 22 digits is a multiple of
# 2^32 too, so "4294967296" + 20 zeros + "90" is congruent to 90.
# 4294967206 is 2^32 - 90, so behind its 10^7 zeros it reads as -90: the
# first record turns to heading 180, and the second walks 10 along it.
{
    printf '0,'
    zeros 10000000
    printf '4294967206\n'
    zeros 10000000
    printf '10,0\n0,0\n'
} >"$dir/019.dat"
measure leading_zeros "$dir"
check leading_zeros '-9\n0\n'

# Two negative numbers of 10^6 digits: the turn reads as -90 (heading 180)
# and the distance as -10, a walk backwards from heading 180 towards +x.
{
    printf '0,-'
    nines $((1000000 - 32))
    printf '42949672960000000000000000000090\n-'
    nines $((1000000 - 32))
    printf '42949672960000000000000000000010,0\n0,0\n'
} >"$dir/019.dat"
measure million_digits "$dir"
check million_digits '9\n0\n'

finish
