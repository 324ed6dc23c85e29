#pragma once

// Reading a value named by one key out of a fixed list: the reply payload and
// the enumerations. Shared by ResponseData and the enumeration readers.

#include <cstddef>
#include <span>
#include <string_view>

#include "json/reader.h"

namespace pelto::ipc {

// The index of `text` in `names`; "unknown variant …" (after the text read)
// when it is not there.
json::Result<std::size_t> lookup_variant(json::Reader& r, std::string_view text,
                                         std::span<const std::string_view> names);

// Inside a variant object (its '{' consumed): reads the key, looks it up and
// reads the ':' after it. An empty object is "expected value", a key that is
// no string "key must be a string".
json::Result<std::size_t> read_variant_key(json::Reader& r,
                                           std::span<const std::string_view> names);

// After the variant's content: goes up one level and consumes the '}'; a
// second member is "expected value".
json::Result<void> close_variant_object(json::Reader& r);

}  // namespace pelto::ipc
