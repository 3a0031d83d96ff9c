// Display lists of graphics objects. Geometry goes to GL through the
// object's own client arrays (glDrawElements where nothing changes per
// corner, glArrayElement otherwise), so a mesh is copied once into its
// list; materials change only between groups of different material and
// colours only between corners of different colour. Also the hiding of an
// object's parts, the rebuild of marked objects and the C interface over
// ColorInterpolator.
#include "graphics/render/groblists.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/rainbow.h"
#include "engine/forcefield/energy/colortable.h"  // kr
#include "engine/io/write/colorlookup.h"         // vkfnkr, vkfnkr3f
#include "engine/objects/grob/grob.h"           // VekGrob
#include "engine/objects/grob/grobgraph.h"
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/objtree.h"        // vxConnect
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/rename_services.h"  // selectGrob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/display/dsgrob.h"    // grobIndex
#include "graphics/display/dsstate.h"  // dsClearShown
#include "graphics/display/fontreg.h"  // stla_get_font
#include "graphics/display/strings.h"  // printString
#include "graphics/grob/grobgl.h"
#include "graphics/render/connect.h"  // vxAltConnect
#include "graphics/render/fonts.h"    // demandValidGlli
#include "graphics/render/glsetup.h"  // vxIntelGraphics, gfPreferenceIs
#include "graphics/render/pixelsizes.h"

extern int vxPostScript;

namespace groblists {

// Display bits of a solid form: solid, smooth, reversed and 0x8.
const unsigned int kSolidForms = GROB_SOLID | GROB_SMOOTH | GROB_REVERSED | GROB_TRANSPARENT;
// Every part undsGrobLi hides when none is named.
const unsigned int kAllParts = 0x4929;
// Parts 40 of undsGrobLi: transparency only.
const unsigned int kTransparencyOnly = 40;
// Stipple of distance objects and its PostScript tokens.
const unsigned short kDistanceStipple = 0x9999;
const int kStippleToken = 23, kStippleEndToken = 24, kLabelToken = 19;

// Flag-word bits that keep the representation of a hidden object.
const struct {
  unsigned int shown, keep;
} kKeep[] = {{GROB_DOTS, 0x20000},   {GROB_WIRE, 0x4000}, {GROB_SMOOTH, 0x100000},
             {GROB_SOLID, 0x8000},   {GROB_TRANSPARENT, 0x80000}, {GROB_REVERSED, 0x200000}};

void rgbaOf(int index, float out[4]) {
  out[0] = out[1] = out[2] = out[3] = 1;
  if (index < 0 || index >= KR_SIZE) return;
  out[0] = kr[index].r, out[1] = kr[index].g, out[2] = kr[index].b, out[3] = kr[index].a;
}

void deleteList(unsigned list) {
  if (glIsList(list)) glDeleteLists(list, 1);
}
void deleteLists(int index) {
  deleteList(grobDotList(index));
  deleteList(grobWireList(index));
  deleteList(grobSolidList(index));
}

// What one compilation needs to know of the object.
struct Mode {
  bool highlight = false;
  float light[4] = {1, 1, 1, 1};  // "lightyellow"
  bool shineColor = false;        // specular follows per-corner colours
  float sign = 1;                 // -1 for reversed normals
  // Parts whose counts and arrays are both there.
  bool points = false, lines = false, triangles = false;
};

bool same3(const float* a, const float* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// s · normalise((p0 - p1) × (p2 - p1)), unnormalised when of length 0.
void faceNormal(const float* pts, const int* t, float sign, float out[3]) {
  const float *a = pts + 3 * t[0], *b = pts + 3 * t[1], *c = pts + 3 * t[2];
  const double u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]}, w[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double f = len > 0 ? sign / len : sign;
  for (int k = 0; k < 3; k++) out[k] = static_cast<float>(n[k] * f);
}

void specular(const float* rgb) {
  const float c[4] = {rgb[0], rgb[1], rgb[2], 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
}

// ---- dots

// The pairs (0, 1), (2, 3) ... of a distance object, each labelled at its
// midpoint with s_labelHeader and its length.
void distanceLabels(const S_VAGROB* g, const Mode& m) {
  const char* header = settingText("s_labelHeader");
  S_FONT* font = sh->ext ? &sh->ext->labelFonts[GF_GROB_FONT] : nullptr;
  if (font) demandValidGlli(font);
  const int list = font && font->slot >= 0 ? font->slot : 0;
  // A pair without per-point colours takes the dots' colour.
  float dots[4];
  rgbaOf(g->krdot, dots);
  std::vector<char> text(std::strlen(header) + 64);
  for (int i = 0; i + 1 < g->npoints; i += 2) {
    const float *a = g->points + 3 * i, *b = a + 3;
    const double d = std::sqrt(static_cast<double>(b[0] - a[0]) * (b[0] - a[0]) +
                               static_cast<double>(b[1] - a[1]) * (b[1] - a[1]) +
                               static_cast<double>(b[2] - a[2]) * (b[2] - a[2]));
    std::snprintf(text.data(), text.size(), " %s%.1f", header, d);
    const float* colour = m.highlight ? m.light : g->kr ? g->kr + 3 * i : dots;
    printString(text.data(), list, -1, colour, 0, 0, (a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
  }
}

// The object's label at its first point in the label's fonts and colour.
void objectLabel(const S_VAGROB* g, const Mode& m) {
  const S_STLA* l = g->stla;
  S_FONT* main = stla_get_main_font(l);
  if (!main && sh->ext) main = &sh->ext->labelFonts[GF_GROB_FONT];
  S_FONT* alt = stla_get_font(l->altFont);
  if (main) demandValidGlli(main);
  if (alt) demandValidGlli(alt);
  float colour[4];
  rgbaOf(l->kr, colour);
  printString(l->text, main && main->slot >= 0 ? main->slot : 0, alt && alt->slot >= 0 ? alt->slot : -1,
              m.highlight ? m.light : colour, kLabelToken, 0, g->points[0], g->points[1], g->points[2]);
}

// The points as the vertex array, coloured by the connect highlight, the
// vertex colours or the palette entry (entry 0 sets no colour unless
// always).
void pointArrays(const S_VAGROB* g, const Mode& m, int colour, bool always) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g->points);
  if (m.highlight) {
    glColor3fv(m.light);
  } else if (g->kr) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, g->kr);
  } else if (always || colour) {
    float c[4];
    rgbaOf(colour, c);
    glColor4fv(c);
  }
}

