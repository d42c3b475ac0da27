// Start-up: from process start to the first frame shown, for the real morvhost on an empty profile,
// for the fair floor (setup_screen_floor: the setup screen's texts as plain labels in the same
// fonts) and for a bare Qt window. The three are started in turn, round after round, so that a
// change in the machine's load falls on all of them alike.
//
// Each start runs the program on the X display given in DISPLAY (run it under xvfb-run or on an
// Xvfb of its own, whose screen is black), with XDG_DATA_HOME and XDG_CONFIG_HOME on a fresh empty
// folder, and waits until the middle of its 1280 x 720 window at (10, 10) shows painted content.
// Then it reads the peak resident size (VmHWM) from /proc, waits `settle` ms, reads the peak again
// (work done right after the first frame counts too) and kills the program; the CPU time is what
// all its threads used up to then, those that had ended included.
//
// Prints each program's medians and the ratios to the floor and to the bare window.
//
// Usage: startup_bench <morvhost> <floor> <bare window> [runs] [settle ms]

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Start {
  double milliseconds = -1;    // -1: no frame within 20 s
  double cpuMilliseconds = 0;  // up to the end of the settle time
  double peakMegabytes = 0;    // after the settle time
  double peakAtFrameMegabytes = 0;
};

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

// VmHWM of the process, in MB.
double peakResidentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::istringstream fields(line.substr(6));
      double kilobytes = 0;
      fields >> kilobytes;
      return kilobytes / 1024.0;
    }
  }
  return 0;
}

Start startOnce(xcb_connection_t* connection, xcb_window_t root, const char* program,
                const std::filesystem::path& profile, int settleMilliseconds) {
  const int16_t x = 10 + 640;
  const int16_t y = 10 + 360;
  std::filesystem::remove_all(profile);
  std::filesystem::create_directories(profile / "data");
  std::filesystem::create_directories(profile / "config");

  Start result;
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", (profile / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (profile / "config").c_str(), 1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  while (Clock::now() - start < std::chrono::seconds(20)) {
    if (pixelAt(connection, root, x, y) != 0) {
      result.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      result.peakAtFrameMegabytes = peakResidentMegabytes(child);
      break;
    }
    usleep(250);
  }
  if (result.milliseconds >= 0) {
    usleep(static_cast<useconds_t>(settleMilliseconds) * 1000);
    result.peakMegabytes = peakResidentMegabytes(child);
  }
  kill(child, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  auto milliseconds = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  result.cpuMilliseconds = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
  // Wait until the window is gone and the screen is black there again.
  while (pixelAt(connection, root, x, y) != 0) {
    usleep(1000);
  }
  return result;
}

double median(std::vector<double> values) {
  if (values.empty()) {
    return -1;
  }
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Series {
  const char* name;
  const char* program;
  std::vector<Start> starts;

  std::vector<double> column(double Start::*field) const {
    std::vector<double> values;
    for (const Start& start : starts) {
      if (start.milliseconds >= 0) {
        values.push_back(start.*field);
      }
    }
    return values;
  }
  double medianOf(double Start::*field) const { return median(column(field)); }
  int failures() const {
    return static_cast<int>(std::count_if(starts.begin(), starts.end(),
                                          [](const Start& s) { return s.milliseconds < 0; }));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <morvhost> <floor> <bare window> [runs] [settle ms]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 4 ? std::atoi(argv[4]) : 31;
  const int settle = argc > 5 ? std::atoi(argv[5]) : 300;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

  char folder[] = "/tmp/morv_startup_bench_XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::filesystem::path profile = std::filesystem::path(folder) / "profile";

  std::array<Series, 3> series{{{"morvhost", argv[1], {}},
                                {"floor (setup screen texts)", argv[2], {}},
                                {"bare window", argv[3], {}}}};
  for (Series& each : series) {
    startOnce(connection, screen->root, each.program, profile, 0);  // warm the file cache
  }
  for (int round = 0; round < runs; ++round) {
    // Each takes every place in the order in turn.
    for (std::size_t i = 0; i < series.size(); ++i) {
      Series& each = series[(i + static_cast<std::size_t>(round)) % series.size()];
      each.starts.push_back(startOnce(connection, screen->root, each.program, profile, settle));
    }
  }
  std::filesystem::remove_all(folder);
  xcb_disconnect(connection);

  std::printf(
      "%d rounds; time from fork to the first frame; CPU time and peak resident size %d ms later "
      "(peak at the first frame)\n",
      runs, settle);
  for (const Series& each : series) {
    const std::vector<double> times = each.column(&Start::milliseconds);
    std::printf(
        "%-28s median %7.1f ms (min %6.1f, max %6.1f)  CPU %6.1f ms  peak RSS %5.1f MB "
        "(%5.1f MB)%s\n",
        each.name, median(times),
        times.empty() ? -1 : *std::min_element(times.begin(), times.end()),
        times.empty() ? -1 : *std::max_element(times.begin(), times.end()),
        each.medianOf(&Start::cpuMilliseconds), each.medianOf(&Start::peakMegabytes),
        each.medianOf(&Start::peakAtFrameMegabytes),
        each.failures() > 0 ? "  SOME STARTS SHOWED NO FRAME" : "");
  }
  const Series& host = series[0];
  const Series& floor = series[1];
  const Series& bare = series[2];
  auto ratio = [](const Series& a, const Series& b, double Start::*field) {
    return a.medianOf(field) / b.medianOf(field);
  };
  std::printf("morvhost / floor:        time %.3fx  CPU %.3fx  peak RSS %.3fx\n",
              ratio(host, floor, &Start::milliseconds), ratio(host, floor, &Start::cpuMilliseconds),
              ratio(host, floor, &Start::peakMegabytes));
  std::printf("morvhost / bare window:  time %.3fx  CPU %.3fx  peak RSS %.3fx\n",
              ratio(host, bare, &Start::milliseconds), ratio(host, bare, &Start::cpuMilliseconds),
              ratio(host, bare, &Start::peakMegabytes));
  std::printf("floor / bare window:     time %.3fx  CPU %.3fx  peak RSS %.3fx\n",
              ratio(floor, bare, &Start::milliseconds), ratio(floor, bare, &Start::cpuMilliseconds),
              ratio(floor, bare, &Start::peakMegabytes));
  return 0;
}
