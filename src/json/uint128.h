#pragma once

// The unsigned 128-bit integer used for epoch-millisecond time stamps.

namespace pelto::json {

__extension__ typedef unsigned __int128 uint128;

inline constexpr uint128 kUint128Max = ~uint128{0};

}  // namespace pelto::json
