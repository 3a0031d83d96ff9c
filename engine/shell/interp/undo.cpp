// The undo ring: pushes before a change, backward and forward steps with
// the redo copies, the listing and the queries. The ring lives in the
// shell's graphics data; states that name atoms refer to them by their
// order, which is why the commands that add, remove or reorder atoms clear
// the ring first.
#include "engine/shell/interp/undo.h"

#include <cstdlib>  // for free
#include <cstring>  // for memcpy, memset
#include <string>

#include "engine/objects/model/dsbits.h"
#include "engine/objects/build/ictree.h"
#include "engine/objects/model/objgeom.h"
#include "engine/forcefield/surface/superpose.h"  // for invert_rm_34
#include "engine/objects/build/objnames.h"     // for mlst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/rigidmove.h"  // for atRotateConnected
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

double LastSuperMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace {

// The slot of as_graph, the selection the select kind saves.
const int kGraphSlot = 2;
// dsSetView's redraw option of a restored view.
const unsigned long long kRestoreRedraw = 0x8000000000000ULL;

S_UNDO_RING* ring() { return sh && sh->ext ? sh->ext->undoRing : nullptr; }

const char* word(int kind) {
  return kind > 0 && kind < VK_N_COMMANDS ? commands_[kind] : "";
}

int settingMnundo() {
  int type = WD_UNKNOWN;
  const S_VAII* v = static_cast<const S_VAII*>(fnimnaValue("mnundo", &type));
  return type == WD_INTEGER && v ? static_cast<int>(v->value) : 50;
}

void clearEntry(S_UNDO* e) {
  memset(e, 0, sizeof *e);
  e->link = -1;
}

void freeEntry(S_UNDO_RING* r, int i) {
  free(r->un[i].data);
  clearEntry(&r->un[i]);
}

// A ring of n history entries and the redo slots, every entry empty. Like
// the saved states it lives in plain heap memory: the first push often
// comes in the middle of other work.
S_UNDO_RING* makeRing(int n) {
  S_UNDO_RING* r = static_cast<S_UNDO_RING*>(calloc(1, sizeof(S_UNDO_RING)));
  S_UNDO* un = static_cast<S_UNDO*>(calloc(n + UNDO_REDO_SLOTS, sizeof(S_UNDO)));
  if (!r || !un) {
    free(r);
    free(un);
    sh->noMemory = 1;
    wrer(NOMORE_MESSAGE[4], "S_UNDO", n + UNDO_REDO_SLOTS, __FILE__, __LINE__);
    return nullptr;
  }
  r->un = un;
  for (int i = 0; i < n + UNDO_REDO_SLOTS; i++) r->un[i].link = -1;
  r->mnundo = n;
  return r;
}

void clearRing(S_UNDO_RING* r, int count) {
  r->iun = r->nun = 0;
  if (!r->pushed) return;
  for (int i = 0; i < count && i < r->mnundo + UNDO_REDO_SLOTS; i++) freeEntry(r, i);
  if (count >= r->mnundo + UNDO_REDO_SLOTS) r->pushed = 0;
}

// Slot of a kind's redo copy; -1 for kinds without one.
int redoSlot(const S_UNDO_RING* r, int kind) {
  int a = Unac(kind);
  return a < 0 ? -1 : r->mnundo + a;
}

void linkPair(S_UNDO_RING* r, int a, int b) {
  r->un[a].link = b;
  r->un[b].link = a;
}

// ---- the state of the kinds

int atomCount() {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) n++;
  return n;
}

int residueCount() {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) n++;
  return n;
}

// Calls visit(node's selection word) for every node of the selection walk:
// objects, then within each marked object its molecules, within each marked
// molecule its residues, within each marked residue its atoms. visit
// answers whether the node is marked.
template <class Visit>
int walkSelection(Visit visit) {
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    n++;
    if (!visit(&ob->selMask)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      n++;
      if (!visit(&ml->selMask)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        n++;
        if (!visit(&re->selMask)) continue;
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next) {
          n++;
          visit(&at->selMask);
        }
      }
    }
  }
  return n;
}

int selectionNodes() {
  return walkSelection([](uint32_t* mask) { return (*mask & (1u << kGraphSlot)) != 0; });
}

bool viewOf(double* frame) {
  memset(frame, 0, UNDO_FRAME * sizeof(double));
  return getView(frame) != 0;
}

