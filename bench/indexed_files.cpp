// The entry index of a large SD file against its peer, in one run on the
// same file with a warm cache: buildIndex of a ~210 MB SD file (bzr.sdf of
// rdkit-data repeated, written once into a temporary folder) against a
// Python loop of mmap.find over b"\n$$$$" (the peer's own clock around the
// loop). Both must count the same entries. Target: at least the peer's
// speed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/eval/kivfindex.h"
#include "bench/benchdata.h"
#include "bench/ratio.h"

namespace {

// main writes the large SD file and the peer's Python script into a temporary folder, and both
// benchmarks read that one file. Each benchmark leaves its entry count in a global, and main
// compares the two after printing the ratio. The paths must be set before writeData and writePeer
// run, and fileBytes is final only once writeData returns.
const long long kBytes = 210LL << 20;
std::string home, sdf, peerScript;
long long fileBytes = 0;
// The starting values differ, so two counts that were never set cannot pass as equal.
int oursEntries = -1, peerEntries = -2;

bool writeData() {
  std::ifstream in(vkbbench::kBzrSdf, std::ios::binary);
  std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty source would add 0 bytes per pass and the loop below would never reach kBytes.
  if (one.empty()) return false;
  FILE* f = std::fopen(sdf.c_str(), "wb");
  if (!f) return false;
  while (fileBytes < kBytes) fileBytes += static_cast<long long>(std::fwrite(one.data(), 1, one.size(), f));
  return std::fclose(f) == 0;
}

bool writePeer() {
  std::ofstream out(peerScript);
  // The peer's clock starts after the file is mapped, so interpreter start-up is not in its time.
  // The separator is five bytes long, hence the step p + 5: the search resumes right behind each
  // match.
  out << "import mmap, sys, time\n"
         "with open(sys.argv[1], 'rb') as f:\n"
         "    m = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)\n"
         "    t = time.perf_counter()\n"
         "    n = 0\n"
         "    p = m.find(b'\\n$$$$')\n"
         "    while p >= 0:\n"
         "        n += 1\n"
         "        p = m.find(b'\\n$$$$', p + 5)\n"
         "    t = time.perf_counter() - t\n"
         "    m.close()\n"
         "print('ENTRIES %d' % n)\n"
         "print('SECONDS %f' % t)\n";
  return static_cast<bool>(out);
}

void OursSdIndex(benchmark::State& state) {
  FILE* f = std::fopen(sdf.c_str(), "rb");
  if (!f) {
    state.SkipWithError("the SD file cannot be opened");
    return;
  }
  for (auto _ : state) {
    // A new index for each pass, so each one is built from nothing. The file was opened before the
    // loop and its opening is not timed.
    KivFindex index;
    if (!index.buildIndex(FileFormatSdf, f, nullptr, -1)) state.SkipWithError("buildIndex failed");
    oursEntries = index.count();
  }
  std::fclose(f);
  state.counters["entries"] = oursEntries;
  // The rate counter multiplies this per-pass value by the iterations and divides by the time:
  // 0.22 GB in 100 ms gives 2.2 GB/s.
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(fileBytes) / 1e9,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
// UseRealTime and Iterations extend the name to "OursSdIndex/iterations:5/real_time", the key that
// main uses for the ratio and the count check.
BENCHMARK(OursSdIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void PeerMmapFind(benchmark::State& state) {
  // sscanf leaves peerEntries alone on a line that does not start with ENTRIES, so the SECONDS
  // line cannot disturb the count.
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " " + sdf, "the peer needs python3",
                     [](const char* line) { std::sscanf(line, "ENTRIES %d", &peerEntries); });
  state.counters["entries"] = peerEntries;
  state.counters["GB/s"] = benchmark::Counter(static_cast<double>(fileBytes) / 1e9,
                                              benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PeerMmapFind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::kBzrSdf, "rdkit-data");
  char dir[] = "/tmp/vkb_indexed_files_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  home = dir;
  sdf = home + "/big.sdf";
  peerScript = home + "/peer.py";
  if (!writeData() || !writePeer()) {
    std::fprintf(stderr, "the files could not be written into %s\n", dir);
    return 1;
  }
  std::printf("SD file: %lld bytes\n", fileBytes);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "SD entry index (mmap.find loop)", "PeerMmapFind/iterations:5/manual_time",
                  "OursSdIndex/iterations:5/real_time", ">= 1");
  int status = 0;
  // The counts are compared only when both benchmarks have a time, so a run filtered down to one
  // of them is not reported as a mismatch.
  if (rep.time("OursSdIndex/iterations:5/real_time") > 0 &&
      rep.time("PeerMmapFind/iterations:5/manual_time") > 0 && oursEntries != peerEntries) {
    std::fprintf(stderr, "entries differ: ours %d, peer %d\n", oursEntries, peerEntries);
    status = 1;
  }
  std::remove(sdf.c_str());
  std::remove(peerScript.c_str());
  // rmdir removes only an empty folder, so both files have to go first.
  rmdir(dir);
  return status;
}
