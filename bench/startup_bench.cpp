// Start-up: from process start to the first frame shown, for the real morvhost and for a bare Qt
// program showing one empty window. Each run starts the program on the X display given in DISPLAY
// (run it under xvfb-run), waits for the first Expose of a window that it maps, then ends it.
// Prints the median over the runs of each.
//
// Usage: startup_bench <morvhost> <bare_window> [runs]   (working directory: morvhost's folder)

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from fork to the first Expose of a newly mapped window; -1 on a time-out.
double timeToFirstFrame(xcb_connection_t* connection, xcb_window_t root, const char* program) {
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  double result = -1;
  std::vector<xcb_window_t> watched;
  while (Clock::now() - start < std::chrono::seconds(20) && result < 0) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (event == nullptr) {
      usleep(200);
      continue;
    }
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_MAP_NOTIFY) {
      // A top-level window appeared: watch it for its first paint.
      auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      const uint32_t mask = XCB_EVENT_MASK_EXPOSURE;
      xcb_change_window_attributes(connection, map->window, XCB_CW_EVENT_MASK, &mask);
      xcb_flush(connection);
      watched.push_back(map->window);
    } else if (type == XCB_EXPOSE || type == XCB_MAP_NOTIFY) {
      result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    free(event);
  }
  (void)root;
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  // Drain what the ended program left.
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
    free(event);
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
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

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
