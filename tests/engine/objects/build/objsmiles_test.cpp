// The SMILES and SLN writers of internal-coordinate objects: trees made in
// code (aromatic rings with and without hydrogens, branches, charges, ring
// numbers and their reuse, the ring-slot limit, fragments starting at a
// hydrogen, several fragments), the refusals and skips of Cartesian objects,
// the String function's two forms, and objects built from the residue
// library and charged molecules built by the build command (from SMILES
// and sequences) read back by the comparison peer (python3-rdkit, through
// tools/chem/peer_smiles.py).
#include "engine/objects/build/objsmiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/build/reslib.h"
#include "engine/objects/build/topology.h"
#include "engine/objects/commands/bondtype.h"  // bondCount
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/objects/build/placefree.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace objsmiles_test {

using seltree::Mol;
using seltree::Res;

// One atom of a tree made in code: its parent (index in the molecule, -1
// for the molecule's second virtual atom), the order of the tree bond, the
// formal charge in twelfths, the chirality mark and the selection.
struct A {
  const char* name;
  int parent;
  int order = 1;
  int q12 = 0;
  int chiral = 0;
  bool selected = true;
};
// An extra bond between atoms i and j of the molecule.
struct Ring {
  int i, j, order;
};
struct Tree {
  std::vector<A> atoms;
  std::vector<Ring> rings;
};

class ObjSmilesTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
  }
  // Bond-stretching types 0 to 6 of bond orders 0 to 6.
  void orderTypes() {
    free(sh->bsty);
    sh->bsty = NNEW0(S_BSTY, 7);
    for (int k = 0; k < 7; k++) sh->bsty[k].bondType = k;
    sh->nbsty = 7;
  }
  // An object of one molecule per tree, each starting with vt1 and vt2; the
  // tree bonds have the types of their orders. Made current.
  S_OB* treeObject(const char* name, const std::vector<Tree>& trees, int kind = 0) {
    orderTypes();
    std::vector<Mol> mols;
    std::vector<std::vector<const char*>> names;
    for (const Tree& t : trees) {
      std::vector<const char*> n = {"vt1", "vt2"};
      for (const A& a : t.atoms) n.push_back(a.name);
      mols.push_back(Mol{"m", {Res{"lig", 1, n}}});
    }
    S_OB* ob = seltree::addObject(name, kind, mols);
    S_ML* ml = ob->firstMol;
    for (const Tree& t : trees) {
      std::vector<S_AT*> at;
      for (S_AT* a = ml->firstRes->firstAtom; a && a->re == ml->firstRes; a = a->next) at.push_back(a);
      at[0]->code = &sh->atomCodes[302];
      at[1]->code = &sh->atomCodes[303];
      if (kind == 0) {
        at[0]->vk->parent = &sh->originAtoms[2];
        at[1]->vk->parent = at[0];
      }
      for (size_t i = 0; i < t.atoms.size(); i++) {
        const A& d = t.atoms[i];
        S_AT* a = at[i + 2];
        a->selMask = d.selected ? 1u : 0u;
        a->fcharge12 = static_cast<signed char>(d.q12);
        a->stereo = static_cast<uint32_t>(d.chiral);
        S_AT* p = d.parent < 0 ? at[1] : at[static_cast<size_t>(d.parent) + 2];
        if (kind == 0) {
          a->vk->parent = p;
          a->vk->phaseBase = a;
          a->vk->bNum = static_cast<uint16_t>(d.order);
        }
        if (d.parent >= 0) seltree::bond(a, p, static_cast<unsigned>(d.order));
      }
      for (const Ring& r : t.rings) {
        S_AT* a = at[static_cast<size_t>(r.i) + 2];
        S_AT* b = at[static_cast<size_t>(r.j) + 2];
        if (bondCount(a) < 4 && bondCount(b) < 4) seltree::bond(a, b, static_cast<unsigned>(r.order));
        if (kind == 0) {
          extra(a, b, r.order);
          extra(b, a, r.order);
        }
      }
      ml = ml->next;
    }
    return ob;
  }
  static void extra(S_AT* a, S_AT* b, int order) {
    int m = 0;
    while (a->vk->c2 && a->vk->c2[m]) m++;
    a->vk->c2 = static_cast<S_AT**>(realloc(a->vk->c2, sizeof(S_AT*) * static_cast<size_t>(m + 2)));
    a->vk->c2[m] = b;
    a->vk->c2[m + 1] = nullptr;
    if (m < 4) a->vk->c2ty |= static_cast<uint32_t>(order) << (8 * m);
  }
  std::string messages() { return testing::internal::GetCapturedStderr() + testshell::drain(err); }
  // The text of a writer, "(null)" for none; what it reported in *said.
  std::string written(char* (*writer)(int), int slot, std::string* said = nullptr) {
    testing::internal::CaptureStderr();
    const char* t = writer(slot);
    std::string m = messages();
    if (said) *said = m;
    else EXPECT_EQ(m, "");
    return t ? t : "(null)";
  }
};

