// The fixture of the skin surface tests: the residue library read, balls
// made in code (one van der Waals type each, so that every ball takes a
// radius of its own) in one or more molecules, the result variables and
// R_out read and set, and the printed value of a result line.
#ifndef VKB_TESTS_ENGINE_FORCEFIELD_SURFACE_SKINFIXTURE_H
#define VKB_TESTS_ENGINE_FORCEFIELD_SURFACE_SKINFIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/forcefield/energy/vdw.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/engine/objects/model/seltree.h"

namespace skinfixture {

// One atom: centre and van der Waals radius; type 0 takes the ball's own
// type, another number shares type slot number - 1 of the fixture.
struct Ball {
  double x, y, z, r;
  int shared = 0;
};

class SkinTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    run("read library all\n");
    std::set<int> seen;
    for (int c = 0; c < 500; c++) {
      int t = sh->atomCodes[c].vdwType;
      if (t > 0 && t < sh->nvwty && sh->vwty[t].defined && seen.insert(t).second) codes.push_back(c);
    }
    ASSERT_GT(codes.size(), 8u);
  }
  void TearDown() override {
    if (sh) {
      std::free(sh->coskvx);
      std::free(sh->nrskvx);
      std::free(sh->krskvx);
      sh->coskvx = sh->nrskvx = sh->krskvx = nullptr;
      sh->nskvx = 0;
    }
    BuildScriptTest::TearDown();
  }
  // An object of the given molecules of balls (one residue each), marked
  // in slot 0, current.
  S_OB* molecules(const char* name, const std::vector<std::vector<Ball>>& mols) {
    static const char* const molNames[] = {"a", "b", "c", "d"};
    std::vector<std::vector<std::string>> names(mols.size());
    std::vector<seltree::Mol> tree;
    for (size_t m = 0; m < mols.size(); m++) {
      seltree::Mol ml{molNames[m % 4], {}};
      seltree::Res re{"ball", static_cast<int>(m + 1), {}};
      for (size_t i = 0; i < mols[m].size(); i++) names[m].push_back("b" + std::to_string(i % 1000));
      for (const std::string& s : names[m]) re.atoms.push_back(s.c_str());
      ml.residues.push_back(re);
      tree.push_back(ml);
    }
    S_OB* ob = seltree::addObject(name, 1, tree);
    ob->selMask |= 1u;
    S_AT* a = obFirstAtom(ob);
    size_t own = 0;
    for (const std::vector<Ball>& m : mols)
      for (const Ball& b : m) {
        const int code = codes.at(b.shared ? b.shared - 1 : own++ % codes.size());
        a->code = &sh->atomCodes[code];
        sh->vwty[a->code->vdwType].rvw = b.r;
        sh->vwty[a->code->vdwType].rel = b.r;
        a->x = b.x, a->y = b.y, a->z = b.z;
        a = a->next;
      }
    return ob;
  }
  S_OB* balls(const char* name, const std::vector<Ball>& bs) { return molecules(name, {bs}); }

  // Runs f with the shell's output, errors and standard error collected
  // into printed and reported.
  template <class F>
  int call(F f) {
    int r = 0;
    testscript::drain(out), testscript::drain(err);
    testing::internal::CaptureStdout();
    reported = testshell::errorsOf([&] { r = f(); });
    testing::internal::GetCapturedStdout();
    reported += testscript::drain(err);
    printed = testscript::drain(out);
    return r;
  }
  double real(const char* name) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == WD_REAL ? static_cast<S_VADB*>(r)->value : NAN;
  }
  long long integer(const char* name) {
    int type = 0;
    void* r = fnimnaValue(name, &type);
    return type == WD_INTEGER ? static_cast<S_VAII*>(r)->value : -1;
  }
  void setReal(const char* name, double v) {
    int type = 0;
    S_VADB* r = static_cast<S_VADB*>(fnimnaValue(name, &type));
    ASSERT_EQ(type, WD_REAL) << name;
    r->value = v;
  }
  S_VADBAY* rout() {
    int type = 0;
    S_VADBAY* r = static_cast<S_VADBAY*>(fnimnaValue("R_out", &type));
    return type == WD_RARRAY ? r : nullptr;
  }
  void setRout(const std::vector<double>& v) {
    S_VADBAY* r = rout();
    ASSERT_NE(r, nullptr);
    ASSERT_NE(NREALLOC(r->pt, double, static_cast<long long>(v.size())), nullptr);
    r->size = static_cast<int>(v.size());
    for (size_t i = 0; i < v.size(); i++) r->pt[i] = v[i];
  }
  std::vector<double> routValues() {
    S_VADBAY* r = rout();
    if (!r || !r->pt) return {};
    return std::vector<double>(r->pt, r->pt + r->size);
  }
  // The number after prefix in what the last script printed; NAN when
  // the line is missing.
  double printedValue(const char* prefix) {
    size_t at = printed.find(prefix);
    if (at == std::string::npos) return NAN;
    return std::atof(printed.c_str() + at + std::strlen(prefix));
  }

  std::vector<int> codes;  // atom codes of distinct van der Waals types
};

// The links of an object that a pass borrows or cuts, to compare after a
// build: the molecule list and, per atom, next and prev.
struct Links {
  std::vector<S_ML*> mols;
  std::vector<S_AT*> next, prev;
  explicit Links(const S_OB* ob) {
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) mols.push_back(ml);
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) next.push_back(a->next), prev.push_back(a->prev);
  }
  bool operator==(const Links& o) const { return mols == o.mols && next == o.next && prev == o.prev; }
};

}  // namespace skinfixture

#endif
