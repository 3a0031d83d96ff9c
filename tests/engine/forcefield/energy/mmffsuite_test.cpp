// The published MMFF94 validation suite (tests/data/forcefield/
// mmff94-suite, 761 molecules) through the command loop, by two routes:
// - MOL2: each record of suite.mol2 read, typed and charged (`set type
//   mmff ... charge`), then converted to an internal-coordinate object put
//   exactly on the record's coordinates (`set ... tether`), typed and
//   charged again and its energy listed;
// - SMILES: each line of suite.smi built (`build smiles`), typed and
//   charged, its atoms matched to the record's through the atom map
//   (heavy atoms by the map, hydrogens by their heavy neighbour) and put
//   on the record's coordinates the same way.
// Per molecule: every atom's MMFF type against the suite's reference
// (MMFF94_reference.tsv; 0 there, an unbonded ion, takes any type), every
// partial charge against the peer's (peer.tsv) to 0.001 e, and six terms
// with the suite's settings (dielectric 1, no cut-off, every pair, every
// variable free), each to 0.01 kcal/mol or 0.1 %, whichever is larger:
// bond stretching (bs), angle bending (bb), van der Waals (vw + 14) and
// electrostatics (el) against the reference, out-of-plane (af) and
// torsions (to) against the peer's MMFF94s values, since the engine's
// torsion and out-of-plane parameters are the MMFF94s ones. The
// stretch-bend term does not exist in the engine; the total is not
// compared.
//
// "No cut-off" is a vwCutoff beyond every distance (1e6 A): the lists then
// hold every pair (pairlists.cpp bounds their buffer by the atoms and
// widens the cell search), and the documented shifts q/rc of the
// electrostatic forms vanish.
//
// The expectations are the molecules that miss, with the reason for each
// (kMol2Misses, kSmilesMisses): a molecule that misses without being listed
// fails, and so does a listed one that no longer misses (the list is then
// to be shortened). A molecule whose types are wrong counts as a type miss
// only: its charges and terms follow from its types. The counts of each
// route (also over the molecules typed right) are printed.
//
// For a look at one molecule: MMFFSUITE_ONLY=name runs it alone (the
// expectations then fail for the others), MMFFSUITE_RECORDS=1 lists its
// bond and torsion records with their types, MMFFSUITE_DEBUG=1 prints the
// commands' output, MMFFSUITE_LIST=file writes the misses as table
// entries (file.MOL2, file.SMILES).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/objects/build/interlists.h"
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom, isVirtual
#include "engine/shell/interp/cmwords.h"     // KF_simple
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"  // S_TERM
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/sourcedir.h"

namespace mmffsuite_test {

// ---- the suite's files

struct Record {
  std::string name;
  std::string text;                            // the MOL2 record
  std::vector<std::array<double, 3>> xyz;      // SD order
  std::vector<bool> hydrogen;
  std::vector<std::vector<int>> bonded;        // neighbours, SD numbers from 0
  std::vector<int> types;                      // reference, 0: an ion
  double bond = 0, angle = 0, vdw = 0, ele = 0;  // reference (MMFF94)
  std::vector<double> charges;                 // peer
  double oop = 0, torsion = 0;                 // peer (MMFF94s)
  std::string smiles;
  std::vector<int> map;  // SD number (from 0) of each SMILES atom
};

std::string dataDir() { return testsource::sourceDir() + "/tests/data/forcefield/mmff94-suite/"; }

std::vector<std::string> split(const std::string& s, char c) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, c)) out.push_back(part);
  if (!s.empty() && s.back() == c) out.push_back("");
  return out;
}

double number(const std::string& s) { return s.empty() ? 0.0 : std::stod(s); }

// The records with their reference, peer and SMILES lines; empty when a
// file does not read.
std::vector<Record> loadSuite() {
  std::vector<Record> recs;
  std::map<std::string, size_t> at;
  {
    std::ifstream in(dataDir() + "suite.mol2");
    std::string line, section;
    while (std::getline(in, line)) {
      if (line.rfind("@<TRIPOS>", 0) == 0) {
        section = line.substr(9);
        if (section == "MOLECULE") recs.emplace_back();
        if (!recs.empty()) recs.back().text += line + "\n";
        continue;
      }
      if (recs.empty()) continue;
      Record& r = recs.back();
      r.text += line + "\n";
      std::istringstream w(line);
      if (section == "MOLECULE" && r.name.empty()) {
        w >> r.name;
      } else if (section == "ATOM") {
        int n;
        std::string nm, type;
        std::array<double, 3> p;
        if (w >> n >> nm >> p[0] >> p[1] >> p[2] >> type) {
          r.xyz.push_back(p);
          r.hydrogen.push_back(type == "H");
          r.bonded.emplace_back();
        }
      } else if (section == "BOND") {
        int n, a, b;
        if (w >> n >> a >> b && a >= 1 && b >= 1 && a <= int(r.xyz.size()) && b <= int(r.xyz.size())) {
          r.bonded[a - 1].push_back(b - 1);
          r.bonded[b - 1].push_back(a - 1);
        }
      }
    }
    for (size_t k = 0; k < recs.size(); ++k) at[recs[k].name] = k;
  }
  std::ifstream ref(dataDir() + "MMFF94_reference.tsv"), peer(dataDir() + "peer.tsv"), smi(dataDir() + "suite.smi");
  std::string line;
  int seen = 0;
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("name\t", 0) == 0) continue;
    std::vector<std::string> f = split(line, '\t');
    if (f.size() < 10 || !at.count(f[0])) continue;
    Record& r = recs[at[f[0]]];
    r.bond = number(f[2]), r.angle = number(f[3]), r.vdw = number(f[7]), r.ele = number(f[8]);
    for (const std::string& t : split(f[9], ',')) r.types.push_back(std::stoi(t));
    ++seen;
  }
  while (std::getline(peer, line)) {
    std::vector<std::string> f = split(line, '\t');
    if (f.size() < 4 || !at.count(f[0])) continue;
    Record& r = recs[at[f[0]]];
    for (const std::string& q : split(f[1], ',')) r.charges.push_back(number(q));
    r.oop = number(f[2]), r.torsion = number(f[3]);
    ++seen;
  }
  while (std::getline(smi, line)) {
    std::vector<std::string> f = split(line, '\t');
    if (f.size() < 3 || !at.count(f[0])) continue;
    Record& r = recs[at[f[0]]];
    r.smiles = f[1];
    for (const std::string& k : split(f[2], ',')) r.map.push_back(std::stoi(k) - 1);
    ++seen;
  }
  if (seen != 3 * int(recs.size())) recs.clear();
  return recs;
}

