// Find and Index on large inputs, in one run against Python peers (the
// peer's own clock around the work, interpreter start and file reading
// excluded): Find(T "w1 w2 w3") over 200,000 rows of 8 columns against
// Python's re applying the same rule with the word patterns compiled once;
// Index(S unique) and Index(I i all) on 1,000,000 elements against
// numpy.unique(return_index=True) and numpy.flatnonzero. Target: the
// peer's time over ours at least 1 each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"

namespace {

const int kRows = 200000;
const int kElements = 1000000;
// startShell fills home and the write functions fill the other three. The Peer benchmarks build
// their command lines from them, so all must be set before the benchmarks run.
std::string home, tableCsv, arrayCsv, peerScript;

// W2 counts as a hit for w2, because the peer compiles its patterns with re.I. writeTable picks a
// word with next() % 10, so that modulus must follow the length of this list.
const char* const kWords[] = {"w1", "w2", "w3", "alpha", "beta", "gamma", "Kinase", "W2", "x_y", "delta"};

// Text columns of zero to three words, then integer and real columns.
void writeTable() {
  tableCsv = home + "/t.csv";
  FILE* f = std::fopen(tableCsv.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "s1,s2,s3,s4,s5,n1,n2,r1\n");
  unsigned x = 134;
  // The unsigned product wraps modulo 2^32, and the fixed seed gives the same sequence of draws in
  // every run. Bits 16 to 30 are returned, a value from 0 to 32767, because the low bits of such a
  // generator repeat after short periods.
  auto next = [&x]() { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7fff; };
  for (int r = 0; r < kRows; r++) {
    for (int c = 0; c < 5; c++) {
      // A draw of 0 leaves the cell empty, so a row may hold no words at all.
      const int n = static_cast<int>(next() % 4);
      for (int k = 0; k < n; k++) std::fprintf(f, "%s%s", k ? " " : "", kWords[next() % 10]);
      std::fputc(',', f);
    }
    // In the peer these cells never match: w1, w2 and w3 parse neither as int nor as float, so the
    // text columns alone decide its hits.
    std::fprintf(f, "%u,%u,%u.5\n", next() % 50, next() % 7, next() % 9);
  }
  std::fclose(f);
}

void writeArrays() {
  arrayCsv = home + "/a.csv";
  FILE* f = std::fopen(arrayCsv.c_str(), "w");
  if (!f) std::abort();
  std::fprintf(f, "s,i\n");
  // 7919 shares no factor with 250000, so the keys run through all 250000 values and each occurs
  // four times. The product reaches about 7.9e9, hence the 64-bit cast. Likewise 31 and 1000 share
  // no factor, so each i value occurs 1000 times: 7 first appears at element 97, as 97 * 31 =
  // 3007.
  for (int i = 0; i < kElements; i++) std::fprintf(f, "k%lld,%d\n", static_cast<long long>(i) * 7919 % 250000, (i * 31) % 1000);
  std::fclose(f);
}

void writePeer() {
  peerScript = home + "/peer.py";
  // The temporary stream closes at the end of this statement, so the script is complete before a
  // peer starts. numpy.unique orders its result by value, so the script sorts the first positions
  // back into element order, inside the timed part.
  std::ofstream(peerScript)
      << "import csv, re, sys, time\n"
         "import numpy\n"
         "def number(w, kind):\n"
         "    try:\n"
         "        return kind(w)\n"
         "    except ValueError:\n"
         "        return None\n"
         "if sys.argv[1] == 'find':\n"
         "    with open(sys.argv[2]) as f:\n"
         "        r = csv.reader(f); next(r); rows = [(x[:5], int(x[5]), int(x[6]), float(x[7])) for x in r]\n"
         "    t0 = time.perf_counter()\n"
         "    words = [w for w in re.split(r'\\W+', 'w1 w2 w3') if w]\n"
         "    tests = [(re.compile(r'\\b' + w + r'\\b', re.I), number(w, int), number(w, float)) for w in words]\n"
         "    marked = 0\n"
         "    for texts, n1, n2, r1 in rows:\n"
         "        ok = True\n"
         "        for rx, i, d in tests:\n"
         "            if not (any(rx.search(t) for t in texts) or (i is not None and (i == n1 or i == n2))\n"
         "                    or (d is not None and abs(d - r1) <= 2.220446049250313e-15)):\n"
         "                ok = False; break\n"
         "        marked += ok\n"
         "    print('SECONDS %f' % (time.perf_counter() - t0))\n"
         "    print('ROWS %d' % marked)\n"
         "else:\n"
         "    with open(sys.argv[2]) as f:\n"
         "        r = csv.reader(f); next(r); pairs = list(r)\n"
         "    s = numpy.array([p[0] for p in pairs]); i = numpy.array([int(p[1]) for p in pairs])\n"
         "    t0 = time.perf_counter()\n"
         "    if sys.argv[1] == 'unique':\n"
         "        u, first = numpy.unique(s, return_index=True); first.sort(); n = len(first)\n"
         "    else:\n"
         "        n = len(numpy.flatnonzero(i == 7))\n"
         "    print('SECONDS %f' % (time.perf_counter() - t0))\n"
         "    print('ROWS %d' % n)\n";
}

// Gives -1 for a missing or non-integer variable, which keeps a failed lookup apart from a count
// of zero.
long long integer(const char* name) {
  int type = 0;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue(name, &type));
  return type == WD_INTEGER && v ? v->value : -1;
}

