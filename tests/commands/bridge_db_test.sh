#!/usr/bin/env bash
# The database browser end to end through pelto-bridge: the fake daemon lists
# site folders made here, whose .env files name a SQLite file and the test
# MariaDB server; db_connections builds the connection list from them and
# db_query runs on each connection.
#   bridge_db_test.sh PELTO_BRIDGE FAKE_DAEMON
# Needs the PELTO_TEST_MYSQL_* settings of scripts/with-test-servers; without
# them it exits 77 (skipped).
set -euo pipefail
# shellcheck source=../support/fake_daemon.sh
source "$(dirname "$0")/../support/fake_daemon.sh"
bridge=$1
fake_daemon=$2

if [[ -z ${PELTO_TEST_MYSQL_PORT:-} ]]; then
  echo "PELTO_TEST_MYSQL_* not set (run under scripts/with-test-servers)"
  exit 77
fi

work=$(mktemp -d)
database=bridge_db_$$
mysql_client=(mariadb --no-defaults --default-character-set=utf8mb4 -h "${PELTO_TEST_MYSQL_HOST:-127.0.0.1}" -P "$PELTO_TEST_MYSQL_PORT"
  -u "$PELTO_TEST_MYSQL_USER" "-p$PELTO_TEST_MYSQL_PASSWORD")
daemon_pid=
cleanup() {
  [[ -n $daemon_pid ]] && kill "$daemon_pid" 2>/dev/null && wait "$daemon_pid" 2>/dev/null
  "${mysql_client[@]}" -e "DROP DATABASE IF EXISTS $database" || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/user
export PELTO_HOME=$work/home
mkdir -p "$HOME" "$PELTO_HOME"
sites=$work/sites

# shop: MariaDB, written as projects write it (engine name in mixed case,
# quoted password, other keys around it).
mkdir -p "$sites/shop"
cat >"$sites/shop/.env" <<ENV
APP_NAME="Shop"
DB_CONNECTION=MariaDB
DB_HOST=127.0.0.1
DB_PORT=$PELTO_TEST_MYSQL_PORT
DB_DATABASE=$database
DB_USERNAME=$PELTO_TEST_MYSQL_USER
DB_PASSWORD="$PELTO_TEST_MYSQL_PASSWORD"
ENV
"${mysql_client[@]}" -e "DROP DATABASE IF EXISTS $database; CREATE DATABASE $database CHARACTER SET utf8mb4"
"${mysql_client[@]}" -D "$database" <<'SQL'
CREATE TABLE items(id INT PRIMARY KEY, name VARCHAR(100), price DECIMAL(8, 2), note TEXT)
  CHARACTER SET utf8mb4;
INSERT INTO items VALUES
  (1, 'it''s "quoted" \\ back', 9.50, NULL),
  (2, 'Grüße ✓ 😀', 0.10, 'line1\nline2\ttab');
SQL

# blog: no .env; legacy: an engine the browser does not know. Neither gets an entry.
mkdir -p "$sites/blog" "$sites/legacy"
printf 'DB_CONNECTION=sqlsrv\nDB_DATABASE=legacy\n' >"$sites/legacy/.env"

# notes: SQLite in a folder whose name differs from the site's name; the
# folder's name says "live", so the entry is a production one.
mkdir -p "$sites/notes-live/storage"
printf 'DB_CONNECTION=sqlite\nDB_DATABASE=storage/notes.db\n' >"$sites/notes-live/.env"
sqlite3 "$sites/notes-live/storage/notes.db" <<'SQL'
CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT, score REAL, data BLOB);
INSERT INTO notes VALUES
  (1, 'it''s "quoted" \ back – é ✓ 😀', 3.0, NULL),
  (2, char(10) || 'tab' || char(9) || char(31), 0.0000001, x'00ff'),
  (3, NULL, -5, '');
SQL

site() {  # name, folder
  printf '{"name":"%s","hostname":"%s.test","path":"%s","document_root":"%s/public","driver":"laravel","php":"8.3","secure":false,"kind":"linked"}' \
    "$1" "$1" "$sites/$2" "$sites/$2"
}
cat >"$work/scenario.json" <<JSON
{"commands": {"list_sites": {"reply": {"ok": true, "error": null, "data": {"sites": [
  $(site shop shop), $(site blog blog), $(site notes notes-live), $(site legacy legacy)
]}}}}}
JSON

start_fake_daemon "$fake_daemon" "$work/scenario.json" "$work"

python3 - "$bridge" "$database" "$work/requests.log" <<'PY'
import json, re, subprocess, sys

bridge, database, request_log = sys.argv[1:]
failures = []

def call(id_, cmd, **args):
    return json.dumps({"id": id_, "cmd": cmd, "args": args}, ensure_ascii=False) + "\n"