// ---- what one route gives of a molecule

enum Check { C_TYPES, C_CHARGES, C_BS, C_BB, C_AF, C_TO, C_VW, C_EL, C_COUNT };
const char* const kCheckName[C_COUNT] = {"types", "charges", "bs", "bb", "af", "to", "vw", "el"};
const int kTerms[] = {C_BS, C_BB, C_AF, C_TO, C_VW, C_EL};

struct Outcome {
  bool ok[C_COUNT] = {false, false, false, false, false, false, false, false};
  std::string why;  // the first fault of each check that failed
  bool termsRight() const {
    for (int t : kTerms)
      if (!ok[t]) return false;
    return true;
  }
  bool allRight() const { return ok[C_TYPES] && ok[C_CHARGES] && termsRight(); }
  // The checks that failed, as the expectation tables name them: a type
  // miss stands for the charge and term misses it brings.
  std::string misses() const {
    if (!ok[C_TYPES]) return "types";
    std::string s;
    for (int c = 1; c < C_COUNT; ++c)
      if (!ok[c]) s += (s.empty() ? "" : ",") + std::string(kCheckName[c]);
    return s;
  }
  void fail(int c, const std::string& text) {
    ok[c] = false;
    if (why.find(std::string(kCheckName[c]) + ":") == std::string::npos)
      why += (why.empty() ? "" : "; ") + std::string(kCheckName[c]) + ": " + text;
  }
};

bool termClose(double ours, double theirs) {
  return std::fabs(ours - theirs) <= std::max(0.01, 0.001 * std::fabs(theirs));
}

std::string fmt(const char* f, double a, double b) {
  char s[96];
  std::snprintf(s, sizeof s, f, a, b);
  return s;
}

// The expected misses of a route: molecule name, the checks that miss (as
// Outcome::misses names them) and the reason.
struct Miss {
  const char* name;
  const char* checks;
  const char* reason;
};

