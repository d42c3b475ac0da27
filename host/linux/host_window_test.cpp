/*
 * Checks the Linux BaseWindow and its helpers: geometry scaled from 96 DPI, the frame variant
 * chosen from a stored colour preference, and argument collection from argv. A CountingWindow
 * subclass counts the created and destroyed hooks and sets what the created hook returns, so the
 * tests can follow OpenWindow's order and failure path. The remaining tests cover the
 * hidden-until-revealed rule, an embedded child that follows resizes, and a HostWindow whose
 * engine can't start.
 */
#include "host_window.h"
#include "base_window.h"
#include "desktop_color_scheme.h"
#include "entry_arguments.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

using morv::host::BaseWindow;
using morv::host::FrameVariant;

// Position and size are each multiplied by dpi / 96 and the fraction is dropped: at 144 every
// value grows by 1.5 (10 becomes 15, 1280 becomes 1920), and at 120 by 1.25, so 10 gives 12.5,
// kept as 12.
TEST(BaseWindow, GeometryScalesFromNinetySixDpiAndCutsTowardsZero) {
  struct Case {
    unsigned dpi;
    QRect expected;
  } cases[] = {
      {96, QRect(10, 10, 1280, 720)},
      {144, QRect(15, 15, 1920, 1080)},
      {120, QRect(12, 12, 1600, 900)},  // 12.5 is cut to 12
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseWindow::ScaledGeometry(QPoint(10, 10), QSize(1280, 720), c.dpi), c.expected)
        << "dpi " << c.dpi;
  }
}

// Only a stored 1 gives the dark frame; 0 and any other value give the light one, and with nothing
// stored there is no variant at all.
TEST(DesktopColorScheme, FrameFollowsTheStoredPreference) {
  EXPECT_EQ(morv::host::frameVariantFor(1u), FrameVariant::kDark);
  EXPECT_EQ(morv::host::frameVariantFor(0u), FrameVariant::kLight);
  EXPECT_EQ(morv::host::frameVariantFor(2u), FrameVariant::kLight);
  EXPECT_EQ(morv::host::frameVariantFor(std::nullopt), std::nullopt);
}

// argv[0] is skipped and each later argument becomes one entry, the empty one included, with its
// bytes unchanged.
TEST(EntryArguments, OneEntryPerArgumentAfterTheProgramName) {
  char program[] = "morvhost";
  char a[] = "a";
  char empty[] = "";
  char b[] = "b";
  char japanese[] = "\xe5\xba\x97";  // 店
  char* argv[] = {program, a, empty, b, japanese};
  EXPECT_EQ(morv::host::CollectEntryArguments(5, argv),
            (std::vector<std::string>{"a", "", "b", "\xe5\xba\x97"}));
}

class CountingWindow : public BaseWindow {
 public:
  // Counts of the hook calls, read by the tests after OpenWindow.
  int created = 0;
  int destroyed = 0;
  // What OnWindowCreated returns, so a test can make the opening fail.
  bool result = true;

 protected:
  bool OnWindowCreated() override {
    ++created;
    return result;
  }
  void OnWindowDestroyed() override { ++destroyed; }
};

TEST(BaseWindow, OpenLeavesTheWindowHiddenUntilRevealed) {
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(QStringLiteral("morvhost"), QPoint(10, 10), QSize(320, 200)));
  EXPECT_EQ(window.created, 1);
  EXPECT_EQ(window.destroyed, 1) << "open begins by closing whatever was there";
  EXPECT_FALSE(window.nativeWindow()->isVisible());
  EXPECT_EQ(window.nativeWindow()->windowTitle(), QStringLiteral("morvhost"));
  // RevealWindow returns whether the window was already visible: false on the first call, which
  // shows it, and true on the second.
  EXPECT_FALSE(window.RevealWindow());
  EXPECT_TRUE(window.nativeWindow()->isVisible());
  EXPECT_TRUE(window.RevealWindow()) << "already visible";
}

// A false created hook is enough to make OpenWindow return false.
TEST(BaseWindow, OpenFailsWhenTheCreatedHookFails) {
  CountingWindow window;
  window.result = false;
  EXPECT_FALSE(window.OpenWindow(QStringLiteral("x"), QPoint(0, 0), QSize(100, 100)));
}

// The first resize happens while the window is hidden and the second after RevealWindow;
// processEvents delivers each resize before the child's size is read.
TEST(BaseWindow, EmbeddedChildFillsTheClientAreaAndFollowsResizes) {
  CountingWindow window;
  ASSERT_TRUE(window.OpenWindow(QStringLiteral("x"), QPoint(0, 0), QSize(300, 200)));
  auto* child = new QWidget;
  window.EmbedChildWindow(child);
  EXPECT_EQ(child->parentWidget(), window.nativeWindow());
  EXPECT_EQ(child->geometry(), window.ClientRectangle());
  window.nativeWindow()->resize(500, 400);
  QCoreApplication::processEvents();
  window.RevealWindow();
  window.nativeWindow()->resize(510, 410);
  QCoreApplication::processEvents();
  EXPECT_EQ(child->size(), QSize(510, 410));
}

// The data folder doesn't exist, so the engine fails during the opening; the native window still
// exists afterwards but is never shown.
TEST(HostWindow, EngineThatCannotStartFailsTheOpening) {
  morv::host::EngineProject project("no-such-data-folder");
  morv::host::HostWindow window(project);
  EXPECT_FALSE(window.OpenWindow(QStringLiteral("morvhost"), QPoint(10, 10), QSize(1280, 720)));
  EXPECT_FALSE(window.nativeWindow()->isVisible());
}

}  // namespace
