#!/bin/sh
# Runs a checking tool, or reports the test as skipped (exit 77) when its package is missing.
#   run_tool.sh PACKAGE TOOL [ARGUMENTS...]
set -eu
package=$1
tool=$2
shift 2
if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (Debian package $package)"
    exit 77
fi
exec "$tool" "$@"
