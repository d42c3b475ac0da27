// Round trips of the Firestore backend against the local emulator, beside Google's Node client
// making the same two calls against the same emulator in the same run: one add of a store with a
// server timestamp, and one query of a store by its code. Each is timed 100 times, one round trip
// per repetition, so that the aggregates give the median of single round trips.
//
// Needs node and platform/cloud/peer's packages (`npm ci` there); it starts its own emulator on
// a free loopback port and stops it at the end.
#include "firestore_backend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using morv::cloud::DocumentBackend;
using morv::cloud::ServerTimestamp;

constexpr int kRoundTrips = 100;
const std::string kNode = MORV_NODE_EXECUTABLE;
const std::string kPeerDir = MORV_CLOUD_PEER_DIR;

// Runs `command` through the shell and returns what it printed; throws when it fails.
std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    throw std::runtime_error("cannot run: " + command);
  }
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) {
    out.append(buffer, n);
  }
  if (pclose(pipe.release()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
  return out;
}

std::string quoted(const std::string& text) {
  return "'" + text + "'";
}

// The emulator for this run: started in a fresh temporary folder, stopped when the object goes.
class Emulator {
 public:
  Emulator() {
    char dir[] = "/tmp/morv-firestore-bench-XXXXXX";
    if (!mkdtemp(dir)) {
      throw std::runtime_error("cannot make a temporary folder");
    }
    stateDir_ = dir;
    port_ = std::stoi(run(script("start")));
  }
  ~Emulator() {
    try {
      run(script("stop"));
      std::remove((stateDir_ + "/emulator.log").c_str());
      std::remove(stateDir_.c_str());
    } catch (const std::exception& error) {
      std::cerr << error.what() << '\n';
    }
  }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  int port() const { return port_; }

 private:
  std::string script(const std::string& command) const {
    return quoted(kNode) + " " + quoted(kPeerDir + "/emulator.js") + " " + command +
           " --state-dir " + quoted(stateDir_);
  }

  std::string stateDir_;
  int port_ = 0;
};

DocumentBackend* backend = nullptr;

void BM_FirestoreAddStore(benchmark::State& state) {
  for (auto _ : state) {
    backend->add("stores",
                 {{"name", "Store"}, {"code", "MRV-ADD0"}, {"createdAt", ServerTimestamp{}}});
  }
}
BENCHMARK(BM_FirestoreAddStore)
    ->Iterations(1)
    ->Repetitions(kRoundTrips)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FirestoreQueryByCode(benchmark::State& state) {
  for (auto _ : state) {
    if (backend->queryEqual("stores", "code", "MRV-BNCH", 1).size() != 1) {
      state.SkipWithError("the query did not find the store");
      break;
    }
  }
}
BENCHMARK(BM_FirestoreQueryByCode)
    ->Iterations(1)
    ->Repetitions(kRoundTrips)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  try {
    Emulator emulator;
    const std::string host = "127.0.0.1:" + std::to_string(emulator.port());
    setenv("FIRESTORE_EMULATOR_HOST", host.c_str(), 1);
    morv::cloud::AppOptions options;
    options.projectId = "morv-bench-ours";  // each client has a project of its own, alike in size
    auto firestore = morv::cloud::makeFirestoreBackend(options);
    backend = firestore.get();

    // The store to find, and a first call that opens the connection, as the Node client does.
    backend->add("stores",
                 {{"name", "Bench"}, {"code", "MRV-BNCH"}, {"createdAt", ServerTimestamp{}}});
    backend->queryEqual("stores", "code", "MRV-BNCH", 1);
    benchmark::RunSpecifiedBenchmarks();

    const std::string node =
        run(quoted(kNode) + " " + quoted(kPeerDir + "/bench.js") + " --port " +
            std::to_string(emulator.port()) + " --project morv-bench-node --count " +
            std::to_string(kRoundTrips));
    std::cout << "Google's Node client, same emulator, median of " << kRoundTrips
              << " round trips: " << node;
  } catch (const std::exception& error) {
    std::cerr << "firestore_bench: " << error.what() << '\n';
    benchmark::Shutdown();
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
