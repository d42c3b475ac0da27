#include "toolkit/background.h"

#include "coro_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using morv::testing::runTask;
using morv::toolkit::runInBackground;

TEST(RunInBackground, WorksOnAnotherThreadAndCompletesOnTheAwaitingOne) {
  QThread* const ui = QThread::currentThread();
  QThread* worker = nullptr;
  QThread* resumedOn = nullptr;
  auto awaiting = [&]() -> QCoro::Task<int> {
    QCoro::Task<int> work = runInBackground([&worker] {
      worker = QThread::currentThread();
      return 42;
    });
    const int result = co_await std::move(work);
    resumedOn = QThread::currentThread();
    co_return result;
  };
  EXPECT_EQ(runTask(awaiting()), 42);
  EXPECT_NE(worker, nullptr);
  EXPECT_NE(worker, ui);
  EXPECT_EQ(resumedOn, ui);
}

TEST(RunInBackground, WhatTheWorkThrowsFailsTheTask) {
  QCoro::Task<int> work = runInBackground([]() -> int { throw std::runtime_error("broken"); });
  try {
    runTask(std::move(work));
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "broken");
  }
}

// The work waits until the UI thread's timer has fired a few times: done on the UI thread it could
// never finish.
TEST(RunInBackground, TheUiThreadKeepsRunningMeanwhile) {
  std::atomic<int> ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
  timer.start(5);
  QCoro::Task<int> work = runInBackground([&ticks] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ticks < 5 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ticks.load();
  });
  EXPECT_GE(runTask(std::move(work)), 5);
}

}  // namespace
