// Speed of the graphics-object file readers against the peer's importer
// (`assimp info FILE`, assimp-utils) in the same run: a generated
// 1,000,000-triangle OBJ (a 1001 x 501 grid), plain (vertices and faces)
// and with groups (100 groups of 10,000 triangles, a material each, normals
// per vertex). Goals: the peer's time over ours at least 1; ours at most
// 3 s plain, 5 s with groups. Nothing here fails a build.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/grob/wavefront.h"

namespace {

constexpr int kColumns = 1001, kRows = 501;  // 2 x 1000 x 500 = 1,000,000 triangles
constexpr int kGroups = 100;

std::string home;
bool havePeer = false;

// Writes the grid as OBJ: with groups, a group and material every
// 10,000 triangles and a normal per vertex named in every corner.
std::string gridFile(const char* name, bool groups) {
  std::string path = home + "/" + name;
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return std::string();
  for (int r = 0; r < kRows; r++)
    for (int c = 0; c < kColumns; c++) std::fprintf(f, "v %g %g %g\n", c * 0.01, r * 0.01, 0.001 * ((c * 7 + r * 3) % 11));
  if (groups)
    for (int i = 0; i < kRows * kColumns; i++) std::fprintf(f, "vn 0 0 1\n");
  const int perGroup = 2 * (kColumns - 1) * (kRows - 1) / kGroups;
  int made = 0;
  for (int r = 0; r + 1 < kRows; r++)
    for (int c = 0; c + 1 < kColumns; c++) {
      int a = r * kColumns + c + 1, b = a + 1, d = a + kColumns, e = d + 1;
      for (int k = 0; k < 2; k++, made++) {
        if (groups && made % perGroup == 0) std::fprintf(f, "g part%d\nusemtl m%d\n", made / perGroup, made / perGroup);
        int x = k ? e : b, y = k ? d : e;
        if (groups)
          std::fprintf(f, "f %d//%d %d//%d %d//%d\n", a, a, x, x, y, y);
        else
          std::fprintf(f, "f %d %d %d\n", a, x, y);
      }
    }
  std::fclose(f);
  return path;
}

const std::string& plainFile() {
  static std::string p = gridFile("grid.obj", false);
  return p;
}
const std::string& groupFile() {
  static std::string p = gridFile("groups.obj", true);
  return p;
}

int trianglesRead = 0;

void readOurs(benchmark::State& st, const std::string& path) {
  for (auto _ : st) {
    S_VAGROB* g = NEW0(S_VAGROB);
    if (!g || !readGrobWavefront(0, g, path.c_str())) {
      st.SkipWithError("the read failed");
      return;
    }
    trianglesRead = g->ntr;
    freeGrob(g);
    free(g);
  }
  st.counters["triangles"] = trianglesRead;
}

void readPeer(benchmark::State& st, const std::string& path) {
  if (!havePeer) {
    st.SkipWithError("assimp info is not installed (package assimp-utils)");
    return;
  }
  const std::string command = "assimp info '" + path + "' >/dev/null 2>&1";
  for (auto _ : st)
    if (std::system(command.c_str()) != 0) {
      st.SkipWithError("assimp info failed");
      return;
    }
}

void OursPlain(benchmark::State& st) { readOurs(st, plainFile()); }
void PeerPlain(benchmark::State& st) { readPeer(st, plainFile()); }
void OursGroups(benchmark::State& st) { readOurs(st, groupFile()); }
void PeerGroups(benchmark::State& st) { readPeer(st, groupFile()); }
BENCHMARK(OursPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerPlain)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursGroups)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerGroups)->Unit(benchmark::kMillisecond)->Iterations(3);

// ==== OFF (offtext) ====
// The OFF reader's row: a 1,000,000-triangle OFF file read by us against
// the peer, goal at most 2 s. Its runs and ratio line go here (they are in
// grobfiles_off.cpp for now).
// ==== end OFF ====

// Ours against its goal in seconds.
void goal(const vkbbench::RatioReporter& rep, const char* what, const char* run, double seconds) {
  double t = rep.time(run) * 1e-9;
  if (t > 0) std::printf("  %-44s %8.2f s   (goal <= %.0f s: %s)\n", what, t, seconds, t <= seconds ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!vkbbench::startShell("grobfiles", &home)) return 1;
  vkbbench::silence(true);
  havePeer = std::system("command -v assimp >/dev/null 2>&1") == 0;
  if (plainFile().empty() || groupFile().empty()) return 1;
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  vkbbench::ratio(rep, "1M-triangle OBJ, plain: the peer's time over ours", "PeerPlain/iterations:3",
                  "OursPlain/iterations:3", ">= 1");
  vkbbench::ratio(rep, "1M-triangle OBJ, groups: the peer's time over ours", "PeerGroups/iterations:3",
                  "OursGroups/iterations:3", ">= 1");
  goal(rep, "1M-triangle OBJ, plain", "OursPlain/iterations:3", 3);
  goal(rep, "1M-triangle OBJ, groups", "OursGroups/iterations:3", 5);
  return 0;
}
