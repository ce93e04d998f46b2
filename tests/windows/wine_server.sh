#!/bin/sh
# The Wine of the Windows cases: one prefix, and one server kept alive for
# the whole test run, so that each run of nimbrel.exe starts at once.
#   wine_server.sh start|stop PREFIX WINE64 WINESERVER
set -eu
action=$1
export WINEPREFIX=$2
wine=$3
wineserver=$4
export WINEDEBUG=-all
case "$action" in
    start)
        mkdir -p "$WINEPREFIX"
        # The server stays for 10 minutes after its last client at most,
        # should the stop never come (an interrupted test run).
        # Both leave processes behind (the server, Wine's own services),
        # which must not hold the test runner's output open.
        # A server already running for the prefix (one that a run before
        # left, still in its ten minutes) refuses to start a second: the one
        # there serves.
        "$wineserver" -p600 </dev/null >/dev/null 2>&1 || true
        # Creates the prefix on a first run (several seconds); answers at
        # once later. Its complaints about parts of Windows that this
        # console program does not need are dropped.
        "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1
        ;;
    stop)
        "$wineserver" -k </dev/null >/dev/null 2>&1 || true
        ;;
esac
