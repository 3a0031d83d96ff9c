// The comparison of a residue selection with a sequence position by
// position (scoreResSeq), for the threading forms of the Score function.
#include "engine/functions/science/scoreresseq.h"

#include <cmath>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace scoreresseq {

const double kBreak2 = 15.21;  // 3.9 A between consecutive first atoms

bool amino(const S_RE* re) { return re->rety && re->rety->classIndex == 0; }

// The residue's first atom whose name begins with "ca", else its first.
const S_AT* caOf(const S_RE* re) {
  const S_AT* first = residueAtoms(re);
  for (const S_AT* a = first; a && a->re == re; a = a->next)
    if (a->name[0] == 'c' && a->name[1] == 'a') return a;
  return first;
}

double squared(const S_AT* a, const S_AT* b) {
  const double x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
  return x * x + y * y + z * z;
}

int letter(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' : 26; }

}  // namespace scoreresseq

int scoreResSeq(int slot, const S_VASE* seq, double* score, double* identity, double* distance, double* area,
                double* structure, S_RE** last) {
  namespace sr = scoreresseq;
  const S_CMMT* M = sh->ncmmt > 0 ? sh->cmmt[0] : nullptr;
  const int n = seq && seq->se ? seq->length : 0;
  double sum = 0, self = 0, identities = 0, areas = 0, elements = 0;
  S_RE* first = fnNextRes(nullptr, slot);
  S_RE *re = first, *previous = nullptr;
  bool stopped = false;
  for (int i = 0; i < n && re; i++) {
    if (stopped || !sr::amino(re)) {
      stopped = true;
      continue;
    }
    const char c = seq->se[i];
    const char t = re->rety->code;
    if (t >= 'A' && M) {
      sum += M->m[sr::letter(t)][sr::letter(c)];
      self += M->m[sr::letter(c)][sr::letter(c)];
      if (t == c) identities += 1;
    } else {
      sum -= 3;
    }
    const S_AT* a = residueAtoms(re);
    const S_AT* b = previous ? residueAtoms(previous) : nullptr;
    if (a && b && sr::squared(a, b) > sr::kBreak2) {
      sum -= 10;
      identities -= 10;
    }
    if (area) {
      float own = 0;
      for (const S_AT* x = a; x && x->re == re; x = x->next) own += x->area;
      re->area = own;
    }
    if (re->rety->referenceArea > 0) areas += re->area / re->rety->referenceArea;
    if (re->ss != '_') elements += 1;
    previous = re;
    re = fnNextRes(re, slot);
  }
  const double len = n > 0 ? n : 1;
  if (score) *score = self != 0 ? 100 * sum / self : 0;
  if (identity) *identity = 100 * identities / len;
  if (area) *area = 100 * areas / len;
  if (structure) *structure = 100 * elements / len;
  if (distance) {
    const S_AT* a = first ? sr::caOf(first) : nullptr;
    const S_AT* b = previous ? sr::caOf(previous) : nullptr;
    *distance = a && b ? std::sqrt(sr::squared(a, b)) : 0;
  }
  if (last) *last = previous;
  return 1;
}
