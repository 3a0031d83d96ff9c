// Pairwise alignment against its peers in the same run.
//
// ZEGA with traceback (NW_alsese, alignMethod 0) of 3,000 x 3,000 and
// 6,000 x 6,000 residues against EMBOSS needle (its default free end gaps)
// on the same sequences, EBLOSUM62 and penalties 10 / 0.5. Both sides are
// timed in CPU seconds: ours around the call, needle's from the rusage of
// its process (wait4), which includes its start and file reading; needle
// on two ten-residue sequences is timed beside as that fixed cost, and its
// share of each needle run is printed with both times. Peak
// memory: needle's maximum resident size from the same rusage; ours from a
// forked child that runs the alignment once and reports the growth of its
// resident high-water mark over its size at the fork (the shell's own
// baseline left out), with needle's growth over its ten-residue run and
// the child's whole peak (the shell included) beside.
//
// The score-only kernel NW_sc against parasail's scalar semi-global kernel
// parasail_sg (free end gaps on both sequences, as NW_sc) on 1,000 pairs
// of 300 residues, EBLOSUM62 and integer penalties 11 / 1 so that both
// score the same; parasail's striped 16-bit kernel is reported beside.
//
// ZEGA with traceback (NW_alsese, alignMethod 0) on the same 1,000 pairs
// and penalties against parasail's scalar semi-global traceback kernel
// parasail_sg_trace and its striped 16-bit one parasail_sg_trace_striped_16.
// Both sides end with an alignment: ours its column maps, the peer's its
// CIGAR from parasail_result_get_cigar, timed with the kernel; the peer
// kernels without the CIGAR are reported beside.
//
// Sequences: the 100 Swiss-Prot entries of emboss-test's swiss/seq.dat,
// concatenated in file order (37,225 residues). The long first sequence is
// the concatenation from its start, the second from residue 18,000 on;
// each short pair is two 300-residue windows at spread offsets.
#include <benchmark/benchmark.h>
#include <parasail.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "bench/seqdata.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/alignprofiles.h"
#include "engine/sequence/align/seqalign.h"

namespace pairwise_align {

const char* const kSwiss = "/usr/share/EMBOSS/test/swiss/seq.dat";
const char* const kBlosum = "/usr/share/EMBOSS/data/EBLOSUM62";
const float kOpen = 10, kExtend = 0.5f;
const int kShortOpen = 11, kShortExtend = 1;
const int kPairs = 1000, kShortLength = 300;

std::string home;
std::string residues;  // the concatenated proteins
float matrixValues[27][27];
float* matrixRows[27];
parasail_matrix_t* peerMatrix = nullptr;

struct Pair {
  std::string a, b;  // letters
  std::string ca, cb;  // residue codes
};
std::vector<Pair> shortPairs;
double zegaScores[2] = {NAN, NAN}, needleScores[2] = {NAN, NAN};  // 3,000 and 6,000

double cpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// EBLOSUM62 as a 27 x 27 matrix of residue codes; letters the file lacks
// (J, O, U) score as X.
bool readBlosum(const char* path) {
  std::vector<char> columns;
  float values[27][27] = {};
  bool seen[27] = {};
  vkbbench::readMatrixRows(path, columns, [&](char r, std::istringstream& ls) {
    int row = residueCode(static_cast<unsigned char>(r));
    for (char c : columns) ls >> values[row][residueCode(static_cast<unsigned char>(c))];
    seen[row] = true;
  });
  if (columns.size() < 20) return false;
  for (int i = 0; i < 27; i++) {
    for (int j = 0; j < 27; j++) matrixValues[i][j] = values[seen[i] ? i : 23][seen[j] ? j : 23];
    matrixRows[i] = matrixValues[i];
  }
  return true;
}

std::string codesOf(const std::string& letters) {
  std::string c(letters.size(), '\0');
  futrse(letters.c_str(), &c[0]);
  return c;
}

// The first and the second long sequence of n residues.
std::string firstLong(int n) { return residues.substr(0, n); }
std::string secondLong(int n) { return residues.substr(18000, n); }

std::string fastaOf(const char* name, const std::string& letters) {
  std::string path = home + "/" + name + ".fa";
  std::ofstream out(path);
  out << ">" << name << "\n";
  for (size_t k = 0; k < letters.size(); k += 60) out << letters.substr(k, 60) << "\n";
  return path;
}

// One ZEGA alignment with traceback of codes a and b: the score, or NaN
// when it failed.
double zega(const std::string& a, std::string b) {
  std::vector<float> g1(a.size(), kOpen), g2(b.size(), kOpen), ws(a.size() + 1, 1.0f);
  int** block = nullptr;
  int nali = 0;
  if (!NW_alsese(a.data(), &b[0], static_cast<int>(a.size()), static_cast<int>(b.size()), matrixRows, g1.data(),
                 kExtend, g2.data(), &block, &nali, ws.data()))
    return NAN;
  benchmark::DoNotOptimize(block);
  return ws[0];
}

void OursZega(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string a = codesOf(firstLong(n)), b = codesOf(secondLong(n));
  double score = 0;
  for (auto _ : state) {
    double t = cpuSeconds();
    score = zega(a, b);
    state.SetIterationTime(cpuSeconds() - t);
    if (std::isnan(score)) state.SkipWithError("NW_alsese failed");
  }
  zegaScores[n / 3000 - 1] = score;
}
BENCHMARK(OursZega)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A run of needle: its CPU seconds, maximum resident kilobytes and score.
struct NeedleRun {
  bool ok = false;
  double seconds = 0;
  long maxKb = 0;
  double score = NAN;
};

NeedleRun needle(const std::string& fa, const std::string& fb) {
  NeedleRun r;
  std::string out = home + "/needle.out";
  const vkbbench::PeerChild run = vkbbench::spawnPeer({"needle", "-asequence", fa, "-bsequence", fb, "-gapopen", "10",
                                                       "-gapextend", "0.5", "-datafile", "EBLOSUM62", "-outfile", out,
                                                       "-auto"});
  if (!run.ok) return r;
  r.seconds = run.seconds;
  r.maxKb = run.maxKb;
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 8, "# Score:") == 0) r.score = std::atof(line.c_str() + 8);
  r.ok = !std::isnan(r.score);
  return r;
}

