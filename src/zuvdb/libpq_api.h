/*
 * Names the libpq functions once in a list macro, which LibpqApi expands twice, for its function
 * pointers and for `visit_all`, so that a function added to the list reaches both.
 */
#pragma once

// libpq as the PostgreSQL engine uses it, opened on first use
// (client_library.h).

#include <libpq-fe.h>

#include "zuvdb/client_library.h"

// clang-format off
#define PELTO_LIBPQ_FUNCTIONS(X) \
  X(PQclear) \
  X(PQcmdStatus) \
  X(PQconndefaults) \
  X(PQconninfoFree) \
  X(PQconnectPoll) \
  X(PQconnectStartParams) \
  X(PQconnectionUsedPassword) \
  X(PQerrorMessage) \
  X(PQfinish) \
  X(PQfname) \
  X(PQfreemem) \
  X(PQgetCopyData) \
  X(PQgetResult) \
  X(PQgetisnull) \
  X(PQgetlength) \
  X(PQgetvalue) \
  X(PQnfields) \
  X(PQputCopyEnd) \
  X(PQresultErrorField) \
  X(PQresultStatus) \
  X(PQsendQuery) \
  X(PQsetNoticeProcessor) \
  X(PQsetSingleRowMode) \
  X(PQsocket) \
  X(PQstatus)
// clang-format on

namespace pelto::zuvdb {

struct LibpqApi {
  static constexpr const char* kSoname = PELTO_LIBPQ_SONAME;
  PELTO_LIBPQ_FUNCTIONS(PELTO_CLIENT_FUNCTION_POINTER)
  template <class Visit>
  void visit_all(Visit visit) {
    // Expanded in the list's order, as the members are: PQclear comes first, PQstatus last.
    PELTO_LIBPQ_FUNCTIONS(PELTO_CLIENT_FUNCTION_VISIT)
  }
};

}  // namespace pelto::zuvdb
