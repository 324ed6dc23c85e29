# Sourced by the scripts that drive build/fake-daemon.
#
#   start_fake_daemon FAKE_DAEMON SCENARIO FOLDER
#
# starts the daemon in the background with its request log at
# FOLDER/requests.log and its output in FOLDER/daemon.out, sets $daemon_pid,
# and returns once it listens. When it does not start within 10 s it prints
# its exit status and output and returns 1.
# shellcheck shell=bash

start_fake_daemon() {
  local fake_daemon=$1 scenario=$2 folder=$3
  "$fake_daemon" --scenario "$scenario" --log "$folder/requests.log" >"$folder/daemon.out" 2>&1 &
  daemon_pid=$!
  for _ in $(seq 1 200); do
    grep -q ready "$folder/daemon.out" 2>/dev/null && return 0
    kill -0 "$daemon_pid" 2>/dev/null || break
    sleep 0.05
  done
  local status=running
  kill -0 "$daemon_pid" 2>/dev/null || { wait "$daemon_pid" && status=0 || status=$?; }
  echo "the fake daemon did not start (status $status):" >&2
  cat "$folder/daemon.out" >&2
  return 1
}