// The zero-filled buffer of a saved state. The states are taken in the
// middle of other work (a selection drag, a move): plain heap memory, so
// that they never disturb the engine allocator's accounting of that work.
unsigned char* stateBuffer(size_t bytes) {
  unsigned char* p = static_cast<unsigned char*>(calloc(bytes, 1));
  if (!p) {
    sh->noMemory = 1;
    wrer("can not allocate memory");
  }
  return p;
}

// A view saved without graphics holds no matrices (its width is 0): it
// is not loaded back.
bool viewWasRead(const double* frame) { return frame[34] > 0; }

int pushSelect(S_UNDO* e) {
  e->level = sh->slotLevel[kGraphSlot];
  e->count = selectionNodes();
  if (e->count <= 0) return 1;
  e->size = (e->count + 16) / 8;
  e->data = stateBuffer(e->size);
  if (!e->data) return e->size = 0, 0;
  const uint32_t bit = 1u << kGraphSlot;
  int i = 0;
  unsigned char* bits = e->data;
  walkSelection([&](uint32_t* mask) {
    bool on = (*mask & bit) != 0;
    if (on) bits[i >> 3] |= static_cast<unsigned char>(1u << (i & 7));
    i++;
    return on;
  });
  return 1;
}

void popSelect(const S_UNDO* e) {
  sh->slotLevel[kGraphSlot] = e->level;
  zcslat(kGraphSlot);
  const uint32_t bit = 1u << kGraphSlot;
  int i = 0;
  walkSelection([&](uint32_t* mask) {
    bool on = i < e->size * 8 && e->data && (e->data[i >> 3] >> (i & 7)) & 1;
    i++;
    if (on) *mask |= bit;
    return on;
  });
  if (sh->graphicsActive) vkRedraw(1);
}

// Calls f(atom) along every object's atom chain, then g(residue) in
// object, molecule and residue order: the order of every saved state.
template <class F, class G>
void everyNode(F f, G g) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* at = obFirstAtom(ob); at; at = at->next) f(at);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) g(re);
}

// Display words per node: the planes in use (word 0 and the planes below
// the top one).
int planesInUse() {
  int top = sh->ext->gfPlanesTop;
  return top < 1 ? 1 : top > DS_WORDS ? DS_WORDS : top;
}

size_t colorBytes(int atoms, int residues) {
  return static_cast<size_t>(atoms) * UNDO_ATOM_COLORS + static_cast<size_t>(residues) * sizeof(uint32_t);
}

void writeColors(unsigned char* p) {
  everyNode(
      [&](S_AT* at) {
        saveAtomColors(at, p);
        p += UNDO_ATOM_COLORS;
      },
      [&](S_RE* re) {
        uint32_t w = residueColorWord(re);
        memcpy(p, &w, sizeof w);
        p += sizeof w;
      });
}

// The colours back to at most the saved atoms and residues.
void readColors(const S_UNDO* e, const unsigned char* p) {
  int atoms = 0, residues = 0;
  const unsigned char* residueColors = p + static_cast<size_t>(e->atoms) * UNDO_ATOM_COLORS;
  everyNode(
      [&](S_AT* at) {
        if (atoms >= e->atoms) return;
        loadAtomColors(at, p + static_cast<size_t>(atoms++) * UNDO_ATOM_COLORS);
      },
      [&](S_RE* re) {
        if (residues >= e->residues) return;
        uint32_t w;
        memcpy(&w, residueColors + sizeof w * residues++, sizeof w);
        setResidueColors(re, w);
      });
}

void redrawAll() {
  if (!sh->graphicsActive) return;
  compileLists(DS_ALL, 0);
  vkRedraw(1);
}

int pushColor(S_UNDO* e) {
  e->atoms = atomCount();
  e->residues = residueCount();
  e->oriDraw = static_cast<unsigned char>(sh->ext->oriDraw != 0);
  e->level = sh->ext->gfPlane;
  e->planes = planesInUse();
  size_t n = colorBytes(e->atoms, e->residues);
  if (n == 0) return 1;
  e->data = stateBuffer(n);
  if (!e->data) return 0;
  e->size = static_cast<int>(n);
  writeColors(e->data);
  return 1;
}

void popColor(const S_UNDO* e) {
  if (e->data) readColors(e, e->data);
  redrawAll();
}

