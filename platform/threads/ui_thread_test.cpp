// The check itself is tested with the checks on, whatever the build.
#define MORV_DCHECK_ALWAYS_ON 1
#include "threads/ui_thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using morv::threads::isUiThread;

TEST(UiThread, OnlyTheApplicationsThreadIsTheUiThread) {
  EXPECT_TRUE(isUiThread());
  bool onWorker = true;
  std::thread([&onWorker] { onWorker = isUiThread(); }).join();
  EXPECT_FALSE(onWorker);
}

void boundToTheUiThread() {
  MORV_DCHECK_ON_UI_THREAD();
}

TEST(UiThreadDeathTest, ACheckedCallFromAnotherThreadAbortsNamingTheFunction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  boundToTheUiThread();  // passes here
  EXPECT_DEATH(std::thread(&boundToTheUiThread).join(),
               "boundToTheUiThread \\(.*ui_thread_test.cpp:[0-9]+\\) must run on the UI thread");
}

}  // namespace
