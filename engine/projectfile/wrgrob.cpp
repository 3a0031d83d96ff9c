// Graphics objects as OBJ text and the scene as POV-Ray text (wrGrob,
// wrPov). Both print through wrou; where the text goes is wr's business.
#include "engine/projectfile/wrgrob.h"

#include <cstring>  // for strstr
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"  // fukrna
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/objects/model/specialsel.h"  // vdwRadius
#include "engine/projectfile/outfile.h"  // appendGrobPoints
#include "engine/projectfile/scene_services.h"
#include "engine/projectfile/valuefile.h"  // userRecords
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/grobnormal.h"
#include "engine/shell/interp/interp_pending.h"  // getView
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"  // dtGrobNoRedraw
#include "engine/shell/vars/vkvars.h"

namespace grobtext {

// ---- OBJ text

// A vertex as the record form of the object wants it: v, v/vt, v//vn or
// v/vt/vn, the same number in every slot.
struct FaceForm {
  bool colours, normals;
  void vertex(int n) const {
    if (colours && normals) wrou(" %d/%d/%d", n, n, n);
    else if (normals) wrou(" %d//%d", n, n);
    else if (colours) wrou(" %d/%d", n, n);
    else wrou(" %d", n);
  }
};

void vertexLines(const char* key, const float* p, int n, const char* format) {
  for (int i = 0; i < n; i++, p += 3) wrou(format, key, p[0], p[1], p[2]);
}

// Segments joined into polylines where one begins at the previous end.
void objLines(const S_VAGROB* g, int base, bool simple) {
  const bool colours = g->kr != nullptr;
  for (int i = 0; i < g->nll; i++) {
    const int a = g->ll[2 * i] + base, b = g->ll[2 * i + 1] + base;
    if (i > 0 && !simple && g->ll[2 * i] == g->ll[2 * i - 1]) {
      if (colours) wrou(" %d/%d", b, b);
      else wrou(" %d", b);
    } else if (colours) {
      wrou("\nl %d/%d %d/%d", a, a, b, b);
    } else {
      wrou(i ? "\nl %d %d" : "l %d %d", a, b);
    }
  }
  wrou("\n# %d lines\n\n", g->nll);
}

// Triangles joined into fans: one that shares the previous one's first
// vertex and starts at its third adds only its own third vertex.
void objTriangles(const S_VAGROB* g, int base, bool simple) {
  const FaceForm form{g->kr != nullptr, g->norm != nullptr};
  for (int i = 0; i < g->ntr; i++) {
    const int* t = g->tr + 3 * i;
    if (i > 0 && !simple && t[0] == t[-3] && t[1] == t[-1]) {
      form.vertex(t[2] + base);
      continue;
    }
    wrou(i ? "\nf" : "f");
    for (int k = 0; k < 3; k++) form.vertex(t[k] + base);
  }
  wrou("\n# %d elements\n", g->ntr);
}

// One object from vertex number base + 1 on; the next object's base.
int objText(const S_VAGROB* g, int base, bool simple) {
  if (g->comment) wrou("# %s \n\n", g->comment);
  if (g->ntr > 0 && (g->flags & GROB_ORDERED_TRIPLES)) wrou("#triples ordered\n");
  const int total = base + g->npoints;
  vertexLines("v", g->points, g->npoints, "%s %f %f %f\n");
  wrou("# %d vertices\n\n", total);
  if (g->norm) {
    vertexLines("vn", g->norm, g->npoints, "%s %f %f %f\n");
    wrou("# %d normals\n\n", total);
  }
  if (g->kr) {
    vertexLines("vt", g->kr, g->npoints, "%s %.3f %.3f %.3f\n");
    wrou("# %d colors\n\n", total);
  }
  if (g->nll > 0 && g->ll) objLines(g, base + 1, simple);
  if (g->ntr > 0 && g->tr) objTriangles(g, base + 1, simple);
  if (settingOn("l_bug")) wrwarn(" ... %s\n", g->name);
  return total;
}

// The compact form: rounded vertices, then the line array as triples
// (a, b, colour code) written colour first, for as far as twice the
// segment count reaches.
int heavyText(const S_VAGROB* g) {
  if (g->kr != g->points) return wrer("[2855] vek-absurd in write grob MY");
  vertexLines("v", g->points, g->npoints, "%s %.2f %.2f %.2f\n");
  for (long long i = 0; g->ll && i + 2 < 2LL * g->nll; i += 3)
    wrou("\nl %d %d %d", g->ll[i + 2], g->ll[i] + 1, g->ll[i + 1] + 1);
  return 1;
}

bool named(const S_VAGROB* g) { return g->name[0] != 0; }

std::vector<S_VAGROB*> userGrobs() { return userRecords(sh->vagrob, sh->nGrobs, sh->nSysGrobs); }

// ---- POV-Ray text

const char kDefaultFinish[] = "ambient 0.3 diffuse 0.5 phong 0.3";

void paletteRgb(int index, float* c) {
  c[0] = c[1] = c[2] = 1;
  const S_KRCD* k = nkr > 0 ? fukrna(index) : nullptr;
  if (!k) return;
  c[0] = k->r, c[1] = k->g, c[2] = k->b;
}

void sphere(const S_AT* a, double radius, int colour) {
  float c[3];
  paletteRgb(colour, c);
  wrou("sphere {<%.3f,%.3f,%.3f>, %.2f pigment{color rgb <%.3f,%.3f,%.3f>}}\n", a->x, a->y, a->z, radius, c[0], c[1],
       c[2]);
}

void spheres() {
  const double ball = settingReal("GRAPHICS.stickRadius", 0.09) * settingReal("GRAPHICS.ballStickRatio", 1.8);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (a->dsw[0] & DS_CPK) sphere(a, vdwRadius(a), a->cpkColor);
      if (a->dsw[0] & DS_BALL) sphere(a, ball, a->ballColor);
    }
}

