#!/bin/sh
# Runs console_script.vek with the console program given as $1 in this
# folder and compares what it prints with console_script.out.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
"$1" console_script.vek 2>/dev/null | diff -u console_script.out -
