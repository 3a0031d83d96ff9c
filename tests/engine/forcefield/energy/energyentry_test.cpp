// Tests of the energy entries, the plain minimize command and the energy
// and gradient listing, driven through the command loop on Ace-Ala-NMe
// built from its sequence with MMFF94 types and charges: the listed terms
// and totals, the gradient listing and its numerical check, minimisation
// over all or selected variables with the call count, the weights and the
// refusals, the settings fumi restores, the surface, MIMEL and
// boundary-element electrostatics after the pass, the per-atom, Cartesian
// and vxff forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/forcefield/energy/bem.h"
#include "engine/forcefield/energy/energy.h"
#include "engine/forcefield/energy/libframe.h"  // FF_SIMPLE
#include "engine/forcefield/energy/libraries.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/termsel.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/forcefield/energy/gradcheck.h"
#include "tests/engine/forcefield/energy/energyfixture.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace energyentry_test {

// The term line of a listing: each listed term with its value, then fu
// and gd from the line after it.
struct Listing {
  std::vector<std::pair<std::string, double>> terms;
  double fu = NAN, gd = NAN;
  bool found = false;
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& t : terms) n.push_back(t.first);
    return n;
  }
  double sum() const {
    double s = 0;
    for (const auto& t : terms) s += t.second;
    return s;
  }
};

Listing listing(const std::string& text) {
  Listing l;
  size_t fu = text.find("\n fu= ");
  if (fu == std::string::npos) return l;
  size_t start = text.rfind('\n', fu - 1);
  std::istringstream terms(text.substr(start == std::string::npos ? 0 : start + 1, fu - start - 1));
  std::string name;
  double value;
  while (terms >> name >> value) l.terms.emplace_back(name, value);
  std::istringstream totals(text.substr(fu + 1));
  std::string f, g;
  totals >> f >> l.fu >> g >> l.gd;
  l.found = f == "fu=" && g == "gd=";
  return l;
}

// Lines of text that begin with prefix.
int countLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) n++;
  return n;
}

const char* kTerms = "bs,bb,to,af,vw,14";

class EnergyEntryTest : public energyfixture::EnergyScriptTest {
protected:
  void TearDown() override {
    if (sh) dtBoundary();
    EnergyScriptTest::TearDown();
  }
  // Ace-Ala-NMe with MMFF94 types and charges, the current object.
  void buildPeptide(const char* name = "aan") {
    run(("build string \"se 0 acet ala cmet\" name=\"" + std::string(name) + "\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    run("set type mmff a_*. charge\nffMethod = \"mmff\"\n");
    ASSERT_EQ(reported, "");
  }
  std::string activeTerms() {
    run("show term\n");
    return printed;
  }
  double real(const char* name) {
    int type = 0;
    const S_VADB* r = static_cast<const S_VADB*>(fnimnaValue(name, &type));
    return type == WD_REAL && r ? r->value : NAN;
  }
  void setReal(const char* name, double value) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = value;
  }
  double term(int t) { return sh->terms[t].val; }
  // Every variable's value and masks of the current object, atom by atom.
  struct Variables {
    std::vector<double> values;
    std::vector<uint32_t> masks;
  };
  // masks: only the free set (slot 0) and the named selections; the
  // temporary and scratch slots are left out.
  Variables variables() {
    Variables v;
    const uint32_t kept = ~(0xffffffffu << 20);
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
      if (!a->vk) continue;
      v.values.insert(v.values.end(), {a->vk->torsion, a->vk->angle, a->vk->bond});
      v.masks.insert(v.masks.end(), {a->vk->tMask & kept, a->vk->aMask & kept, a->vk->bMask & kept});
    }
    return v;
  }
  std::vector<double> coordinates() {
    std::vector<double> c;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) c.insert(c.end(), {a->x, a->y, a->z});
    return c;
  }
};

