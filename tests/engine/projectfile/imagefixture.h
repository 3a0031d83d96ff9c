// Fixture of the image file tests: a three-atom molecule read from a
// small PDB text (C1-C2-O3 bonded, lying in the xy plane), a background
// of pure colour whose red and blue differ (so that a swap of them shows),
// and the picture makeImage draws for a command's words, top
// row first as the files hold it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/colortable.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // for obFirstAtom
#include "engine/projectfile/makeimage.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "tests/engine/projectfile/writeline.h"

namespace imagefixture {

const char kMolecule[] =
    "HETATM    1  C1  LIG A   1       0.000   0.000   0.000  1.00  0.00           C\n"
    "HETATM    2  C2  LIG A   1       1.500   0.000   0.000  1.00  0.00           C\n"
    "HETATM    3  O3  LIG A   1       2.000   1.400   0.000  1.00  0.00           O\n"
    "CONECT    1    2\nCONECT    2    1    3\nCONECT    3    2\nEND\n";

class ImageTest : public writeline::WriteLineTest {
protected:
  void SetUp() override {
    WriteLineTest::SetUp();
    if (HasFatalFailure()) return;
    testshell::writeFile(home + "/m.pdb", kMolecule);
    run(("read pdb \"" + home + "/m.pdb\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
    for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) a->selMask |= 1;
    if (!nkr) rd_krcd(0);
    auto pure = [](float v) { return v == 0.0f || v == 1.0f; };
    for (int i = 1; i < nkr && bg.empty(); i++) {
      const S_KRCD& k = kr[i];
      if (pure(k.r) && pure(k.g) && pure(k.b) && k.r != k.b && (k.r != kr[0].r || k.g != kr[0].g || k.b != kr[0].b)) {
        sh->ext->backgroundIndex = i;
        for (float v : {k.r, k.g, k.b}) bg += static_cast<char>(v ? 255 : 0);
      }
    }
    ASSERT_EQ(bg.size(), 3u) << "no pure colour in the palette";
    setLogical("IMAGE.compress", 0);
    setLogical("IMAGE.generateAlpha", 0);
    setLogical("IMAGE.color", 1);
    testshell::drain(out);
    testshell::drain(err);
  }
  std::string bg;  // the background's bytes, R, G, B
  // The picture makeImage draws under "write <words>" at w x h with
  // colour, top row first; empty when it draws none.
  std::string picture(const std::string& words, int w, int h, int colour) {
    std::string bytes;
    call(words, cm_image, [&] {
      unsigned char* p = nullptr;
      if (!makeImage(&w, &h, &p, colour, 0)) return 0;
      const size_t row = static_cast<size_t>(w) * (colour ? 3 : 1);
      for (int y = h - 1; y >= 0; y--) bytes.append(reinterpret_cast<const char*>(p) + y * row, row);
      free(p);
      return 1;
    });
    return bytes;
  }
};

}  // namespace imagefixture
