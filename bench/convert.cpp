// The conversion of Cartesian objects and the two minimisers it leans on.
// (1) convert of 1ubi (tests/data/pdb) and of 4JSV (python3-pdbfixer), each
// into a new internal-coordinate object: the time per source atom of the
// larger over that of the smaller (goal at most 1.3). (2) newton1 on the
// 100-variable and cjgdmi on the 10,000-variable extended Rosenbrock
// function, through the minimisers' replaceable evaluation, against
// scipy's BFGS and CG on the same function with its analytic gradient
// (tools/forcefield/peer_rosenbrock.py, a child timing itself) in the same
// run: the peer's time per function-and-gradient evaluation over ours
// (goal at least 1). The minimisers count no iterations of their own, so
// the evaluation, which both sides count, is the unit; the peer's
// iterations and both totals are printed beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/minimize.h"
#include "engine/objects/model/fixvars.h"  // S_FEVA
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tests/sourcedir.h"

namespace {

std::string home;

using vkbbench::run;

using vkbbench::atomsOf;
using vkbbench::objectNamed;

// ---- convert

int smallAtoms = 0, largeAtoms = 0;

// One conversion of the object into "converted", timed per source atom;
// the new object is deleted outside the timing.
void convertPerAtom(benchmark::State& state, const char* source, int atoms) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    run(std::string("convert a_") + source + ". \"converted\"\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    S_OB* made = objectNamed("converted");
    if (!made) {
      state.SkipWithError("the conversion failed");
      return;
    }
    dtObject(made, KF_simple);
    state.SetIterationTime(seconds / atoms);
  }
  state.counters["atoms"] = atoms;
  state.counters["rmsd"] = settingReal("r_out", -1);
}

void ConvertSmall(benchmark::State& state) { convertPerAtom(state, "small", smallAtoms); }
BENCHMARK(ConvertSmall)->Unit(benchmark::kMicrosecond)->Iterations(5)->UseManualTime();

void ConvertLarge(benchmark::State& state) { convertPerAtom(state, "large", largeAtoms); }
BENCHMARK(ConvertLarge)->Unit(benchmark::kMicrosecond)->Iterations(2)->UseManualTime();

// ---- the extended Rosenbrock function

// The sum over the pairs (x[2i], x[2i+1]) of 100 (x[2i+1] - x[2i]^2)^2 +
// (1 - x[2i])^2 and its gradient; data counts the evaluations.
int rosenbrock(double* f, const double* x, double* g, int n, void* data) {
  ++*static_cast<long*>(data);
  double sum = 0;
  for (int i = 0; i + 1 < n; i += 2) {
    const double a = x[i], r = x[i + 1] - a * a, s = 1 - a;
    sum += 100 * r * r + s * s;
    g[i] = -400 * a * r - 2 * s;
    g[i + 1] = 200 * r;
  }
  *f = sum;
  return 1;
}

// The free-variable list the minimisers work on: n plain values, (-1.2, 1)
// in every pair.
struct Variables {
  std::vector<double> values, grads;
  std::vector<S_FEVA> feva;
  explicit Variables(int n) : values(n), grads(n), feva(n) {
    for (int k = 0; k < n; ++k) feva[k] = S_FEVA{&values[k], &grads[k], 1};
  }
  void reset() {
    for (size_t k = 0; k < values.size(); ++k) values[k] = k % 2 ? 1.0 : -1.2, grads[k] = 0;
    sh->vafe = feva.data();
    sh->nvafe = static_cast<int>(values.size());
    sh->vawt = 0;
  }
};

const double kTolGrad = 1e-5;
const int kMaxCalls = 1000000;

struct Outcome {
  long calls = 0;
  double f = 0, seconds = 0;
  int code = -1;
};
Outcome newtonRun, conjugateRun;

