#!/bin/sh
# Runs a test program on an X server of its own with a window manager (Xvfb and openbox), for the tests
# where focus moves between windows: under-window-manager.sh PROGRAM [ARGUMENTS...]
# Xvfb picks a free display itself (-displayfd), so programs started at the same moment never share one.
set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
tries=0
while [ ! -s "$dir/display" ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
n=$(head -n 1 "$dir/display")
rm -rf "$dir"
if [ -z "$n" ]; then
  echo "Xvfb did not start" >&2
  kill $xvfb 2>/dev/null
  exit 1
fi
# The window manager reads its configuration and theme from the system's folders, not from the
# test's own desktop, which holds neither (without a theme it ends at once).
DISPLAY=":$n" env -u XDG_CONFIG_DIRS -u XDG_DATA_DIRS openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
# The X platform's plugins are unloaded as the program ends, and LeakSanitizer then reports their
# allocations without a name to tell them by: leaks are not looked for here.
DISPLAY=":$n" QT_QPA_PLATFORM=xcb ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$@"
status=$?
kill $wm $xvfb 2>/dev/null
wait $wm $xvfb 2>/dev/null
exit $status