void dotList(S_VAGROB* g, int index, const Mode& m) {
  const double lineWidth = settingReal("lineWidth", 2);
  glNewList(grobDotList(index), GL_COMPILE);
  if (m.points) {
    pointArrays(g, m, g->krdot, false);
    const bool labelled = g->stla && g->stla->text && g->stla->text[0];
    if (g->flags & GROB_DISTANCE) {
      gfLineWidth(settingReal("GRAPHICS.grobLineWidth", 0.4) * lineWidth);
      gfLineStipple(1, kDistanceStipple);
      glEnable(GL_LINE_STIPPLE);
      if (vxPostScript) glPassThrough(kStippleToken), glPassThrough(kDistanceStipple);
      glDrawArrays(GL_LINES, 0, g->npoints);
      glDisable(GL_LINE_STIPPLE);
      if (vxPostScript) glPassThrough(kStippleEndToken);
      if (settingOn("GRAPHICS.displayLineLabels") && g->npoints >= 2) distanceLabels(g, m);
    } else {
      if (labelled) objectLabel(g, m);
      // A lone labelled point is its label.
      if (!(g->npoints == 1 && labelled && !m.lines && !m.triangles)) glDrawArrays(GL_POINTS, 0, g->npoints);
    }
    gfLineWidth(lineWidth);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glEndList();
}

// ---- wire

void wireList(S_VAGROB* g, int index, const Mode& m) {
  glNewList(grobWireList(index), GL_COMPILE);
  if (m.points) {
    pointArrays(g, m, g->krwire, true);
    if (2LL * (m.lines ? g->nll : 0) < g->npoints && m.triangles) {
      // Few lines for many points: the triangles' outlines show the mesh.
      // Their three edges go as segments of one primitive: this Mesa's
      // list compiler keeps only the first of consecutive line loops.
      std::vector<GLuint> edges(6 * static_cast<size_t>(g->ntr));
      for (size_t t = 0; t < static_cast<size_t>(g->ntr); t++)
        for (size_t k = 0; k < 3; k++) {
          edges[6 * t + 2 * k] = static_cast<GLuint>(g->tr[3 * t + k]);
          edges[6 * t + 2 * k + 1] = static_cast<GLuint>(g->tr[3 * t + (k + 1) % 3]);
        }
      glDrawElements(GL_LINES, static_cast<GLsizei>(edges.size()), GL_UNSIGNED_INT, edges.data());
    } else if (m.lines) {
      const int width = grobLineInts(g);
      if (width == 2) {
        glDrawElements(GL_LINES, 2 * g->nll, GL_UNSIGNED_INT, g->ll);
      } else {
        // Lines with colour codes hold three ints each: pass the pairs.
        std::vector<GLuint> pairs(2 * static_cast<size_t>(g->nll));
        for (size_t i = 0; i < static_cast<size_t>(g->nll); i++) {
          pairs[2 * i] = static_cast<GLuint>(g->ll[width * i]);
          pairs[2 * i + 1] = static_cast<GLuint>(g->ll[width * i + 1]);
        }
        glDrawElements(GL_LINES, 2 * g->nll, GL_UNSIGNED_INT, pairs.data());
      }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
  }
  glEndList();
}

// ---- solid

// Corner colour changes of a primitive: glColor and, with shineColor, the
// specular material, only when the colour differs from the last.
struct Corners {
  const float* last = nullptr;
  void colour(const float* c, const Mode& m) {
    if (last && same3(last, c)) return;
    last = c;
    glColor3fv(c);
    if (m.shineColor) specular(c);
  }
};

// Textures of one group: its own coordinates, or generated ones for a
// textured material without them; off again afterwards.
struct GroupTexture {
  const float* coords = nullptr;  // u, v per point from the group's first point
  bool generated = false;
  GLint wrap[2] = {0, 0};

  void on(const GrobMaterial& mat, const GrobNode& node) {
    if (mat.textureId == -1 || !grobImagePresent(mat.texture)) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(mat.textureId));
    if (!node.texCoords.isNull() && node.npoints > 0 && node.texCoords.size() >= 2 * node.npoints) {
      coords = node.texCoords.data();
      return;
    }
    static const float s[4] = {1, 0, 0, 0}, t[4] = {0, 0, 1, 0};
    generated = true;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    glTexGenfv(GL_S, GL_OBJECT_PLANE, s);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, t);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  void off() {
    if (generated) {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap[0]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap[1]);
    }
    glDisable(GL_TEXTURE_2D);
  }
};