// The graphics objects of the shell in index order.
template <class F>
void everyGrob(F f) {
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) f(&sh->vagrob[i]);
}

int grobCount() { return sh->vagrob && sh->nGrobs > 0 ? sh->nGrobs : 0; }

// The names of the connected molecules (slot 2; with superimpose also
// every molecule of a connected object), then of the connected graphics
// objects, joined by "," as the data, and LastSuperMatrix as the frame.
int pushConnect(S_UNDO* e, bool superimpose) {
  const uint32_t bit = slotBit(kGraphSlot);
  std::string names;
  auto add = [&](const char* name) {
    if (!names.empty()) names += ',';
    names += name;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if ((ml->selMask & bit) || (superimpose && (ob->selMask & bit))) add(mlst(ml));
  everyGrob([&](S_VAGROB* g) {
    if ((g->flags & GROB_CONNECTED) && g->name[0]) add(g->name);
  });
  e->data = stateBuffer(names.size() + 1);
  if (!e->data) return 0;
  memcpy(e->data, names.c_str(), names.size() + 1);
  e->size = static_cast<int>(names.size());
  LastSuperMatrix[15] = 1.0;
  memcpy(e->frame, LastSuperMatrix, 16 * sizeof(double));
  return 1;
}

// Moves the named molecules by the saved motion (its inverse going back):
// they are connected for the move and let go afterwards.
void popConnect(const S_UNDO* e, bool forward) {
  const uint32_t bit = slotBit(kGraphSlot);
  const std::string names = e->data ? std::string(reinterpret_cast<const char*>(e->data), e->size) : "";
  auto named = [&](const char* name) {
    size_t start = 0;
    while (start <= names.size()) {
      size_t end = names.find(',', start);
      if (end == std::string::npos) end = names.size();
      if (names.compare(start, end - start, name) == 0 && end - start == strlen(name)) return true;
      start = end + 1;
    }
    return false;
  };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (!names.empty() && named(mlst(ml))) ml->selMask |= bit, ob->selMask |= bit;
  everyGrob([&](S_VAGROB* g) {
    if (!names.empty() && g->name[0] && named(g->name)) g->flags |= GROB_CONNECTED;
  });
  double rm[16];
  memcpy(rm, e->frame, sizeof rm);
  if (!forward) invert_rm_34(rm);
  // The saved motion is row-major with the translation in 3, 7, 11: the
  // forward form of the connected move.
  atRotateConnected(rm, 0);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    ob->selMask &= ~bit;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) ml->selMask &= ~bit;
  }
  everyGrob([](S_VAGROB* g) { g->flags &= ~static_cast<unsigned int>(GROB_CONNECTED); });
  vxConnect = 0;
  redrawAll();
}

// Display words, planes words per node: atoms object by object along the
// atom chain, then residues in object, molecule and residue order, then
// graphics objects in index order; then the colour data.
int pushDisplay(S_UNDO* e) {
  e->atoms = atomCount();
  e->residues = residueCount();
  e->grobs = grobCount();
  e->planes = planesInUse();
  e->level = sh->ext->gfPlane;
  e->oriDraw = static_cast<unsigned char>(sh->ext->oriDraw != 0);
  viewOf(e->frame);
  const size_t words = static_cast<size_t>(e->atoms + e->residues + e->grobs) * e->planes;
  if (words == 0) return 1;
  const size_t n = words * sizeof(uint32_t) + colorBytes(e->atoms, e->residues);
  e->data = stateBuffer(n);
  if (!e->data) return 0;
  e->size = static_cast<int>(n);
  unsigned char* p = e->data;
  const size_t rowBytes = e->planes * sizeof(uint32_t);
  everyNode([&](S_AT* at) { memcpy(p, at->dsw, rowBytes), p += rowBytes; },
            [&](S_RE* re) { memcpy(p, re->dsw, rowBytes), p += rowBytes; });
  everyGrob([&](S_VAGROB* g) { memcpy(p, g->display, rowBytes), p += rowBytes; });
  writeColors(p);
  return 1;
}

