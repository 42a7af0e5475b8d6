#!/usr/bin/env bash
# The plugin through GStreamer's own programs, found by GST_PLUGIN_PATH as a user finds it:
# gst-inspect-1.0, the debug log, gst-launch-1.0 writing a WAV, gst-play-1.0 on a luseamless://
# URI, and the errors of a plugin folder without its decoder and of a missing playlist.
# Usage: Pipelines.sh PLUGIN_DIR TOOL DEMO_PLAYLIST WORK_DIR
set -uo pipefail
plugin_dir=$1 tool=$2 demo=$3 work=$4
export GST_PLUGIN_PATH=$plugin_dir GST_REGISTRY=$work/registry.bin
rm -rf "$work/out" && mkdir -p "$work/out"
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# The data chunk of a WAV file whose header is the canonical 44 bytes (wavenc puts the title and
# author in a chunk after the data).
wav_data() {
  [ "$(head -c 40 "$1" | tail -c 4)" = data ] || { echo "$1: no canonical WAV header" >&2; return 1; }
  tail -c +45 "$1" | head -c "$(od -An -t u4 -j 40 -N 4 "$1")"
}

inspect=$(gst-inspect-1.0 luseamlesssrc 2>&1)
check "gst-inspect-1.0 finds the element" contains "$inspect" "Long-name                LuSeamless playlist source"
for property in location duration fade title author meta; do
  check "gst-inspect-1.0 shows $property" grep -qE "^  $property +:" <<<"$inspect"
done
check "gst-inspect-1.0 names the URI protocol" contains "$inspect" "      luseamless"
check "gst-inspect-1.0 shows no unset text" bash -c '! grep -q "(null)" <<<"$1"' _ "$inspect"
check "gst-inspect-1.0 shows the license" contains "$inspect" "License                  MIT/X11"
flags_of() { grep -A1 -E "^  $1 +:" <<<"$inspect" | tail -1; }
for property in location duration fade; do
  check "gst-inspect-1.0 shows $property changeable in READY" \
    contains "$(flags_of "$property")" "changeable only in NULL or READY state"
done
check "gst-inspect-1.0 says blocksize is ignored" grep -qE "^  blocksize +: Ignored" <<<"$inspect"

debug=$(GST_DEBUG='luseamless*:6' GST_DEBUG_NO_COLOR=1 gst-launch-1.0 -q luseamlesssrc \
  location="$demo" duration=$((1000 * 1000 * 1000)) ! fakesink 2>&1)
check "GST_DEBUG shows what the element decided" \
  contains "$debug" "luseamlesssrc LuSeamlessSrc.cpp"
check "GST_DEBUG shows the stream's format and end" \
  contains "$debug" "playing 2 channels at 44100 Hz; the piece ends at frame 44100"

gst-launch-1.0 -q luseamlesssrc location="$demo" duration=25000000000 fade=3000000000 ! wavenc \
  ! filesink location="$work/out/element.wav"
"$tool" render "$demo" -o "$work/out/tool.wav" --duration 25 --fade 3 --quiet
check "gst-launch-1.0 writes the tool's WAV data" \
  cmp <(wav_data "$work/out/element.wav") <(wav_data "$work/out/tool.wav")

uri="luseamless://$(realpath "$demo")?duration=10&fade=2"
played=$(gst-play-1.0 --no-interactive --audiosink="fakesink sync=false" "$uri" 2>&1)
check "gst-play-1.0 plays the URI to its end" contains "$played" "0:00:10.0 / 0:00:10.0"
check "gst-play-1.0 reaches the end of its list" contains "$played" "Reached end of play list."

missing=$(gst-launch-1.0 luseamlesssrc location="$work/out/none.xml" ! fakesink 2>&1)
check "a missing playlist fails the pipeline" test $? -ne 0
check "a missing playlist is named" contains "$missing" "$work/out/none.xml: cannot be read: No such file or directory"

mkdir -p "$work/out/alone" && cp "$plugin_dir/libgstluseamless.so" "$work/out/alone/"
alone=$(GST_PLUGIN_PATH=$work/out/alone GST_REGISTRY=$work/out/alone.bin \
  gst-launch-1.0 luseamlesssrc location="$demo" ! fakesink 2>&1)
check "a plugin without its decoder fails the pipeline" test $? -ne 0
check "a plugin without its decoder says so" \
  contains "$alone" "the decoder library $work/out/alone/rbdec.so is missing"

# A decoder library that is no library: the library's fault, told once, by the element.
mkdir -p "$work/out/corrupt" && cp "$plugin_dir/libgstluseamless.so" "$work/out/corrupt/"
printf 'no library' >"$work/out/corrupt/rbdec.so"
corrupt=$(GST_PLUGIN_PATH=$work/out/corrupt GST_REGISTRY=$work/out/corrupt.bin \
  gst-launch-1.0 luseamlesssrc location="$demo" ! fakesink 2>&1)
check "a corrupt decoder library fails the pipeline" test $? -ne 0
check "a corrupt decoder library is named" \
  contains "$corrupt" "the decoder library $work/out/corrupt/rbdec.so cannot be loaded"
check "a corrupt decoder library's debug text names the step" \
  contains "$corrupt" "binding the decoder library"
check "the decoder library's binding writes nothing of its own" \
  bash -c '! grep -q "DLL Loading Error" <<<"$1"' _ "$corrupt"

checks_done
