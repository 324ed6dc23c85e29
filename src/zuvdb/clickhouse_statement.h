#pragma once

// Where a ClickHouse statement's own text begins and ends, read by the
// server's lexical rules: quotes ('…', "…", `…`) close at an unescaped quote
// of their kind and take backslash escapes, "--" comments run to the end of
// the line, "/*" comments to the next "*/".

#include <cstddef>
#include <string_view>

namespace pelto::zuvdb {

// The text from its first word on: leading white space, comments and
// opening parentheses skipped. Empty when nothing else is there.
std::string_view clickhouse_first_word(std::string_view sql);

// The length of the statement without what follows its last token: the
// trailing white space, comments and semicolons. A clause appended there
// belongs to the statement.
std::size_t clickhouse_statement_end(std::string_view sql);

}  // namespace pelto::zuvdb
