#!/usr/bin/env bash
# The floats the decoder library of this build delivers for the files equal, bit for bit, those
# of the native build's library: both builds' decode_floats run on the same files, and their
# outputs are compared.
#   CompareDecodedFloats.sh NATIVE_PROGRAM OUT_DIR FILES... -- THIS_BUILD_COMMAND...
set -euo pipefail
native=$1 out=$2
shift 2
files=()
while [ "$1" != -- ]; do files+=("$1"); shift; done
shift

if [ ! -x "$native" ]; then
  echo "$0: no native decode_floats at $native: build the native preset first" \
    "(cmake --preset native && cmake --build --preset native) or set LUSEAMLESS_NATIVE_DECODE_FLOATS" >&2
  exit 1
fi
mkdir -p "$out"
rm -f "$out/native.f32" "$out/this.f32"
"$native" "$out/native.f32" "${files[@]}"
"$@" "$out/this.f32" "${files[@]}"
if ! cmp -s "$out/native.f32" "$out/this.f32"; then
  differing=$({ cmp -l "$out/native.f32" "$out/this.f32" 2>/dev/null || true; } |
    awk '{print int(($1 - 1) / 4)}' | uniq | wc -l)
  echo "The decoded floats differ from the native build's: $differing floats of" \
    "$(($(stat -c %s "$out/native.f32") / 4)) (sizes $(stat -c %s "$out/native.f32") and $(stat -c %s "$out/this.f32") bytes)"
  exit 1
fi
echo "$(($(stat -c %s "$out/this.f32") / 4)) floats equal the native build's"
