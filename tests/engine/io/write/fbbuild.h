// Feedback buffers of GL_3D_COLOR tokens built in code, as GL writes them:
// the walker, sort and page tests and the fuzz harness's seeds.
#ifndef VKB_TESTS_ENGINE_IO_WRITE_FBBUILD_H
#define VKB_TESTS_ENGINE_IO_WRITE_FBBUILD_H

#include <vector>

#include "engine/io/write/feedbacktokens.h"

namespace fbbuild {

// A vertex: window x, y, depth z, red, green, blue (alpha 1).
struct V {
  float x, y, z, r, g, b;
};

struct Fb {
  std::vector<float> f;
  Fb& vertex(const V& v) {
    f.insert(f.end(), {v.x, v.y, v.z, v.r, v.g, v.b, 1.0f});
    return *this;
  }
  Fb& pass(float value) {
    f.insert(f.end(), {static_cast<float>(FB_PASS_THROUGH), value});
    return *this;
  }
  Fb& point(const V& v) {
    f.push_back(static_cast<float>(FB_POINT));
    return vertex(v);
  }
  Fb& bitmap(const V& v) {
    f.push_back(static_cast<float>(FB_BITMAP));
    return vertex(v);
  }
  Fb& line(const V& a, const V& b, bool reset = false) {
    f.push_back(static_cast<float>(reset ? FB_LINE_RESET : FB_LINE));
    return vertex(a).vertex(b);
  }
  Fb& polygon(const std::vector<V>& vs) {
    f.insert(f.end(), {static_cast<float>(FB_POLYGON), static_cast<float>(vs.size())});
    for (const V& v : vs) vertex(v);
    return *this;
  }
  // A label as the display draws it: marker, bitmap at the anchor, glyph
  // quads and the end marker 0.
  Fb& label(int kind, const V& at, int glyphs = 1) {
    pass(static_cast<float>(kind)).bitmap(at);
    for (int i = 0; i < glyphs; i++)
      polygon({{at.x, at.y, at.z, at.r, at.g, at.b},
               {at.x + 5, at.y, at.z, at.r, at.g, at.b},
               {at.x + 5, at.y + 8, at.z, at.r, at.g, at.b}});
    return pass(0);
  }
  int count() const { return static_cast<int>(f.size()); }
};

}  // namespace fbbuild

#endif
