// The build command's routing and its sequence rows: the object the
// sequence reader made is filled from the residue library (remlse), its
// disulfides, bonds and variables set up and its coordinates computed
// (vkBuildSequence). A failure after the object exists removes it again.
#include "engine/objects/build/buildseq.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chem/commands/peptideseq.h"               // rdimse
#include "engine/forcefield/energy/restypes.h"    // rd_rety
#include "engine/objects/build/bondlists.h"      // mkboli
#include "engine/objects/build/buildcmd.h"       // vkBuildAtomRows, buildSyntax
#include "engine/objects/build/buildloop.h"      // vkBuildLoop
#include "engine/objects/build/buildmodel.h"     // vkBuildModel
#include "engine/objects/model/convertcmd.h"     // buildLinked
#include "engine/objects/model/fixvars.h"        // fix6Virtuals
#include "engine/objects/grob/grob.h"           // vkBuildGrob
#include "engine/objects/build/ictree.h"         // mkadat, vkge, vkcoat
#include "engine/objects/model/objdelete.h"      // dtAtom
#include "engine/objects/model/objgeom.h"        // cotoad
#include "engine/objects/build/objnames.h"       // rest, atst
#include "engine/objects/build/reslib.h"         // rdResidue, rdVtResidue
#include "engine/objects/model/resblock.h"       // ownResidueTables
#include "engine/objects/model/restype.h"        // furety, S_RETY
#include "engine/objects/model/selslots.h"       // isVirtual
#include "chem/commands/chemedit.h"               // vkMkHydrogenChemical
#include "chem/shell/chemobject.h"                // buildChemical
#include "chem/shell/tautocmd.h"                  // vkBuildTautomer
#include "engine/objects/build/smilesbuild.h"    // vkBuildSmiles
#include "engine/objects/build/ssbonds.h"        // mkssbo
#include "engine/objects/build/topology.h"       // vkzzob
#include "engine/objects/build/unfixall.h"       // unfixAll
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"   // vkBuild
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"        // settingOn, setSettingLogical
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"           // S_VASE
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/tableeval.h"             // vkBuildColumn

namespace buildseq {

// Routes a build command by its keywords and, when no other form matches, turns a sequence into an
// object with coordinates. rdimse appends an object of bare residues, then finishObject has remlse
// fill them with atoms and runs the steps for bonds, variables and geometry. buildMolecule reads
// residue after residue, handing each read the Chain's pair of attachment atom and chain tail.
// Terminal groups are first read as residues of their own, then merged into their neighbours. The
// steps share sh, and remlse takes sh->lastObject, so the new object must still be the last one
// when it runs.
const double kPi = 3.1415926535897403;
const double kHalfPi = 1.5707963267948701;
enum { CLASS_AMINO = 0, CLASS_NUCL = 2, CLASS_SUGAR = 3, CLASS_NTER = 5, CLASS_CTER = 6 };

// A residue without a type gives 13, which equals none of the CLASS_ values, so callers can
// compare the result without testing for null.
int classOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : 13; }

// The last origin atom is the attachment point a molecule starts with; buildMolecule replaces it
// when the molecule is attached to an existing atom.
S_AT* third() { return &sh->originAtoms[VK_ORIGIN_ATOMS - 1]; }

// The residue's atoms in chain order.
std::vector<S_AT*> atomsOf(const S_RE* re) {
  std::vector<S_AT*> out;
  // Relies on a residue's atoms lying together in the chain: the walk ends at the first atom owned
  // by another residue. The result is a snapshot, so callers can delete atoms while they go
  // through it.
  for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) out.push_back(a);
  return out;
}

