// read variable on a built peptide: files written by the variable writer
// (whole, edited, reordered, cut short) read back through the command
// loop, the values, the loaded marks and the messages compared.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/maps/rdvariable.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/recstackfile.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"

namespace rdvariable_test {

// One variable: the atom and which of its three (0 torsion, 1 bond
// angle, 2 bond length).
struct Var {
  S_AT* a;
  int k;
};

double& valueOf(const Var& v) { return v.k == 0 ? v.a->vk->torsion : v.k == 1 ? v.a->vk->angle : v.a->vk->bond; }
uint32_t& maskOf(const Var& v) { return v.k == 0 ? v.a->vk->tMask : v.k == 1 ? v.a->vk->aMask : v.a->vk->bMask; }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

class RdVariableTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
    setLogical("l_warn", 0);
    run("build string \"ml a\\nse 0 acet ala gly cmet\\n\" name=\"pep\"\n");
    ASSERT_NE(sh->cuob, nullptr) << reported;
    ob = sh->cuob;
    run("unfix V_//phi,psi\n");
    // One bond angle and one bond length free as well: every kind is read.
    S_AT* ca = atom(2, "ca");
    ASSERT_NE(ca, nullptr);
    ca->vk->aMask |= 1;
    ca->vk->bMask |= 1;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int k = 0; k < 3; k++)
        if (a->vk && (maskOf({a, k}) & 1)) freeVars.push_back({a, k});
    ASSERT_GT(freeVars.size(), 4u);
  }
  S_AT* atom(int residue, const char* name) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->re->number == residue && std::string(a->name, strnlen(a->name, sizeof a->name)) == name) return a;
    return nullptr;
  }
  // The free variables written to p.var (slot 0); the file's text.
  std::string writeFile() {
    EXPECT_EQ(wrVariable(0), 1);
    std::ifstream in(home + "/pep.var");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void save(const std::string& name, const std::string& text) { testshell::writeFile(home + "/" + name, text); }
  std::vector<double> values() {
    std::vector<double> v;
    for (const Var& x : freeVars) v.push_back(valueOf(x));
    return v;
  }
  // Moves every free variable away from its value.
  void disturb() {
    for (const Var& x : freeVars) valueOf(x) += 0.3;
    vkcoat();
  }
  int loadedMarks() {
    unsigned bit = 1u << sh->vaslva[0].slot;
    int n = 0;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      for (int k = 0; k < 3; k++) n += a->vk && (maskOf({a, k}) & bit) != 0;
    return n;
  }
  S_OB* ob = nullptr;
  std::vector<Var> freeVars;
};