void popDisplay(const S_UNDO* e) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (e->level >= 1 && e->level < DS_WORDS) g->gfPlane = static_cast<signed char>(e->level);
  if (e->planes >= 1) g->gfPlanesTop = static_cast<signed char>(e->planes);
  g->oriDraw = e->oriDraw;
  if (e->data) {
    const size_t rowBytes = e->planes * sizeof(uint32_t);
    const unsigned char* p = e->data;
    int atoms = 0, residues = 0;
    const unsigned char* residueWords = p + rowBytes * e->atoms;
    everyNode(
        [&](S_AT* at) {
          if (atoms < e->atoms) memcpy(at->dsw, p + rowBytes * atoms++, rowBytes);
        },
        [&](S_RE* re) {
          if (residues < e->residues) memcpy(re->dsw, residueWords + rowBytes * residues++, rowBytes);
        });
    const unsigned char* grobWords = residueWords + rowBytes * e->residues;
    int grobs = 0;
    everyGrob([&](S_VAGROB* g) {
      if (grobs < e->grobs) memcpy(g->display, grobWords + rowBytes * grobs++, rowBytes);
    });
    undoAscend();
    readColors(e, grobWords + rowBytes * e->grobs);
  }
  if (sh->graphicsActive) compileLists(DS_ALL, 0);
  if (viewWasRead(e->frame)) dsSetView(e->frame, nullptr, UNDO_FRAME, 0, nullptr, kRestoreRedraw);
}

// The atom kind keeps the first and second atom slot with their
// positions, the variable kind the two variable atoms with the values of
// their variables (the torsion: the variable of an atom).
void pushAtoms(S_UNDO* e, bool variable) {
  S_AT** slots = sh->ext->undoAtoms + (variable ? 2 : 0);
  e->first = slots[0];
  e->second = slots[1];
  for (int i = 0; i < 2; i++) {
    const S_AT* a = slots[i];
    if (!a) continue;
    if (variable) {
      e->values[i] = a->vk ? a->vk->torsion : 0;
    } else {
      e->values[3 * i] = a->x;
      e->values[3 * i + 1] = a->y;
      e->values[3 * i + 2] = a->z;
    }
  }
}

int popAtoms(const S_UNDO* e, bool variable) {
  S_AT** slots = sh->ext->undoAtoms + (variable ? 2 : 0);
  slots[0] = e->first;
  slots[1] = e->second;
  bool any = false;
  for (int i = 0; i < 2; i++) {
    if (!slots[i]) continue;
    any = true;
    int used = 0;
    PopAtom(slots[i], variable ? &e->values[i] : &e->values[3 * i], variable ? 5 : 4, &used);
  }
  if (any && sh->graphicsActive) redrawAll();
  return 1;
}

// ---- ring maintenance

void shiftStack(S_UNDO_RING* r, int c) {
  if (c <= 0) return;
  if (c > r->nun) c = r->nun;
  for (int i = 0; i < c; i++) {
    int k = r->un[i].link;
    if (k >= r->mnundo && r->un[k].kind) freeEntry(r, k);
    freeEntry(r, i);
  }
  int rest = r->nun - c;
  memmove(r->un, r->un + c, rest * sizeof(S_UNDO));
  for (int i = rest; i < r->nun; i++) clearEntry(&r->un[i]);
  r->iun -= c;
  r->nun -= c;
  for (int i = r->mnundo; i < r->mnundo + UNDO_REDO_SLOTS; i++)
    if (r->un[i].link >= c) r->un[i].link -= c;
}

void copyForRedo(S_UNDO_RING* r, int from, int to) {
  freeEntry(r, to);
  r->pushed = 1;
  S_UNDO& d = r->un[to];
  const S_UNDO& s = r->un[from];
  d.kind = s.kind;
  memcpy(d.frame, s.frame, sizeof d.frame);
  if (s.data && s.size > 0) {
    d.data = stateBuffer(s.size);
    if (d.data) memcpy(d.data, s.data, s.size), d.size = s.size;
  }
}

// Newest entry of kind between iun + 1 and nun - 1, 0 when none.
int nextUndo(const S_UNDO_RING* r, int kind) {
  if (r->iun >= r->nun - 1) return 0;
  for (int i = r->nun - 1; i > r->iun; i--)
    if (r->un[i].kind == kind) return i;
  return 0;
}

