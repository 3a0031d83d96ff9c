// Element-wise built-in functions through the dispatcher on an array of
// 1,000,000 reals: Abs, Log, Power(R 2.5), Mod(R 7.) and Tostring(R
// '%.3f'), each against a C++ loop of the same library call (snprintf for
// Tostring), as ratios in one run; the targets are at most 2 (Tostring 3).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio.h"
#include "engine/functions/objects/fusw.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace {

const int kN = 1000000;

// Function codes of the dispatcher's table.
enum { CODE_ABS = 0, CODE_LOG = 83, CODE_MOD = 93, CODE_POWER = 113, CODE_TOSTRING = 172 };

// Both sides work on the same numbers: input is the array handed to the dispatcher, values the
// copy read by the C++ loops. They are filled once and only read by the code here.
S_VADBAY* input = nullptr;
std::vector<double> values;

// Each benchmark calls this ahead of its timed loop, because a filter may leave any of them to run
// first. Once sh is set, later calls return at once. HOME and TMPDIR have to point to the new
// directory before createShell runs.
void startShell() {
  if (sh) return;
  char pattern[] = "/tmp/bench_elementwise_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  if (!createShell() || !vkit()) std::abort();
  sh->fpou = std::fopen("/dev/null", "w");
  input = mkbfdbay(kN);
  if (!input) std::abort();
  values.resize(kN);
  // The values run from 0.01 (i = 0) to 999 * 0.37 + 0.01 = 369.64 and repeat every 1000 elements.
  // They stay above zero, so Log and Power with exponent 2.5 give finite results.
  for (int i = 0; i < kN; i++) values[i] = input->pt[i] = (i % 1000) * 0.37 + 0.01;
}

// One call: function word, "(", the array, an optional second argument,
// ")". The result's scratch is given back after each call.
void runCall(benchmark::State& state, long code, const S_CMWD* second) {
  startShell();
  for (auto _ : state) {
    // The words are built afresh for each call, since the result is read back from w[0]. Five
    // slots are used without a second argument and all six with one.
    S_CMWD w[6] = {};
    int n = 0;
    w[n].type = WD_FUNCTION, w[n++].code = code;
    w[n].type = WD_ARITH, w[n++].code = AR_PAREN_OPEN;
    w[n].type = WD_RARRAYCONST, w[n++].value = input;
    if (second) w[n++] = *second;
    w[n].type = WD_ARITH, w[n++].code = AR_PAREN_CLOSE;
    w[n++].type = WD_INTCONST;
    // Linking waits until n is known. This also sets the links of the copied second argument,
    // which arrives with null ones.
    for (int i = 0; i < n; i++) {
      w[i].next = i + 1 < n ? &w[i + 1] : nullptr;
      w[i].prev = i > 0 ? &w[i - 1] : nullptr;
    }
    sh->functionWord = w;
    // The mark must be taken before the call and freed only after the result has been read;
    // otherwise each pass would leave another million-element result in scratch.
    char* mark = bsnew(0);
    if (vkfusw() != 1) state.SkipWithError("the call failed");
    benchmark::DoNotOptimize(w[0].value);
    bfree(mark);
  }
}

S_CMWD realWord(double v) {
  S_CMWD a = {};
  a.type = WD_REALCONST;
  a.real = v;
  return a;
}

// F is the lambda's own type, so the compiler can inline the library call into the loop. The
// output vector is allocated before timing starts.
template <typename F>
void runLoop(benchmark::State& state, F f) {
  startShell();
  std::vector<double> out(kN);
  for (auto _ : state) {
    for (int i = 0; i < kN; i++) out[i] = f(values[i]);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Abs(benchmark::State& s) { runCall(s, CODE_ABS, nullptr); }
void BM_Log(benchmark::State& s) { runCall(s, CODE_LOG, nullptr); }
void BM_Power(benchmark::State& s) {
  S_CMWD p = realWord(2.5);
  runCall(s, CODE_POWER, &p);
}
void BM_Mod(benchmark::State& s) {
  S_CMWD m = realWord(7.);
  runCall(s, CODE_MOD, &m);
}
void BM_Tostring(benchmark::State& s) {
  // The word holds only a pointer to format, and format only a pointer to text, so both must
  // outlive the call.
  static S_VAST format = {};
  static char text[] = "%.3f";
  format.vu = text;
  S_CMWD f = {};
  f.type = WD_STRCONST;
  f.value = &format;
  runCall(s, CODE_TOSTRING, &f);
}

void BM_Peer_Abs(benchmark::State& s) { runLoop(s, [](double x) { return std::fabs(x); }); }
void BM_Peer_Log(benchmark::State& s) { runLoop(s, [](double x) { return std::log(x); }); }
void BM_Peer_Power(benchmark::State& s) { runLoop(s, [](double x) { return std::pow(x, 2.5); }); }
void BM_Peer_Mod(benchmark::State& s) { runLoop(s, [](double x) { return std::fmod(x, 7.); }); }
// The strings in out keep their storage between passes. The longest text, "369.640", fits easily
// in buf.
void BM_Peer_Tostring(benchmark::State& s) {
  startShell();
  std::vector<std::string> out(kN);
  char buf[64];
  for (auto _ : s) {
    for (int i = 0; i < kN; i++) {
      std::snprintf(buf, sizeof buf, "%.3f", values[i]);
      out[i] = buf;
    }
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(BM_Peer_Abs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Abs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Log)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Log)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Power)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Power)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Mod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Tostring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tostring)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nEach function on 1,000,000 reals against a C++ loop of the same library call:\n");
  // "Abs" is looked up as BM_Abs and BM_Peer_Abs, so these names must match the registered
  // functions.
  for (const char* name : {"Abs", "Log", "Power", "Mod"})
    vkbbench::ratio(rep, std::string(name) + " / C++ loop", std::string("BM_") + name,
                    std::string("BM_Peer_") + name, "<= 2");
  vkbbench::ratio(rep, "Tostring / snprintf loop", "BM_Tostring", "BM_Peer_Tostring", "<= 3");
  benchmark::Shutdown();
  return 0;
}