// Names are compared exactly and the first match wins; null when the residue has no such atom.
S_AT* named(const S_RE* re, const char* name) {
  for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

void setName(char* to, const char* from) {
  // Clears five bytes and copies at most four characters, so the name stays terminated: "tvt3"
  // fills the four and the fifth byte remains 0.
  std::memset(to, 0, 5);
  std::strncpy(to, from, 4);
}

// The atoms that hang from or take their torsion from `from` do so from `to`;
// from's extra bonds go to `to`, and its partners name `to` instead. Only
// atoms of from's residue and of the next one (built after it) can name it
// while a molecule is built.
void takeOver(S_AT* from, S_AT* to) {
  const S_RE* re = from->re;
  const S_RE* next = re->next;
  // The scan also covers `to` when it lies in these two residues. If `to` hung from `from`, it
  // would become its own parent, so a caller must give `to` another parent first, as buildMolecule
  // does for the "oh" group.
  for (S_AT* a = re->firstAtom; a && (a->re == re || (next && a->re == next)); a = a->next) {
    if (!a->vk) continue;
    if (a->vk->parent == from) a->vk->parent = to;
    if (a->vk->phaseBase == from) a->vk->phaseBase = to;
    // c2 is a list of atoms ended by a null pointer; entries are replaced in place, so its length
    // and the c2ty beside it stay valid.
    for (S_AT** c = a->vk->c2; c && *c; c++)
      if (*c == from) *c = to;
  }
  // The list moves only when `to` has none of its own, and `from` lets go of it so that the two
  // atoms never share one array.
  if (from->vk && from->vk->c2 && to->vk && !to->vk->c2) {
    to->vk->c2 = from->vk->c2;
    to->vk->c2ty = from->vk->c2ty;
    from->vk->c2 = nullptr;
  }
}

// Deletes an atom of the tree that others may still name.
void dropAtom(S_AT* a, S_AT* heir) {
  // References move before the deletion, otherwise children and phase atoms would keep pointers to
  // a deleted atom.
  takeOver(a, heir);
  dtAtom(a);
}

// `from`'s blocks and live atoms go to `into`; from leaves its molecule and
// is freed. False after the allocation message (nothing moved).
bool absorbResidue(S_RE* into, S_RE* from) {
  // tamm is a string with one character for each entry of mm, so its length is the number of
  // entries in both arrays; a null tamm counts as none.
  const size_t n = into->tamm ? std::strlen(into->tamm) : 0;
  const size_t m = from->tamm ? std::strlen(from->tamm) : 0;
  if (!ownResidueTables(into)) return false;
  void** mm = static_cast<void**>(vkRealloc(into->mm, sizeof(void*), static_cast<long long>(n + m) + 1, "pre->mm",
                                            "void *", __FILE__, __LINE__));
  if (!mm) return false;
  // Stored at once: if the second reallocation fails, the residue already holds the valid, merely
  // larger, array and tamm still gives the old count.
  into->mm = mm;
  char* tamm = static_cast<char*>(
      vkRealloc(into->tamm, 1, static_cast<long long>(n + m) + 1, "pre->tamm", "char", __FILE__, __LINE__));
  if (!tamm) return false;
  into->tamm = tamm;
  // The entries of `from` go behind those of `into`. With two and three entries, indices 2 to 4
  // are filled and the terminator lands at 5.
  for (size_t k = 0; k < m; k++) {
    mm[n + k] = from->mm[k];
    tamm[n + k] = from->tamm[k];
  }
  tamm[n + m] = 0;
  for (S_AT* a = from->firstAtom; a && a->re == from; a = a->next) a->re = into;
  S_ML* ml = from->ml;
  // Walking by the address of the link lets the same line unlink the molecule's first residue,
  // which is what happens when an N-terminal group is absorbed.
  for (S_RE** p = &ml->firstRes; *p; p = &(*p)->next)
    if (*p == from) {
      *p = from->next;
      break;
    }
  // Only the two arrays and the residue itself are freed; the mm entries and the atoms now belong
  // to `into`. The caller must not touch `from` after this.
  std::free(from->mm);
  std::free(from->tamm);
  std::free(from);
  return true;
}

void copyVariables(S_AT* to, const S_AT* from) {
  S_VK* t = to->vk;
  const S_VK* f = from->vk;
  t->torsion = f->torsion;
  t->angle = f->angle;
  t->bond = f->bond;
  t->tNum = f->tNum;
  t->aNum = f->aNum;
  t->bNum = f->bNum;
  t->tMask = f->tMask;
  t->aMask = f->aMask;
  t->bMask = f->bMask;
  t->tKind = f->tKind;
  // The source's phase base is not copied because it may be an atom about to be dropped. A
  // variable with a nonzero tKind becomes its own base, any other gets none.
  t->phaseBase = f->tKind ? to : nullptr;
  std::memcpy(t->tName, f->tName, sizeof t->tName);
  std::memcpy(t->aName, f->aName, sizeof t->aName);
  std::memcpy(t->bName, f->bName, sizeof t->bName);
  // Bit 30 alone is taken from the source; the other stereo bits of the target stay as they were.
  to->stereo = (to->stereo & ~(1u << 30)) | (from->stereo & (1u << 30));
}

// The carboxylate (or other C-terminal group) onto the last residue's c and o.
int mergeCterminal(S_RE* group, S_RE* last) {
  std::vector<S_AT*> own = atomsOf(last), g = atomsOf(group);
  const size_t n = own.size();
  // The merge goes by position, so the residue must end in exactly "c" and then "o", with o
  // hanging from c. Anything else is refused before an atom has been changed.
  if (n < 2 || g.size() < 2 || std::strcmp(own[n - 2]->name, "c") || std::strcmp(own[n - 1]->name, "o") ||
      own[n - 1]->vk->parent != own[n - 2])
    return wrer("[796] wrong c-terminal atom names or group assignments in residue %s", rest(last));
  // The residue keeps its own two atoms, and with them its place in the tree, while taking code,
  // name, charges and variables from the group's first two.
  for (int i = 0; i < 2; i++) {
    S_AT* to = own[n - 2 + i];
    S_AT* from = g[i];
    to->code = from->code;
    std::memcpy(to->name, from->name, sizeof to->name);
    to->charge = from->charge;
    to->vk->chargeCopy = from->charge;
    to->fcharge12 = from->fcharge12;
    copyVariables(to, from);
  }
  // The group's duplicates go, each with its counterpart as heir: a third group atom that hung
  // from the group's first atom now hangs from the residue's.
  for (int i = 0; i < 2; i++) dropAtom(g[i], own[n - 2 + i]);
  // If the group has no atoms left, its first-atom pointer may have moved on to another residue's
  // atom; it is cleared so that the group claims none.
  if (group->firstAtom && group->firstAtom->re != group) group->firstAtom = nullptr;
  return absorbResidue(last, group) ? 1 : 0;
}

// The unit vector from a to b.
void direction(const S_AT* a, const S_AT* b, double u[3]) {
  u[0] = b->x - a->x;
  u[1] = b->y - a->y;
  u[2] = b->z - a->z;
  double d = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // Coincident atoms give a zero vector instead of a division by zero.
  if (d <= 0) d = 1;
  for (int i = 0; i < 3; i++) u[i] /= d;
}

void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

void normalise(double v[3]) {
  double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A vector too short to have a direction is left unchanged; the caller tests for that case
  // itself.
  if (d <= 1e-12) return;
  for (int i = 0; i < 3; i++) v[i] /= d;
}

// Tetrahedral places for the hydrogens of an amino nitrogen from its heavy
// neighbours (one: staggered against ref, the heavy neighbour's other
// substituent; two: the remaining pair), written as the hydrogens' bond
// angle and phase against the master torsion of their bond atom.
void placeAminoHydrogens(S_AT* n, const std::vector<S_AT*>& heavy, const std::vector<S_AT*>& hs, const S_AT* ref) {
  if (heavy.empty() || hs.empty() || !n->vk) return;
  // 54.7356 degrees is half the tetrahedral angle of 109.47: the two hydrogens lie that far to
  // either side of the axis b, in the plane at right angles to the one through the two heavy
  // neighbours.
  const double c54 = std::cos(54.7356 * kPi / 180), s54 = std::sin(54.7356 * kPi / 180);
  std::vector<std::vector<double>> dirs;
  double u1[3];
  direction(n, heavy[0], u1);
  if (heavy.size() >= 2) {
    double u2[3], b[3], p[3];
    direction(n, heavy[1], u2);
    // Points away from both neighbours, along the line that halves the angle between them.
    for (int i = 0; i < 3; i++) b[i] = -(u1[i] + u2[i]);
    normalise(b);
    cross(u1, u2, p);
    normalise(p);
    for (int s = 1; s >= -1; s -= 2)
      dirs.push_back({c54 * b[0] + s * s54 * p[0], c54 * b[1] + s * s54 * p[1], c54 * b[2] + s * s54 * p[2]});
  } else {
    // The cone about -u1 at 109.47 degrees, the first hydrogen anti to ref.
    double r[3] = {0, 0, 1}, w[3], v[3];
    if (ref) direction(heavy[0], ref, r);
    cross(u1, r, w);
    normalise(w);
    if (std::fabs(w[0]) + std::fabs(w[1]) + std::fabs(w[2]) < 1e-9) w[0] = 1;
    // With w normal to the plane of u1 and r, v is the part of r at right angles to u1. A phi of
    // 180 degrees therefore points away from ref, which makes the first hydrogen anti.
    cross(w, u1, v);
    normalise(v);
    // Cosine and sine of 109.47 degrees, the angle between each hydrogen and the heavy neighbour
    // as seen from the nitrogen.
    const double ca = -1.0 / 3.0, sa = std::sqrt(8.0 / 9.0);
    // phi takes the values 180, 300 and 420 degrees, three places 120 degrees apart. With only two
    // hydrogens the first two places are used.
    for (int k = 0; k < 3; k++) {
      const double phi = kPi + k * 2 * kPi / 3;
      dirs.push_back({ca * u1[0] + sa * (std::cos(phi) * v[0] + std::sin(phi) * w[0]),
                      ca * u1[1] + sa * (std::cos(phi) * v[1] + std::sin(phi) * w[1]),
                      ca * u1[2] + sa * (std::cos(phi) * v[2] + std::sin(phi) * w[2])});
    }
  }
  S_AT* p = n->vk->parent;
  S_AT* g = p && p->vk ? p->vk->parent : nullptr;
  S_AT* master = nullptr;
  // The master is a heavy atom hanging from the nitrogen with a torsion of its own. Without it, or
  // without a parent and grandparent of the nitrogen, there is nothing to measure against and the
  // hydrogens stay as they were.
  for (S_AT* h : heavy)
    if (h->vk && h->vk->parent == n && h->vk->tKind) master = h;
  if (!p || !g || !master) return;
  for (size_t i = 0; i < hs.size() && i < dirs.size(); i++) {
    S_AT* h = hs[i];
    const double b = h->vk->bond;
    // The position is set first, at the hydrogen's existing bond length, because the angle and
    // torsion below are computed from it.
    h->x = n->x + b * dirs[i][0];
    h->y = n->y + b * dirs[i][1];
    h->z = n->z + b * dirs[i][2];
    double bond, angle, torsion;
    if (!cotoad(g, p, n, h, &bond, &angle, &torsion)) continue;
    h->vk->angle = angle;
    // Stored relative to the master: a torsion of 60 degrees beside a master at 180 is kept as
    // -120, so turning the master carries the hydrogens along.
    h->vk->torsion = torsion - master->vk->torsion;
    h->vk->tKind = 0;
    h->vk->phaseBase = master;
    h->vk->tName[0] = 'f';
  }
}

// The amino group onto the next residue: its "n" and "hn" give way to the
// group's atoms (proline keeps room for its ring: one hydrogen fewer).
int mergeNterminal(S_RE* group, S_RE* second) {
  const bool proline = !std::strcmp(second->name, "pro");
  S_AT* n = named(second, "n");
  // The amide hydrogen counts only when it directly follows the nitrogen. Proline may lack it; any
  // other residue without it is refused below, before anything is deleted.
  S_AT* hn = n && n->next && n->next->re == second && !std::strcmp(n->next->name, "hn") ? n->next : nullptr;
  // The molecule's virtual atoms come first in the group; they move on with it.
  std::vector<S_AT*> all = atomsOf(group), g;
  for (S_AT* a : all)
    if (!isVirtual(a)) g.push_back(a);
  // The group's own "n" (first in nh3+ and nh2, after the carbonyl in a
  // cap such as acetyl) stands for the residue's.
  S_AT* gn = nullptr;
  for (S_AT* a : g)
    if (!std::strcmp(a->name, "n")) gn = a;
  if (!gn || !n || (!proline && !hn))
    return wrer("[797] wrong n-terminal atom names or group assignments in residue %s", rest(second));
  const bool charged = !std::strcmp(group->name, "nh3+");
  const bool amine = !std::strcmp(group->name, "nh2");
  S_AT* ca = named(second, "ca");
  // Both atoms hand their references to the group's nitrogen, so the ca that hung from the
  // residue's n now hangs from gn.
  if (hn) dropAtom(hn, gn);
  dropAtom(n, gn);
  // Proline's ring already takes one bond of the nitrogen. From a group of one nitrogen and three
  // hydrogens the last atom goes and two hydrogens remain.
  if (proline && g.size() > 2) {
    dtAtom(g.back());
    g.pop_back();
  }
  if (second->firstAtom && second->firstAtom->re != second) second->firstAtom = nullptr;
  // The group precedes the residue in the atom chain, so the merged residue begins at the group's
  // first atom, virtual atoms included. absorbResidue then makes the residue their owner.
  second->firstAtom = all[0];
  if (ca && ca->vk) {
    // In radians: 112.0 degrees for nh2 here and 109.47 for nh3+ below. Other groups, such as a
    // cap, leave the angle from the library.
    if (amine) ca->vk->angle = 1.954768762233616;
    if (charged) ca->vk->angle = 1.9106332362490186;
  }
  if (charged && g.size() > 1 && g[1]->code == &sh->atomCodes[5]) g[1]->code = &sh->atomCodes[3];
  for (S_AT* a : atomsOf(second))
    if (charged && a->vk && !std::strcmp(a->vk->tName, "phi")) {
      setName(a->vk->tName, "Phi");
      a->vk->tNum = 0;
    }
  return absorbResidue(second, group) ? 1 : 0;
}

// Negates the side-chain placing phase angles (and proline's ring) of a
// D-residue.
void mirror(S_RE* re) {
  // Proline needs more than the phases at ca: its ring torsions and the hydrogens on its ring
  // carbons change sign too. Hydrogens on ca are left out of that last step because "fha" has been
  // negated already.
  const bool proline = !std::strcmp(re->name, "pro");
  for (S_AT* a : atomsOf(re)) {
    S_VK* v = a->vk;
    if (!v) continue;
    if (!std::strcmp(v->tName, "fcb") || !std::strcmp(v->tName, "fha")) v->torsion = -v->torsion;
    if (!proline) continue;
    if (!std::strcmp(v->tName, "phip") || !std::strncmp(v->tName, "xi", 2)) v->torsion = -v->torsion;
  }
  // The ring's hydrogens follow their mirrored masters.
  if (proline)
    for (S_AT* a : atomsOf(re))
      if (a->vk && a->vk->tKind == 0 && a->name[0] == 'h' && a->vk->parent && a->vk->parent->name[0] == 'c' &&
          std::strcmp(a->vk->parent->name, "ca") && std::strcmp(a->vk->parent->name, "c"))
        a->vk->torsion = -a->vk->torsion;
}

// Deletes the hydrogen after atom (named h..., hanging from it) or moves it
// under to; false when there is none.
S_AT* hydrogenAfter(S_AT* atom) {
  // Looks only at the atom directly after this one in the chain, and accepts it only if its name
  // starts with h and it hangs from this atom; nothing is changed.
  S_AT* h = atom->next;
  return h && h->name[0] == 'h' && h->vk && h->vk->parent == atom ? h : nullptr;
}

bool hasOwnHydrogen(S_AT* atom) { return hydrogenAfter(atom) != nullptr; }

// The branch point named by R's link in the previous residue.
int attachByLink(S_RE* re, S_RE* prev, S_AT** attach) {
  S_AT* found = named(prev, re->link);
  if (!found) return wrer(" Could not find atom %s in %s to attach next residue", re->link, rest(prev));
  // When the link names the atom the chain would continue from anyway, no hydrogen needs to move.
  if (found != *attach) {
    S_AT* h = hydrogenAfter(found);
    if (!h) {
      // A missing hydrogen is not an error: the branch is still attached, with a warning if l_warn
      // is on.
      if (settingOn("l_warn"))
        wrwarn(" Could not find hydrogen following %s in %s to replace with a branch chain\n", found->name,
               rest(prev));
    } else if ((*attach)->name[0] == 'o' && hasOwnHydrogen(*attach)) {
      // The oxygen the chain leaves already has its hydrogen, so the one that makes room for the
      // branch is surplus.
      dtAtom(h);
    } else {
      // The hydrogen caps the atom the chain no longer takes.
      S_AT* to = *attach;
      // The hydrogen is taken out of both chains, next/prev and chainNext/chainPrev, before it is
      // put in behind `to`. The two must stay in step, and `to->next` is read only after the
      // removal.
      if (h->prev) h->prev->next = h->next;
      if (h->next) h->next->prev = h->prev;
      if (h->vk->chainPrev) h->vk->chainPrev->vk->chainNext = h->vk->chainNext;
      if (h->vk->chainNext) h->vk->chainNext->vk->chainPrev = h->vk->chainPrev;
      h->next = to->next;
      h->prev = to;
      h->vk->chainNext = to->next;
      h->vk->chainPrev = to;
      if (to->next) {
        to->next->prev = h;
        if (to->next->vk) to->next->vk->chainPrev = h;
      }
      to->next = h;
      to->vk->chainNext = h;
      h->vk->parent = to;
      h->re = to->re;
    }
  }
  *attach = found;
  // Emptied once used, so the residue no longer asks for a link.
  re->link[0] = 0;
  return 1;
}

// A molecule's residues into atoms.
struct Chain {
  S_OB* ob;
  S_AT* pair[2];  // attachment atom, chain tail
};

void molecularStart(S_AT* f) {
  S_VK* v = f->vk;
  // Places the first real atom relative to the molecule's virtual atoms: torsion 180 degrees,
  // angle 90 degrees, bond length 1. It becomes its own phase base, so its torsion is a free
  // variable and not a phase.
  v->torsion = kPi;
  v->angle = kHalfPi;
  v->bond = 1.0;
  if (std::strcmp(f->name, "n")) v->tNum = 25;
  v->aNum = 50;
  v->bNum = 40;
  setName(v->tName, "tvt3");
  setName(v->aName, "avt3");
  setName(v->bName, "bvt3");
  v->tMask |= 1u;
  v->tKind = 1;
  v->phaseBase = f;
}

int buildMolecule(Chain& c, S_ML* ml, int k, int n) {
  c.pair[0] = third();
  if (!ml->firstRes) return wrer("[795] Empty molecule");
  S_AT* attached = nullptr;
  // A successful fnatat also empties atta. If it fails, the molecule is started on virtual atoms
  // of its own, like one without an attachment.
  if (ml->atta[0] && fnatat(c.ob, ml->atta, &attached)) {
    c.pair[0] = attached;
    if (settingOn("l_info")) wrou(" Info> attached %s to %s\n", ml->name, rest(attached->re));
  } else {
    S_AT* vt = rdVtResidue(c.pair, ml->firstRes);
    if (!vt) return 0;
    if (k > 0) {
      vt->vk->tKind = 0;
      vt->vk->tName[0] = 'f';
      vt->vk->phaseBase = nullptr;
      // Spreads the molecules evenly around the origin: with n = 3, the second (k = 1) gets 120
      // degrees and the third 240. The first keeps the library's torsion.
      vt->vk->torsion = k * 6.283185307179586 / n;
    }
  }
  const bool bug = settingOn("l_bug");
  bool phaseNext = false;
  S_RE* prev = nullptr;
  for (S_RE* re = ml->firstRes; re; prev = re, re = re->next) {
    re->rety = furety(re->name);
    if (re->link[0] && prev && !attachByLink(re, prev, &c.pair[0])) return 0;
    const bool last = !re->next;
    const int klass = classOf(re);
    const bool nuclStart = klass == CLASS_NUCL && re == ml->firstRes;
    S_AT* ho = nullptr;
    if (nuclStart && !(ho = rdResidue("ho", c.pair, re))) return 0;
    S_AT* f = rdResidue(nullptr, c.pair, re);
    if (!f) return 0;
    if (nuclStart) {
      // The entry's own first four atoms give way to the "ho" group.
      S_AT* hoExit = f->vk->parent;
      // Removes up to four atoms, fewer if the residue is shorter. The next atom is fetched before
      // each deletion, and what hung from the removed atoms ends up on the exit of the "ho" group.
      for (int i = 0; i < 4 && f && f->re == re; i++) {
        S_AT* next = f->next;
        dropAtom(f, hoExit);
        f = next;
      }
      if (!f) return wrer("[795] Empty molecule");
    }
    if (last && (klass == CLASS_NUCL || (klass == CLASS_SUGAR && c.pair[0]->name[0] != 'h'))) {
      S_AT* oh = rdResidue("oh", c.pair, re);
      if (!oh) return 0;
      S_AT* second = oh->next;
      if (second && second->re == re) {
        // The second atom is moved to the first one's parent beforehand; otherwise dropAtom, with
        // the second as heir, could make it its own parent.
        second->vk->parent = oh->vk->parent;
        dropAtom(oh, second);
      }
    }
    S_AT* bondAtom = f->vk->parent;
    if (bug)
      wrou(" ******** %s %s %s %s\n", re->name, prev ? prev->name : "NULL", bondAtom ? bondAtom->name : "NULL",
           f->vk->tName);
    if (bondAtom && bondAtom->name[0] == 'o' && !std::strcmp(f->vk->tName, "psi") && prev &&
        classOf(prev) == CLASS_SUGAR && klass == CLASS_SUGAR) {
      // Names a sugar-to-sugar torsion after the oxygen it goes through: a link by o4 turns "psi"
      // into "psi4".
      f->vk->tName[3] = bondAtom->name[1];
      f->vk->tName[4] = 0;
    }
    const bool fromVirtual = bondAtom && bondAtom->re && bondAtom->re->ml == ml && isVirtual(bondAtom);
    // True for the first residue when it hangs from this molecule's own virtual atoms, and for a
    // residue that follows a "vtre"; a molecule attached to another one keeps its library values
    // here.
    if ((re == ml->firstRes && fromVirtual) || (prev && !std::strcmp(prev->name, "vtre"))) {
      molecularStart(f);
    } else if (bondAtom && bondAtom->re && bondAtom->re->ml != ml && !std::strcmp(bondAtom->name, "nd2")) {
      // A chain attached to the nd2 of another molecule starts with torsion 180 degrees and angle
      // 120 degrees, and bit 0 of its torsion mask is cleared.
      f->vk->torsion = kPi;
      f->vk->tMask &= ~1u;
      f->vk->angle = 2.09439510239316;
    }
    // Set in the previous round when this residue is a "vtre": its first atom gets a phase without
    // a base instead of a torsion of its own.
    if (phaseNext) {
      f->vk->tKind = 0;
      f->vk->tName[0] = 'f';
      f->vk->phaseBase = nullptr;
      phaseNext = false;
    }
    if (re->next && !std::strcmp(re->next->name, "vtre")) {
      std::vector<S_AT*> start = atomsOf(ml->firstRes);
      // A "vtre" does not continue from the residue before it but hangs from the third atom of the
      // molecule's first residue.
      if (start.size() > 2) c.pair[0] = start[2];
      phaseNext = true;
    }
    if (re->dform) mirror(re);
    re->selMask |= 1u;
    if (last && klass == CLASS_CTER && prev && classOf(prev) == CLASS_AMINO) {
      if (!mergeCterminal(re, prev)) return 0;
      // mergeCterminal has freed this residue, so the loop must not go on to read its next
      // pointer.
      break;
    }
  }
  S_RE* first = ml->firstRes;
  // Done after the loop because the merge frees the first residue, which the loop still uses as
  // prev and as the start for a "vtre". Afterwards the molecule begins with the amino acid itself.
  if (first && first->next && classOf(first) == CLASS_NTER && classOf(first->next) == CLASS_AMINO) {
    if (!mergeNterminal(first, first->next)) return 0;
  }
  ml->selMask |= 1u;
  return 1;
}

// The tail of the object's atom chain.
S_AT* chainTail(S_OB* ob) {
  S_AT* last = nullptr;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next) last = a;
  return last;
}

