// The re-alignment passes of the alignment-guided superposition over the
// pair map of two molecules lying in one frame: gaps filled or bridged,
// partners moved at gap borders, holes stitched, register shifts. The
// debug lines (l_bug) are written as the passes go.
#include "engine/sequence/analysis/realign.h"

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"  // disq

namespace realign {

double d(const S_REALIGN& r, int i, int j) { return disq(r.x1[i], r.x2[j]); }

// The nearest paired residue at or before k; -1, the sentinel pair, when
// there is none.
int pairedAtOrBefore(const int* map, int k) {
  while (k >= 0 && map[k] < 0) k--;
  return k < 0 ? -1 : k;
}

// First character of a residue's type name, and its number, for the
// debug lines; without residues '?' and the position from 1.
char typeChar(const S_REALIGN& r, int i) { return residueTypeChar(r.res1 ? r.res1[i] : nullptr); }
int number(const S_REALIGN& r, int i) { return r.res1 && r.res1[i] ? r.res1[i]->number : i + 1; }

// Whether the gap between the pairs prev and i (g residues on both sides)
// follows the offset interpolated between them within 1.5 t2 per residue.
bool interpolates(const S_REALIGN& r, int prev, int i) {
  const int g = i - prev, m0 = r.map[prev], m1 = r.map[i];
  double d0[3], dd[3];
  for (int c = 0; c < 3; c++) {
    d0[c] = r.x1[prev][c] - r.x2[m0][c];
    dd[c] = (r.x1[i][c] - r.x2[m1][c]) - d0[c];
  }
  const double limit = 1.5 * r.t2 * (g - 1);
  double error = 0;
  for (int k = prev + 1; k < i; k++) {
    const double t = static_cast<double>(k - prev) / g;
    for (int c = 0; c < 3; c++) {
      const double v = r.x2[m0 + (k - prev)][c] + d0[c] + dd[c] * t - r.x1[k][c];
      error += v * v;
    }
    if (error > limit) return false;
  }
  return true;
}

// The run of pairs on the diagonal of pair i grown for a shift by s (-1
// or +1), the ends left and right excluded; gain is the running gain.
void growRun(const S_REALIGN& r, int i, int s, double gain, int* leftOut, int* rightOut) {
  const int* map = r.map;
  const int m = map[i];
  auto diagonal = [&](int k) {
    const int p = map[k];
    if (p != m + (k - i)) return false;
    return s < 0 ? p >= 1 : p >= 0 && p < r.n2 - 1;
  };
  auto e = [&](int k) { return d(r, k, map[k]) - d(r, k, map[k] + s); };
  int left = i - 2, right = i + 1;
  for (; right < r.n1 && diagonal(right); right++) {
    const double x = e(right);
    if (x < 0) break;
    gain += x;
  }
  for (; left > 0 && diagonal(left); left--) {
    const double x = e(left);
    if (x < 0) break;
    gain += x;
  }
  gain *= 0.8;
  for (; right < r.n1 && diagonal(right); right++) {
    const double x = e(right);
    if (gain + x < 0) break;
    gain += x;
  }
  for (; left > 0 && diagonal(left); left--) {
    const double x = e(left);
    if (gain + x < 0) break;
    gain += x;
  }
  *leftOut = left;
  *rightOut = right;
}

// Moves the partners strictly between left and right by s and unpairs the
// neighbour outside the run that now shares a partner with its end.
void shiftRun(S_REALIGN& r, int left, int right, int s) {
  int* map = r.map;
  for (int k = left + 1; k < right; k++) map[k] += s;
  if (settingOn("l_bug")) {
    wrou("%s", s < 0 ? "\x1b[7m shifting-1 \x1b[m" : "\x1b[7m shifting+1 \x1b[m");
    for (int k = left + 1; k < right - 1; k++) wrou("%c", typeChar(r, k));
    wrou("%c %d to %d:%d\n", typeChar(r, right - 1), number(r, right - 1), map[left + 1], map[right - 1]);
  }
  if (s < 0) {
    const int k = pairedAtOrBefore(map, left);
    if (k >= 0 && map[k] == map[left + 1]) map[k] = -1;
  } else {
    int k = right;
    while (k < r.n1 && map[k] < 0) k++;
    if (k < r.n1 && map[k] == map[right - 1]) map[k] = -1;
  }
}

}  // namespace realign

bool realignGaps(S_REALIGN& r) {
  using namespace realign;
  int* map = r.map;
  const bool bug = settingOn("l_bug");
  bool changed = false;
  int prev = -1;
  for (int i = 0; i <= r.n1; i++) {
    if (map[i] < 0) continue;
    const int gi = i - prev, gj = map[i] - map[prev];
    if (gi <= 1 || gj < 2) {
      prev = i;
      continue;
    }
    if (i < r.n1 && prev >= 0 && gi == gj && interpolates(r, prev, i)) {
      for (int k = prev + 1; k < i; k++) map[k] = map[prev] + (k - prev);
      if (bug) {
        if (gi == 2) wrou(" p%d/%d", prev + 1, map[prev] + 1);
        else wrou(" p%d:%d/%d:%d", prev + 1, i - 1, map[prev] + 1, map[i] - 1);
      }
      changed = true;
      prev = i;
      continue;
    }
    // The best pair of neighbours to insert, the first lowest below 2 t2.
    double best = 2 * r.t2;
    int bestI = -1, bestJ = -1;
    for (int j = map[prev] + 1; j <= map[i]; j++)
      for (int ii = prev + 1; ii <= i; ii++) {
        const double score = d(r, ii - 1, j - 1) + d(r, ii, j);
        if (score < best) best = score, bestI = ii, bestJ = j;
      }
    if (bestI < 0) {
      prev = i;
      continue;
    }
    if (bug) wrou(" %d:%d/%d:%d", bestI - 1, bestI, bestJ - 1, bestJ);
    if (map[prev] + 1 == bestJ) map[prev] = -1;
    else if (map[i] == bestJ) map[i] = -1;
    map[bestI - 1] = bestJ - 1;
    map[bestI] = bestJ;
    changed = true;
    if (bestI >= 2) {
      prev = pairedAtOrBefore(map, bestI - 2);
      i = bestI - 2;  // the loop goes on at bestI - 1
    } else {
      prev = -1;
      i = -1;
    }
  }
  map[-1] = -1;
  map[r.n1] = r.n2;
  return changed;
}

