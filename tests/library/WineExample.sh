#!/usr/bin/env bash
# The C example on the Windows library under Wine: every case of the case table gives the WAV
# file the native tool rendered for it, and beside a library without rbdec.dll it names the
# decoder library that it misses.
#   WineExample.sh EXAMPLE PLAYLIST CASES EXPECTED_DIR WORK -- WINE_RUNNER...
set -uo pipefail
example=$1 playlist=$2 cases=$3 expected=$4 work=$5
shift 6
rm -rf "$work"
mkdir -p "$work"
# Paths as Windows programs take them, on the drive that maps the root.
windows() { local path=${1//\//\\}; echo "Z:$path"; }
failed=0

while read -r name arguments; do
    case $name in '' | '#'*) continue ;; esac
    read -ra split <<<"$arguments"
    if ! "$@" "$example" "$(windows "$playlist")" "$(windows "$work/$name.wav")" "${split[@]}" ||
        ! cmp "$expected/$name.wav" "$work/$name.wav"; then
        echo "FAILED: $name"
        failed=1
    fi
done <"$cases"

alone=$work/alone
mkdir -p "$alone"
cp "$example" "$(dirname "$example")/luseamless.dll" "$alone/"
said=$("$@" "$alone/$(basename "$example")" "$(windows "$playlist")" "$(windows "$work/x.wav")" 2>&1)
status=$?
if [ $status -ne 1 ] || ! grep -qi "the decoder library .*alone.rbdec.dll is missing" <<<"$said"; then
    echo "FAILED: beside a library without its decoder: exit $status, '$said'"
    failed=1
fi

[ $failed -eq 0 ] && echo "the example renders every case as the native tool does" && rm -rf "$work"
exit $failed
