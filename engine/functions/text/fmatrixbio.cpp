// The forms of Matrix that read the shell's biological and structural
// data: profile frequencies, the comparison matrix for a letter string,
// alignment distances, residue numbers and letter values, the boundary
// system, RMS differences over the conformation stack, the elastic
// network of a selection and variable values over the stack.
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/objects/fnresult.h"  // fnMatrixResult
#include "engine/functions/text/fdistance.h"
#include "engine/functions/text/fmatrix.h"
#include "engine/objects/commands/confload.h"  // loadConfFast
#include "engine/objects/model/compare.h"      // vkdicf
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/molhelpers.h"  // isBondSafe
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/objloops.h"  // vknoob, vknoVEK, fuatdi
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace fmatrixbio {

// Turns stored data into a float matrix held by the command word: a form checks its source, asks
// fnMatrixResult for the size it needs and fills m->mt row by row. The current object, the
// conformation stack and the boundary matrix come from the shared shell state sh. Both stack forms
// compare the object's atom count with the stack's before they touch a record, because the records
// are raw memory reached by a fixed stride and laid out for that number of atoms.
const double kDegrees = 57.29577951308232;
const size_t kValues = 240;  // the variable values follow the conformation header

using fdistance::comparison;

// A profile without mx, or of length 0, asks for a 0 by 0 matrix, which leaves the copy loop
// nothing to do.
int profile(S_CMWD* w, const S_VAPF* p) {
  S_VAMT* m = fnMatrixResult(w, p->mx ? p->length : 0, p->mx && p->length ? 26 : 0);
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++) std::memcpy(m->mt[i], p->mx[i], 26 * sizeof(float));
  return 1;
}

int compMatrix(S_CMWD* w, const char* s) {
  const int n = static_cast<int>(std::strlen(s));
  const S_CMMT* c = comparison();
  if (!c) return 0;
  S_VAMT* m = fnMatrixResult(w, n, n);
  if (!m) return 0;
  // A letter's distance from 'A' is its index in the comparison matrix: for "AC" the cell in row
  // 0, column 1 is c->m[0][2]. A repeated letter gets a row and column for each occurrence.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) m->mt[i][j] = c->m[s[i] - 'A'][s[j] - 'A'];
  return 1;
}

int alignmentDistances(S_CMWD* w, const S_VAAL* a) {
  if (!a->m1 || a->nseq <= 0) return 0;
  S_VAMT* m = fnMatrixResult(w, a->nseq, a->nseq);
  if (!m) return 0;
  for (int i = 0; i < a->nseq; i++) std::memcpy(m->mt[i], a->m1[i], sizeof(float) * a->nseq);
  return 1;
}

// Tests each row pointer once, so that the two forms below can index al[i][j] without a check
// inside their loops.
bool hasPositions(const S_VAAL* a) {
  if (!a->al || a->nseq <= 0) return false;
  for (int i = 0; i < a->nseq; i++)
    if (!a->al[i]) return false;
  return true;
}

int alignmentNumbers(S_CMWD* w, const S_VAAL* a) {
  if (!hasPositions(a)) return 0;
  S_VAMT* m = fnMatrixResult(w, a->nseq, a->length);
  if (!m) return 0;
  // Positions in al count from 0, and a negative one marks a place without a residue. Adding 1
  // keeps 0 free for such places: -1 gives 0, 0 gives 1 and 41 gives 42.
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < m->cols; j++) m->mt[i][j] = static_cast<float>(a->al[i][j] < 0 ? 0 : a->al[i][j] + 1);
  return 1;
}

int alignmentValues(S_CMWD* w, const S_VAAL* a, const S_VADBAY* r) {
  if (r->size != 27) return wrer("rarray must have 27 values for letters A-Z and gap");
  if (!hasPositions(a)) return 0;
  S_VAMT* m = fnMatrixResult(w, a->nseq, a->length);
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++) {
    const S_VASE* s = a->se ? a->se[i] : nullptr;
    for (int j = 0; j < m->cols; j++) {
      const int p = a->al[i][j];
      // c stays 0 for a gap, a missing sequence or a position beyond its end. As 0 is no capital
      // letter, the cell then takes the 27th value, r->pt[26], while 'C' takes r->pt[2].
      const char c = s && s->se && p >= 0 && p < s->length ? s->se[p] : 0;
      m->mt[i][j] = static_cast<float>(c >= 'A' && c <= 'Z' ? r->pt[c - 'A'] : r->pt[26]);
    }
  }
  return 1;
}

int boundary(S_CMWD* w) {
  if (!sh->bumt || sh->nsfel <= 0) return wrer("[1520] boundary is not calculated in function %s(boundary)", "Matrix");
  S_VAMT* m = fnMatrixResult(w, sh->nsfel, sh->nsfel);
  if (!m) return 0;
  for (int i = 0; i < sh->nsfel; i++) std::memcpy(m->mt[i], sh->bumt[i], sizeof(float) * sh->nsfel);
  return 1;
}

