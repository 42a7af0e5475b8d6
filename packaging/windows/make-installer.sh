#!/usr/bin/env bash
# Makes the Windows installer from the installed trees (cmake --install) of the 32- and 64-bit
# builds; the files it installs and removes are exactly those of the trees.
#   make-installer.sh VERSION WIN32_TREE WIN64_TREE OUTPUT.exe
set -euo pipefail
if [ $# -ne 4 ]; then
    echo "usage: $0 VERSION WIN32_TREE WIN64_TREE OUTPUT.exe" >&2
    exit 2
fi
version=$1
tree32=$(realpath "$2")
tree64=$(realpath "$3")
output=$(realpath -m "$4")
here=$(dirname "$(realpath "$0")")

files=$(mktemp --suffix=.nsh)
trap 'rm -f "$files"' EXIT

# Writes the macros Install<NAME> and Remove<NAME> for the files of TREE, each taking the
# folder to install into.
write_macros() {
    local name=$1 tree=$2 folder
    echo "!macro InstallFiles$name DIR"
    while IFS= read -r folder; do
        echo "  SetOutPath \"\${DIR}${folder:+\\${folder//\//\\}}\""
        find "$tree/$folder" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort |
            sed 's/^/  File "/; s/$/"/'
    done < <(cd "$tree" && find . -type d | sed 's|^\./\{0,1\}||' | LC_ALL=C sort)
    echo "!macroend"
    echo "!macro RemoveFiles$name DIR"
    (cd "$tree" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) |
        sed 's|/|\\|g; s/^/  Delete "${DIR}\\/; s/$/"/'
    (cd "$tree" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) |
        sed 's|/|\\|g; s/^/  RMDir "${DIR}\\/; s/$/"/'
    echo "!macroend"
}
{
    write_macros 32 "$tree32"
    write_macros 64 "$tree64"
} >"$files"

size_kb=$(du -sk "$tree32" "$tree64" | awk '{ total += $1 } END { print total }')
mkdir -p "$(dirname "$output")"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILES="$files" \
    -DLICENSE="$tree32/LICENSE.txt" -DSIZE_KB="$size_kb" -DOUTPUT="$output" \
    "$here/LuSeamless.nsi"
