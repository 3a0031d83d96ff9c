// Tests of tautomer sets of 3D molecules: 2-hydroxypyridine built from
// SMILES (its two forms, the hydrogen built for the pyridone, switching by
// masking and finding the form by the hydrogens present, the missing
// energy model's warning, Nof through the command loop), the exclusion of
// imidic acids, a molecule of one form, forms combined over residue sets,
// histidines (one built from the residue library: no set with both ring
// hydrogens and no charge, the ring hydrogen moving between the nitrogens
// with the codes of the "his" and "hie" entries, the charged "hip" form;
// His 68 of ubiquitin, whose missing ring hydrogen the set builds once),
// and the build and set tautomer commands. The peer's enumerator
// (MolStandardize) also moves hydrogens off sp3 carbons, which this mode
// never does: for 2-hydroxypyridine it adds O=C1CC=CC=N1 and for acetamide
// C=C(N)O; the shared forms agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemobject.h"
#include "chem/shell/mlextra.h"
#include "chem/shell/predmodel_services.h"  // chemmodels
#include "chem/shell/tautosets.h"
#include "engine/forcefield/energy/libframe.h"   // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"  // rdLibrary
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"       // obFirstAtom, residueAtoms, atomCode
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/random.h"                  // gasdev, seedRandom
#include "learn/models/vekpredmodel.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace tautosets_test {

class TautoSetsTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_confirm", 0);
    ASSERT_EQ(rdLibrary(nullptr, cm_all, FF_SIMPLE), 1);
    gasdev();
    seedRandom(20261231);
  }
  // The SMILES as a new object of that name; its first molecule.
  S_ML* molecule(const char* smiles, const char* name) {
    KivString error;
    Chemical c(KivString(smiles), &error);
    EXPECT_FALSE(c.isNull()) << smiles;
    if (c.isNull()) return nullptr;
    EXPECT_EQ(buildObjectFromChemical(c.data(), name, 0), 1) << smiles << reported;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob->firstMol;
    ADD_FAILURE() << "no object " << name;
    return nullptr;
  }
  static S_AT* named(S_ML* ml, const char* element) {
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
        if (!std::strncmp(a->name, element, std::strlen(element)) && a->name[0] != 'h') return a;
    return nullptr;
  }
  // Present hydrogens bonded to the atom.
  static int presentH(const S_AT* a) {
    int n = 0;
    for (S_AT** p = a->nb; p && *p; ++p)
      if ((*p)->name[0] == 'h' && ((*p)->selMask & 1u)) n++;
    return n;
  }
  static int atomCount(S_ML* ml) {
    int n = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) n++;
    return n;
  }
};

TEST_F(TautoSetsTest, HydroxypyridineSwitchesByMaskingHydrogens) {
  S_ML* ml = molecule("Oc1ccccn1", "hp");
  ASSERT_NE(ml, nullptr);
  S_AT* o = named(ml, "o");
  S_AT* n = named(ml, "n");
  ASSERT_TRUE(o && n);
  ASSERT_EQ(presentH(o), 1);
  ASSERT_EQ(presentH(n), 0);
  setLogical("l_warn", 1);
  reported.clear();
  int built = 0;
  const int r = buildTautomers(ml, nullptr, &built, 0, 0);
  EXPECT_EQ(r & 0xffff, 2);
  EXPECT_EQ(r >> 16, 2);
  EXPECT_EQ(built, 1);  // the pyridone's hydrogen on nitrogen
  EXPECT_TRUE(ml->flags & ML_TAUTOMERS);
  EXPECT_EQ(nofTautomer(ml, nullptr), 2);
  const int atoms = atomCount(ml);

  // The hydroxy form is the one the atoms are in.
  const int now = getTautomerByHydrogenMask(ml, nullptr);
  ASSERT_GE(now, 0);
  EXPECT_EQ(presentH(o), 1);
  EXPECT_EQ(presentH(n), 0);
  const int other = 1 - now;
  EXPECT_EQ(setTautomer(ml, nullptr, other), 1);
  EXPECT_TRUE(ml->flags & ML_TAUTOMER_SET);
  EXPECT_EQ(presentH(o), 0);
  EXPECT_EQ(presentH(n), 1);
  EXPECT_EQ(getTautomerByHydrogenMask(ml, nullptr), other);
  EXPECT_EQ(atomCount(ml), atoms);  // switching never adds or deletes

  // The form the atoms already have changes nothing.
  TautoExtra& set = ml->mlExtra->tautomers[-1];
  bool same = false;
  setTautomer(&set, other, &same, true);
  EXPECT_TRUE(same);
  setTautomer(&set, now, &same, true);
  EXPECT_FALSE(same);
  EXPECT_EQ(presentH(o), 1);
  EXPECT_EQ(setTautomerByHydrogenMask(ml, nullptr), 1);
  EXPECT_EQ(getTautomerByHydrogenMask(ml, nullptr), now);

  free_mlextra(ml);
  EXPECT_EQ(ml->mlExtra, nullptr);
  EXPECT_EQ(nofTautomer(ml, nullptr), 0);
  EXPECT_EQ(getTautomerByHydrogenMask(ml, nullptr), -1);
}

