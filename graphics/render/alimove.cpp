// Alignment-linked moves. The key editor edits the residue links (set on
// both residues), the Monte-Carlo moves edit tethers (a residue is linked
// when its main atom is tethered to an atom of the partner). Both share
// the walks below through a table of link operations and keep one undo
// ring each in the shell's display record.
#include "graphics/render/alimove.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/mcali.h"  // stTzAlignment
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/objloops.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/strings.h"
#include "graphics/render/dscommand_services.h"

namespace {

enum { KIND_REMOVED = 0, KIND_MADE = 1, KIND_MARKER = 2, CUT_AT = 98, STRING_SLOT = 64 };

// ---- the two forms of a link ----

struct Links {
  S_RE* (*get)(S_RE*);
  void (*unlink)(S_RE*);
  bool (*link)(S_RE*, S_RE*);
  GF_ALI_RING& ring() const;
  int index;
};

S_RE* resGet(S_RE* r) { return r->linkedRes; }
void resUnlink(S_RE* r) {
  if (S_RE* p = r->linkedRes)
    if (p->linkedRes == r) p->linkedRes = nullptr;
  r->linkedRes = nullptr;
}
bool resLink(S_RE* a, S_RE* b) {
  resUnlink(a);
  resUnlink(b);
  a->linkedRes = b;
  b->linkedRes = a;
  return true;
}

// The atom whose tether says whether a residue is linked: its label atom,
// else its CA or P, else its first atom.
S_AT* mainAtom(S_RE* r) {
  if (r->labelAtom && r->labelAtom->re == r) return r->labelAtom;
  S_AT* first = residueAtoms(r);
  for (S_AT* a = first; a && a->re == r; a = a->next)
    if (!std::strcmp(a->name, "ca") || !std::strcmp(a->name, "p")) return a;
  return first;
}
S_RE* tzGet(S_RE* r) {
  S_AT* a = mainAtom(r);
  return a && a->vk && a->vk->tetherTo ? a->vk->tetherTo->re : nullptr;
}
void tzUnlink(S_RE* r) { clearTzRes(r); }
bool tzLink(S_RE* a, S_RE* b) {
  clearTzRes(a);
  return setTzTwoRe(a, b) > 0;
}

const Links kResLinks{resGet, resUnlink, resLink, 0};
const Links kTzLinks{tzGet, tzUnlink, tzLink, 1};

GF_ALI_RING& Links::ring() const { return sh->ext->aliRing[index]; }

// ---- residue order ----

S_RE* after(S_RE* r) { return r ? r->next : nullptr; }
S_RE* before(S_RE* r) {
  if (!r) return nullptr;
  S_RE* p = nullptr;
  for (S_RE* q = r->ml->firstRes; q && q != r; q = q->next) p = q;
  return p;
}
S_RE* step(S_RE* r, int forward) { return forward ? after(r) : before(r); }

// Whether r is still a residue of this shell (rings may outlive objects).
bool liveResidue(const S_RE* r) {
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (S_ML* m = o->firstMol; m; m = m->next)
      for (S_RE* q = m->firstRes; q; q = q->next)
        if (q == r) return true;
  return false;
}

// ---- the undo ring ----

void ringClear(GF_ALI_RING& g) { g.n = g.redo = 0; }

void ringPush(GF_ALI_RING& g, int kind, S_RE* a, S_RE* b) {
  // Entries that were undone cannot be redone after a new edit.
  if (g.redo > 0) {
    int left = g.n - g.redo;
    std::memmove(g.kind, g.kind + g.redo, left);
    std::memmove(g.a, g.a + g.redo, left * sizeof *g.a);
    std::memmove(g.b, g.b + g.redo, left * sizeof *g.b);
    g.n = left;
    g.redo = 0;
  }
  // Full: drop the oldest group, so that the oldest entry is a marker.
  if (g.n >= CUT_AT) {
    int keep = 0;
    for (int i = g.n - 2; i >= 0; i--)
      if (g.kind[i] == KIND_MARKER) {
        keep = i + 1;
        break;
      }
    g.n = keep;
  }
  std::memmove(g.kind + 1, g.kind, g.n);
  std::memmove(g.a + 1, g.a, g.n * sizeof *g.a);
  std::memmove(g.b + 1, g.b, g.n * sizeof *g.b);
  g.kind[0] = static_cast<unsigned char>(kind);
  g.a[0] = a;
  g.b[0] = b;
  g.n++;
}

// ---- edits, each recorded ----

struct Edit {
  const Links& l;
  int changes = 0;
  void marker(S_RE* cursor) { ringPush(l.ring(), KIND_MARKER, cursor, nullptr); }
  void unlink(S_RE* r) {
    S_RE* p = l.get(r);
    if (!p) return;
    l.unlink(r);
    ringPush(l.ring(), KIND_REMOVED, r, p);
    changes++;
  }
  void link(S_RE* a, S_RE* b) {
    if (!l.link(a, b)) return;
    ringPush(l.ring(), KIND_MADE, a, b);
    changes++;
  }
};

S_RE*& cursor() { return sh->ext->cursorResidue; }

// The block walk of the shifts: from r0 towards the end (forward) or the
// start, each linked residue is unlinked and every residue after r0 is
// linked to p, which then steps on; it stops before a residue whose link
// does not continue the block and after the first unlinked one.
int shiftWalk(const Links& l, S_RE* r0, S_RE* p, int forward) {
  if (!l.get(r0)) return 0;
  Edit e{l};
  e.marker(r0);
  e.unlink(r0);
  for (S_RE* r = step(r0, forward); r && p; r = step(r, forward)) {
    S_RE* old = l.get(r);
    if (old && old != step(p, forward)) break;
    e.unlink(r);
    e.link(r, p);
    p = step(p, forward);
    if (!old) break;
  }
  if (S_RE* next = step(r0, forward)) cursor() = next;
  return e.changes > 0;
}

int shift(const Links& l, int forward, int closeGap) {
  S_RE* r0 = cursor();
  if (!closeGap) return l.get(r0) ? shiftWalk(l, r0, l.get(r0), forward) : 0;
  // The nearest linked residue at or behind the cursor gives the start.
  S_RE* q = r0;
  while (q && !l.get(q)) q = step(q, !forward);
  if (!q) return 0;
  S_RE* p = step(l.get(q), forward);
  return p ? shiftWalk(l, r0, p, forward) : 0;
}

int removeLink(const Links& l) {
  S_RE* c = cursor();
  int changed = 0;
  if (l.get(c)) {
    Edit e{l};
    e.marker(c);
    e.unlink(c);
    changed = 1;
  }
  if (c->next) cursor() = c->next;
  return changed;
}

// The residue of a's molecule that is linked to b, or null.
S_RE* holderOf(const Links& l, S_RE* a, S_RE* b) {
  for (S_RE* r = a->ml->firstRes; r; r = r->next)
    if (l.get(r) == b) return r;
  return nullptr;
}

int insertLink(const Links& l) {
  S_RE* c = cursor();
  S_RE *a = nullptr, *b = nullptr, *moveTo = nullptr;
  if (S_RE* p = l.get(c)) {
    // A neighbour takes the link after the cursor's partner, else before.
    if (after(c) && after(p)) a = after(c), b = after(p);
    else if (before(c) && before(p)) a = before(c), b = before(p);
    moveTo = a;
  } else {
    S_RE *x = before(c), *y = after(c);
    if (x && l.get(x) && after(l.get(x))) a = c, b = after(l.get(x)), moveTo = after(c);
    else if (y && l.get(y) && before(l.get(y))) a = c, b = before(l.get(y)), moveTo = before(c);
  }
  if (!a || l.get(a) == b) return 0;
  Edit e{l};
  e.marker(c);
  if (S_RE* h = holderOf(l, a, b)) e.unlink(h);
  e.unlink(a);
  e.link(a, b);
  if (moveTo) cursor() = moveTo;
  return e.changes > 0;
}

// Undoes the newest group not yet undone; its marker's residue becomes
// the cursor.
int undo(const Links& l) {
  GF_ALI_RING& g = l.ring();
  if (g.redo >= g.n) return 0;
  int i = g.redo;
  while (i < g.n) {
    const int k = g.kind[i];
    S_RE *a = g.a[i], *b = g.b[i];
    i++;
    if (k == KIND_MARKER) {
      if (liveResidue(a)) cursor() = a;
      break;
    }
    if (!liveResidue(a) || (b && !liveResidue(b))) continue;
    if (k == KIND_MADE) l.unlink(a);
    else l.link(a, b);
  }
  g.redo = i;
  return 1;
}

// Repeats the oldest undone group up to the next marker.
int redo(const Links& l) {
  GF_ALI_RING& g = l.ring();
  if (g.redo <= 0) return 0;
  int i = g.redo - 2;
  for (; i >= 0 && g.kind[i] != KIND_MARKER; i--) {
    S_RE *a = g.a[i], *b = g.b[i];
    if (!liveResidue(a) || !liveResidue(b)) continue;
    if (g.kind[i] == KIND_REMOVED) l.unlink(a);
    else l.link(a, b);
  }
  g.redo = i + 1;
  if (i >= 0 && liveResidue(g.a[i])) cursor() = g.a[i];
  return 1;
}

bool hasPartner(const S_RE* c) {
  for (S_RE* r = c->ml->firstRes; r; r = r->next)
    if (r->linkedRes) return true;
  return false;
}

// ---- cursor moves and the alignment string ----

bool displayed(S_RE* r) {
  if (r->dsw[0] & DS_RES_OWN & ~static_cast<uint32_t>(DS_SKIN_BUILT)) return true;
  S_AT* a = mainAtom(r);
  return a && a->dsw[0];
}

// Every residue of the shell in object, molecule and residue order.
template <class F>
S_RE* findResidue(F want) {
  for (S_OB* o = sh->firstObject; o; o = o->next)
    for (S_ML* m = o->firstMol; m; m = m->next)
      for (S_RE* r = m->firstRes; r; r = r->next)
        if (want(r)) return r;
  return nullptr;
}

void moveCursor(int forward) {
  S_RE* c = cursor();
  if (forward) {
    bool past = false;
    S_RE* next = findResidue([&](S_RE* r) {
      if (r == c) return past = true, false;
      return past && displayed(r);
    });
    cursor() = next ? next : findResidue(displayed);
  } else {
    S_RE* last = nullptr;
    findResidue([&](S_RE* r) {
      if (r == c) return true;
      if (displayed(r)) last = r;
      return false;
    });
    cursor() = last;
  }
}

void hideString(GF_WINDOW_DATA_EXT* g) {
  for (int i = 0; i < 8; i++)
    if (g->gfPlanesOn & (1u << i)) g->strings[STRING_SLOT].dsw[i] &= ~1u;
}

void refresh(int edited) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  compileLists(0x840, 0);
  if (settingChoice("ribbonColorStyle", 1) > 1) {
    krRibbon(0, nullptr, 0x4000000);
    return;
  }
  S_STLA& s = g->strings[STRING_SLOT];
  const char* window = g->aliStringOn && cursor() && hasPartner(cursor()) ? stTzAlignment(edited) : nullptr;
  const std::string text = window ? window : "";
  if (!text.empty()) {
    if (char* copy = msncpy(text.c_str(), -1)) {
      free(s.text);
      s.text = copy;
      mkStringList(STRING_SLOT);
      s.dsw[0] |= 1;
      s.dsw[g->gfPlane & 7] |= 1;
      vkRedraw(1);
      return;
    }
  }
  hideString(g);
  vkRedraw(0);
}

}  // namespace

