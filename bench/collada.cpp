// Speed of the COLLADA import: a generated document of 1,000,000 triangles
// (500,000 vertices, position and normal at offsets 0 and 1) read with
// read grob by the console (readGrobColladaDae end to end: the opener's
// load, the parse, the scene walk, the copy into the graphics object)
// against assimp-utils' `assimp info` on the same file, both run as child
// processes of one launcher in the same run. Goals: the peer's wall time
// over ours at least 1, and our peak resident size at most the peer's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/benchdata.h"
#include "bench/childruns.h"

namespace {

constexpr const char* kPeer = "/usr/bin/assimp";
constexpr int kVertices = 500000, kTriangles = 1000000;

std::string home, document, script, console;
vkbbench::Samples ours, peer;

// Numbers written with three decimals: about 60 MB in all.
bool writeDocument(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-10, 10), direction(-1, 1);
  std::uniform_int_distribution<int> vertex(0, kVertices - 1);
  std::fprintf(f, "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\" "
                  "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\">\n<asset><unit meter=\"1\"/></asset>\n"
                  "<library_geometries><geometry id=\"g\"><mesh>\n");
  const char* names[2] = {"p", "n"};
  for (int s = 0; s < 2; s++) {
    std::fprintf(f, "<source id=\"%s\"><float_array id=\"%sa\" count=\"%d\">", names[s], names[s], 3 * kVertices);
    for (int i = 0; i < 3 * kVertices; i++) std::fprintf(f, "%.3f ", s ? direction(random) : coordinate(random));
    std::fprintf(f, "</float_array><technique_common><accessor source=\"#%sa\" count=\"%d\" stride=\"3\">"
                    "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/>"
                    "<param name=\"Z\" type=\"float\"/></accessor></technique_common></source>\n",
                 names[s], kVertices);
  }
  std::fprintf(f, "<vertices id=\"v\"><input semantic=\"POSITION\" source=\"#p\"/></vertices>\n"
                  "<triangles count=\"%d\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/>"
                  "<input semantic=\"NORMAL\" source=\"#n\" offset=\"1\"/><p>",
               kTriangles);
  for (int i = 0; i < 3 * kTriangles; i++) {
    const int v = vertex(random);
    std::fprintf(f, "%d %d ", v, v);
  }
  std::fprintf(f, "</p></triangles></mesh></geometry></library_geometries>\n<library_visual_scenes>"
                  "<visual_scene id=\"s\"><node id=\"n0\"><instance_geometry url=\"#g\"/></node></visual_scene>"
                  "</library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n");
  return std::fclose(f) == 0;
}

bool prepare() {
  console = vkbbench::besideBench("../vkb");
  if (console.empty()) {
    std::fprintf(stderr, "the console is not built beside the benchmarks\n");
    return false;
  }
  char folder[] = "/tmp/bench_colladaXXXXXX";
  if (!mkdtemp(folder)) return false;
  home = folder;
  document = home + "/big.dae";
  script = home + "/read.vek";
  FILE* s = std::fopen(script.c_str(), "w");
  if (!s) return false;
  std::fprintf(s, "l_info = no\nread grob \"%s\" name=\"g\"\n", document.c_str());
  return std::fclose(s) == 0 && writeDocument(document);
}

void time(benchmark::State& st, const std::vector<std::string>& argv, vkbbench::Samples& samples) {
  for (auto _ : st) {
    const vkbbench::Child c = vkbbench::runChild(argv);
    if (c.cpu < 0) {
      st.SkipWithError("the child failed");
      return;
    }
    samples.add(c);
    st.SetIterationTime(c.wall);
  }
}

void OursReadGrob(benchmark::State& st) { time(st, {console, script}, ours); }
BENCHMARK(OursReadGrob)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PeerAssimpInfo(benchmark::State& st) { time(st, {kPeer, "info", document}, peer); }
BENCHMARK(PeerAssimpInfo)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kPeer, "assimp-utils");
  // Before anything grows: the children's peak sizes start from the
  // launcher's.
  if (!vkbbench::startLauncher() || !prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  vkbbench::stopLauncher();
  std::printf("\nA document of %d triangles (%d vertices), child processes, medians of 5 runs\n", kTriangles,
              kVertices);
  vkbbench::printSampleHeading(30);
  vkbbench::printSampleRow(30, "ours, read grob (console)", ours);
  vkbbench::printSampleRow(30, "peer, assimp info", peer);
  const double wall = vkbbench::median(ours.wall), peerWall = vkbbench::median(peer.wall);
  const double peak = vkbbench::median(ours.peak), peerPeak = vkbbench::median(peer.peak);
  if (wall > 0 && peak > 0)
    std::printf("  peer's wall time over ours %.2f (goal at least 1), our peak over the peer's %.2f (goal at most 1)\n",
                peerWall / wall, peak / peerPeak);
  std::remove(document.c_str());
  std::remove(script.c_str());
  rmdir(home.c_str());
  benchmark::Shutdown();
  return 0;
}
