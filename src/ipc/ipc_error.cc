/*
 * Builds each kind of request failure through a named factory and renders it as text, adding the
 * prefix of its kind only then.
 */
#include "ipc/ipc_error.h"

#include "ipc/texts.h"

namespace pelto::ipc {

IpcError IpcError::io(const std::error_code& error) {
  IpcError e(Kind::io, error.message() + " (os error " + std::to_string(error.value()) + ")");
  e.os_error_ = error.value();
  return e;
}

IpcError IpcError::io(std::string text) {
  return IpcError(Kind::io, std::move(text));
}

IpcError IpcError::foreign_peer(uid_t uid) {
  // For uid 502 the text ends in "(uid 502)". os_error() stays 0, so callers tell this case by
  // is_foreign_peer().
  IpcError e(Kind::io, std::string(texts::kForeignPeer) + std::to_string(uid) + ")");
  e.foreign_peer_ = true;
  return e;
}

IpcError IpcError::json(json::Error error) {
  // The text is taken first, because the next line moves from `error`.
  IpcError e(Kind::json, error.to_string());
  e.json_error_ = std::move(error);
  return e;
}

IpcError IpcError::closed() {
  return IpcError(Kind::closed, std::string(texts::kClosed));
}

std::string IpcError::to_string() const {
  switch (kind_) {
    case Kind::io:
      return std::string(texts::kIoPrefix) + text_;
    case Kind::json:
      return std::string(texts::kJsonPrefix) + text_;
    case Kind::closed:
      return text_;
  }
  return text_;
}

}  // namespace pelto::ipc
