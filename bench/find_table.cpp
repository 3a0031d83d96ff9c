// find table over rdkit-data's NCI first_5K.smi (read smiles once into the
// table first_5K) against the peer library in the same run, the peer being
// its own program (tools/chem/peer_findtable.py under /usr/bin/python3)
// that parses and sanitises the same molecules once before its clock
// starts and times its own CPU around each search:
//   - sstructure "<smarts>" only for each SMARTS of FunctionalGroups.txt
//     against HasSubstructMatch over every molecule;
//   - the first similarity search (the query the first row's molecule,
//     the default distance 0.5) against RDKFingerprint(maxPath=6,
//     fpSize=1536) of every molecule and BulkTanimotoSimilarity; nothing
//     is cached between searches here, so every search is a first one;
//   - exact against canonical SMILES (without stereo) of every molecule:
//     the table is read again before each of our searches, untimed, as
//     the unique SMILES are cached in the chemicals after a first one.
// Our time is the process CPU clock around the command. Each row prints
// both times (per pattern the medians of three runs, the three figures
// the means the benchmark table shows) and the peer's over ours (target:
// at least 1), the peer's start-up share (interpreter, import and parsing over its whole CPU
// time); after the runs the hits are compared molecule by molecule
// (select marks against the peer's hit lists) and a warning row printed
// where they differ.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/childruns.h"  // median
#include "bench/ratio.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/sourcedir.h"

namespace {

const char kFirst5K[] = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const char kGroups[] = "/usr/share/RDKit/Data/FunctionalGroups.txt";
const char kTable[] = "first_5K";
// The first row's molecule: the query of the similarity and exact rows.
const char kQuery[] = "CC1=CC(=O)C=CC1=O";
const double kThreshold = 0.5;
const unsigned kSelected = 0x20000000u;

std::vector<std::string> patterns;
std::vector<std::string> smilesLines;  // the first column of every line

// One row of the report: the times of every iteration and the hits.
struct Row {
  std::vector<double> ours, peer;
  long long ourHits = -1, peerHits = -1;
};
std::vector<Row> groupRows;
Row similarityRow, exactRow;
// The peer's hit lists (0-based lines) by search and the lines it rejected.
std::map<std::string, std::vector<std::set<int>>> peerIndex;
std::set<int> rejected;
// The peer's start-up share of its CPU time, per mode.
std::map<std::string, std::vector<double>> startupShare;

// The SMARTS of a functional group file: label <tab> SMARTS lines, "//"
// comments, as the peer reads them.
std::vector<std::string> groupPatterns(const char* path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("//", 0) == 0) continue;
    std::vector<std::string> fields;
    std::string field;
    std::istringstream cells(line);
    while (std::getline(cells, field, '\t')) {
      const size_t a = field.find_first_not_of(" \r"), b = field.find_last_not_of(" \r");
      if (a != std::string::npos) fields.push_back(field.substr(a, b - a + 1));
    }
    if (fields.size() >= 2) out.push_back(fields[1]);
  }
  return out;
}

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

long long intOut() {
  int type = 0;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue("i_out", &type));
  return v && type == WD_INTEGER ? v->value : -1;
}

