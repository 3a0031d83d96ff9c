// Columns and headers of shell tables found by name, flag or item kind;
// the parray and string headers; the plot header after a column rename;
// the chemical name column and view options; the row assignment's checks;
// qualified real arrays made sortable and back; small array conversions.
#include "engine/shell/interp/tablecols.h"

#include <strings.h>  // for strcasecmp, strncasecmp

#include <cfloat>   // for DBL_MAX
#include <cmath>    // for nextafter, HUGE_VAL
#include <cstdio>   // for snprintf
#include <cstdlib>  // for free
#include <cstring>
#include <string>

#include "base/io/kivregex.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace {

const char kHeaderModule[] = "../vek_env";
// Flag bits of a chemical view option change, and of the name column.
const unsigned int kReplaceOptions = 0x400000, kClearOptions = 0x100;
const unsigned int kNameColumn = 0x400000, kNameColumnMark = 0x20;

// The descriptor's own name: its full name after the table's name and ".".
const char* ownName(const S_VATB* t, const void* record) {
  const char* full = static_cast<const S_VAANY*>(record)->name;
  size_t skip = strlen(t->name) + 1;
  return strlen(full) >= skip ? full + skip : "";
}

bool nameMatches(const char* own, const char* name, bool caseSensitive, bool prefix) {
  if (prefix) {
    size_t n = strlen(name);
    return caseSensitive ? strncmp(own, name, n) == 0 : strncasecmp(own, name, n) == 0;
  }
  return caseSensitive ? strcmp(own, name) == 0 : strcasecmp(own, name) == 0;
}

bool endsWith(const char* text, const char* end) {
  size_t a = strlen(text), b = strlen(end);
  return a >= b && strcmp(text + a - b, end) == 0;
}

// Grows the descriptor arrays by one and adds record as the last header.
bool appendHeader(S_VATB* t, void* record, int type) {
  long long n = static_cast<long long>(t->nCol) + t->nHeader + 1;
  void** tb = static_cast<void**>(vkRenew(t->tb, sizeof(void*), n, "tab->tb", "void *",
                                          kHeaderModule, 346));
  if (!tb) return false;
  t->tb = tb;
  int* tbty = static_cast<int*>(vkRenew(t->tbty, sizeof(int), n, "tab->tbty", "enum E_VKWDTY",
                                        kHeaderModule, 346));
  if (!tbty) return false;
  t->tbty = tbty;
  t->tb[n - 1] = record;
  t->tbty[n - 1] = type;
  t->nHeader++;
  return true;
}

// The full name of a header: table name, "." and the name, at most 125.
std::string headerName(const S_VATB* t, const char* name) {
  char full[128];
  snprintf(full, sizeof full, "%.125s", (std::string(t->name) + "." + name).c_str());
  return full;
}

// The table a shell array belongs to, or null.
S_VATB* tableOf(const S_VAANY* array) {
  int t = array && array->name[0] ? vkfntb(array->name) : -1;
  return t >= 0 && sh->vatb ? &sh->vatb[t] : nullptr;
}

}  // namespace

// ---- lookups

int columnIndexByName(const S_VATB* t, const char* name, bool headers, bool caseSensitive,
                      bool prefix) {
  if (!t || !name || !t->tb) return -1;
  const char* dot = strchr(name, '.');
  if (dot) name = dot + 1;
  int first = headers ? t->nCol : 0;
  int end = headers ? t->nCol + t->nHeader : t->nCol;
  for (int i = first; i < end; i++)
    if (t->tb[i] && nameMatches(ownName(t, t->tb[i]), name, caseSensitive, prefix)) return i;
  return -1;
}

int fntbay(const S_VATB* t, const char* name, bool headers, bool caseSensitive, bool prefix) {
  return columnIndexByName(t, name, headers, caseSensitive, prefix);
}

int findColumnByMask(const S_VATB* t, unsigned int mask, int type) {
  for (int i = 0; t && t->tb && i < t->nCol; i++) {
    const S_VAANY* c = static_cast<const S_VAANY*>(t->tb[i]);
    if (c && (c->flags & mask) && (type == WD_UNKNOWN || t->tbty[i] == type)) return i;
  }
  return -1;
}

