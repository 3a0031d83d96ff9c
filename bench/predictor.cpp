// The secondary-structure predictor on a generated training file of 1000
// chains of 250 residues with a full reliability table (about 10 MB): one
// call for a 300-residue query alone, one with ten homologues of about 60 %
// identity (each call parses the whole file), and the parse alone. No
// Debian program runs this method, so the figures are CPU seconds against
// the targets: at most 2 s, 5 s and 0.3 s.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/commands/alignnum.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdtrain.h"

namespace {

// Measures PredatorEXT on a generated training file, for a query alone and with ten homologues,
// and the parse by itself. main writes the file into the shell's home and sets s_vekhome to that
// directory, then fills inputs with the query first and its homologues after it. The benchmarks
// only read these strings' addresses and lengths, so inputs must be complete before they run. One
// global generator supplies the file, the query and the homologues in that order.
const char kResidues[] = "ARNDCQEGHILKMFPSTWYV";
// The seed is fixed so that runs are comparable. An added or removed draw shifts all data
// generated after it.
std::mt19937 rng(20261229);

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

std::string randomChain(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += kResidues[rng() % 20];
  return s;
}

// States in runs of 3 to 12, as a real chain has them.
std::string randomStates(int n) {
  std::string s;
  while (static_cast<int>(s.size()) < n) s.append(3 + rng() % 10, "HEC"[rng() % 3]);
  // The last run can overshoot by up to 11 states (n - 1 present, 12 appended); the cut restores
  // exactly n, so the last run may be shorter than 3.
  return s.substr(0, static_cast<size_t>(n));
}

void numbersLine(FILE* f, int n, const std::function<double(int)>& v) {
  for (int i = 0; i < n; i++) std::fprintf(f, i ? " %.5g" : "%.5g", v(i));
  std::fputc('\n', f);
}

bool writeTraining(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int k = 0; k < 1000; k++)
    std::fprintf(f, "NM chain%d\nSQ %s\nSS %s\n", k, randomChain(250).c_str(), randomStates(250).c_str());
  std::fprintf(f, "END\n");
  for (int m = 0; m < 4; m++)
    for (int r = 0; r < 20; r++) numbersLine(f, 20, [&](int) { return 0.0005 + 0.01 * u(rng); });
  // The 260 rows form 13 planes of 20. The weight rises from 1.0 at plane 0 to 2.2 at plane 6 and
  // falls back to 1.0 at plane 12. For k = 67, plane 3 and row 7, column 7 is 0 and the others lie
  // between 1.6 and 3.2.
  for (int k = 0; k < 260; k++) {
    const int plane = k / 20, row = k % 20;
    const double weight = 1.0 + (6 - std::abs(plane - 6)) * 0.2;
    numbersLine(f, 20, [&](int c) { return c == row ? 0.0 : weight * (1.0 + u(rng)); });
  }
  numbersLine(f, 14, [](int i) { return 0.3 + 0.01 * i; });
  numbersLine(f, 14, [](int i) { return 0.35 + 0.01 * i; });
  // 78,125 entries of five bins per range cover the table's capacity.
  for (int e = 0; e < 78125; e++) {
    std::fprintf(f, "%s %.4f %.4f %.4f %.4f", e % 2 ? "RM" : "RS", u(rng), u(rng), u(rng), u(rng));
    // The seven base-5 digits of e, lowest first, pick the bins, so each combination occurs once
    // in the 5^7 entries. For e = 7 the digits are 2, 1, 0, 0, 0, 0, 0, giving 0.40 0.60, then
    // 0.20 0.40, then five times 0.00 0.20.
    for (int k = 0, code = e; k < 7; k++, code /= 5) std::fprintf(f, " %.2f %.2f", (code % 5) * 0.2, (code % 5) * 0.2 + 0.2);
    std::fputc('\n', f);
  }
  return std::fclose(f) == 0;
}

