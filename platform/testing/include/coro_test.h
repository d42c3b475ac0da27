// Runs a coroutine to its end inside a Qt event loop, with a time limit, so that a test whose
// awaited call never completes fails instead of hanging.
#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace morv::testing {

// Waits for `task`; rethrows what it threw; throws std::runtime_error after `timeoutMs`.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 10000) {
  QEventLoop loop;
  std::optional<T> result;
  std::exception_ptr error;
  bool done = false;
  auto runner = [&]() -> QCoro::Task<void> {
    try {
      result.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = runner();
  if (!done) {
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (!done) {
    throw std::runtime_error("the awaited call did not complete in time");
  }
  if (error) {
    std::rethrow_exception(error);
  }
  return std::move(*result);
}

inline void runTask(QCoro::Task<void> task, int timeoutMs = 10000) {
  auto wrapped = [](QCoro::Task<void> inner) -> QCoro::Task<bool> {
    co_await std::move(inner);
    co_return true;
  };
  runTask<bool>(wrapped(std::move(task)), timeoutMs);
}

// Spins the event loop until `condition` holds or `timeoutMs` passes; returns whether it held.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000) {
  QEventLoop loop;
  QTimer poll;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition())
      loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  if (condition())
    return true;
  poll.start(5);
  limit.start(timeoutMs);
  loop.exec();
  return condition();
}

}  // namespace morv::testing