// The listing writes the active terms in table order, vw carrying the 1-4
// energy and 14 never on its own, and fu is their sum; the terms the
// string chose last for the command only.
TEST_F(EnergyEntryTest, EnergyListsTheChosenTerms) {
  buildPeptide();
  const std::string before = activeTerms();
  run((std::string("show energy \"") + kTerms + "\"\n").c_str());
  Listing l = listing(printed);
  ASSERT_TRUE(l.found) << printed << reported;
  EXPECT_EQ(l.names(), (std::vector<std::string>{"vw", "to", "af", "bb", "bs"}));
  EXPECT_NEAR(l.terms[0].second, term(TM_VW) + term(TM_14), 5e-5);
  EXPECT_NEAR(l.fu, term(TM_FUNC), 5e-7);
  EXPECT_NEAR(l.fu, l.sum(), 1e-3);
  EXPECT_EQ(activeTerms(), before);

  run("show energy \"to,14\"\n");
  l = listing(printed);
  EXPECT_EQ(l.names(), std::vector<std::string>{"to"}) << printed;
  // mute: evaluated, nothing written.
  run((std::string("show energy mute \"") + kTerms + "\"\n").c_str());
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported, "");
}

// show gradient lists one line per free variable with its derivative;
// with l_bug the numerical check replaces the listing and finds no
// disagreement. With xr active every variable is reported with its
// one-step line, named by its atom and variable.
TEST_F(EnergyEntryTest, GradientListingAndCheck) {
  buildPeptide();
  run((std::string("show gradient \"") + kTerms + "\"\n").c_str());
  ASSERT_EQ(printed.rfind("rem Va fx Atom  Residue  Mol Obj VaType Symm  Value Gradient\n", 0), 0u) << printed;
  EXPECT_GT(sh->nvafe, 0);
  EXPECT_EQ(countLines(printed, " va "), sh->nvafe) << printed;
  EXPECT_NE(printed.find(" va phi  + c "), std::string::npos) << printed;
  EXPECT_TRUE(listing(printed).found);

  // The six variables that place the molecule are left out: their
  // derivatives are zero, and the check's relative test reports the
  // rounding noise of their differences.
  setLogical("l_bug", 1);
  run((std::string("show gradient \"") + kTerms + "\" v_//!?vt*\n").c_str());
  EXPECT_EQ(printed.find("rem Va"), std::string::npos);
  EXPECT_EQ(printed.find(" err_gd>"), std::string::npos) << printed;
  EXPECT_TRUE(listing(printed).found);

  // The term xr reports every variable whatever the agreement.
  // omg, thb1, phi, psi, thh3
  run((std::string("show gradient \"") + kTerms + ",xr\" v_//!?vt*\n").c_str());
  EXPECT_EQ(countLines(printed, " err_gd>"), 5) << printed;
  EXPECT_EQ(countLines(printed, "    +->1.0 dx ") + countLines(printed, "   OUT>1.0 dx "), 5) << printed;
  EXPECT_EQ(printed.find(">0.1 dx"), std::string::npos);
  EXPECT_NE(printed.find("/phi a_aan."), std::string::npos) << printed;
  EXPECT_NE(printed.find(" v_aan."), std::string::npos) << printed;
  setLogical("l_bug", 0);
}

// After the listing built the lists, opfu rebuilds the coordinates from
// the variables before it evaluates: its derivatives agree with central
// differences of its own value.
TEST_F(EnergyEntryTest, OpfuFollowsTheVariables) {
  buildPeptide();
  run("ffMethod = \"ecepp\"\n");
  setEnergyTerms("vw,14,hb,el,to", TERMS_RESET);
  run("show energy mute\n");
  ASSERT_EQ(reported, "");
  ASSERT_GT(sh->nvafe, 0);
  std::vector<gradcheck::Mismatch> m = gradcheck::variableMismatches([] { return opfu(); });
  EXPECT_TRUE(m.empty()) << gradcheck::describe(m);
  // A changed torsion reaches the coordinates through opfu alone.
  const std::vector<double> before = coordinates();
  *sh->vafe[sh->nvafe - 1].value += 0.3;
  opfu();
  EXPECT_NE(coordinates(), before);
}

