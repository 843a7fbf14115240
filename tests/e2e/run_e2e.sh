#!/usr/bin/env bash
# Runs the real walk binary, one temporary directory per case, and checks
# the exact bytes of stdout and stderr and the exit status.
#
# usage: run_e2e.sh PATH_TO_WALK [EMULATOR [EMULATOR_ARGS...]]
# An emulator (such as qemu-aarch64 -L /usr/aarch64-linux-gnu) runs a walk
# built for another machine.
set -u
walk=$(realpath "$1")
shift
runner=("$@" "$walk")
source "$(dirname "$0")/prologue.sh"

# A Windows walk (walk.exe, run under wine) writes text with CRLF line ends,
# as Windows programs do, and gives Windows' own reasons for failures.
windows=0
[[ $walk == *.exe ]] && windows=1

# On Windows every line end must be CRLF; the CRs are then taken off, so
# that the cases below compare what they are about, the same everywhere.
# Returns non-zero when some line end is not CRLF.
to_unix_lines() {
    ((windows)) || return 0
    local lf crlf
    lf=$(tr -cd '\n' <"$1" | wc -c)
    crlf=$(LC_ALL=C grep -c $'\r$' "$1")
    sed -i 's/\r$//' "$1"
    [[ $lf == "$crlf" ]]
}

