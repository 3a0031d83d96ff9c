// The delete command's named words: each remaining word deleted by its
// kind when its class was given (every default class without class
// keywords), array and parray elements, the selected rows of a table, the
// members of an alignment, and deletion by name pattern with the
// confirmation question of interactive use.
#include <algorithm>
#include <cstring>
#include <vector>

#include "chem/shell/chemlabels.h"  // vkDeleteLabelChemical
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delete.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/vars/assigntable.h"  // kmTable
#include "engine/shell/vars/varfree.h"  // dtSeqsFromAlignment
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/shellarrays.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/wildcard.h"

namespace delnamed {

using delcmd::given;
using delcmd::has;

S_CMWD* firstWord() { return sh->command ? sh->command->next : nullptr; }

// The next word after w of one of the types, taken out of the line.
S_CMWD* takeNext(S_CMWD* w, int type, int type2) {
  for (S_CMWD* n = w->next; n; n = n->next) {
    if (n->type == type || n->type == type2) {
      unlinkWord(n);
      return n;
    }
  }
  return nullptr;
}

// Element numbers (from 1) named after an array word with variable.
std::vector<int> elementList(S_CMWD* w) {
  std::vector<int> list;
  if (S_CMWD* a = takeNext(w, WD_IARRAY, WD_IARRAYCONST)) {
    const S_VAIIAY* ia = static_cast<const S_VAIIAY*>(a->value);
    for (int i = 0; ia && i < ia->size; i++) list.push_back(ia->pt[i]);
  } else if (S_CMWD* n = takeNext(w, WD_INTEGER, WD_INTCONST)) {
    list.push_back(n->type == WD_INTEGER ? static_cast<int>(static_cast<const S_VAII*>(n->value)->value)
                                         : static_cast<int>(n->code));
  } else {
    list.push_back(0);
  }
  return list;
}

// A column of a table cannot lose single elements.
bool refusedColumn(const char* name, const char* form) {
  int column = -1;
  int table = vkfntbel(name, &column);
  if (table < 0 || column < 0) return false;
  wrer(form, name, sh->vatb[table].name);
  return true;
}

int arrayWord(S_CMWD* w, int index, int klass, int (*dt)(int)) {
  if (has(klass)) return dt(index);
  if (!has(cm_variable)) return 1;
  const char* name = static_cast<const S_VAANY*>(w->value)->name;
  if (refusedColumn(name, "can not delete an element from a table column '%s'. Use: delete %s[<index>]"))
    return 0;
  std::vector<int> list = elementList(w);
  int n = static_cast<int>(list.size());
  switch (w->type | 1) {
    case WD_IARRAY: return deleteIarrayItems(&sh->vaiiay[index], n, list.data(), 1) ? 1 : 0;
    case WD_RARRAY: return deleteRarrayItems(&sh->vadbay[index], n, list.data(), 1) ? 1 : 0;
    default: return deleteSarrayItems(&sh->vastay[index], n, list.data(), 1) ? 1 : 0;
  }
}

// The elements that an index after a parray word names (from 1).
int dtPendingElements(S_VAPTAY* p, int index) {
  std::vector<int> list;
  const S_CMWD* w = p->pendingIndex;
  if (w->type == WD_INTCONST) list.push_back(static_cast<int>(w->code) - 1);
  else if (w->type == WD_INTEGER) list.push_back(static_cast<int>(static_cast<const S_VAII*>(w->value)->value) - 1);
  else if (w->type == WD_IARRAY || w->type == WD_IARRAYCONST) {
    const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
    for (int i = 0; a && i < a->size; i++) list.push_back(a->pt[i] - 1);
  }
  p->pendingIndex = nullptr;
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return dtParrayElements(index, static_cast<int>(list.size()), list.data());
}

int parrayWord(S_CMWD* w) {
  S_VAPTAY* p = static_cast<S_VAPTAY*>(w->value);
  int index = p ? static_cast<int>(p - sh->vaptay) : -1;
  bool stored = p && index >= 0 && index < sh->nParrays;
  if (has(cm_parray)) {
    if (given.selection) return p && p->itemKind == 16 ? vkDeletePairDist(p, -1, 0, nullptr, PAIRDELETE_MARKED | PAIRDELETE_VARIABLE) : 1;
    if (p && p->pendingIndex && stored) return dtPendingElements(p, index);
    return stored ? dtParray(index) : 1;
  }
  if (has(cm_variable) && stored) {
    S_CMWD* ia = takeNext(w, WD_IARRAY, WD_IARRAYCONST);
    if (p->itemKind == 16 && ia) {
      const S_VAIIAY* numbers = static_cast<const S_VAIIAY*>(ia->value);
      return vkDeletePairDist(p, 0, numbers ? numbers->size : 0, numbers ? numbers->pt : nullptr, 0);
    }
    if (refusedColumn(p->name, "can not delete an element from a table column '%s'. Use: delete %s[%d]"))
      return 0;
    std::vector<int> list = elementList(w);
    int element = list.empty() ? 0 : list[0] - 1;
    return dtParrayElements(index, 1, &element);
  }
  if (has(cm_label) && p && p->itemKind == 1) return vkDeleteLabelChemical(p, given.all ? 4 : 0);
  return 1;
}

// Whether the row selection of a table word is the plain table (row mask
// 0) with every row in it.
bool allRowsSelected(const S_VATB* t, long rowMask) {
  if (rowMask != 0) return false;
  for (int i = 0; t->ms && i < t->nRow; i++)
    if (!(t->ms[i] & 1)) return false;
  return true;
}

// The rows of a table word's row selection leave the table; the others
// keep their order. The selection bit is turned over on every row so that
// the rows to keep carry it; a refused compaction turns it back and leaves
// the table as it was.
int deleteRows(S_VATB* t, long rowMask) {
  const int bit = 1 << (((rowMask % 32) + 32) % 32);
  const int n = t->ms ? t->nRow : 0;
  for (int i = 0; i < n; i++) t->ms[i] ^= bit;
  if (kmTable(t, bit)) return 1;
  for (int i = 0; i < n; i++) t->ms[i] ^= bit;
  return 0;
}

// delete <ali> only <seq> ... or delete <ali> selection: the sequence words
// right after the alignment word, at most as many as the alignment has
// members, or the selected sequences, leave the alignment; the sequences
// themselves stay.
int alignmentMembers(S_CMWD* w, int index) {
  std::vector<S_VASE*> list;
  int ok = 1;
  if (given.only) {
    const int members = sh->vaal[index].nseq;
    while (w->next && (w->next->type == WD_SEQUENCE || w->next->type == WD_SEQCONST)) {
      S_CMWD* s = w->next;
      unlinkWord(s);
      if (static_cast<int>(list.size()) < members) list.push_back(static_cast<S_VASE*>(s->value));
      else ok = wrer("too many sequences");
    }
  }
  if (!ok) return 0;
  if (list.empty()) return dtSeqsFromAlignment(index, nullptr, given.selection);
  list.push_back(nullptr);
  return dtSeqsFromAlignment(index, list.data(), 0);
}

const char* wordName(const S_CMWD* w) {
  if (w->type == WD_UNKNOWN) return w->value ? static_cast<const char*>(w->value) : "";
  return w->value ? static_cast<const S_VAANY*>(w->value)->name : "";
}

int oneWord(S_CMWD* w) {
  int index = -1;
  int kind = delcmd::storedKind(w, &index);
  switch (kind) {
    case WD_MACRO: return has(cm_macro) ? dtMacro(static_cast<int>(w->code)) : 1;
    case WD_INTCONST: return has(cm_label) ? markStringLabel(static_cast<int>(w->code)) : 1;
    case WD_INTEGER:
      if (has(cm_label)) return markStringLabel(static_cast<int>(sh->vaii[index].value));
      return has(cm_integer) ? dtInteger(index) : 1;
    case WD_REAL: return has(cm_real) ? dtReal(index) : 1;
    case WD_LOGICAL: return has(cm_logical) ? dtLogical(index) : 1;
    case WD_MATRIX: return has(cm_matrix) ? dtMatrix(index) : 1;
    case WD_PROFILE: return has(cm_profile) ? dtProfile(index) : 1;
    case WD_PREFERENCE: return has(cm_preference) ? dtPreference(index) : 1;
    case WD_STRCONST: return pn_delete(static_cast<const S_VAST*>(w->value)->vu);
    case WD_STRING: return has(cm_string) ? dtString(index) : 1;
    case WD_IARRAY: return arrayWord(w, index, cm_iarray, dtIarray);
    case WD_RARRAY: return arrayWord(w, index, cm_rarray, dtRarray);
    case WD_SARRAY: return arrayWord(w, index, cm_sarray, dtSarray);
    case WD_SEQUENCE: return dtSequence(index);
    case WD_ALIGNMENT:
      if (given.only || given.selection) return alignmentMembers(w, index);
      return dtAlignment(index);
    case WD_MAP: return dtMap(index);
    case WD_GROB: return dtGrob(index, nullptr);
    case WD_TABLE:
      if (!has(cm_table)) return wrer("[1086] can not delete nonexisting  %s  ", wordName(w));
      if (allRowsSelected(&sh->vatb[index], w->code)) return dtTable(index, 1);
      return deleteRows(&sh->vatb[index], w->code);
    case WD_UNKNOWN: return wrer("[1086] can not delete nonexisting  %s  ", wordName(w));
    case WD_ASELECTION: return dtAselect(index);
    case WD_ASELCONST:
      return wrer(" illegal deletion: in such context/order vek can only delete named user selections. "
                  "Use delete a_<obj>. or a_<obj.mol> to delete objects of molecules");
    case WD_VSELECTION: return dtVselect(index);
    case WD_PARRAY:
    case WD_PARRAYCONST: return parrayWord(w);
    default: return wrer("[1087] vek-absurd");
  }
}

// One class of the pattern deletion: its header, its records and their
// deletion by index.
struct PatternClass {
  int keyword;
  const char* header;
  int* count;
  int bottom;
  const void* records;
  size_t size;
  int (*dt)(int);
  bool arrays;     // only arrays that hold an element
  bool nonEmpty;   // only records with a name
};

bool grobsShown = false;

int dtGrobQuiet(int index) {
  int shown = 0;
  int r = dtGrobNoRedraw(index, &shown);
  if (shown) grobsShown = true;
  return r;
}

bool hasElements(const void* record) { return static_cast<const S_VAAY*>(record)->size > 0; }

}  // namespace delnamed

