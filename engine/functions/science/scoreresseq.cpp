// Residues against a sequence: every position pairs with the next marked
// residue; a residue that is not an amino acid stops the pairing, so the
// positions after it add nothing.
#include "engine/functions/science/scoreresseq.h"

#include <cmath>
#include <cstring>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"

namespace scoreresseq {

// A squared distance above 3.9 Angstrom between first atoms is a break.
const double kBreak2 = 15.21;

// Matrix index of a letter: A .. Z, every other byte the last column, so
// that no letter reads outside the matrix.
int letterIndex(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c >= 'A' && c <= 'Z' ? c - 'A' : CM_LETTERS - 1;
}

double dist2(const S_AT* a, const S_AT* b) {
  double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
  return dx * dx + dy * dy + dz * dz;
}

// The residue's atom whose name begins with "ca", else its first atom.
const S_AT* endAtom(const S_RE* re) {
  const S_AT* first = residueAtoms(re);
  for (const S_AT* a = first; a && a->re == re; a = a->next)
    if (a->name[0] == 'c' && a->name[1] == 'a') return a;
  return first;
}

float atomAreaSum(S_RE* re) {
  float s = 0;
  for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) s += a->area;
  return s;
}

bool isAminoAcid(const S_RE* re) { return re->rety && re->rety->classIndex == 0; }

}  // namespace scoreresseq

int scoreResSeq(int slot, const S_VASE* seq, double* score, double* identity, double* distance, double* area,
                double* sstructure, S_RE** last) {
  using namespace scoreresseq;
  if (sh->ncmmt < 1 || !sh->cmmt[0]) rd_aacmmt(nullptr, 0x40000000ULL);
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("residue comparison matrix is not loaded");
  const S_CMMT* m = sh->cmmt[0];
  const int length = seq && seq->se && seq->length > 0 ? seq->length : 0;
  double sum = 0, self = 0, areaSum = 0;
  int identities = 0, elements = 0;
  S_RE* first = nullptr;
  S_RE* previous = nullptr;
  S_RE* re = fnNextRes(nullptr, slot);
  for (int i = 0; i < length && re; i++) {
    if (!isAminoAcid(re)) continue;  // the walk stays here: later positions add nothing
    if (!first) first = re;
    const char t = re->rety->code;
    const int c = letterIndex(seq->se[i]);
    if (t >= 'A') {
      const int ti = letterIndex(t);
      sum += m->m[ti][c];
      self += m->m[c][c];
      if (ti == c) identities++;
    } else {
      sum -= 3;
    }
    const S_AT* a = previous ? residueAtoms(previous) : nullptr;
    const S_AT* b = residueAtoms(re);
    if (a && b && dist2(a, b) > kBreak2) {
      sum -= 10;
      identities -= 10;
    }
    if (area) re->area = atomAreaSum(re);
    if (re->rety->referenceArea > 0) areaSum += re->area / re->rety->referenceArea;
    if (re->ss && re->ss != '_') elements++;
    previous = re;
    re = fnNextRes(re, slot);
  }
  if (score) *score = self != 0 ? 100.0 * sum / self : 0;
  if (identity) *identity = length ? 100.0 * identities / length : 0;
  if (area) *area = length ? 100.0 * areaSum / length : 0;
  if (sstructure) *sstructure = length ? 100.0 * elements / length : 0;
  if (distance) {
    const S_AT* a = first ? endAtom(first) : nullptr;
    const S_AT* b = previous ? endAtom(previous) : nullptr;
    *distance = a && b ? std::sqrt(dist2(a, b)) : 0;
  }
  if (last) *last = previous;
  return 1;
}