// Hydrogens of the N-terminal nitrogens where the merged group left them.
void placeTerminalHydrogens(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    S_RE* re = ml->firstRes;
    if (!re || classOf(re) != CLASS_AMINO) continue;
    S_AT* n = named(re, "n");
    // Only a nitrogen that hangs directly from a virtual atom is handled. Behind a cap such as
    // acetyl it hangs from the carbonyl, and its hydrogen stays where the library puts it.
    if (!n || !n->vk || !n->vk->parent || !isVirtual(n->vk->parent)) continue;
    std::vector<S_AT*> heavy, hs;
    for (S_AT* a : atomsOf(re))
      if (a != n && a->vk && a->vk->parent == n && a->name[0] == 'h') hs.push_back(a);
    if (S_AT* ca = named(re, "ca")) heavy.push_back(ca);
    // Proline's ring carbon counts as a second heavy neighbour, which leaves two places for
    // hydrogens instead of three.
    if (S_AT* cd = named(re, "cd"); cd && !std::strcmp(re->name, "pro")) heavy.push_back(cd);
    const S_AT* ref = heavy.empty() ? nullptr : named(re, "c");
    placeAminoHydrogens(n, heavy, hs, ref);
  }
}

void clearSequenceMarks(S_OB* ob) {
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    ml->atta[0] = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      re->link[0] = 0;
      re->ssPartner = nullptr;
    }
  }
}

