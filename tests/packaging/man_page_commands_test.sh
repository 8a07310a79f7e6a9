#!/bin/sh
# Every command and option that bidmoor-cli --help lists has its entry in the manual page.
#   man_page_commands_test.sh BIDMOOR_CLI MAN_PAGE
set -eu
cli=$1
page=$2
help=$("$cli" --help)
commands=$(printf '%s\n' "$help" | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p')
options=$(printf '%s\n' "$help" | sed -n '/^Options:/,/^$/p' | sed -n 's/^  \(--[a-z-]*\).*/\1/p')
if [ -z "$commands" ] || [ -z "$options" ]; then
    echo "no commands or options found in the output of $cli --help"
    exit 1
fi
missing=0
for command in $commands; do
    # A tag line starts with the command in bold: .B name, .BI name ..., or \fBname.
    roff=$(printf '%s' "$command" | sed 's/-/\\\\-/g')
    if ! grep -Eq "^\.(B|BI|BR) $roff( |\$)|^\\\\fB$roff( |\\\\)" "$page"; then
        echo "command missing from the manual page: $command"
        missing=1
    fi
done
for option in $options; do
    roff=$(printf '%s' "$option" | sed 's/-/\\-/g')
    if ! grep -Fq -- "$roff" "$page"; then
        echo "option missing from the manual page: $option"
        missing=1
    fi
done
exit $missing
