/*
 * Gives the snapshot and followed-database replies a typed form for decoding. Each struct has a
 * RecordDef with the page form switched off, and a FollowedDatabase owns its ParkedBranch records
 * by value. The branch record is therefore defined first, both as a struct and as a RecordDef.
 */
#pragma once

// Database snapshots (`snapshots`) and followed databases with their parked
// branches (`db_branches`). Read so that such a reply is understood; never
// written to the page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/record_fields.h"

namespace pelto::ipc {

struct Snapshot {
  std::string id;
  std::string engine;
  std::string database;
  std::string file;
  // Kept as the text received; it is not parsed here, so comparing two of these compares strings,
  // not points in time.
  std::string created;
  std::string note;
  std::uint64_t bytes = 0;

  bool operator==(const Snapshot&) const = default;
};

// Has no site or engine of its own: those are known only from the FollowedDatabase whose `parked`
// list holds it, so keep them when copying a branch out.
struct ParkedBranch {
  std::string branch;
  std::uint64_t tables = 0;
  std::uint64_t bytes = 0;
  bool branch_exists = false;

  bool operator==(const ParkedBranch&) const = default;
};

struct FollowedDatabase {
  std::string site;
  bool following = false;
  std::string engine;
  std::string database;
  std::string live;
  std::string head;
  std::vector<ParkedBranch> parked;
  // nullopt when no error was supplied; an empty string would still count as a value.
  std::optional<std::string> last_error;

  bool operator==(const FollowedDatabase&) const = default;
};

template <>
struct RecordDef<Snapshot> {
  using S = Snapshot;
  static constexpr std::string_view kName = "Snapshot";
  static constexpr bool kPageForm = false;
  // Six of the seven members are strings, so a wrong key and pointer pair would compile; check
  // each pair by eye.
  static constexpr auto kFields = std::make_tuple(
      required("id", &S::id), required("engine", &S::engine), required("database", &S::database),
      required("file", &S::file), required("created", &S::created), required("note", &S::note),
      required("bytes", &S::bytes));
};

template <>
struct RecordDef<ParkedBranch> {
  using S = ParkedBranch;
  static constexpr std::string_view kName = "ParkedBranch";
  static constexpr bool kPageForm = false;
  static constexpr auto kFields =
      std::make_tuple(required("branch", &S::branch), required("tables", &S::tables),
                      required("bytes", &S::bytes), required("branch_exists", &S::branch_exists));
};

template <>
struct RecordDef<FollowedDatabase> {
  using S = FollowedDatabase;
  static constexpr std::string_view kName = "FollowedDatabase";
  static constexpr bool kPageForm = false;
  // Only the last field is defaulted: an array of seven elements decodes with last_error left
  // nullopt, while the fields before it have to be there.
  static constexpr auto kFields =
      std::make_tuple(required("site", &S::site), required("following", &S::following),
                      required("engine", &S::engine), required("database", &S::database),
                      required("live", &S::live), required("head", &S::head),
                      required("parked", &S::parked), defaulted("last_error", &S::last_error));
};

}  // namespace pelto::ipc
