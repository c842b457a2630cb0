#!/bin/sh
# link_trace.sh TRACE LINK-COMMAND...: runs the link and keeps in TRACE what
# it prints on standard output, which a link with --trace gives over to the
# inputs it took.
trace=$1
shift
exec "$@" >"$trace"