// ---- trees made in code

Tree tree(const std::vector<A>& atoms) { return Tree{atoms, {}}; }

// Six aromatic carbons, with or without a hydrogen each.
Tree benzene(bool hydrogens) {
  Tree t{{{"c1", -1, 1}, {"c2", 0, 4}, {"c3", 1, 4}, {"c4", 2, 4}, {"c5", 3, 4}, {"c6", 4, 4}}, {{5, 0, 4}}};
  if (hydrogens) {
    const char* h[6] = {"h1", "h2", "h3", "h4", "h5", "h6"};
    for (int i = 0; i < 6; i++) t.atoms.push_back({h[i], i, 1});
  }
  return t;
}

Tree biphenyl() {
  Tree t = benzene(false);
  const char* b[6] = {"c7", "c8", "c9", "c10", "c11", "c12"};
  t.atoms.push_back({b[0], 3, 1});
  for (int i = 1; i < 6; i++) t.atoms.push_back({b[i], 5 + i, 4});
  t.rings.push_back({11, 6, 4});
  return t;
}

// Eleven three-membered rings in a row: ring numbers 1 to 10, then the
// lowest free one.
Tree ringRow() {
  static std::vector<std::string> names;
  names.clear();
  for (int i = 0; i < 23; i++) names.push_back("c" + std::to_string(i));
  Tree t;
  for (int i = 0; i < 23; i++) t.atoms.push_back({names[static_cast<size_t>(i)].c_str(), i - 1, 1});
  for (int k = 0; k < 11; k++) t.rings.push_back({2 * k, 2 * k + 2, 1});
  return t;
}

struct WriterCase {
  const char* label;
  std::vector<Tree> trees;
  const char* smiles;
  const char* sln;
  const char* warning;  // reported by the SMILES writer, null: nothing
};

