# Sourced by bench/db/run and bench/db/run-server-engines: the pelto-bridge
# side of the database benchmarks.
#
#   bridge_setup ROOT WORK          checks the built drivers, sets $bridge and
#                                   $measure, exports HOME and PELTO_HOME
#   bridge_daemon NAME:FOLDER ...   starts one fake daemon for the whole run
#                                   whose list_sites names those sites (FOLDER
#                                   under WORK); its pid is in $daemon_pid
#   bridge_stop                     stops that fake daemon
# shellcheck shell=bash

# shellcheck source=../../tests/support/fake_daemon.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/fake_daemon.sh"

bridge_setup() {
  local root=$1
  bridge_work=$2
  bridge=$root/build/pelto-bridge
  bridge_fake_daemon=$root/build/fake-daemon
  measure=$root/bench/db/measure.py
  local tool
  for tool in "$bridge" "$bridge_fake_daemon"; do
    if [[ ! -x $tool ]]; then
      echo "bench/db: $tool missing (build build/ first)" >&2
      exit 1
    fi
  done
  export HOME=$bridge_work/user
  export PELTO_HOME=$bridge_work/home
  mkdir -p "$HOME" "$PELTO_HOME"
}

bridge_daemon() {
  local sites=() pair name folder
  for pair in "$@"; do
    name=${pair%%:*}
    folder=$bridge_work/${pair#*:}
    sites+=("$(printf '{"name":"%s","hostname":"%s.test","path":"%s","document_root":"%s/public","driver":"laravel","php":"8.3","secure":false,"kind":"linked"}' \
      "$name" "$name" "$folder" "$folder")")
  done
  local joined
  joined=$(IFS=,; echo "${sites[*]}")
  printf '{"commands":{"list_sites":{"reply":{"ok":true,"error":null,"data":{"sites":[%s]}}}}}\n' \
    "$joined" >"$bridge_work/scenario.json"
  start_fake_daemon "$bridge_fake_daemon" "$bridge_work/scenario.json" "$bridge_work" || exit 1
}

bridge_stop() {
  if [[ -n ${daemon_pid:-} ]]; then
    kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
    daemon_pid=
  fi
  return 0
}
