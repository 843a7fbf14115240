#!/usr/bin/env bash
# Faults around the real walk binary: "019.dat" as a named pipe whose
# writer gives up early, files cut at every byte, and standard output that
# refuses the report. A failure must never look like a result: nothing on
# stdout, one GNU-style line on stderr naming 019.dat (and the line and
# column for a record that breaks the pattern), and a failing status. No
# case may hang once its input has ended. ("019.dat" as a directory and
# stdout on /dev/full are checked in run_e2e.sh.)
#
# usage: run_faults.sh PATH_TO_WALK PATH_TO_WALK_RUN_CHILD
set -u
walk=$(realpath "$1")
run_child=$(realpath "$2")
source "$(dirname "$0")/prologue.sh"

# Long enough for a sanitized build on a loaded machine, short enough that
# a reader waiting for input that will never come fails the case.
limit=30

# A failure shows what walk did.
fail() {
    tally_fail "$1" "status $status; stdout: $(od -c "$work/out" | head -3)" "stderr: $(cat "$work/err")"
}

# run_walk DIR: runs walk in DIR under the time limit; sets $status.
run_walk() {
    (cd "$1" && exec timeout "$limit" "$walk" >"$work/out" 2>"$work/err")
    status=$?
}

# expect NAME WANT_STDOUT WANT_STDERR WANT_STATUS (printf %b escapes)
expect() {
    printf '%b' "$2" >"$work/want_out"
    printf '%b' "$3" >"$work/want_err"
    if cmp -s "$work/out" "$work/want_out" && cmp -s "$work/err" "$work/want_err" && [[ $status == "$4" ]]; then
        pass
    else
        fail "$1 (wanted status $4, stderr: $(cat "$work/want_err"))"
    fi
}

# expect_failure_message NAME: status 1, nothing on stdout, and one stderr
# line in one of the two forms a reading failure takes.
expect_failure_message() {
    local line_only='^walk: 019\.dat:[0-9]+: no terminating 0,0 record$'
    local line_and_column='^walk: 019\.dat:[0-9]+:[0-9]+: expected .+$'
    if [[ $status == 1 && ! -s $work/out && $(wc -l <"$work/err") == 1 ]] &&
        grep -Eq "$line_only|$line_and_column" "$work/err"; then
        pass
    else
        fail "$1"
    fi
}

# --- "019.dat" is a named pipe -------------------------------------------
# pipe_case NAME WANT_STDOUT WANT_STDERR WANT_STATUS PIECE...
# A writer opens the pipe, writes each piece (printf %b) with a pause
# after it, so the reader sees the text arrive in parts, and closes it.
pipe_case() {
    local name=$1 want_out=$2 want_err=$3 want_status=$4
    shift 4
    local dir
    dir=$(new_dir)
    mkfifo "$dir/019.dat"
    timeout "$limit" bash -c 'fifo=$1; shift; for piece; do printf "%b" "$piece"; sleep 0.2; done >"$fifo"' \
        writer "$dir/019.dat" "$@" &
    writer_pid=$!
    run_walk "$dir"
    # A walk that never opened the pipe leaves the writer blocked in open.
    kill "$writer_pid" 2>/dev/null
    wait "$writer_pid" 2>/dev/null
    expect "named pipe: $name" "$want_out" "$want_err" "$want_status"
}

pipe_case "writer closes before the terminator" '' 'walk: 019.dat:3: no terminating 0,0 record\n' 1 \
    '10,90\n' '10,0\n'
pipe_case "writer closes inside a number" '' "walk: 019.dat:2:3: expected ',' after the distance\n" 1 \
    '10,90\n1' '2'
pipe_case "writer closes after a comma" '' 'walk: 019.dat:1:4: expected a whole number for the turn\n' 1 \
    '10,'
pipe_case "writer writes nothing" '' 'walk: 019.dat:1: no terminating 0,0 record\n' 1
pipe_case "a Ctrl-Z ends the data before the terminator" '' 'walk: 019.dat:2: no terminating 0,0 record\n' 1 \
    '10,90\n' '\032' '0,0\n'
