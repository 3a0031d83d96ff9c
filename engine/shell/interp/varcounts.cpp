// Counts of user variables, tables assembled for sorted output, s_out, and
// the symmetry and distance-matrix checks.
#include "engine/shell/interp/varcounts.h"

#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/cmwords.h"  // KF_mute
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace varcounts {

// Counts the user records [first, end) of a store by their flags.
template <class T, class Keep>
int countUsers(const T* store, int first, int end, unsigned int mask, unsigned int excluded, Keep keep) {
  // The count starts at first, which callers set to the system count of the store, so the leading
  // system records are skipped. A null store or first >= end gives 0.
  int n = 0;
  for (int i = first; store && i < end; i++) {
    const T& r = store[i];
    // One shared bit is enough: mask 0x3 accepts flags 0x2. A mask of 0 switches the test off
    // instead of rejecting every record.
    if (mask && !(r.flags & mask)) continue;
    if (excluded && (r.flags & excluded)) continue;
    if (keep(r)) n++;
  }
  return n;
}

template <class T>
int countAll(const T* store, int first, int end, unsigned int mask, unsigned int excluded) {
  return countUsers(store, first, end, mask, excluded, [](const T&) { return true; });
}

const unsigned int kTableHidden = 0x1 | 0x2000;  // system and HTML-view tables
// Bit 52 lies above a 32-bit word, so it exists only in the 64-bit flags argument of mkSortTable,
// which turns it into 0x1 on the table.
const unsigned long long kSystemFlag = 1ULL << 52;

// Looks s_out up by name on each call and checks the type before the cast; a name that is not a
// string gives null.
S_VAST* sout() {
  int type = WD_UNKNOWN;
  void* r = fnimnaValue("s_out", &type);
  return type == WD_STRING ? static_cast<S_VAST*>(r) : nullptr;
}

// Compares pointers, not contents: the shared empty text must never be freed or reallocated, while
// a private copy that happens to be empty is still owned.
bool ownsText(const S_VAST* s) { return s->vu && s->vu != sh->emptyText; }

}  // namespace varcounts

int n_slshva(int keyword, unsigned int mask, unsigned int excluded) {
  using varcounts::countAll;
  switch (keyword) {
    case cm_alignment: return countAll(sh->vaal, sh->nSysAlignments, sh->nAlignments, mask, excluded);
    case cm_grob: return countAll(sh->vagrob, sh->nSysGrobs, sh->nGrobs, mask, excluded);
    case cm_iarray: return countAll(sh->vaiiay, sh->nSysIarrays, sh->nIarrays, mask, excluded);
    case cm_map: return countAll(sh->vamp, sh->nSysMaps, sh->nMaps, mask, excluded);
    case cm_matrix: return countAll(sh->vamt, sh->nSysMatrices, sh->nMatrices, mask, excluded);
    case cm_profile: return countAll(sh->vapf, sh->nSysProfiles, sh->nProfiles, mask, excluded);
    case cm_rarray: return countAll(sh->vadbay, sh->nSysRarrays, sh->nRarrays, mask, excluded);
    case cm_sarray: return countAll(sh->vastay, sh->nSysSarrays, sh->nSarrays, mask, excluded);
    case cm_sequence:
      return varcounts::countUsers(sh->vase, sh->nSysSequences, sh->nSequences, mask, excluded,
                                   [](const S_VASE& s) { return s.name[0] != 0; });
    case cm_table: return countAll(sh->vatb, sh->nSysTables, sh->nTables, mask, excluded);
    default: return 0;
  }
}

int n_shva(int keyword) {
  using varcounts::countUsers;
  using varcounts::kTableHidden;
  switch (keyword) {
    case cm_model:
    case cm_collection: {
      int kind = keyword == cm_model ? 3 : 24;
      return countUsers(sh->vaptay, sh->nSysParrays, sh->nParrays, 0, 0,
                        [kind](const S_VAPTAY& p) { return p.itemKind == kind; });
    }
    case cm_html: return countUsers(sh->vast, sh->nSysStrings, sh->nStrings, VA_HTML_TEXT, 0, [](const S_VAST&) {
        return true;
      });
    // findParrayColumn answers with an index, so column 0 is a hit and the test has to be >= 0.
    case cm_mol:
      return countUsers(sh->vatb, sh->nSysTables, sh->nTables, 0, kTableHidden,
                        [](const S_VATB& t) { return findParrayColumn(&t, 1) >= 0; });
    case cm_table:
      return countUsers(sh->vatb, sh->nSysTables, sh->nTables, 0, kTableHidden, [](const S_VATB&) { return true; });
    default: return 0;
  }
}

