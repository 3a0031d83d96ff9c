// The rigid fit superd against the peer gemmi (superpose_positions, its
// header-only quaternion fit) on the same pairs: the three reference
// points of one connected mouse step, and the 22,194 atoms of 4JSV
// (python3-pdbfixer) against a turned and shifted copy. Both fits are
// checked once against the known motion; prints the peer's CPU time over
// ours (goal: at least 1; medians with --benchmark_repetitions).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gemmi/qcp.hpp>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/surface/superpose.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace {

using vkbbench::k4jsv;

// One set of pairs in both forms: ours as pointer lists, the peer's as
// positions. Everything is made before the timing starts.
struct Pairs {
  std::vector<double> a, b;         // x, y, z triples: fixed and moved
  std::vector<double*> pa, pb;
  std::vector<gemmi::Position> ga, gb;
  void finish() {
    const size_t n = a.size() / 3;
    for (size_t i = 0; i < n; i++) {
      pa.push_back(&a[3 * i]);
      pb.push_back(&b[3 * i]);
      ga.emplace_back(a[3 * i], a[3 * i + 1], a[3 * i + 2]);
      gb.emplace_back(b[3 * i], b[3 * i + 1], b[3 * i + 2]);
    }
  }
  int n() const { return static_cast<int>(pa.size()); }
};
Pairs step, protein;

// The motion applied to make the second list: a turn of 0.7 rad about
// (1, 2, 2) / 3 and a shift, row by row.
double motion[12];

void makeMotion() {
  const double u[3] = {1 / 3.0, 2 / 3.0, 2 / 3.0}, t = 0.7, c = std::cos(t), s = std::sin(t);
  const double shift[3] = {3.5, -1.25, 8};
  for (int r = 0; r < 3; r++) {
    for (int k = 0; k < 3; k++) {
      double m = (1 - c) * u[r] * u[k] + (r == k ? c : 0);
      if (r != k) {
        const int o = 3 - r - k;
        const double sign = ((r + 1) % 3 == k) ? -1 : 1;
        m += sign * s * u[o];
      }
      motion[4 * r + k] = m;
    }
    motion[4 * r + 3] = shift[r];
  }
}

void add(Pairs* p, double x, double y, double z) {
  p->a.insert(p->a.end(), {x, y, z});
  for (int r = 0; r < 3; r++)
    p->b.push_back(motion[4 * r] * x + motion[4 * r + 1] * y + motion[4 * r + 2] * z +
                   motion[4 * r + 3]);
}

// superd fits the second list onto the first: its matrix undoes motion.
bool checkOurs(Pairs& p) {
  double rm[16], dev = -1;
  if (!superd(p.pa.data(), p.pb.data(), nullptr, p.n(), rm, &dev)) return false;
  // rm applied to a moved point gives the fixed one.
  for (int i = 0; i < p.n(); i += p.n() / 3 + 1) {
    for (int r = 0; r < 3; r++) {
      const double* q = p.pb[i];
      const double v = rm[4 * r] * q[0] + rm[4 * r + 1] * q[1] + rm[4 * r + 2] * q[2] + rm[4 * r + 3];
      if (std::fabs(v - p.pa[i][r]) > 1e-6) return false;
    }
  }
  return dev < 1e-10;
}

bool checkPeer(Pairs& p) {
  gemmi::SupResult r = gemmi::superpose_positions(p.ga.data(), p.gb.data(), p.ga.size(), nullptr);
  gemmi::Position q = gemmi::Position(r.transform.apply(p.gb[0]));
  return r.rmsd < 1e-5 && q.dist(p.ga[0]) < 1e-6;
}

void OursStep(benchmark::State& state) {
  double rm[16], dev;
  for (auto _ : state) {
    benchmark::DoNotOptimize(superd(step.pa.data(), step.pb.data(), nullptr, step.n(), rm, &dev));
    benchmark::DoNotOptimize(rm[0]);
  }
}
BENCHMARK(OursStep)->Unit(benchmark::kMicrosecond);

void PeerStep(benchmark::State& state) {
  for (auto _ : state) {
    gemmi::SupResult r = gemmi::superpose_positions(step.ga.data(), step.gb.data(), 3, nullptr);
    benchmark::DoNotOptimize(r.transform.mat.a[0][0]);
  }
}
BENCHMARK(PeerStep)->Unit(benchmark::kMicrosecond);

void Ours4JSV(benchmark::State& state) {
  double rm[16], dev;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        superd(protein.pa.data(), protein.pb.data(), nullptr, protein.n(), rm, &dev));
    benchmark::DoNotOptimize(rm[0]);
  }
}
BENCHMARK(Ours4JSV)->Unit(benchmark::kMicrosecond);

void Peer4JSV(benchmark::State& state) {
  for (auto _ : state) {
    gemmi::SupResult r =
        gemmi::superpose_positions(protein.ga.data(), protein.gb.data(), protein.ga.size(), nullptr);
    benchmark::DoNotOptimize(r.transform.mat.a[0][0]);
  }
}
BENCHMARK(Peer4JSV)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  if (!vkbbench::startShell("fit", &home)) return 1;
  vkbbench::silence(true);
  makeMotion();
  // One connected mouse step: the unit reference points.
  add(&step, 1, 0, 0);
  add(&step, 0, 1, 0);
  add(&step, 0, 0, 1);
  step.finish();
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->firstObject) {
    std::fprintf(stderr, "cannot read %s\n", k4jsv);
    return 1;
  }
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) add(&protein, a->x, a->y, a->z);
  protein.finish();
  std::printf("pairs: %d and %d\n", step.n(), protein.n());
  if (!checkOurs(step) || !checkOurs(protein) || !checkPeer(step) || !checkPeer(protein)) {
    std::fprintf(stderr, "a fit missed the known motion\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);  // CPU time: the machine may be shared
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "3 pairs (one connected mouse step)", "PeerStep", "OursStep", ">= 1");
  vkbbench::ratio(rep, "4JSV (22,194 pairs)", "Peer4JSV", "Ours4JSV", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