TEST_F(ObjSmilesTest, WriterCases) {
  const WriterCase cases[] = {
      {"benzene", {benzene(false)}, "c1ccccc1", "C[1]:C:C:C:C:C:@1", nullptr},
      {"benzene with hydrogens",
       {benzene(true)},
       "[CH]:1:[CH]:[CH]:[CH]:[CH]:[CH]:1",
       "C[1]H:CH:CH:CH:CH:CH:@1",
       nullptr},
      // The bond between the rings opens a branch: no "-" after "(".
      {"biphenyl", {biphenyl()}, "c1ccc(c2ccccc2)cc1", "C[1]:C:C:C(C[2]:C:C:C:C:C:@2):C:C:@1", nullptr},
      // Unselected hydrogens of a charged atom stay in its bracket (SMILES).
      {"ammonium",
       {tree({{"c", -1}, {"n", 0, 1, 12}, {"h1", 1, 1, 0, 0, false}, {"h2", 1, 1, 0, 0, false},
               {"h3", 1, 1, 0, 0, false}})},
       "C[NH3+]",
       "CN[+]",
       nullptr},
      {"charge 1.5",
       {tree({{"c", -1}, {"n", 0, 1, 18}})},
       "CN",
       "CN[fcharge=+1.5]",
       " Warning> [49] couldn't use formal charge"},
      {"charge -2 and a double bond", {tree({{"c", -1}, {"o", 0, 2, -24}})}, "C=[O-2]", "C=O[charge=-2]", nullptr},
      // Each SMILES fragment numbers its rings from 1; SLN identifiers go on.
      {"two fragments",
       {benzene(false), benzene(false)},
       "c1ccccc1.c1ccccc1",
       "C[1]:C:C:C:C:C:@1.C[2]:C:C:C:C:C:@2",
       nullptr},
      // A fragment starting at a hydrogen starts at its heavy neighbour.
      {"hydrogen first", {tree({{"h", -1}, {"c", 0}, {"o", 1}})}, "[CH]O", "CHO", nullptr},
      {"chirality", {tree({{"c", -1, 1, 0, 1}, {"n", 0}, {"o", 0}, {"h", 0}})}, "[C@H](O)N", "CH(O)N", nullptr},
      {"ring numbers",
       {ringRow()},
       "C1CC12CC23CC34CC45CC56CC67CC78CC89CC9%10CC%101CC1",
       "C[1]CC[2](@1)CC[3](@2)CC[4](@3)CC[5](@4)CC[6](@5)CC[7](@6)CC[8](@7)CC[9](@8)CC[10](@9)CC[11](@10)CC@11",
       nullptr},
      {"deuterium", {tree({{"c", -1}, {"d", 0}})}, "C[2H]", "C-H[I=2]", nullptr},
      {"elements", {tree({{"Cl", -1}, {"c", 0}, {"Br", 1}, {"Na", 1}, {"x", 1}})}, "ClC([Na])(*)Br", "ClC(Na)(X)Br",
       nullptr},
  };
  for (const WriterCase& c : cases) {
    S_OB* ob = treeObject("t", c.trees);
    std::string said;
    EXPECT_EQ(written(mkSmiles, 0, &said), c.smiles) << c.label;
    if (c.warning) {
      EXPECT_NE(said.find(c.warning), std::string::npos) << c.label << ": " << said;
    } else {
      EXPECT_EQ(said, "") << c.label;
    }
    EXPECT_EQ(written(mkSln, 0), c.sln) << c.label;
    dtObject(ob, 0);
  }
}

// An extra bond known to one of its atoms only stays open: reported, and
// the text is still given.
TEST_F(ObjSmilesTest, AnUnclosedRingIsReported) {
  S_OB* ob = treeObject("t", {benzene(false)});
  S_AT* c6 = seltree::atomAt(ob, 7);
  ASSERT_STREQ(c6->name, "c6");
  c6->vk->c2[0] = nullptr;
  std::string said;
  EXPECT_EQ(written(mkSmiles, 0, &said), "c1ccccc");
  EXPECT_NE(said.find("[820] bad connectivity in ring #1 in the fragment starting with "), std::string::npos) << said;
}

TEST_F(ObjSmilesTest, ThirtyOneOpenRingsAreRefused) {
  static std::vector<std::string> names;
  Tree t;
  for (int i = 0; i < 33; i++) names.push_back("c" + std::to_string(i));
  for (int i = 0; i < 33; i++) t.atoms.push_back({names[static_cast<size_t>(i)].c_str(), i - 1, 1});
  for (int k = 2; k < 33; k++) t.rings.push_back({0, k, 1});
  treeObject("t", {t});
  char* top = sh->scratchTop;
  std::string said;
  EXPECT_EQ(written(mkSmiles, 0, &said), "(null)");
  EXPECT_NE(said.find("[819] too many extra bonds (>30) in the selected fragment!"), std::string::npos) << said;
  EXPECT_EQ(sh->scratchTop, top);
  // Thirty open at once still fit.
  t.rings.pop_back();
  treeObject("u", {t});
  EXPECT_EQ(written(mkSmiles, 0).substr(0, 3), "C12");
}

