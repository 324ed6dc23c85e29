#!/usr/bin/env bash
# pelto-bridge against the fake daemon: calls in, one answer line per call
# out, as the page's end-to-end tests drive it.
#   bridge_test.sh PELTO_BRIDGE FAKE_DAEMON
set -euo pipefail
# shellcheck source=../support/fake_daemon.sh
source "$(dirname "$0")/../support/fake_daemon.sh"
bridge=$1
fake_daemon=$2

work=$(mktemp -d)
daemon_pid=
cleanup() {
  [[ -n $daemon_pid ]] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/user
export PELTO_HOME=$work/home
mkdir -p "$HOME" "$PELTO_HOME"

cat >"$work/scenario.json" <<'JSON'
{
  "commands": {
    "list_sites": {"reply": {"ok": true, "error": null, "data": {"sites": []}}, "delay_ms": 300},
    "mail_list": {"raw": "{\"ok\":true,\"data\":{\"mail\":[1]}}"},
    "doctor": {"raw": "{\"ok\":tru"},
    "park": {"reply": {"ok": false, "error": "no such folder"}},
    "dev_list": {"reply": {"ok": true, "data": {"dev_sites": ["a\"b"]}}}
  }
}
JSON

start_fake_daemon "$fake_daemon" "$work/scenario.json" "$work"

"$bridge" >"$work/answers" <<'CALLS'
{"id":1,"cmd":"list_sites","args":{}}
{"id":2,"cmd":"mail_list","args":{}}
{"id":3,"cmd":"doctor","args":{}}
{"id":4,"cmd":"park_dir","args":{}}
{"id":5,"cmd":"park_dir","args":{"path":"/nowhere"}}
{"id":"six","cmd":"List_sites","args":{}}
{"id":7,"cmd":"dev_list"}
{"id":8,"cmd":"mail_get","args":{"id":"5"}}
this is not a call
{"cmd":"list_sites","args":{}}
CALLS

python3 - "$work/answers" "$work/requests.log" <<'PY'
import json, sys

answers = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
expected = {
    1: {"ok": True, "value": []},
    2: {"ok": False, "error": "daemon unreachable: json: invalid type: integer `1`, expected struct EmailSummary at line 1 column 28"},
    3: {"ok": False, "error": "daemon unreachable: json: EOF while parsing a value at line 1 column 9"},
    4: {"ok": False, "error": "invalid args `path` for command `park_dir`: command park_dir missing required key path"},
    5: {"ok": False, "error": "no such folder"},
    "six": {"ok": False, "error": "Command List_sites not found"},
    7: {"ok": True, "value": ["a\"b"]},
    8: {"ok": False, "error": "invalid args `id` for command `mail_get`: invalid type: string \"5\", expected u64"},
}
failures = []
by_id = {}
malformed = []
for a in answers:
    if a["id"] is None:
        malformed.append(a)
    else:
        by_id[a["id"]] = {k: v for k, v in a.items() if k != "id"}
for key, want in expected.items():
    if by_id.get(key) != want:
        failures.append(f"call {key}: got {by_id.get(key)!r}, want {want!r}")
if len(answers) != len(expected) + 2:
    failures.append(f"{len(answers)} answer lines for {len(expected) + 2} input lines")
if len(malformed) != 2 or any(m["ok"] or not m["error"] for m in malformed):
    failures.append(f"malformed lines answered as {malformed!r}")
# The slow list_sites answer comes after the quick ones.
if answers[-1].get("id") != 1:
    failures.append("list_sites, answered last by the daemon, is not the last line")
requests = sorted(open(sys.argv[2], encoding="utf-8").read().split("\n")[:-1])
want_requests = sorted(['{"cmd":"list_sites"}', '{"cmd":"mail_list"}', '{"cmd":"doctor"}',
                        '{"cmd":"park","path":"/nowhere"}', '{"cmd":"dev_list"}'])
if requests != want_requests:
    failures.append(f"daemon saw {requests!r}")
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("bridge: all answers as expected")
PY
