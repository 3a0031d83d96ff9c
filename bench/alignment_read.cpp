// read alignment of PIR and MSF files of many sequences of 100 columns
// (pseudo-random members of one family, a fifth of their residues changed
// and some gaps), 20,000 and 40,000 sequences, through the command loop.
// The MSF files are the alignment writer's own forms of the PIR files read.
// FASTA and PIR files whose entries all share one name (each read again
// under a name of its own) are timed the same way.
// A read alignment's pair distances are computed when something asks for
// them, so the read should cost time in proportion to the file; the ratio
// of the two times of each format is printed against a goal of at most 2.5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/projectfile/seqwrite.h"

namespace {

std::string home;
const int kColumns = 100;

std::string fileOf(int n, const char* ext) { return home + "/ali" + std::to_string(n) + ext; }

// n members of kColumns columns in PIR.
bool generate(int n) {
  FILE* f = std::fopen(fileOf(n, ".pir").c_str(), "w");
  if (!f) return false;
  static const char aa[] = "ACDEFGHIKLMNPQRSTVWY";
  unsigned seed = 4711;
  auto next = [&seed]() { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::string family;
  for (int c = 0; c < kColumns; c++) family += aa[next() % 20];
  for (int i = 0; i < n; i++) {
    std::string row = family;
    for (char& c : row) {
      unsigned r = next() % 100;
      if (r < 20) c = aa[next() % 20];
      else if (r < 24) c = '-';
    }
    row[0] = family[0];
    std::fprintf(f, ">P1;m%06d\nmember %d\n%s\n%s\n*\n", i, i, row.substr(0, 60).c_str(), row.substr(60).c_str());
  }
  return std::fclose(f) == 0;
}

// n entries of one name, "x", as FASTA or PIR (ext ".same.fa" or ".same.pir").
bool generateSame(int n, const char* ext) {
  FILE* f = std::fopen(fileOf(n, ext).c_str(), "w");
  if (!f) return false;
  const bool pir = std::string(ext).find("pir") != std::string::npos;
  const char* entry = pir ? ">P1;x\nmember\nACDEFGHIK*\n" : ">x\nACDEFGHIK\n";
  for (int i = 0; i < n; i++) std::fputs(entry, f);
  return std::fclose(f) == 0;
}

// The alignment read as its name, null when there is none.
S_VAAL* alignmentNamed(const std::string& name) {
  int type = 0;
  S_VAAL* a = static_cast<S_VAAL*>(fnimnaValue(name.c_str(), &type));
  return type == WD_ALIGNMENT ? a : nullptr;
}

// Deletes every alignment and sequence, so that each read starts from an
// empty store and keeps the names it reads.
bool clearStore() { return vkbbench::run("delete alignment all") && vkbbench::run("delete sequence all"); }

// read alignment of the file; false when it failed or i_out is not n.
bool readOnce(int n, const char* ext) {
  int type = 0;
  const S_VAII* out = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
  return vkbbench::run("read alignment \"" + fileOf(n, ext) + "\" name=\"a\"") && type == WD_INTEGER &&
         out->value == n && alignmentNamed("a") && alignmentNamed("a")->nseq == n;
}

void Pir(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bool cleared = clearStore();
    state.ResumeTiming();
    if (!cleared || !readOnce(n, ".pir")) state.SkipWithError("read alignment pir failed");
  }
}
void Msf(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bool cleared = clearStore();
    state.ResumeTiming();
    if (!cleared || !readOnce(n, ".msf")) state.SkipWithError("read alignment msf failed");
  }
}
void SameNameFasta(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bool cleared = clearStore();
    state.ResumeTiming();
    if (!cleared || !readOnce(n, ".same.fa")) state.SkipWithError("read alignment of one name failed");
  }
}
void SameNamePir(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    bool cleared = clearStore();
    state.ResumeTiming();
    if (!cleared || !readOnce(n, ".same.pir")) state.SkipWithError("read alignment pir of one name failed");
  }
}
BENCHMARK(Pir)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Msf)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SameNameFasta)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(SameNamePir)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The PIR file of n members and its MSF form by the alignment writer.
bool prepare(int n) {
  if (!generate(n)) return false;
  if (!clearStore() || !readOnce(n, ".pir")) return false;
  return wrAli(alignmentNamed("a"), fileOf(n, ".msf").c_str(), "w", 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("alignment_read", &home)) return 1;
  vkbbench::silence(true);
  if (!prepare(20000) || !prepare(40000) || !generateSame(20000, ".same.fa") || !generateSame(40000, ".same.fa") ||
      !generateSame(20000, ".same.pir") || !generateSame(40000, ".same.pir")) {
    std::fprintf(stderr, "the alignment files could not be made\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nTwice the sequences (linear: about 2):\n");
  vkbbench::ratio(rep, "PIR, 40,000 over 20,000 sequences", "Pir/40000/iterations:3/real_time",
                  "Pir/20000/iterations:3/real_time", "<= 2.5");
  vkbbench::ratio(rep, "MSF, 40,000 over 20,000 sequences", "Msf/40000/iterations:3/real_time",
                  "Msf/20000/iterations:3/real_time", "<= 2.5");
  vkbbench::ratio(rep, "FASTA of one name, 40,000 over 20,000 entries", "SameNameFasta/40000/iterations:3/real_time",
                  "SameNameFasta/20000/iterations:3/real_time", "<= 2.5");
  vkbbench::ratio(rep, "PIR of one name, 40,000 over 20,000 entries", "SameNamePir/40000/iterations:3/real_time",
                  "SameNamePir/20000/iterations:3/real_time", "<= 2.5");
  return 0;
}
