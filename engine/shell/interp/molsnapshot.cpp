// Molecule display snapshots for store and restore display. A snapshot is
// laid out as: the display words (planes per node) of the molecule's atoms
// along the atom chain, masked to the representation bits, then those of
// its residues, then each atom's colour bytes, then each residue's colour
// word. Restoring trusts that atoms and residues were not added or removed
// since, as the undo ring does; the counts saved bound what is written.
#include "engine/shell/interp/molsnapshot.h"

#include <cstdlib>  // for malloc, free
#include <cstring>  // for memcpy, strcmp

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"

namespace molsnapshot {

// Residue classes: 0 amino acid, 2 nucleotide (polymers); 11 takes no
// snapshot.
const int kNoSnapshotClass = 11;
// Site type bits (the low nibble of the flags) and the flag of a site
// that continues the one before it.
const unsigned kSiteTypeBits = 0xF, kSiteContinues = 0x10;

int residueClass(const S_RE* re) { return re && re->rety ? re->rety->classIndex : -1; }

bool polymer(const S_RE* re) {
  int k = residueClass(re);
  return k == 0 || k == 2;
}

int residues(const S_ML* ml) {
  int n = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) n++;
  return n;
}

S_AT* firstAtom(const S_ML* ml) {
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (re->firstAtom) return re->firstAtom;
  return nullptr;
}

int planes() {
  int top = sh->ext ? sh->ext->gfPlanesTop : 2;
  return top < 1 ? 1 : top > DS_WORDS ? DS_WORDS : top;
}

// Sets or clears the site bit in a site's word 0 and its current plane.
void showSite(S_SWFT* s, bool on) {
  const int plane = sh->ext ? sh->ext->gfPlane : 1;
  const int words[2] = {0, plane};
  for (int k : words) {
    if (k < 0 || k >= DS_WORDS) continue;
    if (on)
      s->dsw[k] |= DS_SITE;
    else
      s->dsw[k] &= ~DS_SITE;
  }
}

// The polymer residue of ordinal n (from 1), else the first polymer one.
S_RE* polymerResidue(const S_ML* ml, int n) {
  S_RE* first = nullptr;
  int k = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    if (!polymer(re)) continue;
    if (!first) first = re;
    if (++k == n) return re;
  }
  return first;
}

// The molecules of selected objects selected in slot.
template <class F>
void eachSelected(int slot, F f) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & bit) f(ml);
  }
}

void freeSnapshot(S_ML* ml) {
  free(ml->gfStore);
  ml->gfStore = nullptr;
  ml->gfStoreSize = ml->gfStoreAtoms = ml->gfStorePlanes = 0;
}

}  // namespace molsnapshot


int NatMl(const S_ML* ml) {
  S_AT* at = ml ? molsnapshot::firstAtom(ml) : nullptr;
  if (!at || !at->re || at->re->ml != ml) return 0;
  int n = 0;
  for (; at && at->re && at->re->ml == ml; at = at->next) n++;
  return n;
}

int storeMolGfKr(S_ML* ml) {
  if (!ml || !ml->firstRes || molsnapshot::residueClass(ml->firstRes) == molsnapshot::kNoSnapshotClass) return 1;
  const int p = molsnapshot::planes(), atoms = NatMl(ml), nres = molsnapshot::residues(ml);
  const size_t rowBytes = p * sizeof(uint32_t);
  const size_t need = static_cast<size_t>(nres + atoms) * rowBytes + static_cast<size_t>(UNDO_ATOM_COLORS) * atoms +
                      sizeof(uint32_t) * nres + 8;
  if (!ml->gfStore || static_cast<size_t>(ml->gfStoreSize) < need) {
    unsigned char* buffer = static_cast<unsigned char*>(malloc(need));
    if (!buffer) {
      sh->noMemory = 1;
      return wrer("can not allocate memory");
    }
    free(ml->gfStore);
    ml->gfStore = buffer;
    ml->gfStoreSize = static_cast<int>(need);
  }
  ml->gfStoreAtoms = atoms;
  ml->gfStorePlanes = p;
  unsigned char* out = ml->gfStore;
  int n = 0;
  for (S_AT* at = molsnapshot::firstAtom(ml); at && n < atoms; at = at->next, n++) {
    for (int k = 0; k < p; k++) {
      uint32_t w = at->dsw[k] & DS_ALL;
      memcpy(out, &w, sizeof w);
      out += sizeof w;
    }
  }
  for (S_RE* re = ml->firstRes; re; re = re->next, out += rowBytes) memcpy(out, re->dsw, rowBytes);
  n = 0;
  for (S_AT* at = molsnapshot::firstAtom(ml); at && n < atoms; at = at->next, n++, out += UNDO_ATOM_COLORS) saveAtomColors(at, out);
  for (S_RE* re = ml->firstRes; re; re = re->next, out += sizeof(uint32_t)) {
    uint32_t w = residueColorWord(re);
    memcpy(out, &w, sizeof w);
  }
  return 1;
}

