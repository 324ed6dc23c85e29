#!/usr/bin/env bash
# Runs the late-answers window test in a private X server and D-Bus session.
#   late_answers_window_test.sh <pelto-gui> <fake-daemon> <artifact folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1400x900x24" \
  dbus-run-session -- python3 "$here/late_answers_window_test.py" "$@"
