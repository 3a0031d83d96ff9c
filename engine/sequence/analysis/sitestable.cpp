// The SITES table of sequence-site matches: six columns (TYPE, AC, DE,
// FROM, TO, SCORE) made anew from the matches of one scan, or grown by
// them when the command says append.
#include "engine/sequence/analysis/sitestable.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace sitestable {

const char kTable[] = "SITES";
enum { NCOL = 6 };
const char* const kSuffixes[NCOL] = {"TYPE", "AC", "DE", "FROM", "TO", "SCORE"};
// The variable kinds of the columns; a table records the constant code.
const int kKinds[NCOL] = {WD_SARRAY, WD_SARRAY, WD_SARRAY, WD_IARRAY, WD_IARRAY, WD_RARRAY};

// The matches of one call.
struct Matches {
  int n;
  const char* const* ac;
  const char* const* de;
  const int* from;
  const int* to;
  const double* score;
  const char* type;
};

// The blocks the rows live in: the row mask and the six columns.
struct Blocks {
  int* mask = nullptr;
  double* score = nullptr;
  int *from = nullptr, *to = nullptr;
  char **de = nullptr, **ac = nullptr, **type = nullptr;
};

// Grows (or, from null, allocates) every block to rows entries, in the
// order the allocation messages name them. A failed step keeps its old
// block, so every block stays valid; false after the message.
bool grow(int*& Sl_mask, double** pp_score, int** pp_from, int** pp_to, char*** pp_de, char*** pp_ac,
          char*** pp_type, int rows) {
  if (rows < 1) rows = 1;
  return NREALLOC(Sl_mask, int, rows) && NREALLOC(*pp_score, double, rows) && NREALLOC(*pp_from, int, rows) &&
         NREALLOC(*pp_to, int, rows) && NREALLOC(*pp_de, char*, rows) && NREALLOC(*pp_ac, char*, rows) &&
         NREALLOC(*pp_type, char*, rows);
}

void freeTexts(char** texts, int first, int last) {
  for (int i = first; i < last; i++) {
    std::free(texts[i]);
    texts[i] = nullptr;
  }
}

// Rows at .. at + n - 1 of the blocks get copies of the matches; false
// after the allocation message, with the copies made here freed again.
bool fill(Blocks* b, int at, const Matches& m) {
  for (int i = 0; i < m.n; i++) {
    const int r = at + i;
    b->type[r] = msncpy(m.type, -1);
    b->ac[r] = b->type[r] ? msncpy(m.ac[i], -1) : nullptr;
    b->de[r] = b->ac[r] ? msncpy(m.de[i], -1) : nullptr;
    if (!b->de[r]) {
      for (char** texts : {b->type, b->ac, b->de}) freeTexts(texts, at, r + 1);
      return false;
    }
    b->from[r] = m.from[i];
    b->to[r] = m.to[i];
    b->score[r] = m.score[i];
  }
  for (int r = 0; r < at + m.n; r++) b->mask[r] = 1;
  return true;
}

// Moves n rows of a block from row `from` down to row `to`.
template <class T>
void moveRows(T* block, int from, int to, int n) {
  std::memmove(block + to, block + from, static_cast<size_t>(n) * sizeof *block);
}

// The column of the table with that name and kind, or null.
void* column(const S_VATB* t, const char* suffix, int kind) {
  const size_t prefix = sizeof kTable - 1;
  for (int k = 0; k < t->nCol; k++) {
    const char* name = static_cast<const S_VAANY*>(t->tb[k])->name;
    if (t->tbty[k] == kind - 1 && std::strncmp(name, kTable, prefix) == 0 && name[prefix] == '.' &&
        std::strcmp(name + prefix + 1, suffix) == 0)
      return t->tb[k];
  }
  return nullptr;
}

// Adds the matches to the table of m old rows. Until all the new rows are
// in place the table keeps what it had: a column longer than the table
// (changed by hand) keeps its extra elements, the new rows go after them
// first and move down over them only once nothing can fail any more.
int append(S_VATB* t, const Matches& m) {
  if (t->nCol != NCOL) return wrer("[1264]  Bad SITES table, remove it");
  void* c[NCOL];
  for (int k = 0; k < NCOL; k++)
    if (!(c[k] = column(t, kSuffixes[k], kKinds[k]))) return wrer("[1265]  Bad SITES table, remove it");
  S_VASTAY* type = static_cast<S_VASTAY*>(c[0]);
  S_VASTAY* ac = static_cast<S_VASTAY*>(c[1]);
  S_VASTAY* de = static_cast<S_VASTAY*>(c[2]);
  S_VAIIAY* from = static_cast<S_VAIIAY*>(c[3]);
  S_VAIIAY* to = static_cast<S_VAIIAY*>(c[4]);
  S_VADBAY* score = static_cast<S_VADBAY*>(c[5]);
  int* sizes[NCOL] = {&type->size, &ac->size, &de->size, &from->size, &to->size, &score->size};
  const bool filled[NCOL] = {type->pt != nullptr, ac->pt != nullptr, de->pt != nullptr,
                             from->pt != nullptr, to->pt != nullptr, score->pt != nullptr};
  const int old = t->nRow;
  // A column shorter than the table (changed by hand) has no rows to
  // append to; the elements of a longer one beyond the rows give way.
  int at = old;
  for (int k = 0; k < NCOL; k++) {
    if (*sizes[k] < old || (old > 0 && !filled[k])) return wrer("[1265]  Bad SITES table, remove it");
    if (*sizes[k] > at) at = *sizes[k];
  }
  if (!grow(t->ms, &score->pt, &from->pt, &to->pt, &de->pt, &ac->pt, &type->pt, at + m.n)) return 0;
  // Qualifiers, when the scores have them, grow with the scores (plain).
  if (score->spec && !NREALLOC(score->spec, unsigned char, at + m.n)) return 0;
  Blocks b;
  b.mask = t->ms, b.score = score->pt, b.from = from->pt, b.to = to->pt;
  b.de = de->pt, b.ac = ac->pt, b.type = type->pt;
  if (!fill(&b, at, m)) return 0;
  if (at > old) {
    for (S_VASTAY* a : {type, ac, de}) {
      freeTexts(a->pt, old, a->size);
      moveRows(a->pt, at, old, m.n);
      for (int r = old + m.n; r < at + m.n; r++) a->pt[r] = nullptr;
    }
    moveRows(from->pt, at, old, m.n);
    moveRows(to->pt, at, old, m.n);
    moveRows(score->pt, at, old, m.n);
  }
  if (score->spec) std::memset(score->spec + old, 0, static_cast<size_t>(m.n));
  for (int* size : sizes) *size = old + m.n;
  t->nRow = old + m.n;
  return 1;
}

