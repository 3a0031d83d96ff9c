// What a project round trip must keep of the shell that the list command
// does not show: the objects' source files, crystal frames, display words
// and colours, and the shell's shown planes; and a file's bytes. No test
// framework (the round-trip fuzz harness uses it too).
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_SHELLSTATE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_SHELLSTATE_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/objects/objtree.h"
#include "engine/shell/gfstate.h"
#include "engine/shell/undo.h"
#include "engine/shell/vkshell.h"

namespace shellstate {

// The bytes of a file, empty when it cannot be read.
inline std::string fileBytes(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  char b[65536];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  std::fclose(f);
  return s;
}

// One text of everything a round trip keeps of the objects and planes.
inline std::string objectState() {
  std::string d;
  char b[128];
  auto words = [&d, &b](const uint32_t* w) {
    for (int i = 0; i < 8; i++) std::snprintf(b, sizeof b, "%x,", w[i]), d += b;
  };
  for (const S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    d += std::string(ob->name) + " from '" + ob->sourceFile + "'";
    if (const S_SY* sy = ob->symmetry) {
      std::snprintf(b, sizeof b, " z=%d setting=%d origx=%d scale=%d mtrix=%d tvect=%d", sy->z, sy->setting,
                    sy->origx, sy->scale, sy->lastMtrix, sy->lastTvect);
      d += b;
      for (int i = 0; i < 3; i++)
        for (int k = 0; k < 4; k++) std::snprintf(b, sizeof b, " %g/%g", sy->origxRows[i][k], sy->scaleRows[i][k]), d += b;
      for (int m = 0; m < 64; m++) {
        if (sy->mtrixGiven[m]) std::snprintf(b, sizeof b, " given%d", m), d += b;
        for (int i = 0; i < 3; i++)
          for (int k = 0; k < 4; k++)
            if (sy->mtrix[m][i][k] != 0) std::snprintf(b, sizeof b, " m%d.%d.%d=%g", m, i, k, sy->mtrix[m][i][k]), d += b;
      }
      for (int t = 0; t < 8; t++)
        for (int k = 0; k < 3; k++)
          if (sy->tvect[t][k] != 0) std::snprintf(b, sizeof b, " t%d.%d=%g", t, k, sy->tvect[t][k]), d += b;
    }
    d += "\n";
    for (const S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (const S_RE* re = ml->firstRes; re; re = re->next) {
        words(re->dsw);
        std::snprintf(b, sizeof b, "%d/%d/%d:", re->ribbonColor, re->baseColor, re->resLabelColor);
        d += b;
        for (const S_AT* at = re->firstAtom; at && at->re == re; at = at->next) {
          words(at->dsw);
          unsigned char c[UNDO_ATOM_COLORS];
          saveAtomColors(at, c);
          for (unsigned char v : c) std::snprintf(b, sizeof b, "%d/", v), d += b;
          std::snprintf(b, sizeof b, "%d;", at->angleLabelColor);
          d += b;
        }
        d += "\n";
      }
  }
  if (const GF_WINDOW_DATA_EXT* g = sh->ext) {
    std::snprintf(b, sizeof b, "planes on=%x plane=%d\n", g->gfPlanesOn, g->gfPlane);
    d += b;
  }
  return d;
}

}  // namespace shellstate

#endif
