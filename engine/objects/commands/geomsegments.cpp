// The segment array of a molecule; see geomsegments.h.
#include "engine/objects/commands/geomsegments.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/io/write/showlines.h"  // shResidue
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn, settingInteger
#include "engine/util/vkalloc.h"

namespace geomsegments {

char segClass(const S_RE* re) { return re->ss == 'H' || re->ss == 'E' ? re->ss : '_'; }

const S_AT* namedAtom(const S_RE* re, const char* name, bool last) {
  const S_AT* found = nullptr;
  for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (std::strcmp(a->name, name) == 0) {
      found = a;
      if (!last) break;
    }
  return found;
}

// The end point of a segment that is not a fitted helix: the residue's
// last "c", else its first atom.
void endPoint(const S_RE* re, float* p) {
  const S_AT* a = namedAtom(re, "c", true);
  if (!a) a = residueAtoms(re);
  if (!a) return;
  p[0] = static_cast<float>(a->x), p[1] = static_cast<float>(a->y), p[2] = static_cast<float>(a->z);
}

// Projection of atom a onto the line through c along unit u.
void project(const S_AT* a, const double* c, const double* u, float* p) {
  const double t = (a->x - c[0]) * u[0] + (a->y - c[1]) * u[1] + (a->z - c[2]) * u[2];
  for (int k = 0; k < 3; ++k) p[k] = static_cast<float>(c[k] + t * u[k]);
}

double distSq(const S_AT* a, const S_AT* b) {
  const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// The alpha carbons of residues [from, to]; missing ones and gaps are
// warned about.
std::vector<const S_AT*> alphaCarbons(const std::vector<S_RE*>& res, size_t from, size_t to) {
  const bool warn = settingOn("l_warn");
  std::vector<const S_AT*> ca;
  for (size_t i = from; i <= to && i < res.size(); ++i) {
    const S_AT* a = namedAtom(res[i], "ca", false);
    if (!a) {
      if (warn) wrwarn(" Warning> [213]  ca  not found in "), shResidue(res[i]);
      continue;
    }
    if (warn && !ca.empty() && distSq(ca.back(), a) > 20) {
      wrwarn(" Warning> [212]  ca-ca  gap between ");
      shResidue(ca.back()->re);
      wrwarn("                          and ");
      shResidue(res[i]);
    }
    ca.push_back(a);
  }
  return ca;
}

// The helix axis through the alpha carbons: centre and unit direction of
// the points pulled 0.86 of the way from each carbon to the mean of its
// two neighbours. false when the direction has no length.
bool helixAxis(const std::vector<const S_AT*>& ca, double* centre, double* u, double* rmsd) {
  std::vector<double> pts;
  for (size_t i = 1; i + 1 < ca.size(); ++i) {
    const S_AT *A = ca[i - 1], *B = ca[i], *C = ca[i + 1];
    pts.push_back(B->x + ((A->x + C->x) / 2 - B->x) * 0.86);
    pts.push_back(B->y + ((A->y + C->y) / 2 - B->y) * 0.86);
    pts.push_back(B->z + ((A->z + C->z) / 2 - B->z) * 0.86);
  }
  const size_t n = pts.size() / 3;
  double len = 0;
  for (int k = 0; k < 3; ++k) {
    u[k] = 0, centre[k] = 0;
    for (size_t i = 1; i < n; ++i) u[k] += pts[3 * i + k] - pts[3 * (i - 1) + k];
    for (size_t i = 0; i < n; ++i) centre[k] += pts[3 * i + k] / static_cast<double>(n);
    len += u[k] * u[k];
  }
  len = std::sqrt(len);
  if (!(len > 0)) return false;
  for (int k = 0; k < 3; ++k) u[k] /= len;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d[3] = {pts[3 * i] - centre[0], pts[3 * i + 1] - centre[1], pts[3 * i + 2] - centre[2]};
    const double t = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - t * t;
  }
  *rmsd = sum / static_cast<double>(n - 1);
  return true;
}

// Segment codes per residue: length x 256 + class at the last residue of
// each segment, 0 elsewhere. Helix and strand runs shorter than
// segMinLength join the coil around them, and so does the residue after
// such a run.
std::vector<int> segmentCodes(const std::vector<S_RE*>& res) {
  const size_t n = res.size();
  const long long minLength = settingInteger("segMinLength", 3);
  std::vector<int> code(n, 0);
  size_t regionLength = 0, regionLast = 0;
  char regionClass = '_';
  auto closeRegion = [&] {
    if (regionLength) code[regionLast] = static_cast<int>(regionLength) * 256 + regionClass;
    regionLength = 0;
  };
  auto grow = [&](size_t from, size_t to, char c) {
    regionLength += to - from, regionLast = to - 1, regionClass = c;
  };
  for (size_t i = 0; i < n;) {
    const char c = segClass(res[i]);
    size_t j = i;
    while (j < n && segClass(res[j]) == c) ++j;
    if (c != '_' && static_cast<long long>(j - i) >= minLength) {
      closeRegion();
      code[j - 1] = static_cast<int>(j - i) * 256 + c;
    } else if (c != '_') {
      grow(i, j, c);
      if (j < n) {
        size_t k = j + 1;
        while (k < n && segClass(res[k]) == '_') ++k;
        grow(j, k, '_');
        j = k;
      }
    } else {
      grow(i, j, '_');
    }
    i = j;
  }
  closeRegion();
  return code;
}

// Fits the axis of the helix that ends at record e (residues after the
// previous record's up to index last) and sets both end points on it.
// false after [2004].
bool fitHelix(const S_ML* ml, const std::vector<S_RE*>& res, size_t from, size_t last, S_VE* prev, S_VE* e) {
  const std::vector<const S_AT*> ca = alphaCarbons(res, from, last);
  double c[3], u[3], rmsd = 0;
  if (!helixAxis(ca, c, u, &rmsd)) return wrer("[2004] zero vector length in dsspSegment"), false;
  if (rmsd > 1.0 && settingOn("l_warn"))
    wrwarn(" Warning> [214] high rmsd value (=%.2f A) in helix a_%s/%d:%d\n", std::sqrt(rmsd), ml->name,
           res[from < res.size() ? from : last]->number, res[last]->number);
  project(ca.back(), c, u, e->p);
  project(ca.front(), c, u, prev->p);
  return true;
}

void listRecords(const S_VE* rec) {
  for (const S_VE* e = rec; e->code; ++e) {
    wrou(" %c%3d ~ %7.2f%7.2f%7.2f ~", e->code, e->length, e->p[0], e->p[1], e->p[2]);
    shResidue(e->re);
  }
}

}  // namespace geomsegments