void OursFind(benchmark::State& state) {
  for (auto _ : state)
    if (!vkbbench::run("i_rows = Nof(Find(t \"w1 w2 w3\"))")) state.SkipWithError("Find failed");
  // Read once after the timed loop, so the count is that of the last iteration.
  state.counters["rows"] = static_cast<double>(integer("i_rows"));
}
// Wall time, like the peer's perf_counter. UseRealTime and Iterations(3) become part of the
// benchmark's name, which main spells out in its ratio calls, so change both together.
BENCHMARK(OursFind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerFind(benchmark::State& state) {
  // Stays -1 unless an output line matches the ROWS format, as sscanf leaves it alone otherwise.
  int rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " find " + tableCsv, "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "ROWS %d", &rows); });
  state.counters["rows"] = rows;
}
BENCHMARK(PeerFind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursUnique(benchmark::State& state) {
  // Both commands fall within the timed call. The data holds 250000 distinct keys, the count to
  // expect here and from the peer.
  for (auto _ : state)
    if (!vkbbench::run("I_u = Index(a.s unique)\ni_rows = Nof(I_u)")) state.SkipWithError("Index failed");
  state.counters["rows"] = static_cast<double>(integer("i_rows"));
}
BENCHMARK(OursUnique)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerUnique(benchmark::State& state) {
  int rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " unique " + arrayCsv,
                     "the peer needs python3-numpy", [&](const char* line) { std::sscanf(line, "ROWS %d", &rows); });
  state.counters["rows"] = rows;
}
BENCHMARK(PeerUnique)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursAll(benchmark::State& state) {
  // The value 7 must agree with i == 7 in the peer script; both should count 1000 elements.
  for (auto _ : state)
    if (!vkbbench::run("I_u = Index(a.i 7 all)\ni_rows = Nof(I_u)")) state.SkipWithError("Index failed");
  state.counters["rows"] = static_cast<double>(integer("i_rows"));
}
BENCHMARK(OursAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PeerAll(benchmark::State& state) {
  int rows = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + peerScript + " all " + arrayCsv, "the peer needs python3-numpy",
                     [&](const char* line) { std::sscanf(line, "ROWS %d", &rows); });
  state.counters["rows"] = rows;
}
BENCHMARK(PeerAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("find_index", &home)) return 1;
  vkbbench::silence(false);
  writeTable();
  writeArrays();
  writePeer();
  // The benchmark commands use the names t and a, and a.s and a.i come from the header line.
  if (!vkbbench::run("read table \"" + tableCsv + "\" header name=\"t\" mute") ||
      !vkbbench::run("read table \"" + arrayCsv + "\" header name=\"a\" mute")) {
    std::fprintf(stderr, "the tables could not be made\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  // False selects real or manual time rather than CPU time, since the peer works in a child
  // process that this process's own CPU clock would not cover.
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  vkbbench::ratio(rep, "Find(T \"w1 w2 w3\") (re, compiled once)", "PeerFind/iterations:3/manual_time",
                  "OursFind/iterations:3/real_time", ">= 1");
  vkbbench::ratio(rep, "Index(S unique) (numpy.unique)", "PeerUnique/iterations:3/manual_time",
                  "OursUnique/iterations:3/real_time", ">= 1");
  vkbbench::ratio(rep, "Index(I i all) (numpy.flatnonzero)", "PeerAll/iterations:3/manual_time",
                  "OursAll/iterations:3/real_time", ">= 1");
  return 0;
}