S_VATB* sourceTable() {
  int index = -1;
  return fnimna(kTable, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
}

bool readTable() {
  if (sourceTable() && !vkbbench::run(std::string("delete ") + kTable)) return false;
  return vkbbench::run(std::string("read smiles \"") + kFirst5K + "\" separator=\"\\t\"") && sourceTable() &&
         sourceTable()->nRow == 4999;
}

// Our command timed on the CPU clock; -1 when it failed.
double timeOurs(const std::string& command, long long& hits) {
  const double start = cpuSeconds();
  const bool ok = vkbbench::run(command);
  const double seconds = cpuSeconds() - start;
  hits = intOut();
  return ok ? seconds : -1;
}

std::string sstructureCommand(const std::string& smarts, const char* tail) {
  return std::string("find table ") + kTable + " sstructure \"" + smarts + "\" " + tail;
}
std::string similarityCommand(const char* tail) {
  char threshold[32];
  std::snprintf(threshold, sizeof threshold, "%.2f", kThreshold);
  return std::string("find table ") + kTable + " similarity \"" + kQuery + "\" " + threshold + " " + tail;
}
std::string exactCommand(const char* tail) {
  return std::string("find table ") + kTable + " exact \"" + kQuery + "\" " + tail;
}

void OursSstructure(benchmark::State& state) {
  for (auto _ : state) {
    double total = 0;
    for (size_t k = 0; k < patterns.size(); k++) {
      const double s = timeOurs(sstructureCommand(patterns[k], "only"), groupRows[k].ourHits);
      if (s < 0) {
        state.SkipWithError(("find table failed on " + patterns[k]).c_str());
        return;
      }
      groupRows[k].ours.push_back(s);
      total += s;
    }
    state.SetIterationTime(total);
  }
}
BENCHMARK(OursSstructure)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void OursSimilarity(benchmark::State& state) {
  for (auto _ : state) {
    const double s = timeOurs(similarityCommand("only"), similarityRow.ourHits);
    if (s < 0) {
      state.SkipWithError("find table similarity failed");
      return;
    }
    similarityRow.ours.push_back(s);
    state.SetIterationTime(s);
  }
}
BENCHMARK(OursSimilarity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void OursExact(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const bool read = readTable();
    state.ResumeTiming();
    if (!read) {
      state.SkipWithError("read smiles failed");
      return;
    }
    const double s = timeOurs(exactCommand("only"), exactRow.ourHits);
    if (s < 0) {
      state.SkipWithError("find table exact failed");
      return;
    }
    exactRow.ours.push_back(s);
    state.SetIterationTime(s);
  }
}
BENCHMARK(OursExact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The numbers of a line after its first `skip` words.
std::vector<int> numbersOf(const std::string& line, int skip) {
  std::istringstream in(line);
  std::string word;
  for (int i = 0; i < skip && in >> word; i++) {
  }
  std::vector<int> out;
  int n = 0;
  while (in >> n) out.push_back(n);
  return out;
}

// One run of the peer in mode with its arguments: each ROW line's seconds
// into rows[k].peer, its hits and hit lists kept; the seconds of the
// searches, or -1 when the peer did not answer.
double runPeer(const std::string& mode, const std::string& args, std::vector<Row*> rows) {
  const std::string command = "env PATH=/usr/bin:/bin /usr/bin/python3 '" + testsource::sourceDir() +
                              "/tools/chem/peer_findtable.py' '" + kFirst5K + "' " + mode + " " + args + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  pclose(p);
  double seconds = -1, total = -1;
  std::vector<std::set<int>> index(rows.size());
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    int k = -1;
    double s = 0;
    long long hits = 0;
    if (std::sscanf(line.c_str(), "ROW %d SECONDS %lf HITS %lld", &k, &s, &hits) == 3 && k >= 0 &&
        k < static_cast<int>(rows.size())) {
      rows[k]->peer.push_back(s);
      rows[k]->peerHits = hits;
    } else if (line.rfind("IDX ", 0) == 0 && std::sscanf(line.c_str(), "IDX %d", &k) == 1 && k >= 0 &&
               k < static_cast<int>(rows.size())) {
      const std::vector<int> found = numbersOf(line, 2);
      index[k] = std::set<int>(found.begin(), found.end());
    } else if (line.rfind("REJECTED", 0) == 0) {
      const std::vector<int> lost = numbersOf(line, 1);
      rejected = std::set<int>(lost.begin(), lost.end());
    } else {
      std::sscanf(line.c_str(), "SECONDS %lf", &seconds);
      std::sscanf(line.c_str(), "TOTAL %lf", &total);
    }
  }
  if (seconds >= 0 && total > 0) startupShare[mode].push_back((total - seconds) / total);
  peerIndex[mode] = index;
  return seconds;
}

void timePeer(benchmark::State& state, const std::string& mode, const std::string& args, std::vector<Row*> rows) {
  for (auto _ : state) {
    const double seconds = runPeer(mode, args, rows);
    if (seconds < 0) {
      state.SkipWithError("no RDKit peer (python3-rdkit)");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void PeerSstructure(benchmark::State& state) {
  std::vector<Row*> rows;
  for (Row& r : groupRows) rows.push_back(&r);
  timePeer(state, "sstructure", std::string("'") + kGroups + "'", rows);
}
BENCHMARK(PeerSstructure)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void PeerSimilarity(benchmark::State& state) {
  timePeer(state, "similarity", std::string("'") + kQuery + "' " + std::to_string(kThreshold), {&similarityRow});
}
BENCHMARK(PeerSimilarity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void PeerExact(benchmark::State& state) {
  timePeer(state, "exact", std::string("'") + kQuery + "'", {&exactRow});
}
BENCHMARK(PeerExact)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void printTimes(const char* input, double ours, double peer, long long ourHits, long long peerHits) {
  std::printf("  %-6s %-46s %9.2f %9.2f %7.2f %6lld %6lld\n", "RDKit", input, 1e3 * ours, 1e3 * peer,
              ours > 0 ? peer / ours : 0.0, ourHits, peerHits);
}

// A search's row: the medians of its iterations.
void printRow(const char* input, const Row& r) {
  printTimes(input, vkbbench::median(r.ours), vkbbench::median(r.peer), r.ourHits, r.peerHits);
}

// A run's row: the times per iteration that the reporter keeps.
void printRun(const vkbbench::RatioReporter& rep, const char* input, const char* run, long long ourHits,
              long long peerHits) {
  const std::string suffix = "/iterations:3/manual_time";
  printTimes(input, 1e-9 * rep.time(std::string("Ours") + run + suffix),
             1e-9 * rep.time(std::string("Peer") + run + suffix), ourHits, peerHits);
}

// Our hits of command (a select search) as 0-based rows.
std::set<int> ourSelected(const std::string& command) {
  std::set<int> out;
  if (!vkbbench::run(command)) return out;
  const S_VATB* t = sourceTable();
  for (int i = 0; t && t->ms && i < t->nRow; i++)
    if (static_cast<unsigned>(t->ms[i]) & kSelected) out.insert(i);
  return out;
}

// A warning row when our hits and the peer's differ on molecules that
// both read.
void compareHits(const std::string& what, const std::set<int>& ours, const std::set<int>& peer) {
  int onlyOurs = 0, onlyPeer = 0, first = -1;
  for (int i : ours)
    if (!rejected.count(i) && !peer.count(i)) onlyOurs++, first = first < 0 ? i : first;
  for (int i : peer)
    if (!ours.count(i)) onlyPeer++, first = first < 0 ? i : first;
  if (onlyOurs + onlyPeer == 0) return;
  std::printf("  WARNING %-44s hits differ: %d only ours, %d only the peer's (first: row %d, %s)\n", what.c_str(),
              onlyOurs, onlyPeer, first + 1,
              first < static_cast<int>(smilesLines.size()) ? smilesLines[first].c_str() : "?");
}

void checkHits() {
  std::printf("\nhits compared molecule by molecule (the %zu molecules the peer rejects left out):\n",
              rejected.size());
  const std::vector<std::set<int>>& groups = peerIndex["sstructure"];
  for (size_t k = 0; k < patterns.size() && k < groups.size(); k++)
    compareHits(patterns[k], ourSelected(sstructureCommand(patterns[k], "select")), groups[k]);
  if (!peerIndex["exact"].empty())
    compareHits(std::string("exact ") + kQuery, ourSelected(exactCommand("select")), peerIndex["exact"][0]);
  // The two similarity measures are different models: the peer's
  // fingerprint hashes its own path codes and takes the plain Tanimoto
  // distance, ours hashes this system's similarity atom and bond codes and
  // adds 5 to the distance's denominator; the counts are shown, not held
  // to each other.
  std::printf("  note    similarity hits %lld ours, %lld the peer's: different fingerprints and distances, not "
              "compared\n",
              similarityRow.ourHits, similarityRow.peerHits);
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  vkbbench::requireData(kGroups, "rdkit-data");
  vkbbench::requireProgram("/usr/bin/python3", "python3-rdkit");
  patterns = groupPatterns(kGroups);
  {
    std::ifstream in(kFirst5K);
    std::string line;
    while (std::getline(in, line))
      if (line.find_first_not_of(" \t\r") != std::string::npos)
        smilesLines.push_back(line.substr(0, line.find('\t')));
  }
  groupRows.resize(patterns.size());
  if (!vkbbench::startShell("find_table")) return 1;
  vkbbench::silence(true);
  if (!readTable()) {
    std::fprintf(stderr, "read smiles of %s failed\n", kFirst5K);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  // Both sides give their CPU seconds as manual time.
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nfind table over the 4999 molecules of first_5K.smi, table read once (per pattern the "
              "medians of 3; ratio peer time / ours, target >= 1):\n");
  std::printf("  %-6s %-46s %9s %9s %7s %6s %6s\n", "peer", "input", "ours ms", "peer ms", "ratio", "hits",
              "peer");
  long long ourSum = 0, peerSum = 0;
  for (size_t k = 0; k < patterns.size(); k++) {
    printRow(("sstructure \"" + patterns[k] + "\"").c_str(), groupRows[k]);
    ourSum += groupRows[k].ourHits;
    peerSum += groupRows[k].peerHits;
  }
  std::printf("\n  the three figures (per search the means of 3, as in the benchmark table above):\n");
  printRun(rep, ("(a) sstructure, " + std::to_string(patterns.size()) + " FunctionalGroups.txt patterns").c_str(),
           "Sstructure", ourSum, peerSum);
  printRun(rep, (std::string("(b) similarity \"") + kQuery + "\" 0.5").c_str(), "Similarity",
           similarityRow.ourHits, similarityRow.peerHits);
  printRun(rep, (std::string("(c) exact \"") + kQuery + "\"").c_str(), "Exact", exactRow.ourHits,
           exactRow.peerHits);
  for (const auto& s : startupShare)
    std::printf("  peer start-up share (%s): %.0f%% of its CPU time (interpreter, import, parsing)\n",
                s.first.c_str(), 100 * vkbbench::median(s.second));
  checkHits();
  std::printf("\n");
  vkbbench::ratio(rep, "(a) sstructure, FunctionalGroups.txt", "PeerSstructure/iterations:3/manual_time",
                  "OursSstructure/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "(b) first similarity search", "PeerSimilarity/iterations:3/manual_time",
                  "OursSimilarity/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "(c) exact", "PeerExact/iterations:3/manual_time", "OursExact/iterations:3/manual_time",
                  ">= 1");
  return 0;
}
