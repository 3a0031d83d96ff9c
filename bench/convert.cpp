// The conversion of Cartesian objects and the two minimisers it leans on.
// (1) convert of 1ubi (tests/data/pdb) and of 4JSV (python3-pdbfixer), each
// into a new internal-coordinate object: the time per source atom of the
// larger over that of the smaller (goal at most 1.3). (2) newton1 on the
// 100-variable and cjgdmi on the 10,000-variable extended Rosenbrock
// function, through the minimisers' replaceable evaluation, against
// scipy's BFGS and CG on the same function with its analytic gradient
// (tools/forcefield/peer_rosenbrock.py, a child timing itself) in the same
// run: the peer's time to its final value over ours to the same value
// (goal at least 1), so that a minimiser that stops early cannot win. Ours
// run on to their own stopping test, never looser than the peer's; the
// evaluations and final values of both sides are printed beside it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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

// The peer's runs come first: their final values are the targets ours are
// timed to.
struct PeerOutcome {
  double seconds = -1, f = 0;
  int nit = 0, nfev = 0;
};
PeerOutcome peerBfgs, peerCg;

// The peer's run to its own final value; its own median of three timed
// runs.
void peerToItsMinimum(benchmark::State& state, const char* method, int n, PeerOutcome* out) {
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
    state.SetIterationTime(o.seconds);
  }
  state.counters["nfev"] = out->nfev;
  state.counters["nit"] = out->nit;
}

