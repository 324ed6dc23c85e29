/*
 * Rates a connection by searching its settings for telltale words and comparing its host with
 * known local names. Two verdicts are built on the same helpers: classify_environment sorts into
 * three levels, while is_production_connection is a stricter yes or no, so the two can disagree
 * about one connection.
 */
#include "zuvdb/environment.h"

#include <array>
#include <string>

#include "json/utf8.h"
#include "zuvdb/text.h"

namespace pelto::zuvdb {
namespace {

constexpr std::array<std::string_view, 3> kProductionWords = {"prod", "production", "live"};
constexpr std::array<std::string_view, 6> kStagingWords = {"staging", "stage",   "stg",
                                                           "uat",     "preprod", "pre-prod"};
constexpr std::array<std::string_view, 6> kLocalHostNames = {
    "", "localhost", "127.0.0.1", "::1", "0.0.0.0", "host.docker.internal"};

// The words must be in lower case, since only the text is lowered. A match anywhere in it counts,
// so "shop_production_2" matches "prod".
template <std::size_t N>
bool contains_any(std::string_view text, const std::array<std::string_view, N>& words) {
  const std::string lowered = ascii_lower(text);
  for (std::string_view word : words) {
    if (lowered.find(word) != std::string::npos) return true;
  }
  return false;
}

bool is_exact_local_name(std::string_view normalised_host) {
  for (std::string_view name : kLocalHostNames) {
    if (normalised_host == name) return true;
  }
  return false;
}

}  // namespace

std::string_view environment_name(Environment environment) {
  switch (environment) {
    case Environment::Local:
      return "Local";
    case Environment::Staging:
      return "Staging";
    case Environment::Production:
      return "Production";
  }
  return "Local";
}

bool is_production_like(std::string_view text) {
  return contains_any(text, kProductionWords);
}
bool is_staging_like(std::string_view text) {
  return contains_any(text, kStagingWords);
}

bool is_local_host(std::string_view host) {
  const std::string h = ascii_lower(json::trim_whitespace(host));
  return is_exact_local_name(h) || h.ends_with(".test") || h.ends_with(".localhost");
}

Environment classify_environment(const ConnectionConfig& c) {
  const std::array<std::string_view, 4> texts = {c.name, c.database, c.host, c.file};
  // All four texts are tried for production before any is tried for staging, so a name with
  // "staging" beside a database "shop_live" gives Production.
  for (std::string_view t : texts) {
    if (is_production_like(t)) return Environment::Production;
  }
  for (std::string_view t : texts) {
    if (is_staging_like(t)) return Environment::Staging;
  }
  if (c.engine == Engine::Sqlite || is_local_host(c.host)) return Environment::Local;
  return Environment::Staging;
}

// Host suffixes do not count as local here: "shop.test" with no telltale words is Local to
// classify_environment but production here. For SQLite the host is not consulted; only the file
// and name decide.
bool is_production_connection(const ConnectionConfig& c) {
  if (c.engine == Engine::Sqlite) return is_production_like(c.file) || is_production_like(c.name);
  if (!is_exact_local_name(ascii_lower(json::trim_whitespace(c.host)))) return true;
  return is_production_like(c.host) || is_production_like(c.database) || is_production_like(c.name);
}

}  // namespace pelto::zuvdb
