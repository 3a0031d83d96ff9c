// self_super over the landed single-precision superposition (superf).
#include "engine/objects/model/superpose_services.h"

#include <vector>

#include "engine/forcefield/surface/superpose.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/shell/interp/vkshell.h"

// Builds two parallel lists of pointers, coordinates and saved positions, where equal indexes must
// mean the same atom, and hands them to superf. Without rm the motion goes to a local matrix and
// is dropped; deviation must not be null.
void self_super(double* rm, double* deviation) {
  if (!sh || !sh->cuob) return;
  std::vector<double*> placed;
  std::vector<float*> saved;
  for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next)
    if ((a->selMask & 2u) && a->vk) placed.push_back(&a->x), saved.push_back(a->vk->savedPos);
  if (placed.empty()) return;
  double matrix[16];
  double d = 0;
  if (superf(placed.data(), saved.data(), nullptr, static_cast<int>(placed.size()), rm ? rm : matrix, &d))
    *deviation = d;
}
