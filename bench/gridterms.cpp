// The grid-map energy terms (fugdGrid: gh, gc with the sulfur map, ge, gb,
// gs) of the 1hpv ligand (tests/data/mol2/LIG_1HPV.mol2, converted, 70
// atoms) on maps over the box of the 1hpv receptor (pymol-data's 1hpv.pdb,
// 1 A around its atoms, 0.375 A steps: six maps of tens of megabytes),
// against the same on maps over the box of a three-atom receptor put at
// the corners and the middle of the ligand (1 A around those atoms, the
// smallest box that holds the ligand). The map values are smooth fields of
// both signs made here; what is timed does not depend on them. The time
// per ligand atom on the large maps over that on the small ones (goal: at
// most 1.3, the maps' size must not matter), with the ligand in one place
// and with the ligand moved over the box between evaluations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/gridenergy.h"
#include "engine/objects/build/objnames.h"
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"  // mkshva
#include "tests/sourcedir.h"

namespace {

using Point = std::array<double, 3>;

struct Box {
  int n[3];
  int start[3];
  double h;
  long long nodes() const { return static_cast<long long>(n[0]) * n[1] * n[2]; }
};

const char* const k1hpv = "/usr/share/pymol/data/tut/1hpv.pdb";
const char* const k1hpvPackage = "pymol-data";
const double kStep = 0.375;
const char* const kMaps[] = {"m_gh", "m_gc", "m_gl", "m_ge", "m_gb", "m_gs"};

// The box of step kStep that holds the points with pad around them.
Box boxOf(const std::vector<Point>& points, double pad) {
  Point lo = {1e30, 1e30, 1e30}, hi = {-1e30, -1e30, -1e30};
  for (const Point& p : points)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  Box b{};
  b.h = kStep;
  for (int k = 0; k < 3; ++k) {
    b.start[k] = static_cast<int>(std::floor((lo[k] - pad) / kStep));
    b.n[k] = static_cast<int>(std::ceil((hi[k] + pad) / kStep)) - b.start[k] + 1;
  }
  return b;
}

// The map variable name over the box, header as the map maker writes it,
// values a smooth field of both signs.
bool makeMap(const char* name, const Box& b, int seed) {
  int index = -1;
  if (!mkshva(name, WD_MAP, &index)) return false;
  S_VAMP* m = &sh->vamp[index];
  m->bytes = 1024 + 4 * b.nodes();
  m->fi = std::calloc(static_cast<size_t>(m->bytes), 1);
  if (!m->fi) return false;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  m->layers = 1;
  int32_t* w = static_cast<int32_t*>(m->fi);
  float* r = static_cast<float*>(m->fi);
  for (int k = 0; k < 3; ++k) {
    w[k] = b.n[k];
    w[4 + k] = b.start[k];
    w[7 + k] = b.n[k] - 1;
    r[10 + k] = static_cast<float>((b.n[k] - 1) * b.h);
    r[13 + k] = static_cast<float>(M_PI / 2);
    w[16 + k] = k + 1;
    r[25 + 4 * k] = static_cast<float>(b.h);
  }
  w[3] = 2;
  std::strncpy(reinterpret_cast<char*>(w + 56), name, 80);
  const double a = 0.3 + 0.1 * seed, c = 0.5 - 0.05 * seed;
  long long i = 0;
  for (int s = 0; s < b.n[2]; ++s)
    for (int y = 0; y < b.n[1]; ++y)
      for (int x = 0; x < b.n[0]; ++x, ++i) {
        const double px = (b.start[0] + x) * b.h, py = (b.start[1] + y) * b.h, pz = (b.start[2] + s) * b.h;
        m->grid[i] = static_cast<float>(2 * std::sin(a * px + 0.2 * py) * std::cos(c * pz - 0.1 * px) + 0.3);
      }
  return true;
}

bool makeMaps(const Box& b) {
  int seed = 0;
  for (const char* name : kMaps)
    if (!makeMap(name, b, seed++)) return false;
  return mkGrTerms(0) == 1;
}

std::vector<Point> receptorAtoms(const std::string& path) {
  std::vector<Point> out;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return out;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "ATOM  ", 6) && std::strncmp(line, "HETATM", 6)) continue;
    if (std::strlen(line) < 54) continue;
    char field[9] = {};
    Point p;
    for (int k = 0; k < 3; ++k) {
      std::memcpy(field, line + 30 + 8 * k, 8);
      p[k] = std::atof(field);
    }
    out.push_back(p);
  }
  std::fclose(f);
  return out;
}

S_OB* ligand = nullptr;
long long ligandAtoms = 0;
Point ligandLo{}, ligandHi{};
Box large{}, small{};

