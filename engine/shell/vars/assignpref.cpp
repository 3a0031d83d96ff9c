// Assignment to a preference: the new choice, and the side effects that
// some preferences (known by their place in the store) have on the
// interrupt level, the graphics selection's level and the window.
#include "engine/shell/vars/assignpref.h"

#include <cstring>

#include "engine/objects/model/selslots.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/io/write/showparams.h"  // shPref

namespace assignpref {

// Places in the preference store of the preferences with side effects.
enum { PREF_INTERRUPT_ACTION = 18, PREF_SELECTION_LEVEL = 50, PREF_SLIDE_BUTTONS = 69 };
// Compared with the 0-based current, so this is the choice a command gives as number 6.
enum { BREAK_TO_CURRENT = 5 };

const char* firstWord(const S_VAPREF* p) { return p->nItems > 0 && p->items[0] ? p->items[0] : nullptr; }

// Two preferences match when their first words are equal; later words are not compared here, and a
// target with no first word takes any source. A preference assigned to itself succeeds before
// anything is copied.
int fromPreference(S_VAPREF* t, const S_VAPREF* v) {
  if (v == t) return 1;
  const char* a = firstWord(t);
  const char* b = firstWord(v);
  if (a && (!b || strcmp(a, b) != 0)) return wrer("[724] incompatible preferences");
  return copyVar(WD_PREFERENCE, t, v, 0);
}

int choose(S_VAPREF* t, const S_CMWD* value) {
  switch (value->type) {
    case WD_PREFCONST: return fromPreference(t, static_cast<const S_VAPREF*>(value->value));
    case WD_INTCONST:
      // Numbers count from 1 while current counts from 0: 3 is stored as 2. With no items every
      // number is refused.
      if (value->code < 1 || value->code > t->nItems)
        return wrer("[725] choice for %s is out of range [1:%d]", t->name, t->nItems);
      t->current = static_cast<int>(value->code - 1);
      return 1;
    case WD_STRCONST: {
      const S_VAST* s = static_cast<const S_VAST*>(value->value);
      const char* word = s && s->vu ? s->vu : "";
      // Tested before the word lookup, so it steps on whatever the items are called. It wraps:
      // with 3 items, current 2 becomes (2 + 1) % 3 = 0. The nItems test keeps the modulo from
      // dividing by zero.
      if (strcmp(word, "nextItem") == 0) {
        if (t->nItems > 0) t->current = (t->current + 1) % t->nItems;
        return 1;
      }
      int k = fnPrefItem(t, word);
      if (k < 0) {
        wrer("[726] illegal choice for %s. Try one of the following:", t->name);
        shPref(t);
        return 0;
      }
      t->current = k;
      return 1;
    }
    default:
      wrer("[727] choice for %s is not specified. Try one of the following:", t->name);
      shPref(t);
      return 0;
  }
}

// The place is a pointer difference, so t must be an element of sh->vapref. Runs after each
// accepted choice, even one that leaves current as it was.
void sideEffects(S_VAPREF* t) {
  long place = t - sh->vapref;
  if (place == PREF_INTERRUPT_ACTION && t->current == BREAK_TO_CURRENT) sh->interruptLevel = sh->macroLevel;
  if (place == PREF_SELECTION_LEVEL && sh->nAtomSelections > 2) {
    int slot = sh->vaslat[2].slot;  // as_graph
    if (slot > 0 && slot < 32) {
      sh->slotLevel[slot] = t->current + 1;
      a_propagate(t->current + 1, slot);
    }
  }
  if (place == PREF_SLIDE_BUTTONS) rdgfll();
  if (sh->graphicsActive && t->listMask) {
    compileLists(t->listMask, 0);
    vkRedraw(0);
  }
}

}  // namespace assignpref

int assignPreference(S_CMWD* first, const S_CMWD* value) {
  S_VAPREF* t = static_cast<S_VAPREF*>(first->value);
  if (!t || !assignpref::choose(t, value)) return 0;
  assignpref::sideEffects(t);
  // Only a choice made at macro level 0 marks the preference modified.
  if (sh->macroLevel == 0) t->flags |= VA_MODIFIED;
  first->value = t;
  return 1;
}
