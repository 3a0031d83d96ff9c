// Deleting one shell variable: kmvali takes a record out of its store and
// repairs every address that pointed into the moved tail; the per-kind
// deletions free the record's contents first and apply the protection
// rules; element deletions shrink one array in place. Deleting what the
// window shows (graphics objects, maps, image and pair-distance arrays)
// also tells the display.
#include "engine/shell/vars/vardelete.h"

#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw, updateCurrentBackgroundImage
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/display_services.h"  // undsGrobLi, undsMap
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"  // PT_LABEL3D, PT_IMAGE
#include "tables/shell/shellarrays.h"

namespace {

// A running macro was called as a function: its body must not delete the
// variables of the levels that enclose it.
bool inFunctionBody() {
  int top = sh->innermostMacro;
  return top > 0 && top < VK_FLOW_LEVELS && (sh->levels[top].macroFlags & 1);
}

// Whether a word or binding of word type `wordType` may refer to a record
// of the store of kind `kind` (the variable code; 4 for macros).
bool sameKind(int wordType, int kind) {
  if (kind == WD_MACRO) return wordType == WD_MACRO;
  return wordType == kind || wordType == kind - 1;
}

// The part of a store that a removal touches: [record, end) is the removed
// record and its tail.
struct Span {
  char* record;
  char* end;
  size_t size;
  bool inTail(const void* p) const {
    const char* c = static_cast<const char*>(p);
    return c > record && c < end;
  }
};

// Removes the name-table entry that points at this very record (a name may
// also belong to records of other levels).
int dropName(char* record) {
  if (!record[0]) return 1;
  int position = fnimshob(record);
  if (position >= 0) return 1;
  for (int p = ~position; p < sh->nNames && strcmp(sh->vkshob[p].name, record) == 0; p++)
    if (sh->vkshob[p].name == record) return dtimshob(p);
  return 1;
}

// The first word of the current command's list.
S_CMWD* firstWord() {
  S_CMWD* w = sh->command;
  if (!w) return sh->wordCount && sh->wordPool ? sh->wordPool : nullptr;
  while (w->prev) w = w->prev;
  return w;
}

void unlink(S_CMWD* w) {
  if (w->prev) w->prev->next = w->next;
  if (w->next) w->next->prev = w->prev;
  if (sh->command == w) sh->command = w->next;
  if (sh->forWords == w) sh->forWords = w->next;
}

// Words of the current command: stored variables of this kind move with
// the tail; a word naming the removed record leaves the command.
void repairWords(int kind, const Span& s) {
  for (S_CMWD* w = firstWord(); w;) {
    S_CMWD* next = w->next;
    if (sameKind(w->type, kind) && w->value && !isbfcm(w->value)) {
      if (w->value == s.record)
        unlink(w);
      else if (s.inTail(w->value))
        w->value = static_cast<char*>(w->value) - s.size;
    }
    w = next;
  }
}

// Elements taken from a stored parray (pics[2]) remember it: they follow
// a moved record down and forget the removed one with its places.
void repairSources(int kind, const Span& s) {
  if (kind != WD_PARRAY) return;
  for (int i = 0; i < sh->nTmpParrays; i++) {
    S_VAPTAY* t = sh->tmpParrays[i];
    if (!t || !t->related) continue;
    if (reinterpret_cast<char*>(t->related) == s.record) {
      t->related = nullptr;
      free(t->positions);
      t->positions = nullptr;
    } else if (s.inTail(t->related)) {
      t->related = reinterpret_cast<S_VAPTAY*>(reinterpret_cast<char*>(t->related) - s.size);
    }
  }
}

// Actual parameters of the running macro calls. A binding of the removed
// record itself is dropped: giving it back at the call's end would rename
// and re-level whichever record moved into its place.
void repairBindings(int kind, const Span& s) {
  for (int i = 1; i <= sh->levelDepth && i < VK_FLOW_LEVELS; i++) {
    S_FLOWLEVEL& L = sh->levels[i];
    if ((L.kind != FLOW_MACRO_BODY && L.kind != 15) || !L.bindings) continue;
    for (int k = 0; k < L.nBindings; k++) {
      S_MAVAAK& b = L.bindings[k];
      if (!b.variable || !sameKind(b.type, kind)) continue;
      if (b.variable == s.record) {
        b.variable = nullptr;
        b.bindFlags &= ~1;
      } else if (s.inTail(b.variable)) {
        b.variable = static_cast<char*>(b.variable) - s.size;
      }
    }
  }
}

int columnCount(const S_VATB& t) { return t.tb && t.tbty ? t.nCol + t.nHeader : 0; }

// The pass over the table columns: the removed record's column is marked
// null, columns in the moved tail follow it down. The first null column of
// the kind after it, in table and column order, is answered (its table in
// *table, -1 when there is none): one variable is at most one column, and
// it is taken out after the pass. The columns of every table are walked on
// each removal (the settings tables hold many), so the walk reads each
// table's lists once and compares the kind first.
int repairColumns(int kind, const Span& s, int tail, bool debug, int* table) {
  *table = -1;
  int found = -1;
  for (int i = 0; sh->vatb && i < sh->nTables; i++) {
    S_VATB& t = sh->vatb[i];
    const int n = columnCount(t);
    void** tb = t.tb;
    const int* types = t.tbty;
    for (int c = 0; c < n; c++) {
      if (!sameKind(types[c], kind)) continue;
      if (tb[c] == s.record) {
        if (debug) wrou("marking object %d of table %s for deletion\n", c + 1, t.name);
        tb[c] = nullptr;
      } else if (tb[c] && tail > 0 && s.inTail(tb[c])) {
        if (debug) wrou("correcting pointer %d of table %s for deletion\n", c + 1, t.name);
        tb[c] = static_cast<char*>(tb[c]) - s.size;
      }
      if (!tb[c] && *table < 0) {
        *table = i;
        found = c;
      }
    }
  }
  return found;
}

// Element count of an array column; other kinds count no rows.
int rowsOf(const void* column, int type) {
  switch (type | 1) {
    case WD_IARRAY: case WD_RARRAY: case WD_SARRAY: case WD_PARRAY:
      return column ? static_cast<const S_VAIIAY*>(column)->size : 0;
  }
  return 0;
}

void takeColumnOut(S_VATB& t, int c) {
  t.flags |= VA_MODIFIED;
  bool arrayColumn = c < t.nCol;
  int n = columnCount(t);
  if (arrayColumn) t.nCol--;
  else t.nHeader--;
  memmove(t.tb + c, t.tb + c + 1, sizeof(void*) * (n - c - 1));
  memmove(t.tbty + c, t.tbty + c + 1, sizeof(int) * (n - c - 1));
  if (t.nCol == 0) {
    free(t.ms);
    t.ms = nullptr;
    t.nRow = 0;
  } else if (arrayColumn) {
    int rows = 0;
    for (int k = 0; k < t.nCol && t.tb[k]; k++) {
      int r = rowsOf(t.tb[k], t.tbty[k]);
      if (r > rows) rows = r;
    }
    t.nRow = rows;
  }
}

// Common rules of the per-kind deletions: 1 when the record may go, 0 when
// it stays (with its warning).
bool mayDelete(const S_VAANY* r, int index, int nSys) {
  if (!sh->shellTeardown && (index < nSys || (r->flags & VA_PROTECTED))) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [1093] %s: can not delete a system variable\n", r->name);
    return false;
  }
  if (inFunctionBody() && r->level <= sh->macroLevel + 1) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> skipping global variable '%s' deletion inside function\n", r->name);
    return false;
  }
  return true;
}