TEST_F(ObjSmilesTest, SelectionsAndObjectKinds) {
  S_OB* tree = treeObject("t", {benzene(false)});
  // Nothing real in the slot: the shell's empty text.
  testing::internal::CaptureStderr();
  EXPECT_EQ(mkSmiles(5), sh->emptyText);
  EXPECT_EQ(mkSln(5), sh->emptyText);
  EXPECT_EQ(messages(), "");
  // Only the virtual atoms selected: nothing written either.
  for (S_AT* a = tree->firstMol->firstRes->firstAtom; a; a = a->next) a->selMask = isVirtual(a) ? 0x21u : 1u;
  tree->selMask |= 0x20u;
  EXPECT_EQ(written(mkSmiles, 5), "");
  // A Cartesian object in a slot is skipped with a warning.
  S_OB* cart = treeObject("k", {benzene(false)}, 1);
  cart->selMask |= 0x20u;
  for (S_AT* a = tree->firstMol->firstRes->firstAtom; a; a = a->next) a->selMask |= 0x20u;
  std::string said;
  EXPECT_EQ(written(mkSmiles, 5, &said), "c1ccccc1");
  EXPECT_NE(said.find(" Warning> [50] only VEK-objects may be used for SMILES representation. Skipping a_k. \n"
                      "\tHint:  convert a_k.\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(written(mkSln, 5, &said), "C[1]:C:C:C:C:C:@1");
  EXPECT_NE(said.find(" Warning> [51] only VEK-objects may be used for SLN representation. Skipping a_k."),
            std::string::npos)
      << said;
  // Slot 0 with a Cartesian current object: refused.
  EXPECT_EQ(written(mkSmiles, 0, &said), "(null)");
  EXPECT_NE(said.find("[2765]"), std::string::npos) << said;
  // No object at all.
  dtObject(cart, 0);
  dtObject(tree, 0);
  EXPECT_EQ(written(mkSmiles, 0, &said), "(null)");
  EXPECT_NE(said.find("[2764] object not found"), std::string::npos) << said;
}

// The ring table and the explicit-hydrogen flag belong to the shell.
TEST_F(ObjSmilesTest, WriterStateIsTheShells) {
  treeObject("t", {benzene(true)});
  EXPECT_EQ(written(mkSmiles, 0), "[CH]:1:[CH]:[CH]:[CH]:[CH]:[CH]:1");
  EXPECT_EQ(sh->smilesExplicitH, 1);
  EXPECT_EQ(sh->lsexboSmiles, 0);
  for (auto& e : sh->exboSmiles) EXPECT_EQ(e[0], nullptr);
}

TEST_F(ObjSmilesTest, StringFunctionForms) {
  treeObject("t", {benzene(false)});
  const testscript::Script scripts[] = {
      {"print String(a_t. smiles)\n", "c1ccccc1 \n", nullptr},
      {"print String(smiles a_t.)\n", "c1ccccc1 \n", nullptr},
      {"print String(a_t. sln) String(sln a_t.)\n", "C[1]:C:C:C:C:C:@1 C[1]:C:C:C:C:C:@1 \n", nullptr},
      {"print String(a_t. chiral)\n", "", "[1653] wrong arguments."},
  };
  CHECK_SCRIPTS(scripts);
}

// ---- objects built from the residue library, read back by the peer

// One line of tools/chem/peer_smiles.py; heavy -1 for a text the peer
// cannot read.
struct PeerLine {
  int heavy = -1, charge = 0, rings = 0;
  std::string canonical, resonance;
};

// What the peer reads in each of the texts (written to in.smi in home).
std::vector<PeerLine> peerRead(const std::string& home, const std::vector<std::string>& smiles) {
  std::string input;
  for (const std::string& s : smiles) input += s + "\n";
  testshell::writeFile(home + "/in.smi", input);
  EXPECT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string errors;
  std::string text = testshell::runIn(
      home, "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/chem/peer_smiles.py' < in.smi", &errors);
  EXPECT_EQ("", errors) << "install python3-rdkit";
  std::vector<PeerLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    PeerLine p;
    std::istringstream f(line);
    if (!(f >> p.heavy >> p.charge >> p.rings >> p.canonical >> p.resonance)) p.heavy = -1;
    lines.push_back(p);
  }
  EXPECT_EQ(lines.size(), smiles.size());
  lines.resize(smiles.size());
  return lines;
}

class LibrarySmilesTest : public ObjSmilesTest {
protected:
  void SetUp() override {
    ObjSmilesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(vknolb(1, 0), 0) << reported;
    ASSERT_GT(sh->nbsty, 6);
    ASSERT_EQ(sh->bsty[6].bondType, 4);
  }
  void TearDown() override {
    if (sh) {
      free(sh->rbli);
      sh->rbli = nullptr;
      sh->nrb = 0;
      freeFeVa();
    }
    ObjSmilesTest::TearDown();
  }
  // An internal-coordinate object of one molecule of the residues, built as
  // a sequence is built, with its bond lists; made current.
  S_OB* build(const char* name, const std::vector<std::string>& residues) {
    S_OB* ob = seltree::addObject(name, 0, {Mol{"a", {Res{"ala", 1, {}}}}});
    S_RE* empty = ob->firstMol->firstRes;
    ob->firstMol->firstRes = nullptr;
    free(empty->mm);
    free(empty->tamm);
    free(empty);
    S_AT* p[2] = {&sh->originAtoms[2], nullptr};
    int number = 0;
    for (const std::string& n : residues) {
      S_RE* r = NEW0(S_RE);
      r->ml = ob->firstMol;
      std::strncpy(r->name, n.c_str(), 4);
      r->number = static_cast<int16_t>(++number);
      r->rety = const_cast<S_RETY*>(furety(n.c_str()));
      S_RE** tail = &ob->firstMol->firstRes;
      while (*tail) tail = &(*tail)->next;
      *tail = r;
      if (number == 1) {
        EXPECT_NE(rdVtResidue(p, r), nullptr);
      }
      EXPECT_NE(rdResidue(n.c_str(), p, r), nullptr) << n;
    }
    mkadat(ob);
    sh->cuob = ob;
    std::vector<S_AT*> atoms;
    for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) a->selMask |= 1u, atoms.push_back(a);
    placefree::placeWithAllFree(atoms);
    EXPECT_EQ(vkzzob(ob, ZZ_BONDS_CHANGED), 1) << name;
    return ob;
  }
  // The atom name of residue number of the current object.
  static S_AT* atom(int number, const char* name) {
    for (S_AT* a = sh->cuob->firstMol->firstRes->firstAtom; a; a = a->next)
      if (a->re->number == number && !std::strcmp(a->name, name)) return a;
    ADD_FAILURE() << number << " " << name;
    return nullptr;
  }
  // A capping group's copy of a neighbour's atom stands for it, as the
  // sequence build merges them: drop leaves the molecule (with the atoms
  // also named), and its children hang on keep, in the tree and in the
  // bond lists (each in the other's place).
  static void merge(S_AT* keep, S_AT* drop, std::initializer_list<S_AT*> also) {
    for (S_AT* a : also) a->selMask = 0;
    for (S_AT* a = sh->cuob->firstMol->firstRes->firstAtom; a; a = a->next) {
      if (a->vk->parent != drop || a == keep || !(a->selMask & 1u) || a->name[0] == 'h') continue;
      a->vk->parent = keep;
      for (S_AT** b = a->nb; b && *b; b++)
        if (*b == drop) *b = keep;
      for (S_AT** b = keep->nb; b && *b; b++)
        if (*b == drop) *b = a;
    }
    drop->selMask = 0;
  }
  // What the object holds: heavy atoms, net formal charge (a group's
  // shared charges added up), rings.
  static PeerLine own(const S_OB* ob) {
    PeerLine o;
    o.heavy = 0;
    int extras = 0, twelfths = 0;
    for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next) {
      if (isVirtual(a) || !(a->selMask & 1u)) continue;
      if (a->name[0] != 'h' && a->name[0] != 'd') o.heavy++;
      twelfths += a->fcharge12;
      for (S_AT** c = a->vk->c2; c && *c; c++)
        if (!isVirtual(*c) && ((*c)->selMask & 1u)) extras++;
    }
    o.rings = extras / 2;
    o.charge = twelfths / 12;
    return o;
  }
  std::vector<PeerLine> peer(const std::vector<std::string>& smiles) { return peerRead(home, smiles); }
};