// Steps after the object's residues were read; 0 on any failure.
int finishObject(S_OB* ob) {
  if (!remlse()) return 0;
  mkadat(ob);
  if (!mkssbo(ob, 0, 0, false, false, SSB_SEQUENCE)) return 0;
  if (!mkboli(ob, 4, nullptr)) return wrer("[818] in mkboli(). %s", buildSyntax());
  unfixAll(ob);
  if (!vkzzob(ob, 0)) return 0;
  // Has to follow vkzzob, since the directions are taken from the coordinates of the heavy atoms.
  placeTerminalHydrogens(ob);
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    S_VK* v = a->vk;
    if (!v) continue;
    // Shifts each mask down one bit: bit 0, as set by molecularStart, drops out and bit 1 takes
    // its place, so a mask of 6 becomes 3. Bits wanted in the final masks are therefore set only
    // after the shift, as below.
    v->tMask >>= 1;
    v->aMask >>= 1;
    v->bMask >>= 1;
    if (v->tNum == 1 || v->tNum == 2 || v->tNum == 101 || v->tNum == 102) v->tMask |= 2u;
  }
  if (!fix6Virtuals(ob)) return 0;
  S_AT* last = chainTail(ob);
  if (last && last->vk && !std::strcmp(last->name, "o")) last->vk->tMask |= 1u;
  // vkge and vkcoat take no object argument, so the new object is made current first. On a later
  // failure vkBuildSequence resets this pointer.
  sh->cuob = ob;
  if (!vkge()) return 0;
  vkcoat();
  return 1;
}

