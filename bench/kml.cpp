// Speed of the KML reader: libkml-dev's polygons2d.kml (133 rings, one of
// 1,300 vertices) read with read grob by the console (the opener's load,
// the substring walk, the triangulation of every ring, the copy into the
// graphics object) against python3-lxml parsing the same file and counting
// its points and ring vertices (tools/scenes/kml_counts.py), both child
// processes of one launcher in the same run. Goal: ours under 10 s, and
// the peer's wall time over ours reported. Then the time per ring of
// generated documents of star-shaped rings of one size each (the
// empty-circle test up to 64 vertices, the leftmost-vertex ears above),
// console start-up subtracted.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/childruns.h"
#include "tests/sourcedir.h"

namespace {

constexpr const char* kPeer = "/usr/bin/python3";
constexpr const char* kFile = "/usr/share/doc/libkml-dev/examples/kml/polygons2d.kml";
const int kSizes[] = {4, 16, 32, 64, 65, 256, 1300, 5000};
constexpr int kVerticesPerDocument = 40000;

std::string home, console, counter, readScript, emptyScript;
std::vector<std::string> ringScripts;
vkbbench::Samples ours, peer, empty;
std::vector<vkbbench::Samples> rings(sizeof kSizes / sizeof kSizes[0]);

bool writeScript(const std::string& path, const std::string& file) {
  FILE* s = std::fopen(path.c_str(), "w");
  if (!s) return false;
  std::fprintf(s, "l_info = no\n");
  if (!file.empty()) std::fprintf(s, "read grob \"%s\" name=\"g\"\n", file.c_str());
  return std::fclose(s) == 0;
}

// Rings of n vertices (alternating radii, so non-convex), enough of them
// for kVerticesPerDocument vertices, each closed by its first tuple.
bool writeRings(const std::string& path, int n) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "<kml><Document>\n");
  const int count = kVerticesPerDocument / n > 0 ? kVerticesPerDocument / n : 1;
  for (int r = 0; r < count; r++) {
    const double cx = 8 + 0.01 * (r % 100), cy = 47 + 0.01 * (r / 100);
    std::fprintf(f, "<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>");
    for (int i = 0; i <= n; i++) {
      const double a = 2 * M_PI * (i % n) / n, rad = (i % n) % 2 ? 0.002 : 0.004;
      std::fprintf(f, "%.7f,%.7f,0 ", cx + rad * std::cos(a), cy + rad * std::sin(a));
    }
    std::fprintf(f, "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n");
  }
  std::fprintf(f, "</Document></kml>\n");
  return std::fclose(f) == 0;
}

bool prepare() {
  console = vkbbench::besideBench("../vkb");
  if (console.empty()) {
    std::fprintf(stderr, "the console is not built beside the benchmarks\n");
    return false;
  }
  counter = testsource::sourceDir() + "/tools/scenes/kml_counts.py";
  char folder[] = "/tmp/bench_kmlXXXXXX";
  if (!mkdtemp(folder)) return false;
  home = folder;
  readScript = home + "/read.vek";
  emptyScript = home + "/empty.vek";
  if (!writeScript(readScript, kFile) || !writeScript(emptyScript, "")) return false;
  for (int size : kSizes) {
    const std::string doc = home + "/rings" + std::to_string(size) + ".kml";
    const std::string script = home + "/rings" + std::to_string(size) + ".vek";
    if (!writeRings(doc, size) || !writeScript(script, doc)) return false;
    ringScripts.push_back(script);
  }
  return true;
}

void OursReadGrob(benchmark::State& st) { vkbbench::timeChildRuns(st, {console, readScript}, ours); }
BENCHMARK(OursReadGrob)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PeerLxmlCount(benchmark::State& st) { vkbbench::timeChildRuns(st, {kPeer, counter, kFile}, peer); }
BENCHMARK(PeerLxmlCount)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void ConsoleStart(benchmark::State& st) { vkbbench::timeChildRuns(st, {console, emptyScript}, empty); }
BENCHMARK(ConsoleStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void RingsOfOneSize(benchmark::State& st) {
  const int k = static_cast<int>(st.range(0));
  vkbbench::timeChildRuns(st, {console, ringScripts[k]}, rings[k]);
}
BENCHMARK(RingsOfOneSize)->DenseRange(0, sizeof kSizes / sizeof kSizes[0] - 1)->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFile, "libkml-dev");
  vkbbench::requireData("/usr/lib/python3/dist-packages/lxml/__init__.py", "python3-lxml");
  if (!vkbbench::startLauncher() || !prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vkbbench::stopLauncher();
  std::printf("\npolygons2d.kml, child processes, medians of 5 runs\n");
  vkbbench::printSampleHeading(30);
  vkbbench::printSampleRow(30, "ours, read grob (console)", ours);
  vkbbench::printSampleRow(30, "peer, lxml parse and count", peer);
  const double wall = vkbbench::median(ours.wall), peerWall = vkbbench::median(peer.wall);
  if (wall > 0)
    std::printf("  ours %.3f s (limit 10 s), the peer's wall time over ours %.2f\n", wall, peerWall / wall);
  const double start = vkbbench::median(empty.wall);
  std::printf("\nTime per ring, %d vertices a document, console start-up (%.3f s) subtracted\n",
              kVerticesPerDocument, start);
  for (size_t k = 0; k < rings.size(); k++) {
    if (rings[k].wall.empty()) continue;
    const int count = kVerticesPerDocument / kSizes[k] > 0 ? kVerticesPerDocument / kSizes[k] : 1;
    const double per = (vkbbench::median(rings[k].wall) - start) / count;
    std::printf("  %5d vertices: %10.1f us a ring (%d rings)\n", kSizes[k], 1e6 * per, count);
  }
  for (size_t k = 0; k < ringScripts.size(); k++) {
    std::remove(ringScripts[k].c_str());
    const std::string doc = home + "/rings" + std::to_string(kSizes[k]) + ".kml";
    std::remove(doc.c_str());
  }
  std::remove(readScript.c_str());
  std::remove(emptyScript.c_str());
  rmdir(home.c_str());
  benchmark::Shutdown();
  return 0;
}