TEST_F(RdVariableTest, RestoresWhatTheWriterWrote) {
  setLogical("l_info", 1);
  std::string text = writeFile();
  std::vector<double> want = values();
  double x0 = atom(2, "c")->x;
  const size_t n = freeVars.size();
  // Each case edits the file, then says which free variables keep their
  // disturbed value.
  struct Case {
    const char* what;
    std::function<std::string(std::vector<std::string>)> edit;
    std::function<bool(size_t)> kept;
    const char* command;
  };
  std::vector<std::string> all = lines(text);
  const Case cases[] = {
      // The residue holds two torsions named psi (on n and on o): the
      // atom field keeps them apart.
      {"whole file", [](std::vector<std::string> v) { return joined(v); }, [](size_t) { return false; },
       "read variable \"pep\"\n"},
      {"default name", [](std::vector<std::string> v) { return joined(v); }, [](size_t) { return false; },
       "read variable\n"},
      // The last line's residue is found first; earlier residues are
      // behind the search and keep their values.
      {"reverse order",
       [](std::vector<std::string> v) {
         v.pop_back();  // "end"
         return joined(std::vector<std::string>(v.rbegin(), v.rend()));
       },
       [&](size_t i) { return freeVars[i].a->re->number != freeVars[n - 1].a->re->number; }, "read variable \"pep\"\n"},
      // A line cut before its value is skipped, not read with the values
      // of the line before it.
      {"line without value",
       [](std::vector<std::string> v) {
         v[1] = v[1].substr(0, v[1].rfind(' '));
         return joined(v);
       },
       [](size_t i) { return i == 1; }, "read variable \"pep\"\n"},
      {"line without molecule and value",
       [](std::vector<std::string> v) {
         v[2] = v[2].substr(0, 26);
         return joined(v);
       },
       [](size_t i) { return i == 2; }, "read variable \"pep\"\n"},
      {"other lines ignored",
       [](std::vector<std::string> v) {
         v.insert(v.begin(), "# va phi - c 2 ala a pep 1 1 10.0");
         v.insert(v.begin() + 2, "vb");
         v.insert(v.begin() + 3, "");
         return joined(v);
       },
       [](size_t) { return false; }, "read variable \"pep\"\n"},
  };
  for (const Case& c : cases) {
    save("pep.var", c.edit(all));
    disturb();
    std::vector<double> before = values();
    run(c.command);
    std::vector<double> now = values();
    int expected = 0;
    for (size_t i = 0; i < n; i++) {
      bool kept = c.kept(i);
      expected += !kept;
      EXPECT_NEAR(now[i], kept ? before[i] : want[i], 1e-8) << c.what << " variable " << i;
    }
    EXPECT_NE(reported.find(" Info> " + std::to_string(expected) + " variables loaded from "), std::string::npos)
        << c.what << ": " << reported;
    EXPECT_EQ(loadedMarks(), expected) << c.what;
    if (expected == static_cast<int>(n)) {
      EXPECT_NEAR(atom(2, "c")->x, x0, 1e-4) << c.what << ": coordinates rebuilt";
    }
  }
}

TEST_F(RdVariableTest, FixedAndUnselectedVariablesKeepTheirValues) {
  std::string text = writeFile();
  std::vector<double> want = values();
  save("pep.var", text);
  const size_t n = freeVars.size();
  // The first free variable fixed.
  disturb();
  std::vector<double> before = values();
  maskOf(freeVars[0]) &= ~1u;
  run("read variable \"pep\"\n");
  std::vector<double> now = values();
  EXPECT_NEAR(now[0], before[0], 1e-12);
  for (size_t i = 1; i < n; i++) EXPECT_NEAR(now[i], want[i], 1e-8) << i;
  maskOf(freeVars[0]) |= 1u;
  // A selection of residue 2's variables: those of residue 1 are kept.
  disturb();
  before = values();
  run("read variable \"pep\" V_/2/*\n");
  now = values();
  int selected = 0;
  for (size_t i = 0; i < n; i++) {
    bool in = freeVars[i].a->re->number == 2;
    selected += in;
    EXPECT_NEAR(now[i], in ? want[i] : before[i], 1e-8) << i;
  }
  EXPECT_GT(selected, 0);
  EXPECT_LT(selected, static_cast<int>(n));
}