// A finish text and the filter value it asks for: the text before the
// word "transparent" and what follows it (" 0.5" when nothing does).
struct Finish {
  std::string text, filter;
};

Finish finishOf(const char* s) {
  Finish f{s ? s : kDefaultFinish, ""};
  size_t at = f.text.find("transparent");
  if (at == std::string::npos) return f;
  f.filter = f.text.substr(at + strlen("transparent"));
  if (f.filter.find_first_not_of(" \t") == std::string::npos) f.filter = " 0.5";
  f.text.resize(at);
  return f;
}

bool degenerate(const float* A, const float* B, const float* C) {
  const double u[3] = {A[0] - C[0], A[1] - C[1], A[2] - C[2]};
  const double v[3] = {B[0] - C[0], B[1] - C[1], B[2] - C[2]};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return n[0] * n[0] + n[1] * n[1] + n[2] * n[2] < 0.00001;
}

// A triangle whose three numbers name points of the object.
bool within(const S_VAGROB* g, const int* t) {
  for (int k = 0; k < 3; k++)
    if (t[k] < 0 || t[k] >= g->npoints) return false;
  return true;
}

// The mesh of one object with its textures, placed by the view. Every
// triangle keeps its texture so that texture and triangle numbers agree.
int mesh(S_VAGROB* g, const Finish& f, const double* view) {
  if (!g->norm && !mkGrobNormal(g)) return 0;
  for (int i = 0; i < g->npoints; i++) {
    const float* p = g->points + 3 * i;
    wrou("#declare v%d = <%f,%f,%f>;\n", i + 1, p[0], p[1], p[2]);
  }
  for (int i = 0; i < g->npoints; i++) {
    const float* n = g->norm + 3 * i;
    wrou("#declare vn%d= <%f,%f,%f>;\n", i + 1, n[0], n[1], n[2]);
  }
  const bool filter = !f.filter.empty();
  for (int t = 0; t < g->ntr; t++) {
    float c[3] = {1, 1, 1};  // white when the points carry no colours (a heavy capture)
    if (g->kr && within(g, g->tr + 3 * t)) {
      c[0] = c[1] = c[2] = 0;
      for (int k = 0; k < 3; k++)
        for (int j = 0; j < 3; j++) c[j] += g->kr[3 * g->tr[3 * t + k] + j] / 3;
    }
    wrou("#declare t%d = texture{pigment{color rgb%s<%f,%f,%f%s>} finish{ %s }}\n", t + 1, filter ? "f" : "", c[0], c[1],
         c[2], f.filter.c_str(), f.text.c_str());
  }
  wrou("mesh {\n");
  for (int t = 0; t < g->ntr; t++) {
    const int* v = g->tr + 3 * t;
    if (!within(g, v) || degenerate(g->points + 3 * v[0], g->points + 3 * v[1], g->points + 3 * v[2])) continue;
    wrou("smooth_triangle {v%d,vn%d,v%d,vn%d,v%d,vn%d texture{t%d}}\n", v[0] + 1, v[0] + 1, v[1] + 1, v[1] + 1, v[2] + 1,
         v[2] + 1, t + 1);
  }
  const double* M = view + 0;
  const double* P = view + 16;
  wrou("matrix < %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f > \n", M[0], M[1], M[2], M[4], M[5], M[6], M[8], M[9],
       M[10], M[12], M[13], P[14] * P[10] + M[14]);
  wrou("scale < %f, %f, %f> \n", P[0], P[0], P[0]);
  wrou("scale 3\n}\n");
  return 1;
}

