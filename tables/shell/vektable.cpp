// The table record in its three homes and the handle VekTable: making
// tables in the shell, the result buffer or on the heap, freeing them by
// their home's rule, lookups by name and good column names.
#include "tables/shell/vektable.h"

#include <cstdlib>  // for free
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

const char* const VekTable::molecularNameColumn = "Molecule Name";
const char* const VekTable::molecularNameColumnInternal = "NAME_";

namespace {

const char kTableModule[] = "../vektable";
// Flag of a string column that names the table's rows.
const unsigned int kPreferredNameColumn = 0x200000;
// Most SMILES strings examined, and the share that may fail.
const int kSmilesSample = 20;

// Row words of a new table: nRow words of 1, in the buffer or on the heap.
int* rowWords(bool inBuffer, int nRow) {
  if (nRow <= 0) return nullptr;
  int* ms = inBuffer ? static_cast<int*>(banew(sizeof(int) * static_cast<size_t>(nRow)))
                     : static_cast<int*>(vkNNew0(sizeof(int), nRow, "Sl_mask", kTableModule,
                                                 __LINE__));
  for (int i = 0; ms && i < nRow; i++) ms[i] = 1;
  return ms;
}

// Element count of an array descriptor; -1 for other kinds.
int descriptorLength(const void* record, int type) {
  switch (type | 1) {
    case WD_IARRAY: case WD_RARRAY: case WD_SARRAY: case WD_PARRAY:
      return record ? static_cast<const S_VAIIAY*>(record)->size : 0;
    default:
      return -1;
  }
}

// The full names and variable kinds of a table's descriptors.
std::vector<std::pair<std::string, int>> descriptorNames(const S_VATB* t) {
  std::vector<std::pair<std::string, int>> names;
  for (int i = 0; t->tb && t->tbty && i < t->nCol + t->nHeader; i++)
    if (t->tb[i]) names.emplace_back(static_cast<const S_VAANY*>(t->tb[i])->name, t->tbty[i] | 1);
  return names;
}

// Deletes the named variables of those kinds, as a table's release does.
void deleteVariables(const std::vector<std::pair<std::string, int>>& names) {
  unsigned char saved = sh->shellTeardown;
  sh->shellTeardown = 1;
  for (const auto& n : names) {
    int type = WD_UNKNOWN;
    void* record = fnimnaValue(n.first.c_str(), &type);
    if (record && type == n.second) dtAll(record, type);
  }
  sh->shellTeardown = saved;
}

// Makes text a good name of at most limit - 1 characters that the index
// does not hold yet: the good name itself, else followed by the first free
// number. The numbers found taken stay taken, as names are only added.
KivString goodUniqueName(VekTable::ColumnNameIndex& index, const KivString& text, int limit) {
  std::string good = VekEnv::getGoodVekName_(text.c_str(), nullptr, limit).c_str();
  if (!index.taken.count(good)) return KivString(good.c_str());
  unsigned& k = index.next[good];
  if (k == 0) k = 1;
  while (index.taken.count(good + std::to_string(k))) k++;
  return KivString((good + std::to_string(k)).c_str());
}

}  // namespace

