// The display state of pair-distance sets: one pair's display bits changed
// by the display and undisplay commands, and the pairs shown or hidden
// with their atoms. A pair hidden by the user (APB_UNDISPLAYED) stays
// hidden when its atoms are shown; one hidden with its atoms comes back.
#include "engine/objects/model/pairdist.h"

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/vkshell.h"

namespace pairshow {

// Representations of an atom other than hydrogen bonds, any representation,
// and those a pair follows (wire, stick, CPK, ball).
const unsigned int kShownButHbond = 0x7BFF;
const unsigned int kShownAny = 0x7FFF;
const unsigned int kFollowed = 0xF;

int currentPlane() {
  int p = sh && sh->ext ? sh->ext->gfPlane : 1;
  return p >= 1 && p < PAIRDIST_PLANE_WORDS ? p : 1;
}

// Word 0 and the current plane's word become w.
void showWords(AtomPair& p, unsigned int w) {
  if (p.planeMasks.size() < PAIRDIST_PLANE_WORDS) p.planeMasks.resize(PAIRDIST_PLANE_WORDS, 0u);
  p.planeMasks.r(0) = w;
  p.planeMasks.r(currentPlane()) = w;
}

}  // namespace pairshow

void AtomPair::updateGf(unsigned int bits, bool display, bool only) {
  if (bits == 0) {
    setDisplayedByUser(display);
    return;
  }
  if (display) {
    gfMask = only ? bits : gfMask | bits;
  } else if (bits == gfMask) {
    setDisplayedByUser(false);  // keeps its bits for the next plain display
    return;
  } else {
    gfMask &= ~bits;
  }
  if (gfMask == 0) {
    setDisplayedByUser(false);
    return;
  }
  pairshow::showWords(*this, gfMask);
  flags &= ~APB_UNDISPLAYED;
}

void VekPairDist::displaySyncWith_i(int slot, unsigned int selMask) {
  buildCache();
  pairs.unlink();
  for (int i = 0; i < pairs.size(); i++) {
    AtomPair& p = pairs.r(i);
    bool touched = false, allShown = true;
    for (const AtomDescr& d : p.atoms) {
      if (d.obIndex < 0) continue;
      const S_AT* a = d.atom;
      // A hydrogen shown only by its hydrogen bond stands for its heavy atom.
      if (a && type == ADIST_HBOND && a->name[0] == 'h' && !(a->dsw[0] & pairshow::kShownButHbond) && a->nb &&
          a->nb[0] && (a->nb[0]->dsw[0] & pairshow::kShownAny))
        a = a->nb[0];
      if (!a) {
        allShown = false;
        continue;
      }
      if ((slot == -1 || slot == d.obIndex) && (selMask == 0 || (d.atom->selMask & selMask))) touched = true;
      if (!(a->dsw[0] & pairshow::kFollowed)) allShown = false;
    }
    if (!touched || (allShown && (p.flags & APB_UNDISPLAYED))) continue;
    pairshow::showWords(p, allShown ? p.gfMask : 0);
  }
}

bool VekPairDist::displaySyncWith(const S_OB* object, unsigned int selMask) {
  const int slot = findObject(object);
  if (slot < 0 || !matchObSizes(object, slot)) return false;
  displaySyncWith_i(slot, selMask);
  return true;
}