int findParrayColumn(const S_VATB* t, int kind) {
  if (!t || !t->tb || t->nCol <= 0) return -1;
  auto fits = [&](int i) {
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(t->tb[i]);
    return t->tbty[i] == WD_PARRAYCONST && p && (kind == 0 || p->itemKind == kind);
  };
  if (kind == PT_MOL)
    for (int i = 0; i < t->nCol; i++)
      if (fits(i) && endsWith(static_cast<const S_VAANY*>(t->tb[i])->name, ".mol")) return i;
  for (int i = 0; i < t->nCol; i++)
    if (fits(i)) return i;
  return -1;
}

S_VAPTAY* VekEnv::getTableParray(const S_VATB* t, int index, int kind, bool header) {
  if (!t || !t->tb) return nullptr;
  bool inRange = header ? index >= t->nCol && index < t->nCol + t->nHeader
                        : index >= 0 && index < t->nCol;
  if (!inRange || t->tbty[index] != WD_PARRAYCONST) return nullptr;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(t->tb[index]);
  return p && p->itemKind == kind ? p : nullptr;
}

int isChemPatternsTable(const S_VATB* t, int* chemical, int* label) {
  int c = findParrayColumn(t, PT_MOL);
  if (c < 0) return 0;
  if (chemical) *chemical = c;
  if (label) {
    *label = -1;
    static const char* const kLabels[] = {"label", "labels", "name", "names"};
    for (const char* l : kLabels)
      if ((*label = columnIndexByName(t, l, false, true, false)) >= 0) break;
  }
  return 1;
}

// ---- headers

int VekEnv::appendToParrayHeader(S_VATB* t, const char* name, int kind, void* item,
                                 unsigned int flags, bool replace) {
  if (!t || !name) return -1;
  std::string full = headerName(t, name);
  int index = -1;
  if (fnimna(full.c_str(), &index) != WD_PARRAY) {
    if (!mkshva(full.c_str(), WD_PARRAY, &index)) return -1;
    if (!appendHeader(t, &sh->vaptay[index], WD_PARRAYCONST)) return -1;
    sh->vaptay[index].flags |= flags;
  }
  S_VAPTAY* p = &sh->vaptay[index];
  if (replace) {
    if (!freeParray(p)) return -3;
  } else if (p->size > 0 && p->itemKind != kind) {
    return -2;
  }
  void** pt = static_cast<void**>(vkRenew(p->pt, sizeof(void*), static_cast<long long>(p->size) + 1,
                                          "sh->vaptay[hdrpos].pt", "void *", kHeaderModule, 361));
  if (!pt) return -1;
  p->pt = pt;
  p->pt[p->size++] = item;
  p->itemKind = kind;
  return index;
}

int VekEnv::setStringHeader(S_VATB* t, const char* name, const char* text, unsigned int flags) {
  if (!t || !name) return 0;
  int h = columnIndexByName(t, name, true, true, false);
  S_VAST* s = nullptr;
  if (h >= 0 && t->tbty[h] == WD_STRCONST) {
    s = static_cast<S_VAST*>(t->tb[h]);
  } else {
    std::string full = headerName(t, name);
    int index = -1;
    if (!mkshva(full.c_str(), WD_STRING, &index)) return 0;
    s = &sh->vast[index];
    if (!appendHeader(t, s, WD_STRCONST)) return 0;
    s->flags |= flags;
  }
  char* copy = msncpy(text ? text : "", -1);
  if (!copy) return 0;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = copy;
  return 1;
}

int correctTableHeaders(S_VATB* t, const char* oldName, const char* newName) {
  int h = columnIndexByName(t, "plot", true, true, false);
  if (h < 0 || t->tbty[h] != WD_SARRAYCONST || !oldName || !newName) return 0;
  const char* dot = strchr(newName, '.');
  std::string replacement = std::string("\\1=") + (dot ? dot + 1 : newName);
  KivRegex pattern(KivString((std::string("([\\d\\w]+)=") + oldName).c_str()));
  if (pattern.compile(0) != 0) return 0;
  S_VASTAY* plot = static_cast<S_VASTAY*>(t->tb[h]);
  int changed = 0;
  for (int i = 0; plot->pt && i < plot->size; i++) {
    if (!plot->pt[i]) continue;
    KivString text(plot->pt[i]);
    if (text.replace(pattern, replacement.c_str()) <= 0) continue;
    char* copy = msncpy(text.c_str(), -1);
    if (!copy) break;
    if (plot->pt[i] != sh->emptyText) free(plot->pt[i]);
    plot->pt[i] = copy;
    changed++;
  }
  return changed;
}