int atomCount(const S_OB* ob) {
  int n = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

// The current object against the stack: 1 when they fit, else 0 after a
// message.
int stackFits() {
  // Comes first because the atom count below is taken from sh->cuob.
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  S_AK* ak = sh->ak;
  if (!ak || ak->count <= 0) return wrer("[2742] sorry, the stack is empty");
  if (atomCount(sh->cuob) != ak->nAtoms) return wrer("[1002] stack is incompatible with current object.");
  return 1;
}

int stackRmsd(S_CMWD* w) {
  if (!stackFits()) return 0;
  S_AK* ak = sh->ak;
  const int n = ak->count;
  S_VAMT* m = fnMatrixResult(w, n, n);
  if (!m) return 0;
  // The matrix is made before this call, so a refused size leaves no comparison to be ended.
  if (!vkdicf(0, n, DICF_PREPARE)) return 0;
  int ok = loadConfFast(ak, 0, CONF_FAST_PREPARE);
  const size_t stride = static_cast<size_t>(ak->blocks) * CF_BLOCK;
  for (int i = 0; ok && i < n; i++) {
    // Row i belongs to conformation i: it is loaded into the object, then compared with all n
    // stack entries. The results are read from the entries themselves, so the row must be copied
    // before the next comparison.
    ok = loadConfFast(ak, i, CONF_FAST_LOAD) && vkdicf(0, n, DICF_LOADED);
    for (int j = 0; ok && j < n; j++) {
      const S_CF* cf = reinterpret_cast<const S_CF*>(static_cast<const char*>(ak->data) + stride * j);
      m->mt[i][j] = static_cast<float>(cf->further);
    }
  }
  // Both closing calls also run when the loop stopped early; ok alone carries the failure to the
  // caller.
  loadConfFast(ak, 0, CONF_FAST_END);
  vkdicf(0, 0, DICF_END);
  return ok;
}

// Adds g times the outer product of u with itself to the 3 by 3 block whose corner is (r, c). It
// accumulates, since an atom's diagonal block collects a share from every partner.
void addBlock(S_VAMT* m, int r, int c, double g, const double u[3]) {
  for (int p = 0; p < 3; p++)
    for (int q = 0; q < 3; q++) m->mt[r + p][c + q] += static_cast<float>(g * u[p] * u[q]);
}

int elasticNetwork(S_CMWD* w, const S_VASLAT* sel) {
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  const int slot = fnSlotOf(sel);
  std::vector<S_AT*> atoms;
  for (S_AT* a = fnNextAtom(nullptr, slot); a; a = fnNextAtom(a, slot)) atoms.push_back(a);
  const int n = static_cast<int>(atoms.size());
  S_VAMT* m = fnMatrixResult(w, 3 * n, 3 * n);
  if (!m) return 0;
  for (int i = 0; i < m->rows; i++) std::memset(m->mt[i], 0, sizeof(float) * m->cols);
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      const S_AT *a = atoms[i], *b = atoms[j];
      const double d = fuatdi(a, b);
      if (!(d > 0)) continue;
      const bool sameMolecule = a->re && b->re && a->re->ml == b->re->ml;
      // The stiffness falls with the sixth power of distance: 14.44 is 3.8 squared, so d = 3.8
      // gives 0.25 and d = 7.6 gives 0.25 / 64, about 0.0039.
      double g = 0.25 / std::pow(d * d / 14.44, 3);
      // Neighbours in the selection's order count as linked even without a bond, provided they
      // share a molecule.
      if (sameMolecule && (j == i + 1 || isBondSafe(a, b))) g = 350;
      const double u[3] = {(a->x - b->x) / d, (a->y - b->y) / d, (a->z - b->z) / d};
      // Plus g on both diagonal blocks and minus g between them makes each row sum to zero up to
      // rounding, so shifting all atoms together costs no energy.
      addBlock(m, 3 * i, 3 * i, g, u);
      addBlock(m, 3 * j, 3 * j, g, u);
      addBlock(m, 3 * i, 3 * j, -g, u);
    }
  // Pairs were added with i < j only, so the lower triangle is copied from the upper one.
  for (int i = 0; i < m->rows; i++)
    for (int j = 0; j < i; j++) m->mt[i][j] = m->mt[j][i];
  return 1;
}

int stackVariables(S_CMWD* w, const S_VASLVA* v) {
  if (vknoob() || vknoVEK(sh->cuob)) return 0;
  const int vslot = fnSlotOf(v);
  const int nv = n_slva(vslot);
  if (nv <= 0) return wrer(" empty variable selection");
  S_AK* ak = sh->ak;
  if (!ak || ak->count <= 0) return wrer(" stack is empty in function %s", "Matrix");
  if (atomCount(sh->cuob) != ak->nAtoms) return wrer("[1002] stack is incompatible with current object.");
  S_VAMT* m = fnMatrixResult(w, ak->count, nv);
  if (!m) return 0;
  const uint32_t bit = slotBit(vslot);
  const size_t stride = static_cast<size_t>(ak->blocks) * CF_BLOCK;
  for (int r = 0; r < ak->count; r++) {
    const unsigned char* record = static_cast<const unsigned char*>(ak->data) + stride * r;
    int col = 0, atom = 0;
    for (S_AT* a = obFirstAtom(sh->cuob); a && atom < ak->nAtoms; a = a->next, atom++) {
      if (!a->vk) continue;
      double t[3];
      // Each atom owns three doubles after the header, so atom 2 starts at byte 240 + 48 = 288.
      // The loop header advances atom even for atoms skipped above, which keeps this offset in
      // step.
      std::memcpy(t, record + kValues + 24 * static_cast<size_t>(atom), sizeof t);
      const uint32_t masks[3] = {a->vk->tMask, a->vk->aMask, a->vk->bMask};
      // Columns follow atom order, then mask order, alike in every row. The first two values are
      // turned from radians to degrees, the third is stored unchanged.
      for (int k = 0; k < 3; k++)
        if ((masks[k] & bit) && col < nv) m->mt[r][col++] = static_cast<float>(k < 2 ? t[k] * kDegrees : t[k]);
    }
  }
  return 1;
}

}  // namespace fmatrixbio