// Filled from the runs of this branch; the type misses belong to the
// typing (mmfftypes.cpp, mmffrules.cpp, the readers and the SMILES
// builder), which other work changes: the lists are set again after it
// lands.
const std::vector<Miss> kMol2Misses = {
    {"AN11A", "types", "the typing gives atom 1 (n) type 53, the reference 76"},
    {"AN12A", "types", "the typing gives atom 3 (n) type 76, the reference 62"},
    {"BIPDEJ02", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"BITNAT10", "types", "the typing gives atom 10 (n) type 40, the reference 39"},
    {"BRMW1", "charges,vw,el", "the free bromide ion has no charge in the MOL2 record and takes that of its type, 0"},
    {"BUYTIY10", "types", "the typing gives atom 1 (n) type 53, the reference 66"},
    {"BUYTOE10", "types", "the typing gives atom 3 (c) type 3, the reference 2"},
    {"CEFMEN", "types", "the typing gives atom 14 (n) type 8, the reference 39"},
    {"CEWVIJ10", "types", "the typing gives atom 3 (n) type 8, the reference 10"},
    {"CIPVOM", "types", "the typing gives atom 1 (n) type 53, the reference 9"},
    {"CISPOJ", "types", "the typing gives atom 2 (c) type 37, the reference 63"},
    {"CIVCEP02", "types", "the typing gives atom 3 (n) type 8, the reference 10"},
    {"CLMW1", "charges,vw,el", "the free chloride ion has no charge in the MOL2 record and takes that of its type, 0"},
    {"COGDEH", "types", "the typing gives atom 1 (n) type 53, the reference 66"},
    {"COGYAY", "types", "the typing gives atom 2 (n) type 53, the reference 65"},
    {"COJFIQ", "types", "the typing gives atom 4 (c) type 37, the reference 78"},
    {"COMWOQ", "types", "the typing gives atom 1 (n) type 40, the reference 39"},
    {"COMWUW", "types", "the typing gives atom 1 (n) type 40, the reference 39"},
    {"COSFAR", "types", "the typing gives atom 3 (n) type 40, the reference 10"},
    {"CU2PW3", "charges,vw,el", "the free copper ion has no charge in the MOL2 record and takes that of its type, +1 where it is +2"},
    {"CUBTUO", "types", "the typing gives atom 1 (n) type 40, the reference 81"},
    {"CUCHUD", "types", "the typing gives atom 2 (c) type 3, the reference 63"},
    {"CUDREY", "types", "converted atom c typed otherwise"},
    {"CUGBEL", "types", "the typing gives atom 1 (c) type 3, the reference 2"},
    {"CYGUAN01", "to", "the typing makes the amidinium C=N+ bond single, so its torsions take conjugated records"},
    {"DABHAP", "types", "the typing gives atom 14 (c) type 3, the reference 2"},
    {"DAHBAP", "types", "the typing gives atom 4 (n) type 40, the reference 10"},
    {"DAKCEX", "types", "the typing gives atom 1 (n) type 53, the reference 66"},
    {"DARDEF", "types", "the typing gives atom 11 (c) type 3, the reference 64"},
    {"DARXID", "types", "the typing gives atom 2 (n) type 40, the reference 10"},
    {"DAWYUV", "types", "the typing gives atom 3 (c) type 41, the reference 3"},
    {"DECRIM", "types", "converted atom c13 typed otherwise"},
    {"DEFPUZ", "types", "the typing gives atom 4 (n) type 55, the reference 40"},
    {"DEFTUD", "types", "the typing gives atom 1 (n) type 40, the reference 10"},
    {"DEKRUG", "types", "the typing gives atom 11 (n) type 76, the reference 62"},
    {"DEMBIG", "types", "the typing gives atom 1 (n) type 53, the reference 9"},
    {"DEWHOC", "types", "the typing gives atom 2 (n) type 53, the reference 9"},
    {"DEXGIW", "types", "the typing gives atom 6 (n) type 40, the reference 39"},
    {"DHOADS01", "types", "the typing gives atom 2 (c) type 37, the reference 63"},
    {"DICKIJ", "types", "the typing gives atom 15 (n) type 8, the reference 81"},
    {"DIHTET", "types", "the typing gives atom 3 (n) type 40, the reference 39"},
    {"DIPDAH10", "types", "the typing gives atom 6 (n) type 8, the reference 40"},
    {"DIPDIP10", "types", "the typing gives atom 1 (n) type 8, the reference 81"},
    {"DIXJEZ", "types", "the typing gives atom 4 (c) type 37, the reference 63"},
    {"DIYPOQ", "types", "the typing gives atom 1 (n) type 8, the reference 56"},
    {"DOCWUN", "types", "the typing gives atom 4 (n) type 40, the reference 10"},
    {"DOWDEY", "types", "the typing gives atom 3 (n) type 53, the reference 9"},
    {"DOZNIP", "types", "the typing gives atom 6 (n) type 8, the reference 40"},
    {"DUBNET", "types", "the typing gives atom 3 (n) type 8, the reference 10"},
    {"DUKVAG", "types", "converted atom c typed otherwise"},
    {"DUPTAJ", "types", "the typing gives atom 1 (n) type 43, the reference 39"},
    {"DUVHUX10", "types", "the typing gives atom 3 (s) type 72, the reference 16"},
    {"DUVXIB", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"ERULE_03", "bs,to", "the Si-P bond and its torsions have no MMFF94 parameters: the default bond rule lacks the empirical rule's electronegativity term and force constant, and the torsions, which take none, MMFF94's empirical torsion rule"},
    {"ERULE_06", "bs", "the N-F bond has no MMFF94 parameters and the default bond rule lacks the empirical rule's electronegativity term and force constant"},
    {"FADMIG", "types", "the typing gives atom 2 (n) type 40, the reference 10"},
    {"FAHSUC", "types", "the typing gives atom 7 (n) type 40, the reference 10"},
    {"FAJWIW", "types", "the typing gives atom 4 (n) type 8, the reference 10"},
    {"FARMAM", "types", "the typing gives atom 1 (c) type 37, the reference 2"},
    {"FAXFUF10", "types", "the typing gives atom 2 (n) type 8, the reference 55"},
    {"FAXVIJ", "types", "the typing gives atom 1 (c) type 37, the reference 2"},
    {"FE3PW3", "charges,vw,el", "the free iron ion has no charge in the MOL2 record and takes that of its type, +2 where it is +3"},
    {"FEZRUX", "types", "the typing gives atom 2 (n) type 40, the reference 10"},
    {"FICDOK", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"FIHXID", "types", "the typing gives atom 7 (n) type 8, the reference 10"},
    {"FIKZOO10", "types", "the typing gives atom 7 (c) type 3, the reference 2"},
    {"FILGEM", "types", "the typing gives atom 2 (c) type 3, the reference 2"},
    {"FITTIL", "types", "the typing gives atom 4 (c) type 37, the reference 64"},
    {"FIVNUT", "types", "the typing gives atom 8 (c) type 2, the reference 3"},
    {"FIZGEA", "types", "the typing gives atom 10 (n) type 9, the reference 43"},
    {"FMW1", "charges,vw,el", "the free fluoride ion has no charge in the MOL2 record and takes that of its type, 0"},
    {"FOHXEF", "types", "the typing gives atom 3 (n) type 8, the reference 40"},
    {"FOJPAV", "types", "the typing gives atom 10 (c) type 3, the reference 2"},
    {"FORJUR", "types", "the typing gives atom 2 (n) type 40, the reference 39"},
    {"FOVRAJ", "types", "the typing gives atom 1 (n) type 40, the reference 81"},
    {"FOVRUD", "types", "the typing gives atom 15 (n) type 40, the reference 81"},
    {"FOWBEY", "types", "the typing gives atom 2 (n) type 53, the reference 66"},
    {"FOWPOW", "types", "the typing gives atom 3 (n) type 53, the reference 66"},
    {"FOWVES", "types", "the typing gives atom 9 (c) type 3, the reference 2"},
    {"FUCWIJ", "types", "the typing gives atom 1 (n) type 8, the reference 40"},
    {"FUCWOP", "types", "the typing gives atom 5 (c) type 37, the reference 63"},
    {"FUGWIN", "types", "the typing gives atom 3 (n) type 53, the reference 65"},
    {"FULRAF", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"FUPJUV", "types", "the typing gives atom 1 (n) type 67, the reference 82"},
    {"FUPKIK", "types", "the typing gives atom 1 (n) type 53, the reference 66"},
    {"FUPKOQ", "types", "the typing gives atom 1 (n) type 10, the reference 39"},
    {"GAKGOO", "types", "converted atom c04 typed otherwise"},
    {"GERCUB", "types", "the typing gives atom 2 (c) type 3, the reference 80"},
    {"GEXGIZ", "types", "the typing gives atom 5 (n) type 8, the reference 81"},
    {"GICTIV01", "types", "the typing gives atom 1 (c) type 3, the reference 63"},
    {"GIDTIW", "types", "the typing gives atom 7 (n) type 8, the reference 10"},
    {"GIGCEE", "types", "the typing gives atom 1 (c) type 2, the reference 63"},
    {"GIKJIT", "types", "the typing gives atom 5 (n) type 10, the reference 39"},
    {"GINMUL", "types", "the typing gives atom 1 (s) type 44, the reference 15"},
    {"GOHVUU", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"GOJKIZ", "types", "the typing gives atom 8 (c) type 3, the reference 64"},
    {"GUANCH01", "types", "the typing gives atom 2 (n) type 8, the reference 10"},
    {"JABGAU", "types", "the typing gives atom 2 (s) type 72, the reference 16"},
    {"JADLIJ", "types", "the typing gives atom 4 (s) type 72, the reference 16"},
    {"JAWJIA", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"JAWZEM", "types", "the typing gives atom 4 (n) type 40, the reference 39"},
    {"JAZVIP10", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"JAZZOZ10", "types", "the typing gives atom 4 (c) type 37, the reference 63"},
    {"JECVES", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"JEFRAN", "types", "the typing gives atom 3 (n) type 53, the reference 9"},
    {"JEHCUU01", "types", "the typing gives atom 4 (c) type 37, the reference 63"},
    {"JEWPIK", "types", "the typing gives atom 1 (n) type 40, the reference 10"},
    {"JEYBUK", "types", "the typing gives atom 1 (n) type 40, the reference 39"},
    {"JIKHUG", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"JILWUW", "types", "the typing gives atom 1 (n) type 53, the reference 76"},
    {"JINDOZ", "types", "the typing gives atom 6 (n) type 40, the reference 39"},
    {"JIYJAC", "types", "the typing gives atom 2 (o) type 32, the reference 7"},
    {"JIYREO", "types", "the typing gives atom 1 (n) type 8, the reference 81"},
    {"KAGBOJ", "types", "the typing gives atom 4 (c) type 2, the reference 3"},
    {"KAMCUW", "types", "the typing gives atom 6 (c) type 3, the reference 2"},
    {"KAMJAJ", "types", "the typing gives atom 10 (c) type 3, the reference 63"},
    {"KAPCUZ", "types", "the typing gives atom 3 (n) type 40, the reference 81"},
    {"KAVFUI", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"KECSUG", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"KEPKIZ", "types", "the typing gives atom 3 (c) type 37, the reference 2"},
    {"KITREK", "types", "the typing gives atom 4 (c) type 37, the reference 63"},
    {"KOBXOO", "types", "the typing gives atom 4 (n) type 8, the reference 10"},
    {"KOBYOP", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"KOBZEG", "types", "the typing gives atom 14 (n) type 8, the reference 39"},
    {"KOCWUU", "types", "the typing gives atom 6 (n) type 40, the reference 39"},
    {"KOFNIC", "types", "the typing gives atom 19 (c) type 2, the reference 64"},
    {"KOJGOF", "types", "the typing gives atom 2 (n) type 10, the reference 39"},
    {"KOJZOY", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"OHMW1", "bs", "the hydroxide O-H bond has no MMFF94 parameters and the default bond rule lacks the empirical rule's electronegativity term and force constant"},
    {"PHOSLA10", "types", "the typing gives atom 4 (n) type 8, the reference 39"},
    {"SABNOY", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"SACXAV", "types", "the typing gives atom 4 (n) type 53, the reference 66"},
    {"SADXAW", "types", "the typing gives atom 4 (n) type 8, the reference 10"},
    {"SANKEX10", "types", "the typing gives atom 1 (n) type 40, the reference 39"},
    {"SAWKEG10", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"SEFRAW", "types", "the typing gives atom 3 (n) type 53, the reference 9"},
    {"SEKPED", "types", "the typing gives atom 1 (n) type 53, the reference 65"},
    {"SEKPIH", "types", "the typing gives atom 1 (n) type 40, the reference 39"},
    {"SEYVUN", "types", "the typing gives atom 1 (n) type 40, the reference 39"},
    {"SEYWUO", "types", "the typing gives atom 2 (n) type 76, the reference 62"},
    {"SICSEC", "types", "the typing gives atom 1 (n) type 53, the reference 65"},
    {"SIDRUS", "types", "the typing gives atom 3 (n) type 8, the reference 81"},
    {"SOGVOZ", "types", "the typing gives atom 5 (n) type 53, the reference 66"},
    {"SOJNEK", "types", "the typing gives atom 3 (n) type 53, the reference 9"},
    {"SOPZEC", "types", "the typing gives atom 6 (c) type 41, the reference 30"},
    {"SORBIK", "types", "the typing gives atom 6 (n) type 40, the reference 39"},
    {"SURDOX02", "types", "the typing gives atom 1 (s) type 17, the reference 18"},
    {"TACGIN", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"TAGVIG", "types", "the typing gives atom 1 (n) type 8, the reference 10"},
    {"TAJSUS", "types", "the typing gives atom 3 (c) type 3, the reference 78"},
    {"VACRUM", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"VAPZOB10", "types", "the typing gives atom 1 (n) type 53, the reference 66"},
    {"VASDOI", "types", "the typing gives atom 3 (c) type 41, the reference 3"},
    {"VATKAC", "types", "the typing gives atom 5 (n) type 40, the reference 39"},
    {"VAWMOV", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"VAZHUZ", "types", "the typing gives atom 12 (c) type 3, the reference 63"},
    {"VEDTED", "types", "the typing gives atom 4 (n) type 8, the reference 39"},
    {"VEHCOA", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"VETWAS", "types", "the typing gives atom 1 (c) type 3, the reference 63"},
    {"VEWZOM", "types", "the typing gives atom 1 (c) type 3, the reference 63"},
    {"VICGAP", "types", "the typing gives atom 1 (n) type 8, the reference 40"},
    {"VICGET", "types", "the typing gives atom 4 (c) type 37, the reference 63"},
    {"VICPOM", "types", "the typing gives atom 5 (n) type 40, the reference 39"},
    {"VIFFEV", "types", "the typing gives atom 2 (n) type 40, the reference 39"},
    {"VIGPEG", "types", "the typing gives atom 1 (n) type 53, the reference 65"},
    {"VIPXAT", "types", "the typing gives atom 1 (n) type 38, the reference 9"},
    {"VIXRID", "types", "the typing gives atom 1 (n) type 8, the reference 39"},
    {"VOBLAZ", "types", "the typing gives atom 1 (c) type 3, the reference 63"},
    {"VUXREL", "types", "the typing gives atom 4 (c) type 64, the reference 78"},
};
const std::vector<Miss> kSmilesMisses = {
    {"AN11A", "types", "the typing gives atom 1 (n3) type 53, the reference 76"},
    {"AN12A", "types", "the typing gives atom 3 (n1) type 76, the reference 62"},
    {"BIPDEJ02", "types", "the typing gives atom 1 (n2) type 40, the reference 10"},
    {"BODKOU", "types", "the SMILES builds 21 atoms where the record has 37"},
    {"BRMW1", "types", "the SMILES builds 3 atoms where the record has 4"},
    {"BUYTIY10", "types", "the typing gives atom 5 (n2) type 8, the reference 40"},
    {"BUYTOE10", "types", "the typing gives atom 2 (c5) type 3, the reference 2"},
    {"CA2PW3", "types", "the SMILES builds 3 atoms where the record has 10"},
    {"CEWVIJ10", "types", "the typing gives atom 3 (n2) type 40, the reference 10"},
    {"CIPVOM", "types", "the typing gives atom 1 (n3) type 53, the reference 9"},
    {"CIVCEP02", "types", "the typing gives atom 3 (n1) type 8, the reference 10"},
    {"CLMW1", "types", "the SMILES builds 3 atoms where the record has 4"},
    {"COGDEH", "types", "the typing gives atom 5 (n1) type 53, the reference 9"},
    {"COHKOZ", "types", "the built hydrogens do not pair with the record's: a heavy atom carries another number of them"},
    {"COSFAR", "types", "the typing gives atom 3 (n1) type 40, the reference 10"},
    {"CU1PW1", "types", "the SMILES builds 3 atoms where the record has 4"},
    {"CU2PW3", "types", "the SMILES builds 3 atoms where the record has 10"},
    {"CUDREY", "types", "the typing gives atom 3 (n1) type 40, the reference 55"},
    {"CUGBEL", "types", "the typing gives atom 9 (c4) type 2, the reference 3"},
    {"CYGUAN01", "to", "the typing makes the amidinium C=N+ bond single, so its torsions take conjugated records"},
    {"DABHAP", "types", "the SMILES builds 35 atoms where the record has 34"},
    {"DADLEZ", "types", "the built hydrogens do not pair with the record's: a heavy atom carries another number of them"},
    {"DAHBAP", "types", "the typing gives atom 4 (n2) type 8, the reference 10"},
    {"DAKCEX", "types", "the typing gives atom 5 (n4) type 53, the reference 9"},
    {"DARXID", "types", "the typing gives atom 2 (n1) type 40, the reference 10"},
    {"DAWYUV", "types", "the typing gives atom 3 (c1) type 41, the reference 3"},
    {"DECRIM", "types", "the typing gives atom 3 (n1) type 40, the reference 55"},
    {"DEFPUZ", "types", "the typing gives atom 2 (n2) type 79, the reference 65"},
    {"DEFTUD", "types", "the typing gives atom 1 (n4) type 40, the reference 10"},
    {"DEKRUG", "types", "the typing gives atom 11 (n3) type 76, the reference 62"},
    {"DEMBIG", "types", "the typing gives atom 1 (n6) type 53, the reference 9"},
    {"DEWHOC", "types", "the typing gives atom 2 (n2) type 53, the reference 9"},
    {"DIPDAH10", "types", "the typing gives atom 6 (n2) type 8, the reference 40"},
    {"DIYPOQ", "types", "the typing gives atom 1 (n2) type 40, the reference 56"},
    {"DOCWUN", "types", "the typing gives atom 4 (n3) type 40, the reference 10"},
    {"DOWDEY", "types", "the typing gives atom 3 (n1) type 53, the reference 9"},
    {"DOZNIP", "types", "the typing gives atom 6 (n2) type 8, the reference 40"},
    {"DUBNET", "types", "the typing gives atom 3 (n3) type 8, the reference 10"},
    {"DUKVAG", "types", "the typing gives atom 3 (n2) type 79, the reference 66"},
    {"DUVHUX10", "types", "the typing gives atom 3 (s3) type 72, the reference 16"},
    {"DUVXIB", "types", "the typing gives atom 1 (n2) type 40, the reference 10"},
    {"ERULE_03", "bs,to", "the Si-P bond and its torsions have no MMFF94 parameters: the default bond rule lacks the empirical rule's electronegativity term and force constant, and the torsions, which take none, MMFF94's empirical torsion rule"},
    {"ERULE_06", "bs", "the N-F bond has no MMFF94 parameters and the default bond rule lacks the empirical rule's electronegativity term and force constant"},
    {"FADMIG", "types", "the typing gives atom 2 (n1) type 40, the reference 10"},
    {"FAHSUC", "types", "the typing gives atom 7 (n4) type 40, the reference 10"},
    {"FAJWIW", "types", "the typing gives atom 4 (n2) type 8, the reference 10"},
    {"FARMAM", "types", "the typing gives atom 1 (c3) type 3, the reference 2"},
    {"FAXFUF10", "types", "the typing gives atom 2 (n1) type 40, the reference 55"},
    {"FAXVIJ", "types", "the typing gives atom 1 (c11) type 3, the reference 2"},
    {"FE2PW3", "types", "the SMILES builds 3 atoms where the record has 10"},
    {"FE3PW3", "types", "the SMILES builds 3 atoms where the record has 10"},
    {"FEZRUX", "types", "the typing gives atom 2 (n4) type 8, the reference 10"},
    {"FIHXID", "types", "the typing gives atom 7 (n2) type 40, the reference 10"},
    {"FIKZOO10", "types", "the typing gives atom 8 (c9) type 3, the reference 2"},
    {"FILGEM", "types", "the typing gives atom 3 (c3) type 2, the reference 3"},
    {"FIVNUT", "types", "the typing gives atom 8 (c12) type 2, the reference 3"},
    {"FIZGEA", "types", "the typing gives atom 10 (n1) type 9, the reference 43"},
    {"FMW1", "types", "the SMILES builds 3 atoms where the record has 4"},
    {"FOHXEF", "types", "the typing gives atom 3 (n4) type 8, the reference 40"},
    {"FOVRAJ", "types", "the typing gives atom 5 (c13) type 37, the reference 2"},
    {"FOWBEY", "types", "the typing gives atom 6 (n3) type 53, the reference 9"},
    {"FOWPOW", "types", "the typing gives atom 7 (n2) type 53, the reference 9"},
    {"FOWVES", "types", "the typing gives atom 7 (c1) type 2, the reference 3"},
    {"FUCWIJ", "types", "the built hydrogens do not pair with the record's: a heavy atom carries another number of them"},
    {"FUDPOJ", "types", "the typing gives atom 3 (c1) type 2, the reference 3"},
    {"FUPJUV", "types", "the typing gives atom 1 (n3) type 81, the reference 82"},
    {"FUPKOQ", "types", "the typing gives atom 1 (n2) type 81, the reference 39"},
    {"FUVMUE", "types", "the built hydrogens do not pair with the record's: a heavy atom carries another number of them"},
    {"GAKGOO", "types", "the typing gives atom 6 (c3) type 3, the reference 2"},
    {"GANHUY", "types", "the typing gives atom 4 (c4) type 2, the reference 3"},
    {"GIDTIW", "types", "the typing gives atom 7 (n4) type 8, the reference 10"},
    {"GIGCEE", "types", "the typing gives atom 4 (c7) type 2, the reference 3"},
    {"GINMUL", "types", "the typing gives atom 5 (n1) type 53, the reference 9"},
    {"GOHVUU", "types", "the typing gives atom 1 (n2) type 8, the reference 10"},
    {"GUANCH01", "types", "the typing gives atom 2 (n5) type 8, the reference 10"},
    {"H3OPW1", "types", "the SMILES builds 3 atoms where the record has 7"},
    {"JABGAU", "types", "the typing gives atom 2 (s2) type 72, the reference 16"},
    {"JADLIJ", "types", "the typing gives atom 4 (s1) type 72, the reference 16"},
    {"JAWJIA", "types", "the typing gives atom 1 (n5) type 40, the reference 10"},
    {"JEFRAN", "types", "the typing gives atom 3 (n3) type 53, the reference 9"},
    {"JEWPIK", "types", "the typing gives atom 1 (n2) type 8, the reference 10"},
    {"JIKHUG", "types", "the typing gives atom 1 (n2) type 40, the reference 10"},
    {"JILWUW", "types", "the typing gives atom 1 (n2) type 53, the reference 76"},
    {"JIYJAC", "types", "the typing gives atom 2 (o3) type 32, the reference 7"},
    {"KAGBOJ", "types", "the typing gives atom 2 (c9) type 3, the reference 2"},
    {"KAMCUW", "types", "the typing gives atom 8 (c1) type 2, the reference 3"},
    {"KEPKIZ", "bs,bb", "the ring-fusion bond from the furoxan carbon to the tetrazole nitrogen lies in no aromatic ring but comes coded aromatic, so it takes an aromatic bond's parameters"},
    {"KIYGAA", "types", "the built hydrogens do not pair with the record's: a heavy atom carries another number of them"},
    {"KOBXOO", "types", "the typing gives atom 4 (n3) type 40, the reference 10"},
    {"KOJZOY", "types", "the typing gives atom 1 (n1) type 40, the reference 10"},
    {"KPW1", "types", "the SMILES builds 3 atoms where the record has 4"},
    {"LIPW1", "types", "the SMILES builds 3 atoms where the record has 4"},
    {"MG2PW3", "types", "the SMILES builds 3 atoms where the record has 10"},
    {"NAPW", "types", "the SMILES builds 3 atoms where the record has 4"},
    {"OHMW1", "types", "the SMILES builds 3 atoms where the record has 5"},
    {"SABNOY", "types", "the typing gives atom 1 (n3) type 8, the reference 10"},
    {"SADXAW", "types", "the typing gives atom 4 (n4) type 8, the reference 10"},
    {"SAHSOJ", "types", "the built hydrogens do not pair with the record's: a heavy atom carries another number of them"},
    {"SANKEX10", "types", "the typing gives atom 4 (c1) type 2, the reference 3"},
    {"SEFRAW", "types", "the typing gives atom 3 (n2) type 53, the reference 9"},
    {"SEYWUO", "types", "the typing gives atom 2 (n1) type 76, the reference 62"},
    {"SOJNEK", "types", "the typing gives atom 3 (n3) type 53, the reference 9"},
    {"SOPZEC", "types", "the typing gives atom 6 (c4) type 41, the reference 30"},
    {"SURDOX02", "types", "the typing gives atom 1 (s1) type 17, the reference 18"},
    {"TAGVIG", "types", "the typing gives atom 1 (n1) type 8, the reference 10"},
    {"VAPZOB10", "types", "the typing gives atom 5 (n2) type 53, the reference 9"},
    {"VASDOI", "types", "the typing gives atom 3 (c5) type 41, the reference 3"},
    {"VEWZOM", "types", "the typing gives atom 5 (c4) type 2, the reference 57"},
    {"VICGAP", "types", "the typing gives atom 1 (n4) type 8, the reference 40"},
    {"VIGPEG", "types", "the typing gives atom 5 (n2) type 8, the reference 10"},
    {"VIMHII", "types", "the typing gives atom 2 (o1) type 35, the reference 32"},
    {"VIPXAT", "types", "the typing gives atom 1 (n3) type 53, the reference 9"},
    {"VIXRID", "types", "the typing gives atom 7 (c4) type 2, the reference 3"},
    {"VOJGEG", "types", "the built hydrogens do not pair with the record's: a heavy atom carries another number of them"},
    {"ZN2PW3", "types", "the SMILES builds 3 atoms where the record has 10"},
};