bool realignBorders(S_REALIGN& r) {
  using namespace realign;
  int* map = r.map;
  const bool bug = settingOn("l_bug");
  bool changed = false;
  int prev = -1;
  for (int i = 0; i <= r.n1; i++) {
    if (map[i] < 0) continue;
    if (i - prev < 2 && map[i] - map[prev] < 2) {
      prev = i;
      continue;
    }
    double dp = d(r, prev, map[prev]), di = d(r, i, map[i]);
    int partnerP = -1, partnerI = -1, ownerP = -1, ownerI = -1;
    for (int j = map[prev] + 1; j < map[i]; j++) {
      double e = d(r, prev, j);
      if (e < dp) dp = e, partnerP = j;
      e = d(r, i, j);
      if (e < di) di = e, partnerI = j;
    }
    for (int ii = prev + 1; ii < i; ii++) {
      double e = d(r, ii, map[prev]);
      if (e < dp) dp = e, ownerP = ii;
      e = d(r, ii, map[i]);
      if (e < di) di = e, ownerI = ii;
    }
    if (di <= dp) {
      if (ownerI >= 0) {
        if (bug) wrou(" ~%d(%d)/%d", ownerI, i, map[i]);
        map[ownerI] = map[i];
        map[i] = -1;
        changed = true;
        prev = ownerI;
      } else {
        if (partnerI >= 0) {
          if (bug) wrou(" ~%d:%d(%d)", i, partnerI, map[i]);
          map[i] = partnerI;
          changed = true;
        }
        prev = i;
      }
    } else if (ownerP >= 0) {
      if (bug) wrou(" ~%d(%d)/%d", ownerP, prev, map[prev]);
      map[ownerP] = map[prev];
      map[prev] = -1;
      changed = true;
      i = ownerP - 1;  // the loop goes on at the new owner
      prev = pairedAtOrBefore(map, ownerP - 1);
    } else if (partnerP >= 0) {
      if (bug) wrou(" ~%d:%d(%d)", prev, partnerP, map[prev]);
      map[prev] = partnerP;
      changed = true;
      i = prev - 1;  // the loop goes on at prev
      prev = pairedAtOrBefore(map, prev - 1);
    } else {
      prev = i;
    }
  }
  return changed;
}

void stitchSingle(S_REALIGN& r) {
  using namespace realign;
  int* map = r.map;
  const bool bug = settingOn("l_bug");
  for (int k = 0; k + 2 < r.n1; k++) {
    const int m = map[k + 2];
    if (m <= 1 || map[k] != m - 2 || map[k + 1] >= 0) continue;
    map[k + 1] = m - 1;
    if (bug)
      wrou(" stitched> %c%c%c %d to %d:%d\n", typeChar(r, k), typeChar(r, k + 1), typeChar(r, k + 2),
           number(r, k + 2), map[k], m);
  }
}

void stitchDouble(S_REALIGN& r) {
  using namespace realign;
  int* map = r.map;
  const bool bug = settingOn("l_bug");
  for (int k = 0; k + 3 < r.n1; k++) {
    const int m = map[k + 3];
    if (m <= 2 || map[k] != m - 3) continue;
    // Exactly one of the two is unpaired.
    if ((map[k + 1] < 0) == (map[k + 2] < 0)) continue;
    map[k + 1] = m - 2;
    map[k + 2] = m - 1;
    if (bug)
      wrou(" stitched> %c%c%c%c %d to %d:%d\n", typeChar(r, k), typeChar(r, k + 1), typeChar(r, k + 2),
           typeChar(r, k + 3), number(r, k + 3), map[k], m);
  }
}

void shiftRuns(S_REALIGN& r) {
  using namespace realign;
  const int* map = r.map;
  if (r.n1 < 2) return;
  int i = 1;
  while (i < r.n1) {
    const int m = map[i];
    if (m < 1 || map[i - 1] != m - 1) {
      i++;
      continue;
    }
    const double dA = d(r, i, m), dB = d(r, i - 1, m - 1);
    int left = 0, right = 0;
    if (m >= 2) {
      const double gain = (dA + dB) - d(r, i, m - 1) - d(r, i - 1, m - 2);
      if (gain >= 0) {
        growRun(r, i, -1, gain, &left, &right);
        if (right - left >= 7) {
          shiftRun(r, left, right, -1);
          i = right + 1;
          continue;
        }
      }
    }
    if (m + 1 < r.n2) {
      const double gain = (dA + dB) - d(r, i, m + 1) - d(r, i - 1, m);
      if (gain >= 0) {
        growRun(r, i, 1, gain, &left, &right);
        if (right - left >= 7) {
          shiftRun(r, left, right, 1);
          i = right + 1;
          continue;
        }
      }
    }
    i++;
  }
}

bool realignPasses(S_REALIGN& r) {
  bool changed = realignGaps(r);
  if (realignBorders(r)) changed = true;
  stitchSingle(r);
  stitchDouble(r);
  shiftRuns(r);
  return changed;
}

char residueTypeChar(const S_RE* re) { return re && re->rety && re->rety->name[0] ? re->rety->name[0] : '?'; }
