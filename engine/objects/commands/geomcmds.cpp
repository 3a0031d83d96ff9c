// The translate and rotate commands: rigid shifts and rotations of
// molecules, objects, graphics objects and the shell's coordinate frame.
#include "engine/objects/commands/geomcmds.h"

#include <cmath>
#include <vector>

#include "engine/objects/build/ictree.h"  // vkcoat
#include "engine/objects/commands/geommove.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/molhelp.h"  // clslct

// The view rotation of the display library (graphics/render/rotate.cpp); this
// stand-in answers for programs without it, where nothing is displayed.
__attribute__((weak)) int vkRotateView(const float (*)[3]) { return wrer("[608] display something first"); }

namespace geomcmds {

const char* const kTranslateSyntax =
    "Syntax:\n translate <os|ms> | <grob1>..|origin  <R_xyz>|<M_xyz> [add] [symmetry (fract.xyz)] \n (for atoms: see   "
    "set <as> <M_xyz>)\n ";

// The translation vector: a real array of three, or the mean row of a
// matrix of three columns. false when there is neither.
bool vectorOfCommand(double* v) {
  if (S_VADBAY* r = gecmdbay()) {
    if (r->size != 3) return false;
    for (int i = 0; i < 3; i++) v[i] = r->pt[i];
    return true;
  }
  S_CMWD* w = gecmar(WD_MATRIXCONST);
  const S_VAMT* m = w ? static_cast<const S_VAMT*>(w->value) : nullptr;
  if (!m || m->cols != 3 || m->rows < 1) return false;
  v[0] = v[1] = v[2] = 0;
  for (int r = 0; r < m->rows; r++)
    for (int i = 0; i < 3; i++) v[i] += m->mt[r][i];
  for (int i = 0; i < 3; i++) v[i] /= m->rows;
  return true;
}

int selectedAtomsIn(const S_OB* ob, int slot) {
  int n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next)
    if (a->selMask & slotBit(slot)) n++;
  return n;
}

// The fractional vector v of translate symmetry becomes a Cartesian
// shift; without add the selection's centre is first brought to the
// origin cell by whole cells (rounded half to even). 0 after an error.
int symmetryShift(int slot, bool add, double* v) {
  S_OB* ob = fsslob(slot);
  if (!ob) return wrer("[2039] empty selection in function Translate. %s ", kTranslateSyntax);
  if (!ob->symmetry || !ob->symmetry->valid) return wrer("[2040] no Cell info for  a_%s.", ob->name);
  double cell[6], o[9], f[9];
  for (int i = 0; i < 6; i++) cell[i] = ob->symmetry->cell[i];
  if (!geommove::cellMatrices(cell, o, f)) return wrer("[2041] 3 crystallographic axes in plane. %s", kTranslateSyntax);
  double offset[3] = {0, 0, 0};
  if (!add) {
    if (!selectedAtomsIn(ob, slot)) return wrer("[2042] no atoms found. %s", kTranslateSyntax);
    double c[3];
    clslct(slot, ob, &c[0], &c[1], &c[2]);
    geommove::mul3(f, c, c);
    for (int i = 0; i < 3; i++) offset[i] = std::nearbyint(c[i]);
  }
  double frac[3], cart[3];
  for (int i = 0; i < 3; i++) frac[i] = v[i] - offset[i];
  geommove::mul3(o, frac, cart);
  if (settingOn("l_info"))
    wrou("%.2f %.2f %.2f fractionals to origin: %.2f %.2f %.2f total shift: %.2f %.2f %.2f\n", cart[0], cart[1], cart[2],
         offset[0], offset[1], offset[2], frac[0], frac[1], frac[2]);
  for (int i = 0; i < 3; i++) v[i] = cart[i];
  return 1;
}

// The frame's three atoms shifted by v, or moved so that the third lands
// on v; the current full internal-coordinate object follows.
int translateOrigin(const double* v, bool shift) {
  if (settingOn("l_warn")) wrwarn(" Warning> [220] virtual variables must be unfixed for all objects\n");
  S_AT* fr = sh->originAtoms;
  if (!fr) return 1;
  const double d[3] = {shift ? v[0] : v[0] - fr[2].x, shift ? v[1] : v[1] - fr[2].y, shift ? v[2] : v[2] - fr[2].z};
  for (int k = 0; k < 3; k++) fr[k].x += d[0], fr[k].y += d[1], fr[k].z += d[2];
  if (!sh->cuob || sh->cuob->type != 0) return 1;
  vkcoat();
  geommove::redraw();
  return 1;
}

