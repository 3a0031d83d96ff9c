// MMFF94 typing and charges: setMMFFtypes and setChargeMMFF on the five
// pdb2pqr-doc ligands and the 47 molecules of rdkit-data's cdk2.sdf (with
// their hydrogens added), against the peer library's MMFFMolProperties
// (types and charges) on the same molecules in the same run (target: at
// most the peer's time per molecule). The SD molecules reach the engine as
// MOL2 records written here from the peer's molecules, so both sides type
// the same atoms and bonds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/FileParsers/MolSupplier.h>
#include <GraphMol/ForceFieldHelpers/MMFF/AtomTyper.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <RDGeneral/RDLog.h>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/mmfftypes.h"
#include "engine/io/read/rdmol2.h"
#include "engine/objects/model/objtree.h"
#include "engine/util/inbuffer.h"

namespace {

// These five and the 47 of the SD file make up the 52 that main insists on.
const char* kLigands[] = {"LIG_1ABF", "LIG_1HPV", "LIG_1HPX", "LIG_1QBS", "LIG_1XL5"};
const char kLigandDir[] = "/usr/share/doc/pdb2pqr/examples/ligands/";
const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

// Filled in step by main, one molecule at a time: objects holds plain pointers into the shell's
// object list, while peers owns its molecules.
std::vector<S_OB*> objects;
std::vector<std::unique_ptr<RDKit::RWMol>> peers;

// Gives an empty string when the file cannot be opened.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A MOL2 record of a peer molecule: element-named atoms, Kekule bonds.
std::string mol2Of(const RDKit::ROMol& mol) {
  // Works on a copy, since kekulizing changes the bonds and the caller's molecule must stay as it
  // is.
  RDKit::RWMol k(mol);
  // Turns aromatic bonds into alternating single and double ones and clears the aromatic flags.
  // Without it an aromatic order of 1.5 would be cut to 1 by the integer cast in the bond records
  // below.
  RDKit::MolOps::Kekulize(k, true);
  const RDKit::Conformer& c = k.getConformer();
  std::string s = "@<TRIPOS>MOLECULE\nm\n" + std::to_string(k.getNumAtoms()) + " " +
                  std::to_string(k.getNumBonds()) + " 1 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
  char line[200];
  for (const RDKit::Atom* a : k.atoms()) {
    const std::string el = a->getSymbol();
    const RDGeom::Point3D& p = c.getAtomPos(a->getIdx());
    // Peer indices start at 0 and MOL2 ids at 1, so a carbon at index 0 becomes atom 1, named C1.
    // Each atom other than hydrogen gets the suffix .3 whatever its hybridisation; the real
    // bonding is carried by the bond orders alone.
    std::snprintf(line, sizeof line, "%d %s%u %.4f %.4f %.4f %s 1 LIG 0.0\n", a->getIdx() + 1, el.c_str(),
                  a->getIdx() + 1, p.x, p.y, p.z, el == "H" ? "H" : (el + ".3").c_str());
    s += line;
  }
  s += "@<TRIPOS>BOND\n";
  int n = 0;
  for (const RDKit::Bond* b : k.bonds()) {
    std::snprintf(line, sizeof line, "%d %u %u %d\n", ++n, b->getBeginAtomIdx() + 1, b->getEndAtomIdx() + 1,
                  static_cast<int>(b->getBondTypeAsDouble()));
    s += line;
  }
  return s;
}

// Reads a MOL2 text into new objects; false when it gives none.
bool readMol2Text(const std::string& text) {
  // Remembers the end of the object list, so that what the reader appends can be told from what
  // was there. A null last means the list was empty, and the walk then starts at the first object.
  S_OB* last = sh->lastObject;
  if (!bstropen(text.c_str())) return false;
  // No file name is given: the reader takes the text just opened by bstropen.
  rdMol2(nullptr, MOL2_MEMORY);
  bool added = false;
  for (S_OB* ob = last ? last->next : sh->firstObject; ob; ob = ob->next) objects.push_back(ob), added = true;
  return added;
}

// One iteration covers the whole set, and the same objects are typed again in each pass.
void OursTypeAndCharge(benchmark::State& state) {
  for (auto _ : state) {
    for (S_OB* ob : objects) {
      int hydrogens = 0;
      benchmark::DoNotOptimize(setMMFFtypes(ob, &hydrogens, 0));
      // setChargeMMFF is not handed an object, so the current object is switched first. The
      // charges follow the typing of the same object.
      sh->cuob = ob;
      setChargeMMFF(0);
    }
  }
  // Counts molecules, so the items rate reads as molecules per second.
  state.SetItemsProcessed(state.iterations() * int64_t(objects.size()));
}
BENCHMARK(OursTypeAndCharge)->Unit(benchmark::kMillisecond);

void PeerTypeAndCharge(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& m : peers) {
      // A new property object is built for each molecule in each pass, because the constructor
      // does the typing and charging; its destruction is timed too.
      RDKit::MMFF::MMFFMolProperties props(*m);
      benchmark::DoNotOptimize(props.isValid());
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(peers.size()));
}
BENCHMARK(PeerTypeAndCharge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  RDLog::InitLogs();
  boost::logging::disable_logs("rdApp.*");
  if (!vkbbench::startShell("mmff_typing")) return 1;
  vkbbench::silence(true);
  for (const char* name : kLigands) {
    std::string path = std::string(kLigandDir) + name + ".mol2";
    vkbbench::requireData(path.c_str(), "pdb2pqr-doc");
    std::string text = fileText(path);
    if (!readMol2Text(text)) return std::fprintf(stderr, "%s does not read\n", path.c_str()), 1;
    // Sanitizes but keeps the hydrogens (the last argument is removeHs), so the peer holds the
    // same atoms as the engine object read from the same text.
    std::unique_ptr<RDKit::RWMol> m(RDKit::Mol2BlockToMol(text, true, false));
    if (!m) return std::fprintf(stderr, "the peer does not read %s\n", path.c_str()), 1;
    peers.emplace_back(m.release());
  }
  vkbbench::requireData(kCdk2, "rdkit-data");
  RDKit::SDMolSupplier sdf(kCdk2, true, false);
  while (!sdf.atEnd()) {
    std::unique_ptr<RDKit::ROMol> read(sdf.next());
    // The supplier returns null for a record it cannot parse. Such a record is passed over here,
    // but the count check below then stops the program.
    if (!read) continue;
    std::unique_ptr<RDKit::RWMol> m(new RDKit::RWMol(*read));
    // Adds implicit hydrogens as well as explicit ones, and computes coordinates for them, which
    // the MOL2 text written next needs for its atom lines.
    RDKit::MolOps::addHs(*m, false, true);
    if (!readMol2Text(mol2Of(*m))) return std::fprintf(stderr, "a cdk2 molecule does not read\n"), 1;
    peers.emplace_back(m.release());
  }
  // The reported times are for whole sets, so their ratio equals the ratio per molecule only while
  // both sides hold the same number. A text that yields two objects, or a skipped record, would
  // break that.
  if (objects.size() != 52 || peers.size() != 52)
    return std::fprintf(stderr, "%zu objects, %zu peer molecules, not 52\n", objects.size(), peers.size()), 1;
  size_t atoms = 0;
  for (const auto& m : peers) atoms += m->getNumAtoms();
  std::printf("%zu molecules, %zu atoms with hydrogens\n", peers.size(), atoms);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep(true);
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nMMFF94 types and charges, time per molecule against the peer (ours / peer):\n");
  // Reads the times gathered by the reporter, so it has to come after the benchmarks have run.
  vkbbench::ratio(rep, "setMMFFtypes + setChargeMMFF", "OursTypeAndCharge", "PeerTypeAndCharge", "<= 1");
  return 0;
}
