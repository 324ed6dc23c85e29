// The application over the fixture page, with a few commands for the window tests:
//   echo  - answers its arguments, from a worker thread
//   fail  - fails with its `text` argument
//   never - keeps the call pending for a minute
// Any other name is unknown.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "shell/app.h"
#include "shell/fixture_assets.h"

int main(int argc, char** argv) {
  using pelto::shell::Outcome;
  using pelto::shell::Reply;
  auto handler = [](std::string_view cmd, nlohmann::json args, Reply reply) {
    if (cmd == "echo") {
      std::thread([args = std::move(args), reply = std::move(reply)] {
        reply(Outcome{true, args.dump()});
      }).detach();
      return true;
    }
    if (cmd == "fail") {
      reply(Outcome{false, args.value("text", std::string())});
      return true;
    }
    if (cmd == "never") {
      std::thread([reply = std::move(reply)] {
        std::this_thread::sleep_for(std::chrono::minutes(1));
        reply(Outcome{true, "null"});
      }).detach();
      return true;
    }
    return false;
  };
  const int status =
      pelto::shell::app_main(argc, argv, pelto::shell::test::fixture_assets(), handler);
  std::fflush(nullptr);
  _exit(status);
}
