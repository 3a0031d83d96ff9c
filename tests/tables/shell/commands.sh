#!/bin/sh
# Runs commands.vek with the console program given as $1 in this folder and
# compares what it prints with commands.out and the messages it reports
# with commands.err.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$1" commands.vek 2>"$err" | diff -u commands.out -
diff -u commands.err "$err"