// The triangles of the hierarchy's visible leaves, group by group.
void hierarchyTriangles(S_VAGROB* g, bool materials, bool textures, bool smooth, const GrobMaterial& dflt,
                        const Mode& m) {
  const GVector<GrobNode>& nodes = g->graph->nodes;
  const GVector<GrobMaterial>* lib = g->mtllib ? &g->mtllib->materials : nullptr;
  if (textures) {
    static const float none[4] = {0, 0, 0, 0};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
  } else {
    glBegin(GL_TRIANGLES);
  }
  int previous = -2;
  for (int i = 0; i < nodes.size(); i++) {
    const GrobNode& node = nodes[i];
    if (!node.isLeaf() || !(node.gf & 0x20) || node.ntr <= 0 || node.firstTr < 0) continue;
    const bool own = !m.highlight && lib && node.material >= 0 && node.material < lib->size();
    const GrobMaterial& mat = own ? (*lib)[node.material] : dflt;
    if (node.material != previous) {
      if (materials)
        gl_applyMaterial(GL_FRONT_AND_BACK, mat);
      else
        gl_applyMaterialSimple(nullptr, mat);
      previous = node.material;
    }
    GroupTexture tex;
    if (textures) {
      if (own) tex.on(mat, node);
      glBegin(GL_TRIANGLES);
    }
    const int last = node.firstTr + node.ntr < g->ntr ? node.firstTr + node.ntr : g->ntr;
    for (int t = node.firstTr; t < last; t++) {
      const int* tri = g->tr + 3 * t;
      if (!smooth) {
        float n[3];
        faceNormal(g->points, tri, m.sign, n);
        glNormal3fv(n);
      }
      for (int k = 0; k < 3; k++) {
        const long long u = static_cast<long long>(tri[k]) - node.firstPoint;
        if (tex.coords && u >= 0 && u < node.npoints) glTexCoord2fv(tex.coords + 2 * u);
        glArrayElement(tri[k]);
      }
    }
    if (textures) {
      glEnd();
      tex.off();
    }
  }
  if (!textures) glEnd();
}