TEST_F(LibrarySmilesTest, AceAlaNmeIsTheCappedAlanine) {
  S_OB* ob = build("pep", {"acet", "ala", "cmet"});
  merge(atom(1, "n"), atom(2, "n"), {atom(2, "hn")});
  merge(atom(2, "c"), atom(3, "c"), {atom(3, "o")});
  // The atoms present (slot 0); the merged copies are not.
  std::string withH = written(mkSmiles, 0);
  std::string sln = written(mkSln, 0);
  EXPECT_EQ(sln.substr(0, 6), "CH3C(=") << sln;
  // The heavy atoms alone, in slot 3.
  ob->selMask |= 8u;
  ob->firstMol->selMask |= 8u;
  for (S_RE* re = ob->firstMol->firstRes; re; re = re->next) re->selMask |= 8u;
  for (S_AT* a = ob->firstMol->firstRes->firstAtom; a; a = a->next)
    if (a->name[0] != 'h' && (a->selMask & 1u)) a->selMask |= 8u;
  std::string heavy = written(mkSmiles, 3);
  std::vector<PeerLine> p = peer({withH, heavy, "CC(=O)NC(C)C(=O)NC"});
  EXPECT_EQ(p[0].canonical, p[2].canonical) << withH;
  EXPECT_EQ(p[1].canonical, p[2].canonical) << heavy;
  EXPECT_EQ(p[0].heavy, 10);
}

