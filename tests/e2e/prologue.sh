# Sourced by every end-to-end script, after `set -u`: what they all begin
# with.
#   $work              a temporary folder, removed when the script exits,
#                      when any background process it left running (a
#                      writer to a named pipe) is ended too
#   new_dir            makes a fresh folder inside $work for one case
#   pass               counts a case that passed
#   tally_fail WHAT [DETAIL...]
#                      counts a failure: prints "FAIL: WHAT", then each
#                      detail indented. `fail` is the same, unless a script
#                      redefines it to show more of what went wrong.
#   finish             prints "N passed, N failed", the line CTest's log
#                      shows, and succeeds only if none failed and some
#                      passed: a script that checked nothing has failed.
work=$(mktemp -d)
passed=0
failed=0

clean_up_at_exit() {
    local running
    running=$(jobs -p)
    [[ -n $running ]] && kill $running 2>/dev/null
    rm -rf "$work"
}
trap clean_up_at_exit EXIT

new_dir() { mktemp -d "$work/case.XXXXXX"; }

pass() { passed=$((passed + 1)); }
tally_fail() {
    failed=$((failed + 1))
    echo "FAIL: $1"
    shift
    local detail
    for detail in "$@"; do echo "  $detail"; done
}
fail() { tally_fail "$@"; }

finish() {
    echo "$passed passed, $failed failed"
    ((failed == 0 && passed > 0))
}