void tagMove(int code, int ctrl, int shift_) {
  if (!sh || !sh->ext || !sh->firstObject) return;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (code == ALI_STRING_ON || code == ALI_STRING_OFF) {
    if (code == ALI_STRING_ON) {
      if (!g->aliStringOn && !(g->strings[STRING_SLOT].dsw[0] & 1))
        g->strings[STRING_SLOT].y = static_cast<float>(yGoodPosOfAliStr());
      g->aliStringOn = 1;
    } else {
      g->aliStringOn = 0;
      hideString(g);
    }
    refresh(0);
    return;
  }
  if ((code == ALI_KEY_DELETE || code == ALI_KEY_INSERT) && !cursor()) return;
  if (!cursor()) {
    ringClear(kResLinks.ring());
    S_ML* m = sh->cuob ? sh->cuob->firstMol : nullptr;
    cursor() = m ? m->firstRes : nullptr;
    if (!cursor()) return;
  }
  int edited = 1;
  const bool linked = hasPartner(cursor());
  switch (code) {
    case ALI_KEY_LEFT:
    case ALI_KEY_RIGHT:
      if (!ctrl) {
        moveCursor(code == ALI_KEY_RIGHT);
        edited = 0;
      } else if (linked) {
        shift(kResLinks, code == ALI_KEY_RIGHT, shift_);
      }
      break;
    case ALI_KEY_DELETE:
      if (linked) removeLink(kResLinks);
      break;
    case ALI_KEY_INSERT:
      if (linked) insertLink(kResLinks);
      break;
    case ALI_KEY_PAGE_UP: undo(kResLinks); break;
    case ALI_KEY_PAGE_DOWN: redo(kResLinks); break;
    default: return;
  }
  refresh(edited);
}

int mcAliMoveTz(int code) {
  // Tethers are atoms' internal-coordinate records: plain objects only.
  if (!sh || !sh->ext || !cursor() || cursor()->ml->ob->type != 0) return 0;
  switch (code) {
    case 1: return shift(kTzLinks, 0, 0);
    case 2: return shift(kTzLinks, 1, 0);
    case 3: return removeLink(kTzLinks);
    case 4: return insertLink(kTzLinks);
    case 5: return undo(kTzLinks);
    default: return 0;
  }
}