int delcmd::deleteNamed() {
  int ok = 1;
  for (S_CMWD* w = delnamed::firstWord(); w; w = w->next) ok &= delnamed::oneWord(w) ? 1 : 0;
  if (has(cm_label)) ok &= dtMarkedStringLabel(0);
  return ok;
}

int pn_delete(const char* pattern) {
  using delnamed::PatternClass;
  using delnamed::dtGrobQuiet;
  using delnamed::grobsShown;
  using delnamed::hasElements;
  if (!pattern) return 1;
  grobsShown = false;
  const PatternClass classes[] = {
      {cm_integer, "--------------- integers --------------\n", &sh->nIntegers, sh->nSysIntegers, sh->vaii, sizeof *sh->vaii, dtInteger, false, false},
      {cm_real, "---------------- reals ----------------\n", &sh->nReals, sh->nSysReals, sh->vadb, sizeof *sh->vadb, dtReal, false, false},
      {cm_logical, "--------------- logicals --------------\n", &sh->nLogicals, sh->nSysLogicals, sh->valo, sizeof *sh->valo, dtLogical, false, false},
      {cm_string, "--------------- strings ---------------\n", &sh->nStrings, sh->nSysStrings, sh->vast, sizeof *sh->vast, dtString, false, false},
      {cm_iarray, "--------------- iarrays ---------------\n", &sh->nIarrays, sh->nSysIarrays, sh->vaiiay, sizeof *sh->vaiiay, dtIarray, true, false},
      {cm_rarray, "--------------- rarrays ---------------\n", &sh->nRarrays, sh->nSysRarrays, sh->vadbay, sizeof *sh->vadbay, dtRarray, true, false},
      {cm_sarray, "--------------- sarrays ---------------\n", &sh->nSarrays, sh->nSysSarrays, sh->vastay, sizeof *sh->vastay, dtSarray, true, false},
      {cm_parray, "--------------- parrays ---------------\n", &sh->nParrays, sh->nSysParrays, sh->vaptay, sizeof *sh->vaptay, dtParray, true, false},
      {cm_matrix, "--------------- matrices --------------\n", &sh->nMatrices, sh->nSysMatrices, sh->vamt, sizeof *sh->vamt, dtMatrix, false, false},
      {cm_preference, "------------- preferences -------------\n", &sh->nPreferences, sh->nSysPreferences, sh->vapref, sizeof *sh->vapref, dtPreference, false, false},
      {cm_sequence, "-------------- sequences --------------\n", &sh->nSequences, 0, sh->vase, sizeof *sh->vase, dtSequence, false, true},
      {cm_alignment, "---- alignments and sequence groups ---\n", &sh->nAlignments, 0, sh->vaal, sizeof *sh->vaal, dtAlignment, false, false},
      {cm_profile, "--------------- profiles --------------\n", &sh->nProfiles, 0, sh->vapf, sizeof *sh->vapf, dtProfile, false, false},
      {cm_map, "----------------- maps ----------------\n", &sh->nMaps, 0, sh->vamp, sizeof *sh->vamp, dtMap, false, false},
      {cm_grob, "------- grobs (graphic objects) -------\n", &sh->nGrobs, 0, sh->vagrob, sizeof *sh->vagrob, dtGrobQuiet, false, false},
      {cm_aselection, "------------- aselections -------------\n", &sh->nAtomSelections, sh->nSysAtomSelections, sh->vaslat, sizeof *sh->vaslat, dtAselect, false, false},
      {cm_vselection, "------------- vselections -------------\n", &sh->nVarSelections, sh->nSysVarSelections, sh->vaslva, sizeof *sh->vaslva, dtVselect, false, false},
  };
  bool asking = settingOn("l_confirm") && sh->keyboardInput;
  int ok = 1, deleted = 0;
  unsigned char reset = 1;
  bool quit = false;
  for (const PatternClass& c : classes) {
    if (quit) break;
    if (!delcmd::has(c.keyword) || !c.records) continue;
    bool headed = false, allOfClass = false;
    for (int i = c.bottom; i < *c.count && !quit;) {
      const S_VAANY* r = reinterpret_cast<const S_VAANY*>(static_cast<const char*>(c.records) + c.size * static_cast<size_t>(i));
      if ((c.nonEmpty && !r->name[0]) || (c.arrays && !hasElements(r)) || !pn_new_match(pattern, r->name)) {
        i++;
        continue;
      }
      if (asking && !allOfClass) {
        if (!headed) wrou("%s", c.header);
        headed = true;
        int answer = dtConfirm(r->name, &reset);
        if (answer == 'Q') {
          quit = true;
          break;
        }
        if (answer == 'A') allOfClass = true;
        if (!answer) {
          i++;
          continue;
        }
      }
      char name[VA_NAME_SIZE];
      std::memcpy(name, r->name, sizeof name);
      ok &= c.dt(i) ? 1 : 0;
      deleted++;
      // The index is visited again: the store moved down over the deleted
      // record (a sequence slot stays, emptied). A refused record stays.
      const S_VAANY* now = reinterpret_cast<const S_VAANY*>(static_cast<const char*>(c.records) + c.size * static_cast<size_t>(i));
      if (i < *c.count && std::strcmp(now->name, name) == 0) i++;
    }
  }
  if (grobsShown && sh->graphicsActive) {
    compileLists(0xf7fff, 0);
    vkRedraw(0);
  }
  if (deleted > 0) {
    if (settingOn("l_warn")) wrwarn("  %d vek-object%s deleted\n", deleted, deleted == 1 ? "" : "s");
  } else if (settingOn("l_info")) {
    wrou(" Info> no eligible vek-objects found\n");
  }
  return ok;
}
