// The neighbour-joining tree as a molecular object: an object of one
// molecule and one residue whose atoms are the tree's nodes, laid by the
// internal-coordinate build with branch lengths as bond lengths; and the
// short atom names of its atoms.
#include "learn/cluster/treeobject.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/io/read/atomnames.h"       // pdb_atcd
#include "engine/objects/build/bondlists.h"  // mkboli
#include "engine/objects/build/ictree.h"     // vkge, vkcoat
#include "engine/objects/build/obname.h"     // obNaConfirm
#include "engine/objects/build/reslib.h"     // rdVtResidue
#include "engine/objects/build/smilesbuild.h"  // newOneResidueObject
#include "engine/objects/build/topology.h"   // vkzzob
#include "engine/objects/build/unfixall.h"   // unfixAll
#include "engine/objects/commands/bondtype.h"  // putResidueBlock
#include "engine/objects/model/atomextra.h"  // set_atom_label
#include "engine/objects/model/fixvars.h"    // fix6Virtuals
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"    // furety
#include "engine/projectfile/display_services.h"  // gf_ascend
#include "engine/sequence/align/newick.h"    // njmkat
#include "engine/sequence/align/njtree.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace treeobject {

const double kPi = 3.14159265358979323846;
const double kRad = kPi / 180.0;
constexpr unsigned int kTreeObject = 0x2000000;  // object flag of tree objects

// A new object of one molecule "m" and one residue "res", marked as a
// tree object; null after the message.
S_OB* newTreeObject(const char* name) {
  S_OB* ob = newOneResidueObject(name, "res");
  if (!ob) return nullptr;
  ob->flags |= kTreeObject;
  ob->firstMol->flags = 1;
  ob->firstMol->type = 'm';
  return ob;
}

// count atoms with their internal-coordinate records in the residue,
// chained after tail; null after the message.
S_AT* newAtoms(S_RE* re, S_AT* tail, int count) {
  // The two blocks are handed over one after the other. Once the first putResidueBlock succeeds
  // the atoms are no longer freed here, so a later failure frees the records alone and leaves the
  // atoms with the residue, for the caller's fail() to remove with the object.
  S_AT* atoms = NNEW0(S_AT, count);
  S_VK* vks = atoms ? NNEW0(S_VK, count) : nullptr;
  if (!vks || !putResidueBlock(re, atoms, 'a', false)) {
    std::free(atoms);
    std::free(vks);
    return nullptr;
  }
  if (!putResidueBlock(re, vks, 'i', false)) {
    std::free(vks);
    return nullptr;
  }
  // A start value for the whole block; mkTreeObject later gives the inner nodes the code "n".
  S_ATCD_* leafCode = pdb_atcd("c");
  for (int i = 0; i < count; i++) {
    S_AT* a = &atoms[i];
    a->vk = &vks[i];
    a->re = re;
    a->code = leafCode;
    a->altLoc = ' ';
    a->occ = 1.0f;
    a->bfac = 20.0f;
    a->selMask = 1u;
    a->name[0] = 'n';
    a->vk->phaseBase = a;
    // Two chains run through the atoms, prev/next in the atom and chainPrev/chainNext in its
    // record. The tail may be null or lack a record, and then that side of the link is skipped.
    a->prev = tail;
    a->vk->chainPrev = tail;
    if (tail) {
      tail->next = a;
      if (tail->vk) tail->vk->chainNext = a;
    }
    tail = a;
  }
  if (!re->firstAtom) re->firstAtom = atoms;
  return atoms;
}

// Cuts longer text to four characters plus the terminator.
void setName(char* field, const char* text) { std::snprintf(field, 5, "%s", text); }

// Looks at the next atom alone, so it relies on a node's first child being laid directly behind
// the node. The last atom counts as a leaf.
bool isLeaf(const S_AT* atoms, int i, int count) {
  return i + 1 >= count || !atoms[i + 1].vk || atoms[i + 1].vk->parent != &atoms[i];
}

}  // namespace treeobject

const char* atnatr(int value, int count) {
  static char buffer[4];
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::memset(buffer, 0, sizeof buffer);
  // 238327 is 62^3 - 1, the largest number three base-62 digits can write. The buffer was cleared
  // above, so this and the other early returns give an empty name.
  if (value < 0 || count > 238327) return buffer;
  if (count <= 999) {
    if (value <= 999) std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
  }
  // The base follows count and not value, so names for one count have the same width. With count
  // 2000 the base is 26, and 700 = 1*676 + 0*26 + 24 becomes "10o". The limits come from 26^3 =
  // 17576 and 36^3 = 46656.
  const int b = count <= 17575 ? 26 : count < 46656 ? 36 : 62;
  if (value >= b * b * b) return buffer;
  buffer[0] = kDigits[value / (b * b)];
  buffer[1] = kDigits[(value % (b * b)) / b];
  buffer[2] = kDigits[value % b];
  return buffer;
}

double treeAngle(double degrees) {
  if (degrees < 0 || degrees > 180) return 150;
  if (degrees < 90) return 180 - degrees;
  return degrees;
}

double treeScale(double sum, int n, double size) {
  // The tests on n and sum keep the average positive, which the division and the logarithm below
  // need.
  if (size >= 1e-6 || n < 1 || !(sum > 0)) return 1.0;
  const double average = sum / (2.0 * n - 1.0);
  // For n = 3 and a sum of 0.1 the average is 0.02; log10(75) is 1.88, cut to 1, so the scale is
  // 10^2 and the average bond becomes 2.
  return std::pow(10.0, std::trunc(std::log10(1.5 / average)) + 1.0);
}