// A plain minimisation over the free variables lowers the energy of the
// terms it ran with, counts its calls in i_out and R_out and gives back
// the terms; with l_showMinSteps the minimiser shows its steps.
TEST_F(EnergyEntryTest, MinimizeLowersTheEnergy) {
  buildPeptide();
  const std::string before = activeTerms();
  const std::string show = std::string("show energy \"") + kTerms + "\"\n";
  run(show.c_str());
  const double start = listing(printed).fu;
  run((std::string("minimize \"") + kTerms + "\" 300\n").c_str());
  EXPECT_EQ(reported, "");
  EXPECT_EQ(activeTerms(), before);
  run("print Nof(R_out) R_out[2] i_out\n");
  std::istringstream out(printed);
  int n = 0;
  double calls = 0, counted = 0;
  out >> n >> calls >> counted;
  EXPECT_EQ(n, 3) << printed;
  EXPECT_GT(counted, 0);
  EXPECT_EQ(calls, counted);
  run(show.c_str());
  EXPECT_LT(listing(printed).fu, start - 0.1) << printed;

  setLogical("l_showMinSteps", 1);
  run((std::string("minimize \"") + kTerms + "\" 5\n").c_str());
  EXPECT_NE(printed.find(" mi_> icer="), std::string::npos) << printed;
}

// The number of calls: mncalls without an argument (-1 refused by the
// minimiser and left as it was), 0 and a negative argument move nothing.
TEST_F(EnergyEntryTest, MinimizeCallCounts) {
  buildPeptide();
  run("mncalls = -1\nminimize\nprint mncalls\n");
  EXPECT_NE(reported.find("[2990]  strange mncalls = -1"), std::string::npos) << reported;
  EXPECT_EQ(printed, "-1 \n");
  const std::vector<double> start = coordinates();
  for (const char* script : {"mncalls = 0\nminimize\nprint i_out\n", "mncalls = 100\nminimize 0\nprint i_out\n",
                             "minimize -5\nprint i_out\n"}) {
    run(script);
    EXPECT_EQ(reported, "") << script;
    EXPECT_EQ(printed, "0 \n") << script;
    EXPECT_EQ(coordinates(), start) << script;
  }
}

// A variable selection becomes the free set for the run only: afterwards
// every mask is as before and only the selected variables may have moved.
// A real array as long as the selection weights the variables.
TEST_F(EnergyEntryTest, MinimizeOverAVariableSelection) {
  buildPeptide();
  const Variables start = variables();
  run((std::string("minimize \"") + kTerms + "\" v_//phi,psi 50\n").c_str());
  EXPECT_EQ(reported, "");
  const Variables end = variables();
  EXPECT_EQ(end.masks, start.masks);
  int k = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!a->vk) continue;
    for (int kind = 0; kind < 3; kind++, k++) {
      const char* name = kind == 0 ? a->vk->tName : kind == 1 ? a->vk->aName : a->vk->bName;
      bool selected = kind == 0 && (!std::strncmp(name, "phi", 4) || !std::strncmp(name, "psi", 4));
      if (!selected) {
        EXPECT_EQ(end.values[k], start.values[k]) << a->name << " " << name;
      }
    }
  }

  setLogical("l_info", 1);
  const struct {
    const char* weights;
    const char* printed;
  } cases[] = {
      {"{1. 2.}", " Info> weighting variables for minimizer\n"},
      {"{1.}", ""},
      {"{1. 2. 3.}", ""},
  };
  for (const auto& c : cases) {
    run((std::string("minimize v_//phi,psi 0 ") + c.weights + "\n").c_str());
    EXPECT_EQ(printed, c.printed) << c.weights;
    EXPECT_EQ(sh->vawt, 0) << c.weights;
  }
  // A selection without variables leaves nothing to do.
  setLogical("l_warn", 1);
  run("minimize v_//phi & v_//psi 10\n");
  EXPECT_NE(reported.find(" Warning> [1995] zero number of variables. Nothing to do\n"), std::string::npos)
      << reported;
  EXPECT_EQ(variables().masks, start.masks);
}

