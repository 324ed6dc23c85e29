#pragma once

// Environment variables set (or unset, for no value) for the life of the
// object; their old values come back afterwards.
//
//   const ScopedEnv env({{"PATH", bin + ":/usr/bin"}, {"PELTO_HOME", std::nullopt}});

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelto::testing_support {

class ScopedEnv {
 public:
  using Setting = std::pair<std::string, std::optional<std::string>>;

  ScopedEnv(std::string name, std::optional<std::string> value)
      : ScopedEnv(std::vector<Setting>{{std::move(name), std::move(value)}}) {}
  explicit ScopedEnv(const std::vector<Setting>& settings) {
    for (const auto& [name, value] : settings) {
      const char* old = ::getenv(name.c_str());
      saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
      set(name, value);
    }
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) set(it->first, it->second);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  std::vector<Setting> saved_;
};

}  // namespace pelto::testing_support
