#!/usr/bin/env bash
# A decoder library exports exactly the three entry points and, unless the dependency list is
# "any", depends on nothing beyond the libraries listed (compared without regard to case).
#   CheckLibraryTables.sh OBJDUMP LIBRARY any|DEPENDENCY...
set -euo pipefail
objdump=$1 library=$2
shift 2

headers=$("$objdump" -p "$library")
if [[ $headers == *"DLL Name:"* || $headers == *"Export Address Table"* ]]; then
  exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' <<<"$headers")
  dependencies=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
else
  exports=$("$objdump" -T "$library" | awk '$0 !~ /\*UND\*/ && NF >= 6 && $4 ~ /^\./ {print $NF}')
  dependencies=$(awk '$1 == "NEEDED" {print $2}' <<<"$headers")
fi

failed=0
expected=$'aacdec_close\naacdec_decode_frame\naacdec_open_adts'
actual=$(sort <<<"$exports" | sed '/^$/d')
if [ "$actual" != "$expected" ]; then
  echo "$library exports:"
  sed 's/^/  /' <<<"$actual"
  echo "instead of exactly:"
  sed 's/^/  /' <<<"$expected"
  failed=1
fi
if [ "$*" != any ]; then
  allowed=$(printf '%s\n' "$@" | tr '[:upper:]' '[:lower:]')
  while read -r dependency; do
    [ -n "$dependency" ] || continue
    if ! grep -qxF "$(tr '[:upper:]' '[:lower:]' <<<"$dependency")" <<<"$allowed"; then
      echo "$library depends on $dependency, which is not one of: $*"
      failed=1
    fi
  done <<<"$dependencies"
fi
[ $failed -eq 0 ] && echo "$library: exports and dependencies as expected"
exit $failed