// The mean of the real atoms of a molecule; false when it has none.
bool realCentre(const S_ML* ml, double* c) {
  int n = 0;
  c[0] = c[1] = c[2] = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
      if (isVirtual(a)) continue;
      c[0] += a->x, c[1] += a->y, c[2] += a->z;
      n++;
    }
  if (!n) return false;
  for (int i = 0; i < 3; i++) c[i] /= n;
  return true;
}

// Shifts the marked atoms of every object with the slot bit; molecules
// hanging from the frame get their placing variables freed first.
int shiftObjects(int slot, const geommove::Affine& m) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot)) || !geommove::hasMarkedMolecule(ob, slot)) continue;
    if (!geommove::unfixSelected(ob, slot, false, false) || !geommove::makeCurrent(ob)) return 0;
    geommove::moveMarkedAtoms(ob, slot, m);
  }
  return 1;
}

// Move-to of one molecule: the molecule of the first marked atom, every
// atom of it, so that its real atoms' centre lands on v. A molecule of
// virtual atoms only stays. 0 after [2044] when no atom is marked.
int moveMolecule(int slot, const double* v) {
  S_AT* first = fnNextAtom(nullptr, slot);
  // Reported as a failure: nothing was moved.
  if (!first || !first->re || !first->re->ml) return wrer("[2044] empty selection. %s", kTranslateSyntax);
  S_ML* ml = first->re->ml;
  S_OB* ob = ml->ob;
  double c[3];
  if (!ob || !realCentre(ml, c)) return 1;
  const double d[3] = {v[0] - c[0], v[1] - c[1], v[2] - c[2]};
  // A scratch molecule mark that only this molecule carries.
  const uint32_t mark = slotBit(VK_WORK_ASLOT);
  std::vector<uint32_t> saved;
  for (S_ML* m = ob->firstMol; m; m = m->next) saved.push_back(m->selMask), m->selMask &= ~mark;
  ml->selMask |= mark;
  std::vector<S_AT*> atoms;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) atoms.push_back(a);
  std::vector<uint32_t> atomMasks;
  for (S_AT* a : atoms) atomMasks.push_back(a->selMask), a->selMask |= mark;
  int ok = geommove::unfixSelected(ob, VK_WORK_ASLOT, true, false) && geommove::makeCurrent(ob);
  if (ok) geommove::moveMarkedAtoms(ob, VK_WORK_ASLOT, geommove::shiftBy(d));
  size_t i = 0;
  for (S_ML* m = ob->firstMol; m; m = m->next) m->selMask = saved[i++];
  for (i = 0; i < atoms.size(); i++) atoms[i]->selMask = atomMasks[i];
  return ok;
}

// ---- rotate

// The frame turned by r: with add its first two atoms about the third and
// both directions of the third; else set anew around the third atom.
int rotateOrigin(const double* r, bool add) {
  if (settingOn("l_warn")) wrwarn(" Warning> [216] virtual variables must be unfixed for all objects\n");
  S_AT* fr = sh->originAtoms;
  if (!fr) return 1;
  const double c[3] = {fr[2].x, fr[2].y, fr[2].z};
  double* dirs[2] = {fr[2].vk ? fr[2].vk->bdir : nullptr, fr[2].vk ? fr[2].vk->norm : nullptr};
  if (add) {
    for (int k = 0; k < 2; k++) {
      double p[3] = {fr[k].x - c[0], fr[k].y - c[1], fr[k].z - c[2]};
      geommove::mul3(r, p, p);
      fr[k].x = c[0] + p[0], fr[k].y = c[1] + p[1], fr[k].z = c[2] + p[2];
    }
    for (double* d : dirs)
      if (d) geommove::mul3(r, d, d);
  } else {
    const double base[2][3] = {{1, 0, 1}, {0, 0, 1}}, dir[2][3] = {{0, 0, -1}, {0, 1, 0}};
    for (int k = 0; k < 2; k++) {
      double p[3];
      geommove::mul3(r, base[k], p);
      fr[k].x = c[0] + p[0], fr[k].y = c[1] + p[1], fr[k].z = c[2] + p[2];
      if (dirs[k]) geommove::mul3(r, dir[k], dirs[k]);
    }
  }
  if (!sh->cuob || sh->cuob->type != 0) return 1;
  vkcoat();
  geommove::redraw();
  return 1;
}