TEST_F(TautoSetsTest, OnlyHistidineResiduesHaveResidueSets) {
  S_ML* ml = molecule("Oc1ccccn1", "hp");
  ASSERT_NE(ml, nullptr);
  ASSERT_NE(ml->firstRes, nullptr);
  EXPECT_EQ(buildTautomers(nullptr, ml->firstRes, nullptr, 0, 0), 0);
  EXPECT_EQ(ml->mlExtra, nullptr);  // nothing changed
  EXPECT_EQ(nofTautomer(nullptr, ml->firstRes), 0);
  EXPECT_EQ(buildTautomers(nullptr, nullptr, nullptr, 0, 0), 0);
}

TEST_F(TautoSetsTest, ChargeOptionRecordsFormalChargesPerForm) {
  S_ML* ml = molecule("Oc1ccccn1", "hp");
  ASSERT_NE(ml, nullptr);
  const struct {
    unsigned long long options;
    int recorded;
  } cases[] = {{0, 0}, {TAUTO_CHARGE, 2}};
  for (const auto& k : cases) {
    ASSERT_EQ(buildTautomers(ml, nullptr, nullptr, k.options, 0), 2 | 2 << 16);
    TautoExtra& set = ml->mlExtra->tautomers[-1];
    ASSERT_EQ(set.formalCharges.size(), k.recorded);
    for (int t = 0; t < set.formalCharges.size(); ++t) {
      EXPECT_EQ(set.formalCharges[t].size(), set.tautoChemical->nAtoms());
      setTautomer(&set, t, nullptr, true);
      for (int i = 0; i < set.atomIndex.size(); ++i) EXPECT_EQ(set.atoms[set.atomIndex[i]]->fcharge12, 0);
    }
  }
}

TEST_F(TautoSetsTest, MissingEnergyModelWarnsAndKeepsTheOrder) {
  S_ML* ml = molecule("Oc1ccccn1", "hp");
  ASSERT_NE(ml, nullptr);
  const struct {
    int warn;
    bool printed;
  } cases[] = {{1, true}, {0, false}};
  for (const auto& k : cases) {
    setLogical("l_warn", k.warn);
    testshell::drain(out);
    testshell::drain(err);
    const int r = buildTautomers(ml, nullptr, nullptr, 0, 2.0f);
    std::string said = testshell::drain(out) + testshell::drain(err);
    EXPECT_EQ(r, 2 | 2 << 16) << k.warn;
    EXPECT_EQ(said.find(" Warning> cannot find 'MoldHf' model. Enregy filtering is disabled\n") != std::string::npos,
              k.printed)
        << said;
    EXPECT_FLOAT_EQ(ml->mlExtra->tautoWindow, 2.0f);
  }
}