S_VATB* newTable(bool inBuffer, int nCol, int nHeader, int nRow) {
  if (nCol < 0 || nHeader < 0 || nRow < 0) return nullptr;
  long long n = static_cast<long long>(nCol) + nHeader;
  S_VATB* t;
  if (inBuffer) {
    if (!(t = mkbftb())) return nullptr;
    t->tbty = static_cast<int*>(banew0(sizeof(int) * static_cast<size_t>(n > 0 ? n : 1)));
    t->tb = static_cast<void**>(banew0(sizeof(void*) * static_cast<size_t>(n > 0 ? n : 1)));
    if (!t->tbty || !t->tb) return nullptr;
  } else {
    t = static_cast<S_VATB*>(vkNew0(sizeof(S_VATB), "S_VATB", kTableModule, __LINE__));
    if (!t) return nullptr;
    t->flags = TB_FREE_STANDING;
    // A failed array leaves the record without it, as the caller then sees.
    if (n > 0) {
      t->tbty = static_cast<int*>(vkNNew0(sizeof(int), n, "enum E_VKWDTY", kTableModule, __LINE__));
      t->tb = static_cast<void**>(vkNNew0(sizeof(void*), n, "void *", kTableModule, __LINE__));
    }
  }
  t->nCol = nCol;
  t->nHeader = nHeader;
  t->nRow = nRow;
  t->ms = rowWords(inBuffer, nRow);
  if (nRow > 0 && !t->ms && inBuffer) return nullptr;
  t->rowex = nullptr;
  t->name[0] = '\0';
  return t;
}

const char* checkcolname(const char* text) {
  if (!text) return text;
  const char* dot = strchr(text, '.');
  return dot ? dot + 1 : text;
}

// ---- life

void VekTable::make(int nRow) { t = newTable(false, 0, 0, nRow); }

void VekTable::makeInBuffer(int nRow) { t = newTable(true, 0, 0, nRow); }

void VekTable::makeInShell(const KivString& name, int nRow, bool) {
  t = nullptr;
  int index = -1;
  std::vector<std::pair<std::string, int>> descriptors;
  if (fnimna(name.c_str(), &index) == WD_TABLE) {
    const S_VATB* old = &sh->vatb[index];
    // A system table is never emptied by a new one of its name: its
    // descriptors hold settings.
    if (index < sh->nSysTables || (old->flags & VA_PROTECTED)) {
      wrer("[765] Sorry, name  '%s'  is busy, use another name or delete it", name.c_str());
      return;
    }
    descriptors = descriptorNames(old);
  }
  int got = -1;
  if (!mkshva(name.c_str(), WD_TABLE, &got)) return;
  // Reusing the record left its descriptor variables without a table; a
  // new record (a macro's own table) leaves the old one as it was.
  if (got == index) deleteVariables(descriptors);
  t = &sh->vatb[got];
  if (!resizeEmptyTable(nRow)) {
    // No table without its row words: the variable goes again.
    dtTable(got, 1);
    t = nullptr;
  }
}

bool VekTable::isInBuffer() const { return t && isbfcm(t); }

void freeTableDescriptor(void* record, int type) {
  switch (type | 1) {
    case WD_IARRAY: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(record);
      free(a->pt);
      freeArrayExtra(a);
      break;
    }
    case WD_RARRAY: {
      S_VADBAY* a = static_cast<S_VADBAY*>(record);
      free(a->pt);
      free(a->spec);
      freeArrayExtra(a);
      break;
    }
    case WD_SARRAY: {
      S_VASTAY* a = static_cast<S_VASTAY*>(record);
      for (int i = 0; a->pt && i < a->size; i++) free(a->pt[i]);
      free(a->pt);
      freeArrayExtra(a);
      break;
    }
    case WD_PARRAY: {
      S_VAPTAY* p = static_cast<S_VAPTAY*>(record);
      freeParray(p);
      freeArrayExtra(p);
      break;
    }
    case WD_STRING: {
      S_VAST* s = static_cast<S_VAST*>(record);
      free(s->vu);
      free(s->aux);
      break;
    }
    case WD_MATRIX: freeMatrix(static_cast<S_VAMT*>(record)); break;
    default: break;  // scalars hold nothing further
  }
  free(record);
}

void VekTable::kill() {
  if (!t || !(t->flags & TB_FREE_STANDING) || isbfcm(t)) return;
  for (int i = 0; t->tb && t->tbty && i < t->nCol + t->nHeader; i++) {
    if (t->tb[i]) freeTableDescriptor(t->tb[i], t->tbty[i]);
    t->tb[i] = nullptr;
  }
  freeTable(t, 0);
  free(t);
  t = nullptr;
}

