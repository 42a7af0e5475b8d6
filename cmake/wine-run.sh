#!/usr/bin/env bash
# Runs one Windows program under Wine and returns its exit code. The Windows toolchain files
# make this script the CMAKE_CROSSCOMPILING_EMULATOR, so gtest_discover_tests, ctest and
# add_custom_command run every Windows program through it without further ado.
#
#   wine-run.sh --arch win32|win64 --prefix DIR program.exe [argument...]
#
# DIR is the build tree's shared prefix (<build>/wine-prefix). It is made on first use, under a
# lock, so parallel tests wait for one another only then. Wine's helper processes inherit the
# caller's output and keep it open after the program ends, which makes ctest wait or hang: the
# program's output therefore goes to temporary files and is copied out, with Windows line ends
# turned into Unix ones, once it has ended.
#
# Adding a Wine test: build it in the Windows build like any test (luseamless_test, or add_test
# with COMMAND <target>); it runs under Wine by itself.
#
# A prefix of its own, for a test that changes the prefix's registry (regsvr32, COM servers):
# set LUSEAMLESS_WINEPREFIX in the test's environment, either to an absolute folder or to a
# plain name, which gives the folder <DIR>-<name> beside the shared prefix:
#   set_tests_properties(registration PROPERTIES
#     ENVIRONMENT_MODIFICATION LUSEAMLESS_WINEPREFIX=set:registration)
#   gtest_discover_tests(filter_tests PROPERTIES
#     ENVIRONMENT_MODIFICATION LUSEAMLESS_WINEPREFIX=set:filter)
# Tests that share such a prefix and must not overlap also need RESOURCE_LOCK.
#
# By hand: cmake/wine-run.sh --arch win32 --prefix build/win32/wine-prefix build/win32/bin/x.exe
set -uo pipefail

usage() {
    echo "usage: $0 --arch win32|win64 --prefix DIR program [argument...]" >&2
    exit 2
}

arch=
prefix=
while [ $# -gt 0 ]; do
    case $1 in
    --arch) arch=${2-}; shift 2 || usage ;;
    --prefix) prefix=${2-}; shift 2 || usage ;;
    *) break ;;
    esac
done
case $arch in win32 | win64) ;; *) usage ;; esac
[ -n "$prefix" ] && [ $# -gt 0 ] || usage

if [ -n "${LUSEAMLESS_WINEPREFIX-}" ]; then
    case $LUSEAMLESS_WINEPREFIX in
    /*) prefix=$LUSEAMLESS_WINEPREFIX ;;
    */*) echo "$0: LUSEAMLESS_WINEPREFIX must be an absolute folder or a plain name" >&2; exit 2 ;;
    *) prefix=$prefix-$LUSEAMLESS_WINEPREFIX ;;
    esac
fi

export WINEPREFIX=$(realpath -m "$prefix") WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

output=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 1
trap 'rm -rf "$output"' EXIT

# Prints a file written by a Windows program with Unix line ends.
print_output() { sed 's/\r$//' "$1"; }

ready=$WINEPREFIX/.luseamless-ready
if [ ! -f "$ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$ready" ]; then
        if ! { wineboot -i && wineserver -w; } >"$output/boot" 2>&1; then
            echo "$0: making the Wine prefix $WINEPREFIX failed:" >&2
            print_output "$output/boot" >&2
            exit 1
        fi
        touch "$ready"
    fi
    exec 9>&-
fi

# In the background, so that a timeout's signal can end the program we started.
wine "$@" >"$output/stdout" 2>"$output/stderr" &
program=$!
interrupted=
trap 'interrupted=1; kill "$program" 2>/dev/null' TERM INT
wait "$program"
status=$?
# A signal ends the wait early; the second one collects the ended program.
if [ -n "$interrupted" ]; then
    wait "$program"
    status=$?
fi

print_output "$output/stdout"
print_output "$output/stderr" >&2
exit $status
