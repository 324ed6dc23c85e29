#include "zuvdb/clickhouse.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "json/utf8.h"
#include "zuvdb/clickhouse_http.h"
#include "zuvdb/quote.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  while (true) {
    const auto tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields;
}

std::string unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out.push_back(field[i]);
      continue;
    }
    const char next = field[++i];
    switch (next) {
      case '0':
        out.push_back('\0');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      default:  // "\\", "\'" and any other character: that character
        out.push_back(next);
        break;
    }
  }
  return out;
}

}  // namespace

namespace {

std::string url_of(const ClickHouseEndpoint& endpoint) {
  if (endpoint.database.empty()) return endpoint.base_url;
  return endpoint.base_url + "?database=" + percent_encode(endpoint.database);
}

// The server holds the whole reply back until the statement has ended, so
// that a failure at any row comes as an error status: the rows of a
// successful reply are data, whatever they read like. A read stops on the
// server once it has the row after the cap (at the end of a block of rows),
// so that a reply held back stays small and a query without end ends.
std::string settings_for(bool read_only, std::uint64_t max_rows) {
  std::string settings = "wait_end_of_query=1";
  if (read_only) {
    const std::uint64_t wanted = max_rows == UINT64_MAX ? max_rows : max_rows + 1;
    settings += "&max_result_rows=" + std::to_string(wanted) + "&result_overflow_mode=break";
  }
  return settings;
}

// An account whose profile is read-only may change no setting: the server
// refuses the limits above with its code 164 before running anything.
bool settings_refused(const HttpReply& reply) {
  return reply.body.starts_with("Code: 164") &&
         reply.body.find("readonly mode") != std::string::npos;
}

}  // namespace

TabSeparatedReader::TabSeparatedReader(std::uint64_t max_rows, bool typed)
    : max_rows_(max_rows), typed_(typed) {}

bool TabSeparatedReader::read(std::string_view piece) {
  while (!done_ && !piece.empty()) {
    const auto end = piece.find('\n');
    if (end == std::string_view::npos) {
      partial_.append(piece);
      break;
    }
    partial_.append(piece.substr(0, end + 1));
    piece.remove_prefix(end + 1);
    take_line(std::exchange(partial_, std::string()));
  }
  return !done_;
}

void TabSeparatedReader::finish() {
  if (done_) return;
  if (!partial_.empty()) take_line(std::exchange(partial_, std::string()));
  done_ = true;
}

std::string_view TabSeparatedReader::line_text(std::string_view line) {
  if (line.ends_with('\n')) {
    line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
  }
  return line;
}

void TabSeparatedReader::take_line(std::string raw) {
  if (header_read_ && (!typed_ || types_read_) && table_.rows.size() >= max_rows_) {
    // The line after the cap: nothing after it is looked at.
    done_ = true;
    table_.truncated = true;
    return;
  }
  commit(json::to_valid_utf8(raw));
}

void TabSeparatedReader::commit(std::string_view raw) {
  const std::string_view line = line_text(raw);
  if (!header_read_) {
    for (const auto field : fields_of(line)) table_.columns.push_back(unescape(field));
    header_read_ = true;
    return;
  }
  if (typed_ && !types_read_) {
    for (const auto field : fields_of(line)) {
      const std::string type = unescape(field);
      kept_as_written_.push_back(type.starts_with("Array(") || type.starts_with("Tuple(") ||
                                 type.starts_with("Map(") || type.starts_with("Nested("));
    }
    types_read_ = true;
    return;
  }
  Row row;
  for (const auto field : fields_of(line)) {
    const std::size_t i = row.size();
    if (field == "\\N") {
      row.emplace_back(std::nullopt);
    } else if (i < kept_as_written_.size() && kept_as_written_[i]) {
      row.emplace_back(std::string(field));
    } else {
      row.emplace_back(unescape(field));
    }
  }
  table_.rows.push_back(std::move(row));
}

TabSeparated parse_tab_separated(std::string_view text, std::uint64_t max_rows, bool typed) {
  TabSeparatedReader reader(max_rows, typed);
  reader.read(text);
  reader.finish();
  return std::move(reader).table();
}

Result<QueryResult> clickhouse_query(const ClickHouseEndpoint& endpoint, std::string_view sql,
                                     std::uint64_t max_rows) {
  const bool read_only = is_read_only(sql);
  HttpPost request;
  request.body = std::string(sql);
  if (read_only) request.body += "\nFORMAT TabSeparatedWithNamesAndTypes";
  request.url = url_of(endpoint);
  request.url_settings = settings_for(read_only, max_rows);
  request.headers = {{"X-ClickHouse-User", endpoint.user}, {"X-ClickHouse-Key", endpoint.password}};

  const auto start = std::chrono::steady_clock::now();
  // A read takes the reply as it arrives and stops at the row after the cap;
  // the rest of the result is never transferred.
  std::optional<TabSeparatedReader> table;
  auto post = [&] {
    table.emplace(max_rows, true);
    BodyReader reader;
    if (read_only) reader = [&table](std::string_view piece) { return table->read(piece); };
    return http_post(request, kClickHouseBodyLimit, reader);
  };
  auto reply = post();
  if (reply && reply->status >= 400 && read_only && settings_refused(*reply)) {
    // Streamed as it is computed instead: the read still stops at the cap,
    // but a failure after the first rows can then only come as rows.
    request.url_settings.clear();
    reply = post();
  }
  if (!reply) return fail(std::move(reply.error()));
  if (reply->status >= 400) {
    if (!reply->body_error.empty()) return fail(std::string(texts::kClickHouseError));
    return fail(json::to_valid_utf8(reply->body));
  }
  if (!reply->body_error.empty()) return fail(std::move(reply->body_error));

  QueryResult result;
  result.elapsed_ms = elapsed_ms_since(start);
  if (!read_only) {
    result.rows_affected = 0;
    return result;
  }
  table->finish();
  auto rows = std::move(*table).table();
  result.columns = std::move(rows.columns);
  result.rows = std::move(rows.rows);
  result.truncated = rows.truncated;
  result.is_select = true;
  return result;
}

Result<ClickHouseEndpoint> clickhouse_connect(const ConnectionConfig& config) {
  const std::string host = config.host.empty() ? "127.0.0.1" : config.host;
  const std::uint16_t port = config.port == 0 ? 8123 : config.port;
  ClickHouseEndpoint endpoint;
  endpoint.base_url = "http://" + host + ":" + std::to_string(port) + "/";
  endpoint.user = config.user.empty() ? "default" : config.user;
  endpoint.password = config.password;
  endpoint.database = config.database;
  auto probe = clickhouse_query(endpoint, "SELECT 1", 1);
  if (!probe) return fail(std::move(probe.error()));
  return endpoint;
}

Result<QueryResult> run_statement(const ClickHouseEndpoint& endpoint, std::string_view sql,
                                  std::uint64_t max_rows, bool,
                                  std::chrono::steady_clock::time_point) {
  return clickhouse_query(endpoint, sql, max_rows);  // decides and times itself
}

SqlDialect dialect_of(const ClickHouseEndpoint&) {
  return dialect_of(Engine::ClickHouse);
}

Result<KeyWriteSession> key_write_session(const ClickHouseEndpoint&) {
  KeyWriteSession session;
  session.counts = false;
  return session;
}

std::vector<KeyKind> key_kinds(const ClickHouseEndpoint&, std::string_view, const PairList& pk) {
  return std::vector<KeyKind>(pk.size(), KeyKind::Unknown);
}

}  // namespace pelto::zuvdb
