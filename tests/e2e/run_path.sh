#!/usr/bin/env bash
# walk-path end to end: the real binary against the real walk, one
# temporary directory per case.
#   - the CSV's last row, truncated as walk truncates, is what walk prints,
#     on generated walks of every bench shape and on the example walks;
#     standard input reads the same as the file;
#   - faults give walk's own message (prefixed walk-path:) and status 1; the
#     CSV keeps the rows before the fault, the SVG writes nothing;
#   - usage errors exit 2 with the usage; --help exits 0;
#   - the SVG parses, rsvg-convert draws it with its start and end marks,
#     every position of a small walk is on the path, a long walk's bitmap
#     covers every position, the colours follow the legend's ramp in time,
#     its label is walk's two numbers (below the true end where they wrap),
#     a walk with no step has no scale bar, and a walk of
#     10^7 steps (through standard input) makes a file under 1 MiB;
#   - under stress (POSIX only): endless devices and pipes held open,
#     closed standard descriptors, TMPDIR, a full output device.
#
# usage: run_path.sh PART WALK WALK_PATH GENERATE_STEPS|- [BIG_RECORDS [EMULATOR [EMULATOR_ARGS...]]]
# PART is one of csv, faults, drawings, big (each a test of its own, so that
# they run side by side: under an emulator each takes minutes) or all.
# An emulator (wine, qemu) runs a walk and walk-path built for another
# machine; "-" for the bench kit's generator (not built in a cross build)
# makes the walks with a few lines of Python instead.
set -u
part=$1
case $part in
csv | faults | drawings | big | all) ;;
*)
    echo "run_path.sh: no part named '$part'" >&2
    exit 2
    ;;