void PeerNeedle(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string fa = fastaOf("a", n ? firstLong(n) : residues.substr(0, 10));
  std::string fb = fastaOf("b", n ? secondLong(n) : residues.substr(18000, 10));
  NeedleRun r;
  for (auto _ : state) {
    r = needle(fa, fb);
    if (!r.ok) {
      state.SkipWithError("needle failed: install emboss");
      return;
    }
    state.SetIterationTime(r.seconds);
  }
  if (n) needleScores[n / 3000 - 1] = r.score;
}
BENCHMARK(PeerNeedle)->Arg(0)->Arg(3000)->Arg(6000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursScoreOnly(benchmark::State& state) {
  const float open = kShortOpen;
  float g[1] = {open};
  double total = 0;
  for (auto _ : state) {
    double t = cpuSeconds();
    total = 0;
    for (const Pair& p : shortPairs) {
      float score = 0;
      int count = 0;
      if (!NW_sc(p.ca.data(), p.cb.data(), kShortLength, kShortLength, matrixRows, g, kShortExtend, g, &score,
                 &count)) {
        state.SkipWithError("NW_sc failed");
        return;
      }
      total += score;
    }
    state.SetIterationTime(cpuSeconds() - t);
  }
  state.counters["sum"] = total;
}
BENCHMARK(OursScoreOnly)->Unit(benchmark::kMillisecond)->UseManualTime();

template <parasail_result_t* (*Kernel)(const char*, int, const char*, int, int, int, const parasail_matrix_t*)>
void PeerParasail(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    double t = cpuSeconds();
    total = 0;
    for (const Pair& p : shortPairs) {
      parasail_result_t* r = Kernel(p.a.data(), kShortLength, p.b.data(), kShortLength, kShortOpen, kShortExtend,
                                    peerMatrix);
      total += parasail_result_get_score(r);
      parasail_result_free(r);
    }
    state.SetIterationTime(cpuSeconds() - t);
  }
  state.counters["sum"] = total;
}
void PeerParasailScalar(benchmark::State& state) { PeerParasail<parasail_sg>(state); }
void PeerParasailStriped(benchmark::State& state) { PeerParasail<parasail_sg_striped_16>(state); }
BENCHMARK(PeerParasailScalar)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(PeerParasailStriped)->Unit(benchmark::kMillisecond)->UseManualTime();