class MmffSuiteTest : public energyfixture::EnergyScriptTest {
protected:
  void SetUp() override {
    EnergyScriptTest::SetUp();
    if (HasFatalFailure()) return;
    // The suite's settings: MMFF94 terms, Coulomb with dielectric 1, no
    // cut-off.
    run("ffMethod = \"mmff\"\nelectroMethod = \"Coulomb\"\nvwMethod = \"exact\"\ndielConst = 1.\n"
        "vwCutoff = 1000000.\nvwWeight = 1.\n");
  }
  S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  static std::vector<S_AT*> realAtoms(S_OB* ob) {
    std::vector<S_AT*> v;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (!isVirtual(a)) v.push_back(a);
    return v;
  }
  void clearObjects() {
    while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  }
  // The record as the Cartesian object "c", its atoms in SD order (empty
  // when they do not match the record's).
  std::vector<S_AT*> readRecord(const Record& r) {
    const std::string file = home + "/record.mol2";
    testshell::writeFile(file, r.text);
    run(("read mol2 \"" + file + "\" name=\"c\"\n").c_str());
    S_OB* c = object("c");
    std::vector<S_AT*> sd(r.xyz.size(), nullptr);
    if (!c) return {};
    std::vector<S_AT*> atoms = realAtoms(c);
    if (atoms.size() != sd.size()) return {};
    for (S_AT* a : atoms)
      for (size_t k = 0; k < sd.size(); ++k)
        if (!sd[k] && std::fabs(a->x - r.xyz[k][0]) < 1e-4 && std::fabs(a->y - r.xyz[k][1]) < 1e-4 &&
            std::fabs(a->z - r.xyz[k][2]) < 1e-4) {
          sd[k] = a;
          break;
        }
    for (S_AT* a : sd)
      if (!a) return {};
    return sd;
  }
  // Types (reference) and charges (peer) of atoms given in SD order.
  static void typesAndCharges(const Record& r, const std::vector<S_AT*>& sd, Outcome& o) {
    o.ok[C_TYPES] = o.ok[C_CHARGES] = true;
    for (size_t k = 0; k < sd.size(); ++k) {
      const int t = sd[k]->code ? sd[k]->code->mmffType : 0;
      if (r.types[k] != 0 && t != r.types[k])
        o.fail(C_TYPES, "atom " + std::to_string(k + 1) + " " + sd[k]->name + " typed " + std::to_string(t) +
                            ", reference " + std::to_string(r.types[k]));
      if (std::fabs(sd[k]->charge - r.charges[k]) > 0.001)
        o.fail(C_CHARGES, "atom " + std::to_string(k + 1) + " " + sd[k]->name +
                              fmt(" %.4f, peer %.4f", sd[k]->charge, r.charges[k]));
    }
  }
  // The terms of the current object, whose atoms are on the record's
  // coordinates, typed and charged.
  void terms(const Record& r, Outcome& o) {
    run("unfix V_//*\nshow energy \"bs,bb,to,af,vw,14,el\" mute\n");
    if (std::getenv("MMFFSUITE_RECORDS") && sh->cuob && mkvali(sh->cuob, 0))
      for (const S_EXBL* e = sh->cuob->exbl; e && e->a1; e++)
        std::printf("bs %s-%s %d-%d key %d fc %.3f r0 %.4f\n", e->a1->name, e->a2->name, e->a1->code->mmffType,
                    e->a2->code->mmffType, sh->bsty[e->ty].key, sh->bsty[e->ty].fc / 71.96625, sh->bsty[e->ty].r0);
    if (std::getenv("MMFFSUITE_RECORDS") && sh->cuob && mkvali(sh->cuob, 0))
      for (const S_EXTO* e = sh->cuob->exto; e && e->a1; e++) {
        const S_TOTY& y = sh->toty[e->ty];
        unsigned bc = 99;
        for (int k = 0; e->a2->nb[k]; k++)
          if (e->a2->nb[k] == e->a3) bc = bondNibble(e->a2->bondCodes, k);
        std::printf("to %d-%d-%d-%d key %d %.3f %.3f %.3f bc %u\n", e->a1->code->mmffType, e->a2->code->mmffType,
                    e->a3->code->mmffType, e->a4->code->mmffType, y.key, y.t1, y.t2, y.t3, bc);
      }
    const S_TERM* t = sh->terms;
    const struct {
      int check;
      double ours, theirs;
    } pairs[] = {{C_BS, t[TM_BS].val, r.bond},    {C_BB, t[TM_BB].val, r.angle},
                 {C_AF, t[TM_AF].val, r.oop},     {C_TO, t[TM_TO].val, r.torsion},
                 {C_VW, t[TM_VW].val + t[TM_14].val, r.vdw}, {C_EL, t[TM_EL].val, r.ele}};
    for (const auto& p : pairs) {
      o.ok[p.check] = termClose(p.ours, p.theirs);
      if (!o.ok[p.check]) o.fail(p.check, fmt("%.4f, reference %.4f", p.ours, p.theirs));
    }
  }
  // Whether every real atom of object v is on the record's coordinates.
  static bool onRecord(S_OB* v, const std::vector<S_AT*>& source) {
    std::vector<S_AT*> atoms = realAtoms(v);
    if (atoms.size() != source.size()) {
      if (std::getenv("MMFFSUITE_DEBUG")) std::printf("%zu %zu\n", atoms.size(), source.size());
      return false;
    }
    for (S_AT* a : atoms) {
      const S_AT* s = a->vk ? a->vk->tetherTo : nullptr;
      if (!s || std::fabs(a->x - s->x) > 1e-6 || std::fabs(a->y - s->y) > 1e-6 || std::fabs(a->z - s->z) > 1e-6) {
        if (std::getenv("MMFFSUITE_DEBUG")) std::printf("%s %p %g\n", a->name, (const void*)s, s ? a->x - s->x : 0.0);
        return false;
      }
    }
    return true;
  }