TEST_F(TautoSetsTest, FormsByMoleculeAndOption) {
  const struct {
    const char* smiles;
    unsigned long long options;
    int result;
  } cases[] = {
      {"c1ccccc1", 0, 1 | 1 << 16},  // one form: no model, no warning
      {"CC(=O)NC", 0, 1 | 1 << 16},  // the secondary amide stays
      {"Oc1ccccn1", TAUTO_ALL, 2 | 2 << 16},
      {"CCC", 0, 1 | 1 << 16},
  };
  int i = 0;
  for (const auto& k : cases) {
    std::string name = "m" + std::to_string(i++);
    S_ML* ml = molecule(k.smiles, name.c_str());
    ASSERT_NE(ml, nullptr);
    EXPECT_EQ(buildTautomers(ml, nullptr, nullptr, k.options, 0), k.result) << k.smiles;
    EXPECT_EQ(nofTautomer(ml, nullptr), k.result & 0xffff) << k.smiles;
    EXPECT_GE(getTautomerByHydrogenMask(ml, nullptr), 0) << k.smiles;
  }
}

TEST_F(TautoSetsTest, NofCountsStoredTautomers) {
  S_ML* ml = molecule("Oc1ccccn1", "hp");
  ASSERT_NE(ml, nullptr);
  const testscript::Script before[] = {{"print Nof(a_hp.* tautomer)\n", "0 \n", nullptr}};
  check(before, 1);
  ASSERT_EQ(buildTautomers(ml, nullptr, nullptr, 0, 0) & 0xffff, 2);
  const testscript::Script after[] = {
      {"print Nof(a_hp.* tautomer)\n", "2 \n", nullptr},
      // A residue of a molecule with a whole-molecule set.
      {"print Nof(a_hp.*.* tautomer)\n", "-1 \n", nullptr},
  };
  check(after, 2);
}

TEST_F(TautoSetsTest, SetTautomerCommand) {
  S_ML* ml = molecule("Oc1ccccn1", "hp");
  ASSERT_NE(ml, nullptr);
  S_AT* o = named(ml, "o");
  S_AT* n = named(ml, "n");
  ASSERT_TRUE(o && n);
  const testscript::Script before[] = {
      {"set tautomer a_hp.m 1\n", "", "tautomers were not generated. Use: 'build tautomer a_hp.m'\n"},
  };
  CHECK_SCRIPTS(before);
  ASSERT_EQ(buildTautomers(ml, nullptr, nullptr, 0, 0), 2 | 2 << 16);
  const char* syntax = "Syntax:\n  set tautomer <ms_sel> {<i_tau>|hydrogen}  # need to build ... beforehand";
  const testscript::Script scripts[] = {
      {"set tautomer a_hp.m\n", "", syntax},
      {"set tautomer a_hp.m 0\n", "", syntax},
      {"set tautomer a_hp.m 3\n", "", "tautomer number 3 is out of range [1-2]\n"},
      {"set tautomer a_hp.m -1\n", "", "tautomer number -1 is out of range [1-2]\n"},
      {"set tautomer a_hp.m 2\n", "", nullptr},  // the pyridone
  };
  CHECK_SCRIPTS(scripts);
  EXPECT_EQ(presentH(o), 0);
  EXPECT_EQ(presentH(n), 1);
  EXPECT_EQ(getTautomerByHydrogenMask(ml, nullptr), 1);
  const testscript::Script byMask[] = {{"set tautomer a_hp.m hydrogen\n", "", nullptr}};
  CHECK_SCRIPTS(byMask);
  EXPECT_EQ(presentH(n), 1);
  // Both mobile hydrogens present: no form has that mask.
  for (S_AT** p = o->nb; p && *p; ++p)
    if ((*p)->name[0] == 'h') (*p)->selMask |= 1u;
  const testscript::Script none[] = {
      {"set tautomer a_hp.m hydrogen\n", "", "cannot find appropriate tautomer by hydrogen mask\n"},
  };
  CHECK_SCRIPTS(none);
}