// Removes record index of a store whose contents were freed; the count
// drops by one.
template <class T>
int removeAt(T* store, int* count, int index, int kind) {
  if (!kmvali(&store[index], *count - 1 - index, kind, index, static_cast<int>(sizeof(T))))
    return 0;
  --*count;
  return 1;
}

bool inStore(const void* store, int count, int index) {
  return store && index >= 0 && index < count;
}

// The record of index in a store under the common rules; null when it is
// missing or must stay (*result says which).
template <class T>
T* deletable(T* store, int count, int nSys, int index, int* result) {
  *result = 0;
  if (!inStore(store, count, index)) return nullptr;
  *result = 1;
  return mayDelete(&store[index], index, nSys) ? &store[index] : nullptr;
}

void freeNull(void*& p) {
  free(p);
  p = nullptr;
}

void freeText(char*& text) {
  if (text != sh->emptyText) free(text);
  text = nullptr;
}

// The array head's blocks after the elements: the element block, the
// display extras and the link block.
template <class A>
void freeArrayHead(A* a) {
  free(a->pt);
  a->pt = nullptr;
  a->size = 0;
  freeArrayExtra(a);
  freeNull(a->link);
}

// The owned name of the file a numeric or text array was read from.
void freeSourceName(char*& name) {
  free(name);
  name = nullptr;
}

}  // namespace