  Outcome mol2Route(const Record& r) {
    Outcome o;
    std::vector<S_AT*> sd = readRecord(r);
    if (sd.empty()) {
      o.fail(C_TYPES, "the record does not read as its atoms");
      clearObjects();
      return o;
    }
    run("set type mmff a_c. charge\n");
    typesAndCharges(r, sd, o);
    if (std::getenv("MMFFSUITE_DEBUG")) setLogical("l_info", 1), setLogical("l_warn", 1);
    run("convert a_c. exact tether \"v\"\nset a_v.//* tether\nset type mmff a_v. charge\n");
    if (std::getenv("MMFFSUITE_DEBUG")) std::printf("%s\n%s\n", printed.c_str(), reported.c_str());
    S_OB* v = object("v");
    if (!v || sh->cuob != v || !onRecord(v, sd)) {
      if (std::getenv("MMFFSUITE_DEBUG")) std::printf("%s: v %p cuob %p\n%s\n", r.name.c_str(), (void*)v, (void*)sh->cuob, reported.c_str());
      o.fail(C_TYPES, "the converted object is not on the record");
    } else {
      // The converted object's types and charges must be the record's.
      for (S_AT* a : realAtoms(v)) {
        const S_AT* s = a->vk->tetherTo;
        if ((a->code ? a->code->mmffType : 0) != (s->code ? s->code->mmffType : 0))
          o.fail(C_TYPES, std::string("converted atom ") + a->name + " typed otherwise");
        if (std::fabs(a->charge - s->charge) > 1e-6) o.fail(C_CHARGES, std::string("converted atom ") + a->name);
      }
      terms(r, o);
    }
    clearObjects();
    return o;
  }

