// The sort command on a table of a million rows by an integer key (1,000
// values, so most rows tie) and then a string key (six random letters),
// through the command loop, against numpy's lexsort of the same two columns
// (the columns written for it, read with numpy.fromfile) run as a child
// process of /usr/bin/python3 in the same run; the peer times its own
// work, lexsort and both columns taken in the new order, the median of
// three. Both sides' first rows are compared. Goal: the peer's time over
// ours at least 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/vars/varstore.h"
#include "tables/shell/vektable.h"

namespace {

const int kRows = 1000000;
const int kKeyValues = 1000;
const int kLetters = 6;

std::string home, intFile, textFile, peerFirst;
std::vector<int> keys;
std::vector<char*> texts;  // the strings in their original order
S_VAIIAY* keyColumn = nullptr;
S_VASTAY* textColumn = nullptr;

using vkbbench::run;

// Table "t" with the integer column t.i and the string column t.s, and the
// same columns in the peer's files.
bool makeTable() {
  std::mt19937_64 random(20261220);
  std::uniform_int_distribution<int> value(0, kKeyValues - 1), letter('a', 'z');
  keys.resize(kRows);
  texts.resize(kRows);
  std::string bytes;
  for (int r = 0; r < kRows; r++) {
    keys[static_cast<size_t>(r)] = value(random);
    char* s = static_cast<char*>(std::malloc(kLetters + 1));
    for (int k = 0; k < kLetters; k++) s[k] = static_cast<char>(letter(random));
    s[kLetters] = 0;
    texts[static_cast<size_t>(r)] = s;
    bytes.append(s, kLetters);
  }
  VekTable h;
  h.makeInShell("t", kRows, false);
  S_VATB* t = h.record();
  if (!t) return false;
  free(t->tb);
  free(t->tbty);
  t->tb = static_cast<void**>(std::calloc(2, sizeof(void*)));
  t->tbty = static_cast<int*>(std::calloc(2, sizeof(int)));
  int ki = -1, si = -1;
  if (!mkshva("t.i", WD_IARRAY, &ki) || !mkshva("t.s", WD_SARRAY, &si)) return false;
  keyColumn = &sh->vaiiay[ki];
  free(keyColumn->pt);
  keyColumn->pt = static_cast<int*>(std::malloc(sizeof(int) * kRows));
  keyColumn->size = kRows;
  textColumn = &sh->vastay[si];
  free(textColumn->pt);
  textColumn->pt = static_cast<char**>(std::malloc(sizeof(char*) * kRows));
  textColumn->size = kRows;
  t->tb[0] = keyColumn;
  t->tbty[0] = WD_IARRAYCONST;
  t->tb[1] = textColumn;
  t->tbty[1] = WD_SARRAYCONST;
  t->nCol = 2;
  t->nRow = kRows;
  for (int i = 0; i < kRows; i++) t->ms[i] = 1;
  intFile = home + "/keys.i4";
  textFile = home + "/texts.s6";
  FILE* f = std::fopen(intFile.c_str(), "wb");
  FILE* g = std::fopen(textFile.c_str(), "wb");
  if (!f || !g) return false;
  bool ok = std::fwrite(keys.data(), sizeof(int), keys.size(), f) == keys.size() &&
            std::fwrite(bytes.data(), 1, bytes.size(), g) == bytes.size();
  return std::fclose(f) == 0 && std::fclose(g) == 0 && ok;
}

// The columns in their original order again (the texts are the same
// records, only their order changes).
void restoreColumns() {
  std::memcpy(keyColumn->pt, keys.data(), sizeof(int) * kRows);
  std::memcpy(textColumn->pt, texts.data(), sizeof(char*) * kRows);
}

std::string firstRows(int n) {
  std::string out;
  for (int r = 0; r < n; r++) out += std::to_string(keyColumn->pt[r]) + ":" + textColumn->pt[r] + " ";
  return out;
}

void OursSortTable(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    restoreColumns();
    state.ResumeTiming();
    if (!run("sort t.i t.s\n")) {
      state.SkipWithError("sort failed");
      return;
    }
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(OursSortTable)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const char* kPeer =
    "import sys, time, numpy\n"
    "i = numpy.fromfile(sys.argv[1], dtype=numpy.int32)\n"
    "s = numpy.fromfile(sys.argv[2], dtype='S%d')\n"
    "times = []\n"
    "for _ in range(3):\n"
    "    a = time.perf_counter()\n"
    "    p = numpy.lexsort((s, i))\n"
    "    i2 = i[p]\n"
    "    s2 = s[p]\n"
    "    times.append(time.perf_counter() - a)\n"
    "times.sort()\n"
    "print('peer-sort', times[1], ' '.join('%%d:%%s' %% (i2[r], s2[r].decode()) for r in range(5)))\n";

void PeerLexsort(benchmark::State& state) {
  std::string py = home + "/peer_lexsort.py";
  FILE* f = std::fopen(py.c_str(), "w");
  if (!f) {
    state.SkipWithError("cannot write the peer script");
    return;
  }
  std::fprintf(f, kPeer, kLetters);
  std::fclose(f);
  const std::string command = "env PATH=/usr/bin:/bin /usr/bin/python3 '" + py + "' '" + intFile + "' '" + textFile + "' 2>&1";
  vkbbench::timePeer(
      state, command, "no numpy peer (python3-numpy)",
      [](const char* line) {
        double seconds = 0;
        char first[400] = "";
        if (std::sscanf(line, "peer-sort %lf %399[^\n]", &seconds, first) >= 1) peerFirst = first;
      },
      "peer-sort %lf");
}
BENCHMARK(PeerLexsort)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  if (std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") != 0) {
    std::fprintf(stderr, "python3 cannot import numpy: install python3-numpy\n");
    return 1;
  }
  if (!vkbbench::startShell("sortcompress", &home)) return 1;
  vkbbench::silence(true);
  if (!makeTable()) {
    std::fprintf(stderr, "the table of %d rows could not be made\n", kRows);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nfirst rows: ours %s\n            numpy's %s\n", firstRows(5).c_str(), peerFirst.c_str());
  std::printf("The peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "numpy lexsort over sort, 1,000,000 rows by an integer and a string key",
                  "PeerLexsort/iterations:1/manual_time", "OursSortTable/iterations:3/real_time", ">= 1");
  benchmark::Shutdown();
  deleteShell();  // the table's string column owns the texts
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
