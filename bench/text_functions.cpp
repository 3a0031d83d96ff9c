// Text built-in functions against Python on the same data, as ratios in one
// run: Replace(S ... regexp) over 100,000 strings against re.sub, and Split
// of a 10 MB text at a separator against str.split; and String(t mol) of
// bzr.sdf (rdkit-data) read 100 times over against the text of one copy:
// at most 120 times its time (the SD text grows without quadratic
// appends).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <string>

#include "bench/benchlines.h"
#include "bench/ratio.h"
#include "engine/shell/vars/varstore.h"  // mkshva

namespace {

const int kStrings = 100000;
const char kSdf[] = "/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf";

std::string home;

// The same data on both sides: "compound_<i>_ab<i mod 97>" lines, and a
// text of fields "f<i>" joined by "," up to 10 MB.
void writeData() {
  std::ofstream lines(home + "/lines.txt");
  for (int i = 0; i < kStrings; i++) lines << "compound_" << i << "_ab" << i % 97 << "\n";
  std::ofstream text(home + "/text.txt");
  std::string t;
  for (int i = 0; t.size() < 10000000; i++) t += (i ? "," : "") + std::string("f") + std::to_string(i % 100000);
  text << t;
  std::ofstream peer(home + "/peer.py");
  peer << "import re, sys, time\n"
          "lines = open(sys.argv[1] + '/lines.txt').read().split('\\n')[:-1]\n"
          "text = open(sys.argv[1] + '/text.txt').read()\n"
          "pat = re.compile('([a-z]+)_([0-9]+)')\n"
          "t0 = time.perf_counter()\n"
          "if sys.argv[2] == 'replace':\n"
          "    out = [pat.sub(r'\\2-\\1', s) for s in lines]\n"
          "    n = len(out)\n"
          "else:\n"
          "    n = len(text.split(','))\n"
          "print('SECONDS %f' % (time.perf_counter() - t0))\n"
          "print('COUNT %d' % n)\n";
}

// The lines as the string array L and the text as the string T, heap
// texts the variables own.
bool makeInputs(const std::string& text) {
  int index = -1;
  if (!mkshva("T", WD_STRING, &index) || index < 0) return false;
  std::free(sh->vast[index].vu);
  sh->vast[index].vu = strdup(text.c_str());
  if (!mkshva("L", WD_SARRAY, &index) || index < 0) return false;
  S_VASTAY& l = sh->vastay[index];
  l.pt = static_cast<char**>(std::calloc(kStrings, sizeof(char*)));
  if (!l.pt) return false;
  for (int i = 0; i < kStrings; i++)
    l.pt[i] = strdup(("compound_" + std::to_string(i) + "_ab" + std::to_string(i % 97)).c_str());
  l.size = kStrings;
  return true;
}

using vkbbench::intSetting;
using vkbbench::timeLine;

void OursReplace(benchmark::State& state) {
  timeLine(state, "R = Replace(L \"([a-z]+)_([0-9]+)\" \"\\2-\\1\" regexp)\nn = Nof(R)\n",
           [] { return intSetting("n") == kStrings; });
}
BENCHMARK(OursReplace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerReplace(benchmark::State& state) {
  long long n = -1;
  vkbbench::timePeer(state, "/usr/bin/python3 " + home + "/peer.py " + home + " replace", "the peer needs python3",
                     [&](const char* line) { std::sscanf(line, "COUNT %lld", &n); });
  if (n != kStrings) state.SkipWithError("the peer replaced another number of strings");
}
BENCHMARK(PeerReplace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursSplit(benchmark::State& state) {
  // As the peer's len(text.split(",")): the words made and counted.
  timeLine(state, "n = Nof(Split(T \",\"))\n", [] { return intSetting("n") > 1000000; });
}
BENCHMARK(OursSplit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerSplit(benchmark::State& state) {
  vkbbench::timePeer(state, "/usr/bin/python3 " + home + "/peer.py " + home + " split", "the peer needs python3");
}
BENCHMARK(PeerSplit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void SdfOnce(benchmark::State& state) {
  timeLine(state, "s = String(one mol)\n", [] { return true; });
}
BENCHMARK(SdfOnce)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void SdfHundred(benchmark::State& state) {
  timeLine(state, "s = String(many mol)\n", [] { return true; });
}
BENCHMARK(SdfHundred)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("text_functions", &home)) return 1;
  vkbbench::silence(false);
  std::FILE* probe = std::fopen(kSdf, "r");
  if (!probe) {
    std::fprintf(stderr, "%s is missing: install rdkit-data\n", kSdf);
    return 1;
  }
  std::fclose(probe);
  writeData();
  // The inputs as shell values: the lines as a string array, the text as
  // one string, the SD file once and a hundred times over.
  std::ifstream sd(kSdf);
  const std::string one((std::istreambuf_iterator<char>(sd)), std::istreambuf_iterator<char>());
  std::ofstream many(home + "/many.sdf");
  for (int k = 0; k < 100; k++) many << one;
  many.close();
  std::ifstream in(home + "/text.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool ready = makeInputs(text) &&
      vkbbench::run("read table \"" + std::string(kSdf) + "\" name=\"one\"\n") &&
      vkbbench::run("read table \"" + home + "/many.sdf\" name=\"many\"\n");
  if (!ready) {
    std::fprintf(stderr, "the inputs could not be made\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours (String: ours, 100 copies over one):\n");
  vkbbench::ratio(rep, "Replace(S regexp) over 100,000 strings (re.sub)", "PeerReplace/iterations:3/manual_time",
                  "OursReplace/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "Split of a 10 MB text at a separator (str.split)", "PeerSplit/iterations:3/manual_time",
                  "OursSplit/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "String(t mol) of bzr.sdf x100 over x1", "SdfHundred/iterations:3/manual_time",
                  "SdfOnce/iterations:5/manual_time", "<= 120");
  return 0;
}
