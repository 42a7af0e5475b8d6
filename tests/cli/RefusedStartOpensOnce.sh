#!/usr/bin/env bash
# A playlist that the engine refuses is opened once per start: by the tool's render, which
# still names the reason, and by the element's start. Counted with strace.
# Usage: RefusedStartOpensOnce.sh TOOL PLUGIN_DIR DEMO_FOLDER WORK_DIR
set -uo pipefail
tool=$1 plugin_dir=$2 demo=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cp -r "$demo" "$work/demo"
passed=0 failed=0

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

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    echo "FAILED: $1: $3, not $2" >&2
    failed=$((failed + 1))
  fi
}

export GST_PLUGIN_PATH=$plugin_dir GST_REGISTRY=$work/registry.bin
for name in malformed undefined unusable; do
  playlist=$work/demo/$name.xml
  check "render of $name.xml opens it once" 1 \
    "$(opens "$playlist" "$tool" render "$playlist" -o "$work/out.wav" --quiet)"
  check "render of $name.xml says why" 1 \
    "$("$tool" render "$playlist" -o "$work/out.wav" --quiet 2>&1 | grep -c "^luseamless: $playlist")"
  check "the element's start on $name.xml opens it once" 1 \
    "$(opens "$playlist" gst-launch-1.0 -q luseamlesssrc location="$playlist" ! fakesink)"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