  Outcome smilesRoute(const Record& r) {
    Outcome o;
    std::vector<S_AT*> sd = readRecord(r);
    if (sd.empty()) {
      o.fail(C_TYPES, "the record does not read as its atoms");
      clearObjects();
      return o;
    }
    run(("build smiles \"" + r.smiles + "\" name=\"s\"\nset type mmff a_s. charge\n").c_str());
    S_OB* s = object("s");
    if (!s || sh->cuob != s) {
      o.fail(C_TYPES, "the SMILES does not build");
      clearObjects();
      return o;
    }
    // Heavy atoms in SMILES order by the map; the hydrogens of each heavy
    // atom by type and charge, paired with the record's hydrogens of the
    // mapped atom in that order.
    std::vector<S_AT*> heavy, atoms = realAtoms(s);
    for (S_AT* a : atoms)
      if (a->name[0] != 'h') heavy.push_back(a);
    std::vector<S_AT*> built(r.xyz.size(), nullptr);
    bool matched = heavy.size() == r.map.size() && atoms.size() == r.xyz.size();
    for (size_t k = 0; matched && k < heavy.size(); ++k) {
      const int j = r.map[k];
      if (j < 0 || j >= int(built.size()) || r.hydrogen[size_t(j)]) {
        matched = false;
        break;
      }
      built[size_t(j)] = heavy[k];
      std::vector<S_AT*> ours;
      for (int n = 0; heavy[k]->nb && heavy[k]->nb[n]; ++n)
        if (!isVirtual(heavy[k]->nb[n]) && heavy[k]->nb[n]->name[0] == 'h') ours.push_back(heavy[k]->nb[n]);
      std::vector<int> theirs;
      for (int n : r.bonded[size_t(j)])
        if (r.hydrogen[size_t(n)]) theirs.push_back(n);
      if (ours.size() != theirs.size()) {
        matched = false;
        break;
      }
      auto key = [](const S_AT* a) { return std::make_pair(a->code ? a->code->mmffType : 0, a->charge); };
      std::sort(ours.begin(), ours.end(), [&](const S_AT* a, const S_AT* b) { return key(a) < key(b); });
      std::sort(theirs.begin(), theirs.end(), [&](int a, int b) {
        return std::make_pair(r.types[size_t(a)], r.charges[size_t(a)]) <
               std::make_pair(r.types[size_t(b)], r.charges[size_t(b)]);
      });
      for (size_t h = 0; h < ours.size(); ++h) built[size_t(theirs[h])] = ours[h];
    }
    for (S_AT* a : built) matched = matched && a;
    if (!matched) {
      o.fail(C_TYPES, "the built atoms do not match the record's (" + std::to_string(atoms.size()) + " atoms, " +
                          std::to_string(r.xyz.size()) + " in the record)");
      clearObjects();
      return o;
    }
    typesAndCharges(r, built, o);
    // On the record's coordinates through tethers to the record's atoms.
    for (size_t k = 0; k < built.size(); ++k) built[k]->vk->tetherTo = sd[k];
    run("set a_s.//* tether\n");
    if (sh->cuob != s || !onRecord(s, sd)) {
      o.fail(C_TYPES, "the built object is not on the record");
    } else {
      terms(r, o);
    }
    for (S_AT* a : built) a->vk->tetherTo = nullptr;
    clearObjects();
    return o;
  }