esac
shift
walk=$(realpath "$1")
walk_path=$(realpath "$2")
generator=$3
[[ $generator != - ]] && generator=$(realpath "$generator")
big_records=${4:-10000000}
shift 4 2>/dev/null || shift $#
walk_cmd=("$@" "$walk")
path_cmd=("$@" "$walk_path")
# An emulator starts before the program and may itself take the standard
# descriptors the cases below close: those cases are for a native run.
emulated=0
(($#)) && emulated=1
# A Windows build (run under wine) writes CRLF line ends and gives
# Windows' own reasons for failures: the checks of POSIX devices and of the
# system's words are left to the native builds.
windows=0
[[ $walk_path == *.exe ]] && windows=1
here=$(dirname "$(realpath "$0")")
examples=$(realpath "$here/../../examples")
# Python, found once: where python3 is a version manager's shim (pyenv's is
# a script that looks the version up), each start through it costs seconds
# on a loaded machine, and the checks start Python a hundred times.
python=$(python3 -c 'import sys; print(sys.executable or "python3")')
check_svg=("$python" "$here/check_path_svg.py")
source "$(dirname "$0")/prologue.sh"
limit=300

# Takes the CRs off a Windows program's line ends.
unix_lines() {
    ((windows)) && sed -i 's/\r$//' "$@"
    return 0
}

# run DIR OUT ERR PROGRAM [ARGS...]: sets $status.
run() {
    local dir=$1 out=$2 err=$3
    shift 3
    (cd "$dir" && exec timeout "$limit" "$@" >"$out" 2>"$err")
    status=$?
    unix_lines "$out" "$err"
}

# generate SEED RECORDS SHAPE: a walk of one of the bench kit's shapes.
generate() {
    if [[ $generator != - ]]; then
        "$generator" "$@"
        return
    fi
    "$python" - "$@" <<'PYTHON'
import random, sys
seed, records, shape = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(seed)
lines = []
for _ in range(records):
    if shape == "right":
        lines.append(f"{rng.randint(1, 1000)},{rng.choice((90, -90, 0))}")
    elif shape == "compass":
        lines.append(f"{rng.randint(1, 100000)},{rng.choice(range(-315, 360, 45))}")
    elif shape == "degrees":
        lines.append(f"{rng.randint(1, 1000)},{rng.randint(-359, 359)}")
    else:
        lines.append(f"{rng.randint(-2**31, 2**31 - 1)},{rng.randint(-2**31, 2**31 - 1)}")
lines.append("0,0")
sys.stdout.write("\n".join(lines) + "\n")
PYTHON
}

# The two numbers walk prints for the CSV's last row: truncated toward
# zero, then reduced modulo 2^32 into the signed range.
last_row_as_walk_prints() {
    "$python" -c '
import sys
last = None
for line in open(sys.argv[1]):
    last = line
x, y = (0.0, 0.0) if last.startswith("step,") else map(float, last.strip().split(",")[4:6])
for v in (x, y):
    n = int(v) % 2**32
    print(n - 2**32 if n >= 2**31 else n)' "$1"
}

# agree NAME DIR: walk and walk-path's CSV on DIR/019.dat end at the same
# numbers; the rows are one per step, numbered from 1; standard input and
# a named file read the same.
agree() {
    local name=$1 dir=$2 records
    run "$dir" "$work/walk.out" "$work/walk.err" "${walk_cmd[@]}"
    run "$dir" "$work/path.csv" "$work/path.err" "${path_cmd[@]}"
    if [[ $status != 0 || -s $work/path.err ]]; then
        fail "$name: walk-path status $status: $(head -c 300 "$work/path.err")"
        return
    fi
    if ! last_row_as_walk_prints "$work/path.csv" | cmp -s - "$work/walk.out"; then
        fail "$name: the last row gives $(last_row_as_walk_prints "$work/path.csv" | tr '\n' ' '), walk prints $(tr '\n' ' ' <"$work/walk.out")"
        return
    fi
    records=$(awk -F, 'NR > 1 && $1 != NR - 1 { bad = 1 } END { print bad ? -1 : NR - 1 }' "$work/path.csv")
    if [[ $records == -1 ]]; then
        fail "$name: the steps are not numbered 1, 2, 3, ..."
        return
    fi
    (cd "$dir" && timeout "$limit" "${path_cmd[@]}" - <019.dat >"$work/stdin.csv" 2>/dev/null)
    unix_lines "$work/stdin.csv"
    if ! cmp -s "$work/path.csv" "$work/stdin.csv"; then
        fail "$name: standard input reads differently from the file"
        return
    fi
    pass
}

# fault NAME INPUT ROWS_BEFORE: INPUT (printf %b) as 019.dat; walk's stderr
# with the program's name changed, status 1; the CSV holds the header and
# ROWS_BEFORE rows, the SVG nothing.
fault() {
    local name=$1 input=$2 rows=$3 dir want
    dir=$(new_dir)
    printf '%b' "$input" >"$dir/019.dat"
    run "$dir" "$work/walk.out" "$work/walk.err" "${walk_cmd[@]}"
    want=$(sed 's/^walk: /walk-path: /' "$work/walk.err")
    run "$dir" "$work/path.out" "$work/path.err" "${path_cmd[@]}"
    if [[ $status != 1 || $(cat "$work/path.err") != "$want" || $(wc -l <"$work/path.out") != $((rows + 1)) ]] ||
        [[ $(head -1 "$work/path.out") != "step,heading,distance,turn,x,y" ]]; then
        fail "$name (csv): status $status, stderr $(cat "$work/path.err"), wanted $want, $(wc -l <"$work/path.out") lines"
        return
    fi
    run "$dir" "$work/path.out" "$work/path.err" "${path_cmd[@]}" --svg
    if [[ $status != 1 || $(cat "$work/path.err") != "$want" || -s $work/path.out ]]; then
        fail "$name (svg): status $status, stderr $(cat "$work/path.err"), wanted $want, $(wc -c <"$work/path.out") bytes out"
        return
    fi
    # Named on the command line, and read from standard input.
    (cd "$dir" && timeout "$limit" "${path_cmd[@]}" --svg - <019.dat >"$work/path.out" 2>"$work/path.err")
    status=$?
    unix_lines "$work/path.err"
    if [[ $status != 1 || $(cat "$work/path.err") != "${want/019.dat/-}" || -s $work/path.out ]]; then
        fail "$name (svg, stdin): status $status, stderr $(cat "$work/path.err")"
        return
    fi
    pass
}

# label_is_walks SVG DIR: the end's label holds the numbers walk prints:
# alone, or where they wrap past 2^31, below the end's own coordinates.
label_is_walks() {
    local want
    want=$(cd "$2" && "${walk_cmd[@]}" | tr -d '\r' | paste -sd, | sed 's/,/, /')
    grep -q -e "class=\"end-label\"[^>]*>$want</text>" \
        -e "class=\"end-label\"[^>]*>[-0-9]*, [-0-9]*<tspan class=\"printed\"[^>]*>walk prints $want</tspan></text>" "$1"
}

# drawn NAME DIR CHECK: the SVG of DIR/019.dat parses, renders with its
# marks, is labelled with walk's numbers, and passes check_path_svg CHECK.
drawn() {
    local name=$1 dir=$2 check=$3
    run "$dir" "$work/path.svg" "$work/path.err" "${path_cmd[@]}" --svg
    run "$dir" "$work/path.csv" "$work/path.err" "${path_cmd[@]}"
    if ! "${check_svg[@]}" xml "$work/path.svg"; then
        fail "$name: not an SVG document"
    elif ! rsvg-convert "$work/path.svg" >"$work/path.png"; then
        fail "$name: rsvg-convert cannot draw it"
    elif ! "${check_svg[@]}" marks "$work/path.svg" "$work/path.png"; then
        fail "$name: the marks are not drawn"
    elif ! label_is_walks "$work/path.svg" "$dir"; then
        fail "$name: the end's label is not walk's numbers"
    elif [[ $check == line ]] && ! "${check_svg[@]}" line "$work/path.svg" "$work/path.csv" "$work/path.png"; then
        fail "$name: a position is missing from the drawing"
    elif [[ $check == pixels ]] && ! "${check_svg[@]}" pixels "$work/path.svg" "$work/path.csv"; then
        fail "$name: a position is missing from the bitmap"
    elif [[ $(cat "$work/path.csv" | wc -l) -gt 1 ]] && ! "${check_svg[@]}" time "$work/path.svg"; then
        fail "$name: the colours do not follow time"
    else
        pass
    fi
}

# The parts, each a test of its own so that they run side by side.

# walk-path's CSV against walk.
check_csv() {
    echo "== the CSV's last row against walk"
    for shape in right compass degrees int32; do
        dir=$(new_dir)
        generate 23 20000 "$shape" >"$dir/019.dat"
        agree "generated $shape walk" "$dir"
    done
    dir=$(new_dir)
    cp "$examples/019.dat" "$dir/019.dat"
    agree "examples/019.dat" "$dir"
    # The example walks the unit tests and walk's own script share (the digits
    # that hang on the roundings, the wrap past 2^32), EXAMPLE_WALK("name",
    # "input", "printed") a line; then a few of the file format's corners.
    examples_table=$here/../support/example_walks.def
    example_pattern='^EXAMPLE_WALK\("([^"]*)", "([^"]*)", "([^"]*)"\)$'
    example_count=0
    while IFS= read -r line; do
        if [[ $line =~ $example_pattern ]]; then
            dir=$(new_dir)
            printf '%b' "${BASH_REMATCH[2]}" >"$dir/019.dat"
            agree "example walk: ${BASH_REMATCH[1]}" "$dir"
            example_count=$((example_count + 1))
        fi
    done <"$examples_table"
    if ((example_count == 0 || example_count != $(grep -c '^EXAMPLE_WALK(' "$examples_table"))); then
        fail "could not read every example walk of $examples_table"
    fi
    for walk_text in '\r\n 10,\t90\r\n10,0\r\n0,0\r\n\032junk' '2147483647,2147483648\n-2147483648,-1\n0,0'; do
        dir=$(new_dir)
        printf '%b' "$walk_text" >"$dir/019.dat"
        agree "walk $walk_text" "$dir"
    done
}

# Faults, the system's words, stress and the command line.
check_faults() {
    echo "== faults: walk's messages, walk-path's statuses"
    fault "a space before the comma" '10,90\n5 ,5\n0,0\n' 1
    fault "no terminator" '10,90\n10,0\n' 2
    fault "empty file" '' 0
    fault "letters for the turn" '1,2\n3,4\n5,x\n' 2
    fault "a Ctrl-Z before the terminator" '1,2\n\0323,4\n0,0\n' 1
    # Its column counts the carriage return, as walk counts it, however the
    # file is read (standard input too, which Windows would open as text).
    fault "no comma before a carriage return and line feed" '1,2\n5\r\n0,0\n' 1
    fault "a fault after a long run of rows" "$(for ((i = 0; i < 3000; i++)); do printf '7,1\\n'; done)1,+\\n" 3000

    # The system's own words, and POSIX devices, descriptors and environment.
    if ((!windows)); then
        dir=$(new_dir)
        run "$dir" "$work/out" "$work/err" "${path_cmd[@]}"
        [[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "walk-path: 019.dat: No such file or directory" ]] &&
            pass || fail "missing 019.dat: $status $(cat "$work/err")"
        run "$dir" "$work/out" "$work/err" "${path_cmd[@]}" --svg elsewhere.dat
        [[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "walk-path: elsewhere.dat: No such file or directory" ]] &&
            pass || fail "a missing named file: $status $(cat "$work/err")"
        mkdir "$dir/019.dat"
        run "$dir" "$work/out" "$work/err" "${path_cmd[@]}"
        # It opens, and the first read fails: the CSV has its header and no row.
        [[ $status == 1 && $(cat "$work/out") == "step,heading,distance,turn,x,y" &&
            $(cat "$work/err") == "walk-path: 019.dat: Is a directory" ]] &&
            pass || fail "019.dat a directory: $status $(cat "$work/err")"
        run "$dir" "$work/out" "$work/err" "${path_cmd[@]}" --svg
        [[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "walk-path: 019.dat: Is a directory" ]] &&
            pass || fail "019.dat a directory (svg): $status $(cat "$work/err")"
        rmdir "$dir/019.dat"
        printf '10,90\n0,0\n' >"$dir/019.dat"
        if [[ -w /dev/full ]]; then
            for mode in "" --svg; do
                (cd "$dir" && timeout "$limit" "${path_cmd[@]}" $mode >/dev/full 2>"$work/err")
                status=$?
                [[ $status == 1 && $(cat "$work/err") == "walk-path: write error: No space left on device" ]] &&
                    pass || fail "stdout full ($mode): $status $(cat "$work/err")"
            done
        fi

        echo "== under stress: endless input, closed descriptors, a temporary folder"
        dir=$(new_dir)
        printf '10,90\n0,0\n' >"$dir/019.dat"
        # An endless device fails at its first byte, as the CSV does, and the copy
        # is bounded by the walk: a cap on the file size kills a copy that is not.
        (cd "$dir" && ulimit -f 4096 && exec timeout "$limit" "${path_cmd[@]}" --svg /dev/zero >"$work/out" 2>"$work/err")
        status=$?
        [[ $status == 1 && ! -s $work/out &&
            $(cat "$work/err") == "walk-path: /dev/zero:1:1: expected a whole number for the distance" ]] &&
            pass || fail "--svg /dev/zero: status $status, $(head -c 300 "$work/err")"
        # A writer that keeps standard input open after the terminator: the
        # drawing is done without waiting for it (the writer outlives the limit).
        mkfifo "$dir/pipe"
        (trap '' PIPE; exec 3>"$dir/pipe"; printf '10,90\n0,0\n' >&3; exec sleep $((limit * 4))) &
        writer=$!
        (cd "$dir" && exec timeout "$limit" "${path_cmd[@]}" --svg - <pipe >"$work/out" 2>"$work/err")
        status=$?
        kill "$writer" 2>/dev/null
        wait "$writer" 2>/dev/null
        [[ $status == 0 && ! -s $work/err ]] && "${check_svg[@]}" xml "$work/out" &&
            pass || fail "--svg - with the writer still there: status $status (124: it waited), $(head -c 300 "$work/err")"
        # The temporary file goes where TMPDIR says, and is gone afterwards.
        mkdir "$dir/tmp"
        (cd "$dir" && TMPDIR="$dir/tmp" exec timeout "$limit" "${path_cmd[@]}" --svg - <019.dat >"$work/out" 2>"$work/err")
        status=$?
        [[ $status == 0 && -s $work/out && -z $(ls -A "$dir/tmp") ]] && pass || fail "TMPDIR: status $status, left $(ls -A "$dir/tmp")"
        (cd "$dir" && TMPDIR="$dir/missing" exec timeout "$limit" "${path_cmd[@]}" --svg - <019.dat >"$work/out" 2>"$work/err")
        status=$?
        [[ $status == 1 && ! -s $work/out && $(cat "$work/err") == "walk-path: temporary file: No such file or directory" ]] &&
            pass || fail "TMPDIR missing: status $status, $(head -c 300 "$work/err")"
        if ((!emulated)); then
            # Standard output closed: a write error under both modes, even when the
            # drawing opens a temporary file that would take descriptor 1.
            for mode in "" --svg; do
                (cd "$dir" && exec timeout "$limit" "${path_cmd[@]}" $mode - <019.dat >&- 2>"$work/err")
                status=$?
                [[ $status == 1 && $(cat "$work/err") == "walk-path: write error: Bad file descriptor" ]] &&
                    pass || fail "standard output closed ($mode): status $status, $(head -c 300 "$work/err")"
            done
            # Standard input closed: reading it is what fails.
            for mode in "" --svg; do
                (cd "$dir" && exec timeout "$limit" "${path_cmd[@]}" $mode - <&- >"$work/out" 2>"$work/err")
                status=$?
                [[ $status == 1 && $(cat "$work/err") == "walk-path: -: Bad file descriptor" ]] &&
                    pass || fail "standard input closed ($mode): status $status, $(head -c 300 "$work/err")"
            done
        fi
        # Endless rows into a full device: the first failed write ends the run.
        if [[ -w /dev/full ]]; then
            (trap '' PIPE; yes 1,1 2>/dev/null) | (exec timeout "$limit" "${path_cmd[@]}" - >/dev/full 2>"$work/err")
            status=${PIPESTATUS[1]}
            [[ $status == 1 && $(cat "$work/err") == "walk-path: write error: No space left on device" ]] &&
                pass || fail "endless rows into /dev/full: status $status (124: it went on), $(head -c 300 "$work/err")"
        fi
        # A byte-order mark whose bytes arrive in two reads gets its own message.
        # (Should the pause be too short to split them, the case still holds.)
        for mode in "" --svg; do
            (printf '\xef'; sleep 0.3; printf '\xbb\xbf10,90\n0,0\n') |
                (exec timeout "$limit" "${path_cmd[@]}" $mode - >/dev/null 2>"$work/err")
            [[ $(cat "$work/err") == "walk-path: -:1:1: the file starts with a UTF-8 byte-order mark" ]] &&
                pass || fail "a mark split across reads ($mode): $(head -c 300 "$work/err")"
        done
    else
        # Windows' own words, as walk gives them.
        dir=$(new_dir)
        run "$dir" "$work/walk.out" "$work/walk.err" "${walk_cmd[@]}"
        run "$dir" "$work/out" "$work/err" "${path_cmd[@]}" --svg
        [[ $status == 1 && ! -s $work/out && -s $work/walk.err &&
            $(cat "$work/err") == "$(sed 's/^walk: /walk-path: /' "$work/walk.err")" ]] &&
            pass || fail "missing 019.dat: $status $(cat "$work/err")"
    fi

    dir=$(new_dir)
    printf '10,90\n0,0\n' >"$dir/019.dat"

    echo "== the command line"
    usage_line="usage: walk-path [--svg] [FILE]"
    for args in "--bogus" "-x" "a.dat b.dat" "--svg - -"; do
        # shellcheck disable=SC2086
        run "$dir" "$work/out" "$work/err" "${path_cmd[@]}" $args
        if [[ $status == 2 && ! -s $work/out && $(wc -l <"$work/err") == 2 &&
            $(head -1 "$work/err") == "walk-path: "* && $(tail -1 "$work/err") == "$usage_line" ]]; then
            pass
        else
            fail "usage error '$args': status $status, stderr $(cat "$work/err")"
        fi
    done
    run "$dir" "$work/out" "$work/err" "${path_cmd[@]}" --help
    [[ $status == 0 && ! -s $work/err && $(head -1 "$work/out") == "$usage_line" ]] && pass || fail "--help: $status"
    run "$dir" "$work/out" "$work/err" "${path_cmd[@]}" "$dir/019.dat"
    [[ $status == 0 && $(tail -1 "$work/out") == 1,90,10,90,* ]] && pass || fail "a file named by its full path"
}

# The drawings, and the checks of the drawings themselves.
check_drawings() {
    echo "== the SVG"
    dir=$(new_dir)
    cp "$examples/019.dat" "$dir/019.dat"
    drawn "examples/019.dat" "$dir" line
    dir=$(new_dir)
    generate 7 3000 compass >"$dir/019.dat"
    drawn "3000 compass steps" "$dir" line
    dir=$(new_dir)
    printf '0,0\n' >"$dir/019.dat"
    drawn "no step at all" "$dir" line
    grep -q -e scale-bar -e 'class="legend"' "$work/path.svg" && fail "no step at all: a scale bar or a legend" || pass
    dir=$(new_dir)
    printf '0,90\n2000000000,0\n2000000000,0\n0,0\n' >"$dir/019.dat"
    drawn "a line out past 2^32" "$dir" line
    # The label gives the end's own coordinates, and walk's wrapped numbers.
    grep -q '>4000000000, 0<tspan class="printed"[^>]*>walk prints -294967296, 0</tspan>' "$work/path.svg" &&
        pass || fail "the end past 2^31 is labelled $(grep -o 'class="end-label".*' "$work/path.svg")"
    dir=$(new_dir)
    generate 5 60000 int32 >"$dir/019.dat"
    drawn "60000 int32 steps, drawn as pixels" "$dir" pixels

    # A named pipe and a process substitution give their bytes once: drawn the
    # same as the regular file.
    if ((!windows)); then
        dir=$(new_dir)
        generate 3 5000 degrees >"$dir/walk.dat"
        (cd "$dir" && timeout "$limit" "${path_cmd[@]}" --svg walk.dat >"$work/regular.svg")
        (cd "$dir" && timeout "$limit" "${path_cmd[@]}" --svg <(cat walk.dat) >"$work/substituted.svg")
        mkfifo "$dir/019.dat"
        (timeout "$limit" cat "$dir/walk.dat" >"$dir/019.dat" &)
        (cd "$dir" && timeout "$limit" "${path_cmd[@]}" --svg >"$work/fifo.svg")
        if [[ -s $work/regular.svg ]] && cmp -s "$work/regular.svg" "$work/substituted.svg" &&
            cmp -s "$work/regular.svg" "$work/fifo.svg"; then
            pass
        else
            fail "a pipe is not drawn as the regular file is"
        fi
    fi

    # The checkers themselves: a path with a point taken out must fail the
    # line check, and pieces in the wrong colours the time check. A spiral of
    # 45 steps, three to a colour: the first piece is the origin and three
    # points, and the first point is taken out, the pieces still joined.
    dir=$(new_dir)
    for ((i = 1; i <= 45; i++)); do printf '%d,90\n' $((i * 10)); done >"$dir/019.dat"
    printf '0,0\n' >>"$dir/019.dat"
    run "$dir" "$work/path.svg" "$work/path.err" "${path_cmd[@]}" --svg
    run "$dir" "$work/path.csv" "$work/path.err" "${path_cmd[@]}"
    sed -E '0,/ d="M/s/( d="M[^ ]+) [^ ]+/\1/' "$work/path.svg" >"$work/cut.svg"
    if ! cmp -s "$work/path.svg" "$work/cut.svg" && "${check_svg[@]}" line "$work/path.svg" "$work/path.csv" &&
        ! "${check_svg[@]}" line "$work/cut.svg" "$work/path.csv" >/dev/null; then
        pass
    else
        fail "the line check does not notice a missing point"
    fi
    first=$(grep -o -m1 'class="walk" fill="none" stroke="#[0-9a-f]*"' "$work/path.svg" | grep -o '#[0-9a-f]*')
    sed "s/stroke=\"$first\"/stroke=\"#123456\"/" "$work/path.svg" >"$work/off.svg"
    if "${check_svg[@]}" time "$work/path.svg" && ! "${check_svg[@]}" time "$work/off.svg" >/dev/null; then
        pass
    else
        fail "the time check does not notice a colour out of the legend"
    fi
}

# A long walk's drawing.
check_big_walk() {
    echo "== $big_records steps through standard input: under 1 MiB"
    dir=$(new_dir)
    generate 19 "$big_records" degrees >"$dir/019.dat"
    (cd "$dir" && timeout "$limit" "${path_cmd[@]}" --svg - <019.dat >"$work/big.svg" 2>"$work/big.err")
    status=$?
    size=$(wc -c <"$work/big.svg")
    if [[ $status == 0 && $size -lt 1048576 ]] && "${check_svg[@]}" xml "$work/big.svg" &&
        label_is_walks "$work/big.svg" "$dir"; then
        echo "   $size bytes"
        pass
    else
        fail "the $big_records-step drawing: status $status, $size bytes, $(cat "$work/big.err")"
    fi
}

case $part in
csv) check_csv ;;
faults) check_faults ;;
drawings) check_drawings ;;
big) check_big_walk ;;
all)
    check_csv
    check_faults
    check_drawings
    check_big_walk
    ;;
esac
finish
