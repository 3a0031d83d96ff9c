// Deep copies of objects: object record, molecules with their sites and
// private residue types, residues with atom, bond and internal-coordinate
// blocks of their own, and every link that named a node of the source
// re-pointed at the node's copy. While a copy runs each source atom names
// its copy: an internal-coordinate atom in its record's scratch field, a
// Cartesian atom in its unused internal-coordinate link.
#include "engine/objects/model/objcopy.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/objects/build/vartypes.h"  // isLibraryType
#include "engine/objects/commands/bondtype.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/modelcmd_services.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/rdobject.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace objcopy {

// Molecule flag bits a copy does not take over.
const uint32_t kDroppedMolFlags = (1u << 14) | (1u << 16) | (1u << 17) | (1u << 20) |
                                  (1u << 21) | (1u << 23);

// State of one running copy, passed through all steps. from[i] and to[i] are a source atom and its
// copy, fromRes[r] and toRes[r] a source residue and its copy; the later passes rely on these
// pairs and on their chain order.
struct Copy {
  S_OB* target;
  S_OB* source;
  bool ic;           // the copy keeps internal coordinates
  bool sourceIc;     // the source's atoms carry internal-coordinate records
  unsigned long long flags;
  std::unordered_set<const S_ML*> molecules;  // the copied source molecules
  std::vector<S_AT*> from, to;                // atoms in chain order
  std::vector<S_RE*> fromRes, toRes;
};

// Without KF_selection only bit 0 of a mask survives: 0b1101 becomes 1.
uint32_t maskOf(uint32_t mask, const Copy& c) {
  return c.flags & KF_selection ? mask : mask & 1u;
}

// The last origin atom. copyInternal() makes it the parent of atoms whose own parent has no copy.
S_AT* origin() { return &sh->originAtoms[VK_ORIGIN_ATOMS - 1]; }

// The copy of a source atom; origin atoms stand for themselves, atoms of
// molecules not copied have none.
S_AT* mapped(const Copy& c, S_AT* atom) {
  if (!atom) return nullptr;
  if (sh->originAtoms && atom >= sh->originAtoms && atom < sh->originAtoms + VK_ORIGIN_ATOMS)
    return atom;
  // This test must come before the casts below: in a molecule that is not copied, the scratch
  // field or link does not hold a pointer to a copy.
  if (!atom->re || !c.molecules.count(atom->re->ml)) return nullptr;
  if (c.sourceIc) return atom->vk ? reinterpret_cast<S_AT*>(atom->vk->scratchIndex) : nullptr;
  return reinterpret_cast<S_AT*>(atom->vk);
}

// The source atom after atom within its residue's walk.
S_AT* walkNext(const Copy& c, const S_AT* atom) {
  // The chain runs on into the next residue, so callers stop when the atom's re changes.
  return c.sourceIc && atom->vk ? atom->vk->chainNext : atom->next;
}

void clearScratch(Copy& c) {
  // The Cartesian source's vk links were borrowed to name the copies and must be null again before
  // anyone else reads them. The scratch field of internal-coordinate records is left as it is.
  if (c.sourceIc) return;
  for (S_AT* at : c.from) at->vk = nullptr;
}