int kmvali(void* record, int tail, int type, int index, int size) {
  if (tail < 0) return wrer("[1115] wrong delete command: two arguments are identical");
  char* r = static_cast<char*>(record);
  int kind = type == WD_MACRO ? WD_MACRO : (type | 1);
  Span s{r, r + static_cast<size_t>(tail + 1) * size, static_cast<size_t>(size)};
  if (!dropName(r)) return 0;
  repairWords(kind, s);
  repairBindings(kind, s);
  repairSources(kind, s);
  if (tail > 0) memmove(r, r + size, static_cast<size_t>(tail) * size);
  // The vacated last record holds nothing: a stale copy there would be seen
  // twice by the column passes and freed twice later.
  memset(s.end - size, 0, size);
  (void)index;
  int table = -1;
  const int column = repairColumns(kind, s, tail, settingOn("l_bug"), &table);
  if (table >= 0) takeColumnOut(sh->vatb[table], column);
  return 1;
}

int dtInteger(int index) {
  int result;
  if (!deletable(sh->vaii, sh->nIntegers, sh->nSysIntegers, index, &result)) return result;
  return removeAt(sh->vaii, &sh->nIntegers, index, WD_INTEGER);
}

int dtReal(int index) {
  int result;
  if (!deletable(sh->vadb, sh->nReals, sh->nSysReals, index, &result)) return result;
  return removeAt(sh->vadb, &sh->nReals, index, WD_REAL);
}

int dtLogical(int index) {
  int result;
  if (!deletable(sh->valo, sh->nLogicals, sh->nSysLogicals, index, &result)) return result;
  return removeAt(sh->valo, &sh->nLogicals, index, WD_LOGICAL);
}

int dtString(int index) {
  int result;
  S_VAST* s = deletable(sh->vast, sh->nStrings, sh->nSysStrings, index, &result);
  if (!s) return result;
  freeText(s->vu);
  free(s->aux);
  s->aux = nullptr;
  return removeAt(sh->vast, &sh->nStrings, index, WD_STRING);
}

int dtIarray(int index) {
  int result;
  S_VAIIAY* a = deletable(sh->vaiiay, sh->nIarrays, sh->nSysIarrays, index, &result);
  if (!a) return result;
  freeArrayHead(a);
  freeSourceName(a->sourceFile);
  return removeAt(sh->vaiiay, &sh->nIarrays, index, WD_IARRAY);
}

int dtRarray(int index) {
  int result;
  S_VADBAY* a = deletable(sh->vadbay, sh->nRarrays, sh->nSysRarrays, index, &result);
  if (!a) return result;
  freeArrayHead(a);
  free(a->spec);
  a->spec = nullptr;
  freeSourceName(a->sourceFile);
  return removeAt(sh->vadbay, &sh->nRarrays, index, WD_RARRAY);
}

