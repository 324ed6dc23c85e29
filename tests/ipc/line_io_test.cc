// Reading one reply line with a bound on its length, on a stand-in stream
// that hands out scripted pieces, so that every edge of the bound is met
// without a 64 MiB line.

#include "ipc/line_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "run_coroutine.h"

namespace pelto::ipc {
namespace {

// Each read returns the next piece (cut to the buffer), then end of stream.
class ScriptedStream {
 public:
  using executor_type = asio::any_io_executor;
  ScriptedStream(asio::any_io_executor ex, std::vector<std::string> pieces)
      : ex_(ex), pieces_(std::move(pieces)) {}
  executor_type get_executor() { return ex_; }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    std::error_code ec = asio::error::eof;
    std::size_t n = 0;
    if (reads_ < pieces_.size()) {
      const std::string& piece = pieces_[reads_];
      n = std::min(piece.size(), asio::buffer_size(buffers));
      std::memcpy(asio::buffer(buffers).data(), piece.data(), n);
      ec = {};
    }
    ++reads_;
    return asio::async_initiate<Token, void(std::error_code, std::size_t)>(
        [this, ec, n](auto handler) {
          asio::post(ex_, [h = std::move(handler), ec, n]() mutable { std::move(h)(ec, n); });
        },
        token);
  }
  std::size_t reads() const { return reads_; }

 private:
  asio::any_io_executor ex_;
  std::vector<std::string> pieces_;
  std::size_t reads_ = 0;
};

TEST(LineIoTest, ALineLongerThanTheBoundIsRefusedAsSoonAsItIsKnown) {
  constexpr std::size_t kBound = 8;
  const std::string refused = "io: reply line longer than 8 bytes";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string outcome;  // the line, or the error's text
    std::size_t reads;
  };
  const Case cases[] = {
      {"bound and line feed", {"12345678\n"}, "12345678\n", 1},
      {"bound at end of stream", {"1234", "5678"}, "12345678", 3},
      {"what follows the line feed is not counted", {"1234\n6789abc"}, "1234\n", 1},
      {"line feed in a later piece", {"12345678", "\nx"}, "12345678\n", 2},
      {"one byte over, line feed in the same piece", {"123456789\n"}, refused, 1},
      {"over across pieces", {"12345", "6789"}, refused, 2},
      {"over, the rest never read", {"123456789", "\n", "more"}, refused, 1},
  };
  for (const auto& c : cases) {
    asio::io_context io;
    ScriptedStream stream(io.get_executor(), c.pieces);
    const auto line = testing::run_coroutine(io, read_line(stream, 16, kBound));
    EXPECT_EQ(line ? *line : line.error().to_string(), c.outcome) << c.name;
    EXPECT_EQ(stream.reads(), c.reads) << c.name;
  }
}

}  // namespace
}  // namespace pelto::ipc
