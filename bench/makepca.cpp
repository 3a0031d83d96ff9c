// make pca, make weight and find zdb ... center through the command loop:
// three components of 100,000 rows of 100 columns (three latent factors
// with a clear eigen-gap, plus noise) against scikit-learn's PCA(3,
// svd_solver='full').fit (python3-sklearn) timed inside its own process on
// the same rows in the same run; the triangular density of 5,000 rows of
// 10 columns (h = 100 over squared distances) against numpy's vectorised
// form; and 100 centres of 100,000 fingerprints of a ZDB file (goal: under
// 10 s, memory bounded by the chunk buffer). Prints the peer's time over
// ours (goal: at least 1) and the answers of both sides.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivvariant.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/indexed/zdb.h"

namespace {

using vkbbench::run;

// Filled by startShell in main; the writers and the find command build their paths from it.
std::string home;

// n rows of d columns: three seeded latent factors of spread 10, 5 and 3
// through fixed loadings, and noise of 0.5.
std::string writeRows(const char* name, int n, int d) {
  // The path doubles as the result: an empty string means failure, and main tests for it.
  std::string path = home + "/" + name + ".csv";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  // The fixed seed gives the same rows in every run on the same standard library.
  std::mt19937 gen(184);
  std::normal_distribution<double> g(0.0, 1.0);
  // Three rows of d loadings, one row per factor: with d = 100, factor 2 and column 5 are at 2 *
  // 100 + 5 = 205.
  std::vector<double> load(static_cast<size_t>(3 * d));
  for (double& v : load) v = g(gen);
  // The peers skip this line with skiprows=1, while make weight picks its columns by these names.
  for (int c = 0; c < d; c++) std::fprintf(f, "c%d%c", c, c == d - 1 ? '\n' : ',');
  for (int r = 0; r < n; r++) {
    // Braced initialisers are evaluated left to right, so the order of the three draws is fixed.
    double z[3] = {10 * g(gen), 5 * g(gen), 3 * g(gen)};
    for (int c = 0; c < d; c++) {
      double v = 0.5 * g(gen);
      for (int k = 0; k < 3; k++) v += z[k] * load[static_cast<size_t>(k * d + c)];
      // Both sides read this rounded text, so the rounding affects their answers alike.
      std::fprintf(f, "%.4f%c", v, c == d - 1 ? '\n' : ',');
    }
  }
  std::fclose(f);
  return path;
}

// n fingerprints of 1536 bits in 50 seeded families, as a ZDB file.
std::string writeFingerprints(int n) {
  std::string path = home + "/fp.zdb";
  TableEssence t;
  t.addColumn(new ColumnPack(RESS_INT4), KivString("id"));
  t.addColumn(new ColumnPack_Object(KV_LVector), KivString("fp"));
  OBinStream s;
  // The header goes into the same stream as the rows and is written out with the first chunk, so
  // it leads the file.
  if (!t.writeHeader(s)) return "";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::mt19937 gen(11);
  std::vector<KivBitSet> families;
  for (int k = 0; k < 50; k++) {
    KivBitSet b(1536);
    // Each bit is set with a chance of 1 in 8, about 192 of the 1536.
    for (int i = 0; i < 1536; i++)
      if (gen() % 8 == 0) b.setBit(i);
    families.push_back(b);
  }
  for (int r = 0; r < n; r++) {
    KivBitSet b = families[static_cast<size_t>(gen() % 50)];
    // At most 20 positions change, so two members of one family differ in at most 40 bits.
    for (int m = 0; m < 20; m++) b.setBit(static_cast<int>(gen() % 1536), gen() % 2 == 0);
    // The table object holds one row at a time: the column values are overwritten here and
    // writeRow appends them to the stream.
    t.columns[0]->value.i = r;
    t.columns[0]->hasValue = true;
    if (!static_cast<ColumnPack_Object*>(t.columns[1].get())->setValue(KivVariant(b)) || !t.writeRow(s)) return "";
    // Tested between rows, so a chunk ends on a whole row. The stream is emptied once it passes 4
    // MiB (4,194,304 bytes), which bounds the memory whatever n is.
    if (s.length() > (1 << 22)) {
      std::fwrite(s.data(), 1, static_cast<size_t>(s.length()), f);
      s = OBinStream();
    }
  }
  // Writes the rows gathered since the last full chunk.
  std::fwrite(s.data(), 1, static_cast<size_t>(s.length()), f);
  std::fclose(f);
  return path;
}

// A peer script's seconds and answer, timed inside its process.
double peerSeconds(const std::string& script, double* answer) {
  // The script stands between double quotes of the shell, so it must hold no double quote, dollar
  // sign or backquote; the Python strings use single quotes for this reason.
  std::string command = "env PATH=/usr/bin:/bin /usr/bin/python3 -c \"" + script + "\" 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  double seconds = -1;
  if (!p || std::fscanf(p, "%lf %lf", &seconds, answer) != 2) seconds = -1;
  // A non-zero exit status voids the time even when both numbers were read, so -1 covers a failed
  // start, unreadable output and a failed script.
  if (p && pclose(p) != 0) seconds = -1;
  return seconds;
}

// Set in main before the benchmarks run. The peers build their scripts inside their bodies because
// registration happens before main.
std::string pcaPath, weightPath;
double peerPca = 0, peerWeight = 0;

void OursPCA(benchmark::State& state) {
  for (auto _ : state)
    if (!run("make pca T 3\n")) state.SkipWithError("make pca failed");
}
// The iteration count and the kind of time become part of the name, here
// OursPCA/iterations:3/real_time, which main looks up; change both together.
BENCHMARK(OursPCA)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerPCA(benchmark::State& state) {
  // The clock runs around the fit alone, not the imports or the loading. The output is the seconds
  // and then the variance share of the three components together, in the order peerSeconds reads
  // them.
  const std::string script =
      "import time, numpy as np\n"
      "from sklearn.decomposition import PCA\n"
      "x=np.loadtxt('" + pcaPath + "',delimiter=',',skiprows=1)\n"
      "t=time.perf_counter(); p=PCA(3,svd_solver='full').fit(x); t=time.perf_counter()-t\n"
      "print(t, np.cumsum(p.explained_variance_ratio_)[-1])\n";
  for (auto _ : state) {
    double seconds = peerSeconds(script, &peerPca);
    if (seconds < 0) state.SkipWithError("the scikit-learn peer failed");
    // With manual time this is the only time the row gets, so starting Python does not count.
    state.SetIterationTime(seconds > 0 ? seconds : 0);
  }
}
BENCHMARK(PeerPCA)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void OursWeight(benchmark::State& state) {
  for (auto _ : state)
    if (!run("make weight W column={\"c0\" \"c1\" \"c2\" \"c3\" \"c4\" \"c5\" \"c6\" \"c7\" \"c8\" \"c9\"} \"kde,100\" "
             "name=\"w\"\n"))
      state.SkipWithError("make weight failed");
}
BENCHMARK(OursWeight)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerWeight(benchmark::State& state) {
  // Squared distances come from |a|^2 + |b|^2 - 2ab, a full matrix of 5,000 x 5,000 doubles, or
  // 200 MB. Each row also counts itself: two rows at squared distance 25 get (1 + 0.75) / (2 *
  // 100) = 0.00875 each, and the sum printed is 0.0175.
  const std::string script =
      "import time, numpy as np\n"
      "x=np.loadtxt('" + weightPath + "',delimiter=',',skiprows=1)\n"
      "t=time.perf_counter(); s=(x*x).sum(axis=1); d=s[:,None]+s[None,:]-2*(x@x.T)\n"
      "w=np.maximum(0,1-d/100).sum(axis=1)/(len(x)*100); t=time.perf_counter()-t\n"
      "print(t, w.sum())\n";
  for (auto _ : state) {
    double seconds = peerSeconds(script, &peerWeight);
    if (seconds < 0) state.SkipWithError("the numpy peer failed");
    state.SetIterationTime(seconds > 0 ? seconds : 0);
  }
}
BENCHMARK(PeerWeight)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursCenters(benchmark::State& state) {
  for (auto _ : state)
    if (!run("find zdb \"" + home + "/fp.zdb\" center 100\n")) state.SkipWithError("find zdb center failed");
}
BENCHMARK(OursCenters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A missing array sums to 0.
double realSum(const char* name) {
  int type = 0;
  const S_VADBAY* a = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
  double s = 0;
  for (int i = 0; a && i < a->size; i++) s += a->pt[i];
  return s;
}

// A missing or empty array gives -1, which no share of variance can be.
double lastOf(const char* name) {
  int type = 0;
  const S_VADBAY* a = static_cast<const S_VADBAY*>(fnimnaValue(name, &type));
  return a && a->size > 0 ? a->pt[a->size - 1] : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Asks the same interpreter that peerSeconds starts, before any of the large files are written.
  if (std::system("/usr/bin/python3 -c 'import sklearn' > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "python3 cannot import sklearn: install python3-sklearn\n");
    return 1;
  }
  if (!vkbbench::startShell("makepca", &home)) return 1;
  vkbbench::silence(true);
  // Must follow startShell, which sets the folder. T and W are also the table names used in the
  // benchmark commands.
  pcaPath = writeRows("T", 100000, 100);
  weightPath = writeRows("W", 5000, 10);
  if (pcaPath.empty() || weightPath.empty() || writeFingerprints(100000).empty() ||
      !run("read table \"" + pcaPath + "\" header name=\"T\"\n") ||
      !run("read table \"" + weightPath + "\" header name=\"W\"\n")) {
    std::fprintf(stderr, "the rows could not be written or read\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  // Reads what the last make pca left in R_out. A peer that did not run shows as 0.
  std::printf("\n  variance of 3 components: ours %.9f, peer %.9f\n", lastOf("R_out"), peerPca);
  std::printf("  sum of weights: ours %.12g, peer %.12g\n", realSum("W.w"), peerWeight);
  std::printf("The peer's time over ours (goal: at least 1), and 100 centres of 100,000 fingerprints (goal: under 10 s):\n");
  vkbbench::ratio(rep, "scikit-learn PCA over make pca", "PeerPCA/iterations:1/manual_time",
                  "OursPCA/iterations:3/real_time", ">= 1");
  vkbbench::ratio(rep, "numpy triangular density over make weight", "PeerWeight/iterations:3/manual_time",
                  "OursWeight/iterations:3/real_time", ">= 1");
  // Taken as nanoseconds: 8.5e9 prints as 8.50 s. The line is left out when there is no positive
  // time.
  double centres = rep.time("OursCenters/iterations:1/real_time");
  if (centres > 0) std::printf("  %-44s %8.2f s (target < 10 s)\n", "find zdb center 100, 100,000 rows", centres * 1e-9);
  benchmark::Shutdown();
  // Comes after the last read of the shell's variables by lastOf and realSum.
  deleteShell();
  return 0;
}
