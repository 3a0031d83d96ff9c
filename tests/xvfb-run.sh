#!/usr/bin/env bash
# Runs a command under an X server of its own: Xvfb picks a free display and
# writes its number on descriptor 3, so tests can run side by side (its
# depth is VKB_XVFB_DEPTH, 24 by default). The
# server is stopped when the command ends; its exit status is passed on.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
Xvfb -displayfd 3 -screen 0 1024x768x${VKB_XVFB_DEPTH:-24} -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/log" >&2; exit 1; }
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "xvfb-run.sh: no display" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
status=$?
# A server sometimes leaves its first TERM unanswered: ask again for up to
# five seconds, then end it, so that the wait below cannot hang.
for _ in $(seq 100); do
  kill "$server" 2>/dev/null || break
  sleep 0.05
done
kill -9 "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