  // Runs a route over the suite, prints its counts and misses, and checks
  // them against the expected misses.
  template <class Route>
  void suite(const char* route, Route each, const std::vector<Miss>& expected) {
    std::vector<Record> recs = loadSuite();
    ASSERT_EQ(recs.size(), 761u) << "the suite's files do not read";
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    int right[C_COUNT] = {0}, typedRight[C_COUNT] = {0}, all = 0, allTyped = 0, typed = 0;
    std::map<std::string, std::pair<std::string, std::string>> misses;  // name: checks, why
    for (const Record& r : recs) {
      if (std::getenv("MMFFSUITE_ONLY") && r.name != std::getenv("MMFFSUITE_ONLY")) continue;
      const Outcome o = each(r);
      for (int c = 0; c < C_COUNT; ++c) right[c] += o.ok[c];
      all += o.allRight();
      if (o.ok[C_TYPES]) {
        ++typed;
        for (int c = 0; c < C_COUNT; ++c) typedRight[c] += o.ok[c];
        allTyped += o.allRight();
      }
      if (!o.allRight()) misses[r.name] = {o.misses(), o.why};
    }
    std::printf("%s route, %zu molecules: types %d, charges %d, bs %d, bb %d, af %d, to %d, vw %d, el %d, all six %d\n",
                route, recs.size(), right[C_TYPES], right[C_CHARGES], right[C_BS], right[C_BB], right[C_AF],
                right[C_TO], right[C_VW], right[C_EL], all);
    std::printf("%s route, over the %d typed right: charges %d, bs %d, bb %d, af %d, to %d, vw %d, el %d, all %d\n",
                route, typed, typedRight[C_CHARGES], typedRight[C_BS], typedRight[C_BB], typedRight[C_AF],
                typedRight[C_TO], typedRight[C_VW], typedRight[C_EL], allTyped);
    for (int c = 0; c < C_COUNT; ++c) {
      std::string names;
      for (const auto& m : misses)
        if (m.second.first == kCheckName[c] || (c > 0 && m.second.first != "types" &&
                                                ("," + m.second.first + ",").find(std::string(",") + kCheckName[c] +
                                                                                  ",") != std::string::npos))
          names += " " + m.first;
      if (!names.empty()) std::printf("%s route, %s missed:%s\n", route, kCheckName[c], names.c_str());
    }
    std::map<std::string, const Miss*> want;
    for (const Miss& m : expected) want[m.name] = &m;
    // MMFFSUITE_LIST=file writes the misses as the table's entries.
    if (const char* list = std::getenv("MMFFSUITE_LIST")) {
      std::ofstream out(std::string(list) + "." + route);
      for (const auto& m : misses) {
        std::string why = m.second.second;
        for (size_t k = 0; (k = why.find('"', k)) != std::string::npos; k += 2) why.insert(k, "\\");
        out << "    {\"" << m.first << "\", \"" << m.second.first << "\", \"" << why << "\"},\n";
      }
    }
    for (const auto& m : misses) {
      auto w = want.find(m.first);
      if (w == want.end())
        ADD_FAILURE() << route << ": " << m.first << " misses " << m.second.first << " (" << m.second.second << ")";
      else
        EXPECT_EQ(m.second.first, w->second->checks)
            << route << ": " << m.first << " (" << m.second.second << "), listed for: " << w->second->reason;
    }
    for (const auto& w : want)
      if (!misses.count(w.first))
        ADD_FAILURE() << route << ": " << w.first << " is right now; take it off the list (" << w.second->reason
                      << ")";
  }
};

TEST_F(MmffSuiteTest, Mol2Route) {
  suite("MOL2", [this](const Record& r) { return mol2Route(r); }, kMol2Misses);
}

TEST_F(MmffSuiteTest, SmilesRoute) {
  suite("SMILES", [this](const Record& r) { return smilesRoute(r); }, kSmilesMisses);
}

}  // namespace mmffsuite_test