// One ZEGA alignment with traceback of a short pair: the score, or NaN
// when it failed; *columns the alignment's column count.
double shortZega(const Pair& p, int* columns) {
  float g[kShortLength], ws[kShortLength + 1];
  for (int k = 0; k < kShortLength; k++) g[k] = kShortOpen;
  for (int k = 0; k <= kShortLength; k++) ws[k] = 1.0f;
  std::string b = p.cb;
  int** block = nullptr;
  if (!NW_alsese(p.ca.data(), &b[0], kShortLength, kShortLength, matrixRows, g, kShortExtend, g, &block, columns,
                 ws))
    return NAN;
  benchmark::DoNotOptimize(block);
  return ws[0];
}

void OursTraceback(benchmark::State& state) {
  double total = 0;
  long columns = 0;
  for (auto _ : state) {
    double t = cpuSeconds();
    total = 0;
    columns = 0;
    for (const Pair& p : shortPairs) {
      int n = 0;
      double score = shortZega(p, &n);
      if (std::isnan(score)) {
        state.SkipWithError("NW_alsese failed");
        return;
      }
      total += score;
      columns += n;
    }
    state.SetIterationTime(cpuSeconds() - t);
  }
  state.counters["sum"] = total;
  state.counters["columns"] = static_cast<double>(columns);
}
BENCHMARK(OursTraceback)->Unit(benchmark::kMillisecond)->UseManualTime();

// A parasail traceback kernel on the short pairs; with cigar true the
// alignment is read back as its CIGAR inside the timed loop.
template <parasail_result_t* (*Kernel)(const char*, int, const char*, int, int, int, const parasail_matrix_t*)>
void PeerParasailTrace(benchmark::State& state, bool cigar) {
  double total = 0;
  for (auto _ : state) {
    double t = cpuSeconds();
    total = 0;
    for (const Pair& p : shortPairs) {
      parasail_result_t* r = Kernel(p.a.data(), kShortLength, p.b.data(), kShortLength, kShortOpen, kShortExtend,
                                    peerMatrix);
      total += parasail_result_get_score(r);
      if (cigar) {
        parasail_cigar_t* c =
            parasail_result_get_cigar(r, p.a.data(), kShortLength, p.b.data(), kShortLength, peerMatrix);
        benchmark::DoNotOptimize(c);
        parasail_cigar_free(c);
      }
      parasail_result_free(r);
    }
    state.SetIterationTime(cpuSeconds() - t);
  }
  state.counters["sum"] = total;
}
void PeerParasailTraceScalar(benchmark::State& state) { PeerParasailTrace<parasail_sg_trace>(state, true); }
void PeerParasailTraceStriped(benchmark::State& state) {
  PeerParasailTrace<parasail_sg_trace_striped_16>(state, true);
}
void PeerParasailTraceScalarFill(benchmark::State& state) { PeerParasailTrace<parasail_sg_trace>(state, false); }
void PeerParasailTraceStripedFill(benchmark::State& state) {
  PeerParasailTrace<parasail_sg_trace_striped_16>(state, false);
}
BENCHMARK(PeerParasailTraceScalar)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(PeerParasailTraceStriped)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(PeerParasailTraceScalarFill)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(PeerParasailTraceStripedFill)->Unit(benchmark::kMillisecond)->UseManualTime();

// The number of short pairs whose NW_alsese score differs from
// parasail_sg_trace's (the corner cases of scoreDifferences below).
int traceScoreDifferences() {
  int differ = 0;
  for (const Pair& p : shortPairs) {
    int n = 0;
    double score = shortZega(p, &n);
    parasail_result_t* r = parasail_sg_trace(p.a.data(), kShortLength, p.b.data(), kShortLength, kShortOpen,
                                             kShortExtend, peerMatrix);
    differ += !(std::fabs(score - parasail_result_get_score(r)) <= 1e-3);
    parasail_result_free(r);
  }
  return differ;
}

// The number of short pairs whose NW_sc score differs from parasail_sg's.
// NW_sc ends on no cell of row 0 nor of column 0, so a pair whose best
// alignment is the single corner pair (0, 299) or (299, 0) (unrelated
// windows) scores lower there.
int scoreDifferences() {
  float g[1] = {static_cast<float>(kShortOpen)};
  int differ = 0;
  for (const Pair& p : shortPairs) {
    float score = 0;
    int count = 0;
    NW_sc(p.ca.data(), p.cb.data(), kShortLength, kShortLength, matrixRows, g, kShortExtend, g, &score, &count);
    parasail_result_t* r = parasail_sg(p.a.data(), kShortLength, p.b.data(), kShortLength, kShortOpen, kShortExtend,
                                       peerMatrix);
    differ += std::fabs(score - parasail_result_get_score(r)) > 1e-3;
    parasail_result_free(r);
  }
  return differ;
}

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return -1;
}

