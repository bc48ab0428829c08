#!/bin/sh
# record-exit.sh STATUS_FILE PROGRAM [ARGS...]: runs PROGRAM and writes its exit status to
# STATUS_FILE. A stop asked of this script is passed on to the program.
status_file="$1"; shift
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
  wait "$child"
  status=$?
  kill -0 "$child" 2>/dev/null || break
done
echo "$status" > "$status_file"
exit "$status"