int dtSarray(int index) {
  int result;
  S_VASTAY* a = deletable(sh->vastay, sh->nSarrays, sh->nSysSarrays, index, &result);
  if (!a) return result;
  for (int i = 0; a->pt && i < a->size; i++) freeText(a->pt[i]);
  freeArrayHead(a);
  freeSourceName(a->sourceFile);
  return removeAt(sh->vastay, &sh->nSarrays, index, WD_SARRAY);
}

int dtParray(int index) {
  int result;
  S_VAPTAY* p = deletable(sh->vaptay, sh->nParrays, sh->nSysParrays, index, &result);
  if (!p) return result;
  // An element access left index words in a collection: delete that
  // element rather than the collection.
  if (p->itemKind == PT_COLLECTION && p->pendingIndex) return dtCollectionIndex(p);
  const int kind = p->itemKind;
  freeParray(p);  // the items and the item array
  freeArrayHead(p);
  if (!removeAt(sh->vaptay, &sh->nParrays, index, WD_PARRAY)) return 0;
  // What the window showed of the array goes with it.
  if (sh->graphicsActive && kind == PT_LABEL3D) {
    compileLists(0x1000, 0);  // the pair-distance lists
    vkRedraw(1);
  } else if (sh->graphicsActive && kind == PT_IMAGE) {
    updateCurrentBackgroundImage();
    vkRedraw(1);
  }
  return 1;
}

int dtMatrix(int index) {
  int result;
  S_VAMT* m = deletable(sh->vamt, sh->nMatrices, sh->nSysMatrices, index, &result);
  if (!m) return result;
  freeMatrix(m);  // the rows and the record's own further block
  return removeAt(sh->vamt, &sh->nMatrices, index, WD_MATRIX);
}

int dtMap(int index) {
  int result;
  S_VAMP* m = deletable(sh->vamp, sh->nMaps, sh->nSysMaps, index, &result);
  if (!m) return result;
  if (sh->graphicsActive && (m->dsw[0] & 0x800)) undsMap(m);  // its list goes while the map exists
  freeMap(m);
  if (!removeAt(sh->vamp, &sh->nMaps, index, WD_MAP)) return 0;
  if (sh->currentMap && sh->currentMap >= m)
    sh->currentMap = sh->nMaps > 0 ? &sh->vamp[sh->nMaps - 1] : nullptr;
  return 1;
}

int dtTable(int index, int withObjects) {
  int result;
  S_VATB* t = deletable(sh->vatb, sh->nTables, sh->nSysTables, index, &result);
  if (!t) return result;
  if (settingOn("l_bug")) wrou(" Debug> deleting %s\n", t->name);
  freeTable(t, withObjects);
  if (!removeAt(sh->vatb, &sh->nTables, index, WD_TABLE)) return 0;
  if (sh->currentTable && sh->currentTable >= t)
    sh->currentTable = sh->nTables > 0 ? &sh->vatb[sh->nTables - 1] : nullptr;
  return 1;
}

int dtProfile(int index) {
  if (!inStore(sh->vapf, sh->nProfiles, index)) return wrer("[1105] dtProfile> vek-absurd");
  int result;
  S_VAPF* p = deletable(sh->vapf, sh->nProfiles, sh->nSysProfiles, index, &result);
  if (!p) return result;
  freeProfile(p);
  return removeAt(sh->vapf, &sh->nProfiles, index, WD_PROFILE);
}

int dtAlignment(int index) {
  if (!inStore(sh->vaal, sh->nAlignments, index)) return wrer("[1104] vek-absurd in dtAlignment");
  int result;
  S_VAAL* a = deletable(sh->vaal, sh->nAlignments, sh->nSysAlignments, index, &result);
  if (!a) return result;
  freeAlignment(a);
  if (!removeAt(sh->vaal, &sh->nAlignments, index, WD_ALIGNMENT)) return 0;
  // Profiles made from a later alignment follow it down.
  S_VAAL* end = sh->vaal + sh->nAlignments + 1;
  for (int i = 0; sh->vapf && i < sh->nProfiles; i++) {
    S_VAAL* link = static_cast<S_VAAL*>(sh->vapf[i].shared);
    if (link > a && link < end) sh->vapf[i].shared = link - 1;
  }
  return 1;
}

