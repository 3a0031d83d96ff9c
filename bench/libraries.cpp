// Reading the built-in parameter libraries: the chain of "all" and the
// chain of "mmff", and the readers of the classic tables alone, each against
// its peer, a plain line splitter over the same bytes (copy the texts, cut
// them into lines, count them). The figures are the readers' times over the
// peer's, in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "engine/forcefield/energy/covalent.h"
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/nbtypes.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/vdw.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace {

// Returns at once when the shell exists, so every benchmark body may call it, also when the
// library enters the same body again to settle the number of iterations.
void startShell() {
  if (sh) return;
  // mkdtemp writes the folder's final name over the X's, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/bench_libraries_XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  // Both variables are set before createShell, so the shell starts with the scratch folder already
  // in its environment.
  setenv("HOME", pattern, 1);
  setenv("TMPDIR", pattern, 1);
  if (!createShell() || !vkit()) std::abort();
  sh->fpou = std::fopen("/dev/null", "w");
  sh->fper = sh->fpou;
  // The readers' information lines are not part of the cost.
  int type = 0;
  // The pointer comes back untyped; it is written through only after the type has proved to be
  // WD_LOGICAL.
  S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
  if (info && type == WD_LOGICAL) info->value = 0;
}

// Each list must name the texts its reader benchmark goes through, or the ratio would set
// different amounts of bytes against each other.
const int kAllTexts[] = {PT_VEKCMP, PT_VEKCOD, PT_VEKRES, PT_VEKHDT, PT_VEKHBT, PT_VEKBBT,
                         PT_VEKBST, PT_VEKTOT, PT_VEKVWT, PT_VEKRST, PT_VEKCNT, PT_VEKBCI};
const int kMmffTexts[] = {PT_MMFFBBT, PT_MMFFBST, PT_MMFFTOT, PT_MMFFVWT, PT_VEKTOR};
const int kClassicTexts[] = {PT_VEKHDT, PT_VEKHBT, PT_VEKBBT, PT_VEKBST, PT_VEKTOT, PT_VEKVWT,
                             PT_VEKRST, PT_VEKTOR};

// The peer: each text copied and cut into lines.
template <size_t N>
void splitTexts(benchmark::State& state, const int (&texts)[N]) {
  for (auto _ : state) {
    long long lines = 0;
    for (int k : texts) {
      const char* t = parText(k);
      size_t n = std::strlen(t);
      char* copy = static_cast<char*>(std::malloc(n + 1));
      std::memcpy(copy, t, n + 1);
      // Each newline becomes a terminator and the search resumes behind it. For "a\nb\n" n is 4:
      // hits at 1 and 3, then p is copy + 4, the length left is 0 and memchr returns null, with
      // lines at 2. A last piece without a newline is not counted.
      for (char* p = copy; (p = static_cast<char*>(std::memchr(p, '\n', copy + n - p))); p++, lines++) *p = 0;
      // Makes the copy count as used, so the compiler cannot drop the work on a buffer that is
      // freed unread.
      benchmark::DoNotOptimize(copy);
      std::free(copy);
    }
    benchmark::DoNotOptimize(lines);
  }
}

void BM_Peer_SplitAll(benchmark::State& state) { splitTexts(state, kAllTexts); }
void BM_Peer_SplitMmff(benchmark::State& state) { splitTexts(state, kMmffTexts); }
void BM_Peer_SplitClassic(benchmark::State& state) { splitTexts(state, kClassicTexts); }

void chain(benchmark::State& state, int keyword) {
  startShell();
  for (auto _ : state)
    if (!rdLibrary(nullptr, keyword, FF_SIMPLE)) {
      // SkipWithError only marks the run as failed; the loop has to be left by hand.
      state.SkipWithError("the chain stopped at a reader (a built-in text is not written yet)");
      break;
    }
}

void BM_ReadAll(benchmark::State& state) { chain(state, cm_all); }

void BM_ReadMmff(benchmark::State& state) {
  startShell();
  // The MMFF entries go behind the classic ones.
  rdLibrary(nullptr, cm_all, FF_SIMPLE);
  chain(state, cm_mmff);
}

void BM_ReadClassic(benchmark::State& state) {
  // Starting the shell stays outside the timed loop.
  startShell();
  typedef int (*Reader)(const char*, unsigned long long);
  const Reader readers[] = {rd_hdty, rd_hbty, rd_bbty_old, rd_bsty_old, rd_toty_old, rd_vwty_old, rd_rsty,
                            rd_nwtoty};
  for (auto _ : state)
    for (Reader r : readers)
      if (!r(nullptr, FF_SIMPLE)) {
        state.SkipWithError("a classic reader failed");
        // Leaves both loops; a break here would end only the inner one and go on timing.
        return;
      }
}

BENCHMARK(BM_Peer_SplitAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SplitMmff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadMmff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_SplitClassic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadClassic)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nReading the built-in libraries against splitting the same bytes into lines:\n");
  // The lookup is by registered name. These benchmarks fix neither iterations nor the kind of
  // time, so the names carry no suffix.
  vkbbench::ratio(rep, "read library (all) / line splitter", "BM_ReadAll", "BM_Peer_SplitAll", "report");
  vkbbench::ratio(rep, "read library mmff / line splitter", "BM_ReadMmff", "BM_Peer_SplitMmff", "report");
  vkbbench::ratio(rep, "classic readers / line splitter", "BM_ReadClassic", "BM_Peer_SplitClassic", "report");
  std::printf("  (absolute targets of the chains: all <= 20 ms, mmff <= 30 ms)\n");
  benchmark::Shutdown();
  return 0;
}
