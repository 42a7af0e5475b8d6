#!/usr/bin/env bash
# The library exports exactly the functions its header declares: on Linux each under the symbol
# version LUSEAMLESS_1, on Windows by name in the DLL's export table.
#   CheckExports.sh HEADER OBJDUMP LIBRARY
set -euo pipefail
header=$1 objdump=$2 library=$3

declared=$(grep -o 'LUSEAMLESS_CALL luseamless_[a-z0-9_]*(' "$header" |
  sed 's/^LUSEAMLESS_CALL //; s/($//' | LC_ALL=C sort)
[ -n "$declared" ] || { echo "$header declares no function"; exit 1; }

headers=$("$objdump" -p "$library")
if [[ $headers == *"Export Address Table"* ]]; then
  exported=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *[0-9]*\] //p' <<<"$headers")
else
  # Defined dynamic symbols other than the version's own: "... LUSEAMLESS_1 name".
  symbols=$("$objdump" -T "$library" | awk '$0 !~ /\*UND\*/ && $0 !~ /\*ABS\*/ && NF >= 6 && $4 ~ /^\./')
  exported=$(awk '{print $NF}' <<<"$symbols")
  unversioned=$(awk '$(NF-1) != "LUSEAMLESS_1" {print $NF}' <<<"$symbols")
  if [ -n "$unversioned" ]; then
    echo "$library exports these without the version LUSEAMLESS_1:"
    sed 's/^/  /' <<<"$unversioned"
    exit 1
  fi
fi
exported=$(LC_ALL=C sort <<<"$exported" | sed '/^$/d')

if [ "$exported" != "$declared" ]; then
  echo "$library exports:"
  sed 's/^/  /' <<<"$exported"
  echo "but $header declares:"
  sed 's/^/  /' <<<"$declared"
  exit 1
fi
echo "$library exports the $(wc -l <<<"$declared") functions of $header"
