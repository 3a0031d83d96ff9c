// The project of the graphics-object frame tests, made at test time: the
// square g_sq (4 points, 2 triangles in the z = 0 plane), the point set
// g_pt (3 points) and the map m_box (25 x 26 x 49 grid points of a
// ligand's box, values rising along z), written by the project writer as
// "write binary grob map FILE" writes them.
#ifndef VKB_TESTS_GRAPHICS_RENDER_GROBPROJECT_H
#define VKB_TESTS_GRAPHICS_RENDER_GROBPROJECT_H

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/projectfile/projwrite.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/lexer.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/strhelp.h"
#include "tests/engine/objects/grob/grobfixture.h"
#include "tests/graphics/display/mapgrid.h"

namespace grobproject {

inline S_VAGROB* newGrob(const char* name) {
  int index = -1;
  EXPECT_EQ(mkshva(name, WD_GROB, &index), 1) << name;
  return index >= 0 ? &sh->vagrob[index] : nullptr;
}

// Lexes "write binary <words>" as a fresh line and calls the project
// writer on its words, as the write command does; its result.
inline int writeBinary(const std::string& words) {
  freeTokenCache(sh->historyCurrent->tokens);
  sh->historyCurrent->tokens = nullptr;
  free(sh->rawLine);
  const std::string line = "write binary " + words;
  sh->rawLine = msncpy(line.c_str(), -1);
  if (!azcmll()) return -1;
  sh->command = sh->wordCount ? sh->wordPool : nullptr;
  gecmop(cm_binary);
  const int r = vkWriteBinary(0, 0);
  sh->command = nullptr;
  return r;
}

// Makes the three variables in the current shell and writes them to path.
inline int write(const std::string& path) {
  S_VAGROB* sq = newGrob("g_sq");
  S_VAGROB* pt = newGrob("g_pt");
  if (!sq || !pt) return 0;
  grobfixture::fill(sq, {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0}, {0, 1, 2, 0, 2, 3});
  grobfixture::fill(pt, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {});
  mapgrid::gridMap(
      "m_box", 25, 26, 49,
      [](int c, int r, int s) { return static_cast<float>(std::sin(0.3 * c + 0.2 * r) + 0.1 * s); }, -12, -13,
      -24);
  return writeBinary("grob map \"" + path + "\"");
}

}  // namespace grobproject

#endif
