#pragma once

// The texts of a blocking job that ended without a result.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace pelto::runtime {

// "task {id} panicked", followed by " with message " and the quoted message
// when the job ended with an exception that carries a text.
std::string job_panicked_text(std::uint64_t id, const std::exception_ptr& error);

// "task {id} was cancelled": the pool was shut down before the job ran.
std::string job_cancelled_text(std::uint64_t id);

// `text` between double quotes, with \" \\ \t \r \n \0 and \u{..} for the
// other control characters, the way debug output quotes a string.
std::string quoted(std::string_view text);

}  // namespace pelto::runtime