// Rigid shifts of the ligand that keep it inside the box, spread over it
// by a fixed sequence.
std::vector<Point> shiftsWithin(const Box& b, int n) {
  std::vector<Point> out;
  unsigned seed = 12345;
  for (int i = 0; i < n; ++i) {
    Point d;
    for (int k = 0; k < 3; ++k) {
      const double lo = b.start[k] * b.h - ligandLo[k], hi = (b.start[k] + b.n[k] - 1) * b.h - ligandHi[k];
      seed = seed * 1103515245u + 12345u;
      d[k] = hi > lo ? lo + (hi - lo) * ((seed >> 8) & 0xffff) / 65535.0 : 0;
    }
    out.push_back(d);
  }
  return out;
}

void moveLigand(const Point& d) {
  for (S_AT* a = obFirstAtom(ligand); a; a = a->next) a->x += d[0], a->y += d[1], a->z += d[2];
}

// range(0): the ligand where it is; range(1): moved to another place of
// the box before every evaluation (a docking run's poses), so that the
// nodes read are seldom in the processor's caches.
void grid(benchmark::State& state, const Box& b) {
  if (!makeMaps(b)) {
    state.SkipWithError("maps not made");
    return;
  }
  sh->cuob = ligand;
  const std::vector<Point> shifts = state.range(0) ? shiftsWithin(b, 256) : std::vector<Point>{{0, 0, 0}};
  Point at = {0, 0, 0};
  size_t k = 0;
  double e = 0;
  for (auto _ : state) {
    const Point& to = shifts[k++ % shifts.size()];
    moveLigand({to[0] - at[0], to[1] - at[1], to[2] - at[2]});
    at = to;
    e = fugdGrid(0);
    benchmark::DoNotOptimize(e);
  }
  moveLigand({-at[0], -at[1], -at[2]});
  state.counters["nodes"] = static_cast<double>(b.nodes());
  state.counters["energy"] = e;
}
void Grid1hpvMaps(benchmark::State& state) { grid(state, large); }
void GridThreeAtomMaps(benchmark::State& state) { grid(state, small); }
BENCHMARK(Grid1hpvMaps)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(GridThreeAtomMaps)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const std::string source = testsource::sourceDir();
  if (!vkbbench::startShell("gridterms")) return 1;
  vkbbench::silence(true);
  if (vknolb(1, 0)) return 1;
  vkbbench::requireData(k1hpv, k1hpvPackage);
  std::vector<Point> receptor = receptorAtoms(k1hpv);
  if (receptor.empty()) return 1;
  if (!vkbbench::run("read mol2 \"" + source + "/tests/data/mol2/LIG_1HPV.mol2\"\nconvert\n") || !sh->cuob) return 1;
  ligand = sh->cuob;
  if (!vkbbench::run("set charge " + std::string(obst(ligand)) + "//* 0.1\n")) return 1;
  std::vector<Point> atoms;
  for (S_AT* a = obFirstAtom(ligand); a; a = a->next)
    if (!isVirtual(a)) atoms.push_back({a->x, a->y, a->z});
  ligandAtoms = static_cast<long long>(atoms.size());
  // The three-atom receptor: the ligand's lower and upper corners and its
  // middle.
  Point lo = atoms[0], hi = atoms[0];
  for (const Point& p : atoms)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  ligandLo = lo, ligandHi = hi;
  const Point mid = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  large = boxOf(receptor, 1.0);
  small = boxOf({lo, hi, mid}, 1.0);
  for (int t : {TM_GH, TM_GC, TM_GE, TM_GB, TM_GS}) sh->terms[t].active = 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  const char* kinds[2] = {"fixed pose", "moving poses"};
  for (int m = 0; m < 2; ++m) {
    const std::string arg = "/" + std::to_string(m);
    const double perLarge = rep.time("Grid1hpvMaps" + arg) / static_cast<double>(ligandAtoms);
    const double perSmall = rep.time("GridThreeAtomMaps" + arg) / static_cast<double>(ligandAtoms);
    if (perLarge <= 0 || perSmall <= 0) continue;
    std::printf("\nfugdGrid per ligand atom, %s (%lld atoms, 6 maps): 1hpv maps %.1f ns (%lld nodes each), "
                "three-atom maps %.1f ns (%lld nodes each)\n",
                kinds[m], ligandAtoms, perLarge, large.nodes(), perSmall, small.nodes());
    std::printf("  %-44s %8.2f   (target <= 1.3)\n", "1hpv maps per atom over three-atom maps", perLarge / perSmall);
  }
  benchmark::Shutdown();
  return 0;
}