// Two residue sets of 2 and 3 forms, made by hand: the combined index is
// e0 + 2 * e1 in ascending residue number.
TEST_F(TautoSetsTest, FormsCombineOverResidues) {
  S_ML* ml = molecule("CC", "two");
  ASSERT_NE(ml, nullptr);
  S_AT* c1 = named(ml, "c1");
  S_AT* c2 = named(ml, "c2");
  ASSERT_TRUE(c1 && c2);
  S_MLEXTRA* x = mlextra(ml);
  ASSERT_NE(x, nullptr);
  const struct {
    int key, forms;
    S_AT* atom;
  } sets[] = {{7, 3, c2}, {3, 2, c1}};  // inserted out of order
  for (const auto& s : sets) {
    TautoExtra& t = x->tautomers[s.key];
    t.tautoChemical = Chemical(new ChemicalData());
    t.atoms.append(s.atom);
    for (int f = 0; f < s.forms; ++f) {
      t.tautoChemical->atomMaps.append(GVector<int>());
      GVector<S_ATCD*> codes;
      codes.append(s.atom->code);
      t.atomCodes.append(codes);
      NumVector<double> q;
      q.append(0.1 * (f + 1));
      t.charges.append(q);
      NumVector<int> h;
      h.append(f == (s.key == 3 ? 0 : 2) ? 3 : 9);  // only one form fits the present methyl
      t.hydrogenCounts.append(h);
    }
  }
  EXPECT_EQ(nofTautomer(ml, nullptr), 6);
  ASSERT_EQ(setTautomer(ml, nullptr, 4), 1);
  EXPECT_FLOAT_EQ(c1->charge, 0.1f);  // form 0 of residue 3
  EXPECT_FLOAT_EQ(c2->charge, 0.3f);  // form 2 of residue 7
  EXPECT_EQ(getTautomerByHydrogenMask(ml, nullptr), 4);

  // A residue set without forms makes the product 0.
  x->tautomers[9] = TautoExtra();
  EXPECT_EQ(nofTautomer(ml, nullptr), 0);
  x->tautomers.remove(9);
  // A whole-molecule set with forms takes over; its residues report -1.
  TautoExtra& whole = x->tautomers[-1];
  whole.tautoChemical = Chemical(new ChemicalData());
  whole.tautoChemical->atomMaps.append(GVector<int>());
  EXPECT_EQ(nofTautomer(ml, nullptr), 1);
  EXPECT_EQ(nofTautomer(ml, ml->firstRes), -1);
}

