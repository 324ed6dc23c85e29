#pragma once

// Runs one coroutine to its end on an io_context driven by the calling thread.

#include <asio.hpp>
#include <exception>
#include <optional>
#include <utility>

namespace pelto::ipc::testing {

template <class T>
T run_coroutine(asio::io_context& io, asio::awaitable<T> task) {
  std::optional<T> result;
  std::exception_ptr error;
  asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
    error = e;
    if (!e) result = std::move(value);
  });
  io.restart();
  io.run();
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

template <class T>
T run_coroutine(asio::awaitable<T> task) {
  asio::io_context io(1);
  return run_coroutine(io, std::move(task));
}

}  // namespace pelto::ipc::testing
