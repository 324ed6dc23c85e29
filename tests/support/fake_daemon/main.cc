// fake-daemon: a scripted stand-in for the daemon, for tests and demos.
//
//   fake-daemon --scenario FILE [--log FILE] [--socket PATH] [--die-with-parent]
//
// Listens on $PELTO_HOME/run/peltod.sock (creating run/), or on --socket PATH.
// The socket appears only once it accepts connections, and then "ready" is
// printed on standard output. For each connection it reads one request line,
// appends it (without its line feed) to the --log file, looks the request's
// `cmd` up in the scenario (and, where a rule says so, one of its other
// members, such as an id) and answers as scripted: a reply line, a raw line,
// nothing at all, or a close without a byte. The scenario file is read again
// whenever it changes, so a test can rewrite it between calls. SIGTERM or
// SIGINT ends it cleanly (exit status 0) and removes the socket, as does a
// reply scripted with "exit": true once it is sent.
//
// Scenario file (JSON):
//   {
//     "commands": {
//       "list_sites": {"reply": {"ok": true, "error": null, "data": {"sites": []}}},
//       "status":     {"raw": "{\"ok\":tru", "no_newline": true},
//       "doctor":     {"raw_hex": "7b226f6b223aff7d"},
//       "mail_list":  {"raw_base64": "eyJvayI6dHJ1ZX0="},
//       "get_settings": "never",
//       "shutdown":   {"reply": {"ok": true}, "exit": true},
//       "park":       {"sequence": [{"reply": {"ok": false}}, {"reply": {"ok": true}}]},
//       "link":       {"reply": {"ok": true}, "delay_ms": 200},
//       "mail_get":   {"by": "id", "cases": {"1": {"reply": {"ok": true}}},
//                      "otherwise": {"reply": {"ok": false}}}
//     },
//     "default": {"reply": {"ok": false, "error": "unknown"}}
//   }
// More in tests/support/README.md.

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <asio.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "fake_daemon/scenario.h"

namespace pelto::fake_daemon {
namespace {

using asio::local::stream_protocol;
namespace fs = std::filesystem;

struct Options {
  fs::path scenario;
  fs::path log;
  fs::path socket;
  bool die_with_parent = false;
};

[[noreturn]] void usage(std::string_view problem) {
  std::cerr << "fake-daemon: " << problem << "\n"
            << "usage: fake-daemon --scenario FILE [--log FILE] [--socket PATH] "
               "[--die-with-parent]\n";
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "--scenario") {
      o.scenario = value();
    } else if (arg == "--log") {
      o.log = value();
    } else if (arg == "--socket") {
      o.socket = value();
    } else if (arg == "--die-with-parent") {
      o.die_with_parent = true;
    } else {
      usage("unknown argument " + std::string(arg));
    }
  }
  if (o.scenario.empty()) usage("--scenario is required");
  if (o.socket.empty()) {
    const char* home = std::getenv("PELTO_HOME");
    if (home == nullptr) usage("set PELTO_HOME or give --socket");
    o.socket = fs::path(home) / "run" / "peltod.sock";
  }
  return o;
}

// The scenario, read again when its file changes; each command's position in
// its sequence of replies starts over then.
class Script {
 public:
  explicit Script(fs::path file) : file_(std::move(file)) {}

  Reply next(const std::string& request_line) {
    reload();
    const Rule* rule = rule_for(scenario_, request_line);
    if (rule == nullptr) return unscripted_reply(command_of(request_line));
    std::size_t& used = used_[rule];
    const Reply& reply = rule->replies[std::min(used, rule->replies.size() - 1)];
    ++used;
    return reply;
  }

  bool load() {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      std::cerr << "fake-daemon: cannot read " << file_ << "\n";
      return false;
    }
    auto parsed = parse_scenario(text.str());
    if (!parsed) {
      std::cerr << "fake-daemon: " << file_ << ": " << parsed.error() << "\n";
      return false;
    }
    scenario_ = std::move(*parsed);
    used_.clear();
    text_ = text.str();
    return true;
  }

 private:
  void reload() {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (in && text.str() != text_) load();  // a broken edit keeps the old scenario
  }

  fs::path file_;
  std::string text_;
  Scenario scenario_;
  std::map<const Rule*, std::size_t> used_;
};