int dtGrobNoRedraw(int index, int* shown) {
  if (shown) *shown = 0;
  int result;
  S_VAGROB* g = deletable(sh->vagrob, sh->nGrobs, sh->nSysGrobs, index, &result);
  if (!g) return result;
  // The box drawn around objects being edited must not outlive one of them.
  if (sh->ext && sh->ext->boxOn && (g->display[0] & GROB_EDITED)) sh->ext->boxOn = 0;
  int on = 0;
  undsGrobLi(g, 0, &on);
  if (shown) *shown = on;
  freeGrob(g);
  return removeAt(sh->vagrob, &sh->nGrobs, index, WD_GROB);
}

int dtGrob(int index, int* shown) {
  int on = 0;
  const int result = dtGrobNoRedraw(index, &on);
  if (shown) *shown = on;
  if (!result || !on || !sh->graphicsActive) return result;
  // The objects after it moved down a record, and their list numbers
  // follow their index: every one is compiled again.
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) sh->vagrob[i].display[0] |= GROB_RECOMPILE;
  compileLists(0xf7fff, 0);
  vkRedraw(1);
  return result;
}

int dtSequence(int index) {
  if (!inStore(sh->vase, sh->nSequences, index)) return wrer("[1103] vek-absurd in dtSequence");
  S_VASE* s = &sh->vase[index];
  if (!s->name[0] || (s->flags & VA_PROTECTED)) return 1;
  if (!freeSequence(s)) return 0;
  if (!dropName(s->name)) return 0;
  s->name[0] = '\0';
  // The store never moves: holes stay until they fall at the end.
  while (sh->nSequences > 0 && !sh->vase[sh->nSequences - 1].name[0]) sh->nSequences--;
  return 1;
}

int dtPreference(int index) {
  if (!inStore(sh->vapref, sh->nPreferences, index)) return 0;
  if (index < sh->nSysPreferences)
    return wrer("[1099] %s: can not delete a system variable", sh->vapref[index].name);
  return removeAt(sh->vapref, &sh->nPreferences, index, WD_PREFERENCE);
}

int dtAselect(int index) {
  static const char* const kBuiltIn[3] = {"[1106] can not delete  %s", "[1107] can not delete  %s",
                                          "[1108] can not delete  %s"};
  if (index >= 0 && index < 3 && inStore(sh->vaslat, sh->nAtomSelections, index))
    return wrer(kBuiltIn[index], sh->vaslat[index].name);
  if (!inStore(sh->vaslat, sh->nAtomSelections, index)) return wrer("[1109] dtAselect> vek-absurd");
  if (settingOn("l_info")) wrou(" Info> named selection '%s' deleted\n", sh->vaslat[index].name);
  return removeAt(sh->vaslat, &sh->nAtomSelections, index, WD_ASELECTION);
}

int dtVselect(int index) {
  if (index == 0 && inStore(sh->vaslva, sh->nVarSelections, 0))
    return wrer("[1111] can not delete  %s", sh->vaslva[0].name);
  if (!inStore(sh->vaslva, sh->nVarSelections, index)) return wrer("[1110] dtVselect> vek-absurd");
  return removeAt(sh->vaslva, &sh->nVarSelections, index, WD_VSELECTION);
}

int dtMacro(int index) {
  if (!inStore(sh->macros, sh->nMacros, index)) return 0;
  return removeAt(sh->macros, &sh->nMacros, index, WD_MACRO);
}

