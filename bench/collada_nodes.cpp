// The node walk of the COLLADA import: documents of many small nodes read
// with read grob by the console (a child process, as a page's file would
// be read), 40,000 and 80,000 nodes of one triangle each, in two shapes:
// a flat visual scene (each node moved by a translate and instancing the
// one geometry) and a tree of groups of ten. Reading costs time in
// proportion to the document: the ratio of the two times of each shape is
// printed against a goal of at most 2.5.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/childruns.h"
#include "bench/ratio.h"

namespace {

std::string home, console;

std::string documentOf(const char* shape, int n) { return home + "/" + shape + std::to_string(n) + ".dae"; }
std::string scriptOf(const char* shape, int n) { return home + "/" + shape + std::to_string(n) + ".vek"; }

// Nodes [lo, hi) as groups of at most ten below one group each.
void writeTree(FILE* f, int lo, int hi) {
  if (hi - lo <= 1) {
    std::fprintf(f, "<node id=\"n%d\" name=\"n%d\"><instance_geometry url=\"#g\"/></node>\n", lo, lo);
    return;
  }
  const int step = (hi - lo + 9) / 10;
  std::fprintf(f, "<node id=\"t%d_%d\"><translate>1 0 0</translate>\n", lo, hi);
  for (int a = lo; a < hi; a += step) writeTree(f, a, a + step < hi ? a + step : hi);
  std::fputs("</node>\n", f);
}

bool writeDocument(const char* shape, int n) {
  FILE* f = std::fopen(documentOf(shape, n).c_str(), "w");
  if (!f) return false;
  std::fputs("<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\" "
             "xmlns=\"http://www.collada.org/2005/11/COLLADASchema\">\n<asset><unit meter=\"1\"/></asset>\n"
             "<library_geometries><geometry id=\"g\"><mesh><source id=\"p\"><float_array id=\"pa\" count=\"9\">"
             "0 0 0 1 0 0 0 1 0</float_array></source><vertices id=\"v\"><input semantic=\"POSITION\" "
             "source=\"#p\"/></vertices><triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" "
             "offset=\"0\"/><p>0 1 2</p></triangles></mesh></geometry></library_geometries>\n"
             "<library_visual_scenes><visual_scene id=\"s\">\n",
             f);
  if (std::string(shape) == "flat") {
    for (int i = 0; i < n; i++)
      std::fprintf(f, "<node id=\"n%d\" name=\"n%d\"><translate>%d 0 0</translate><instance_geometry url=\"#g\"/></node>\n",
                   i, i, i);
  } else {
    writeTree(f, 0, n);
  }
  std::fputs("</visual_scene></library_visual_scenes><scene><instance_visual_scene url=\"#s\"/></scene></COLLADA>\n", f);
  return std::fclose(f) == 0;
}

// The read is the script's last command: the console's status is its.
bool writeScript(const char* shape, int n) {
  FILE* s = std::fopen(scriptOf(shape, n).c_str(), "w");
  if (!s) return false;
  std::fprintf(s, "l_info = no\nread grob \"%s\" name=\"g\"\n", documentOf(shape, n).c_str());
  return std::fclose(s) == 0;
}

void time(benchmark::State& st, const char* shape) {
  const int n = static_cast<int>(st.range(0));
  for (auto _ : st) {
    const vkbbench::Child c = vkbbench::runChild({console, scriptOf(shape, n)});
    if (c.cpu < 0) {
      st.SkipWithError("the read failed");
      return;
    }
    st.SetIterationTime(c.wall);
  }
}

void Flat(benchmark::State& st) { time(st, "flat"); }
void Tree(benchmark::State& st) { time(st, "tree"); }
BENCHMARK(Flat)->Arg(40000)->Arg(80000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Tree)->Arg(40000)->Arg(80000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

bool prepare() {
  console = vkbbench::besideBench("../vkb");
  if (console.empty()) {
    std::fprintf(stderr, "the console is not built beside the benchmarks\n");
    return false;
  }
  char folder[] = "/tmp/bench_collada_nodesXXXXXX";
  if (!mkdtemp(folder)) return false;
  home = folder;
  for (const char* shape : {"flat", "tree"})
    for (int n : {40000, 80000})
      if (!writeDocument(shape, n) || !writeScript(shape, n)) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startLauncher() || !prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  vkbbench::stopLauncher();
  std::printf("\nTwice the nodes (linear: about 2):\n");
  vkbbench::ratio(rep, "flat scene, 80,000 over 40,000 nodes", "Flat/80000/iterations:3/manual_time",
                  "Flat/40000/iterations:3/manual_time", "<= 2.5");
  vkbbench::ratio(rep, "tree of tens, 80,000 over 40,000 nodes", "Tree/80000/iterations:3/manual_time",
                  "Tree/40000/iterations:3/manual_time", "<= 2.5");
  for (const char* shape : {"flat", "tree"})
    for (int n : {40000, 80000}) {
      std::remove(documentOf(shape, n).c_str());
      std::remove(scriptOf(shape, n).c_str());
    }
  rmdir(home.c_str());
  benchmark::Shutdown();
  return 0;
}