// ---- chemical name column

namespace {

// The name column of a table: the first string column flagged as one; with
// create the "NAME_" column, or a new one after the chemical column, is
// flagged and taken. -1 when there is none.
int nameColumn(S_VATB* t, const S_VAPTAY* chemicals, bool create) {
  int k = findColumnByMask(t, kNameColumn, WD_SARRAYCONST);
  if (k >= 0 || !create) return k;
  k = columnIndexByName(t, VekTable::molecularNameColumnInternal, false, true, false);
  if (k < 0 || t->tbty[k] != WD_SARRAYCONST) {
    int at = -1;
    for (int i = 0; i < t->nCol; i++)
      if (t->tb[i] == chemicals) at = i + 1;
    VekTable table(t);
    if (!table.addSarrayColumn(KivString(VekTable::molecularNameColumnInternal), at)) return -1;
    k = columnIndexByName(t, VekTable::molecularNameColumnInternal, false, true, false);
    if (k < 0) return -1;
  }
  static_cast<S_VAANY*>(t->tb[k])->flags |= kNameColumn | kNameColumnMark;
  return k;
}

// Stores a copy of text as row i of the string array.
void setText(S_VASTAY* a, int i, const char* text) {
  char* copy = msncpy(text ? text : "", -1);
  if (!copy) return;
  if (a->pt[i] && a->pt[i] != sh->emptyText) free(a->pt[i]);
  a->pt[i] = copy;
}

}  // namespace

void setChemNameFromParray(S_VAPTAY* p, int row, bool create) {
  S_VATB* t = p && p->itemKind == PT_MOL ? tableOf(p) : nullptr;
  if (!t) return;
  // The names live in the chemicals, which the chemistry subsystem reads;
  // start-up installs it, only programs without it are refused.
  const S_TABLE_CHEMISTRY* chem = tableChemistry();
  if (!chem || !chem->name) {
    notSupported();
    return;
  }
  int k = nameColumn(t, p, create);
  if (k < 0) return;
  S_VASTAY* names = static_cast<S_VASTAY*>(t->tb[k]);
  int from = row >= 0 ? row : 0, to = row >= 0 ? row + 1 : p->size;
  for (int i = from; i < to && i < p->size && i < names->size && names->pt && p->pt; i++)
    if (p->pt[i]) setText(names, i, chem->name(p->pt[i]));
}

void setChemNameFromSarray(S_VASTAY* names, int row) {
  S_VATB* t = names && (names->flags & kNameColumn) ? tableOf(names) : nullptr;
  int c = findParrayColumn(t, PT_MOL);
  if (c < 0) return;
  const S_TABLE_CHEMISTRY* chem = tableChemistry();
  if (!chem || !chem->setName) {  // programs without the chemistry
    notSupported();
    return;
  }
  S_VAPTAY* p = static_cast<S_VAPTAY*>(t->tb[c]);
  int from = row >= 0 ? row : 0, to = row >= 0 ? row + 1 : p->size;
  for (int i = from; i < to && i < p->size && i < names->size && names->pt && p->pt; i++) {
    if (!p->pt[i]) p->pt[i] = pitem_make_default(PT_MOL);
    if (p->pt[i]) chem->setName(p->pt[i], names->pt[i]);
  }
}

int setChemicalViewOptions(S_VAPTAY* p, const char* text, unsigned int flags) {
  S_VATB* t = tableOf(p);
  if (!t) return 1;
  const S_TABLE_CHEMISTRY* chem = tableChemistry();
  unsigned int mask = 0;
  if (!chem || !chem->labelFeatures) return notSupported();  // programs without the chemistry
  if (!chem->labelFeatures(text ? text : "", &mask)) return 1;
  if (flags & kReplaceOptions) t->chemicalViewOptions = mask;
  else if (flags & kClearOptions) t->chemicalViewOptions &= ~mask;
  else t->chemicalViewOptions |= mask;
  return 1;
}

// ---- values