void VekTable::killInShell(VekTable table) {
  S_VATB* r = table.t;
  if (!r || isbfcm(r) || !sh->vatb || r < sh->vatb || r >= sh->vatb + sh->nTables) return;
  dtTable(static_cast<int>(r - sh->vatb), 1);
}

bool VekTable::resizeEmptyTable(int nRow) {
  if (!t || t->nRow != 0 || t->nCol != 0 || nRow < 0) return false;
  bool inBuffer = isbfcm(t) != 0;
  int* ms = rowWords(inBuffer, nRow);
  if (nRow > 0 && !ms) return false;
  if (!inBuffer) free(t->ms);
  t->ms = ms;
  t->nRow = nRow;
  return true;
}

// ---- checks and indices

bool VekTable::assertCorrectness() const {
  if (!t) return true;
  for (int i = 0; t->tb && i < t->nCol; i++)
    if (descriptorLength(t->tb[i], t->tbty[i]) != t->nRow) return false;
  return true;
}

int VekTable::descIndex(const S_VAANY* record) const {
  for (int i = 0; t && t->tb && record && i < t->nCol + t->nHeader; i++)
    if (t->tb[i] == record) return i;
  return -1;
}

// ---- lookups

int VekTable::findTyped(const char* name, bool headers, int type, int* index) const {
  int i = columnIndexByName(t, name, headers, true, false);
  if (i < 0 || t->tbty[i] != type) return -1;
  if (index) *index = i;
  return i;
}

S_VAPTAY* VekTable::findParray(int i, int kind, int* index) const {
  if (i < 0) return nullptr;
  if (index) *index = i;
  if (t->tbty[i] != WD_PARRAYCONST) return nullptr;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(t->tb[i]);
  return p && p->itemKind == kind ? p : nullptr;
}

S_VAIIAY* VekTable::findIarrayColumnByName(const char* name, int* index) const {
  int i = findTyped(name, false, WD_IARRAYCONST, index);
  return i < 0 ? nullptr : static_cast<S_VAIIAY*>(t->tb[i]);
}

S_VADBAY* VekTable::findRarrayColumnByName(const char* name, int* index) const {
  int i = findTyped(name, false, WD_RARRAYCONST, index);
  return i < 0 ? nullptr : static_cast<S_VADBAY*>(t->tb[i]);
}

S_VASTAY* VekTable::findSarrayColumnByName(const char* name, int* index) const {
  int i = findTyped(name, false, WD_SARRAYCONST, index);
  return i < 0 ? nullptr : static_cast<S_VASTAY*>(t->tb[i]);
}

S_VADB* VekTable::findRHeaderByName(const char* name, int* index) const {
  int i = findTyped(name, true, WD_REALCONST, index);
  return i < 0 ? nullptr : static_cast<S_VADB*>(t->tb[i]);
}

S_VAPTAY* VekTable::findParrayColumnByName(const char* name, int kind, int* index) const {
  return findParray(columnIndexByName(t, name, false, true, false), kind, index);
}

S_VAPTAY* VekTable::findParrayHeaderByName(const char* name, int kind, int* index) const {
  return findParray(columnIndexByName(t, name, true, true, false), kind, index);
}

S_VAPTAY* VekTable::findParrayHeaderByNameStart(const char* name, int kind, int* index) const {
  return findParray(columnIndexByName(t, name, true, false, true), kind, index);
}

int VekTable::findNameColumn() const {
  int first = -1;
  for (int i = 0; t && t->tb && i < t->nCol; i++) {
    if (t->tbty[i] != WD_SARRAYCONST || !t->tb[i]) continue;
    if (static_cast<const S_VAANY*>(t->tb[i])->flags & kPreferredNameColumn) return i;
    if (first < 0) first = i;
  }
  return first;
}

