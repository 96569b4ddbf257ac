#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What the bash completion of brimlux-cli offers on a few command lines, and
# that it offers every option the commands' --help names.
# usage: completion.sh COMPLETION_FILE BRIMLUX_CLI
set -uo pipefail
completion="$1" cli="$2"
# The filter names are asked of the program found as brimlux-cli.
PATH="$(dirname "$cli"):$PATH"
source /usr/share/bash-completion/bash_completion
source "$completion"
failed=0

# The options a --help text defines: those at the start of its lines.
options_of() {
    grep -oE -- '^ +(-[a-zA-Z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z][a-z-]*' | sort -u || true
}

# The words offered for the line typed so far (the cursor at its end).
offered() {
    COMP_LINE="$1"
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    if [[ $COMP_LINE == *" " ]]; then COMP_WORDS+=(""); fi
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _brimlux_cli brimlux-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
    local line="$1" want="$2" got
    got="$(offered "$line" | tr '\n' ' ' | sed 's/ $//')"
    if [ "$got" != "$want" ]; then
        echo "'$line': offered '$got', expected '$want'"
        failed=1
    fi
}

# line typed                                 words offered (sorted)
expect "brimlux-cli th"                      "thumbnails"
expect "brimlux-cli render --dust "          "D0 D1 D2 D3 D4 D5"
expect "brimlux-cli render -d D"             "D0 D1 D2 D3 D4 D5"
expect "brimlux-cli render --filter S"       "S1 S2 S3 S4 S5 S6 S7 S8 S9"
expect "brimlux-cli render -i "              ""
expect "brimlux-cli render --no"             "--no-progress"
expect "brimlux-cli thumbnails --c"          "--columns"
expect "brimlux-cli filters --"              "--help"
expect "brimlux-cli looks "                  "add list remove"
expect "brimlux-cli looks add --"            "--help --name"

# An output is offered among the files of the formats the extension picks.
outputs="$(mktemp -d)"
touch "$outputs/scan.tif" "$outputs/web.webp" "$outputs/photo.jpg" "$outputs/notes.txt"
(cd "$outputs" && expect "brimlux-cli render -o "  "photo.jpg scan.tif web.webp") || failed=1
rm -r "$outputs"

# Every filter the program lists is offered, in full.
all="$("$cli" filters | awk 'NR > 1 { print $2 }' | sort | tr '\n' ' ' | sed 's/ $//')"
expect "brimlux-cli render --filter "        "$all"

commands="$("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }' | sort)"
expect "brimlux-cli "                        "--help --version $(echo $commands)"
for command in $commands; do
    want="$("$cli" "$command" --help | options_of)"
    got="$(offered "brimlux-cli $command --")"
    missing="$(comm -23 <(echo "$want") <(echo "$got"))"
    if [ -n "$missing" ]; then
        echo "brimlux-cli $command: not offered: $(echo $missing)"
        failed=1
    fi
done
exit "$failed"
