/*
 * Reads the registry of PHP builds from disk and moves a file that does not decode out of the way.
 * The text is parsed with a callback that follows the nesting, because the parsed value alone no
 * longer shows that a member was given twice. The resulting tree is then checked and turned into
 * builds, all or nothing. When that fails, the file is renamed to a free name beside it, and the
 * caller gets an empty map just as it does for a missing file.
 */
#include "os/php_registry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "json/utf8.h"
#include "os/file_read.h"
#include "os/path.h"

namespace pelto::os {
namespace {

using nlohmann::json;

// Where a JSON container sits in the registry; only records refuse a member
// given twice (the builds map keeps the later value, skipped values are free).
enum class Role { kRegistry, kBuilds, kBuild, kSkipped };

// One open container on the parse stack. `key` is the latest member name of an object and `index`
// the number of finished elements of an array; `keys` is filled only for records.
struct Frame {
  Role role;
  bool is_object;
  std::set<std::string> keys;
  std::string key;
  std::size_t index = 0;
};

// Works out the role of a container about to open from its parent's current key or index. In
// {"builds": {"a": {}}} the root is kRegistry, the value of "builds" is kBuilds and the value of
// "a" is kBuild. In the array form, element 0 of the root takes the place of "builds".
Role child_role(const Frame& parent) {
  switch (parent.role) {
    case Role::kRegistry:
      if (parent.is_object) return parent.key == "builds" ? Role::kBuilds : Role::kSkipped;
      return parent.index == 0 ? Role::kBuilds : Role::kSkipped;
    case Role::kBuilds:
      return parent.is_object ? Role::kBuild : Role::kSkipped;
    default:
      return Role::kSkipped;
  }
}

// Parses `text`, noting a member given twice in a record.
std::optional<json> parse_strict(std::string_view text) {
  std::vector<Frame> stack;
  bool duplicate = false;
  // Runs after a scalar and after a container has been popped, so that the index moves on in the
  // enclosing array and not in the one just closed.
  const auto element_done = [&] {
    if (!stack.empty() && !stack.back().is_object) ++stack.back().index;
  };
  json::parser_callback_t watch = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start: {
        // The role has to be taken before the push, while the top of the stack is still the
        // parent.
        const Role role = stack.empty() ? Role::kRegistry : child_role(stack.back());
        stack.push_back(Frame{role, event == json::parse_event_t::object_start, {}, {}, 0});
        break;
      }
      case json::parse_event_t::key: {
        Frame& frame = stack.back();
        frame.key = parsed.get<std::string>();
        if (frame.role == Role::kRegistry || frame.role == Role::kBuild)
          duplicate |= !frame.keys.insert(frame.key).second;
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        stack.pop_back();
        element_done();
        break;
      case json::parse_event_t::value:
        element_done();
        break;
    }
    return true;
  };
  // With exceptions off, malformed text gives a discarded value. The callback keeps everything it
  // sees, so a discarded result here means a syntax error.
  json value = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  if (value.is_discarded() || duplicate) return std::nullopt;
  return value;
}

// Null leaves `out` unset and counts as success; false means a value of the wrong type.
bool read_optional_text(const json& value, std::optional<std::string>& out) {
  if (value.is_null()) return true;
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

// Accepts an object or an array in the order version, fpm_binary, cli_binary, variant,
// user_registered. The array needs at least the first three, though the third may be null. An
// absent `user_registered` stays false, but null is refused for it.
std::optional<PhpBuild> decode_build(const json& value) {
  PhpBuild build;
  if (value.is_object()) {
    const auto version = value.find("version");
    const auto fpm = value.find("fpm_binary");
    if (version == value.end() || !version->is_string()) return std::nullopt;
    if (fpm == value.end() || !fpm->is_string()) return std::nullopt;
    build.version = version->get<std::string>();
    build.fpm_binary = fpm->get<std::string>();
    if (const auto it = value.find("cli_binary"); it != value.end())
      if (!read_optional_text(*it, build.cli_binary)) return std::nullopt;
    if (const auto it = value.find("variant"); it != value.end())
      if (!read_optional_text(*it, build.variant)) return std::nullopt;
    if (const auto it = value.find("user_registered"); it != value.end()) {
      if (!it->is_boolean()) return std::nullopt;
      build.user_registered = it->get<bool>();
    }
    return build;
  }
  if (value.is_array()) {
    if (value.size() < 3 || value.size() > 5) return std::nullopt;
    if (!value[0].is_string() || !value[1].is_string()) return std::nullopt;
    build.version = value[0].get<std::string>();
    build.fpm_binary = value[1].get<std::string>();
    if (!read_optional_text(value[2], build.cli_binary)) return std::nullopt;
    if (value.size() > 3 && !read_optional_text(value[3], build.variant)) return std::nullopt;
    if (value.size() > 4) {
      if (!value[4].is_boolean()) return std::nullopt;
      build.user_registered = value[4].get<bool>();
    }
    return build;
  }
  return std::nullopt;
}

// A path without a usable last component, such as "/a/", gives "file".
std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "file";
  return pelto::json::to_valid_utf8(name);
}

// Keeps the trailing slash, so a file name can be appended directly; a bare file name gives an
// empty string, which keeps the result relative.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Renames without ever replacing `to`; EEXIST when it is taken.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors go back as they are, EEXIST among them, which set_aside needs to tell a taken
  // name from a real failure.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that flag: a hard link fails on an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

std::uint64_t wall_clock_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

std::string php_registry_path(std::string_view home) {
  return join_path(home, "runtimes/php-builds.json");
}

std::optional<PhpBuilds> decode_php_registry(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;  // a byte-order mark is no JSON
  const auto root = parse_strict(text);
  if (!root) return std::nullopt;
  // Points into `root`, which must outlive the loop below.
  const json* builds = nullptr;
  if (root->is_object()) {
    const auto it = root->find("builds");
    if (it == root->end()) return std::nullopt;
    builds = &*it;
  } else if (root->is_array() && root->size() == 1) {
    builds = &(*root)[0];
  } else {
    return std::nullopt;
  }
  if (!builds->is_object()) return std::nullopt;
  PhpBuilds out;
  for (const auto& [name, value] : builds->items()) {
    auto build = decode_build(value);
    // One bad build rejects the whole registry, so no partial list is returned.
    if (!build) return std::nullopt;
    out.insert_or_assign(name, std::move(*build));
  }
  return out;
}

std::optional<std::string> set_aside(const std::string& path, std::uint64_t epoch_seconds) {
  const std::string base =
      directory_of(path) + file_name_of(path) + ".corrupt-" + std::to_string(epoch_seconds);
  // For epoch 100 the names tried end in ".corrupt-100", ".corrupt-100-1" and so on up to
  // ".corrupt-100-999". Only a taken name leads to another try.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
    const int rc = rename_no_replace(path, target);
    if (rc == 0) return target;
    if (rc != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

PhpBuilds read_php_registry(std::string_view home) {
  const std::string path = php_registry_path(home);
  const auto text = read_regular_file(path);
  if (!text || !pelto::json::is_valid_utf8(*text)) return {};
  auto builds = decode_php_registry(*text);
  if (builds) return std::move(*builds);
  // Once the file has been moved, the next read finds none and returns no builds without coming
  // here again.
  set_aside(path, wall_clock_seconds());  // a failed rename is ignored
  return {};
}

}  // namespace pelto::os