void OursNewton100(benchmark::State& state) {
  const int n = 100;
  Variables v(n);
  std::vector<double> block(static_cast<size_t>(n) * (n + 1) / 2 + 1 + 8 * n);
  double* w[8];
  for (int k = 0; k < 8; ++k) w[k] = block.data() + k * n;
  double* h = block.data() + 8 * n;
  for (auto _ : state) {
    long calls = 0;
    setMinEvaluator(rosenbrock, &calls);
    v.reset();
    double* x = w[0];
    double* g = w[1];
    for (int k = 0; k < n; ++k) x[k] = v.values[k];
    const auto t0 = std::chrono::steady_clock::now();
    double f = 0;
    rosenbrock(&f, x, g, n, &calls);
    sh->ncalls = 1;
    const int code = newton1(kTolGrad, -0.01, 10, f, n, x, g, w, h, kMaxCalls, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    setMinEvaluator(nullptr, nullptr);
    rosenbrock(&f, x, g, n, &calls);
    newtonRun = Outcome{calls - 1, f, seconds, code};
    state.SetIterationTime(seconds / newtonRun.calls);
  }
  sh->vafe = nullptr, sh->nvafe = 0;  // the list is the benchmark's, not the shell's
  state.counters["calls"] = static_cast<double>(newtonRun.calls);
}
BENCHMARK(OursNewton100)->Unit(benchmark::kMicrosecond)->Iterations(3)->UseManualTime();

void OursConjugate10000(benchmark::State& state) {
  const int n = 10000;
  Variables v(n);
  std::vector<double> work(6 * static_cast<size_t>(n));
  // cjgdmi reads its gradient tolerance from the shell; the conversions
  // keep the default.
  const double tolGrad = settingReal("tolGrad", 0.05);
  setSettingReal("tolGrad", kTolGrad);
  for (auto _ : state) {
    long calls = 0;
    setMinEvaluator(rosenbrock, &calls);
    v.reset();
    const auto t0 = std::chrono::steady_clock::now();
    sh->ncalls = 0;
    const int code = cjgdmi(0, work.data(), kMaxCalls);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    setMinEvaluator(nullptr, nullptr);
    double f = 0;
    std::vector<double> g(n);
    long after = 0;
    rosenbrock(&f, v.values.data(), g.data(), n, &after);
    conjugateRun = Outcome{calls, f, seconds, code};
    state.SetIterationTime(seconds / calls);
  }
  sh->vafe = nullptr, sh->nvafe = 0;
  setSettingReal("tolGrad", tolGrad);
  state.counters["calls"] = static_cast<double>(conjugateRun.calls);
}
BENCHMARK(OursConjugate10000)->Unit(benchmark::kMicrosecond)->Iterations(20)->UseManualTime();

struct PeerOutcome {
  double seconds = -1, f = 0;
  int nit = 0, nfev = 0;
};
PeerOutcome peerBfgs, peerCg;

// The peer's run, per evaluation; its own median of three timed runs.
void peerPerEvaluation(benchmark::State& state, const char* method, int n, PeerOutcome* out) {
  const std::string command = "env PATH=/usr/bin:/bin OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 /usr/bin/python3 '" +
                              testsource::sourceDir() + "/tools/forcefield/peer_rosenbrock.py' " + method + " " +
                              std::to_string(n) + " 3 2>&1";
  for (auto _ : state) {
    PeerOutcome o;
    o.seconds = vkbbench::peerSeconds(command, "peer-rosenbrock %lf", [&](const char* line) {
      std::sscanf(line, "peer-rosenbrock %*f %d %d %lf", &o.nit, &o.nfev, &o.f);
    });
    if (o.seconds < 0 || o.nfev < 1) {
      state.SkipWithError("no scipy peer (python3-scipy)");
      return;
    }
    *out = o;
    state.SetIterationTime(o.seconds / o.nfev);
  }
  state.counters["nfev"] = out->nfev;
  state.counters["nit"] = out->nit;
}

void PeerBfgs100(benchmark::State& state) { peerPerEvaluation(state, "BFGS", 100, &peerBfgs); }
BENCHMARK(PeerBfgs100)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();

void PeerCg10000(benchmark::State& state) { peerPerEvaluation(state, "CG", 10000, &peerCg); }
BENCHMARK(PeerCg10000)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();

bool readAs(const std::string& path, const char* name, int* atoms) {
  run("read pdb \"" + path + "\" name=\"" + name + "\" mute\n");
  S_OB* ob = objectNamed(name);
  if (!ob) return std::fprintf(stderr, "%s does not read\n", path.c_str()), false;
  *atoms = atomsOf(ob);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  if (std::system("/usr/bin/python3 -c 'import scipy.optimize' > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "python3 cannot import scipy: install python3-scipy\n");
    return 1;
  }
  if (!vkbbench::startShell("convert", &home)) return 1;
  vkbbench::silence(true);
  setSettingLogical("l_confirm", 0);
  if (!readAs(testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb", "small", &smallAtoms) ||
      !readAs(vkbbench::k4jsv, "large", &largeAtoms))
    return 1;
  std::printf("convert: 1ubi %d atoms, 4JSV %d atoms\n", smallAtoms, largeAtoms);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nRosenbrock, 100 variables: newton1 %ld evaluations (code %d, f %.3g, %.4f s), BFGS %d evaluations, "
              "%d iterations (f %.3g, %.4f s)\n",
              newtonRun.calls, newtonRun.code, newtonRun.f, newtonRun.seconds, peerBfgs.nfev, peerBfgs.nit, peerBfgs.f,
              peerBfgs.seconds);
  std::printf("Rosenbrock, 10,000 variables: cjgdmi %ld evaluations (code %d, f %.3g, %.4f s), CG %d evaluations, "
              "%d iterations (f %.3g, %.4f s)\n",
              conjugateRun.calls, conjugateRun.code, conjugateRun.f, conjugateRun.seconds, peerCg.nfev, peerCg.nit,
              peerCg.f, peerCg.seconds);
  std::printf("convert, time per atom of 4JSV over 1ubi (goal: at most 1.3):\n");
  vkbbench::ratio(rep, "4JSV over 1ubi, per atom", "ConvertLarge/iterations:2/manual_time",
                  "ConvertSmall/iterations:5/manual_time", "<= 1.3");
  std::printf("The peer's time per evaluation over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "scipy BFGS over newton1, 100 variables", "PeerBfgs100/iterations:1/manual_time",
                  "OursNewton100/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "scipy CG over cjgdmi, 10,000 variables", "PeerCg10000/iterations:1/manual_time",
                  "OursConjugate10000/iterations:20/manual_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
