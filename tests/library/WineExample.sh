#!/usr/bin/env bash
# The C example on the Windows library under Wine: every case of the case table gives the WAV
# file the native tool rendered for it, and beside a library without rbdec.dll it names the
# decoder library that it misses.
#   WineExample.sh EXAMPLE PLAYLIST CASES EXPECTED_DIR WORK -- WINE_RUNNER...
set -uo pipefail
example=$1 playlist=$2 cases=$3 expected=$4 work=$5
shift 6
runner=("$@")
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"
# Paths as Windows programs take them, on the drive that maps the root.
windows() { local path=${1//\//\\}; echo "Z:$path"; }

while read -r name arguments; do
    case $name in '' | '#'*) continue ;; esac
    read -ra split <<<"$arguments"
    check "$name: luseamless-wav.exe writes the native render" eval \
        '"${runner[@]}" "$example" "$(windows "$playlist")" "$(windows "$work/$name.wav")" "${split[@]}" &&
         cmp "$expected/$name.wav" "$work/$name.wav"'
done <"$cases"

alone=$work/alone
mkdir -p "$alone"
cp "$example" "$(dirname "$example")/luseamless.dll" "$alone/"
misses_its_decoder() {
    local said status
    said=$("${runner[@]}" "$alone/$(basename "$example")" "$(windows "$playlist")" \
        "$(windows "$work/x.wav")" 2>&1)
    status=$?
    [ $status -eq 1 ] && grep -qi "the decoder library .*alone.rbdec.dll is missing" <<<"$said" ||
        { echo "exit $status, '$said'"; return 1; }
}
check "beside a library without rbdec.dll it names the missing decoder library" misses_its_decoder

checks_done && rm -rf "$work"