int tableAssign(S_VATB* t, const S_CMWD* index, const S_CMWD* value) {
  if (!t || !index || !value || (value->type | 1) != WD_PARRAY || !value->value ||
      static_cast<const S_VAPTAY*>(value->value)->itemKind != PT_COLLECTION)
    return 0;
  if (isbfcm(t) || (t->flags & TB_FREE_STANDING))
    return wrer("cannot assign to constant table expression\n");
  if (index->type != WD_INTCONST)
    return wrer("wrong type of index is used in the 'table[index] = value' assignment\n");
  long row = index->code;
  if (row < 1 || row > t->nRow)
    return wrer("row index is %d out of range [1:%d]\n", static_cast<int>(row), t->nRow);
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(value->value);
  const KivVariantMap* values = p->pt && p->size > 0 ? static_cast<const KivVariantMap*>(p->pt[0]) : nullptr;
  if (!values) return 1;  // an empty collection sets nothing
  VekTable(t).setRowFromCollection(static_cast<int>(row) - 1, *values);
  return 1;
}

int vector2stay(S_VASTAY* a, const KivStringVector& texts) {
  if (!a) return 0;
  int n = texts.size();
  char** pt = static_cast<char**>(vkNNew0(sizeof(char*), n > 0 ? n : 1, "char *", kHeaderModule,
                                          __LINE__));
  if (!pt) return 0;
  for (int i = 0; i < n; i++) {
    if (!(pt[i] = msncpy(texts[i].c_str(), -1))) {
      for (int k = 0; k < i; k++) free(pt[k]);
      free(pt);
      return 0;
    }
  }
  for (int i = 0; a->pt && i < a->size; i++)
    if (a->pt[i] != sh->emptyText) free(a->pt[i]);
  free(a->pt);
  a->pt = pt;
  a->size = n;
  return 1;
}

void* mkbfva(int type, int itemKind) {
  switch (type) {
    case WD_INTCONST: return mkbfii();
    case WD_REALCONST: return mkbfdb();
    case WD_STRCONST: return mkbfst(0);
    case WD_IARRAYCONST: return mkbfiiay(0);
    case WD_RARRAYCONST: return mkbfdbay(0);
    case WD_SARRAYCONST: return mkbfstay(0);
    case WD_LOGCONST: return mkbflo();
    case WD_MATRIXCONST: return mkbfmt(0, 0);
    case WD_PARRAYCONST: return mkbfptay(0, itemKind);
    default: return nullptr;
  }
}

// A bound x stands for a value just beside it: the neighbouring double,
// which lies on the right side of x for every sign and for 0 and which the
// post step turns back into x exactly.
void rarraySortPrepare(S_VADBAY* a, bool descending) {
  if (!a || !a->spec || !a->pt) return;
  for (int i = 0; i < a->size; i++) {
    double& v = a->pt[i];
    switch (a->spec[i]) {
      case DB_ND: v = (descending ? -0.4 : 0.4) * DBL_MAX; break;
      case DB_BELOW: v = std::nextafter(v, -HUGE_VAL); break;
      case DB_ABOVE: v = std::nextafter(v, HUGE_VAL); break;
      case DB_MINF: v = -0.39 * DBL_MAX; break;
      case DB_PINF: v = 0.39 * DBL_MAX; break;
      default: break;
    }
  }
}

void rarraySortPost(S_VADBAY* a) {
  if (!a || !a->spec || !a->pt) return;
  for (int i = 0; i < a->size; i++) {
    double& v = a->pt[i];
    switch (a->spec[i]) {
      case DB_ND: v = 0; break;
      case DB_BELOW: v = std::nextafter(v, HUGE_VAL); break;
      case DB_ABOVE: v = std::nextafter(v, -HUGE_VAL); break;
      default: break;  // the infinities keep their stand-ins
    }
  }
}

KivString ivectorToRangeString(const NumVector<int>& v) {
  std::string out;
  for (int i = 0; i < v.size();) {
    int j = i;
    while (j + 1 < v.size() && v[j + 1] == static_cast<long long>(v[j]) + 1) j++;
    if (!out.empty()) out += ',';
    out += std::to_string(v[i]);
    if (j > i) out += ":" + std::to_string(v[j]);
    i = j + 1;
  }
  return KivString(out.c_str());
}
