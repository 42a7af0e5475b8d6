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
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# The SDL player's raw file: the render's data, then silence to the end of its last buffer.
plays_as_rendered() {
    local raw=$1 reference=$2 size
    size=$(($(stat -c %s "$reference") - 44))
    cmp -s <(tail -c +45 "$reference") <(head -c "$size" "$raw") || { echo "differs"; return 1; }
    [ -z "$(tail -c +$((size + 1)) "$raw" | tr -d '\0' | head -c 1)" ] || { echo "not silent after"; return 1; }
}

while read -r name arguments; do
    case $name in '' | '#'*) continue ;; esac
    read -ra split <<<"$arguments"
    reference=$work/$name-tool.wav
    "$tool" render "$playlist" -o "$reference" --quiet "${split[@]}" || { fail "$name: render"; continue; }
    "$wav" "$playlist" "$work/$name-c.wav" "${split[@]}" && cmp "$reference" "$work/$name-c.wav" ||
        fail "$name: luseamless-wav"
    python3 "$python/render.py" "$playlist" "$work/$name-python.wav" "${split[@]}" &&
        cmp "$reference" "$work/$name-python.wav" || fail "$name: render.py"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/$name-sdl.raw SDL_DISKAUDIODELAY=0 \
        "$sdl" "$playlist" "${split[@]}" 2>"$work/sdl.log" &&
        plays_as_rendered "$work/$name-sdl.raw" "$reference" || { cat "$work/sdl.log"; fail "$name: luseamless-sdl"; }
    rm -f "$work/$name"-*
done <"$cases"

# A seek by frame: 12.344694 s begins frame 544401 at 44.1 kHz.
"$tool" render "$playlist" -o "$work/frame-tool.wav" --quiet -s 12.344694 &&
    python3 "$python/render.py" "$playlist" "$work/frame-python.wav" --start-frame 544401 &&
    cmp "$work/frame-tool.wav" "$work/frame-python.wav" || fail "render.py --start-frame"

missing=$work/missing.xml
expected=$("$tool" render "$missing" -o "$work/x.wav" 2>&1 | sed 's/^luseamless: //')
for example in "$wav $missing $work/x.wav" "$sdl $missing" "python3 $python/render.py $missing $work/x.wav"; do
    # shellcheck disable=SC2086
    said=$($example 2>&1)
    status=$?
    [ $status -eq 1 ] && [ "${said#*: }" = "$expected" ] ||
        fail "${example%% *} on a missing playlist: exit $status, '$said', not '$expected'"
done

[ $failed -eq 0 ] && echo "every example plays every case as luseamless render does" && rm -rf "$work"
exit $failed