bool meshable(const S_VAGROB* g) {
  if (!named(g) || g->ntr <= 0 || !g->tr || !g->kr || !g->points) return false;
  return (g->display[0] & GROB_SHOWN) != 0;
}

// The finishes of the option surface=, or none.
S_VASTAY* surfaceOption() {
  S_CMWD* w = geopar(cm_surface, WD_SARRAY);
  if (!w) w = geopar(cm_surface, WD_SARRAYCONST);
  return w ? static_cast<S_VASTAY*>(w->value) : nullptr;
}

// The scene captured with only plane `plane` beside the working display
// shown (plane 0: as it is), quietly; the new variable's index or -1.
int capture(int plane) {
  GF_WINDOW_DATA_EXT* ext = sh->ext;
  const unsigned char planes = ext ? ext->gfPlanesOn : 0;
  if (plane > 0 && ext) {
    ext->gfPlanesOn = static_cast<unsigned char>(1u | (1u << plane));
    udsegm();
  }
  const bool info = settingOn("l_info"), warn = settingOn("l_warn");
  setSettingLogical("l_info", 0);
  setSettingLogical("l_warn", 0);
  S_VAGROB* g = vkMkGrobImage(nullptr);
  setSettingLogical("l_info", info);
  setSettingLogical("l_warn", warn);
  if (plane > 0 && ext) {
    ext->gfPlanesOn = planes;
    udsegm();
  }
  return g ? static_cast<int>(g - sh->vagrob) : -1;
}

int sceneMeshes(const S_VASTAY* surfaces, const double* view) {
  const int n = surfaces && surfaces->size > 0 ? surfaces->size : 1;
  for (int i = 0; i < n; i++) {
    const int index = capture(n > 1 ? i + 1 : 0);
    if (index < 0) return 0;
    const int ok = mesh(&sh->vagrob[index], finishOf(surfaces && surfaces->size > 0 ? surfaces->pt[i] : nullptr), view);
    dtGrobNoRedraw(index, nullptr);
    if (!ok) return 0;
  }
  return 1;
}

bool anyTransparent(const S_VASTAY* s) {
  for (int i = 0; s && i < s->size; i++)
    if (s->pt[i] && strstr(s->pt[i], "transparent")) return true;
  return false;
}

}  // namespace grobtext

using namespace grobtext;

int wrGrob(S_VAGROB* grob) {
  const bool simple = gecmop(cm_simple) != 0;
  if (gecmop(cm_heavy)) {
    const std::vector<S_VAGROB*> all = userGrobs();
    if (!grob && all.empty()) return wrer("[2854] no grobs found");
    return heavyText(grob ? grob : all.front());
  }
  int base = sh->wrAppend ? appendGrobPoints : 0;
  if (grob) return objText(grob, base, simple), 1;
  const std::vector<S_VAGROB*> all = userGrobs();
  if (all.empty()) return wrer("[2854] no grobs found");
  for (S_VAGROB* g : all) base = objText(g, base, simple);
  return 1;
}

int wrPov() {
  double view[37];
  if (!getView(view)) return 0;
  const S_CMWD* number = gecmnu();
  const bool image = gecmop(cm_image) != 0;
  const S_VASTAY* surfaces = surfaceOption();
  const int height = viewHeight();
  const double s = number ? number->real : height ? static_cast<double>(viewWidth()) / height : 1.0;
  double d = view[16] / view[26];
  if (!(d >= 1)) d = 1;  // also a ratio that is not a number
  const double camera = -5 * d;
  wrou("global_settings {assumed_gamma 2.2}\ncamera {location <0, 0, %f> look_at <0, 0, 0> right %f*x up %f*y }\n",
       camera, static_cast<float>(s) / d, 1 / d);
  wrou("light_source { <2,  2, %f> color rgb<1, 1, 1> }\n", camera);
  wrou("light_source { <-2, 2, %f> color rgb<0.2, 0.2, 0.2> }\n", camera);
  if (image && anyTransparent(surfaces))
    wrou("light_source { <2,  2, %f> color rgb<1, 1, 1> shadowless }\n", camera);
  spheres();
  if (image) return sceneMeshes(surfaces, view);
  const Finish plain = finishOf(nullptr);
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
    if (meshable(&sh->vagrob[i]) && !mesh(&sh->vagrob[i], plain, view)) return 0;
  return 1;
}
