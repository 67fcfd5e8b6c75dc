#!/bin/sh
# Runs a test program on an X server of its own with a window manager (Xvfb and openbox), for the tests
# where focus moves between windows: under-window-manager.sh PROGRAM [ARGUMENTS...]
set -u
n=140
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
DISPLAY=":$n" openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
# The X platform's plugins are unloaded as the program ends, and LeakSanitizer then reports their
# allocations without a name to tell them by: leaks are not looked for here.
DISPLAY=":$n" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$@"
status=$?
kill $wm $xvfb 2>/dev/null
wait $wm $xvfb 2>/dev/null
exit $status