void deleteAllObjects() {
  for (S_OB* ob = sh->firstObject; ob;) {
    // Read before the deletion, after which ob may no longer be used. Objects flagged OB_SYSTEM
    // stay.
    S_OB* next = ob->next;
    if (!(ob->flags & OB_SYSTEM)) dtObject(ob, KF_all | KF_simple);
    ob = next;
  }
  countObject();
}

}  // namespace buildseq

int fnatat(S_OB* ob, char* text, S_AT** atom) {
  using namespace buildseq;
  if (!ob || !text || !atom) return 0;
  // Splits the text in place at its slashes: "a/5/nd2" becomes molecule "a", residue "5" and atom
  // "nd2". After an error the text stays cut at the first slash; after success it is emptied.
  char* slash = std::strchr(text, '/');
  char* resText = slash ? (*slash = 0, slash + 1) : text + std::strlen(text);
  char* slash2 = std::strchr(resText, '/');
  char* atomName = slash2 ? (*slash2 = 0, slash2 + 1) : nullptr;
  S_ML* ml = ob->firstMol;
  while (ml && std::strcmp(ml->name, text)) ml = ml->next;
  if (!ml) return wrer(" molecule %s to attach to not found", text);
  char* end = nullptr;
  // Residues are found by number, the first match winning. Text that does not begin with a number
  // leaves end at resText, and then no residue matches.
  const long number = std::strtol(resText, &end, 10);
  S_RE* re = ml->firstRes;
  while (re && !(end != resText && re->number == number)) re = re->next;
  if (!re) return wrer(" residue %s in molecule %s to attach to not found", resText, text);
  const char* hydrogen = nullptr;
  // Without an atom name, the residue type decides both the branching atom and the hydrogen to
  // remove. With one, the hydrogen must directly follow the named atom.
  if (!atomName || !atomName[0]) {
    struct Default {
      const char *res, *atom, *h;
    };
    static const Default kDefaults[] = {
        {"asn", "nd2", "hd22"}, {"ser", "og", "hg"}, {"thr", "og1", "hg1"}, {"aman", "o3", "h3"}, {"bman", "o3", "h3"}};
    const Default* d = nullptr;
    for (const Default& x : kDefaults)
      if (!std::strcmp(re->name, x.res)) d = &x;
    if (!d)
      return wrer(" Modification of %s not implemented. Only ASP, AMAN or BMAN can currently be modified", re->name);
    atomName = const_cast<char*>(d->atom);
    hydrogen = d->h;
  }
  S_AT* found = named(re, atomName);
  if (!found) return wrer(" Could not find atom %s in %s to attach branch chain", atomName, rest(re));
  S_AT* h = hydrogen ? named(re, hydrogen) : hydrogenAfter(found);
  if (!h)
    return wrer(" Could not find hydrogen following %s in %s to replace with a branch chain", found->name, rest(re));
  *atom = found;
  // The hydrogen gives up its place to the branch; whatever named it now names the branching atom.
  dropAtom(h, found);
  text[0] = 0;
  return 1;
}

