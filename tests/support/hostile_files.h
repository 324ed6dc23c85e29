#pragma once

// Files a project folder may hold that are not small regular files, and a
// guard that ends the test program when a read of one does not come back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace pelto::testing_support {

// Creates the hostile file at `path`, with any helper file beside it.
struct HostileFile {
  const char* name;
  void (*make)(const std::filesystem::path& path, std::size_t limit);
};

inline constexpr HostileFile kHostileFiles[] = {
    {"fifo", [](const auto& path, std::size_t) { ::mkfifo(path.c_str(), 0600); }},
    {"link-to-fifo",
     [](const auto& path, std::size_t) {
       const auto target = path.parent_path() / "pipe";
       ::mkfifo(target.c_str(), 0600);
       std::filesystem::create_symlink(target, path);
     }},
    {"link-to-dev-zero",
     [](const auto& path, std::size_t) { std::filesystem::create_symlink("/dev/zero", path); }},
    {"sparse-1gib",
     [](const auto& path, std::size_t) {
       std::ofstream(path) << "DB_CONNECTION=sqlite\n";
       std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
     }},
    {"just-over-the-limit",
     [](const auto& path, std::size_t limit) {
       std::ofstream(path) << "DB_CONNECTION=sqlite\n" << std::string(limit, '#');
     }},
};

// Runs `body` and ends the test program with a failure when it has not ended
// within a second: a read that hangs or grows without bound must not take the
// test run with it.
inline void within_a_second(const std::string& what, const std::function<void()>& body) {
  std::packaged_task<void()> task(body);
  auto done = task.get_future();
  std::thread runner(std::move(task));
  if (done.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
    runner.join();
    done.get();
    return;
  }
  ADD_FAILURE() << what << " did not end within a second";
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace pelto::testing_support