def normalised(line):
    # The only figure that differs from run to run.
    return re.sub(r'"elapsed_ms":\d+,', '"elapsed_ms":0,', line.rstrip("\n"))

proc = subprocess.Popen([bridge], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        encoding="utf-8")

# Before the first db_connections the registry is empty.
proc.stdin.write(call("early", "db_query", key="shop", sql="SELECT 1"))
proc.stdin.flush()
early = proc.stdout.readline().rstrip("\n")
want = '{"id":"early","ok":false,"error":"unknown connection shop"}'
if early != want:
    failures.append(f"before db_connections:\n  got  {early}\n  want {want}")

# The connection list, in the daemon's order, without the sites that name no
# known engine. Every db_query below waits for it.
proc.stdin.write(call("list", "db_connections"))
proc.stdin.flush()
listed = proc.stdout.readline().rstrip("\n")
want = ('{"id":"list","ok":true,"value":['
        '{"key":"shop","label":"%s","engine":"mysql","database":"%s","environment":"Local","is_prod":false},'
        '{"key":"notes","label":"notes","engine":"sqlite","database":"","environment":"Production","is_prod":true}'
        ']}' % (database, database))
if listed != want:
    failures.append(f"db_connections:\n  got  {listed}\n  want {want}")

first_500 = ",".join('["%d"]' % i for i in range(1, 501))

# id, key, SQL, the whole answer line (elapsed_ms written as 0).
cases = [
    ("shop rows", "shop", "SELECT id, name AS `näme`, price, note FROM items ORDER BY id",
     '{"id":"shop rows","ok":true,"value":{"columns":["id","näme","price","note"],"rows":['
     '["1","it\'s \\"quoted\\" \\\\ back","9.50",null],'
     '["2","Grüße ✓ 😀","0.10","line1\\nline2\\ttab"]'
     '],"rows_affected":null,"elapsed_ms":0,"is_select":true,"truncated":false}}'),
    ("shop cap", "shop", "SELECT seq FROM seq_1_to_501",
     '{"id":"shop cap","ok":true,"value":{"columns":["seq"],"rows":[' + first_500 +
     '],"rows_affected":null,"elapsed_ms":0,"is_select":true,"truncated":true}}'),
    ("shop error", "shop", "SELECT * FROM missing",
     '{"id":"shop error","ok":false,"error":"MySqlError { ERROR 1146 (42S02): Table \'%s.missing\' '
     'doesn\'t exist }"}' % database),
    ("notes rows", "notes", 'SELECT id, body AS "bödy", score, data FROM notes ORDER BY id',
     '{"id":"notes rows","ok":true,"value":{"columns":["id","bödy","score","data"],"rows":['
     '["1","it\'s \\"quoted\\" \\\\ back – é ✓ 😀","3",null],'
     '["2","\\ntab\\t\\u001f","0.0000001","<2 bytes>"],'
     '["3",null,"-5",""]'
     '],"rows_affected":null,"elapsed_ms":0,"is_select":true,"truncated":false}}'),
    ("notes cap", "notes",
     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 600) SELECT i FROM c",
     '{"id":"notes cap","ok":true,"value":{"columns":["i"],"rows":[' + first_500 +
     '],"rows_affected":null,"elapsed_ms":0,"is_select":true,"truncated":true}}'),
    ("notes error", "notes", "SELECT * FROM missing",
     '{"id":"notes error","ok":false,"error":"no such table: missing"}'),
    ("unknown", "nowhere", "SELECT 1",
     '{"id":"unknown","ok":false,"error":"unknown connection nowhere"}'),
    ("unlisted engine", "legacy", "SELECT 1",
     '{"id":"unlisted engine","ok":false,"error":"unknown connection legacy"}'),
    ("no env", "blog", "SELECT 1",
     '{"id":"no env","ok":false,"error":"unknown connection blog"}'),
]
for id_, key, sql, _ in cases:
    proc.stdin.write(call(id_, "db_query", key=key, sql=sql))
proc.stdin.close()
answers = {}
for line in proc.stdout:
    answers[json.loads(line)["id"]] = normalised(line)
if proc.wait(timeout=60) != 0:
    failures.append(f"pelto-bridge exited with {proc.returncode}")
for id_, _, _, want in cases:
    got = answers.pop(id_, None)
    if got != want:
        failures.append(f"{id_}:\n  got  {got}\n  want {want}")
if answers:
    failures.append(f"answers to no call: {answers!r}")

requests = open(request_log, encoding="utf-8").read().split("\n")[:-1]
if requests != ['{"cmd":"list_sites"}']:
    failures.append(f"daemon saw {requests!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"bridge db: {len(cases) + 2} answers as expected")
PY