// Rotates the marked atoms about the coordinate origin.
int rotateObjects(int slot, const geommove::Affine& m) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot)) || !geommove::hasMarkedMolecule(ob, slot)) continue;
    if (!geommove::unfixSelected(ob, slot, true, true) || !geommove::makeCurrent(ob)) return 0;
    geommove::moveMarkedAtoms(ob, slot, m);
  }
  return 1;
}

}  // namespace geomcmds

int vkTranslate() {
  const char* syn = geomcmds::kTranslateSyntax;
  if (!geommove::somethingToMove()) return wrer("[2036] nothing to translate. %s", syn);
  double v[3];
  if (!geomcmds::vectorOfCommand(v)) return wrer("[2037] 3D translation vector or coord. matrix was expected. %s", syn);
  const bool add = gecmop(cm_add);
  const bool symmetry = gecmop(cm_symmetry);
  const bool origin = gecmop(cm_origin);
  const int given = gecmsl(-1);
  const int slot = given < 0 ? 0 : given;
  const std::vector<S_VAGROB*> grobs = geommove::namedGrobs();
  const int level = sh->slotLevel[slot & 31];
  if (level != LEVEL_OBJECT && level != LEVEL_MOLECULE && (sh->firstObject || given >= 0))
    return wrer("[2038] can only translate molecules or objects. %s", syn);
  bool shift = add;
  if (symmetry) {
    if (!geomcmds::symmetryShift(slot, add, v)) return 0;
    shift = true;
  }
  if (origin) return geomcmds::translateOrigin(v, shift);
  const bool oneMolecule = !shift && level == LEVEL_MOLECULE && n_slat(LEVEL_MOLECULE, slot) == 1;
  double d[3] = {v[0], v[1], v[2]};
  if (!shift && !oneMolecule) {
    double c[3];
    clslct(slot, nullptr, &c[0], &c[1], &c[2]);
    for (int i = 0; i < 3; i++) d[i] = v[i] - c[i];
  }
  for (S_VAGROB* g : grobs) {
    if (oneMolecule) {
      double c[3] = {0, 0, 0};
      for (int i = 0; i < g->npoints; i++)
        for (int k = 0; k < 3; k++) c[k] += g->points[3 * i + k] / g->npoints;
      const double to[3] = {v[0] - c[0], v[1] - c[1], v[2] - c[2]};
      geommove::moveGrob(g, geommove::shiftBy(to), false);
    } else {
      geommove::moveGrob(g, geommove::shiftBy(d), false);
    }
  }
  int ok = 1;
  if (grobs.empty() || given > 0) {
    S_OB* keep = sh->cuob;
    ok = oneMolecule ? geomcmds::moveMolecule(slot, v) : geomcmds::shiftObjects(slot, geommove::shiftBy(d));
    if (!geommove::makeCurrent(keep)) ok = 0;
  }
  geommove::redraw();
  return ok;
}

int vkRotate() {
  S_CMWD* w = gecmar(WD_MATRIXCONST);
  const S_VAMT* mt = w ? static_cast<const S_VAMT*>(w->value) : nullptr;
  if (!mt || mt->rows != 3 || mt->cols != 3)
    return wrer("[2024] 3x3 rotation matrix was expected (Hint: use function %s(R_3 r_deg))", "Rot");
  if (gecmop(cm_view)) {
    float r[3][3];
    for (int i = 0; i < 3; i++)
      for (int j = 0; j < 3; j++) r[i][j] = mt->mt[i][j];
    return vkRotateView(r);
  }
  if (!geommove::somethingToMove()) return wrer("[2025] nothing to rotate");
  geommove::Affine m;
  for (int i = 0; i < 9; i++) m.r[i] = mt->mt[i / 3][i % 3];
  const bool add = gecmop(cm_add);
  const bool origin = gecmop(cm_origin);
  const int given = gecmsl(-1);
  const int slot = given < 0 ? 0 : given;
  const std::vector<S_VAGROB*> grobs = geommove::namedGrobs();
  for (S_VAGROB* g : grobs) geommove::moveGrob(g, m, true);
  if (!grobs.empty()) geommove::redraw();
  if (origin) return geomcmds::rotateOrigin(m.r, add);
  int ok = 1;
  if (given > 0 || grobs.empty()) {
    S_OB* keep = sh->cuob;
    ok = geomcmds::rotateObjects(slot, m);
    if (!geommove::makeCurrent(keep)) ok = 0;
  }
  geommove::redraw();
  return ok;
}