// The blocks and atom records of one residue, chained behind the atoms
// copied so far so that a half-made copy can be deleted at any time.
bool copyAtoms(Copy& c, S_RE* src, S_RE* dst) {
  // A first walk counts atoms and bonds so that each block can be allocated in one piece. The
  // second walk must visit the same atoms in the same order.
  int n = 0, bonds = 0;
  for (S_AT* at = residueAtoms(src); at && at->re == src; at = walkNext(c, at)) {
    n++;
    bonds += bondCount(at);
  }
  // Both arrays get one slot more than there are blocks, left zero. Each block is entered with its
  // letter as soon as it exists, so that deletion can find it after a later failure.
  int blocks = c.ic ? 3 : 2;
  dst->mm = NNEW0(void*, blocks + 1);
  dst->tamm = NNEW0(char, blocks + 1);
  if (!dst->mm || !dst->tamm) return false;
  if (n == 0) return true;
  S_AT* atoms = NNEW0(S_AT, n);
  if (!atoms) return false;
  dst->mm[0] = atoms;
  dst->tamm[0] = 'a';
  // Every atom's bond list ends in a null of its own, hence the extra n. Three atoms with 2, 1 and
  // 1 bonds need 4 + 3 = 7 slots.
  S_AT** nb = NNEW0(S_AT*, bonds + n);
  if (!nb) return false;
  dst->mm[1] = nb;
  dst->tamm[1] = 'b';
  S_VK* vks = nullptr;
  if (c.ic) {
    vks = NNEW0(S_VK, n);
    if (!vks) return false;
    dst->mm[2] = vks;
    dst->tamm[2] = 'i';
  }
  int i = 0;
  // Starting from the last atom copied so far joins this residue to the previous one, across
  // molecule borders too.
  S_AT* last = c.to.empty() ? nullptr : c.to.back();
  for (S_AT* at = residueAtoms(src); at && at->re == src; at = walkNext(c, at), i++) {
    S_AT* copy = &atoms[i];
    *copy = *at;
    // The flat copy still holds the source's pointers. They are replaced or cleared here, because
    // the copy must not share the source's lists.
    copy->re = dst;
    copy->nb = nullptr;
    copy->extra = nullptr;
    copy->vk = nullptr;
    copy->next = nullptr;
    copy->prev = last;
    if (last) last->next = copy;
    if (vks) {
      S_VK* v = &vks[i];
      *v = *at->vk;
      // Links to other atoms stay null until linkAtoms(), since their targets may lie in residues
      // that have no copy yet.
      v->auxLink = v->parent = v->phaseBase = nullptr;
      v->c2 = nullptr;
      v->cn = nullptr;
      v->varEntry = nullptr;
      v->orderNext = v->orderPrev = nullptr;
      v->list14 = v->vwList = v->elList = v->hbList = nullptr;
      if (!isLibraryType(v->nwty)) v->nwty = nullptr;  // the source keeps its own types
      v->chainNext = nullptr;
      v->chainPrev = last;
      if (last && last->vk) last->vk->chainNext = copy;
      copy->vk = v;
    }
    // From here on mapped() can find the copy. In the Cartesian case this overwrites the source's
    // vk, so it has to follow the flat copy above.
    if (c.sourceIc) at->vk->scratchIndex = reinterpret_cast<intptr_t>(copy);
    else at->vk = reinterpret_cast<S_VK*>(copy);
    c.from.push_back(at);
    c.to.push_back(copy);
    last = copy;
  }
  dst->firstAtom = atoms;
  return true;
}

// Bond list of the copy in the residue's bond block from slot *used on;
// partners that were not copied are dropped with their codes.
void copyBonds(const Copy& c, const S_AT* src, S_AT* dst, int* used) {
  // Block 1 is the bond block made by copyAtoms(); *used is the first free slot, shared by the
  // atoms of one residue.
  S_AT** block = static_cast<S_AT**>(dst->re->mm[1]);
  S_AT** list = block + *used;
  uint32_t codes = 0;
  int k = 0;
  for (int j = 0; src->nb && src->nb[j]; j++) {
    S_AT* partner = mapped(c, src->nb[j]);
    if (!partner) continue;
    // Codes take 4 bits per partner, for the first eight partners. They move up along with the
    // list: codes 0x321 with the middle partner dropped become 0x31.
    if (j < 8 && k < 8) codes |= ((src->bondCodes >> (4 * j)) & 0xfu) << (4 * k);
    list[k++] = partner;
  }
  // The null takes a slot as well, so *used moves on by k + 1. Dropped partners only leave slots
  // unused at the end of the block.
  list[k] = nullptr;
  dst->nb = list;
  dst->bondCodes = codes;
  *used += k + 1;
}

bool copyInternal(const Copy& c, const S_AT* src, S_AT* dst, bool firstOfCopy) {
  S_VK* v = dst->vk;
  const S_VK* s = src->vk;
  v->auxLink = mapped(c, s->auxLink);
  v->parent = mapped(c, s->parent);
  // A parent in a molecule that is not copied would leave the atom without a reference, so it
  // hangs on the origin atom instead.
  if (!v->parent) v->parent = origin();
  v->phaseBase = mapped(c, s->phaseBase);
  int n = 0;
  while (s->c2 && s->c2[n]) n++;
  // The list is allocated even when the source has none; it then holds just the closing null.
  // Partners without a copy are squeezed out, so the list may end early.
  v->c2 = NNEW0(S_AT*, n + 1);
  if (!v->c2) return false;
  int k = 0;
  for (int j = 0; j < n; j++)
    if (S_AT* p = mapped(c, s->c2[j])) v->c2[k++] = p;
  // The very first atom of the whole copy becomes its own phase base with tKind 1, whatever the
  // source held.
  if (firstOfCopy) {
    v->phaseBase = dst;
    v->tKind = 1;
  }
  v->tMask = maskOf(s->tMask, c);
  v->aMask = maskOf(s->aMask, c);
  v->bMask = maskOf(s->bMask, c);
  return true;
}