int dtAlias(const char* name) {
  size_t n = name ? strcspn(name, " ") : 0;
  if (n == 0 || !sh->aliases || sh->nAliases <= 0)
    return wrer("[1917] what alias are you talking about?");
  for (int i = 0; i < sh->nAliases; i++) {
    S_ALIAS& a = sh->aliases[i];
    if (a.nameLength != static_cast<int>(n) || strncmp(a.name, name, n) != 0) continue;
    free(a.text);
    memmove(&a, &a + 1, sizeof(S_ALIAS) * (sh->nAliases - i - 1));
    sh->nAliases--;
    memset(&sh->aliases[sh->nAliases], 0, sizeof(S_ALIAS));
    return 1;
  }
  return wrer("[1918] can not find alias name \"%.*s\"\n", static_cast<int>(n), name);
}

namespace {

// The index of record in its store and the store's system count; false
// when it does not lie on a record of the store.
template <class T>
bool locate(const T* store, int count, int nSys, const void* record, int* index, bool* system) {
  const char* base = reinterpret_cast<const char*>(store);
  const char* r = static_cast<const char*>(record);
  if (!store || r < base) return false;
  size_t offset = static_cast<size_t>(r - base);
  if (offset % sizeof(T) || offset / sizeof(T) >= static_cast<size_t>(count)) return false;
  *index = static_cast<int>(offset / sizeof(T));
  *system = *index < nSys;
  return true;
}

}  // namespace

int dtAll(void* record, int type) {
  if (!record) return 1;
  int i = -1;
  bool system = false;
  bool found;
  int kind = type == WD_MACRO ? WD_MACRO : (type | 1);
  switch (kind) {
    case WD_INTEGER: found = locate(sh->vaii, sh->nIntegers, sh->nSysIntegers, record, &i, &system); break;
    case WD_REAL: found = locate(sh->vadb, sh->nReals, sh->nSysReals, record, &i, &system); break;
    case WD_LOGICAL: found = locate(sh->valo, sh->nLogicals, sh->nSysLogicals, record, &i, &system); break;
    case WD_STRING: found = locate(sh->vast, sh->nStrings, sh->nSysStrings, record, &i, &system); break;
    case WD_IARRAY: found = locate(sh->vaiiay, sh->nIarrays, sh->nSysIarrays, record, &i, &system); break;
    case WD_RARRAY: found = locate(sh->vadbay, sh->nRarrays, sh->nSysRarrays, record, &i, &system); break;
    case WD_SARRAY: found = locate(sh->vastay, sh->nSarrays, sh->nSysSarrays, record, &i, &system); break;
    case WD_PARRAY: found = locate(sh->vaptay, sh->nParrays, sh->nSysParrays, record, &i, &system); break;
    case WD_MATRIX: found = locate(sh->vamt, sh->nMatrices, sh->nSysMatrices, record, &i, &system); break;
    case WD_SEQUENCE: found = locate(sh->vase, sh->nSequences, sh->nSysSequences, record, &i, &system); break;
    case WD_ALIGNMENT: found = locate(sh->vaal, sh->nAlignments, sh->nSysAlignments, record, &i, &system); break;
    case WD_PROFILE: found = locate(sh->vapf, sh->nProfiles, sh->nSysProfiles, record, &i, &system); break;
    case WD_MAP: found = locate(sh->vamp, sh->nMaps, sh->nSysMaps, record, &i, &system); break;
    case WD_GROB: found = locate(sh->vagrob, sh->nGrobs, sh->nSysGrobs, record, &i, &system); break;
    case WD_TABLE: found = locate(sh->vatb, sh->nTables, sh->nSysTables, record, &i, &system); break;
    case WD_PREFERENCE: found = locate(sh->vapref, sh->nPreferences, sh->nSysPreferences, record, &i, &system); break;
    case WD_ASELECTION: found = locate(sh->vaslat, sh->nAtomSelections, sh->nSysAtomSelections, record, &i, &system); break;
    case WD_VSELECTION: found = locate(sh->vaslva, sh->nVarSelections, sh->nSysVarSelections, record, &i, &system); break;
    case WD_MACRO: found = locate(sh->macros, sh->nMacros, 0, record, &i, &system); break;
    default: return wrer("[1088] vek-absurd in dtAll");
  }
  // A record outside its store is not a variable of this kind.
  if (!found) return wrer("[1088] vek-absurd in dtAll");
  if (system && !sh->shellTeardown) return 1;
  switch (kind) {
    case WD_INTEGER: return dtInteger(i);
    case WD_REAL: return dtReal(i);
    case WD_LOGICAL: return dtLogical(i);
    case WD_STRING: return dtString(i);
    case WD_IARRAY: return dtIarray(i);
    case WD_RARRAY: return dtRarray(i);
    case WD_SARRAY: return dtSarray(i);
    case WD_PARRAY: return dtParray(i);
    case WD_MATRIX: return dtMatrix(i);
    case WD_SEQUENCE: return dtSequence(i);
    case WD_ALIGNMENT: return dtAlignment(i);
    case WD_PROFILE: return dtProfile(i);
    case WD_MAP: return dtMap(i);
    case WD_GROB: return dtGrob(i, nullptr);
    case WD_TABLE: return dtTable(i, 1);
    case WD_PREFERENCE: return dtPreference(i);
    case WD_ASELECTION: return dtAselect(i);
    case WD_VSELECTION: return dtVselect(i);
    default: return dtMacro(i);
  }
}

