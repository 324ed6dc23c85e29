#pragma once

// What the commands share: the asynchronous runtime with its blocking pool,
// and the database browser's connection registry.

#include <memory>

#include "commands/database_registry.h"
#include "runtime/runtime.h"

namespace pelto::commands {

class Context {
 public:
  // Starts a runtime of its own; it is shut down with the context, and calls
  // still pending then are answered with the cancelled text.
  Context();
  explicit Context(runtime::RuntimeOptions options);
  // Borrows `runtime`, which must outlive the context and every call made
  // through it.
  explicit Context(runtime::Runtime& runtime);
  ~Context();

  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  runtime::Runtime& runtime() { return *runtime_; }
  asio::thread_pool& blocking_pool() { return runtime_->blocking_pool(); }
  ConnectionRegistry& connections() { return connections_; }

 private:
  // Declared before the runtime: tasks still pending when the runtime goes
  // may use it until then.
  ConnectionRegistry connections_;
  std::unique_ptr<runtime::Runtime> owned_runtime_;
  runtime::Runtime* runtime_;
};

}  // namespace pelto::commands
