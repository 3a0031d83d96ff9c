// vkSelectTableMember: the values of one column (or header) of a table for
// the rows of a row subset, as a new scratch array. Texts and parray items
// are copied, so the result never shares what the table owns.
#include "engine/shell/vars/tablemember.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vsarray.h"
#include "tables/shell/parray.h"

namespace tablemember {

// The marked rows, 0-based.
std::vector<int> markedRows(const S_VATB* t, int bit) {
  std::vector<int> rows;
  for (int i = 0; t->ms && i < t->nRow; i++)
    if ((static_cast<unsigned>(t->ms[i]) >> bit) & 1u) rows.push_back(i);
  return rows;
}

// The descriptor named table.member among the columns, then the headers.
int findMember(const S_VATB* t, const char* member) {
  std::string name = std::string(t->name) + member;
  for (int k = 0; t->tb && k < t->nCol + t->nHeader; k++)
    if (t->tb[k] && name == static_cast<const S_VAANY*>(t->tb[k])->name) return k;
  return -1;
}

// Elements of an array that row i has: none beyond its length.
bool has(const void* a, int i) {
  const S_VAAY* r = static_cast<const S_VAAY*>(a);
  return r->pt && i < r->size;
}

void* integers(const S_VAIIAY* a, const std::vector<int>& rows) {
  S_VAIIAY* v = mkbfiiay(static_cast<int>(rows.size()));
  for (size_t k = 0; v && k < rows.size(); k++) v->pt[k] = has(a, rows[k]) ? a->pt[rows[k]] : 0;
  return v;
}

void* reals(const S_VADBAY* a, const std::vector<int>& rows) {
  S_VADBAY* v = mkbfdbay(static_cast<int>(rows.size()));
  for (size_t k = 0; v && k < rows.size(); k++) v->pt[k] = has(a, rows[k]) ? a->pt[rows[k]] : 0;
  return v;
}

void* texts(const S_VASTAY* a, const std::vector<int>& rows) {
  int n = static_cast<int>(rows.size());
  if (a->size == -1) {
    // A virtual column reads the rows' texts from its database.
    std::vector<int> indices(rows.begin(), rows.end());
    for (int& i : indices) i++;
    return readVirtualElements(a, indices.data(), n);
  }
  S_VASTAY* v = mkbfstay(n);
  for (int k = 0; v && k < n; k++) {
    const char* s = has(a, rows[k]) && a->pt[rows[k]] ? a->pt[rows[k]] : "";
    if (!(v->pt[k] = scratchCopy(s, strlen(s)))) return nullptr;
  }
  return v;
}

void* items(const S_VAPTAY* a, const std::vector<int>& rows) {
  S_VAPTAY* v = mkbfptay(static_cast<int>(rows.size()), a->itemKind);
  for (size_t k = 0; v && k < rows.size(); k++) {
    int i = rows[k];
    if (!has(a, i) || !a->pt[i]) continue;  // an empty item stays empty
    if (!(v->pt[k] = copyParrayItem(a, i))) return nullptr;
  }
  return v;
}

}  // namespace tablemember

int vkSelectTableMember(S_CMWD* word, S_VATB* table, const char* member) {
  using namespace tablemember;
  if (!table || !member) return 0;
  int k = findMember(table, member);
  if (k < 0) return 0;
  std::vector<int> rows = markedRows(table, static_cast<int>(((word->code % 32) + 32) % 32));
  const void* a = table->tb[k];
  int type = table->tbty[k];
  void* v = nullptr;
  switch (type) {
    case WD_IARRAYCONST:
      if (static_cast<const S_VAAY*>(a)->size == -1) return wrer("can not extract %s yet", member);
      v = integers(static_cast<const S_VAIIAY*>(a), rows);
      break;
    case WD_RARRAYCONST:
      if (static_cast<const S_VAAY*>(a)->size == -1) return wrer("can not extract %s yet", member);
      v = reals(static_cast<const S_VADBAY*>(a), rows);
      break;
    case WD_SARRAYCONST: v = texts(static_cast<const S_VASTAY*>(a), rows); break;
    case WD_PARRAYCONST: v = items(static_cast<const S_VAPTAY*>(a), rows); break;
    default: return wrer("can not extract %s yet", member);
  }
  if (!v) return 0;
  word->type = type;
  word->code = static_cast<long>(rows.size());
  word->real = 0;
  word->notDetermined = 0;
  word->value = v;
  if (type == WD_PARRAYCONST) word->code = static_cast<const S_VAPTAY*>(a)->itemKind;
  return 1;
}