// A histidine built from the residue library between two alanines: the
// doubly protonated entry, so both ring hydrogens are atoms of it.
class HistidineTest : public TautoSetsTest {
protected:
  void SetUp() override {
    TautoSetsTest::SetUp();
    if (HasFatalFailure()) return;
    run("build string \"se ala hip ala\" name=\"q\"\n");
    ASSERT_NE(sh->firstObject, nullptr) << reported;
    ml = sh->firstObject->firstMol;
    his = ml->firstRes->next;
    ASSERT_EQ(std::string(his->name), "hip");
  }
  S_AT* atom(const char* name) {
    for (S_AT* a = residueAtoms(his); a && a->re == his; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    ADD_FAILURE() << "no atom " << name;
    return nullptr;
  }
  bool present(const char* name) { return atom(name)->selMask & 1u; }
  int code(const char* name) { return atomCode(atom(name)); }
  // The neutral form with its hydrogen on nd1: he2 masked, no ring charge.
  void neutral() {
    atom("he2")->selMask &= ~1u;
    atom("nd1")->fcharge12 = 0;
    atom("ne2")->fcharge12 = 0;
  }
  S_ML* ml = nullptr;
  S_RE* his = nullptr;
};

TEST_F(HistidineTest, BothRingHydrogensWithoutChargeGiveNoSet) {
  int built = 0;
  EXPECT_EQ(buildTautomers(nullptr, his, &built, 0, 0), 0);
  EXPECT_EQ(built, 0);
  EXPECT_TRUE(his->values[RE_VALUE_FLAGS] & RE_TAUTOMERS);  // flagged all the same
  EXPECT_EQ(nofTautomer(nullptr, his), 0);
  EXPECT_TRUE(present("hd1") && present("he2"));
  // The alanine is no histidine.
  EXPECT_EQ(buildTautomers(nullptr, ml->firstRes, nullptr, 0, 0), 0);
  EXPECT_FALSE(ml->firstRes->values[RE_VALUE_FLAGS] & RE_TAUTOMERS);
}

TEST_F(HistidineTest, RingHydrogenMovesBetweenTheNitrogens) {
  neutral();
  int atoms = 0;
  for (S_AT* a = residueAtoms(his); a && a->re == his; a = a->next) atoms++;
  const struct {
    unsigned long long options;
    int result;
  } cases[] = {{0, 2 | 2 << 16}, {TAUTO_CHARGE, 3 | 3 << 16}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.options);
    int built = 0;
    ASSERT_EQ(buildTautomers(nullptr, his, &built, k.options, 0), k.result);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(his->values[RE_VALUE_FLAGS] & RE_TAUTOMERS);
    EXPECT_FALSE(ml->flags & ML_TAUTOMERS);
    const int n = k.result & 0xffff;
    EXPECT_EQ(nofTautomer(nullptr, his), n);
    EXPECT_EQ(nofTautomer(ml, nullptr), n);
    // The atoms stay in the form they had: hydrogen on nd1, the "his"
    // entry's codes and charges.
    const int now = getTautomerByHydrogenMask(ml, nullptr);
    ASSERT_GE(now, 0);
    EXPECT_TRUE(present("hd1"));
    EXPECT_FALSE(present("he2"));
    EXPECT_EQ(code("nd1"), 215);
    EXPECT_EQ(code("ne2"), 222);
    EXPECT_NEAR(atom("ne2")->charge, -0.573, 1e-6);
    EXPECT_FLOAT_EQ(atom("he2")->charge, 0);

    // Each form by its ring hydrogens and the entry it takes its codes from.
    int seen = 0;
    for (int t = 0; t < n; ++t) {
      ASSERT_EQ(setTautomer(nullptr, his, t), 1);
      EXPECT_EQ(getTautomerByHydrogenMask(nullptr, his), t);
      const bool d = present("hd1"), e = present("he2");
      if (d && !e) {
        seen |= 1;
        EXPECT_EQ(code("nd1"), 215);
        EXPECT_EQ(code("ne2"), 222);
      } else if (!d && e) {
        seen |= 2;
        EXPECT_EQ(code("nd1"), 222);
        EXPECT_EQ(code("ne2"), 215);
        EXPECT_NEAR(atom("he2")->charge, 0.334, 1e-6);
        EXPECT_FLOAT_EQ(atom("hd1")->charge, 0);
      } else if (d && e) {
        seen |= 4;
        EXPECT_EQ(code("nd1"), 223);
        EXPECT_EQ(code("ne2"), 223);
        EXPECT_EQ(atom("nd1")->fcharge12, 6);  // +1/2 on each ring nitrogen
        EXPECT_EQ(atom("ne2")->fcharge12, 6);
      }
      int now = 0;
      for (S_AT* a = residueAtoms(his); a && a->re == his; a = a->next) now++;
      EXPECT_EQ(now, atoms);  // switching never adds or deletes
    }
    EXPECT_EQ(seen, k.options ? 7 : 3);
    setTautomer(nullptr, his, now);
  }
}