void PeerBfgs100(benchmark::State& state) { peerToItsMinimum(state, "BFGS", 100, &peerBfgs); }
BENCHMARK(PeerBfgs100)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void PeerCg10000(benchmark::State& state) { peerToItsMinimum(state, "CG", 10000, &peerCg); }
BENCHMARK(PeerCg10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// One of our runs: the evaluations, and when the value first came down to
// the target (the peer's final value).
struct Tracker {
  long calls = 0;
  double target = 0;
  long callsToTarget = 0;  // 0: not reached
  std::chrono::steady_clock::time_point start, reached;
};

// The sum over the pairs (x[2i], x[2i+1]) of 100 (x[2i+1] - x[2i]^2)^2 +
// (1 - x[2i])^2 and its gradient; data is the Tracker.
int rosenbrock(double* f, const double* x, double* g, int n, void* data) {
  Tracker& t = *static_cast<Tracker*>(data);
  ++t.calls;
  double sum = 0;
  for (int i = 0; i + 1 < n; i += 2) {
    const double a = x[i], r = x[i + 1] - a * a, s = 1 - a;
    sum += 100 * r * r + s * s;
    g[i] = -400 * a * r - 2 * s;
    g[i + 1] = 200 * r;
  }
  *f = sum;
  if (!t.callsToTarget && sum <= t.target) t.callsToTarget = t.calls, t.reached = std::chrono::steady_clock::now();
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

// The peer stops when its largest gradient component is below 1e-5; ours
// test the RMS gradient, which is below 1e-5 / sqrt(n) only when every
// component is below 1e-5: the same stopping test, never a looser one.
double tolGradOf(int n) { return 1e-5 / std::sqrt(static_cast<double>(n)); }
const int kMaxCalls = 1000000;

struct Outcome {
  long calls = 0, callsToTarget = 0;
  double f = 0, seconds = 0, secondsToTarget = 0;
  int code = -1;
};
Outcome newtonRun, conjugateRun;

// The outcome of a run that started at t.start and ended now at value f.
Outcome outcomeOf(const Tracker& t, double f, int code) {
  Outcome o;
  o.calls = t.calls, o.callsToTarget = t.callsToTarget, o.f = f, o.code = code;
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t.start).count();
  if (t.callsToTarget) o.secondsToTarget = std::chrono::duration<double>(t.reached - t.start).count();
  return o;
}

// The run's time to the peer's value, or the benchmark stopped when the
// peer did not run or ours never came down to its value.
bool timeToTarget(benchmark::State& state, const Outcome& o, const PeerOutcome& peer) {
  if (peer.nfev < 1) return state.SkipWithError("no peer value to reach"), false;
  if (!o.callsToTarget) return state.SkipWithError("the minimiser never reached the peer's value"), false;
  state.SetIterationTime(o.secondsToTarget);
  return true;
}

void OursNewton100(benchmark::State& state) {
  const int n = 100;
  Variables v(n);
  std::vector<double> block(static_cast<size_t>(n) * (n + 1) / 2 + 1 + 8 * n);
  double* w[8];
  for (int k = 0; k < 8; ++k) w[k] = block.data() + k * n;
  double* h = block.data() + 8 * n;
  for (auto _ : state) {
    Tracker t;
    t.target = peerBfgs.f;
    setMinEvaluator(rosenbrock, &t);
    v.reset();
    double* x = w[0];
    double* g = w[1];
    for (int k = 0; k < n; ++k) x[k] = v.values[k];
    t.start = std::chrono::steady_clock::now();
    double f = 0;
    rosenbrock(&f, x, g, n, &t);
    sh->ncalls = 1;
    const int code = newton1(tolGradOf(n), -0.01, 10, f, n, x, g, w, h, kMaxCalls, 0);
    newtonRun = outcomeOf(t, 0, code);
    setMinEvaluator(nullptr, nullptr);
    Tracker after;
    rosenbrock(&newtonRun.f, x, g, n, &after);
    if (!timeToTarget(state, newtonRun, peerBfgs)) break;
  }
  sh->vafe = nullptr, sh->nvafe = 0;  // the list is the benchmark's, not the shell's
  state.counters["calls"] = static_cast<double>(newtonRun.callsToTarget);
}
BENCHMARK(OursNewton100)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void OursConjugate10000(benchmark::State& state) {
  const int n = 10000;
  Variables v(n);
  std::vector<double> work(6 * static_cast<size_t>(n));
  // cjgdmi reads its gradient tolerance from the shell; the conversions
  // keep the default.
  const double tolGrad = settingReal("tolGrad", 0.05);
  setSettingReal("tolGrad", tolGradOf(n));
  for (auto _ : state) {
    Tracker t;
    t.target = peerCg.f;
    setMinEvaluator(rosenbrock, &t);
    v.reset();
    t.start = std::chrono::steady_clock::now();
    sh->ncalls = 0;
    const int code = cjgdmi(0, work.data(), kMaxCalls);
    conjugateRun = outcomeOf(t, 0, code);
    setMinEvaluator(nullptr, nullptr);
    std::vector<double> g(n);
    Tracker after;
    rosenbrock(&conjugateRun.f, v.values.data(), g.data(), n, &after);
    if (!timeToTarget(state, conjugateRun, peerCg)) break;
  }
  sh->vafe = nullptr, sh->nvafe = 0;
  setSettingReal("tolGrad", tolGrad);
  state.counters["calls"] = static_cast<double>(conjugateRun.callsToTarget);
}
BENCHMARK(OursConjugate10000)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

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
  const auto line = [](const char* what, const char* ours, const Outcome& o, const char* peer, const PeerOutcome& p) {
    std::printf("Rosenbrock, %s: %s reached the peer's f in %ld evaluations (%.4f s); it stopped after %ld (code %d, "
                "f %.3g, %.4f s); %s %d evaluations, %d iterations (f %.3g, %.4f s)\n",
                what, ours, o.callsToTarget, o.secondsToTarget, o.calls, o.code, o.f, o.seconds, peer, p.nfev, p.nit,
                p.f, p.seconds);
  };
  std::printf("\n");
  line("100 variables", "newton1", newtonRun, "BFGS", peerBfgs);
  line("10,000 variables", "cjgdmi", conjugateRun, "CG", peerCg);
  std::printf("convert, time per atom of 4JSV over 1ubi (goal: at most 1.3):\n");
  vkbbench::ratio(rep, "4JSV over 1ubi, per atom", "ConvertLarge/iterations:2/manual_time",
                  "ConvertSmall/iterations:5/manual_time", "<= 1.3");
  std::printf("The peer's time to its final f over ours to the same f (goal: at least 1):\n");
  vkbbench::ratio(rep, "scipy BFGS over newton1, 100 variables", "PeerBfgs100/iterations:1/manual_time",
                  "OursNewton100/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "scipy CG over cjgdmi, 10,000 variables", "PeerCg10000/iterations:1/manual_time",
                  "OursConjugate10000/iterations:20/manual_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