// Our peak growth in kilobytes for one n x n alignment, measured in a
// forked child: its resident high-water mark after the run less its
// resident size before it; *peakKb its whole peak (the shell included).
// -1 when the child failed.
long oursGrowthKb(int n, long* peakKb) {
  std::string a = codesOf(firstLong(n)), b = codesOf(secondLong(n));
  int fd[2];
  if (pipe(fd) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    long before = statusKb("VmRSS:");
    long growth = std::isnan(zega(a, b)) ? -1 : statusKb("VmHWM:") - before;
    ssize_t w = write(fd[1], &growth, sizeof growth);
    _exit(w == sizeof growth ? 0 : 1);
  }
  close(fd[1]);
  long growth = -1;
  if (pid < 0 || read(fd[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  close(fd[0]);
  rusage ru{};
  if (pid > 0) wait4(pid, nullptr, 0, &ru);
  *peakKb = ru.ru_maxrss;
  return growth;
}

void memoryRatios() {
  std::printf("\nPeak memory, ours over needle's (target at most 0.10):\n");
  NeedleRun base = needle(fastaOf("a", residues.substr(0, 10)), fastaOf("b", residues.substr(18000, 10)));
  for (int n : {3000, 6000}) {
    long peak = 0;
    long ours = oursGrowthKb(n, &peak);
    NeedleRun peer = needle(fastaOf("a", firstLong(n)), fastaOf("b", secondLong(n)));
    if (ours < 0 || !peer.ok || !base.ok) {
      std::printf("  %d x %d: a run failed\n", n, n);
      continue;
    }
    long peerGrowth = peer.maxKb - base.maxKb;
    long long working = static_cast<long long>(n) * n + 8LL * n + 8LL * (2 * n) + 16;
    std::printf("  %d x %d: ours %ld kB growth (traceback and rows %lld kB), %ld kB peak with the shell; needle %ld kB "
                "peak, %ld kB over its ten-residue run\n",
                n, n, ours, working / 1024, peak, peer.maxKb, peerGrowth);
    std::printf("  %-44s %8.3f   (target <= 0.10)\n", ("growth over needle's peak, " + std::to_string(n)).c_str(),
                static_cast<double>(ours) / peer.maxKb);
    std::printf("  %-44s %8.3f   (target <= 0.10)\n", ("growth over needle's growth, " + std::to_string(n)).c_str(),
                static_cast<double>(ours) / peerGrowth);
    std::printf("  %-44s %8.3f   (target <= 0.10)\n", ("peak over needle's peak, " + std::to_string(n)).c_str(),
                static_cast<double>(peak) / peer.maxKb);
  }
}

// needle as its users run it, one program run per alignment: its version,
// the inputs, both times, the ratio and the share of its start-up (its run
// on two ten-residue sequences) in each run, flagged at 10 % and above.
void needleLines(const vkbbench::RatioReporter& rep) {
  const double start = rep.time("PeerNeedle/0/iterations:3/manual_time");
  if (start <= 0) return;
  std::string version;
  if (FILE* p = popen("needle -version 2>&1", "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, p)) version = line;
    pclose(p);
  }
  while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
  std::printf("\nneedle end to end (CPU, each the mean of 3 runs):\n");
  std::printf("  peer:  needle (%s), a child per alignment, -gapopen 10 -gapextend 0.5 -datafile EBLOSUM62, "
              "its alignment written to a file\n",
              version.empty() ? "EMBOSS" : version.c_str());
  std::printf("  input: n residues of the concatenated swiss/seq.dat proteins from residue 1 against n from "
              "residue 18,001, both as FASTA files\n");
  std::printf("  ours:  NW_alsese in process (ZEGA with traceback)\n");
  std::printf("  start-up: needle on two ten-residue sequences, %.1f ms\n", start / 1e6);
  std::printf("  %-12s %12s %12s %8s %10s\n", "n x n", "needle ms", "ZEGA ms", "ratio", "start-up");
  for (const char* n : {"3000", "6000"}) {
    const double peer = rep.time(std::string("PeerNeedle/") + n + "/iterations:3/manual_time");
    const double ours = rep.time(std::string("OursZega/") + n + "/iterations:3/manual_time");
    if (peer <= 0 || ours <= 0) continue;
    const double share = 100.0 * start / peer;
    std::printf("  %-12s %12.1f %12.1f %8.2f %8.1f %%%s\n", (std::string(n) + " x " + n).c_str(), peer / 1e6,
                ours / 1e6, peer / ours, share, share >= 10 ? " (start-up 10 % or more)" : "");
  }
}

bool prepare() {
  vkbbench::requireData(kSwiss, "emboss-test");
  vkbbench::requireData(kBlosum, "emboss-data");
  residues = vkbbench::readSwiss(kSwiss);
  if (residues.size() < 24000 || !readBlosum(kBlosum)) return false;
  peerMatrix = parasail_matrix_from_file(kBlosum);
  if (!peerMatrix) return false;
  const int span = static_cast<int>(residues.size()) - kShortLength;
  for (int k = 0; k < kPairs; k++) {
    Pair p;
    p.a = residues.substr((k * 337LL) % span, kShortLength);
    p.b = residues.substr((k * 911LL + span / 2) % span, kShortLength);
    p.ca = codesOf(p.a);
    p.cb = codesOf(p.b);
    shortPairs.push_back(p);
  }
  S_VAPREF* method = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  if (!method) return false;
  method->current = 0;
  return true;
}

}  // namespace pairwise_align

int main(int argc, char** argv) {
  namespace pa = pairwise_align;
  if (!vkbbench::startShell("pairwise_align", &pa::home)) return 1;
  vkbbench::silence(true);
  if (!pa::prepare()) return 1;
  benchmark::Initialize(&argc, argv);
  // Before any timed run, so that no freed traceback pages are resident.
  pa::memoryRatios();
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nCPU time, the peer's over ours (target >= 1):\n");
  for (const char* n : {"3000", "6000"})
    vkbbench::ratio(rep, std::string("needle over ZEGA with traceback, ") + n,
                    std::string("PeerNeedle/") + n + "/iterations:3/manual_time",
                    std::string("OursZega/") + n + "/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "parasail_sg over NW_sc", "PeerParasailScalar/manual_time", "OursScoreOnly/manual_time",
                  ">= 1");
  vkbbench::ratio(rep, "parasail_sg_striped_16 over NW_sc", "PeerParasailStriped/manual_time",
                  "OursScoreOnly/manual_time", "reported");
  vkbbench::ratio(rep, "parasail_sg_trace over NW_alsese (1,000 x 300)", "PeerParasailTraceScalar/manual_time",
                  "OursTraceback/manual_time", ">= 1");
  vkbbench::ratio(rep, "parasail_sg_trace_striped_16 over NW_alsese", "PeerParasailTraceStriped/manual_time",
                  "OursTraceback/manual_time", ">= 0.5");
  vkbbench::ratio(rep, "parasail_sg_trace fill only over NW_alsese", "PeerParasailTraceScalarFill/manual_time",
                  "OursTraceback/manual_time", "reported");
  vkbbench::ratio(rep, "parasail_sg_trace_striped_16 fill only over NW_alsese",
                  "PeerParasailTraceStripedFill/manual_time", "OursTraceback/manual_time", "reported");
  std::printf("  traceback inputs: %d pairs of %d residues, EBLOSUM62, open %d, extend %d; NW_alsese %.1f ms, "
              "parasail_sg_trace %.1f ms, parasail_sg_trace_striped_16 %.1f ms (with CIGAR)\n",
              pa::kPairs, pa::kShortLength, pa::kShortOpen, pa::kShortExtend,
              rep.time("OursTraceback/manual_time") / 1e6, rep.time("PeerParasailTraceScalar/manual_time") / 1e6,
              rep.time("PeerParasailTraceStriped/manual_time") / 1e6);
  pa::needleLines(rep);
  for (int n : {3000, 6000})
    std::printf("  %d x %d scores: ZEGA %.2f, needle %.2f\n", n, n, pa::zegaScores[n / 3000 - 1],
                pa::needleScores[n / 3000 - 1]);
  std::printf("  NW_alsese and parasail_sg_trace scores differ in %d of %d pairs\n", pa::traceScoreDifferences(),
              pa::kPairs);
  std::printf("  NW_sc and parasail_sg scores differ in %d of %d pairs\n", pa::scoreDifferences(), pa::kPairs);
  parasail_matrix_free(pa::peerMatrix);
  return 0;
}
