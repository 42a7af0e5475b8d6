#!/usr/bin/env bash
# The examples as a user runs them: the C WAV renderer, the SDL2 player into SDL's disk driver
# and the Python renderer each play every case of the case table as `luseamless render` does,
# and name a playlist they cannot open as the tool does.
#   Examples.sh TOOL WAV_EXAMPLE SDL_EXAMPLE PYTHON_FOLDER LIBRARY PLAYLIST CASES WORK
set -uo pipefail
tool=$1 wav=$2 sdl=$3 python=$4 library=$5 playlist=$6 cases=$7 work=$8
rm -rf "$work"
mkdir -p "$work"
export LUSEAMLESS_LIBRARY=$library
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# The SDL player's raw file: the render's data between silence, which SDL plays while the device
# is paused (before the player starts it) and after the piece, to the end of its last buffer.
silent_bytes_before_sound() {
    python3 -c 'import sys; d = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]; print(len(d) - len(d.lstrip(b"\0")))' "$@"
}
plays_as_rendered() {
    local raw=$1 reference=$2 size offset
    size=$(($(stat -c %s "$reference") - 44))
    offset=$(($(silent_bytes_before_sound "$raw" 0) - $(silent_bytes_before_sound "$reference" 44)))
    [ $offset -ge 0 ] || { echo "the raw file lacks the piece's first values"; return 1; }
    cmp <(tail -c +45 "$reference") <(tail -c +$((offset + 1)) "$raw" | head -c "$size") || return 1
    [ -z "$(tail -c +$((offset + size + 1)) "$raw" | tr -d '\0' | head -c 1)" ] ||
        { echo "not silent after the piece"; return 1; }
}

while read -r name arguments; do
    case $name in '' | '#'*) continue ;; esac
    read -ra split <<<"$arguments"
    reference=$work/$name-tool.wav
    check "$name: luseamless render" \
        "$tool" render "$playlist" -o "$reference" --quiet "${split[@]}"
    check "$name: luseamless-wav writes the render" eval \
        '"$wav" "$playlist" "$work/$name-c.wav" "${split[@]}" && cmp "$reference" "$work/$name-c.wav"'
    check "$name: render.py writes the render" eval \
        'python3 "$python/render.py" "$playlist" "$work/$name-python.wav" "${split[@]}" &&
         cmp "$reference" "$work/$name-python.wav"'
    check "$name: luseamless-sdl plays the render into SDL's disk driver" eval \
        'SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/$name-sdl.raw SDL_DISKAUDIODELAY=0 \
             "$sdl" "$playlist" "${split[@]}" && plays_as_rendered "$work/$name-sdl.raw" "$reference"'
    rm -f "$work/$name"-*
done <"$cases"

# 12.344694 s begins frame 544401 at 44.1 kHz.
check "render.py --start-frame writes the render from that frame" eval \
    '"$tool" render "$playlist" -o "$work/frame-tool.wav" --quiet -s 12.344694 &&
     python3 "$python/render.py" "$playlist" "$work/frame-python.wav" --start-frame 544401 &&
     cmp "$work/frame-tool.wav" "$work/frame-python.wav"'

# Each names a playlist it cannot open in the tool's words, after its own name, and exits 1.
missing=$work/missing.xml
expected=$("$tool" render "$missing" -o "$work/x.wav" 2>&1 | sed 's/^luseamless: //')
says_as_the_tool() {
    local said status
    said=$("$@" 2>&1)
    status=$?
    [ $status -eq 1 ] && [ "${said#*: }" = "$expected" ] ||
        { echo "exit $status, '$said', not '$expected'"; return 1; }
}
check "luseamless-wav names a missing playlist as the tool does" \
    says_as_the_tool "$wav" "$missing" "$work/x.wav"
check "luseamless-sdl names a missing playlist as the tool does" says_as_the_tool "$sdl" "$missing"
check "render.py names a missing playlist as the tool does" \
    says_as_the_tool python3 "$python/render.py" "$missing" "$work/x.wav"

checks_done && rm -rf "$work"
