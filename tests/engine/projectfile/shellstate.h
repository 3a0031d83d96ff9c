// What a project round trip must keep of the shell that the list command
// does not show: the objects' source files, crystal frames, display words
// and colours, and the shell's shown planes; a file's bytes, and where in
// a project two saves part. No test framework (the round-trip fuzz harness
// uses it too).
#ifndef VKB_TESTS_ENGINE_PROJECTFILE_SHELLSTATE_H
#define VKB_TESTS_ENGINE_PROJECTFILE_SHELLSTATE_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vkshell.h"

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

// The bytes around byte at, in hexadecimal, byte at in brackets.
inline std::string hexAround(const std::string& b, size_t at) {
  std::string o = "\n";
  char x[8];
  for (size_t i = at >= 16 ? at - 16 : 0; i < at + 24 && i < b.size(); i++) {
    std::snprintf(x, sizeof x, i == at ? "[%02x]" : "%02x ", static_cast<unsigned char>(b[i]));
    o += x;
  }
  return o;
}
// The name of the entry of the file whose record holds byte at.
inline std::string entryAt(const std::string& bytes, size_t at) {
  auto be = [&](size_t p, int n) {
    unsigned v = 0;
    for (int i = 0; i < n; i++) v = (v << 8) | static_cast<unsigned char>(bytes[p + i]);
    return v;
  };
  if (bytes.size() < 48) return "";
  unsigned dir = be(6, 4), n = be(10, 4);
  for (unsigned i = 0; i < n && dir + 48ull * (i + 1) <= bytes.size(); i++) {
    size_t e = dir + 48ull * i;
    unsigned offset = be(e + 39, 4), size = be(e + 33, 4);
    if (at >= offset && at < offset + size)
      return std::string(bytes.data() + e, strnlen(bytes.data() + e, 31)) + " at " + std::to_string(at - offset);
  }
  return "(none)";
}
// The entries of the file: name and kind each.
inline std::string entries(const std::string& bytes) {
  auto be = [&](size_t p, int n) {
    unsigned v = 0;
    for (int i = 0; i < n; i++) v = (v << 8) | static_cast<unsigned char>(bytes[p + i]);
    return v;
  };
  std::string out;
  if (bytes.size() < 48) return out;
  unsigned dir = be(6, 4), n = be(10, 4);
  for (unsigned i = 0; i < n && dir + 48ull * (i + 1) <= bytes.size(); i++) {
    size_t e = dir + 48ull * i;
    out += std::string(bytes.data() + e, strnlen(bytes.data() + e, 31)) + "/" + std::to_string(be(e + 37, 2)) + "/" +
           std::to_string(be(e + 33, 4)) + " ";
  }
  return out;
}

}  // namespace shellstate

#endif