// The two energy slots come from the command's atom selections, the
// whole current object without them; partial selections are counted.
TEST_F(EnergyEntryTest, EnergySlotsFromTheSelections) {
  buildPeptide();
  const struct {
    const char* selections;
    int partial;
  } cases[] = {
      {"", 0},
      {"a_aan.", 0},
      {"a_aan.//c*", 1},
      {"a_aan.//c* a_aan.", 2},
  };
  for (const auto& c : cases) {
    run((std::string("show energy mute \"vw\" ") + c.selections + "\n").c_str());
    EXPECT_EQ(reported, "") << c.selections;
    EXPECT_EQ(sh->nslat, c.partial) << c.selections;
    EXPECT_NE(sh->slat1, sh->slat2) << c.selections;
  }
  // Only carbons in the first slot: pairs with a carbon.
  int carbons = 0, first = 0;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (a->selMask & slotBit(sh->slat1)) first++, carbons += a->name[0] == 'c';
    EXPECT_TRUE(a->selMask & slotBit(sh->slat2)) << a->name;
  }
  EXPECT_EQ(first, carbons);
  EXPECT_GT(first, 0);
}

// selftether= with the ts term on gives the selected atoms their present
// positions as self-tether points and takes every other atom's away;
// without ts nothing changes.
TEST_F(EnergyEntryTest, SelfTetherPointsOfTheMinimisation) {
  buildPeptide();
  S_AT* carbon = nullptr;
  S_AT* other = nullptr;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) {
    if (!std::strcmp(a->name, "ca")) carbon = a;
    if (!std::strcmp(a->name, "n")) other = a;
  }
  ASSERT_TRUE(carbon && other);
  other->vk->tetherPoint[0] = 5;
  run("minimize \"vw\" 0 selftether=a_aan.//ca\n");
  EXPECT_EQ(other->vk->tetherPoint[0], 5.0f);  // ts off
  run("minimize \"vw,ts\" 0 selftether=a_aan.//ca\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(carbon->vk->tetherPoint[0], static_cast<float>(carbon->x));
  EXPECT_EQ(carbon->vk->tetherPoint[2], static_cast<float>(carbon->z));
  EXPECT_EQ(other->vk->tetherPoint[0], 0.0f);
}

// The loop form without loops; a preparation that cannot get its
// temporary slots fails with [1997] and gives back the terms; an object
// that is not an internal-coordinate one is refused before anything.
TEST_F(EnergyEntryTest, MinimizeRefusals) {
  buildPeptide();
  const std::string before = activeTerms();
  // The loop form without loops names the count and does nothing else.
  run("minimize loop\n");
  EXPECT_NE(printed.find(" Number of Loops: 0 Select 1...0\n"), std::string::npos) << printed;
  EXPECT_EQ(activeTerms(), before);
  // The selection store full of named selections leaves eight temporary
  // slots; a first selection made of eight leaves none for the second.
  std::string names;
  for (int i = 0; sh->nAtomSelections < 18; i++) {
    run(("as" + std::to_string(i) + " = a_aan.\n").c_str());
    ASSERT_EQ(reported, "");
  }
  std::string first = "a_aan.//c*";
  for (int i = 1; i < 8; i++) first += " | a_aan.//c*";
  run(("minimize \"vw\" 10 " + first + "\n").c_str());
  EXPECT_NE(reported.find("too many a_selections"), std::string::npos) << reported;
  EXPECT_NE(reported.find("[1997] wrong minimize command"), std::string::npos) << reported;
  EXPECT_EQ(activeTerms(), before);
  sh->cuob->type = 1;
  run("minimize\n");
  sh->cuob->type = 0;
  EXPECT_NE(reported.find("[2765]"), std::string::npos) << reported;
}