# WANT_STDERR is either the exact text, or "~REGEX" for one line of
# standard error that the extended regular expression matches whole (for
# the system's reasons, whose words differ between systems).
stderr_matches() {
    local want=$1
    if [[ $want == "~"* ]]; then
        [[ $(wc -l <"$work/err") == 1 && $(cat "$work/err") =~ ^${want#"~"}$ ]]
    else
        printf '%b' "$want" >"$work/want_err"
        cmp -s "$work/err" "$work/want_err"
    fi
}

# check NAME WANT_STDOUT WANT_STDERR WANT_STATUS DIR [REDIRECT_STDOUT_TO]
# Runs walk in DIR (with arguments, which it must ignore) and compares.
check() {
    local name=$1 want_out=$2 want_err=$3 want_status=$4 dir=$5 out_target=${6:-}
    local status
    if [[ -n $out_target ]]; then
        (cd "$dir" && "${runner[@]}" --help -x 019.dat >"$out_target" 2>"$work/err")
        status=$?
        : >"$work/out"
    else
        (cd "$dir" && "${runner[@]}" --help -x 019.dat >"$work/out" 2>"$work/err")
        status=$?
    fi
    local line_ends=CRLF
    to_unix_lines "$work/out" || line_ends="not CRLF in stdout"
    to_unix_lines "$work/err" || line_ends="not CRLF in stderr"
    printf '%b' "$want_out" >"$work/want_out"
    if cmp -s "$work/out" "$work/want_out" && stderr_matches "$want_err" &&
        [[ $status == "$want_status" && $line_ends == CRLF ]]; then
        pass
    else
        local details=("status $status, wanted $want_status")
        ((windows)) && details+=("line ends: $line_ends")
        tally_fail "$name" "${details[@]}" \
            "stdout: $(od -c "$work/out" | head -3)" \
            "wanted: $(od -c "$work/want_out" | head -3)" \
            "stderr: $(cat "$work/err")" \
            "wanted: $want_err"
    fi
}

# walk_case NAME INPUT WANT_STDOUT [WANT_STDERR WANT_STATUS]
# INPUT and the expectations take printf %b escapes (\n, \r, \032, ...).
walk_case() {
    local name=$1 input=$2 want_out=$3 want_err=${4:-} want_status=${5:-0}
    local dir
    dir=$(new_dir)
    printf '%b' "$input" >"$dir/019.dat"
    check "$name" "$want_out" "$want_err" "$want_status" "$dir"
}

# The walks every build must print the same way, from the table the unit
# tests share: EXAMPLE_WALK("name", "input", "printed") a line.
examples=$(dirname "$0")/../support/example_walks.def
example_pattern='^EXAMPLE_WALK\("([^"]*)", "([^"]*)", "([^"]*)"\)$'
example_count=0
while IFS= read -r line; do
    if [[ $line =~ $example_pattern ]]; then
        walk_case "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" "${BASH_REMATCH[3]}"
        example_count=$((example_count + 1))
    fi
done <"$examples"
# Every line of the table must have been understood.
if ((example_count == 0 || example_count != $(grep -c '^EXAMPLE_WALK(' "$examples"))); then
    fail "could not read every example walk of $examples"
fi

# The file format.
walk_case "loose whitespace" '  \t10,\t 90\n\n\n\v\f10,0\n0,0' '10\n9\n'
walk_case "CRLF" '10,90\r\n10,0\r\n0,0\r\n' '10\n9\n'
walk_case "CR inside a number" '1\r0,9\r0\n10,0\n0,0\n' '10\n9\n'
walk_case "signs" '+10,-90\n0,0\n' '0\n9\n'
walk_case "leading zeros" '010,090\n010,0\n00,00\n' '10\n9\n'
walk_case "records share a line" '10,90 10,0 0,0' '10\n9\n'
walk_case "2^32 reads as 0" '4294967306,4294967296\n0,0\n' '0\n9\n'
walk_case "2^32+1 reads as 1" '4294967297,0\n0,0\n' '0\n0\n'
walk_case "very long number" "$(printf '%0500d' 10),0\n0,0\n" '0\n9\n'

# Failures: nothing on stdout, one line on stderr, status 1.
walk_case "empty file" '' '' 'walk: 019.dat:1: no terminating 0,0 record\n' 1
walk_case "no terminator" '10,90\n10,0\n' '' 'walk: 019.dat:3: no terminating 0,0 record\n' 1
walk_case "Ctrl-Z before the terminator" '10,90\n\032\n0,0\n' '' \
    'walk: 019.dat:2: no terminating 0,0 record\n' 1
walk_case "space before the comma" '10,90\n10 ,0\n0,0\n' '' \
    "walk: 019.dat:2:3: expected ',' after the distance\n" 1
walk_case "no digits" '10,90\nten,0\n0,0\n' '' \
    'walk: 019.dat:2:1: expected a whole number for the distance\n' 1
walk_case "no turn" '10,x\n0,0\n' '' 'walk: 019.dat:1:4: expected a whole number for the turn\n' 1
walk_case "UTF-8 byte-order mark" '\xef\xbb\xbf10,90\n10,0\n0,0\n' '' \
    'walk: 019.dat:1:1: the file starts with a UTF-8 byte-order mark\n' 1
walk_case "cut inside a number" '10,90\n12' '' "walk: 019.dat:2:3: expected ',' after the distance\n" 1

# The line ends themselves, byte for byte: LF, or CRLF on Windows, on
# standard output and on standard error.
dir=$(new_dir)
printf '10,90\n10,0\n0,0\n' >"$dir/019.dat"
(cd "$dir" && "${runner[@]}" >"$work/out" 2>"$work/err")
printf '1,x\n' >"$dir/019.dat"
(cd "$dir" && "${runner[@]}" 2>"$work/err")
if ((windows)); then eol='\r\n'; else eol='\n'; fi
printf "10${eol}9${eol}" >"$work/want_out"
printf "walk: 019.dat:1:3: expected a whole number for the turn${eol}" >"$work/want_err"
if cmp -s "$work/out" "$work/want_out" && cmp -s "$work/err" "$work/want_err"; then
    pass
else
    fail "line ends" "stdout: $(od -c "$work/out" | head -2)" "stderr: $(od -c "$work/err" | head -3)"
fi

# The system's reasons. Windows gives its own words for the Win32 error,
# and wine its own words for the same errors; each is accepted, and the C
# runtime's words ("No such file or directory") are not.
if ((windows)); then
    missing_reason='~walk: 019\.dat: (The system cannot find the file specified\.|File not found\.)'
    directory_reason='~walk: 019\.dat: (Access is denied\.|Access denied\.)'
    full_reason='~walk: write error: (There is not enough space on the disk\.|Disk full\.)'
    unreadable_reason=$directory_reason
else
    missing_reason='walk: 019.dat: No such file or directory\n'
    directory_reason='walk: 019.dat: Is a directory\n'
    full_reason='walk: write error: No space left on device\n'
    unreadable_reason='walk: 019.dat: Permission denied\n'
fi

dir=$(new_dir)
check "missing file" '' "$missing_reason" 1 "$dir"

dir=$(new_dir)
mkdir "$dir/019.dat"
check "a directory" '' "$directory_reason" 1 "$dir"

if [[ -w /dev/full ]]; then
    dir=$(new_dir)
    printf '0,0\n' >"$dir/019.dat"
    check "stdout is full" '' "$full_reason" 1 "$dir" /dev/full
fi

if [[ $(id -u) != 0 ]]; then
    dir=$(new_dir)
    printf '0,0\n' >"$dir/019.dat"
    chmod 000 "$dir/019.dat"
    check "unreadable file" '' "$unreadable_reason" 1 "$dir"
fi

finish
