// The Chemical and Map functions against their peers in the same run:
// Chemical of the 4,999 SMILES of rdkit-data's first_5K.smi through the
// command loop against the peer library's SmilesToMol loop (target: at
// least the peer's speed); Map(m cell) of a 128^3 P212121 cell from its
// 33-section quarter against numpy filling the same cell with gemmi's
// operators of the group (target: at least the peer's speed); and the
// 10 x 10 x 10 library of a scaffold with three R-groups through
// Chemical(enumerate ...) (target: at most 1 s).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "engine/shell/vars/varstore.h"  // mkshva

namespace {

const int kGrid = 128, kQuarter = kGrid / 4 + 1;
std::vector<std::string> smiles;
std::string home;
double peerMapSeconds = 0;

void OursChemical(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("X_b = Chemical(S_b)\n")) state.SkipWithError("Chemical failed");
  state.SetItemsProcessed(state.iterations() * int64_t(smiles.size()));
}
BENCHMARK(OursChemical)->Unit(benchmark::kMillisecond);

void PeerSmilesToMol(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& s : smiles) {
      try {
        std::unique_ptr<RDKit::RWMol> m(RDKit::SmilesToMol(s));
        benchmark::DoNotOptimize(m.get());
      } catch (const std::exception&) {
      }
    }
  state.SetItemsProcessed(state.iterations() * int64_t(smiles.size()));
}
BENCHMARK(PeerSmilesToMol)->Unit(benchmark::kMillisecond);

// The quarter map m_q: 128 columns (X) and rows (Y), 33 sections (Z),
// sampling 128 on every axis, group 19, random values.
bool makeQuarter() {
  int index = -1;
  if (mkshva("m_q", WD_MAP, &index) != 1 || index < 0) return false;
  S_VAMP* m = &sh->vamp[index];
  const long long n = 1024 + 4LL * kGrid * kGrid * kQuarter;
  m->fi = std::calloc(static_cast<size_t>(n), 1);
  if (!m->fi) return false;
  m->bytes = n;
  m->layers = 1;
  m->grid = reinterpret_cast<float*>(static_cast<char*>(m->fi) + 1024);
  int32_t* w = static_cast<int32_t*>(m->fi);
  w[0] = kGrid, w[1] = kGrid, w[2] = kQuarter, w[3] = 2;
  w[7] = w[8] = w[9] = kGrid;
  float* f = reinterpret_cast<float*>(w);
  f[10] = f[11] = f[12] = 60;
  f[13] = f[14] = f[15] = 90;
  w[16] = 1, w[17] = 2, w[18] = 3, w[22] = 19;
  std::mt19937 rng(5);
  std::normal_distribution<float> d;
  for (long long k = 0; k < 1LL * kGrid * kGrid * kQuarter; k++) m->grid[k] = d(rng);
  return true;
}

void OursMapCell(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("m_c = Map(m_q cell)\n")) state.SkipWithError("Map failed");
}
BENCHMARK(OursMapCell)->Unit(benchmark::kMillisecond)->Iterations(5);

// The peer's time per cell, measured by the child over five fills.
void PeerNumpyMapCell(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(peerMapSeconds);
}
BENCHMARK(PeerNumpyMapCell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void OursEnumeration1000(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("Lib = Chemical(enumerate Scaffold Ra Rb Rc)\n")) state.SkipWithError("enumeration failed");
  int type = 0;
  const S_VAPTAY* lib = static_cast<const S_VAPTAY*>(fnimnaValue("Lib", &type));
  if (type != WD_PARRAY || !lib || lib->size != 1000) state.SkipWithError("not 1000 molecules");
}
BENCHMARK(OursEnumeration1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// numpy over gemmi's operators: for each operator the source index of
// every cell point, the points inside the quarter summed and counted.
const char kPeer[] = R"(
import sys, time, numpy as np, gemmi
n, q = 128, 33
src = np.random.default_rng(5).standard_normal((q, n, n), dtype=np.float32)
ops = gemmi.SpaceGroup('P 21 21 21').operations()
def fill():
    total = np.zeros((n, n, n)); count = np.zeros((n, n, n))
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing='ij', sparse=True)
    for op in ops:
        r = np.array(op.rot) // gemmi.Op.DEN
        t = np.rint(np.array(op.tran) / gemmi.Op.DEN * n).astype(int)
        sx = (r[0][0] * x + t[0]) % n; sy = (r[1][1] * y + t[1]) % n; sz = (r[2][2] * z + t[2]) % n
        inside = np.broadcast_to(sz < q, (n, n, n))
        zz, yy, xx = np.broadcast_arrays(sz, sy, sx)
        total[inside] += src[zz[inside], yy[inside], xx[inside]]
        count += inside
    return np.where(count > 0, total / np.maximum(count, 1), 0).astype(np.float32)
fill()
t = time.perf_counter()
for _ in range(5): fill()
print((time.perf_counter() - t) / 5)
)";

double runPeer() {
  const std::string script = home + "/peer_map.py", out = home + "/peer_map.txt";
  std::ofstream(script) << kPeer;
  if (std::system(("/usr/bin/python3 " + script + " > " + out).c_str()) != 0) return 0;
  double s = 0;
  std::ifstream(out) >> s;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  smiles = readSmilesColumn(kFirst5K);
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  if (!vkbbench::startShell("chem_functions", &home)) return 1;
  vkbbench::silence(true);
  const std::string list = home + "/first5k.txt";
  {
    std::ofstream o(list);
    for (const std::string& s : smiles) o << s << "\n";
  }
  std::string setup = "read sarray \"" + list + "\" name=\"S_b\"\nScaffold = Chemical(\"[R1]c1cc([R2])cc([R3])c1\")\n";
  const char* const atoms[] = {"C", "N", "O", "F", "Cl", "Br", "I", "S", "P", "B"};
  for (int r = 1; r <= 3; r++) {
    setup += std::string("R") + "abc"[r - 1] + " = Chemical({";
    for (int k = 0; k < 10; k++) setup += std::string(k ? ", " : "") + "\"" + atoms[k] + "\"";
    setup += "})\n";
  }
  if (!vkbbench::run(setup) || !makeQuarter()) return 1;
  peerMapSeconds = runPeer();
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nAgainst the peers in the same run:\n");
  vkbbench::ratio(rep, "Chemical of 4,999 SMILES (peer / ours)", "PeerSmilesToMol", "OursChemical", ">= 1");
  std::printf("  Map(m cell) 128^3 P212121 (peer %.1f ms / ours %.1f ms) %8.2f   (target >= 1)\n",
              peerMapSeconds * 1e3, rep.time("OursMapCell/iterations:5") / 1e6,
              peerMapSeconds * 1e9 / rep.time("OursMapCell/iterations:5"));
  std::printf("  10 x 10 x 10 library: %.1f ms   (target <= 1000 ms)\n",
              rep.time("OursEnumeration1000/iterations:3") / 1e6);
  return 0;
}
