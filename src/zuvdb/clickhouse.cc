#include "zuvdb/clickhouse.h"

#include <chrono>
#include <optional>
#include <utility>

#include "zuvdb/clickhouse_http.h"
#include "zuvdb/errors.h"
#include "zuvdb/quote.h"
#include "zuvdb/text.h"

namespace pelto::zuvdb {
namespace {

constexpr std::uint64_t kCatalogCap = 1000;

using Error = std::unexpected<std::string>;

// Lines cut after each line feed (a carriage return before it goes too); a
// last piece without a line feed is a line, the empty piece after a final
// line feed is not. Read one at a time: a capped read stops early.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text) {}

  // The next line, or none at the end of the text.
  std::optional<std::string_view> next() {
    if (rest_.empty()) return std::nullopt;
    const auto end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    return line;
  }

 private:
  std::string_view rest_;
};

// The text of the last line and where it begins, or none for an empty text.
std::optional<std::pair<std::string_view, std::size_t>> last_line(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  if (body.ends_with('\n')) body.remove_suffix(1);
  const auto start = body.rfind('\n');
  const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
  std::string_view line = body.substr(from);
  if (text.ends_with('\n') && line.ends_with('\r')) line.remove_suffix(1);
  return std::pair{line, from};
}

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
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      default:  // "\\" and any other character: that character
        out.push_back(next);
        break;
    }
  }
  return out;
}

// The server reports a failure that comes after it has begun a 200 reply by
// writing the exception as the last line of the body.
bool is_exception_line(std::string_view line) {
  if (!line.starts_with("Code: ")) return false;
  line.remove_prefix(6);
  std::size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == 0) return false;
  line.remove_prefix(digits);
  return line.starts_with(", e.displayText() = ") || line.starts_with(". DB::Exception: ");
}

std::string url_of(const ClickHouseEndpoint& endpoint) {
  if (endpoint.database.empty()) return endpoint.base_url;
  return endpoint.base_url + "?database=" + percent_encode(endpoint.database);
}

std::string field_or_empty(const Row& row, std::size_t i) {
  return i < row.size() && row[i] ? *row[i] : std::string();
}

}  // namespace

TabSeparated parse_tab_separated(std::string_view text, std::uint64_t max_rows) {
  TabSeparated out;
  Lines lines(text);
  const auto header = lines.next();
  if (!header) return out;
  for (const auto field : fields_of(*header)) out.columns.push_back(unescape(field));
  while (const auto line = lines.next()) {
    if (out.rows.size() >= max_rows) {
      out.truncated = true;
      break;
    }
    Row row;
    for (const auto field : fields_of(*line)) {
      if (field == "\\N") {
        row.emplace_back(std::nullopt);
      } else {
        row.emplace_back(unescape(field));
      }
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::expected<QueryResult, std::string> clickhouse_query(const EngineHandle& handle,
                                                         std::string_view sql,
                                                         std::uint64_t max_rows) {
  const auto* endpoint = std::get_if<ClickHouseEndpoint>(&handle);
  if (endpoint == nullptr) return Error(std::string(errors::kNotClickHouse));
  return clickhouse_query(*endpoint, sql, max_rows);
}

std::expected<QueryResult, std::string> clickhouse_query(const ClickHouseEndpoint& endpoint,
                                                         std::string_view sql,
                                                         std::uint64_t max_rows) {
  const bool read_only = is_read_only(sql);
  HttpPost request;
  request.body = std::string(sql);
  if (read_only) request.body += "\nFORMAT TabSeparatedWithNames";
  request.url = url_of(endpoint);
  request.headers = {{"X-ClickHouse-User", endpoint.user}, {"X-ClickHouse-Key", endpoint.password}};

  const auto start = std::chrono::steady_clock::now();
  auto reply = http_post(request, kClickHouseBodyLimit);
  if (!reply) return Error(std::move(reply.error()));
  if (reply->status >= 400) {
    if (!reply->body_error.empty()) return Error(std::string(errors::kClickHouseError));
    return Error(repair_utf8(reply->body));
  }
  if (!reply->body_error.empty()) return Error(std::move(reply->body_error));
  const std::string body = repair_utf8(reply->body);

  QueryResult result;
  result.elapsed_ms = elapsed_ms_since(start);
  if (!read_only) {
    result.rows_affected = 0;
    return result;
  }
  if (const auto last = last_line(body); last && is_exception_line(last->first)) {
    // Keep the server's text as it sent it, line feed included.
    return Error(body.substr(last->second));
  }
  auto table = parse_tab_separated(body, max_rows);
  result.columns = std::move(table.columns);
  result.rows = std::move(table.rows);
  result.truncated = table.truncated;
  result.is_select = true;
  return result;
}

std::expected<ClickHouseEndpoint, std::string> clickhouse_connect(const ConnectionConfig& config) {
  const std::string host = config.host.empty() ? "127.0.0.1" : config.host;
  const std::uint16_t port = config.port == 0 ? 8123 : config.port;
  ClickHouseEndpoint endpoint;
  endpoint.base_url = "http://" + host + ":" + std::to_string(port) + "/";
  endpoint.user = config.user.empty() ? "default" : config.user;
  endpoint.password = config.password;
  endpoint.database = config.database;
  auto probe = clickhouse_query(endpoint, "SELECT 1", 1);
  if (!probe) return Error(std::move(probe.error()));
  return endpoint;
}

std::expected<std::vector<std::string>, std::string> clickhouse_list_tables(
    const ClickHouseEndpoint& endpoint) {
  auto result = clickhouse_query(endpoint, "SHOW TABLES", kCatalogCap);
  if (!result) return Error(std::move(result.error()));
  std::vector<std::string> names;
  for (auto& row : result->rows) {
    if (!row.empty() && row[0]) names.push_back(std::move(*row[0]));
  }
  return names;
}

std::expected<std::vector<ColumnInfo>, std::string> clickhouse_list_columns(
    const ClickHouseEndpoint& endpoint, std::string_view table) {
  auto result =
      clickhouse_query(endpoint, "DESCRIBE TABLE " + clickhouse_quoted(table), kCatalogCap);
  if (!result) return Error(std::move(result.error()));
  std::vector<ColumnInfo> columns;
  for (const auto& row : result->rows) {
    ColumnInfo c;
    c.name = field_or_empty(row, 0);
    c.data_type = field_or_empty(row, 1);
    c.nullable = c.data_type.starts_with("Nullable(");
    columns.push_back(std::move(c));
  }
  return columns;
}

std::expected<std::string, std::string> clickhouse_table_definition(
    const ClickHouseEndpoint& endpoint, std::string_view table) {
  auto result = clickhouse_query(endpoint, "SHOW CREATE TABLE " + clickhouse_quoted(table), 1);
  if (!result) return Error(std::move(result.error()));
  if (result->rows.empty()) return std::string();
  return field_or_empty(result->rows.front(), 0);
}

}  // namespace pelto::zuvdb