void restoreMolGfKr(S_ML* ml) {
  if (!ml || !ml->gfStore) return;
  const int p = ml->gfStorePlanes, atoms = ml->gfStoreAtoms, nres = molsnapshot::residues(ml);
  const size_t rowBytes = p * sizeof(uint32_t);
  // Residues beyond the saved buffer (added since) are left alone.
  const size_t fixed = static_cast<size_t>(atoms) * (rowBytes + UNDO_ATOM_COLORS);
  const size_t perResidue = rowBytes + sizeof(uint32_t);
  int saved = nres;
  if (fixed + perResidue * saved > static_cast<size_t>(ml->gfStoreSize))
    saved = static_cast<int>((ml->gfStoreSize - fixed) / perResidue);
  const unsigned char* in = ml->gfStore;
  int n = 0;
  for (S_AT* at = molsnapshot::firstAtom(ml); at && n < atoms; at = at->next, n++, in += rowBytes) memcpy(at->dsw, in, rowBytes);
  in = ml->gfStore + static_cast<size_t>(atoms) * rowBytes;
  n = 0;
  for (S_RE* re = ml->firstRes; re && n < saved; re = re->next, n++, in += rowBytes) memcpy(re->dsw, in, rowBytes);
  restoreMolSite(ml);
  in = ml->gfStore + static_cast<size_t>(atoms + saved) * rowBytes;
  n = 0;
  for (S_AT* at = molsnapshot::firstAtom(ml); at && n < atoms; at = at->next, n++, in += UNDO_ATOM_COLORS) loadAtomColors(at, in);
  n = 0;
  for (S_RE* re = ml->firstRes; re && n < saved; re = re->next, n++, in += sizeof(uint32_t)) {
    uint32_t w;
    memcpy(&w, in, sizeof w);
    setResidueColors(re, w);
  }
}

void restoreMolSite(S_ML* ml) {
  if (!ml || !ml->firstRes) return;
  S_RE* first = ml->firstRes;
  const bool polymers = molsnapshot::polymer(first) || molsnapshot::polymer(first->next);
  const S_SWFT* leader = nullptr;
  bool leaderOn = false;
  for (S_SWFT* s = ml->sites; s; s = s->next) {
    if (!polymers) {
      molsnapshot::showSite(s, (first->dsw[0] & DS_SITE) != 0);
      continue;
    }
    if (leader && (s->ftclass & molsnapshot::kSiteContinues) && !strcmp(s->key, leader->key)) {
      molsnapshot::showSite(s, leaderOn);
      continue;
    }
    if (!(s->ftclass & molsnapshot::kSiteTypeBits)) continue;
    S_RE* re = molsnapshot::polymerResidue(ml, s->from);
    leaderOn = re && (re->dsw[0] & DS_SITE) != 0;
    leader = s;
    molsnapshot::showSite(s, leaderOn);
  }
}

int storeMolView(int slot, int action) {
  if (slot < 0 || slot >= VK_SLOTS) return 0;
  switch (action) {
    case cm_clear:
    case cm_delete:
      molsnapshot::eachSelected(slot, molsnapshot::freeSnapshot);
      return 1;
    case cm_restore:
      if (!settingOn("GRAPHICS.storeDisplay")) return 1;
      molsnapshot::eachSelected(slot, restoreMolGfKr);
      undoAscend();
      compileLists(DS_ALL, 0);
      vkRedraw(1);
      return 1;
    case cm_store: {
      if (!settingOn("GRAPHICS.storeDisplay")) return 1;
      int ok = 1;
      molsnapshot::eachSelected(slot, [&](S_ML* ml) { ok = storeMolGfKr(ml) && ok; });
      return ok;
    }
    default:
      return wrer("unexpected store display action: %s", action > 0 && action < VK_N_COMMANDS ? commands_[action] : "");
  }
}