// The atom pass: labels, masks, bonds, internal coordinates, display.
bool linkAtoms(Copy& c) {
  // One counter per residue, because each residue has its own bond block.
  std::vector<int> used(c.toRes.size(), 0);
  // r only moves forward. This works because the atoms were appended residue by residue; residues
  // without atoms are stepped over.
  size_t r = 0;
  for (size_t i = 0; i < c.from.size(); i++) {
    S_AT* src = c.from[i];
    S_AT* dst = c.to[i];
    while (c.toRes[r] != dst->re) r++;
    // Catches labels that lie among the copied atoms. Since dst->re is the copy of fromRes[r], a
    // label atom belonging to another residue is not found here and is left to placeLabels().
    if (c.fromRes[r]->labelAtom == src) dst->re->labelAtom = dst;
    dst->selMask = maskOf(src->selMask, c);
    copyBonds(c, src, dst, &used[r]);
    if (c.ic && !copyInternal(c, src, dst, i == 0)) return false;
    if (!(c.flags & KF_graphic)) std::memset(dst->dsw, 0, sizeof dst->dsw);
    copy_atom_extra(dst, dst->re->ml, src);
  }
  return true;
}

// Label atoms that the atom pass did not meet: found by walking back from
// the residues' first atoms in step.
bool placeLabels(const Copy& c) {
  for (size_t r = 0; r < c.fromRes.size(); r++) {
    S_RE* src = c.fromRes[r];
    S_RE* dst = c.toRes[r];
    if (dst->labelAtom || !src->labelAtom) continue;
    S_AT* s = residueAtoms(src);
    S_AT* d = dst->firstAtom;
    // Both chains are walked back by the same number of steps. That finds the right atom only
    // while the copy's chain mirrors the source's; if either one ends first, the label lies
    // outside the copy and the whole copy fails.
    while (s && d && s != src->labelAtom) {
      s = s->prev;
      d = d->prev;
    }
    if (!s || !d) return wrer("[2996] can't assign labels in the object copy"), false;
    dst->labelAtom = d;
  }
  return true;
}

// Compares by address, not by name: a type is private only if it is in the molecule's own list.
bool isOwnType(const S_ML* ml, const S_RETY* type) {
  for (const S_RETY* t = ml->ownTypes; t; t = t->next)
    if (t == type) return true;
  return false;
}

bool copyResidue(Copy& c, S_RE* src, S_ML* dml, S_RE*** tail) {
  S_RE* dst = NEW(S_RE);
  if (!dst) return false;
  *dst = *src;
  // Owned pointers are cleared before the residue joins the chain. A failure further on then
  // leaves a residue that can be deleted without touching the source's blocks.
  dst->next = nullptr;
  dst->firstAtom = dst->labelAtom = nullptr;
  dst->baseAtom = nullptr;
  dst->mm = nullptr;
  dst->tamm = nullptr;
  dst->blockBytes = 0;
  dst->linkedRes = nullptr;
  dst->extra = nullptr;
  dst->ml = dml;
  **tail = dst;
  *tail = &dst->next;
  copy_res_extra(dst, dml, src);
  // Private types belong to the source molecule, so the copy gets its own. This happens per
  // residue: two residues sharing one private type end up with two copies of it. Other types stay
  // shared by pointer.
  if (src->rety && isOwnType(src->ml, src->rety)) {
    if (settingOn("l_bug")) wrou(" copying re->ty [%s] ", src->rety->name);
    S_RETY* type = NEW(S_RETY);
    if (!type) return false;
    *type = *src->rety;
    type->description = src->rety->description ? msncpy(src->rety->description, -1) : nullptr;
    type->next = dml->ownTypes;
    dml->ownTypes = type;
    dst->rety = type;
    // Checked only after the type is linked into the molecule, so that a failed description does
    // not leave the type without an owner.
    if (src->rety->description && !type->description) return false;
  }
  dst->selMask = maskOf(src->selMask, c);
  // The residue must be entered before its atoms are copied, since linkAtoms() looks up each
  // atom's residue in these lists.
  c.fromRes.push_back(src);
  c.toRes.push_back(dst);
  return copyAtoms(c, src, dst);
}

