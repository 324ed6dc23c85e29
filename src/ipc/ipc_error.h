#pragma once

// The failure of one request to the daemon.

#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>

#include "json/error.h"

namespace pelto::ipc {

class IpcError {
 public:
  enum class Kind {
    io,      // connecting, writing or reading failed, or the reply is not UTF-8
    json,    // the reply line is not a valid Response
    closed,  // the daemon closed the connection before sending a byte
  };

  // A system error: "{description} (os error {number})".
  static IpcError io(const std::error_code& error);
  // An input/output failure with a text of its own ("write zero", ...).
  static IpcError io(std::string text);
  // An io error: the process at the socket runs as user `uid`, neither this
  // user nor root.
  static IpcError foreign_peer(uid_t uid);
  static IpcError json(json::Error error);
  static IpcError closed();

  Kind kind() const { return kind_; }
  // The system error number of an io error from the system, else 0.
  int os_error() const { return os_error_; }
  // Whether a process of another user holds the socket: something listens
  // there, but it is not our daemon.
  bool is_foreign_peer() const { return foreign_peer_; }
  // The reader's error of a json error.
  const std::optional<json::Error>& json_error() const { return json_error_; }

  // "io: …", "json: … at line 1 column N", or
  // "connection closed before a full message was received".
  std::string to_string() const;

  friend bool operator==(const IpcError&, const IpcError&) = default;

 private:
  IpcError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;  // the cause, without the "io: " prefix
  int os_error_ = 0;
  bool foreign_peer_ = false;
  std::optional<json::Error> json_error_;
};

}  // namespace pelto::ipc