int push(S_UNDO_RING* r, int a) {
  const int m = r->mnundo;
  if (r->iun < r->nun) {
    for (int i = r->iun; i < r->nun; i++) {
      if (r->un[i].link >= m) freeEntry(r, r->un[i].link);
      freeEntry(r, i);
    }
    r->nun = r->iun;
  }
  int s = redoSlot(r, a);
  if (s >= 0) {
    if (r->un[s].link >= 0) r->un[r->un[s].link].link = -1;
    freeEntry(r, s);
  }
  if (r->iun > 0) {
    int f = r->un[r->iun - 1].kind;
    int h = redoSlot(r, f);
    if (f != a && h >= 0 && UndoPush(f, h)) linkPair(r, r->iun - 1, h);
  }
  if (!UndoPush(a, r->iun)) return 1;
  r->nun++;
  r->iun++;
  if (r->iun >= m - 2) shiftStack(r, m / 2);
  return 1;
}

int backward(S_UNDO_RING* r) {
  if (r->nun == 0 || r->iun == 0) return 1;
  r->iun--;
  int e = r->un[r->iun].kind;
  if (r->nun == r->iun + 1) {
    int g = redoSlot(r, e);
    if (g >= 0) {
      bool made = true;
      if (e == cm_connect || e == cm_superimpose)
        copyForRedo(r, r->iun, g);
      else
        made = UndoPush(e, g) != 0;
      if (made) linkPair(r, r->iun, g);
    }
  }
  UndoPop(r->iun, 0);
  return 1;
}

int forward(S_UNDO_RING* r) {
  if (r->iun >= r->nun) return 1;
  S_UNDO& p = r->un[r->iun];
  int k = p.link;
  if (k >= r->mnundo) {
    UndoPop(k, 1);
    if (r->nun == r->iun + 1) {
      freeEntry(r, k);
      p.link = -1;
    }
    r->iun++;
    return 1;
  }
  bool hasNext = r->iun + 1 < r->nun;
  if (hasNext && r->un[r->iun + 1].kind != p.kind) {
    int g = nextUndo(r, p.kind);
    if (g > 0) {
      UndoPop(g, 1);
      r->un[g].applied = 1;
      r->iun++;
      return 1;
    }
  }
  if (hasNext) {
    if (r->un[r->iun + 1].applied)
      r->un[r->iun + 1].applied = 0;
    else
      UndoPop(r->iun + 1, 1);
  }
  r->iun++;
  return 1;
}

int reverseKind(const S_UNDO_RING* r) {
  if (r->iun >= r->nun) return cm_none;
  const S_UNDO& p = r->un[r->iun];
  if (p.link >= r->mnundo) return r->un[p.link].kind;
  if (r->iun + 1 >= r->nun) return cm_none;
  const S_UNDO& q = r->un[r->iun + 1];
  if (q.kind != p.kind) {
    int g = nextUndo(r, p.kind);
    if (g > 0) return r->un[g].kind;
  }
  return q.applied ? cm_none : q.kind;
}

int list(const S_UNDO_RING* r) {
  wrou("\n%-6s: ", "list");
  for (int i = 0; i < r->nun; i++)
    wrou(" %2d%c %4s %2d|", i, i == r->iun ? '*' : ' ', word(r->un[i].kind), r->un[i].link);
  wrou("\n");
  return 1;
}

}  // namespace

void undoAscend() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    memset(ob->dsw, 0, sizeof ob->dsw);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      memset(ml->dsw, 0, sizeof ml->dsw);
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (int k = 0; k < DS_WORDS; k++) ml->dsw[k] |= re->dsw[k];
      for (int k = 0; k < DS_WORDS; k++) ob->dsw[k] |= ml->dsw[k];
    }
  }
}

// ---- colour bytes ----

namespace {

// The colour bytes of an atom, in the order they are saved.
unsigned char S_AT::* const kAtomColors[] = {
    &S_AT::wireColor,      &S_AT::stickColor,    &S_AT::cpkColor,      &S_AT::ballColor,
    &S_AT::surfaceColor,   &S_AT::skinColor,     &S_AT::atomLabelColor, &S_AT::varLabelColor,
    &S_AT::atomBaseColor,  &S_AT::atomSiteColor};
static_assert(sizeof kAtomColors / sizeof kAtomColors[0] == UNDO_ATOM_COLORS, "colour bytes of an atom");

}  // namespace

void saveAtomColors(const S_AT* at, unsigned char* out) {
  for (auto c : kAtomColors) *out++ = at->*c;
}

