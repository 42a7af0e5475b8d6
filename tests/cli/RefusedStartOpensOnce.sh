#!/usr/bin/env bash
# A playlist that the engine refuses is opened once per start: by the tool's render, which
# still names the reason, and by the element's start. Counted with strace.
# Usage: RefusedStartOpensOnce.sh TOOL PLUGIN_DIR DEMO_FOLDER WORK_DIR
set -uo pipefail
tool=$1 plugin_dir=$2 demo=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cp -r "$demo" "$work/demo"
# shellcheck source=../support/checks.sh
source "$(dirname "$0")/../support/checks.sh"

# Refusals the loader makes, the measuring makes and the arrangement makes.
printf '<QuorScalableAudio><MetaInfo>' >"$work/demo/malformed.xml"
sed 's|<Sequence>[^<]*</Sequence>|<Sequence>3,99</Sequence>|' "$work/demo/demo.xml" \
  >"$work/demo/undefined.xml"
sed 's|<DefaultDuration>[^<]*<|<DefaultDuration>1e30<|' "$work/demo/demo.xml" \
  >"$work/demo/unusable.xml"

opens() {  # opens PLAYLIST COMMAND...: how often the command opens PLAYLIST
  local playlist=$1; shift
  strace -f -qq -e trace=openat -o "$work/trace" "$@" >/dev/null 2>&1
  grep -c "\"$playlist\"" "$work/trace"
}

once() {  # once PLAYLIST COMMAND...: the command opens PLAYLIST exactly once
  local count
  count=$(opens "$@")
  echo "opened $count times"
  [ "$count" -eq 1 ]
}

export GST_PLUGIN_PATH=$plugin_dir GST_REGISTRY=$work/registry.bin
for name in malformed undefined unusable; do
  playlist=$work/demo/$name.xml
  check "render of $name.xml opens it once" \
    once "$playlist" "$tool" render "$playlist" -o "$work/out.wav" --quiet
  check "render of $name.xml says why" contains \
    "$("$tool" render "$playlist" -o "$work/out.wav" --quiet 2>&1)" "luseamless: $playlist"
  check "the element's start on $name.xml opens it once" \
    once "$playlist" gst-launch-1.0 -q luseamlesssrc location="$playlist" ! fakesink
done

checks_done
