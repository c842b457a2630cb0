#!/bin/sh
# closed_pipe.sh ANSWERS COMMAND...: runs COMMAND with its standard output a
# pipe whose reader has gone, as `dvb-shift | head -c 0` leaves it, and
# fails unless SIGPIPE ends it, as it ends any Unix tool: status 141 in the
# shell.
answers=$1
shift
status_file=$(mktemp)
trap 'rm -f "$status_file"' EXIT
# The reader, true, is gone long before the program writes its first prompt.
(
    sleep 1
    "$@" <"$answers"
    echo $? >"$status_file"
) | true
status=$(cat "$status_file")
if [ "$status" != 141 ]; then
    echo "ended with status $status on a closed pipe, not 141 (SIGPIPE)" >&2
    exit 1
fi
