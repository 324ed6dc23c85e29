#pragma once

// MariaDB Connector/C as the MySQL engine uses it, opened on first use
// (client_library.h). `mysql_library_init` is the library's macro for
// `mysql_server_init`.

#include <mysql.h>

#include "zuvdb/client_library.h"

// clang-format off
#define PELTO_MARIADB_FUNCTIONS(X) \
  X(mysql_affected_rows) \
  X(mysql_close) \
  X(mysql_errno) \
  X(mysql_error) \
  X(mysql_fetch_fields) \
  X(mysql_fetch_lengths) \
  X(mysql_fetch_row) \
  X(mysql_field_count) \
  X(mysql_free_result) \
  X(mysql_init) \
  X(mysql_more_results) \
  X(mysql_next_result) \
  X(mysql_num_fields) \
  X(mysql_optionsv) \
  X(mysql_real_connect) \
  X(mysql_real_query) \
  X(mysql_server_init) \
  X(mysql_sqlstate) \
  X(mysql_store_result) \
  X(mysql_use_result)
// clang-format on

namespace pelto::zuvdb {

struct MariadbApi {
  static constexpr const char* kSoname = PELTO_MARIADB_SONAME;
  PELTO_MARIADB_FUNCTIONS(PELTO_CLIENT_FUNCTION_POINTER)
  template <class Visit>
  void visit_all(Visit visit) {
    PELTO_MARIADB_FUNCTIONS(PELTO_CLIENT_FUNCTION_VISIT)
  }
};

}  // namespace pelto::zuvdb