// ---- elements

namespace {

// Moves the elements after `element` down by one.
template <class T>
void closeGap(T* pt, int size, int element) {
  memmove(pt + element, pt + element + 1, sizeof(T) * (size - element - 1));
}

}  // namespace

int dtIarrayElement(int array, int element) {
  int result;
  S_VAIIAY* a = deletable(sh->vaiiay, sh->nIarrays, sh->nSysIarrays, array, &result);
  if (!a) return result;
  if (!a->pt || element < 0 || element >= a->size) return 1;
  closeGap(a->pt, a->size--, element);
  return 1;
}

int dtRarrayElement(int array, int element) {
  int result;
  S_VADBAY* a = deletable(sh->vadbay, sh->nRarrays, sh->nSysRarrays, array, &result);
  if (!a) return result;
  if (!a->pt || element < 0 || element >= a->size) return 1;
  if (a->spec) closeGap(a->spec, a->size, element);
  closeGap(a->pt, a->size--, element);
  return 1;
}

int dtSarrayElement(int array, int element) {
  int result;
  S_VASTAY* a = deletable(sh->vastay, sh->nSarrays, sh->nSysSarrays, array, &result);
  if (!a) return result;
  if (!a->pt || element < 0 || element >= a->size) return 1;
  freeText(a->pt[element]);
  closeGap(a->pt, a->size--, element);
  a->flags |= VA_MODIFIED;
  return 1;
}

int dtSarrayElements(int array, int count, const int* elements) {
  int result;
  S_VASTAY* a = deletable(sh->vastay, sh->nSarrays, sh->nSysSarrays, array, &result);
  if (!a) return result;
  if (count < 1 || !elements || !a->pt || count > a->size) return 1;
  for (int k = 0; k < count; k++) {
    bool inside = elements[k] >= 0 && elements[k] < a->size;
    if (!inside || (k > 0 && elements[k] <= elements[k - 1])) return 1;
  }
  int kept = 0;
  for (int i = 0, k = 0; i < a->size; i++) {
    if (k < count && elements[k] == i) {
      freeText(a->pt[i]);
      k++;
    } else {
      a->pt[kept++] = a->pt[i];
    }
  }
  a->size = kept;
  a->flags |= VA_MODIFIED;
  return 1;
}

int dtParrayElements(int array, int count, const int* elements) {
  int result;
  S_VAPTAY* p = deletable(sh->vaptay, sh->nParrays, sh->nSysParrays, array, &result);
  if (!p) return result;
  if (count < 1 || !elements) return 1;
  if (!deleteParrayItems(p, count, elements, 0)) return 0;
  p->ptFlags |= PT_ELEMENT_CHANGED;
  return 1;
}