int dsspSegment(S_ML_* ml) {
  if (!ml) return 0;
  std::free(ml->segments);
  ml->segments = nullptr;
  std::vector<S_RE*> res;
  for (S_RE* re = ml->firstRes; re; re = re->next) res.push_back(re);
  if (res.size() < 2) return 0;
  const std::vector<int> code = geomsegments::segmentCodes(res);
  size_t coded = 0;
  for (int c : code) coded += c != 0;
  S_VE* rec = NNEW0(S_VE, static_cast<long long>(coded + 2));
  if (!rec) return 0;
  rec[0].re = res[0];
  rec[0].code = '_';
  geomsegments::endPoint(res[0], rec[0].p);
  size_t k = 0, previous = 0;
  for (size_t i = 0; i < res.size(); ++i) {
    if (!code[i]) continue;
    S_VE* e = &rec[++k];
    e->re = res[i];
    e->length = static_cast<int16_t>(code[i] >> 8);
    e->code = static_cast<char>(code[i] & 255);
    if (e->code == 'H' && e->length >= 4) {
      if (!geomsegments::fitHelix(ml, res, previous + 1, i, &rec[k - 1], e)) {
        std::free(rec);
        return 0;
      }
    } else {
      geomsegments::endPoint(res[i], e->p);
    }
    previous = i;
  }
  rec[0].length = static_cast<int16_t>(k + 2);
  ml->segments = rec;
  if (settingOn("l_bug")) geomsegments::listRecords(rec);
  return 1;
}
