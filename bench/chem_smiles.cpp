// Writing and reading chemicals against the peer library in the same run,
// over the 4,999 molecules of rdkit-data's first_5K.smi (target for each:
// at least the peer's molecules per second): unique SMILES against
// MolToSmiles; the binary packet written and read against the peer's
// binary pickle; 1536-bit path fingerprints of paths up to six atoms
// against RDKFingerprint.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <DataStructs/ExplicitBitVect.h>
#include <GraphMol/Fingerprints/Fingerprints.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolPickler.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/ratio.h"
#include "bench/smilesdata.h"
#include "chem/model/chemdata.h"
#include "chem/model/fingerprints.h"

namespace {

std::vector<std::string> smiles;                  // first column of every line
std::vector<Chemical> ours;                       // parsed and perceived once
std::vector<std::unique_ptr<RDKit::ROMol>> peers; // the peer's, sanitised

// ---- unique SMILES ----

// Unique SMILES of every parsed molecule; the chemicals are perceived once
// beforehand, as the peer's molecules are sanitised once.
void OursUniqueSmiles(benchmark::State& state) {
  for (auto _ : state)
    for (const Chemical& c : ours)
      if (c.data()) benchmark::DoNotOptimize(c->smiles(6, -1).length());
  state.SetItemsProcessed(state.iterations() * int64_t(ours.size()));
}
BENCHMARK(OursUniqueSmiles)->Unit(benchmark::kMillisecond);

void PeerUniqueSmiles(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& m : peers)
      if (m) benchmark::DoNotOptimize(RDKit::MolToSmiles(*m).size());
  state.SetItemsProcessed(state.iterations() * int64_t(peers.size()));
}
BENCHMARK(PeerUniqueSmiles)->Unit(benchmark::kMillisecond);


// ---- binary packet ----

// Our packets and the peer's pickles of every molecule, made once for the
// read benchmarks.
std::vector<KivString> packets;
std::vector<std::string> pickles;

void makePackets() {
  packets.clear();
  pickles.clear();
  for (const Chemical& c : ours) packets.push_back(c.isNull() ? KivString() : c.asBinString(false));
  for (const auto& m : peers) {
    pickles.emplace_back();
    if (m) RDKit::MolPickler::pickleMol(*m, pickles.back());
  }
}

void OursPacketWrite(benchmark::State& state) {
  for (auto _ : state)
    for (const Chemical& c : ours)
      if (!c.isNull()) benchmark::DoNotOptimize(c.asBinString(false).length());
  state.SetItemsProcessed(state.iterations() * int64_t(ours.size()));
}
BENCHMARK(OursPacketWrite)->Unit(benchmark::kMillisecond);

void PeerPickleWrite(benchmark::State& state) {
  std::string out;
  for (auto _ : state)
    for (const auto& m : peers)
      if (m) {
        out.clear();
        RDKit::MolPickler::pickleMol(*m, out);
        benchmark::DoNotOptimize(out.size());
      }
  state.SetItemsProcessed(state.iterations() * int64_t(peers.size()));
}
BENCHMARK(PeerPickleWrite)->Unit(benchmark::kMillisecond);

// Reading includes the perception the packet's version calls for.
void OursPacketRead(benchmark::State& state) {
  if (packets.empty()) makePackets();
  for (auto _ : state)
    for (const KivString& p : packets) {
      if (p.isNull()) continue;
      Chemical c;
      if (c.from_bin_packet(p.data(), p.length(), 0, 0) != p.length()) {
        state.SkipWithError("a packet does not read back");
        return;
      }
      benchmark::DoNotOptimize(c->nAtoms());
    }
  state.SetItemsProcessed(state.iterations() * int64_t(packets.size()));
}
BENCHMARK(OursPacketRead)->Unit(benchmark::kMillisecond);

void PeerPickleRead(benchmark::State& state) {
  if (pickles.empty()) makePackets();
  for (auto _ : state)
    for (const std::string& p : pickles) {
      if (p.empty()) continue;
      RDKit::ROMol m;
      RDKit::MolPickler::molFromPickle(p, m);
      benchmark::DoNotOptimize(m.getNumAtoms());
    }
  state.SetItemsProcessed(state.iterations() * int64_t(pickles.size()));
}
BENCHMARK(PeerPickleRead)->Unit(benchmark::kMillisecond);


// ---- path fingerprints ----

// The default similarity fingerprint: 1536 bits, paths of up to six atoms.
void OursPathFingerprints(benchmark::State& state) {
  for (auto _ : state) {
    for (Chemical& c : ours) {
      KivBitSet fp = c->get_fp(0, atom_sim_map1, bond_sim_map1, 6, 1536);
      benchmark::DoNotOptimize(fp.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(ours.size()));
}
BENCHMARK(OursPathFingerprints)->Unit(benchmark::kMillisecond);

// The peer's topological fingerprint with its defaults but for the path
// lengths 1 to 6 and the size 1536; the molecules it refused count as done.
void PeerPathFingerprints(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& m : peers) {
      if (!m) continue;
      std::unique_ptr<ExplicitBitVect> fp(RDKit::RDKFingerprintMol(*m, 1, 6, 1536));
      benchmark::DoNotOptimize(fp.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(peers.size()));
}
BENCHMARK(PeerPathFingerprints)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(kFirst5K, "rdkit-data");
  smiles = readSmilesColumn(kFirst5K);
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");  // the refusals' messages
  for (const std::string& s : smiles) {
    ours.push_back(Chemical(KivString(s.c_str()), nullptr));
    try {
      peers.emplace_back(RDKit::SmilesToMol(s));
    } catch (const std::exception&) {
      peers.emplace_back();  // refused by the peer's sanitisation
    }
  }
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMolecules per second against the peer (%zu molecules):\n", smiles.size());
  // ---- ratios ----
  vkbbench::ratio(rep, "unique SMILES (MolToSmiles, canonical)", "PeerUniqueSmiles",
                  "OursUniqueSmiles", ">= 1");
  vkbbench::ratio(rep, "1536-bit path fingerprints, paths up to 6", "PeerPathFingerprints",
                  "OursPathFingerprints", ">= 1");
  vkbbench::ratio(rep, "binary packet write (peer pickle / ours)", "PeerPickleWrite",
                  "OursPacketWrite", ">= 1");
  vkbbench::ratio(rep, "binary packet read (peer pickle / ours)", "PeerPickleRead",
                  "OursPacketRead", ">= 1");

  return 0;
}
