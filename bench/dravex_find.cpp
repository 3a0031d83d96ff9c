// find dravex through the command loop on a table made by make dravex from
// the NCI sample of rdkit-data twenty times over (99,980 rows), against the
// peer library's substructure library (cached molecules, pattern
// fingerprints, one thread) built from the same molecules, in one run: ten
// patterns counted (only) and their first 25 hits taken (number=25), both
// sides' tables built before the clock starts. Targets: at least the
// peer's speed for both; also the first 25 hits of benzene within 0.6 s
// and a similarity top 100 within 1.5 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <GraphMol/GraphMol.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SubstructLibrary/SubstructLibrary.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/shell/interp/nametable.h"

namespace {

// Builds two searchable stores from one copied SMILES file and times the same substructure queries
// on each. The order in main matters: writeInput makes the file, makeOurs and makePeer both read
// it, and the registered benchmarks then reach the results through the globals below. The shell
// side returns its hit count in the variable i_out, read by shellInteger after a command, while
// the peer's library is called directly.
const char kSample[] = "/usr/share/RDKit/Data/NCI/first_5K.smi";
const int kCopies = 20;
// Each pattern is pasted between double quotes into a shell command and also parsed as SMARTS for
// the peer, so it must be valid in both places and contain no double quote.
const char* const kQueries[] = {"c1ccncc1",      "c1ccccc1", "C(=O)O", "[OH1]-c1ccccc1", "S(=O)(=O)N",
                                "[N+](=O)[O-]",  "c1ccc2ccccc2c1", "C=CC=O", "Cl", "[NX3;H2]"};
std::string home, smiles, ours;
std::unique_ptr<RDKit::SubstructLibrary> library;
std::vector<std::unique_ptr<RDKit::ROMol>> queries;

bool writeInput() {
  smiles = home + "/nci100k.smi";
  return vkbbench::writeCopies(kSample, kCopies, smiles) >= 0;
}

bool makeOurs() {
  ours = home + "/ours.dxvt";
  unlink(ours.c_str());
  // The later find commands name only the table, so they depend on the connection opened here,
  // which is tried only once the table has been made.
  return vkbbench::run("make dravex table smiles \"" + smiles + "\" name=\"nci\" filename=\"" + ours + "\"") &&
         vkbbench::run("connect dravex filename=\"" + ours + "\"");
}

bool makePeer() {
  RDLog::LogStateSetter quiet;
  boost::shared_ptr<RDKit::CachedMolHolder> mols(new RDKit::CachedMolHolder());
  boost::shared_ptr<RDKit::PatternHolder> fps(new RDKit::PatternHolder());
  library.reset(new RDKit::SubstructLibrary(mols, fps));
  std::ifstream in(smiles);
  std::string line;
  while (std::getline(in, line)) {
    // Keeps the SMILES and drops the name: "CCO 12" has its first blank at 3 and gives "CCO".
    // Without a blank the search returns npos and the whole line is taken.
    const std::string text = line.substr(0, line.find_first_of(" \t"));
    std::unique_ptr<RDKit::ROMol> m;
    // SmilesToMol returns null for text it cannot parse and throws when a molecule fails
    // sanitization. Either way m stays null and the line is left out of the library.
    try {
      m.reset(RDKit::SmilesToMol(text));
    } catch (...) {
    }
    if (m) library->addMol(*m);
  }
  for (const char* q : kQueries) {
    queries.emplace_back(RDKit::SmartsToMol(q));
    if (!queries.back()) return false;
  }
  return library->size() > 0;
}

// Gives -1 when the lookup returns no value. The value is read as an S_VAII, so name must be that
// of an integer variable.
long long shellInteger(const char* name) {
  int type = 0;
  void* v = fnimnaValue(name, &type);
  return v ? static_cast<S_VAII*>(v)->value : -1;
}

// The ten patterns through find dravex with the given options; the hits
// of all ten in *hits.
bool ourSearches(const std::string& options, long long* hits) {
  *hits = 0;
  // i_out is read straight after each command, before the next one can replace it.
  for (const char* q : kQueries) {
    if (!vkbbench::run(std::string("find dravex table=\"nci\" sstructure \"") + q + "\" " + options)) return false;
    *hits += shellInteger("i_out");
  }
  return true;
}

void timed(benchmark::State& state, const std::string& options) {
  long long hits = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = ourSearches(options, &hits);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    // Zero hits fails too: a search that finds nothing would otherwise pass as a fast one.
    if (!ok || hits <= 0) {
      state.SkipWithError("find dravex found nothing");
      return;
    }
  }
  state.counters["hits"] = static_cast<double>(hits);
}

