// The fixture of the display command tests: a started shell whose window
// stays closed (display off local) with ubiquitin (tests/data/pdb/1ubi.pdb)
// read, and counts of what its atoms and residues show.
#ifndef VKB_TESTS_GRAPHICS_DISPLAY_DSFIXTURE_H
#define VKB_TESTS_GRAPHICS_DISPLAY_DSFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "graphics/render/glsetup.h"
#include "tests/engine/testscript.h"
#include "engine/shell/interp/nametable.h"

namespace dsfixture {

class Ubiquitin : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_warn", 1);
    setLogical("l_info", 0);
    rd_krcd(0);  // the palette, whose first read warns about the mouse modes
    const char* src = std::getenv("VKB_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    run(("display off local\nread pdb \"" + std::string(src) + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    ASSERT_NE(sh->cuob, nullptr) << reported;
    testshell::drain(err);
  }
  void TearDown() override {
    while (sh && sh->firstObject) dtObject(sh->firstObject, 0);
    ScriptTest::TearDown();
  }
  long long iout() { return settingInteger("i_out", -1); }
  // Atoms of the current object showing bits in word w.
  int shown(uint32_t bits, int w = 0) {
    int n = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
      if (a->dsw[w] & bits) n++;
    return n;
  }
  int residuesShown(uint32_t bits) {
    int n = 0;
    for (S_RE* re = sh->cuob->firstMol->firstRes; re; re = re->next)
      if (re->dsw[0] & bits) n++;
    return n;
  }
};

}  // namespace dsfixture

#endif
