# The checks of the test scripts, sourced by each: count, report, and end in the line ctest
# ends with, as every suite of the test command does. Needs $work, a folder of the script's own.
passed=0
failed=0

# check DESCRIPTION COMMAND...: runs the command, counts and reports the result.
check() {
    local description=$1
    shift
    if "$@" >"$work/check.log" 2>&1; then
        passed=$((passed + 1))
        echo "ok      $description"
    else
        failed=$((failed + 1))
        echo "FAILED  $description"
        sed 's/^/        /' "$work/check.log"
    fi
}

# contains TEXT PART: TEXT holds PART.
contains() { grep -qF -- "$2" <<<"$1"; }

# The summary line; the script's status.
checks_done() {
    local total=$((passed + failed))
    echo "$((total > 0 ? passed * 100 / total : 0))% tests passed, $failed tests failed out of $total"
    [ "$failed" -eq 0 ]
}