int remlse() {
  using namespace buildseq;
  S_OB* ob = sh->lastObject;
  if (!ob) return 0;
  int n = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) n++;
  // The residue types must be loaded before buildMolecule looks up each residue's type by name.
  if (!rd_rety(0, KF_simple)) return 0;
  // An object without molecules counts as a success: it is marked and nothing is read from the
  // library.
  if (n == 0) {
    ob->selMask |= 1u;
    return 1;
  }
  // One opened library for all residues.
  ResidueLibraryHold library;
  if (!library.ok()) return 0;
  Chain c{ob, {third(), nullptr}};
  int k = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next, k++) {
    // Found afresh for each molecule, because merges and removed hydrogens in the previous one can
    // change which atom is last.
    c.pair[1] = chainTail(ob);
    if (!buildMolecule(c, ml, k, n)) return 0;
  }
  ob->selMask |= 1u;
  return 1;
}

int vkBuildSequence() {
  using namespace buildseq;
  if (gecmop(cm_only)) deleteAllObjects();
  // The setting is kept here and put back on every way out below, since the delete option turns
  // confirmation off for this command only.
  const int confirm = settingOn("l_confirm");
  if (gecmop(cm_delete)) setSettingLogical("l_confirm", 0);
  const int linked = gecmsl(-1);
  if (linked >= 0) {
    const std::string linkedName = geopst1(cm_name, "mod");
    const bool made = buildLinked(linked, linkedName.c_str());
    setSettingLogical("l_confirm", confirm);
    return made ? 1 : 0;
  }
  const char* name = geopst(cm_name);
  std::string nameCopy = name ? name : "";
  const bool string = gecmop(cm_string);
  // A sequence constant takes precedence over a named sequence; with neither, seq stays null and
  // rdimse works from the other arguments.
  S_CMWD* seqWord = gecmar(WD_SEQCONST);
  if (!seqWord) seqWord = gecmar(WD_SEQUENCE);
  const S_VASE* seq = seqWord ? static_cast<const S_VASE*>(seqWord->value) : nullptr;
  const char* text = gecmst(nullptr);
  std::string textCopy = text ? text : "";
  const int first = gecmii(1);
  // Success means rdimse3 appended the new object (an object it replaced
  // may have left its address to the new one: no pointer comparison).
  if (!rdimse(name ? nameCopy.c_str() : nullptr, text ? textCopy.c_str() : nullptr, string, seq, first) ||
      !sh->lastObject) {
    setSettingLogical("l_confirm", confirm);
    return 0;
  }
  S_OB* ob = sh->lastObject;
  // Copied before finishObject, whose library reads may change the shared buffer, so that the
  // error message names the source as rdimse left it.
  const std::string source = sh->gbfina;
  const int ok = finishObject(ob);
  // atta and link are still read while the object is being built, so the marks are cleared only
  // once everything has succeeded.
  if (ok) clearSequenceMarks(ob);
  setSettingLogical("l_confirm", confirm);
  if (!ok) {
    // The current-object pointer is dropped before the deletion, otherwise it would be left
    // pointing at a deleted object.
    if (sh->cuob == ob) sh->cuob = nullptr;
    dtObject(ob, 0);
    countObject();
    return wrer("[3427] while building object from library file %s", source.c_str());
  }
  countObject();
  if (settingOn("l_info")) wrou(" Info> Object  a_%s.  has been successfully built\n", ob->name);
  return 1;
}

int vkBuild() {
  bool handled = false;
  // vkBuildAtomRows looks at the command first and reports through the flag whether it took it;
  // its result counts only in that case.
  const int r = vkBuildAtomRows(&handled);
  if (handled) return r;
  // The first matching keyword wins, so the order of these tests decides when a command carries
  // several. A command with none of them is taken as a sequence to build.
  if (gecmop(cm_model)) return vkBuildModel();
  if (gecmop(cm_loop)) return vkBuildLoop();
  if (gecmop(cm_chemical)) return gecmop(cm_hydrogen) ? vkMkHydrogenChemical() : buildChemical();
  if (gecmop(cm_grob)) return vkBuildGrob();
  if (gecmop(cm_tautomer)) return vkBuildTautomer();
  if (gecmop(cm_column)) return vkBuildColumn(buildSyntax());
  if (gecmop(cm_smiles)) return vkBuildSmiles(0);
  if (gecmop(cm_sln)) return vkBuildSmiles(1);
  return vkBuildSequence();
}
