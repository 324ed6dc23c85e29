/*
 * Holds two constant tables, one of PHP extensions with a reason and a tier for each, and one of
 * PHP expressions that test what an extension was built to do, and hands both out as read-only
 * spans. The tables live as long as the program and never change, so the spans stay valid and can
 * be read from several threads without a lock. A probe refers to its extension by name alone, and
 * nothing here checks that the name is in the catalogue.
 */
#include "os/php_catalogue.h"

#include <array>

namespace pelto::os {
namespace {

// Short forms for the third value of each catalogue row.
constexpr ExtensionTier kReq = ExtensionTier::kRequired;
constexpr ExtensionTier kRec = ExtensionTier::kRecommended;
constexpr ExtensionTier kOpt = ExtensionTier::kOptional;

// Rows are grouped by tier: 25 required, 18 recommended, then 20 optional. Readers receive them in
// this order, so moving a row changes what they see first. The array size must follow the number
// of rows: one row too many does not compile, while one too few leaves an entry without a name at
// the end.
constexpr std::array<ExtensionEntry, 63> kCatalogue{{
    {"ctype", "character class checks in validators", kReq},
    {"curl", "outgoing HTTP — APIs, webhooks, package downloads", kReq},
    {"dom", "HTML and XML documents as trees", kReq},
    {"fileinfo", "MIME types of uploads", kReq},
    {"filter", "input validation and sanitising", kReq},
    {"hash", "HMACs, checksums, signed URLs", kReq},
    {"iconv", "character-set conversion", kReq},
    {"json", "every API response there is", kReq},
    {"mbstring", "multibyte strings — anything not ASCII", kReq},
    {"openssl", "TLS, encryption, signed cookies", kReq},
    {"pcre", "routing, validation — regex everywhere", kReq},
    {"pdo", "the database layer of every framework", kReq},
    {"pdo_sqlite", "SQLite through PDO; test databases", kReq},
    {"pdo_mysql", "MySQL and MariaDB through PDO", kReq},
    {"pdo_pgsql", "PostgreSQL through PDO", kReq},
    {"mysqli", "MySQL for WordPress and older code", kReq},
    {"phar", "Composer and other packaged tools", kReq},
    {"session", "logins and flash messages", kReq},
    {"simplexml", "quick XML reading — feeds, sitemaps", kReq},
    {"tokenizer", "templates and code analysis tools", kReq},
    {"xml", "the XML parser under everything XML", kReq},
    {"xmlreader", "streaming large XML files", kReq},
    {"xmlwriter", "writing XML — sitemaps, exports", kReq},
    {"zip", "Composer archives, spreadsheet files", kReq},
    {"zlib", "gzip — compressed responses and archives", kReq},
    {"intl", "locales, plurals, collation", kRec},
    {"opcache", "opcode cache — the single biggest FPM win", kRec},
    {"pcntl", "queue workers and signal handling", kRec},
    {"posix", "process and user information for CLI tools", kRec},
    {"sockets", "low-level networking, some queue drivers", kRec},
    {"redis", "cache, sessions and queues on Redis", kRec},
    {"gd", "image resizing; WordPress media", kRec},
    {"exif", "photo orientation and metadata", kRec},
    {"bcmath", "exact decimal arithmetic — money", kRec},
    {"gmp", "big integers — cryptography libraries", kRec},
    {"sodium", "modern cryptography — password hashing, tokens", kRec},
    {"readline", "interactive shells like tinker", kRec},
    {"apcu", "in-process user cache", kRec},
    {"xsl", "XSLT transformations", kRec},
    {"soap", "talking to SOAP services", kRec},
    {"ftp", "FTP uploads and deployments", kRec},
    {"bz2", "bzip2 archives", kRec},
    {"calendar", "calendar conversions and Easter dates", kRec},
    {"imagick", "ImageMagick — PDFs and exotic image formats", kOpt},
    {"ldap", "directory logins", kOpt},
    {"ffi", "calling C libraries from PHP", kOpt},
    {"igbinary", "compact serialisation for caches", kOpt},
    {"gettext", "translations through .mo files", kOpt},
    {"dba", "Berkeley-style key-value files", kOpt},
    {"shmop", "shared memory segments", kOpt},
    {"sysvsem", "System V semaphores", kOpt},
    {"sysvshm", "System V shared memory", kOpt},
    {"sysvmsg", "System V message queues", kOpt},
    {"swoole", "coroutine servers", kOpt},
    {"event", "event loops for long-running servers", kOpt},
    {"imap", "reading mailboxes", kOpt},
    {"xdebug", "step debugging and coverage", kOpt},
    {"tidy", "cleaning up HTML", kOpt},
    {"yaml", "YAML configuration files", kOpt},
    {"memcached", "cache on Memcached", kOpt},
    {"mongodb", "MongoDB driver", kOpt},
    {"zstd", "Zstandard compression", kOpt},
    {"opentelemetry", "tracing instrumentation", kOpt},
}};

// Each row gives the extension, the capability, a PHP expression that comes out as true or false,
// and why it matters. An extension may have several rows, as gd has three. The curl and pdo
// expressions call straight into their extension and raise an error in PHP when it is not loaded,
// so they suit only a PHP that has it; function_exists and class_exists merely answer false. In
// the intl row, && keeps Collator::create from running without the class.
constexpr std::array<CapabilityProbe, 7> kProbes{{
    {"gd", "JPEG images", "function_exists('imagejpeg')",
     "the commonest upload there is — every photograph from a phone"},
    {"gd", "WebP images", "function_exists('imagewebp')",
     "the format thumbnails should be written in"},
    {"gd", "FreeType text", "function_exists('imagettftext')",
     "text drawn into an image — labelled thumbnails, generated avatars"},
    {"curl", "TLS", "(bool) (curl_version()['features'] & CURL_VERSION_SSL)",
     "every https request, which is all of them"},
    {"pdo", "the SQLite driver", "in_array('sqlite', PDO::getAvailableDrivers(), true)",
     "Laravel's default test database"},
    {"pdo", "the MySQL driver", "in_array('mysql', PDO::getAvailableDrivers(), true)",
     "the database most of these applications actually run on"},
    {"intl", "ICU data", "class_exists('Collator') && Collator::create('en') !== null",
     "dates, numbers and sorting in every locale — silently wrong, not absent"},
}};

}  // namespace

// The span refers to the table itself, so a call copies no rows.
std::span<const ExtensionEntry> extension_catalogue() {
  return kCatalogue;
}

// Rows for the same extension stand next to each other, so a reader can group them in one pass.
std::span<const CapabilityProbe> capability_probes() {
  return kProbes;
}

// Copies the matching entries in one pass and keeps their relative order. Given the whole
// catalogue and kRecommended, it returns 18 entries from intl to calendar; an empty span or a tier
// without entries gives an empty vector. The list belongs to the caller, who can reorder or
// shorten it without touching the table.
std::vector<ExtensionEntry> extensions_of_tier(std::span<const ExtensionEntry> entries,
                                               ExtensionTier tier) {
  std::vector<ExtensionEntry> out;
  for (const auto& entry : entries)
    if (entry.tier == tier) out.push_back(entry);
  return out;
}

}  // namespace pelto::os