bool copyMolecule(Copy& c, S_ML* src, S_ML*** tail) {
  S_ML* dst = cpMoleculeRecord(src, c.target, maskOf(src->selMask, c), false, tail);
  if (!dst || !cpMolSites(dst, src)) return false;
  // reTail points at the link to fill next, so residues are appended in source order without
  // searching for the end.
  S_RE** reTail = &dst->firstRes;
  for (S_RE* re = src->firstRes; re; re = re->next)
    if (!copyResidue(c, re, dst, &reTail)) return false;
  return true;
}

// The object record: the source's values, its owned data rebuilt or left
// empty.
bool copyRecord(Copy& c, const char* name, unsigned char cartesian) {
  S_OB* t = c.target;
  const S_OB* s = c.source;
  *t = *s;
  // All of these pointers would otherwise name data owned by the source, and deleting either
  // object would pull it from under the other. Only what is rebuilt below is set again.
  t->firstMol = nullptr;
  t->next = nullptr;
  t->refCount = 0;
  t->symmetry = nullptr;
  t->eqGroups = nullptr;
  t->rs = nullptr;
  t->remark = t->extText = nullptr;
  t->menu = nullptr;
  t->tableName = nullptr;
  t->storedStack = nullptr;
  t->exbl = nullptr;  // the copy's lists are built for it when needed
  t->exap = nullptr;
  t->exto = nullptr;
  t->exop = nullptr;
  t->nwtoty = nullptr;  // the copy types itself when it needs to
  t->frag = nullptr;
  t->preview = nullptr;
  t->extra = nullptr;
  t->selMask = maskOf(s->selMask, c);
  // cpObjectDataTo() takes type 0 as the sign of internal-coordinate records, so a copy made
  // without them must not keep that type.
  if (cartesian) t->type = 1;
  // At most 63 characters are taken, with the terminator set by hand because strncpy adds none to
  // a longer name. A null name keeps the source's.
  std::strncpy(t->name, name ? name : s->name, 63);
  t->name[63] = '\0';
  if (s->remark && !(t->remark = msncpy(s->remark, -1))) return false;
  if (s->extText && !(t->extText = msncpy(s->extText, -1))) return false;
  if (s->menu && !(t->menu = msncpy(s->menu, -1))) return false;
  if (s->tableName && !(t->tableName = msncpy(s->tableName, -1))) return false;
  if (s->symmetry && !(t->symmetry = cpObSy(s->symmetry))) return false;
  copy_ob_extra(t, s);
  if ((c.flags & KF_stack) && s->storedStack && !storeCompstackInOb(t, s->storedStack))
    return false;
  return true;
}

bool fill(Copy& c, S_ML* only, uint32_t mlMask, const char* name, unsigned char cartesian) {
  if (!copyRecord(c, name, cartesian)) return false;
  // The object joins the list before its molecules are copied, so on failure it is still in the
  // list and the caller has to delete it. The count is updated only at the very end.
  if (!(c.flags & KF_local)) {
    if (sh->lastObject) sh->lastObject->next = c.target;
    else sh->firstObject = c.target;
    sh->lastObject = c.target;
  }
  // The origin atom names itself, following the rule that the scratch field names the copy. Its vk
  // record must therefore exist.
  origin()->vk->scratchIndex = reinterpret_cast<intptr_t>(origin());
  // The set has to be complete before linkAtoms(), otherwise bonds between two copied molecules
  // would be dropped. When only is given, mlMask is ignored.
  for (S_ML* ml = c.source->firstMol; ml; ml = ml->next)
    if (only ? ml == only : (ml->selMask & mlMask) != 0) c.molecules.insert(ml);
  S_ML** tail = &c.target->firstMol;
  bool ok = true;
  for (S_ML* ml = c.source->firstMol; ml && ok; ml = ml->next)
    if (c.molecules.count(ml)) ok = copyMolecule(c, ml, &tail);
  // Links can be set only once every atom has its copy, and placeLabels() handles just the labels
  // that linkAtoms() left open.
  ok = ok && linkAtoms(c) && placeLabels(c);
  // Runs before the failure return, so a Cartesian source gets its links cleared in either case.
  clearScratch(c);
  if (!ok) return false;
  if (!(c.flags & KF_graphic))
    for (S_RE* re : c.toRes) std::memset(re->dsw, 0, sizeof re->dsw);
  if (c.ic && !mkhali(c.target)) return false;
  if (!(c.flags & KF_local)) countObject();
  return true;
}

}  // namespace objcopy

using namespace objcopy;