TEST_F(HistidineTest, BuildTautomerCommand) {
  S_ML* hp = molecule("Oc1ccccn1", "hp");
  ASSERT_NE(hp, nullptr);
  setLogical("l_info", 1);
  // Several forms ask for the heat-of-formation model: one is loaded, so
  // that the model folder (which holds none here) is not read.
  ASSERT_TRUE(chemmodels().empty());
  VekPredModel* hf = predictor_create();
  hf->setName(KivString("MoldHf"));
  chemmodels().push_back(hf);
  struct Forget {
    ~Forget() {
      for (VekPredModel* m : chemmodels()) predictor_free(m);
      chemmodels().clear();
    }
  } forget;
  const testscript::Script scripts[] = {
      {"build tautomer\n", "", "Syntax:\n  build tautomer <ms_sel>|<rs_sel>"},
      {"build tautomer a_hp.\n", "", "Syntax:\n  build tautomer <ms_sel>|<rs_sel>"},
      {"build tautomer a_q.a1\n", "", "small molecule is expected for molecular selection level\n"},
      {"build tautomer a_hp.m 2.5\nprint i_out\n",
       " Info> 2 (out of 2) tautomers were built (see i_out). Use 'set tautomer a_hp.m [1-2]' command. 1 masked "
       "hydrogens were built\n2 \n",
       nullptr},
      // Both ring hydrogens: a set only with the charged form allowed.
      {"build tautomer a_q.a1/2\nprint i_out\n",
       " Info> 0 (out of 0) tautomers were built (see i_out). Use 'set tautomer a_q.a1/^H2 [1-0]' command. 0 masked "
       "hydrogens were built\n0 \n",
       nullptr},
  };
  CHECK_SCRIPTS(scripts);
  // The neutral ring with the charged form added.
  neutral();
  const testscript::Script charged[] = {
      {"build tautomer a_q.a1/2 charge\nprint i_out\n",
       " Info> 3 (out of 3) tautomers were built (see i_out). Use 'set tautomer a_q.a1/^H2 [1-3]' command. 0 masked "
       "hydrogens were built\n3 \n",
       nullptr},
  };
  CHECK_SCRIPTS(charged);
  EXPECT_EQ(nofTautomer(ml, nullptr), 3);
  EXPECT_FLOAT_EQ(hp->mlExtra->tautoWindow, 2.5f);
}

// His 68 of ubiquitin (tests/data/pdb/1ubi.pdb) converted to library
// residues becomes the "his" entry without he2: the set builds the missing
// hydrogen once, as "he21", and from then on only masks it.
TEST_F(TautoSetsTest, HistidineOfAPdbEntry) {
  readUbiquitin();
  if (HasFatalFailure()) return;
  run("convert a_1ubi. name=\"u\"\n");
  S_RE* his = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !his; ob = ob->next)
    if (!std::strcmp(ob->name, "u"))
      for (S_RE* re = ob->firstMol->firstRes; re; re = re->next)
        if (re->number == 68) his = re;
  ASSERT_NE(his, nullptr) << reported;
  auto atom = [&](const char* name) -> S_AT* {
    for (S_AT* a = residueAtoms(his); a && a->re == his; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  };
  auto count = [&]() {
    int n = 0;
    for (S_AT* a = residueAtoms(his); a && a->re == his; a = a->next) n++;
    return n;
  };
  ASSERT_EQ(atom("he21"), nullptr);
  const int before = count();
  int built = 0;
  ASSERT_EQ(buildTautomers(nullptr, his, &built, 0, 0), 2 | 2 << 16);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(count(), before + 1);
  S_AT* he = atom("he21");
  S_AT* hd = atom("hd1");
  ASSERT_TRUE(he && hd);
  EXPECT_TRUE(hd->selMask & 1u);  // still the form it was read in
  EXPECT_FALSE(he->selMask & 1u);
  // Nof of the molecule counts the forms of its residue sets.
  const testscript::Script nof[] = {
      {"print Nof(a_u.* tautomer)\n", "2 \n", nullptr},
      {"print Nof(a_u.*/68 tautomer)\n", "2 \n", nullptr},
      {"print Nof(a_u.*/67 tautomer)\n", "0 \n", nullptr},
  };
  CHECK_SCRIPTS(nof);
  const int now = getTautomerByHydrogenMask(his->ml, nullptr);
  ASSERT_GE(now, 0);
  ASSERT_EQ(setTautomer(his->ml, nullptr, 1 - now), 1);
  EXPECT_FALSE(hd->selMask & 1u);
  EXPECT_TRUE(he->selMask & 1u);
  EXPECT_EQ(atomCode(atom("ne2")), 215);  // the "hie" entry's protonated nitrogen
  // A second build finds the hydrogen there.
  built = 0;
  ASSERT_EQ(buildTautomers(nullptr, his, &built, 0, 0), 2 | 2 << 16);
  EXPECT_EQ(built, 0);
  EXPECT_EQ(count(), before + 1);
}