bool VekTable::isEmptySarrayColumn(int col) const {
  if (!t || col < 0 || col >= t->nCol || t->tbty[col] != WD_SARRAYCONST || !t->tb[col])
    return false;
  const S_VASTAY* a = static_cast<const S_VASTAY*>(t->tb[col]);
  for (int i = 0; a->pt && i < a->size; i++)
    if (a->pt[i] && a->pt[i][0]) return false;
  return true;
}

int VekTable::maxColLength() const {
  int longest = 0;
  KivStringVector names = columnNames(true);
  for (int i = 0; i < names.size(); i++)
    if (names[i].length() > longest) longest = names[i].length();
  return longest;
}

// ---- column names

KivString VekTable::validColumnName(const KivString& text) const {
  if (!t) return KivString();
  KivString given = text.isEmpty() ? KivString::stdColumnName(t->nCol + t->nHeader) : text;
  return VekEnv::getGoodVekName(given.c_str(), t, -1);
}

KivString VekTable::validNewColumnName(const KivString& text, int type, int* index) const {
  if (index) *index = -1;
  if (!t) return KivString();
  KivString full(t->name);
  full += ".";
  full += validColumnName(text);
  KivString free = getUniqueVekName(full, type, index);
  return KivString(checkcolname(free.c_str()));
}

KivString& VekTable::addValidColumnName(int prefixLength, KivStringVector& names,
                                        const KivString& text) {
  ColumnNameIndex index;
  for (int i = 0; i < names.size(); i++) index.taken.insert(names[i].c_str());
  return addValidColumnName(prefixLength, names, text, index);
}

KivString& VekTable::addValidColumnName(int prefixLength, KivStringVector& names,
                                        const KivString& text, ColumnNameIndex& index) {
  int limit = 126 - prefixLength;
  KivString given = text.isEmpty() ? KivString::stdColumnName(names.size()) : text;
  KivString name = goodUniqueName(index, given, limit);
  // A number appended to a name at the limit makes it too long: the
  // spreadsheet-style name is short enough to take its place.
  if (name.length() >= limit)
    name = goodUniqueName(index, KivString::stdColumnName(names.size()), limit);
  names.append(name);
  index.taken.insert(name.c_str());
  return names.r(names.size() - 1);
}

KivStringVector VekTable::makeValidNames(int prefixLength, const KivStringVector& texts) {
  KivStringVector names(0);
  ColumnNameIndex index;
  for (int i = 0; i < texts.size(); i++) addValidColumnName(prefixLength, names, texts[i], index);
  return names;
}

KivStringVector VekTable::columnNames(bool shortNames) const {
  if (!t) return KivStringVector();
  KivStringVector names(0);
  for (int i = 0; t->tb && i < t->nCol; i++) {
    const char* full = t->tb[i] ? static_cast<const S_VAANY*>(t->tb[i])->name : "";
    names.append(KivString(shortNames ? checkcolname(full) : full));
  }
  return names;
}

GVector<int> VekTable::columnTypes() const {
  GVector<int> types(0);
  for (int i = 0; t && t->tbty && i < t->nCol; i++) types.append(t->tbty[i]);
  return types;
}

bool VekTable::isSmiles(const S_VASTAY* a) {
  if (!a || a->size <= 0) return false;
  const S_TABLE_CHEMISTRY* chem = tableChemistry();
  if (!chem || !chem->parsesAsSmiles) return notSupported(), false;  // programs without the chemistry
  int n = a->size;
  int m = n < kSmilesSample ? n : kSmilesSample;
  int failed = 0;
  for (int i = 0; i < m; i++)
    if (!a->pt || !a->pt[i] || !chem->parsesAsSmiles(a->pt[i])) failed++;
  // Divided by the whole count in single precision, as the judgement has
  // always been made: 3 of 10 is just above the double 0.3.
  float share = static_cast<float>(failed) / static_cast<float>(n);
  return share <= 0.3;
}