// fumi switches l_warn to l_bug and mncalls to its count for its own run
// and puts both back, also when the boundary cannot be made; an existing
// boundary is used with [361], which shows only in debug mode.
TEST_F(EnergyEntryTest, FumiRestoresItsSettings) {
  buildPeptide();
  run("electroMethod = \"boundary element\"\nmncalls = 77\n");
  setLogical("l_warn", 1);
  sh->terms[TM_EL].active = 1;
  sh->slat1 = sh->slat2 = 0;
  // No atom in the first slot: no boundary.
  const int empty = 25;
  zcslat(empty);
  sh->slat1 = empty;
  EXPECT_EQ(fumi(0, 0), 0.0);
  EXPECT_TRUE(settingOn("l_warn"));
  EXPECT_EQ(settingInteger("mncalls", 0), 77);
  EXPECT_EQ(sh->cuob->exbl, nullptr);

  // An existing boundary: [361] with l_bug only, the boundary kept.
  sh->slat1 = 0;
  ASSERT_EQ(mkbuun(0), 1);
  for (int bug : {0, 1}) {
    setLogical("l_bug", static_cast<unsigned char>(bug));
    testshell::drain(err);
    fumi(0, 0);
    std::string warned = testshell::drain(err);
    EXPECT_EQ(warned.find("[361] Using existing boundary.") != std::string::npos, bug == 1) << warned;
    EXPECT_NE(sh->bumt, nullptr);
    EXPECT_TRUE(settingOn("l_warn"));
    EXPECT_EQ(settingInteger("mncalls", 0), 77);
  }
  setLogical("l_bug", 0);
}

// The vxff warnings after the run appear in debug mode only.
TEST_F(EnergyEntryTest, VxffWarningsFollowTheDebugSwitch) {
  buildPeptide();
  run("ffMethod = \"voza\"\nelectroMethod = \"Coulomb\"\n");
  setLogical("l_warn", 1);
  for (int t = 0; t < TM_FUNC; t++) sh->terms[t].active = 0;
  sh->terms[TM_EL].active = 1;  // bb off, dielConst 4
  for (int bug : {0, 1}) {
    setLogical("l_bug", static_cast<unsigned char>(bug));
    testshell::drain(err);
    fumi(0, 0);
    std::string warned = testshell::drain(err);
    EXPECT_EQ(warned.find("designed to be used with \"bb\" term switched on") != std::string::npos, bug == 1);
    EXPECT_EQ(warned.find("requires lower dielectric constant (2.)") != std::string::npos, bug == 1);
  }
  setLogical("l_bug", 0);
}

// The surface term after the pass: fu holds it; waterRadius 0 warns [319]
// and fails with [2670], leaving sf out.
TEST_F(EnergyEntryTest, SurfaceAfterThePass) {
  buildPeptide();
  setLogical("l_warn", 1);
  run("show energy \"sf\"\n");
  Listing l = listing(printed);
  ASSERT_EQ(l.names(), std::vector<std::string>{"sf"}) << printed << reported;
  EXPECT_NE(l.terms[0].second, 0.0);
  EXPECT_NEAR(l.fu, l.terms[0].second, 1e-4);
  run("waterRadius = 0.\nshow energy \"sf\"\n");
  EXPECT_NE(reported.find(" Warning> [319] energy parameters in vek.hdt file are calculated with\n"),
            std::string::npos)
      << reported;
  EXPECT_NE(reported.find("[2670] zero or negative waterRadius = 0.000000"), std::string::npos) << reported;
  EXPECT_EQ(listing(printed).terms[0].second, 0.0) << printed;
}