// Two library histidines, the first with 2 forms, the second with the
// charged one as a third: the molecule's forms combine as e0 + 2 * e1.
TEST_F(TautoSetsTest, TwoHistidinesCombineTheirForms) {
  run("build string \"se ala hip ala hip ala\" name=\"q2\"\n");
  ASSERT_NE(sh->firstObject, nullptr) << reported;
  S_ML* ml = sh->firstObject->firstMol;
  std::vector<S_RE*> his;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (!std::strcmp(re->name, "hip")) his.push_back(re);
  ASSERT_EQ(his.size(), 2u);
  auto atom = [](S_RE* re, const char* name) -> S_AT* {
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
      if (!std::strcmp(a->name, name)) return a;
    return nullptr;
  };
  for (S_RE* re : his) {
    atom(re, "he2")->selMask &= ~1u;
    atom(re, "nd1")->fcharge12 = 0;
    atom(re, "ne2")->fcharge12 = 0;
  }
  ASSERT_EQ(buildTautomers(nullptr, his[0], nullptr, 0, 0), 2 | 2 << 16);
  ASSERT_EQ(buildTautomers(nullptr, his[1], nullptr, TAUTO_CHARGE, 0), 3 | 3 << 16);
  EXPECT_EQ(nofTautomer(ml, nullptr), 6);
  EXPECT_EQ(getTautomerByHydrogenMask(ml, nullptr), 0);  // both as built
  ASSERT_EQ(setTautomer(ml, nullptr, 4), 1);
  // Form 0 of the first (as built), form 2 of the second (charged).
  EXPECT_TRUE(atom(his[0], "hd1")->selMask & 1u);
  EXPECT_FALSE(atom(his[0], "he2")->selMask & 1u);
  EXPECT_TRUE((atom(his[1], "hd1")->selMask & 1u) && (atom(his[1], "he2")->selMask & 1u));
  EXPECT_EQ(atom(his[1], "nd1")->fcharge12, 6);
  EXPECT_EQ(getTautomerByHydrogenMask(ml, nullptr), 4);
  EXPECT_EQ(getTautomerByHydrogenMask(nullptr, his[1]), 2);
}

TEST(TautomerOrder, KeepsTheLowestAndThoseWithinTheWindow) {
  const struct {
    std::vector<double> values;
    float window;
    std::vector<int> kept;
  } cases[] = {
      {{5, 6, 8}, 2, {0, 1}},
      {{8, 5, 6}, 2, {1, 2}},
      {{8, 5, 6}, 0, {1, 2, 0}},
      {{3}, 1, {0}},
      {{}, 1, {}},
  };
  for (const auto& k : cases) {
    GVector<double> v;
    for (double d : k.values) v.append(d);
    GVector<int> kept = tautomerOrder(v, k.window);
    std::vector<int> got;
    for (int i = 0; i < kept.size(); ++i) got.push_back(kept[i]);
    EXPECT_EQ(got, k.kept) << k.window;
  }
}

TEST(SplitTauto, WritesTheFormsUpToCapacity) {
  KivString error;
  Chemical c(KivString("Oc1ccccn1"), &error);
  ASSERT_FALSE(c.isNull());
  ChemicalData* out[4] = {};
  const struct {
    int capacity, written;
  } cases[] = {{4, 2}, {1, 1}, {0, 0}};
  for (const auto& k : cases) {
    const int n = chemical_split_tauto(c.data(), out, k.capacity);
    EXPECT_EQ(n, k.written) << k.capacity;
    for (int i = 0; i < n; ++i) {
      ASSERT_NE(out[i], nullptr);
      Chemical own(out[i]);  // takes the written reference
    }
  }
  ChemicalData* none = out[0];
  EXPECT_EQ(chemical_split_tauto(nullptr, &none, 1), 1);
  EXPECT_EQ(none, nullptr);
}

}  // namespace tautosets_test