// A copy of s with about a third of its residues changed and a few gaps.
std::string homologue(const std::string& s) {
  std::string h;
  for (char c : s) {
    // One draw decides the residue's fate: 0-2 drops it, 3-34 redraws it (1 in 20 gives the same
    // letter again), 35-99 keeps it, and 98 or 99 also inserts a residue after it.
    unsigned r = rng() % 100;
    if (r < 3) continue;
    h += r < 35 ? kResidues[rng() % 20] : c;
    if (r > 97) h += kResidues[rng() % 20];
  }
  return h;
}

std::vector<std::string> inputs;

// Runs the first n strings of inputs, so n may not exceed its size. The buffers are built once,
// outside the timed span.
void predict(benchmark::State& state, int n) {
  std::vector<char*> texts, outs(static_cast<size_t>(n), nullptr);
  std::vector<S_VASE*> names(static_cast<size_t>(n), nullptr);
  std::vector<float*> none(static_cast<size_t>(n), nullptr);
  std::vector<int> lengths;
  for (int i = 0; i < n; i++) {
    texts.push_back(&inputs[static_cast<size_t>(i)][0]);
    lengths.push_back(static_cast<int>(inputs[static_cast<size_t>(i)].size()));
  }
  std::vector<char> out(inputs[0].size());
  std::vector<std::vector<float>> rows(4, std::vector<float>(inputs[0].size()));
  std::vector<float*> r[4];
  for (int k = 0; k < 4; k++) {
    r[k] = none;
    // Only entry 0, the query, gets output rows; the pointers of the other sequences stay null.
    r[k][0] = rows[static_cast<size_t>(k)].data();
  }
  outs[0] = out.data();
  for (auto _ : state) {
    const double start = cpuSeconds();
    if (!PredatorEXT(texts.data(), names.data(), outs.data(), r[0].data(), r[1].data(), r[2].data(), r[3].data(),
                     lengths.data(), n, 0, 0)) {
      state.SkipWithError("prediction failed");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
}

void Alone(benchmark::State& state) { predict(state, 1); }
// 11 is the query plus its ten homologues.
void TenHomologues(benchmark::State& state) { predict(state, 11); }

void Parse(benchmark::State& state) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    PrdCall call;
    MainAlloc(&call);
    DefaultCmd(call.cmd, 0);
    int ok = ReadTrainData(&call);
    // Released before ok is tested, so a failed read frees the call too; this also puts the
    // release inside the timed span.
    MainDealloc(&call);
    if (!ok) {
      state.SkipWithError("the training file did not read");
      return;
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
}

BENCHMARK(Alone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TenHomologues)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Parse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!vkbbench::startShell("predictor", &home)) return 1;
  vkbbench::silence(true);
  if (!writeTraining(home + "/vekdssp.dat")) return 1;
  if (!vkbbench::run("s_vekhome = \"" + home + "/\"\n")) return 1;
  inputs.push_back(randomChain(300));
  // Each homologue derives from the query itself, not from the previous homologue, so differences
  // do not accumulate.
  for (int i = 0; i < 10; i++) inputs.push_back(homologue(inputs[0]));
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nCPU seconds per call against the targets:\n");
  const struct {
    const char* label;
    const char* run;
    double target;
  } lines[] = {
      {"300 residues alone, parse included", "Alone/iterations:3/manual_time", 2.0},
      {"with ten homologues", "TenHomologues/iterations:2/manual_time", 5.0},
      {"parsing the 10 MB training file", "Parse/iterations:5/manual_time", 0.3},
  };
  // A benchmark without a positive time, such as one filtered out, prints no line. Nanoseconds
  // become seconds: 1.5e9 prints as 1.500.
  for (const auto& l : lines)
    if (double t = rep.time(l.run); t > 0) std::printf("  %-44s %8.3f s (target <= %.1f)\n", l.label, t / 1e9, l.target);
  benchmark::Shutdown();
  deleteShell();
  return 0;
}
