// vkGrobOperation: graphics objects times numbers or three factors,
// divided by numbers, moved by a vector, and merged with //. The result is a copy of the
// object in the command's scratch space (vertices, normals, colours and
// triangles), so the operand keeps its vertices.
#include "engine/shell/vars/bingrob.h"

#include <cmath>
#include <cstring>

#include "engine/shell/vars/grobmerge.h"
#include "engine/objects/grob/grob.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"

namespace bingrob {

enum { JOIN = 25, PLUS = 26, TIMES = 28, DIVIDE = 29 };

bool isNumber(const S_CMWD* w) { return w->type == WD_INTCONST || w->type == WD_REALCONST; }
double numberOf(const S_CMWD* w) { return w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real; }

// The object's copy in the scratch space, or null after the message.
S_VAGROB* scratchCopy(const S_VAGROB* g) {
  S_VAGROB* c = mkbfgrob();
  if (!c || !grob_copy(c, g, 1)) return nullptr;
  return c;
}

// After scaling by (a, b, c) a normal (x, y, z) becomes (bcx, cay, abz)
// made unit; one whose new length is not positive stays.
void fixNormals(S_VAGROB* g, const double f[3]) {
  if (!g->norm) return;
  for (int i = 0; i < g->npoints; i++) {
    float* v = g->norm + 3 * i;
    double x = f[1] * f[2] * v[0], y = f[2] * f[0] * v[1], z = f[0] * f[1] * v[2];
    double d = std::sqrt(x * x + y * y + z * z);
    if (!(d > 0)) continue;
    v[0] = static_cast<float>(x / d);
    v[1] = static_cast<float>(y / d);
    v[2] = static_cast<float>(z / d);
  }
}

void scale(S_VAGROB* g, const double f[3]) {
  for (int i = 0; g->points && i < g->npoints; i++)
    for (int k = 0; k < 3; k++) g->points[3 * i + k] = static_cast<float>(g->points[3 * i + k] * f[k]);
}

// The three factors of an iarray or rarray of exactly three elements.
bool factorsOf(const S_CMWD* w, double f[3]) {
  if (w->type == WD_RARRAYCONST) {
    const S_VADBAY* a = static_cast<const S_VADBAY*>(w->value);
    if (!a || !a->pt || a->size != 3) return false;
    for (int k = 0; k < 3; k++) f[k] = a->pt[k];
    return true;
  }
  const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
  if (!a || !a->pt || a->size != 3) return false;
  for (int k = 0; k < 3; k++) f[k] = a->pt[k];
  return true;
}

const char* factorMessage(bool grobLeft, bool reals) {
  if (reals) return grobLeft ? "[2145] grob_ * R_ is a legal operation only for R_3"
                             : "[2146] R_ * grob_ is a legal operation only for R_3";
  return grobLeft ? "[2147] grob_ * I_ is a legal operation only for I_3"
                  : "[2148] I_ * grob_ is a legal operation only for I_3";
}

int result(S_CMWD* l, S_VAGROB* g) {
  l->type = WD_GROBCONST;
  l->code = 0;
  l->value = g;
  return 1;
}

int times(S_CMWD* l, const S_CMWD* r, bool grobLeft) {
  const S_CMWD* other = grobLeft ? r : l;
  const S_VAGROB* g = static_cast<const S_VAGROB*>((grobLeft ? l : r)->value);
  double f[3];
  bool byArray = other->type == WD_RARRAYCONST || other->type == WD_IARRAYCONST;
  if (isNumber(other)) {
    f[0] = f[1] = f[2] = numberOf(other);
  } else if (!byArray) {
    return -1;
  } else if (!factorsOf(other, f)) {
    return wrer("%s", factorMessage(grobLeft, other->type == WD_RARRAYCONST));
  }
  S_VAGROB* c = scratchCopy(g);
  if (!c) return 0;
  scale(c, f);
  if (byArray) fixNormals(c, f);
  return result(l, c);
}

int divided(S_CMWD* l, const S_CMWD* r) {
  if (!isNumber(r)) return -1;
  double x = numberOf(r);
  if (x == 0) return wrer("[2157] Division by zero");
  S_VAGROB* c = scratchCopy(static_cast<const S_VAGROB*>(l->value));
  if (!c) return 0;
  double f[3] = {1 / x, 1 / x, 1 / x};
  scale(c, f);
  return result(l, c);
}

int moved(S_CMWD* l, const S_CMWD* r) {
  if (r->type != WD_RARRAYCONST) return -1;
  const S_VADBAY* v = static_cast<const S_VADBAY*>(r->value);
  int n = v && v->pt ? v->size : 0;
  if (n != 3 && n != 4) return wrer("[2161] wrong dimension (%d) of the translation vector", n);
  S_VAGROB* c = scratchCopy(static_cast<const S_VAGROB*>(l->value));
  if (!c) return 0;
  for (int i = 0; c->points && i < c->npoints; i++)
    for (int k = 0; k < 3; k++) c->points[3 * i + k] = static_cast<float>(c->points[3 * i + k] + v->pt[k]);
  return result(l, c);
}

}  // namespace bingrob

int vkGrobOperation(S_CMWD* l, S_CMWD* r, int c) {
  using namespace bingrob;
  bool left = l->type == WD_GROBCONST && l->value, right = r->type == WD_GROBCONST && r->value;
  if (left && right && c == JOIN) {
    S_VAGROB* g = scratchCopy(static_cast<const S_VAGROB*>(l->value));
    if (!g || !grobMerge(g, static_cast<const S_VAGROB*>(r->value), GROB_MERGE_OPERATOR, 1)) return 0;
    return result(l, g);
  }
  if (left == right) return -1;
  if (c == TIMES) return times(l, r, left);
  if (left && c == DIVIDE) return divided(l, r);
  if (left && c == PLUS) return moved(l, r);
  return -1;
}
