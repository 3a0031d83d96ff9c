// Least forms for the extra representation passes; see dsextras_services.h.
#include "graphics/dsextras_services.h"

#include <cmath>
#include <cstring>

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "graphics/glsetup.h"
#include "engine/shell/nametable.h"

namespace dsextras_services {

// ---- segments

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

// The end point of a segment that is not a fitted helix: its last "c", else
// its first atom.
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

// The helix axis over residues [from, to]: points between three
// consecutive alpha carbons pulled 0.86 of the way to their outer mean.
// 0 when the direction has no length.
int helixAxis(const std::vector<S_RE*>& res, size_t from, size_t to, const S_AT** firstCa, const S_AT** lastCa,
              double* centre, double* u) {
  std::vector<const S_AT*> ca;
  for (size_t i = from; i <= to; ++i)
    if (const S_AT* a = namedAtom(res[i], "ca", false)) ca.push_back(a);
  if (ca.empty()) return 0;
  *firstCa = ca.front(), *lastCa = ca.back();
  std::vector<double> pts;
  for (size_t i = 1; i + 1 < ca.size(); ++i) {
    const S_AT *A = ca[i - 1], *B = ca[i], *C = ca[i + 1];
    pts.push_back(B->x + ((A->x + C->x) / 2 - B->x) * 0.86);
    pts.push_back(B->y + ((A->y + C->y) / 2 - B->y) * 0.86);
    pts.push_back(B->z + ((A->z + C->z) / 2 - B->z) * 0.86);
  }
  const size_t n = pts.size() / 3;
  if (n < 2) return 0;
  double len = 0;
  for (int k = 0; k < 3; ++k) {
    u[k] = pts[3 * (n - 1) + k] - pts[k];
    len += u[k] * u[k];
    centre[k] = 0;
    for (size_t i = 0; i < n; ++i) centre[k] += pts[3 * i + k] / n;
  }
  len = std::sqrt(len);
  if (!(len > 0)) return 0;
  for (int k = 0; k < 3; ++k) u[k] /= len;
  return 1;
}

// Segment codes per residue: length x 256 + class at the last residue of
// each segment, 0 elsewhere. Short helix and strand runs join the coil.
std::vector<int> segmentCodes(const std::vector<S_RE*>& res) {
  const size_t n = res.size();
  const int minLength = static_cast<int>(settingInteger("segMinLength", 3));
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
    if (c != '_' && static_cast<int>(j - i) >= minLength) {
      closeRegion();
      code[j - 1] = static_cast<int>(j - i) * 256 + c;
    } else if (c != '_') {
      grow(i, j, c);
      // The residue after a short run is coil whatever its class.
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

}  // namespace dsextras_services

using namespace dsextras_services;

int dsspSegment(S_ML_* ml, std::vector<S_VE>& out) {
  out.clear();
  std::vector<S_RE*> res;
  for (S_RE* re = ml ? ml->firstRes : nullptr; re; re = re->next) res.push_back(re);
  if (res.empty()) return 0;
  const std::vector<int> code = segmentCodes(res);
  if (res.size() == 1 && (code[0] & 255) == '_') return 0;
  S_VE first = {res[0], {0, 0, 0}, 0, 0, '_'};
  endPoint(res[0], first.p);
  out.push_back(first);
  size_t previous = 0;
  for (size_t i = 0; i < res.size(); ++i) {
    if (!code[i]) continue;
    S_VE e = {res[i], {0, 0, 0}, 0, static_cast<int16_t>(code[i] >> 8), static_cast<char>(code[i] & 255)};
    const size_t from = previous + 1;
    if (e.code == 'H' && e.length >= 4) {
      const S_AT *firstCa = nullptr, *lastCa = nullptr;
      double c[3], u[3];
      if (!helixAxis(res, from, i, &firstCa, &lastCa, c, u)) {
        out.clear();
        return 0;
      }
      project(lastCa, c, u, e.p);
      project(firstCa, c, u, out.back().p);
    } else {
      endPoint(res[i], e.p);
    }
    out.push_back(e);
    previous = i;
  }
  out[0].length = static_cast<int16_t>(out.size() + 1);
  out.push_back(S_VE{nullptr, {0, 0, 0}, 0, 0, 0});
  return 1;
}
