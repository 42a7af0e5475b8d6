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
# with COMMAND <target>); ctest runs it under Wine by itself. A command that is no target of
# ours, such as Wine's regsvr32 or reg, names the runner itself:
#   add_test(NAME register COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} regsvr32 /s
#     $<TARGET_FILE:LuSeamless>)
# Unix paths work as arguments (they resolve on drive Z:); the exit code is the program's.
#
# A prefix of its own, for a test that changes the prefix's registry (regsvr32, COM servers):
# set LUSEAMLESS_WINEPREFIX in the test's environment, either to an absolute folder or to a
# plain name, which gives the folder <DIR>-<name> beside the shared prefix:
#   set_tests_properties(register PROPERTIES
#     ENVIRONMENT_MODIFICATION LUSEAMLESS_WINEPREFIX=set:registration)
#   gtest_discover_tests(filter_tests DISCOVERY_TIMEOUT 60 PROPERTIES
#     ENVIRONMENT_MODIFICATION LUSEAMLESS_WINEPREFIX=set:filter)
# Its first use makes it (about 9 s; 0.6 GB for win32, 1.3 GB for win64), so share one name
# among the tests that need one, and give them a RESOURCE_LOCK when they must not overlap.
# Discovery (--gtest_list_tests) always runs in the shared prefix and may make it: keep
# DISCOVERY_TIMEOUT well above 10 s.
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
if [ -z "$prefix" ] || [ $# -eq 0 ]; then usage; fi

if [ -n "${LUSEAMLESS_WINEPREFIX-}" ]; then
    case $LUSEAMLESS_WINEPREFIX in
    /*) prefix=$LUSEAMLESS_WINEPREFIX ;;
    */*) echo "$0: LUSEAMLESS_WINEPREFIX must be an absolute folder or a plain name" >&2; exit 2 ;;
    *) prefix=$prefix-$LUSEAMLESS_WINEPREFIX ;;
    esac
fi

WINEPREFIX=$(realpath -m "$prefix")
export WINEPREFIX WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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

# Runs the program once, in the background so that a timeout's signal can end it; sets status.
run_program() {
    wine "$@" >"$output/stdout" 2>"$output/stderr" &
    program=$!
    wait "$program" 2>/dev/null
    status=$?
    # A signal ends the wait early; the second one collects the ended program.
    if [ -n "$interrupted" ]; then
        wait "$program" 2>/dev/null
        status=$?
    fi
}

# 32-bit Wine 8 itself sometimes dies of SIGSEGV (status 139) when a process ends while one of
# its threads is still starting, such as the watcher thread that GoogleTest starts for its
# thread-local data. That is no result of the program's: run it again, at most twice.
program=
interrupted=
trap 'interrupted=1; kill "$program" 2>/dev/null' TERM INT
for attempt in 1 2 3; do
    run_program "$@"
    if [ $status -ne 139 ] || [ -n "$interrupted" ] || [ $attempt -eq 3 ]; then
        break
    fi
    echo "$0: Wine crashed (SIGSEGV) on attempt $attempt; running the program again" >&2
done

print_output "$output/stdout"
print_output "$output/stderr" >&2
exit "$status"