void loadAtomColors(S_AT* at, const unsigned char* in) {
  for (auto c : kAtomColors) at->*c = *in++;
}

uint32_t residueColorWord(const S_RE* re) {
  return re->resLabelColor | static_cast<uint32_t>(re->ribbonColor) << 8 | static_cast<uint32_t>(re->baseColor) << 16;
}

void setResidueColors(S_RE* re, uint32_t w) {
  re->resLabelColor = static_cast<unsigned char>(w);
  re->ribbonColor = static_cast<unsigned char>(w >> 8);
  re->baseColor = static_cast<unsigned char>(w >> 16);
}

namespace {

// Shifts the free flags of every atom of the object one place up with all
// variables free below (up), or back down.
void shiftFreeFlags(S_OB* ob, bool up) {
  for (S_AT* b = obFirstAtom(ob); b; b = b->next) {
    S_VK* v = b->vk;
    if (!v) continue;
    if (up) {
      v->tMask = v->tMask << 1 | 1u;
      v->aMask = v->aMask << 1 | 1u;
      v->bMask = v->bMask << 1 | 1u;
    } else {
      v->tMask >>= 1;
      v->aMask >>= 1;
      v->bMask >>= 1;
    }
  }
}

// The atom's bond, angle and torsion from its present position. The
// phase angles that take their torsion from this atom keep their atoms
// in place; a phase angle of its own stays relative to its master.
void variablesFromPosition(S_OB* ob, S_AT* a) {
  S_AT* c = a->vk->parent;
  S_AT* b = c && c->vk ? c->vk->parent : nullptr;
  S_AT* z = b && b->vk ? b->vk->parent : nullptr;
  if (!z) return;
  double bond = a->vk->bond, angle = a->vk->angle, torsion = a->vk->torsion + torsionBaseOf(a);
  if (!cotoad(z, b, c, a, &bond, &angle, &torsion)) return;
  a->vk->bond = bond;
  a->vk->angle = angle;
  bool master = false;
  for (S_AT* d = obFirstAtom(ob); d; d = d->next)
    if (d != a && d->vk && d->vk->tKind == 0 && d->vk->phaseBase == a) master = true;
  if (!master) {
    a->vk->torsion = torsion - torsionBaseOf(a);
    return;
  }
  const double change = torsion - a->vk->torsion;
  a->vk->torsion = torsion;
  for (S_AT* d = obFirstAtom(ob); d; d = d->next)
    if (d != a && d->vk && d->vk->tKind == 0 && d->vk->phaseBase == a) d->vk->torsion -= change;
}

}  // namespace

int PopAtom(S_AT* a, const double* v, int mode, int* count) {
  if (count) *count = 0;
  if (!a || !v || (mode != 4 && mode != 5)) return 0;
  S_OB* ob = a->re && a->re->ml ? a->re->ml->ob : nullptr;
  if (!ob || ob->type != 0 || !a->vk) {
    // Plain coordinates. A variable value has no place in them: it would
    // overwrite the position with one number and two that were never saved.
    if (mode == 5) return 1;
    a->x = v[0];
    a->y = v[1];
    a->z = v[2];
    if (count) *count = 3;
    return 1;
  }
  sh->cuob = ob;
  if (!isInteractionLists(ob)) isInteractionLists(nullptr);
  if (mode == 5) {
    if (!(a->vk->tMask & 1u)) return 1;
    a->vk->torsion = v[0];
    vkcoat();
    if (count) *count = 1;
    return 1;
  }
  shiftFreeFlags(ob, true);
  if (!vkge()) {
    shiftFreeFlags(ob, false);
    vkge();
    return 0;
  }
  vkcoat();
  a->x = v[0];
  a->y = v[1];
  a->z = v[2];
  variablesFromPosition(ob, a);
  vkcoat();
  shiftFreeFlags(ob, false);
  if (!vkge()) return 0;
  vkcoat();
  return 1;
}

S_UNDO_RING* undoRing() { return ring(); }

void undoRingFree(S_UNDO_RING* r) {
  if (!r) return;
  if (r->un) clearRing(r, r->mnundo + UNDO_REDO_SLOTS);
  free(r->un);
  free(r);
}

