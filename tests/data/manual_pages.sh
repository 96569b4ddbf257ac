#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every option a program's --help names is described in its manual page, and
# the pages format without warnings.
# usage: manual_pages.sh BRIMLUX BRIMLUX_CLI MAN_DIR
set -euo pipefail
app="$1" cli="$2" man="$3"
failed=0

# The options a --help text defines: those at the start of its lines.
options_of() {
    grep -oE -- '^ +(-[a-zA-Z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z][a-z-]*' | sort -u || true
}

# page: the manual page; the rest: the command whose --help is read.
check() {
    local page="$1"; shift
    local text options option
    text="$(sed 's/\\-/-/g' "$page")"
    options="$("$@" --help | options_of)"
    for option in $options; do
        if ! grep -qF -- "$option" <<<"$text"; then
            echo "$(basename "$page"): '$*' offers $option, the page does not describe it"
            failed=1
        fi
    done
}

check "$man/brimlux.1" "$app"
check "$man/brimlux-cli.1" "$cli"
# Every command the program's help lists.
commands="$("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { on = 0 }')"
[ -n "$commands" ] || { echo "no commands in 'brimlux-cli --help'"; failed=1; }
for command in $commands; do
    check "$man/brimlux-cli.1" "$cli" "$command"
    grep -q "^\.B brimlux\\\\-cli $command" "$man/brimlux-cli.1" || { echo "brimlux-cli.1: no synopsis of '$command'"; failed=1; }
done

for page in "$man"/*.1; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    if [ -n "$warnings" ]; then
        echo "$(basename "$page"): $warnings"
        failed=1
    fi
done
exit "$failed"
