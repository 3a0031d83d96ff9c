// group sequence unique fast on 100,000 protein sequences made from the
// EMBOSS test set swsmall.fasta by copies, fragments and point mutations,
// put straight into the shell's sequence store, against cd-hit -c 1.0 on
// the same sequences written as FASTA (a child, wall time), in one run:
// the peer's time over ours (goal at least 1) and both counts of kept
// sequences.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/objects/commands/groupseq.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/evaluate.h"

namespace {

const char kSource[] = "/usr/share/EMBOSS/test/data/structure/swsmall.fasta";
const int kCount = 100000;
std::string home;
int oursKept = 0, peerKept = 0;

std::vector<std::string> readFasta(const char* path) {
  std::ifstream f(path);
  std::vector<std::string> v;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty()) continue;
    if (line[0] == '>') v.emplace_back();
    else if (!v.empty())
      for (char c : line)
        if (c > ' ') v.back() += c;
  }
  return v;
}

unsigned next(unsigned* seed) {
  *seed = *seed * 1103515245u + 12345u;
  return *seed >> 8;
}

// Four copies, four fragments (at least 30 letters) and two point mutants
// in every ten.
std::vector<std::string> makeSet(const std::vector<std::string>& base) {
  static const char aa[] = "ACDEFGHIKLMNPQRSTVWY";
  std::vector<std::string> v;
  unsigned seed = 17;
  for (int k = 0; k < kCount; k++) {
    std::string s = base[next(&seed) % base.size()];
    int kind = k % 10, L = static_cast<int>(s.size());
    if (kind >= 4 && kind < 8 && L > 31) {
      int len = 30 + static_cast<int>(next(&seed) % static_cast<unsigned>(L - 30));
      int at = static_cast<int>(next(&seed) % static_cast<unsigned>(L - len + 1));
      s = s.substr(static_cast<size_t>(at), static_cast<size_t>(len));
    } else if (kind >= 8 && L > 0) {
      size_t at = next(&seed) % static_cast<unsigned>(L);
      char c = s[at];
      while (c == s[at]) c = aa[next(&seed) % 20];
      s[at] = c;
    }
    v.push_back(s);
  }
  return v;
}

// The shell's store replaced by one that holds the whole set.
bool fillStore(const std::vector<std::string>& set) {
  S_VASE* store = NNEW0(S_VASE, static_cast<long long>(set.size()) + 16);
  if (!store) return false;
  sh->vase = store;  // the start-up store is empty and is left behind
  sh->MnSequences = static_cast<int>(set.size()) + 16;
  sh->nSequences = 0;
  for (size_t k = 0; k < set.size(); k++) {
    S_VASE* s = &sh->vase[sh->nSequences++];
    std::snprintf(s->name, sizeof s->name, "q%06zu", k);
    s->se = msncpy(set[k].c_str(), -1);
    s->length = static_cast<int>(set[k].size());
  }
  return true;
}

bool writeFasta(const std::string& path, const std::vector<std::string>& set) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (size_t k = 0; k < set.size(); k++) std::fprintf(f, ">q%06zu\n%s\n", k, set[k].c_str());
  return std::fclose(f) == 0;
}

// Runs the group sequence form with the words of args, as the group
// command hands them over; the number of sequences grouped, -1 on failure.
int groupSequences(const char* args) {
  std::free(sh->rawLine);
  sh->rawLine = msncpy((std::string("group sequence ") + args).c_str(), -1);
  if (!azcmll()) return -1;
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  if (!vkpcll()) return -1;
  gecmop(cm_sequence);
  int r = vkGroupSequences();
  sh->command = nullptr;
  if (!r) return -1;
  int type = 0;
  const S_VAAL* g = static_cast<const S_VAAL*>(fnimnaValue("segroup", &type));
  return type == WD_ALIGNMENT && g ? g->nseq : -1;
}

void clearDescriptions() {
  for (int i = 0; i < sh->nSequences; i++) {
    std::free(sh->vase[i].de);
    sh->vase[i].de = nullptr;
  }
}

void OursGroupUniqueFast(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    clearDescriptions();
    state.ResumeTiming();
    oursKept = groupSequences("unique fast");
    if (oursKept < 0) state.SkipWithError("group sequence failed");
  }
  state.counters["kept"] = oursKept;
}

void PeerCdHit(benchmark::State& state) {
  std::string command = "cd '" + home + "' && /usr/bin/cd-hit -i set.fa -o kept.fa -c 1.0 -n 5 -M 0 -T 1 -d 0 > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("cd-hit failed");
  std::ifstream f(home + "/kept.fa");
  std::string line;
  peerKept = 0;
  while (std::getline(f, line))
    if (!line.empty() && line[0] == '>') peerKept++;
  state.counters["kept"] = peerKept;
}

BENCHMARK(OursGroupUniqueFast)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PeerCdHit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (std::system("test -x /usr/bin/cd-hit") != 0) {
    std::fprintf(stderr, "/usr/bin/cd-hit is missing: install cd-hit\n");
    return 1;
  }
  std::vector<std::string> base = readFasta(kSource);
  if (base.empty()) {
    std::fprintf(stderr, "%s is missing: install emboss-test\n", kSource);
    return 1;
  }
  if (!vkbbench::startShell("groupseq", &home)) return 1;
  vkbbench::silence(true);
  std::vector<std::string> set = makeSet(base);
  if (!fillStore(set) || !writeFasta(home + "/set.fa", set)) return 1;
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nKept sequences: ours %d, cd-hit %d\n", oursKept, peerKept);
  std::printf("The peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "100,000 sequences, cd-hit -c 1.0", "PeerCdHit/iterations:3",
                  "OursGroupUniqueFast/iterations:3", ">= 1");
  benchmark::Shutdown();
  std::string rm = "rm -rf '" + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
