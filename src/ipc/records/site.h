/*
 * Models a served site and the report on how well it suits its PHP build. SiteStatus draws on two
 * enumerations whose EnumDef name lists are matched to enumerators by position, and it alone uses
 * the collected record shape. SiteFit owns a list of FitProblem and refers to its site by name
 * only, so joining the two records is up to the caller.
 */
#pragma once

// The sites the daemon serves (`sites`) and their fitness for their PHP build
// (`site_fit`).

#include <optional>
#include <string>
#include <vector>

#include "ipc/record_fields.h"

namespace pelto::ipc {

enum class SiteKind : std::uint8_t { kParked, kLinked };

// Positions in EnumDef<SiteDriver>::kNames mirror these values, so kStatic, with value 3, belongs
// to "static", the fourth name. Insert or move entries in both places together.
enum class SiteDriver : std::uint8_t { kLaravel, kWordpress, kPhp, kStatic, kProxy };

struct SiteStatus {
  std::string name;
  std::string hostname;
  std::string path;
  std::string document_root;
  // The initial value is just the first enumerator, not a marker for an unknown driver; the field
  // is required on the wire.
  SiteDriver driver = SiteDriver::kLaravel;
  std::string php;
  std::optional<std::string> node;
  bool secure = false;
  SiteKind kind = SiteKind::kParked;
  // Not tied to `driver` by this type: test it for a value even when the driver is kProxy.
  std::optional<std::string> proxy_to;
  std::optional<std::string> front_controller;
  bool docker = false;
  std::optional<std::string> docker_id;
  bool docker_running = false;

  bool operator==(const SiteStatus&) const = default;
};

struct FitProblem {
  std::string kind;
  std::string detail;
  // May hold several names or none; an empty list is valid and equality depends on the order.
  std::vector<std::string> needed_by;
  bool dev_only = false;

  bool operator==(const FitProblem&) const = default;
};

struct SiteFit {
  std::string site;
  std::string php;
  std::optional<std::string> php_version;
  std::vector<FitProblem> problems;

  bool operator==(const SiteFit&) const = default;
};

template <>
struct EnumDef<SiteKind> {
  // Both site enumerations use this form, unlike CheckStatus, which uses kVariant, so the accepted
  // JSON and its messages are chosen per enumeration.
  static constexpr EnumForm kForm = EnumForm::kStringOrMap;
  static constexpr std::array<std::string_view, 2> kNames = {"parked", "linked"};
};

template <>
struct EnumDef<SiteDriver> {
  static constexpr EnumForm kForm = EnumForm::kStringOrMap;
  static constexpr std::array<std::string_view, 5> kNames = {"laravel", "wordpress", "php",
                                                             "static", "proxy"};
};

// Every member of a site is read before any field is decoded; a site has no
// array form.
template <>
struct RecordDef<SiteStatus> {
  using S = SiteStatus;
  static constexpr std::string_view kName = "SiteStatus";
  static constexpr RecordShape kShape = RecordShape::kCollected;
  // The three file locations go through AsPath, the other strings do not. `docker` and
  // `docker_running` are defaulted and also omitted when false, so on the page a missing key and
  // false mean the same. A flag whose absence should mean something else needs another rule.
  static constexpr auto kFields = std::make_tuple(
      required("name", &S::name), required("hostname", &S::hostname),
      required<AsPath>("path", &S::path), required<AsPath>("document_root", &S::document_root),
      required("driver", &S::driver), required("php", &S::php),
      optional("node", &S::node, PageForm::kOmitWhenAbsent), required("secure", &S::secure),
      required("kind", &S::kind), optional("proxy_to", &S::proxy_to, PageForm::kOmitWhenAbsent),
      optional<AsPath>("front_controller", &S::front_controller, PageForm::kOmitWhenAbsent),
      defaulted("docker", &S::docker, PageForm::kOmitWhenFalse),
      optional("docker_id", &S::docker_id, PageForm::kOmitWhenAbsent),
      defaulted("docker_running", &S::docker_running, PageForm::kOmitWhenFalse));
};

template <>
struct RecordDef<FitProblem> {
  using S = FitProblem;
  static constexpr std::string_view kName = "FitProblem";
  // All four fields are required, so even a problem that nothing depends on has to send
  // `needed_by` as an empty list.
  static constexpr auto kFields =
      std::make_tuple(required("kind", &S::kind), required("detail", &S::detail),
                      required("needed_by", &S::needed_by), required("dev_only", &S::dev_only));
};

// `php_version` may be left off the end of the array form.
template <>
struct RecordDef<SiteFit> {
  using S = SiteFit;
  static constexpr std::string_view kName = "SiteFit";
  static constexpr auto kFields = std::make_tuple(
      required("site", &S::site), required("php", &S::php),
      defaulted("php_version", &S::php_version), required("problems", &S::problems));
};

}  // namespace pelto::ipc
