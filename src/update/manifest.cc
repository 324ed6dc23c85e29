// Reading the update manifest: the whole text strictly as one JSON value (only
// blanks after it), nested no deeper than kMaxManifestDepth, with the
// positions of what is wrong counted in the text as it came; only the members
// the updater uses are kept.
#include <optional>
#include <string>

#include "json/reader.h"
#include "json/utf8.h"
#include "update/texts.h"
#include "update/updater.h"
#include "update/version.h"

namespace pelto::update {
namespace {

using json::Reader;

// Deeper than any manifest needs, and shallow enough that the recursion
// below never runs out of stack.
constexpr int kMaxManifestDepth = 64;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

template <class T>
using Read = std::expected<T, std::string>;

// A package as the manifest holds it: absent, something else than an object,
// or an object with these members when they are texts.
struct Package {
  bool object = false;
  std::optional<std::string> url;
  std::optional<std::string> signature;
};

// The members the updater uses. A member given twice counts as given last.
struct Manifest {
  bool object = false;
  std::optional<std::string> version;
  std::optional<std::string> date;
  std::optional<std::string> notes;
  bool packages = false;  // an object
  std::optional<Package> package;
};

class ManifestReader {
 public:
  // `shift` is how many bytes came before `text` on its first line.
  ManifestReader(std::string_view text, std::size_t shift) : r_(text), shift_(shift) {}

  Read<Manifest> read(std::string_view target) {
    Manifest m;
    if (r_.peek() != '{') {
      if (auto v = skip(); !v) return std::unexpected(v.error());
    } else {
      m.object = true;
      auto members = object([&](std::string_view key) -> Read<void> {
        if (key == "version") return text(m.version);
        if (key == "date") return text(m.date);
        if (key == "notes") return text(m.notes);
        if (key == "packages") return packages(m, target);
        return skip();
      });
      if (!members) return std::unexpected(members.error());
    }
    if (auto end = r_.finish(); !end) return not_json(end.error());
    return m;
  }

 private:
  std::unexpected<std::string> not_json(const json::Error& e) const {
    const json::Error at = e.line() == 1 ? json::Error(e.message(), 1, e.column() + shift_) : e;
    return std::unexpected(texts::bad_manifest(texts::manifest_not_json(at.to_string())));
  }

  // Goes one level down into the '{' or '[' that comes next.
  Read<void> enter() {
    if (r_.depth() >= kMaxManifestDepth) {
      return std::unexpected(texts::bad_manifest(texts::manifest_too_deep(kMaxManifestDepth)));
    }
    if (auto d = r_.descend(); !d) return not_json(d.error());
    return {};
  }

  // The object that comes next, each member's value read by `member(key)`.
  template <class Member>
  Read<void> object(Member&& member) {
    if (auto in = enter(); !in) return in;
    for (bool first = true;;) {
      auto key = r_.next_key(first);
      if (!key) return not_json(key.error());
      if (!*key) break;
      const std::string name(**key);
      if (auto colon = r_.colon(); !colon) return not_json(colon.error());
      if (auto value = member(name); !value) return value;
    }
    r_.ascend();
    if (auto end = r_.end_object(); !end) return not_json(end.error());
    return {};
  }

  // Any one value, checked and passed over.
  Read<void> skip() {
    const int c = r_.peek();
    if (c == '{') return object([&](std::string_view) { return skip(); });
    if (c != '[') {
      if (auto scalar = r_.skip_value(); !scalar) return not_json(scalar.error());
      return {};
    }
    if (auto in = enter(); !in) return in;
    for (bool first = true;;) {
      auto more = r_.next_element(first);
      if (!more) return not_json(more.error());
      if (!*more) break;
      if (auto value = skip(); !value) return value;
    }
    r_.ascend();
    if (auto end = r_.end_array(); !end) return not_json(end.error());
    return {};
  }

  // A text into `out`; anything else empties it.
  Read<void> text(std::optional<std::string>& out) {
    out.reset();
    if (r_.peek() != '"') return skip();
    auto value = r_.read_string();
    if (!value) return not_json(value.error());
    out = std::string(*value);
    return {};
  }

  Read<void> packages(Manifest& m, std::string_view target) {
    m.packages = r_.peek() == '{';
    m.package.reset();
    if (!m.packages) return skip();
    return object([&](std::string_view key) -> Read<void> {
      if (key != target) return skip();
      Package& p = m.package.emplace();
      p.object = r_.peek() == '{';
      if (!p.object) return skip();
      return object([&](std::string_view member) -> Read<void> {
        if (member == "url") return text(p.url);
        if (member == "signature") return text(p.signature);
        return skip();
      });
    });
  }

  Reader r_;
  std::size_t shift_;
};

}  // namespace

std::expected<std::optional<Update>, std::string> read_manifest(std::string_view text,
                                                                std::string_view target,
                                                                std::string_view current) {
  std::size_t shift = 0;
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
    shift = kByteOrderMark.size();
  }
  if (text.starts_with(kByteOrderMark)) {
    return std::unexpected(
        texts::bad_manifest(texts::manifest_not_json(texts::kSecondByteOrderMark)));
  }
  if (auto utf8 = json::validate_utf8(text); !utf8) {
    json::Utf8Error at = utf8.error();
    at.valid_up_to += shift;
    return std::unexpected(texts::bad_manifest(texts::manifest_not_json(at.to_string())));
  }
  auto manifest = ManifestReader(text, shift).read(target);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  if (!manifest->object) return std::unexpected(texts::bad_manifest(texts::kManifestNotObject));
  if (!manifest->version) return std::unexpected(texts::bad_manifest(texts::kManifestNoVersion));
  const std::string& version = *manifest->version;
  auto offered = parse_semver(version);
  if (!offered) return std::unexpected(texts::bad_manifest_version(offered.error()));
  auto running = parse_semver(current);
  if (!running) return std::unexpected(texts::bad_manifest_version(running.error()));
  if (compare(*offered, *running) != std::strong_ordering::greater) return std::nullopt;

  if (!manifest->packages || !manifest->package) {
    return std::unexpected(texts::no_package_for(target));
  }
  Package& package = *manifest->package;
  if (!package.object) return std::unexpected(texts::bad_manifest(texts::kPackageNotObject));
  if (!package.url) return std::unexpected(texts::bad_manifest(texts::kPackageNoUrl));
  if (!package.signature) return std::unexpected(texts::bad_manifest(texts::kPackageNoSignature));
  if (!is_https_url(*package.url)) return std::unexpected(texts::not_https(*package.url));

  Update update;
  update.current_version = std::string(current);
  update.version = version;
  update.date = std::move(manifest->date);
  update.body = std::move(manifest->notes);
  update.url = std::move(*package.url);
  update.signature = std::move(*package.signature);
  update.raw_json = std::string(text);
  return update;
}

}  // namespace pelto::update
