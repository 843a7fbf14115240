#!/usr/bin/env bash
# walk reads nothing after the terminating 0,0 record, so it must never wait
# for bytes it will not use. "019.dat" is a named pipe here:
# - its writer sends a whole walk and then keeps the pipe open: walk must
#   answer and exit while the writer is still there;
# - its writer is a program that sends a walk and waits for walk's answer
#   before it closes the pipe (as a coprocess does): walk must answer.
# Each case is bounded by a generous timeout; none measures time.
#
# usage: run_writer_stays_open.sh PATH_TO_WALK
set -u
walk=$(realpath "$1")
source "$(dirname "$0")/prologue.sh"
# Long enough for a sanitized build on a loaded machine; a walk that waits
# for the writer to close waits far longer than this.
limit=60


# --- the writer keeps the pipe open after the terminator -------------------
# keep_open_case NAME TEXT WANT_STDOUT (printf %b)
keep_open_case() {
    local name=$1 text=$2 want=$3
    local dir
    dir=$(mktemp -d "$work/case.XXXXXX")
    mkfifo "$dir/019.dat"
    # The writer holds the pipe open from its first byte to its end; exec
    # makes the sleeping process the one that holds it, so that killing
    # $writer closes the pipe. Text after the terminator may meet a pipe
    # that walk has already closed: the writer ignores SIGPIPE and sleeps on.
    (trap '' PIPE; exec 3>"$dir/019.dat"; printf '%b' "$text" >&3 2>/dev/null; exec sleep $((limit * 4))) &
    writer=$!
    (cd "$dir" && exec timeout "$limit" "$walk" >"$work/out" 2>"$work/err")
    local status=$?
    local writer_alive=no
    kill -0 "$writer" 2>/dev/null && writer_alive=yes
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    printf '%b' "$want" >"$work/want"
    if [[ $status == 0 && $writer_alive == yes && ! -s $work/err ]] && cmp -s "$work/out" "$work/want"; then
        pass
    else
        fail "$name: status $status (124 is the timeout), writer still open: $writer_alive," \
            "stdout: $(od -c "$work/out" | head -2), stderr: $(head -c 300 "$work/err")"
    fi
}

keep_open_case "three lines, the writer stays open" '10,90\n10,0\n0,0\n' '10\n9\n'
keep_open_case "CRLF and blank lines after the terminator" '10,90\r\n10,0\r\n0,0\r\n\r\n  \n' '10\n9\n'
keep_open_case "records after the terminator" '0,90\n10,0\n0,0\n5,5\n' '10\n0\n'

# A walk long enough, turning anywhere at every step, that walk goes over to
# reading blocks of records on a second thread (where it may use two
# processors): that thread too stops at the terminator. The answer is the
# walk's own from a regular file.
mkdir "$work/long"
awk 'BEGIN { srand(19); for (i = 0; i < 30000; i++)
    printf "%d,%d\n", int(rand() * 1000) + 1, int(rand() * 4294967296) - 2147483648; print "0,0" }' \
    >"$work/long/019.dat"
(cd "$work/long" && "$walk" >"$work/long/walk.out")
keep_open_case "a long walk that turns anywhere, the writer stays open" "$(cat "$work/long/019.dat")\n5,5\n" \
    "$(sed 's/$/\\n/' "$work/long/walk.out" | tr -d '\n')"

# --- the writer waits for walk's answer before it closes ----------------------
# walk runs as a coprocess whose standard output this shell reads; this
# shell writes the walk into the pipe, then reads the answer, and only then
# closes its end.
dir=$(mktemp -d "$work/case.XXXXXX")
mkfifo "$dir/019.dat"
coproc walk_answer { cd "$dir" && exec timeout "$limit" "$walk" 2>"$work/err"; }
walk_pid=$walk_answer_PID
# walk cannot answer before the records are written, so its end of the
# coprocess is still there to be kept (bash forgets it once walk exits).
exec {answer}<&"${walk_answer[0]}"
exec {records}>"$dir/019.dat"
printf '10,90\n10,0\n0,0\n' >&"$records"
x= y=
read -r -t "$limit" x <&"$answer" && read -r -t "$limit" y <&"$answer"
exec {records}>&- {answer}<&-
wait "$walk_pid"
status=$?
if [[ $x == 10 && $y == 9 && $status == 0 && ! -s $work/err ]]; then
    pass
else
    fail "coprocess that waits for the answer: read x '$x', y '$y', status $status (124 is the timeout)," \
        "stderr: $(head -c 300 "$work/err")"
fi

finish