// MIMEL replaces el by its three parts and writes them; the boundary
// element el is its solvation (r_out) plus the Coulomb energy, the latter
// alone when both dielectric constants are equal.
TEST_F(EnergyEntryTest, ElectrostaticsAfterThePass) {
  buildPeptide();
  run("electroMethod = \"MIMEL\"\nshow energy \"el\"\n");
  ASSERT_EQ(countLines(printed, " MimelCoulomb = "), 1) << printed << reported;
  Listing l = listing(printed);
  ASSERT_EQ(l.names(), std::vector<std::string>{"el"}) << printed;
  EXPECT_NEAR(l.terms[0].second, sh->elcoul + sh->elcross + sh->elself, 1e-4);
  EXPECT_NEAR(l.fu, l.terms[0].second, 1e-4);
  run("show energy \"el\" mute\n");
  EXPECT_EQ(printed, "");

  run("electroMethod = \"boundary element\"\nshow energy \"el\"\n");
  l = listing(printed);
  ASSERT_EQ(l.names(), std::vector<std::string>{"el"}) << printed << reported;
  const double solvation = real("r_out"), full = l.terms[0].second;
  EXPECT_LT(solvation, 0);
  EXPECT_NEAR(l.fu, full, 1e-4);
  EXPECT_EQ(sh->bumt, nullptr);  // the boundary made for the listing is gone

  // Generalized Born, its radii from the surface, gives an energy of the
  // same continuum: within a tenth of the boundary element's.
  run("electroMethod = \"generalized Born\"\nshow energy \"el\"\n");
  l = listing(printed);
  ASSERT_EQ(l.names(), std::vector<std::string>{"el"}) << printed << reported;
  EXPECT_NEAR(l.terms[0].second, full, 0.1 * std::fabs(full)) << printed;
  run("electroMethod = \"boundary element\"\n");

  setLogical("l_info", 1);
  run("dielConstExtern = dielConst\nshow energy \"el\"\n");
  EXPECT_NE(printed.find(" Info> dielConst==dielConstExtern, only Coulomb term will be calculated\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(real("r_out"), 0.0);
  EXPECT_NEAR(listing(printed).terms[0].second, full - solvation, 2e-4);
}

// The per-atom grid form and a selection of another object leave the
// current object as it was; the Cartesian form restores the free set.
TEST_F(EnergyEntryTest, ObjectAndFreeSetAreRestored) {
  buildPeptide("one");
  buildPeptide("two");
  S_OB* current = sh->cuob;
  run("show energy a_one. atom \"gp\"\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(printed, "");  // no term line: the per-atom form ends at once
  EXPECT_EQ(sh->cuob, current);
  run("show energy a_one. mute\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->cuob, current);

  const Variables start = variables();
  setLogical("l_warn", 1);
  run("ffMethod = \"ecepp\"\n");
  run("show energy cartesian \"bs,bb,vw\"\n");
  EXPECT_NE(reported.find(" Warning> UNFINISHED. use: minimize carterian [ v_ ] 1  \n"), std::string::npos)
      << reported;
  EXPECT_EQ(listing(printed).names(), (std::vector<std::string>{"vw", "bb", "bs"})) << printed;
  EXPECT_EQ(variables().masks, start.masks);
  EXPECT_EQ(settingChoice("ffMethod", -1), 0);
  const int loaded = sh->nbstyMmff;
  sh->nbstyMmff = 0;
  run("show energy cartesian\n");
  sh->nbstyMmff = loaded;
  EXPECT_NE(reported.find("[2739] MMFF libraries are not loaded"), std::string::npos) << reported;
  EXPECT_FALSE(listing(printed).found);
  EXPECT_EQ(sh->cuob, current);
}

// vxff with the torsion term needs the object's torsion types: without
// a library of them the listing fails without a term line and gives back
// the terms; with it the object is typed and the listing made.
TEST_F(EnergyEntryTest, VxffTorsionsNeedTheirTypes) {
  buildPeptide();
  const std::string before = activeTerms();
  const int library = sh->lastNwtoty;
  sh->lastNwtoty = 0;
  run("ffMethod = \"voza\"\nshow energy \"to,vw\"\n");
  sh->lastNwtoty = library;
  EXPECT_NE(reported.find("[866] vekff libraries not loaded"), std::string::npos) << reported;
  EXPECT_FALSE(listing(printed).found) << printed;
  EXPECT_EQ(activeTerms(), before);
  EXPECT_EQ(sh->cuob->nwtoty, nullptr);
  run("show energy \"to,vw\"\n");
  EXPECT_EQ(listing(printed).names(), (std::vector<std::string>{"vw", "to"})) << printed << reported;
  EXPECT_NE(sh->cuob->nwtoty, nullptr);
}

}  // namespace energyentry_test