// Ubiquitin's chain and every entry of the built-in library as a molecule
// of its own: the peer reads each text with the same heavy atoms, charge
// and rings.
TEST_F(LibrarySmilesTest, ThePeerReadsBuiltMoleculesBack) {
  const char* ubq = "MQIFVKTLTGKTITLEVEPSDTIENVKAKIQDKEGIPPDQQRLIFAGKQLEDGRTLSDYNIQKESTLHLVLRLRGG";
  const std::map<char, const char*> three = {
      {'A', "ala"}, {'C', "cys"}, {'D', "asp"}, {'E', "glu"}, {'F', "phe"}, {'G', "gly"}, {'H', "his"},
      {'I', "ile"}, {'K', "lys"}, {'L', "leu"}, {'M', "met"}, {'N', "asn"}, {'P', "pro"}, {'Q', "gln"},
      {'R', "arg"}, {'S', "ser"}, {'T', "thr"}, {'V', "val"}, {'W', "trp"}, {'Y', "tyr"}};
  std::vector<std::string> chain;
  for (const char* c = ubq; *c; c++) chain.push_back(three.at(*c));
  std::vector<std::string> labels, smiles;
  std::vector<PeerLine> owns;
  auto add = [&](const std::string& label, const std::vector<std::string>& residues) {
    S_OB* ob = build("m", residues);
    testing::internal::CaptureStderr();
    const char* s = mkSmiles(0);
    std::string said = messages();
    if (!s) {
      ADD_FAILURE() << label << ": " << said;
    } else {
      labels.push_back(label);
      smiles.push_back(s);
      owns.push_back(own(ob));
    }
    dtObject(ob, 0);
  };
  add("1ubi", chain);
  for (const S_RETY* t = sh->retys; t && t->classIndex != RETY_UNKNOWN_CLASS; t = t->next) add(t->name, {t->name});
  std::vector<PeerLine> back = peer(smiles);
  for (size_t i = 0; i < smiles.size(); i++) {
    // Entries of dummy atoms or the generic metal "Me", and entries of
    // virtual atoms only, have no text the peer could read.
    if (owns[i].heavy == 0 || smiles[i].find('*') != std::string::npos ||
        smiles[i].find("[Me") != std::string::npos)
      continue;
    EXPECT_EQ(back[i].heavy, owns[i].heavy) << labels[i] << ": " << smiles[i];
    EXPECT_EQ(back[i].charge, owns[i].charge) << labels[i] << ": " << smiles[i];
    EXPECT_EQ(back[i].rings, owns[i].rings) << labels[i] << ": " << smiles[i];
  }
}