# Not a fault, but the same path: a number split across two writes joins up.
pipe_case "text arriving in parts" '10\n9\n' '' 0 \
    '1' '0,9' '0\r' '\n10,0\n0,' '0\n'

# --- a file cut short at every byte -----------------------------------------
# Every proper prefix of a good file must fail cleanly, except the one that
# already holds the whole terminator; none may print a result.
full='10,90\r\n-3,+45\n\n  007,\t-360\n2147483648,1\n0,0\n'
printf '%b' "$full" >"$work/full.dat"
size=$(stat -c %s "$work/full.dat")
dir=$(new_dir)
cp "$work/full.dat" "$dir/019.dat"
run_walk "$dir"
cp "$work/out" "$work/full_out"
for ((cut = 0; cut < size; cut++)); do
    head -c "$cut" "$work/full.dat" >"$dir/019.dat"
    run_walk "$dir"
    if ((cut == size - 1)); then  # only the final line feed is missing
        if [[ $status == 0 ]] && cmp -s "$work/out" "$work/full_out" && [[ ! -s $work/err ]]; then
            pass
        else
            fail "cut before the last line feed"
        fi
    else
        expect_failure_message "file cut after $cut bytes"
    fi
done

# A few cuts with their exact messages: inside the distance, inside the
# turn (which still ends a record), and after a lone sign.
cut_case() {
    local name=$1 text=$2 want_err=$3
    local dir
    dir=$(new_dir)
    printf '%b' "$text" >"$dir/019.dat"
    run_walk "$dir"
    expect "$name" '' "$want_err" 1
}
cut_case "cut inside the distance" '10,90\r\n-3,+45\n\n  00' "walk: 019.dat:4:5: expected ',' after the distance\n"
cut_case "cut inside the turn" '10,90\r\n-3,+4' 'walk: 019.dat:2: no terminating 0,0 record\n'
cut_case "cut after a sign" '10,90\r\n-' 'walk: 019.dat:2:2: expected a whole number for the distance\n'
cut_case "cut inside a long number" "$(printf '1,1\n%02000d' 7)" \
    "walk: 019.dat:2:2001: expected ',' after the distance\n"

# --- standard output refuses the report ---------------------------------------
# The read end of the pipe is closed before walk starts. With SIGPIPE at its
# default course walk dies of it; with SIGPIPE ignored it must say so and
# fail. Either way it must not exit 0.
dir=$(new_dir)
printf '10,90\n10,0\n0,0\n' >"$dir/019.dat"
(cd "$dir" && "$run_child" --stdout-closed-pipe "$walk" >"$work/child" 2>"$work/err")
status=$(head -1 "$work/child")
: >"$work/out"
expect "stdout is a closed pipe, SIGPIPE by default" '' '' "signal 13"

(cd "$dir" && "$run_child" --ignore-sigpipe --stdout-closed-pipe "$walk" >"$work/child" 2>"$work/err")
status=$(head -1 "$work/child")
expect "stdout is a closed pipe, SIGPIPE ignored" '' 'walk: write error: Broken pipe\n' "exit 1"

# Standard output closed, or open only for reading: the write fails with
# EBADF. (With fd 1 closed, 019.dat itself is opened as fd 1; the walk
# closes it before writing, so the report cannot land anywhere.)
(cd "$dir" && "$walk" >&- 2>"$work/err")
status=$?
: >"$work/out"
expect "stdout is closed" '' 'walk: write error: Bad file descriptor\n' 1
(cd "$dir" && "$walk" 1<019.dat 2>"$work/err")
status=$?
expect "stdout is open only for reading" '' 'walk: write error: Bad file descriptor\n' 1
cmp -s "$dir/019.dat" <(printf '10,90\n10,0\n0,0\n') && pass || fail "019.dat was changed"

finish
