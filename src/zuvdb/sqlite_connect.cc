// Opening an SQLite database file.

#include <sys/stat.h>

#include <string>

#include "zuvdb/sqlite.h"
#include "zuvdb/sqlite_statement.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

Result<SqliteDb> open_sqlite_file(const std::string& path) {
  // c_str() would end at the NUL, and SQLite would open a different, shorter path.
  if (path.find('\0') != std::string::npos) {
    return fail(texts::sqlite_cannot_open(sqlite3_errstr(SQLITE_CANTOPEN), path));
  }
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // SQLite usually hands back a connection even when opening fails; it must be closed and holds
  // the message, so it is owned before `rc` is looked at.
  SqliteDb db(raw);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db.get(), 5000);
  if (rc == SQLITE_OK) return db;
  std::string message = db ? message_of(db.get()) : sqlite3_errstr(rc);
  // Extended codes keep the primary code in the low byte: 526 & 0xff is 14, SQLITE_CANTOPEN.
  if ((rc & 0xff) == SQLITE_CANTOPEN) message = texts::sqlite_cannot_open(message, path);
  return fail(std::move(message));
}

Result<SqliteHandle> sqlite_connect(const std::string& file) {
  struct stat info {};
  // Checked first because SQLITE_OPEN_CREATE would turn a mistyped path into a new, empty
  // database.
  if (file.find('\0') != std::string::npos || ::stat(file.c_str(), &info) != 0) {
    return fail(texts::sqlite_file_not_found(file));
  }
  auto db = open_sqlite_file(file);
  if (!db) return fail(db.error());
  return SqliteHandle(std::move(*db));
}

void SqliteClose::operator()(sqlite3* db) const {
  // sqlite3_close refuses while statements are unfinalized, so each Statement must be gone before
  // its connection.
  sqlite3_close(db);
}

}  // namespace pelto::zuvdb