class Daemon {
 public:
  Daemon(asio::io_context& io, Options options)
      : io_(io), options_(std::move(options)), script_(options_.scenario), acceptor_(io) {}

  bool start() {
    if (!script_.load()) return false;
    std::error_code ec;
    fs::create_directories(options_.socket.parent_path(), ec);
    fs::remove(options_.socket, ec);
    // Listen on a temporary name first so that the socket never exists
    // without accepting connections.
    fs::path staging = options_.socket;
    staging += ".staging-" + std::to_string(::getpid());
    const bool staged = staging.native().size() < sizeof(sockaddr_un::sun_path);
    const fs::path& bind_path = staged ? staging : options_.socket;
    fs::remove(staging, ec);
    acceptor_.open(stream_protocol());
    acceptor_.bind(stream_protocol::endpoint(bind_path.native()), ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec && staged) fs::rename(staging, options_.socket, ec);
    if (ec) {
      std::cerr << "fake-daemon: cannot listen on " << options_.socket << ": " << ec.message()
                << "\n";
      return false;
    }
    asio::co_spawn(io_, accept_loop(), asio::detached);
    std::cout << "ready" << std::endl;
    return true;
  }

  void stop() {
    std::error_code ec;
    acceptor_.close(ec);
    fs::remove(options_.socket, ec);
    io_.stop();
  }

 private:
  asio::awaitable<void> accept_loop() {
    for (;;) {
      std::error_code ec;
      auto socket = co_await acceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
      if (ec) {
        if (ec == asio::error::operation_aborted) co_return;
        continue;
      }
      asio::co_spawn(io_, serve(std::move(socket)), asio::detached);
    }
  }

  asio::awaitable<void> serve(stream_protocol::socket socket) {
    std::string received;
    char chunk[4096];
    std::error_code ec;
    for (;;) {
      const std::size_t n = co_await socket.async_read_some(
          asio::buffer(chunk), asio::redirect_error(asio::use_awaitable, ec));
      if (ec) break;
      received.append(chunk, n);
      if (received.find('\n') != std::string::npos) break;
    }
    if (received.empty()) co_return;  // a liveness check: connected, sent nothing
    const std::string line = received.substr(0, received.find('\n'));
    append_to_log(line);

    const Reply reply = script_.next(line);
    if (reply.delay.count() > 0) {
      asio::steady_timer timer(io_, reply.delay);
      co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    switch (reply.kind) {
      case Reply::Kind::close:
        break;
      case Reply::Kind::never:
        // Hold the connection until the client goes away.
        while (!ec) {
          co_await socket.async_read_some(asio::buffer(chunk),
                                          asio::redirect_error(asio::use_awaitable, ec));
        }
        break;
      case Reply::Kind::line: {
        std::string out = reply.bytes;
        if (reply.newline) out.push_back('\n');
        co_await asio::async_write(socket, asio::buffer(out),
                                   asio::redirect_error(asio::use_awaitable, ec));
        socket.shutdown(asio::socket_base::shutdown_send, ec);
        break;
      }
    }
    socket.close(ec);
    if (reply.exit) stop();
  }

  void append_to_log(const std::string& line) {
    if (options_.log.empty()) return;
    const std::string entry = line + "\n";
    const int fd = ::open(options_.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per line, so that concurrent readers never see half a line.
    [[maybe_unused]] const auto written = ::write(fd, entry.data(), entry.size());
    ::close(fd);
  }

  asio::io_context& io_;
  Options options_;
  Script script_;
  stream_protocol::acceptor acceptor_;
};

}  // namespace
}  // namespace pelto::fake_daemon

int main(int argc, char** argv) {
  using namespace pelto::fake_daemon;
  const Options options = parse_options(argc, argv);
  if (options.die_with_parent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::signal(SIGPIPE, SIG_IGN);

  asio::io_context io(1);
  asio::signal_set signals(io, SIGTERM, SIGINT);
  Daemon daemon(io, options);
  signals.async_wait([&](const std::error_code&, int) { daemon.stop(); });
  if (!daemon.start()) return 1;
  io.run();
  // Stopped already: a late SIGTERM or SIGINT must not turn the clean exit
  // into a death by signal while the process tears down.
  signals.clear();
  std::signal(SIGTERM, SIG_IGN);
  std::signal(SIGINT, SIG_IGN);
  return 0;
}
