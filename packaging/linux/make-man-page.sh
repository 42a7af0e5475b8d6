#!/bin/sh
# Writes luseamless(1), compressed, from the tool's own help: help2man makes the synopsis and
# the options from `luseamless --help`, and the section COMMANDS holds the help of every command
# that help lists, so a new command appears without a change here.
#   make-man-page.sh TOOL HELP2MAN OUTPUT.1.gz
set -eu
tool=$1
help2man=$2
output=$3

include=$(mktemp)
page=$(mktemp)
trap 'rm -f "$include" "$page"' EXIT

# The command names, from the lines under "Subcommands:" up to the next empty line.
commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p')
if [ -z "$commands" ]; then
    echo "$0: $tool --help lists no commands" >&2
    exit 1
fi

{
    echo '[COMMANDS]'
    for command in $commands; do
        echo ".SS \"luseamless $command\""
        echo '.nf'
        # Backslashes and leading dots or quotes would read as roff requests; roff's minus
        # sign keeps options as typed.
        "$tool" "$command" --help | sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\\&&/"
        echo '.fi'
    done
    cat <<'TEXT'
[FILES]
.TP
.I rbdec.so
The decoder library, loaded from the folder of the
.B luseamless
executable itself (the target of the link in
.IR bin/ ).
[EXIT STATUS]
0 on success, 1 on a failure, 2 for arguments that cannot be used. A failure or a usage error
prints one line on standard error that begins with "luseamless: ".
TEXT
} >"$include"

"$help2man" --no-info --section=1 --source="LuSeamless" \
    --name="render, arrange, inspect and check LuSeamless playlists" \
    --include="$include" --output="$page" "$tool"
gzip -9nc "$page" >"$output"
