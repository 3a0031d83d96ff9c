// Speed of the COLLADA import: a generated document of 1,000,000 triangles
// (500,000 vertices, position and normal at offsets 0 and 1) read with
// read grob by the console (readGrobColladaDae end to end: the opener's
// load, the parse, the scene walk, the copy into the graphics object)
// against the peers on the same file, all run as child
// processes of one launcher in the same run. The peer is pycollada as its
// users run it: Collada(f), then the scene's bound triangle sets walked to
// their per-corner points and normals (numpy's fancy indexing, the
// library's own way); assimp-utils' `assimp info` is timed beside it.
// Goals: pycollada's wall time over ours at least 1, and our peak resident
// size at most pycollada's.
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
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kPycollada = "/usr/lib/python3/dist-packages/collada/__init__.py";
constexpr int kVertices = 500000, kTriangles = 1000000;

std::string home, document, script, walker, console;
vkbbench::Samples ours, assimp, pycollada;

// pycollada's read and walk; it prints the triangle count so that a run
// that read nothing shows.
constexpr const char* kWalker =
    "import sys\n"
    "import collada\n"
    "from collada.triangleset import BoundTriangleSet\n"
    "d = collada.Collada(sys.argv[1])\n"
    "n = 0\n"
    "for g in d.scene.objects('geometry'):\n"
    "    for p in g.primitives():\n"
    "        if isinstance(p, BoundTriangleSet):\n"
    "            corners = p.vertex[p.vertex_index]\n"
    "            normals = p.normal[p.normal_index]\n"
    "            n += len(p)\n"
    "sys.stdout.write('%d\\n' % n)\n";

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
  walker = home + "/walk.py";
  FILE* w = std::fopen(walker.c_str(), "w");
  if (!w) return false;
  std::fputs(kWalker, w);
  if (std::fclose(w) != 0) return false;
  FILE* s = std::fopen(script.c_str(), "w");
  if (!s) return false;
  std::fprintf(s, "l_info = no\nread grob \"%s\" name=\"g\"\n", document.c_str());
  return std::fclose(s) == 0 && writeDocument(document);
}

void OursReadGrob(benchmark::State& st) { vkbbench::timeChildRuns(st, {console, script}, ours); }
BENCHMARK(OursReadGrob)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PeerAssimpInfo(benchmark::State& st) { vkbbench::timeChildRuns(st, {kPeer, "info", document}, assimp); }
BENCHMARK(PeerAssimpInfo)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void PeerPycolladaWalk(benchmark::State& st) { vkbbench::timeChildRuns(st, {kPython, walker, document}, pycollada); }
BENCHMARK(PeerPycolladaWalk)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kPeer, "assimp-utils");
  vkbbench::requireData(kPycollada, "python3-collada");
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
  vkbbench::printSampleRow(30, "peer, pycollada read + walk", pycollada);
  vkbbench::printSampleRow(30, "assimp info", assimp);
  const double wall = vkbbench::median(ours.wall), peak = vkbbench::median(ours.peak);
  const double pyWall = vkbbench::median(pycollada.wall), pyPeak = vkbbench::median(pycollada.peak);
  const double assimpWall = vkbbench::median(assimp.wall), assimpPeak = vkbbench::median(assimp.peak);
  if (wall > 0 && peak > 0) {
    std::printf("  pycollada's wall time over ours %.2f (goal at least 1), our peak over pycollada's %.2f (goal at most 1)\n",
                pyWall / wall, peak / pyPeak);
    std::printf("  assimp's wall time over ours %.2f, our peak over assimp's %.2f\n", assimpWall / wall,
                peak / assimpPeak);
  }
  std::remove(document.c_str());
  std::remove(script.c_str());
  std::remove(walker.c_str());
  rmdir(home.c_str());
  benchmark::Shutdown();
  return 0;
}