TEST_F(RdVariableTest, AnotherResidueNameWarnsByKind) {
  setLogical("l_warn", 1);
  S_AT* ca = atom(2, "ca");
  const struct {
    int kind;
    const char* code;
    const char* value;
    double want;
  } cases[] = {
      {1, "285", "100.0", 100.0 * M_PI / 180},
      {2, "286", "1.6", 1.6},
  };
  for (const auto& c : cases) {
    const char* field = c.kind == 1 ? ca->vk->aName : ca->vk->bName;
    std::string name(field, strnlen(field, 5));
    char line[160];
    std::snprintf(line, sizeof line, "va %-4s + ca      2  ser  a pep   2    1   %s\nend\n", name.c_str(), c.value);
    save("x.var", line);
    run("read variable \"x\"\n");
    std::string warning = std::string(" Warning> [") + c.code + "] " + name + " of ser2 was assigned to " + name +
                          " of gly2.\n";
    EXPECT_NE(reported.find(warning), std::string::npos) << reported;
    EXPECT_NEAR(valueOf(Var{ca, c.kind}), c.want, 1e-12) << c.code;
  }
  // A torsion: phi of residue 2, and 180 degrees becomes pi.
  S_AT* phiAtom = nullptr;
  for (const Var& v : freeVars)
    if (v.k == 0 && v.a->re->number == 2 && std::string(v.a->vk->tName, strnlen(v.a->vk->tName, 5)) == "phi")
      phiAtom = v.a;
  ASSERT_NE(phiAtom, nullptr);
  save("x.var", "va phi  + c      2  ser  a pep   1    1   180.0000000\n");
  run("read variable \"x\"\n");
  EXPECT_NE(reported.find(" Warning> [284] phi of ser2 was assigned to phi of gly2.\n"), std::string::npos)
      << reported;
  EXPECT_NEAR(phiAtom->vk->torsion, M_PI, 1e-12);
  // The same name: no warning; l_warn off: none either.
  save("x.var", "va phi  + c      2  gly  a pep   0    1   -60.0\n");
  run("read variable \"x\"\n");
  EXPECT_EQ(reported.find("Warning"), std::string::npos) << reported;
  EXPECT_NEAR(phiAtom->vk->torsion, -M_PI / 3, 1e-12);
  setLogical("l_warn", 0);
  save("x.var", "va phi  + c      2  ser  a pep   1    1   -70.0\n");
  run("read variable \"x\"\n");
  EXPECT_EQ(reported.find("Warning"), std::string::npos) << reported;
}

// With two molecules of the same residue numbers the molecule name picks
// the residue; with one it is not read.
TEST_F(RdVariableTest, MoleculeNameChoosesAmongMolecules) {
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  run("build string \"ml a\\nse 0 acet ala gly cmet\\nml b\\nse 0 acet ala gly cmet\\n\" name=\"two\"\n");
  ASSERT_NE(sh->cuob, nullptr) << reported;
  ob = sh->cuob;
  ASSERT_NE(ob->firstMol, nullptr);
  ASSERT_NE(ob->firstMol->next, nullptr);
  auto phi = [&](const S_ML* ml) -> S_VK* {
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
        if (re->number == 2 && a->vk && std::string(a->vk->tName, strnlen(a->vk->tName, 5)) == "phi") return a->vk;
    return nullptr;
  };
  S_VK* pa = phi(ob->firstMol);
  S_VK* pb = phi(ob->firstMol->next);
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  pa->tMask |= 1;
  pb->tMask |= 1;
  pa->torsion = pb->torsion = 0;
  save("t.var", "va phi  + c      2  gly  b two   0    1   -60.0\n");
  run("read variable \"t\"\n");
  EXPECT_NEAR(pa->torsion, 0, 1e-12);
  EXPECT_NEAR(pb->torsion, -M_PI / 3, 1e-12);
  save("t.var", "va phi  + c      2  gly  a two   0    1   -50.0\nva phi  + c      2  gly  b two   0    1   -40.0\n");
  run("read variable \"t\"\n");
  EXPECT_NEAR(pa->torsion, -50 * M_PI / 180, 1e-12);
  EXPECT_NEAR(pb->torsion, -40 * M_PI / 180, 1e-12);
  // Molecule b first: a is behind the search.
  save("t.var", "va phi  + c      2  gly  b two   0    1   -30.0\nva phi  + c      2  gly  a two   0    1   -20.0\n");
  run("read variable \"t\"\n");
  EXPECT_NEAR(pa->torsion, -50 * M_PI / 180, 1e-12);
  EXPECT_NEAR(pb->torsion, -30 * M_PI / 180, 1e-12);
  EXPECT_NE(reported.find(" Info> 1 variables loaded from t"), std::string::npos) << reported;
}

TEST_F(RdVariableTest, Refusals) {
  run("read variable \"absent\"\n");
  EXPECT_NE(reported.find("absent"), std::string::npos) << reported;
  while (sh->firstObject) dtObject(sh->firstObject, KF_simple);
  save("pep.var", "va phi  + c      2  gly  a pep   0    1   -60.0\n");
  run("read variable \"pep\"\n");
  EXPECT_NE(reported.find("[2764] object not found. Command skipped"), std::string::npos) << reported;
}

}  // namespace rdvariable_test