// ---- charged molecules built by the build command, read back by the peer

// One row of tests/data/smiles/charged_builds.tsv (written by
// tools/chem/gen_charged_builds.py): what the build command is given and
// what the peer makes of the reference molecule.
struct ChargedBuild {
  std::string label, build, text;
  PeerLine reference;
};

std::vector<ChargedBuild> chargedBuilds() {
  std::ifstream in(testsource::sourceDir() + "/tests/data/smiles/charged_builds.tsv");
  std::vector<ChargedBuild> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    ChargedBuild r;
    std::string heavy, charge, rings;
    std::getline(f, r.label, '\t');
    std::getline(f, r.build, '\t');
    std::getline(f, r.text, '\t');
    std::getline(f, heavy, '\t');
    std::getline(f, charge, '\t');
    std::getline(f, rings, '\t');
    std::getline(f, r.reference.resonance, '\t');
    r.reference.heavy = std::stoi(heavy);
    r.reference.charge = std::stoi(charge);
    r.reference.rings = std::stoi(rings);
    rows.push_back(r);
  }
  return rows;
}

class ChargedBuildTest : public buildfixture::BuildScriptTest {};

// Carboxylates, amidiniums, guanidiniums, phosphates, azolates and the other groups
// whose charge the builder shares over their atoms, the twenty amino acids
// and a peptide of one of each: the written text has whole charges only
// (no charge left out) and reads back in the peer with the reference's
// heavy atoms, net charge, rings and structure (any valence-bond form of a
// charged group).
TEST_F(ChargedBuildTest, ThePeerReadsTheReference) {
  const std::vector<ChargedBuild> rows = chargedBuilds();
  ASSERT_FALSE(rows.empty()) << "tests/data/smiles/charged_builds.tsv is missing";
  std::vector<std::string> written;
  for (const ChargedBuild& r : rows) {
    run(("build " + r.build + " \"" + r.text + "\" name=\"q\"\n").c_str());
    ASSERT_EQ(sh->cuob ? std::string(sh->cuob->name) : "", "q") << r.label << ": " << reported;
    setLogical("l_warn", 1);
    run("print String(a_q. smiles)\n");
    setLogical("l_warn", 0);
    EXPECT_EQ(reported.find("[49]"), std::string::npos) << r.label << ": " << reported;
    written.push_back(printed.substr(0, printed.find_first_of(" \n")));
    dtObject(sh->cuob, KF_simple);
  }
  const std::vector<PeerLine> back = peerRead(home, written);
  for (size_t k = 0; k < rows.size(); k++) {
    const PeerLine& want = rows[k].reference;
    const std::string what = rows[k].label + " written " + written[k];
    EXPECT_EQ(back[k].heavy, want.heavy) << what;
    EXPECT_EQ(back[k].charge, want.charge) << what;
    EXPECT_EQ(back[k].rings, want.rings) << what;
    EXPECT_EQ(back[k].resonance, want.resonance) << what;
  }
}

}  // namespace objsmiles_test
