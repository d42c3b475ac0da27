// Start-up: from process start to the first frame shown, for the real morvhost and for a bare Qt
// program showing one empty window. Each run starts the program on the X display given in DISPLAY
// (run it under xvfb-run, whose screen is black), waits until the middle of its 1280 x 720 window
// at (10, 10) shows painted content, then ends it.
// Prints the median over the runs of each.
//
// Usage: startup_bench <morvhost> <bare_window> [runs]   (working directory: morvhost's folder)

#include <xcb/xcb.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The colour of one pixel of the screen.
uint32_t pixelAt(xcb_connection_t* connection, xcb_window_t root, int16_t x, int16_t y) {
  auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(connection, cookie, nullptr);
  if (reply == nullptr) {
    return 0;
  }
  uint32_t pixel = 0;
  const int length = xcb_get_image_data_length(reply);
  const uint8_t* data = xcb_get_image_data(reply);
  for (int i = 0; i < length && i < 4; ++i) {
    pixel |= static_cast<uint32_t>(data[i]) << (8 * i);
  }
  free(reply);
  return pixel & 0xffffff;
}

// Milliseconds from fork until the middle of the program's window shows painted content (the
// screen there is black until the first frame lands); -1 after 20 s.
double timeToFirstFrame(xcb_connection_t* connection, xcb_window_t root, const char* program) {
  const int16_t x = 10 + 640;
  const int16_t y = 10 + 360;
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  double result = -1;
  while (Clock::now() - start < std::chrono::seconds(20)) {
    if (pixelAt(connection, root, x, y) != 0) {
      result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    usleep(250);
  }
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  // Wait until the window is gone and the screen is black there again.
  while (pixelAt(connection, root, x, y) != 0) {
    usleep(1000);
  }
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <morvhost> <bare_window> [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 15;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

  for (const char* program : {argv[1], argv[2]}) {
    timeToFirstFrame(connection, screen->root, program);  // warm the file cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      times.push_back(timeToFirstFrame(connection, screen->root, program));
    }
    std::printf("%-40s median %.1f ms over %d starts (min %.1f, max %.1f)\n", program,
                median(times), runs, *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
  }
  xcb_disconnect(connection);
  return 0;
}