void dropColumns() {
  for (int k = 0; k < NCOL; k++) {
    std::string name = std::string(kTable) + "." + kSuffixes[k];
    int index = -1;
    if (fnimna(name.c_str(), &index) != kKinds[k] || index < 0) continue;
    if (kKinds[k] == WD_SARRAY) dtSarray(index);
    else if (kKinds[k] == WD_IARRAY) dtIarray(index);
    else dtRarray(index);
  }
}

void freeBlocks(Blocks* b, int n) {
  for (char** texts : {b->type, b->ac, b->de})
    if (texts) freeTexts(texts, 0, n);
  std::free(b->mask);
  std::free(b->score);
  std::free(b->from);
  std::free(b->to);
  std::free(b->de);
  std::free(b->ac);
  std::free(b->type);
}

// Hands block to the new column variable of that suffix; false after the
// variable store's message.
bool makeColumn(int k, void* block, int n) {
  std::string name = std::string(kTable) + "." + kSuffixes[k];
  int index = -1;
  if (!mkshva(name.c_str(), kKinds[k], &index) || index < 0) return false;
  if (kKinds[k] == WD_SARRAY) {
    S_VASTAY* a = &sh->vastay[index];
    freeSarray(a);
    a->pt = static_cast<char**>(block);
    a->size = n;
  } else if (kKinds[k] == WD_IARRAY) {
    S_VAIIAY* a = &sh->vaiiay[index];
    std::free(a->pt);
    a->pt = static_cast<int*>(block);
    a->size = n;
  } else {
    S_VADBAY* a = &sh->vadbay[index];
    std::free(a->pt);
    std::free(a->spec);
    a->spec = nullptr;
    a->pt = static_cast<double*>(block);
    a->size = n;
  }
  return true;
}

// A new table of the matches in place of an old one.
int create(const Matches& m) {
  Blocks b;
  if (!grow(b.mask, &b.score, &b.from, &b.to, &b.de, &b.ac, &b.type, m.n) || !fill(&b, 0, m)) {
    freeBlocks(&b, 0);
    return 0;
  }
  int index = -1;
  if (fnimna(kTable, &index) == WD_TABLE && index >= 0 && !dtTable(index, 1)) {
    freeBlocks(&b, m.n);
    return 0;
  }
  void* blocks[NCOL] = {b.type, b.ac, b.de, b.from, b.to, b.score};
  for (int k = 0; k < NCOL; k++) {
    if (makeColumn(k, blocks[k], m.n)) continue;
    // The columns made so far own their blocks and go with them.
    for (int j = 0; j < k; j++) blocks[j] = nullptr;
    b.type = static_cast<char**>(blocks[0]), b.ac = static_cast<char**>(blocks[1]);
    b.de = static_cast<char**>(blocks[2]), b.from = static_cast<int*>(blocks[3]);
    b.to = static_cast<int*>(blocks[4]), b.score = static_cast<double*>(blocks[5]);
    freeBlocks(&b, m.n);
    dropColumns();
    return 0;
  }
  S_VATB* t = nullptr;
  if (mkshva(kTable, WD_TABLE, &index) && index >= 0) t = &sh->vatb[index];
  if (!t || !mkTable(t, NCOL, kSuffixes, 0)) {
    std::free(b.mask);
    if (t) dtTable(index, 0);
    dropColumns();
    return 0;
  }
  std::free(t->ms);
  t->ms = b.mask;
  t->nCol = NCOL;
  t->nRow = m.n;
  return 1;
}

}  // namespace sitestable

int mkSitesTable(int n, const char* const* ac, const char* const* de, const int* from, const int* to,
                 const double* score, const char* type, int mute) {
  using namespace sitestable;
  if (n < 0) n = 0;
  const Matches m{n, ac, de, from, to, score, type ? type : ""};
  const bool more = gecmop(cm_append) != 0;
  int index = -1;
  const bool exists = fnimna(kTable, &index) == WD_TABLE && index >= 0;
  if (!(more && exists ? append(&sh->vatb[index], m) : create(m))) return 0;
  setSettingInteger("i_out", n);
  if (!mute && settingOn("l_info"))
    wrou(" Info> %d match%s found (i_out). To see results: show SITES\n", n, n == 1 ? "" : "es");
  return 1;
}
