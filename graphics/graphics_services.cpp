// Least forms of the ligand predicates, the connected moves, the ligand
// undo used by picking and the mouse actions.
#include "graphics/graphics_services.h"

#include <GL/gl.h>

#include <cstdint>

#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"

namespace {

// Moves the atoms of connected molecules in place: atTranslate and atRotateConnected both walk the
// shell's objects through forConnectedAtoms, and refPoints is carried along so that it stays in
// step with the atoms. The ligand and undo functions give constant answers.
const int kConnectedSlot = 2;
double refPoints[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

template <class F>
void forConnectedAtoms(F f) {
  if (!sh) return;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & slotBit(kConnectedSlot))) continue;
      // The atom chain can run on into the next residue, so the walk also stops where an atom's
      // residue changes.
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) f(a);
    }
}

}  // namespace

bool isLigandToolSelected() { return false; }
bool isLigandConnected() { return false; }
int undoLigandPush() { return 1; }
int updateAutoObjects() { return 1; }

double* connectRefPoints() { return refPoints; }

int atTranslate(double dx, double dy, double dz) {
  double M[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  // Eye to model space through the transpose of the view rotation,
  // divided by its squared scale.
  const double s2 = M[0] * M[0] + M[1] * M[1] + M[2] * M[2];
  // A matrix without scale cannot be inverted; nothing moves.
  if (s2 == 0) return 1;
  // Holds for a rotation with uniform scale: at scale 2 without rotation s2 is 4, and an eye step
  // of 1 in x moves the atoms by 2 / 4 = 0.5.
  const double d[3] = {(M[0] * dx + M[1] * dy + M[2] * dz) / s2,
                       (M[4] * dx + M[5] * dy + M[6] * dz) / s2,
                       (M[8] * dx + M[9] * dy + M[10] * dz) / s2};
  forConnectedAtoms([&](S_AT* a) {
    a->x += d[0];
    a->y += d[1];
    a->z += d[2];
  });
  for (int p = 0; p < 3; p++)
    for (int k = 0; k < 3; k++) refPoints[3 * p + k] += d[k];
  return 1;
}

int atRotateConnected(const double* t, int withPoints) {
  auto apply = [t](double* v) {
    const double x = v[0], y = v[1], z = v[2];
    v[0] = t[0] * x + t[4] * y + t[8] * z + t[12];
    v[1] = t[1] * x + t[5] * y + t[9] * z + t[13];
    v[2] = t[2] * x + t[6] * y + t[10] * z + t[14];
  };
  forConnectedAtoms([&](S_AT* a) {
    double v[3] = {a->x, a->y, a->z};
    apply(v);
    a->x = v[0], a->y = v[1], a->z = v[2];
  });
  // With withPoints 0 the atoms turn and the reference points stay behind.
  if (withPoints)
    for (int p = 0; p < 3; p++) apply(refPoints + 3 * p);
  return 1;
}