// Per-point normals of a smooth object: the array, NULL when it cannot be
// made (the object is then drawn with face normals).
float* smoothNormals(S_VAGROB* g) {
  if (!g->norm && !mkGrobNormal(g)) return nullptr;
  return g->norm;
}

void negate(float* v, int npoints) {
  for (long long i = 0; i < 3LL * npoints; i++) v[i] = -v[i];
}

void solidList(S_VAGROB* g, int index, const Mode& m) {
  const unsigned int w0 = g->display[0];
  float* normals = (w0 & GROB_SMOOTH) ? smoothNormals(g) : nullptr;
  const bool smooth = normals != nullptr;
  // Stored normals point outwards; a reversed object shows them negated
  // whether they were made now or before, and keeps them as they were.
  const bool flip = smooth && (w0 & GROB_REVERSED);
  if (flip) negate(normals, g->npoints);
  const bool materials = !(g->drawopt & GROB_NO_MATERIAL) && g->graph && g->mtllib;
  VekGrob handle(g);
  const bool textures = g->graph && !(g->drawopt & GROB_NO_TEXTURE) && handle.gl_loadMaterialTextures();

  glNewList(grobSolidList(index), GL_COMPILE);
  if (!materials) {
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
  }
  float solid[4];
  rgbaOf(g->krsolid, solid);
  GrobMaterial dflt;
  const float* base = m.highlight ? m.light : g->krsolid ? solid : nullptr;
  if (base)
    dflt.diffuse = KivColor(0xFF000000u | (KivColor::colorF(base[0]) << 16) | (KivColor::colorF(base[1]) << 8) |
                            KivColor::colorF(base[2]));
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, g->points);
  if (smooth) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
  }
  const bool colourArray = !materials && !m.highlight && g->kr;
  if (!materials && m.highlight) glColor3fv(m.light);
  if (colourArray) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, g->kr);
  }
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
  if (g->drawopt & GROB_FULL) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  if (g->drawopt & GROB_SURFACE) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  if (g->graph) {
    hierarchyTriangles(g, materials, textures, smooth, dflt, m);
  } else if (smooth) {
    if (g->kr && m.shineColor) {
      Corners c;
      glBegin(GL_TRIANGLES);
      for (long long i = 0; i < 3LL * g->ntr; i++) {
        const float* want = m.highlight ? m.light : g->kr + 3 * g->tr[i];
        if (!c.last || !same3(c.last, want)) specular(want), c.last = want;
        glArrayElement(g->tr[i]);
      }
      glEnd();
    } else {
      // Without per-point colours the object's solid colour.
      if (!m.highlight && !g->kr) glColor4fv(solid);
      glDrawElements(GL_TRIANGLES, 3 * g->ntr, GL_UNSIGNED_INT, g->tr);
    }
  } else {
    if (m.highlight)
      glColor3fv(m.light);
    else if (!g->kr)
      glColor4fv(solid);
    Corners c;
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < g->ntr; t++) {
      const int* tri = g->tr + 3 * t;
      float n[3];
      faceNormal(g->points, tri, m.sign, n);
      glNormal3fv(n);
      for (int k = 0; k < 3; k++) {
        if (g->kr) c.colour(m.highlight ? m.light : g->kr + 3 * tri[k], m);
        glVertex3fv(g->points + 3 * tri[k]);
      }
    }
    glEnd();
  }
  glPopAttrib();
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (!materials) {
    glDisableClientState(GL_COLOR_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
  }
  glEndList();
  if (flip) negate(normals, g->npoints);
}

}  // namespace groblists

