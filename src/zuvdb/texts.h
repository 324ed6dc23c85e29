#pragma once

// Every error text of the database library, word for word, in one place.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelto::zuvdb::texts {

inline std::string_view piece_text(std::string_view text) {
  return text;
}

// Concatenates the pieces (g++ 12 has no <format>).
template <typename... Pieces>
std::string cat(const Pieces&... pieces) {
  std::string out;
  (out.append(piece_text(pieces)), ...);
  return out;
}

inline std::string unsupported_engine(std::string_view engine) {
  return cat("Unsupported engine: ", engine);
}
inline std::string sqlite_file_not_found(std::string_view file) {
  return cat("SQLite file not found: ", file);
}
inline std::string sqlite_cannot_open(std::string_view message, std::string_view path) {
  return cat(message, ": ", path);
}
inline std::string wrong_parameter_count(int got, int needed) {
  return cat("Wrong number of parameters passed to query. Got ", std::to_string(got), ", needed ",
             std::to_string(needed));
}
inline constexpr std::string_view kExecuteReturnedResults =
    "Execute returned results - did you mean to call query?";
inline constexpr std::string_view kQueryReturnedNoRows = "Query returned no rows";
inline std::string invalid_column_type(int index, std::string_view name, std::string_view type) {
  return cat("Invalid column type ", type, " at index: ", std::to_string(index), ", name: ", name);
}

// An engine's client library that cannot be opened, with the loader's text.
inline std::string client_library_not_loaded(std::string_view detail) {
  return cat("could not load the database client library: ", detail);
}

// The MySQL client's failures, in the three wrappers the page knows.
inline std::string mysql_server_error(unsigned number, std::string_view state,
                                      std::string_view message) {
  return cat("MySqlError { ERROR ", std::to_string(number), " (", state, "): ", message, " }");
}
inline std::string mysql_io_error(std::string_view message) {
  return cat("IoError { ", message, " }");
}
inline std::string mysql_driver_error(std::string_view message) {
  return cat("DriverError { ", message, " }");
}
inline std::string mysql_unexpected_row(std::string_view statement) {
  return cat("Couldn't convert a row of `", statement, "` to the expected values");
}

// Settings the client library would silently change, refused instead.
inline constexpr std::string_view kMysqlEmptyHost = "Unknown server host '' (no host given)";
inline std::string mysql_port_zero(std::string_view host) {
  return cat("Can't connect to server on '", host, "' (port 0)");
}
inline constexpr std::string_view kMysqlNulByte = "connection settings hold a NUL byte";
// The client library could not allocate a connection.
inline constexpr std::string_view kMysqlOutOfMemory = "out of memory";

// Engines whose settings are recognised but whose client is not built in.
inline std::string engine_not_available(std::string_view engine) {
  return cat("The ", engine, " engine is not available in this build");
}

// Row writes.
inline constexpr std::string_view kNoPrimaryKeyEdit =
    "Table has no primary key \u2014 cannot edit safely";
inline constexpr std::string_view kNoPrimaryKeyDelete =
    "Table has no primary key \u2014 cannot delete safely";
inline constexpr std::string_view kNoColumnsToInsert = "No columns to insert";
inline std::string key_matches_rows(std::uint64_t count) {
  return cat("Key matches ", std::to_string(count), " rows \u2014 nothing was changed");
}

// The key's text as the result showed it stands for more than one row.
inline std::string key_shown_in_rows(std::uint64_t count) {
  return cat("The key as shown reads the same in ", std::to_string(count),
             " rows \u2014 nothing was changed");
}

// ---- PostgreSQL: the client's phrase for each kind of failure ----
inline constexpr std::string_view kPgDbError = "db error";
// An error the server reported for a statement: its primary message and,
// when it gives one, its detail.
inline std::string pg_server_error(std::string_view message, std::string_view detail) {
  if (message.empty()) return std::string(kPgDbError);
  if (detail.empty()) return cat(kPgDbError, ": ", message);
  return cat(kPgDbError, ": ", message, "\nDETAIL: ", detail);
}
inline constexpr std::string_view kPgConnect = "error connecting to server";
inline constexpr std::string_view kPgClosed = "connection closed";
inline constexpr std::string_view kPgIo = "error communicating with the server";
inline constexpr std::string_view kPgUnexpectedMessage = "unexpected message from server";
inline constexpr std::string_view kPgParse = "error parsing response from server";
inline constexpr std::string_view kPgEncode = "error encoding message to server";
inline constexpr std::string_view kPgAuthentication = "authentication error";
inline constexpr std::string_view kPgConfig = "invalid configuration";
inline std::string pg_column_not_text(std::size_t index) {
  const std::string i = std::to_string(index);
  return cat("error retrieving column ", i, ": error deserializing column ", i);
}

// ---- ClickHouse over HTTP ----
inline constexpr std::string_view kClickHouseError = "ClickHouse error";
inline constexpr std::string_view kClickHouseTooBig = "response too big for into_string";
// A failed exchange: "{url}: {kind}: {detail}", the detail left out when empty.
inline std::string http_failure(std::string_view url, std::string_view kind,
                                std::string_view detail) {
  return detail.empty() ? cat(url, ": ", kind) : cat(url, ": ", kind, ": ", detail);
}
inline std::string http_bad_header(std::string_view field) {
  return cat("header field ", field, " holds a character that cannot be sent");
}
inline std::string http_redirect_refused(long status) {
  return cat("redirect (status ", std::to_string(status),
             ") not followed: credentials are sent only to the configured server");
}
// ---- end of PostgreSQL and ClickHouse ----

}  // namespace pelto::zuvdb::texts
