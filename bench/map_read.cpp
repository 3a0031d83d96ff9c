// read map of a CCP4 map of about 36 MB against the peer as its users run
// it: bench_gemmi_peer (a program of its own over gemmi's headers, none of
// our code, beside this one) reading the same file and exiting. The map is
// made in the set-up from 4JSV of python3-pdbfixer by make map (the whole
// cell at 0.8 A) and written as a little-endian CCP4 file. The console vkb
// (beside the bench folder) runs as a child on a script that reads the map,
// another on an empty script; the children's wall and CPU times and peak
// resident sizes are compared (medians), and the console's peak is set
// against the map's own size. The in-process row times read map alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/childruns.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/projectfile/recmap.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace {

using vkbbench::Child;
using vkbbench::median;
using vkbbench::runChild;
using vkbbench::Samples;
using vkbbench::startLauncher;

std::string home, mapFile, peerProgram, console, scripts[2];
long long mapBytes = 0;

Samples peerRuns, quitRuns, readRuns;

void OursReadMap(benchmark::State& state) {
  const std::string command = "read map \"" + mapFile + "\" name=\"m_read\"";
  for (auto _ : state)
    if (!vkbbench::run(command)) state.SkipWithError("read map");
}
BENCHMARK(OursReadMap)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each round runs the peer and both scripts in turn, so load on the
// machine falls on all of them alike.
void EndToEndMap(benchmark::State& state) {
  if (console.empty() || peerProgram.empty()) {
    state.SkipWithError("the console vkb or bench_gemmi_peer is not built");
    return;
  }
  const int rounds = 15;
  for (auto _ : state) {
    double total = 0;
    for (int k = 0; k < rounds; k++) {
      Child peer = runChild({peerProgram, "map", mapFile});
      Child quit = runChild({console, scripts[0]});
      Child read = runChild({console, scripts[1]});
      if (peer.cpu < 0 || quit.cpu < 0 || read.cpu < 0) {
        state.SkipWithError("a child failed");
        return;
      }
      peerRuns.add(peer);
      quitRuns.add(quit);
      readRuns.add(read);
      total += read.wall;
    }
    state.SetIterationTime(total / rounds);
  }
}
BENCHMARK(EndToEndMap)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void endToEndLines() {
  if (readRuns.cpu.empty()) return;
  std::printf("\nEnd to end, medians of %zu rounds of child processes\n", readRuns.cpu.size());
  std::printf("  peer:  %s\n  input: %s (%.1f MB)\n", peerProgram.c_str(), mapFile.c_str(), mapBytes / 1048576.0);
  vkbbench::printSampleHeading(30);
  auto row = [](const std::string& what, const Samples& s) { vkbbench::printSampleRow(30, what, s); };
  row("peer, read map and exit", peerRuns);
  row("console, no read", quitRuns);
  row("console, read map and exit", readRuns);
  auto ratio = [](const char* what, double a, double b, const char* target) {
    if (a > 0 && b > 0) std::printf("  %-48s %8.2f   (target %s)\n", what, a / b, target);
  };
  ratio("read map and exit, peer over ours (wall)", median(peerRuns.wall), median(readRuns.wall), ">= 1");
  ratio("read map and exit, peer over ours (CPU)", median(peerRuns.cpu), median(readRuns.cpu), ">= 1");
  const double mapMb = mapBytes / 1048576.0;
  ratio("peak memory of the read over the map's size", median(readRuns.peak) - median(quitRuns.peak), mapMb,
        "<= 1.2");
  ratio("peak memory, ours over peer", median(readRuns.peak), median(peerRuns.peak), "informative");
}

uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24); }

// The map made from 4JSV, written by the engine as a big-endian image and
// turned here into the little-endian file most programs write.
bool makeMapFile() {
  if (!vkbbench::run(std::string("read pdb \"") + vkbbench::k4jsv + "\" mute") || !sh->cuob) return false;
  if (!vkbbench::run(std::string("make map a_") + sh->cuob->name + ". 0.8 name=\"m_made\"")) return false;
  int index = -1;
  if (fnimna("m_made", &index) != WD_MAP || index < 0) return false;
  std::string big = home + "/made_big.map";
  int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || !wrBinaryMap(fd, &sh->vamp[index]) || close(fd) != 0) return false;
  FILE* in = std::fopen(big.c_str(), "rb");
  if (!in) return false;
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(in);
  if (bytes.size() < MAP_HEADER) return false;
  auto swapAt = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    v = swap32(v);
    std::memcpy(&bytes[at], &v, 4);
  };
  for (int w = 1; w <= 256; w++)
    if (recmap::numericWord(w)) swapAt(4 * (w - 1));
  const unsigned char little[4] = {0x44, 0x41, 0, 0};
  std::memcpy(&bytes[4 * (recmap::kStampWord - 1)], little, 4);
  for (size_t at = MAP_HEADER; at + 4 <= bytes.size(); at += 4) swapAt(at);
  mapFile = home + "/4jsv.map";
  FILE* out = std::fopen(mapFile.c_str(), "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) return false;
  mapBytes = static_cast<long long>(bytes.size());
  std::remove(big.c_str());
  // The made map is not needed by the rows; a failure to drop it is not one.
  vkbbench::run("delete map m_made");
  return true;
}

bool prepareEndToEnd() {
  console = vkbbench::besideBench("../vkb");
  peerProgram = vkbbench::besideBench("bench_gemmi_peer");
  const std::string texts[2] = {"", "read map \"" + mapFile + "\" name=\"m_e2e\"\n"};
  for (int k = 0; k < 2; k++) {
    scripts[k] = home + "/e2e" + std::to_string(k) + ".vek";
    FILE* f = std::fopen(scripts[k].c_str(), "w");
    if (!f) return false;
    std::fputs(texts[k].c_str(), f);
    if (std::fclose(f) != 0) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!startLauncher()) return 1;
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  if (!vkbbench::startShell("map_read", &home)) return 1;
  vkbbench::silence(true);
  if (!makeMapFile() || !prepareEndToEnd()) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  endToEndLines();
  benchmark::Shutdown();
  deleteShell();
  vkbbench::stopLauncher();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
