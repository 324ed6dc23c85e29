#pragma once

// Writing one request line and reading one reply line on a stream, as
// coroutines; templates so that failure shapes a real socket cannot produce
// can be tried on a stand-in stream.

#include <asio.hpp>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "ipc/ipc_error.h"
#include "ipc/texts.h"

namespace pelto::ipc {

// Writes every byte of `bytes`, in as many writes as the stream needs. A
// write that accepts nothing fails with "write zero".
template <class Stream>
asio::awaitable<std::expected<void, IpcError>> write_all(Stream& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    std::error_code ec;
    const std::size_t written = co_await stream.async_write_some(
        asio::buffer(bytes.data(), bytes.size()), asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return std::unexpected(IpcError::io(ec));
    if (written == 0) co_return std::unexpected(IpcError::io(std::string(texts::kWriteZero)));
    bytes.remove_prefix(written);
  }
  co_return std::expected<void, IpcError>{};
}

// Collects bytes up to and including the first line feed, or to the end of
// the stream, reading `chunk_size` bytes at a time; what follows the line
// feed in the same chunk is dropped. A read error is returned as it is,
// whatever was collected. A line of more than `max_bytes` bytes before its
// line feed is refused in the read that passes the bound, and nothing more is
// read.
template <class Stream>
asio::awaitable<std::expected<std::string, IpcError>> read_line(Stream& stream,
                                                                std::size_t chunk_size,
                                                                std::size_t max_bytes) {
  std::string line;
  std::vector<char> chunk(chunk_size);
  for (;;) {
    std::error_code ec;
    const std::size_t n = co_await stream.async_read_some(
        asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, ec));
    if (ec == asio::error::eof) break;
    if (ec) co_return std::unexpected(IpcError::io(ec));
    const std::string_view got(chunk.data(), n);
    const auto lf = got.find('\n');
    const std::size_t body = lf == std::string_view::npos ? got.size() : lf;
    if (line.size() + body > max_bytes) {
      co_return std::unexpected(IpcError::io(texts::reply_line_too_long(max_bytes)));
    }
    if (lf != std::string_view::npos) {
      line.append(got.substr(0, lf + 1));
      break;
    }
    line.append(got);
  }
  co_return line;
}

}  // namespace pelto::ipc