using namespace groblists;

void compileGrob(S_VAGROB* g) {
  if (!sh || !sh->graphicsActive || !g) return;
  selectGrob(nullptr, -1);
  const int index = grobIndex(g);
  if (index < 0) return;
  deleteLists(index);
  // Counts without their arrays draw nothing.
  Mode m;
  m.points = g->points && g->npoints > 0;
  m.lines = m.points && g->ll && g->nll > 0;
  m.triangles = m.points && g->tr && g->ntr > 0;
  m.highlight = vxConnect && (g->flags & GROB_CONNECTED);
  if (m.highlight) rgbaOf(vkfnkr("lightyellow"), m.light);
  m.shineColor = !vxIntelGraphics && gfPreferenceIs("shineStyle", "color");
  m.sign = (g->display[0] & GROB_REVERSED) ? -1.0f : 1.0f;

  if (g->display[0] & GROB_DOTS) dotList(g, index, m);
  if ((g->display[0] & GROB_SOLID) && !m.triangles) {
    dsClearShown(g->display, kSolidForms);
    if (settingOn("l_warn")) wrwarn(" Warning> [1163] pgrob  %s  is not solid\n", g->name);
  }
  if (g->display[0] & GROB_SOLID) solidList(g, index, m);
  if (g->display[0] & GROB_WIRE) wireList(g, index, m);
}

void compileFlaggedGrobs() {
  if (!sh || !sh->graphicsActive || !sh->vagrob) return;
  for (int i = 0; i < sh->nGrobs; i++) {
    S_VAGROB* g = &sh->vagrob[i];
    if (!(g->flags & GROB_CONNECTED) && !(g->display[0] & GROB_RECOMPILE)) continue;
    compileGrob(g);
    g->display[0] &= ~static_cast<unsigned int>(GROB_RECOMPILE);
  }
  // An object deleted before the last one moved the later ones down; the
  // last index is left with lists of its own.
  if (sh->nGrobs < sh->MnGrobs) deleteLists(sh->nGrobs);
}

// ---- colour interpolators

ColorInterpolator* mkColorInterpolator(const char* description, double min, double max) {
  return new ColorInterpolator(KivString(description ? description : ""), RRange(min, max), true);
}

ColorInterpolator* mkDiscreteColorInterpolator(const char* description) {
  return new ColorInterpolator(true, KivString(description ? description : ""));
}

int colorInterpolatorGetNumColors(const ColorInterpolator* c) {
  return c && !c->colors.isNull() ? c->colors.size() : 0;
}

bool colorInterpolatorGetColorRGBA(const ColorInterpolator* c, float* rgba, double value) {
  if (c && c->getColorRgbaf(value, rgba)) return true;
  rgba[0] = rgba[1] = rgba[2] = 0, rgba[3] = 1;
  return false;
}

unsigned char colorInterpolatorGetColor(const ColorInterpolator* c, double value) {
  float rgba[4];
  if (!colorInterpolatorGetColorRGBA(c, rgba, value)) return 0;
  const int index = vkfnkr3f(rgba);
  return static_cast<unsigned char>(index >= 0 && index < 256 ? index : 0);
}

void freeColorInterpolator(ColorInterpolator* c) { delete c; }