int mkTreeObject(const char* name, S_NJTREE* root, float** /*rows*/, char** names, int n, double* angles, int count,
                 double angle, double torsion, double phase, double size, unsigned long long flags) {
  using namespace treeobject;
  if (!name || !root || !names || n < 3) return 0;
  S_OB* ob = newTreeObject(name);
  if (!ob) return 0;
  S_ML* ml = ob->firstMol;
  S_RE* re = ml->firstRes;
  // Failures after the object exists leave through here, so that no half-built tree stays behind.
  auto fail = [&]() {
    dtObject(ob, 0);
    countObject();
    return 0;
  };
  S_AT* pair[2] = {&sh->originAtoms[VK_ORIGIN_ATOMS - 1], nullptr};
  if (!rdVtResidue(pair, re)) return fail();
  // A binary tree over n leaves has 2n - 1 nodes, and atom 0 is the anchor: three leaves need 6
  // atoms.
  const int total = 2 * n;
  S_AT* atoms = newAtoms(re, pair[1], total);
  if (!atoms) return fail();
  S_VK* first = atoms[0].vk;
  first->parent = pair[0];
  first->bond = 1.0;
  first->angle = kPi / 2;
  first->torsion = 0;
  setName(first->bName, "b");
  setName(first->aName, "a");
  setName(first->tName, "t");
  for (int i = 0; i < 2; i++) atoms[i].vk->tKind = 1;

  int counter = 0;
  // The counter is an index into atoms, not a number of atoms, hence the + 1 below.
  njmkat(root, atoms, &counter, 0, (flags & TREE_SIMPLE_LAYOUT) ? NJ_SIMPLE_LAYOUT : 0);
  const int used = counter + 1;  // the anchor and the tree's nodes

  // Angles in radians, clamped as the layout wants them.
  const double single = treeAngle(angle) * kRad;
  // Converts the caller's array in place: an entry of 60 comes back as 120 degrees in radians,
  // about 2.09. The array must hold degrees again before another call.
  for (int i = 0; angles && i < count; i++) angles[i] = treeAngle(angles[i]) * kRad;
  const double phaseRad = phase * kRad, torsionRad = torsion * kRad;

  double sum = 0;
  // Starts at 1 because the anchor's bond is no branch of the tree.
  for (int i = 1; i < used; i++) sum += atoms[i].vk->bond;
  const double scale = treeScale(sum, n, size);
  // The scale is kept in r_out and with the molecule, so a bond length can be turned back into a
  // branch length by division.
  setSettingReal("r_out", scale);
  ml->props[0] = static_cast<float>(scale);
  for (int i = 0; i < used; i++) {
    S_VK* v = atoms[i].vk;
    v->angle = single;
    v->bond *= scale;
    // Neighbour joining can give zero or negative branches; the floor keeps such nodes from
    // falling onto their parent.
    if (v->bond < 0.1) v->bond = 0.1;
  }

  if (!mkboli(ob, 0, nullptr)) {
    wrer("[818] while making tree bonds");
    return fail();
  }

  // Leaves: the name of their leaf number as label.
  std::vector<int> number(static_cast<size_t>(used), 0);
  for (int i = 1; i < used; i++) {
    S_AT* a = &atoms[i];
    // The first letter still tells leaves apart here. The next loop renames them to "n...", so
    // labels and leaf numbers must be collected before it.
    const bool leaf = a->name[0] == 'c';
    if (leaf) {
      const int k = static_cast<int>(a->uVal);
      set_atom_label(a, k >= 0 && k < n && names[k] ? names[k] : "");
      number[static_cast<size_t>(i)] = k + 1;
      if (angles && count >= 1) a->vk->angle = angles[0];
    } else {
      set_atom_label(a, " ");
      if (angles && count >= 2) a->vk->angle = angles[1];
    }
  }
  S_ATCD_* nodeCode = pdb_atcd("n");
  int inner = 0;
  char text[8];
  for (int i = 0; i < used; i++) {
    S_AT* a = &atoms[i];
    S_VK* v = a->vk;
    if (isLeaf(atoms, i, used)) {
      // atnatr returns its static buffer, so the text is copied out before the next call.
      std::snprintf(text, sizeof text, "n%s", atnatr(number[static_cast<size_t>(i)], n));
      setName(a->name, text);
    } else if (a->name[0] != 'v') {
      a->code = nodeCode;
      std::snprintf(text, sizeof text, "n%s", atnatr(++inner, n));
      setName(a->name, text);
    }
    // Kind 0 takes the phase and kind 1 the torsion; the anchor at index 0 is left out of the
    // second case.
    if (v->tKind == 0) v->torsion = phaseRad;
    else if (v->tKind == 1 && i > 0) v->torsion = torsionRad;
  }

  unfixAll(ob);
  // Set last on purpose: the loops above have already written the general angles and torsions into
  // these atoms and would overwrite the starting frame.
  first->torsion = -kPi / 2;
  if (used > 2) {
    atoms[2].vk->torsion = kPi;
    atoms[2].vk->angle = kPi / 2;
  }
  if (!vkzzob(ob, 0) || !fix6Virtuals(ob) || !vkge()) return fail();
  vkcoat();
  countObject();
  gf_ascend(1u, ob);
  if (sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(0);
  }
  return 1;
}
