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

// The records read once per test program: both routes judge the same
// records, which neither changes.
const std::vector<Record>& suiteRecords() {
  static const std::vector<Record> recs = loadSuite();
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

// What each route still misses, and why; MMFFSUITE_LIST writes a run's
// misses in this form when the engine changes.
const std::vector<Miss> kMol2Misses = {
    {"CYGUAN01", "to", "the typing makes the amidinium C=N+ bond single, so its torsions take conjugated records"},
    {"ERULE_03", "bs,to", "its bonds and Si-P torsion need the empirical bond and torsion rules, which the parameter texts do not hold"},
    {"ERULE_06", "bs", "its bond needs the empirical bond rule, which the parameter texts do not hold"},
    {"OHMW1", "bs", "the hydroxide O-H bond needs the empirical bond rule, which the parameter texts do not hold"},
};
const std::vector<Miss> kSmilesMisses = {
    {"BODKOU", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"BRMW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"CA2PW3", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"CLMW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"CU1PW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"CU2PW3", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"CYGUAN01", "to", "the typing makes the amidinium C=N+ bond single, so its torsions take conjugated records"},
    {"ERULE_03", "bs,to", "its bonds and Si-P torsion need the empirical bond and torsion rules, which the parameter texts do not hold"},
    {"ERULE_06", "bs", "its bond needs the empirical bond rule, which the parameter texts do not hold"},
    {"FE2PW3", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"FE3PW3", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"FMW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"H3OPW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"KPW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"LIPW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"MG2PW3", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"NAPW", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"OHMW1", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
    {"ZN2PW3", "types", "the SMILES text has several parts joined by '.', and the builder builds only the first (a salt after a '.' is left out)"},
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
    // A hydrogen the SMILES text writes as an atom of its own ([H]) is
    // built as a hydrogen of its neighbour: it is matched with the others.
    std::vector<int> heavyMap;
    for (int j : r.map)
      if (j < 0 || j >= int(built.size()) || !r.hydrogen[size_t(j)]) heavyMap.push_back(j);
    bool matched = heavy.size() == heavyMap.size() && atoms.size() == r.xyz.size();
    for (size_t k = 0; matched && k < heavy.size(); ++k) {
      const int j = heavyMap[k];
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
    const std::vector<Record>& recs = suiteRecords();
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