void OursCountTen(benchmark::State& state) { timed(state, "only"); }
BENCHMARK(OursCountTen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerCountTen(benchmark::State& state) {
  long long hits = 0;
  for (auto _ : state) {
    hits = 0;
    // The flags allow recursive patterns, ignore chirality and leave query-to-query matching off;
    // the last 1 asks for a single thread.
    for (auto& q : queries) hits += library->countMatches(*q, true, false, false, 1);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(PeerCountTen)->Unit(benchmark::kMillisecond)->Iterations(3);

void OursFirst25Ten(benchmark::State& state) { timed(state, "number=25 name=\"h\""); }
BENCHMARK(OursFirst25Ten)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void PeerFirst25Ten(benchmark::State& state) {
  long long hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (auto& q : queries) hits += static_cast<long long>(library->getMatches(*q, true, false, false, 1, 25).size());
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(PeerFirst25Ten)->Unit(benchmark::kMillisecond)->Iterations(3);

void OursBenzene25(benchmark::State& state) {
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const bool ok = vkbbench::run("find dravex table=\"nci\" sstructure \"c1ccccc1\" number=25 name=\"h\"");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok || shellInteger("i_out") != 25) state.SkipWithError("no 25 hits");
  }
}
BENCHMARK(OursBenzene25)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void OursSimilarity100(benchmark::State& state) {
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const bool ok =
        vkbbench::run("find dravex table=\"nci\" similarity \"CCN(CC)C(=O)C=CC1=CC=CC=C1\" number=100 name=\"s\"");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    if (!ok || shellInteger("i_out") != 100) state.SkipWithError("no 100 hits");
  }
}
BENCHMARK(OursSimilarity100)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (!vkbbench::startShell("dravex_find", &home)) return 1;
  vkbbench::silence(false);
  if (!writeInput()) {
    std::fprintf(stderr, "%s is missing: install rdkit-data\n", kSample);
    return 1;
  }
  setSettingLogical("l_info", 0);
  setSettingLogical("l_warn", 0);
  setSettingLogical("l_confirm", 0);
  if (!makeOurs()) {
    std::fprintf(stderr, "make dravex failed\n");
    return 1;
  }
  if (!makePeer()) {
    std::fprintf(stderr, "the peer's library could not be built\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(false);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nPeer time / ours:\n");
  // The strings must equal the names the benchmark library reports: Iterations(3) adds
  // /iterations:3 and UseManualTime adds /manual_time, which the peer's runs lack. The result is
  // peer over ours, so 300 ms against our 200 ms would give 1.5.
  vkbbench::ratio(rep, "ten patterns counted in 99,980 rows (substructure library, 1 thread)",
                  "PeerCountTen/iterations:3", "OursCountTen/iterations:3/manual_time", ">= 1");
  vkbbench::ratio(rep, "ten patterns, first 25 hits each", "PeerFirst25Ten/iterations:3",
                  "OursFirst25Ten/iterations:3/manual_time", ">= 1");
  // Neither run has a peer, so these limits are only printed, to be compared with the reported
  // times by eye.
  std::printf("\nAbsolute targets: OursBenzene25 <= 600 ms, OursSimilarity100 <= 1500 ms (see the table).\n");
  return 0;
}