int mkSortTable(int rows, int columns, const char* const* descriptions, const char* name, S_VATB** place,
                unsigned long long flags) {
  int index = -1;
  if (!name || !mkshva(name, WD_TABLE, &index) || index < 0) return 0;
  S_VATB* t = &sh->vatb[index];
  // A reused table that already has a source file keeps it.
  if (!t->sourceFile) t->sourceFile = msncpy(sh->gbfina, -1);
  if (!mkTable(t, columns, descriptions, 0)) return wrer("[2784] can not create table  %s \n", t->name);
  // A reused table may carry a mask of another length. The pointer is cleared as well, so with
  // rows < 1 the table is left with no mask rather than a freed one.
  std::free(t->ms);
  t->ms = nullptr;
  if (rows >= 1) {
    int* mask = static_cast<int*>(vkNNew(sizeof(int), rows, "Sl_mask", __FILE__, __LINE__));
    if (!mask) return 0;
    for (int i = 0; i < rows; i++) mask[i] = 1;
    t->ms = mask;
  }
  t->nRow = rows;
  // The caller gets a pointer into the shell's table store, not a copy, and must not free it. It
  // is set before s_out is written, so it can be filled even when the result is 0.
  if (place) *place = t;
  if (flags & varcounts::kSystemFlag) t->flags |= 0x1;
  // The table gets both 0x40000 and 0x40, its columns 0x40000 alone.
  if (flags & KF_mute) {
    t->flags |= 0x40040;
    for (int k = 0; t->tb && k < t->nCol; k++)
      if (t->tb[k]) static_cast<S_VAANY*>(t->tb[k])->flags |= 0x40000;
  }
  // The null call empties s_out first, so afterwards it holds just this table's name.
  if (!append2sout(nullptr) || !append2sout(t->name)) return 0;
  if (settingOn("l_info"))
    wrou(" Info> table '%s' (%2d headers,%2d arrays[%d]) created\n", t->name, t->nHeader, t->nCol, t->nRow);
  return 1;
}

int append2sout(const char* text) {
  S_VAST* out = varcounts::sout();
  if (!out) return wrer("[2297] vek-absurd: no string variable %s", "s_out");
  if (!text) {
    if (varcounts::ownsText(out)) std::free(out->vu);
    out->vu = const_cast<char*>(sh->emptyText);
    return 1;
  }
  size_t old = out->vu ? std::strlen(out->vu) : 0, add = std::strlen(text);
  // Shared text is passed as null, which asks for a fresh block. The size counts the terminator: 2
  // old and 3 new characters take 6 bytes. text must not point into s_out, because the block may
  // move.
  char* grown = static_cast<char*>(
      vkRealloc(varcounts::ownsText(out) ? out->vu : nullptr, 1, static_cast<long long>(old + add + 1),
                "sh->vast[72].vu", "char", "../vkts", 0));
  if (!grown) {
    sh->noMemory = 1;
    return 0;
  }
  // Reallocation carries owned text over, so only shared text is copied by hand. ownsText still
  // needs the old pointer here, which is why out->vu is assigned last.
  if (!varcounts::ownsText(out) && old) std::memcpy(grown, out->vu, old);
  std::memcpy(grown + old, text, add + 1);
  out->vu = grown;
  return 1;
}

namespace varcounts {

// Compares each pair below the diagonal once: for n = 3 these are (1,0), (2,0) and (2,1). The
// negated == makes a NaN off the diagonal fail, and n below 2 passes with nothing compared.
bool symmetric(const float* const* m, int n) {
  for (int i = 0; i < n; i++)
    for (int j = 0; j < i; j++)
      if (!(m[i][j] == m[j][i])) return false;
  return true;
}

}  // namespace varcounts

int issymt(const float* const* m, int rows, int columns) {
  if (rows != columns) return wrer("[2754] non-square matrix");
  if (rows < 2) return wrer("[2755] matrix size too small");
  if (!varcounts::symmetric(m, rows)) return wrer("[2756] the specified matrix does not look symmetric");
  return 1;
}

int isdimt(const float* const* m, int rows, int columns) {
  if (rows != columns) return wrer("[2750] non-square distance matrix");
  if (rows < 3) return wrer("[2751] matrix size too small");
  // symmetric never looks at the diagonal, so it is tested here. Negative distances and the
  // triangle inequality are not checked.
  for (int i = 0; i < rows; i++)
    if (m[i][i] != 0) return wrer("[2752] non-zero diagonal elements in the distance matrix");
  if (!varcounts::symmetric(m, rows)) return wrer("[2753] the specified matrix does not look like a distance matrix");
  return 1;
}

// Unlike issymt it has no minimum size, so a 1 x 1 matrix answers 1.
int isSymmetricalMatrix(const S_VAMT* v) {
  if (!v || !v->mt || v->rows != v->cols) return 0;
  return varcounts::symmetric(v->mt, v->rows) ? 1 : 0;
}
