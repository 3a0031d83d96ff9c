// A line plot of 1,000,000 points written as an EPS file: the plot command
// through the command loop against gnuplot's postscript eps terminal
// drawing the same points (read as binary doubles) in the same run. The
// figure is gnuplot's time over the plot command's; the target is at
// least 1.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/vars/varstore.h"
#include "engine/util/vkalloc.h"

namespace {

const int kPoints = 1000000;
std::string home;

double xAt(int i) { return i * 1e-3; }
double yAt(int i) { return std::sin(i * 1e-4) + 0.1 * std::sin(i * 7e-3); }

// The real array variable name holding the values of f.
void fill(const char* name, double (*f)(int)) {
  int index = -1;
  if (!mkshva(name, WD_RARRAY, &index)) std::abort();
  S_VADBAY* a = &sh->vadbay[index];
  std::free(a->pt);
  a->pt = static_cast<double*>(std::malloc(sizeof(double) * kPoints));
  if (!a->pt) std::abort();
  a->size = kPoints;
  for (int i = 0; i < kPoints; i++) a->pt[i] = f(i);
}

void start() {
  if (sh) return;
  if (!vkbbench::startShell("plot", &home)) std::abort();
  vkbbench::silence(true);
  fill("R_bx", xAt);
  fill("R_by", yAt);
  // The same points for gnuplot, as x y pairs of doubles.
  FILE* f = std::fopen((home + "/points.bin").c_str(), "wb");
  if (!f) std::abort();
  for (int i = 0; i < kPoints; i++) {
    double xy[2] = {xAt(i), yAt(i)};
    std::fwrite(xy, sizeof xy, 1, f);
  }
  std::fclose(f);
}

long long fileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

void BM_Plot(benchmark::State& state) {
  start();
  const std::string script = "plot R_bx R_by \"" + home + "/vkb\"\n";
  for (auto _ : state) {
    if (oecmbf(msncpy(script.c_str(), -1), 0) != 1) std::abort();
    int errors = sh->errorCount;
    vkEnterLoop(0);
    if (sh->errorCount != errors) state.SkipWithError("the plot reported an error");
  }
  state.counters["bytes"] = static_cast<double>(fileSize(home + "/vkb.eps"));
}

void BM_Peer_Gnuplot(benchmark::State& state) {
  start();
  const std::string command = "cd '" + home +
                              "' && gnuplot -e \"set terminal postscript eps; set output 'gnu.eps'; "
                              "plot 'points.bin' binary format='%double%double' using 1:2 with lines\" "
                              ">/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("gnuplot failed");
  state.counters["bytes"] = static_cast<double>(fileSize(home + "/gnu.eps"));
}

BENCHMARK(BM_Plot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Peer_Gnuplot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nA line plot of 1,000,000 points to EPS, gnuplot's time over the plot command's:\n");
  vkbbench::ratio(rep, "gnuplot / plot", "BM_Peer_Gnuplot/real_time", "BM_Plot/real_time", ">= 1");
  benchmark::Shutdown();
  return 0;
}