// Makes the bare molecule record and appends it through *tail, which then moves on to the new
// record's own link. The caller adds sites and residues. Returns null, with the chain unchanged,
// when there is no memory.
S_ML* cpMoleculeRecord(S_ML* src, S_OB* target, uint32_t mask, bool keepSeq, S_ML*** tail) {
  using objcopy::kDroppedMolFlags;
  S_ML* dst = NEW(S_ML);
  if (!dst) return nullptr;
  *dst = *src;
  dst->flags &= ~kDroppedMolFlags;
  // Everything the source molecule owns is cleared, so the new record starts without residues,
  // types or sites.
  dst->firstRes = nullptr;
  dst->next = nullptr;
  dst->ownTypes = nullptr;
  dst->sites = nullptr;
  dst->ob = target;
  dst->chemical = nullptr;
  dst->extraPool = nullptr;
  dst->linkG = nullptr;
  dst->bsat = nullptr;
  dst->segments = nullptr;  // names the source's residues
  dst->ribbonStarted = 0;
  dst->gfStore = nullptr;  // a snapshot stays with its molecule
  dst->mlExtra = nullptr;
  dst->gfStoreSize = dst->gfStoreAtoms = dst->gfStorePlanes = 0;
  // With keepSeq both records hold the same seq pointer; the sequence itself is not duplicated.
  if (!keepSeq) dst->seq = nullptr;
  dst->markD = 0;
  dst->extra = nullptr;
  dst->selMask = mask;
  **tail = dst;
  *tail = &dst->next;
  copy_ml_extra(dst, src);
  return dst;
}

bool cpMolSites(S_ML* dst, const S_ML* src) {
  S_SWFT* previous = nullptr;
  for (const S_SWFT* site = src->sites; site; site = site->next) {
    // previous is the end of the new chain. If a later site fails, those already made stay linked
    // to dst and go with it.
    if (!(previous = cpMolFeatures(site, previous))) return false;
    if (!dst->sites) dst->sites = previous;
  }
  return true;
}

// Null is returned both for null input and for a failed allocation, so callers test the input
// first to tell the two apart. On failure everything made so far is freed.
S_SY* cpObSy(const S_SY* symmetry) {
  if (!symmetry) return nullptr;
  S_SY* copy = NEW0(S_SY);
  if (!copy) return nullptr;
  *copy = *symmetry;
  copy->bio = nullptr;
  const S_BIOSY* bio = symmetry->bio;
  if (!bio) return copy;
  S_BIOSY* b = NEW0(S_BIOSY);
  bool ok = b != nullptr;
  if (ok) {
    copy->bio = b;
    // The extra element keeps the sizes above zero when there are no units or matrices. A matrix
    // takes 12 doubles, so 2 matrices need 25.
    b->units = NNEW0(char*, bio->nUnits + 1);
    b->values = NNEW0(int32_t, bio->nUnits + 1);
    b->matrices = NNEW0(double, 12 * bio->nMatrices + 1);
    ok = b->units && b->values && b->matrices;
  }
  for (int i = 0; ok && i < bio->nUnits; i++) {
    b->units[i] = bio->units[i] ? msncpy(bio->units[i], -1) : nullptr;
    ok = !bio->units[i] || b->units[i];
    // The count grows with the loop, so the cleanup below frees just the strings reached so far,
    // including a null one when its copy failed.
    b->nUnits = i + 1;
    b->values[i] = bio->values ? bio->values[i] : 0;
  }
  if (ok) {
    b->nMatrices = bio->nMatrices;
    if (bio->matrices && bio->nMatrices > 0)
      std::memcpy(b->matrices, bio->matrices, sizeof(double) * 12 * bio->nMatrices);
  }
  if (ok) return copy;
  if (b) {
    // The arrays may be missing too if their allocation failed; free() accepts null for those.
    for (int i = 0; b->units && i < b->nUnits; i++) free(b->units[i]);
    free(b->units);
    free(b->values);
    free(b->matrices);
    free(b);
  }
  free(copy);
  return nullptr;
}

S_SWFT* cpMolFeatures(const S_SWFT* site, S_SWFT* previous) {
  if (!site) return nullptr;
  S_SWFT* copy = NEW(S_SWFT);
  if (!copy) return nullptr;
  *copy = *site;
  copy->next = nullptr;
  copy->de = nullptr;
  if (site->de && !(copy->de = msncpy(site->de, -1))) {
    free(copy);
    return nullptr;
  }
  // The new site is linked only when it is complete, so a failure leaves the existing chain as it
  // was.
  if (previous) previous->next = copy;
  return copy;
}

