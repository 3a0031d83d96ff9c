// transformPoint and transformMatrix: the placement arithmetic of the
// scene readers over WMatrix.
#include "graphics/scenes/scenetransform.h"

#include <cmath>
#include <cstdlib>

#include "base/io/wgeometry.h"
#include "base/values/kivstring.h"

void transformPoint(const WMatrix& m, float& x, float& y, float& z, float w) {
  const double* a = m.matrix;
  const double px = x, py = y, pz = z, pw = w;
  x = static_cast<float>(px * a[0] + py * a[4] + pz * a[8] + pw * a[12]);
  y = static_cast<float>(px * a[1] + py * a[5] + pz * a[9] + pw * a[13]);
  z = static_cast<float>(px * a[2] + py * a[6] + pz * a[10] + pw * a[14]);
}

void transformPoint(const WMatrix& m, WPoint* p, float w) { transformPoint(m, p->x, p->y, p->z, w); }

namespace {

// Up to n numbers of the text, split at blanks, commas, tabs and line ends;
// a part that does not convert reads as 0. The count of parts read.
int numbers(const KivString& text, double* out, int n) {
  const char* s = text.c_str();
  const char* end = s + text.length();
  int k = 0;
  while (k < n && s < end) {
    while (s < end && (*s == ' ' || *s == ',' || *s == '\r' || *s == '\n' || *s == '\t')) s++;
    if (s >= end) break;
    const char* w = s;
    while (s < end && !(*s == ' ' || *s == ',' || *s == '\r' || *s == '\n' || *s == '\t')) s++;
    out[k++] = KivString(w, static_cast<int>(s - w)).toDouble();
  }
  return k;
}

}  // namespace

void transformMatrix(const KivString& text, int type, WMatrix* m) {
  double v[4] = {0, 0, 0, 0};
  switch (type) {
    case 1: {
      // Commas separate numbers here as in the other transformations.
      KivString blanks = text;
      if (blanks.index(',') >= 0) blanks.replace(',', ' ');
      m->fromPerRowString(blanks);
      break;
    }
    case 2:
      numbers(text, v, 3);
      m->scale(v[0], v[1], v[2]);
      break;
    case 3:
      numbers(text, v, 3);
      m->translate(v[0], v[1], v[2]);
      break;
    case 4: {
      numbers(text, v, 4);
      const double angle = v[3] * 0.017453292519943;
      const double c = std::cos(angle), s = std::sin(angle);
      if (v[0] == 1) m->rotateX(c, s);
      if (v[1] == 1) m->rotateY(c, s);
      if (v[2] == 1) m->rotateZ(c, s);
      break;
    }
    default:
      break;
  }
}
