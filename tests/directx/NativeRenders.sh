#!/usr/bin/env bash
# The expected WAV files of the lsplay test: every case of the case table rendered by the native
# `luseamless render`.
#   NativeRenders.sh NATIVE_TOOL PLAYLIST CASES OUT_DIR
set -euo pipefail
native=$1 playlist=$2 cases=$3 out=$4

if [ ! -x "$native" ]; then
  echo "$0: no native luseamless at $native: build the native preset first" \
    "(cmake --preset native && cmake --build --preset native) or set LUSEAMLESS_NATIVE_TOOL" >&2
  exit 1
fi
mkdir -p "$out"
while read -r name arguments; do
  case $name in '' | '#'*) continue ;; esac
  read -ra split <<<"$arguments"
  "$native" render "$playlist" -o "$out/$name.wav" --quiet "${split[@]}"
done <"$cases"