int Unac(int kind) {
  switch (kind) {
    case cm_background: return 0;
    case cm_view: return 1;
    case cm_display: return 2;
    case cm_color: return 3;
    case cm_connect: return 4;
    case cm_select: return 5;
    case cm_conf: return 6;
    case cm_object: return 7;
    case cm_atom: return 8;
    case cm_variable: return 9;
    case cm_superimpose: return 10;
    default: return -1;
  }
}

int UndoPush(int kind, int index) {
  S_UNDO_RING* r = ring();
  if (!r || index < 0 || index >= r->mnundo + UNDO_REDO_SLOTS) return 0;
  S_UNDO* e = &r->un[index];
  r->pushed = 1;
  if (index >= r->mnundo && e->link >= 0) r->un[e->link].link = -1;
  int link = index < r->mnundo ? e->link : -1;
  freeEntry(r, index);
  e->link = link;
  switch (kind) {
    case cm_background:
      e->level = sh->ext->backgroundIndex;
      break;
    case cm_view:
      viewOf(e->frame);
      break;
    case cm_atom:
    case cm_variable:
      pushAtoms(e, kind == cm_variable);
      break;
    case cm_select:
      if (!pushSelect(e)) return 0;
      break;
    case cm_display:
      if (!pushDisplay(e)) return 0;
      break;
    case cm_color:
      if (!pushColor(e)) return 0;
      break;
    case cm_connect:
    case cm_superimpose:
      if (!pushConnect(e, kind == cm_superimpose)) return 0;
      break;
    default:
      return wrer("can not push %s to the undo stack\n", word(kind));
  }
  e->kind = kind;
  return 1;
}

int UndoPop(int index, int forward) {
  S_UNDO_RING* r = ring();
  if (!r || index < 0 || index >= r->mnundo + UNDO_REDO_SLOTS) return 0;
  const S_UNDO* e = &r->un[index];
  switch (e->kind) {
    case cm_background:
      sh->ext->backgroundIndex = e->level;
      if (sh->graphicsActive) vkRedraw(1);
      return 1;
    case cm_view:
      if (viewWasRead(e->frame)) dsSetView(e->frame, nullptr, UNDO_FRAME, 0, nullptr, kRestoreRedraw);
      return 1;
    case cm_color:
      popColor(e);
      return 1;
    case cm_connect:
    case cm_superimpose:
      popConnect(e, forward != 0);
      return 1;
    case cm_atom:
    case cm_variable:
      return popAtoms(e, e->kind == cm_variable);
    case cm_select:
      popSelect(e);
      return 1;
    case cm_display:
      popDisplay(e);
      return 1;
    default:
      return wrer("can not pop %d %s\n", index, word(e->kind));
  }
}

namespace {

// The ring is cleared when atoms are about to change: the atom slots and
// the picked atom forget theirs.
void forgetAtoms() {
  memset(sh->ext->undoAtoms, 0, sizeof sh->ext->undoAtoms);
  sh->ext->pickedAtom = nullptr;
}

}  // namespace

int Undo(int w, int) {
  if (!sh || !sh->ext) return cm_none;
  S_UNDO_RING*& r = sh->ext->undoRing;
  if (!settingOn("l_undo")) {
    if (r) r->nun = r->iun = 0;
    // Atoms change after a clear, with the ring off too: the slots must not
    // keep atoms a later push would read.
    if (w == cm_clear) forgetAtoms();
    return cm_none;
  }
  int m = settingMnundo();
  if (m < 2) m = 2;  // smaller rings could never make room by halving
  if (r && r->mnundo != m) {
    if (settingOn("l_warn")) wrou("reinitializing the undo stack to size %d\n", m);
    undoRingFree(r);
    r = nullptr;
  }
  if (!r && !(r = makeRing(m))) return 0;
  if (r->iun < 0 || r->iun >= r->mnundo) return wrer("assertion failed: iun out of range %d", r->iun);
  switch (w) {
    case cm_clear:
      clearRing(r, r->mnundo + UNDO_REDO_SLOTS);
      forgetAtoms();
      return 1;
    case cm_redo: return forward(r);
    case cm_undo: return backward(r);
    case cm_list: return list(r);
    case cm_command: return r->iun > 0 ? r->un[r->iun - 1].kind : cm_none;
    case cm_full: return r->nun;
    case cm_number: return r->iun;
    case cm_reverse: return reverseKind(r);
    default: return push(r, w);
  }
}