bool cpObjectDataTo(S_OB* target, S_OB* source, S_ML* only, uint32_t mlMask, const char* name,
                    unsigned char cartesian, unsigned long long flags) {
  if (!target || !source || !sh || !sh->originAtoms) return false;
  // A given molecule decides the source object; the source argument then only has to be non-null.
  if (only) source = only->ob;
  Copy c;
  c.target = target;
  c.source = source;
  c.sourceIc = source->type == 0;
  c.ic = c.sourceIc && !cartesian;
  c.flags = flags;
  return fill(c, only, mlMask, name, cartesian);
}

S_OB* cpObject(S_OB* source, S_ML* only, uint32_t mlMask, const char* name,
               unsigned char cartesian, unsigned long long flags) {
  if (!source || !name) return nullptr;
  // Only 63 characters are compared, as copyRecord() keeps no more of a name. KF_table skips this
  // test but not the namesake test below.
  if (!(flags & KF_table) && std::strncmp(source->name, name, 63) == 0) {
    wrer("[2994] cannot copy object %s onto itself", source->name);
    return nullptr;
  }
  bool namesakeWasCurrent = false;
  if (S_OB* namesake = fnob(name)) {
    if (!(flags & KF_delete)) {
      wrer("[2995] object %s already exists", name);
      return nullptr;
    }
    // Has to be noted before the deletion, after which the pointer can no longer be used to tell.
    namesakeWasCurrent = sh->cuob == namesake;
    dtObject(namesake, KF_simple);
    countObject();
  }
  S_OB* copy = NEW0(S_OB);
  if (!copy) return nullptr;
  // KF_local is taken out so that the copy always joins the object list and is counted.
  if (!cpObjectDataTo(copy, source, only, mlMask, name, cartesian, flags & ~KF_local)) {
    // The half-made copy may already be in the object list, so it is deleted as an object, not
    // just freed.
    dtObject(copy, 0);
    return nullptr;
  }
  if (namesakeWasCurrent) sh->cuob = copy;
  return copy;
}

int overwriteObject(S_OB* newer, S_OB* older, unsigned long long flags) {
  if (!newer || !older) return 1;
  // The name is saved first, because the older record is gone by the time KF_name needs it.
  char oldName[sizeof older->name];
  std::memcpy(oldName, older->name, sizeof oldName);
  if (newer == older) return 1;
  S_OB* first = sh->firstObject;
  // The swap below works only for records that are not adjacent: with older directly before newer,
  // newer->next would be set to newer itself. Neighbours need no swap, since removing older leaves
  // newer in the right place.
  bool neighbours = older->next == newer || newer->next == older;
  bool newerSecond = first && first->next == newer;
  if (!neighbours && !newerSecond) {
    S_OB** toOlder = &sh->firstObject;
    while (*toOlder && *toOlder != older) toOlder = &(*toOlder)->next;
    S_OB** toNewer = &sh->firstObject;
    while (*toNewer && *toNewer != newer) toNewer = &(*toNewer)->next;
    // Nothing is swapped unless both records are in the list. A chain of older, X, newer becomes
    // newer, X, older, and after the deletion newer, X.
    if (*toOlder && *toNewer) {
      // Swap the two records' places in the chain.
      S_OB* afterOlder = older->next;
      S_OB* afterNewer = newer->next;
      *toOlder = newer;
      newer->next = afterOlder;
      *toNewer = older;
      older->next = afterNewer;
    }
  }
  dtObject(older, KF_simple);
  if (flags & KF_name) std::memcpy(newer->name, oldName, sizeof oldName);
  // The swap and the deletion can both change the end of the list, and fill() appends behind
  // lastObject, so the end is found afresh.
  S_OB* last = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) last = ob;
  sh->lastObject = last;
  countObject();
  return 1;
}

// Returns the first object whose whole name matches, case included, or null when there is none.
S_OB* ptobna(const char* name) {
  if (!name || !sh) return nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (std::strcmp(ob->name, name) == 0) return ob;
  return nullptr;
}

// The same exact match among one object's molecules; with duplicate names the first in the chain
// wins.
S_ML* ptmlna(const char* name, S_OB* object) {
  if (!name || !object) return nullptr;
  for (S_ML* ml = object->firstMol; ml; ml = ml->next)
    if (std::strcmp(ml->name, name) == 0) return ml;
  return nullptr;
}
