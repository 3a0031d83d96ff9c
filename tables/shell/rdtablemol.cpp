// Tables from molecule files: the kind guess over the SD reader's cell
// texts, one shell array per column (integer, real with its qualifiers,
// string, the chemicals of column 0 and the index column) bound into the
// table by mkSortTable, the display extras of renamed columns, and the
// molecule-name column that the SD writer leaves out.
#include "tables/shell/rdtablemol.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "base/values/extreal.h"
#include "base/values/kivstringvector.h"
#include "chem/model/chemical.h"
#include "chem/model/molreader.h"
#include "chem/shell/chemhandles.h"  // installChemicalItems
#include "engine/io/read/rdsdtable.h"
#include "engine/shell/interp/environ.h"  // setLocaleFromPreference, restoreLocale
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"  // findParrayColumn
#include "engine/shell/interp/varcounts.h"  // mkSortTable
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"   // mkshva
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"  // demandArraySpec
#include "engine/util/rdots.h"
#include "engine/util/strhelp.h"  // stzctl
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"  // PT_MOL
#include "tables/shell/vektable.h"

namespace rdtablemol {

enum { KIND_INTEGER = 13, KIND_REAL = 15, KIND_STRING = 17, KIND_UNDECIDED = 42 };
enum : unsigned long long { QUIET = 0x40000 };
enum : unsigned { NAME_COLUMN_FLAGS = 0x400020, FLAT_CHEMICALS = 0x20 };

// Whole text read by strtol, and inside the 32 bits of a cell.
bool wholeInteger(const char* s) {
  char* end = nullptr;
  errno = 0;
  long x = std::strtol(s, &end, 10);
  return end != s && *end == 0 && errno == 0 && x >= INT_MIN && x <= INT_MAX;
}

bool wholeReal(const char* s) {
  bool ok = false;
  atodspec(-1, s, nullptr, &ok, true);
  return ok;
}

// Frees the table name's place for a new table; false after [3812].
bool freeName(const char* name) {
  int index = -1;
  int type = fnimna(name, &index);
  if (type == WD_TABLE && index >= sh->nSysTables) {
    dtTable(index, 1);
    return true;
  }
  if (type != WD_TABLE && (type < 0 || type == WD_UNKNOWN || type == WD_INTCONST || type == WD_REALCONST)) return true;
  wrer("[3812] name '%s' is busy", name);
  return false;
}

const char* cell(char*** cells, int col, int row) {
  const char* s = cells[col][row];
  return s ? s : "";
}

// The lines of a NUL-ended text, split at "\n", "\r\n" and a lone "\r" as
// the SD scan splits them, in one walk over the text.
void molfileLines(const char* text, KivStringVector& lines) {
  lines.clear();
  for (const char* p = text;;) {
    size_t n = std::strcspn(p, "\r\n");
    lines.append(KivString(p, static_cast<int>(n)));
    p += n;
    if (!*p) break;
    p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
    if (!*p) break;
  }
}

// The chemical of a molfile text, null when nothing could be read. The
// lines go to the Molfile reader's line machine directly: the text is not
// copied and searched for line ends again.
ChemicalData* chemicalFromMolfile(const char* text, KivStringVector& lines) {
  if (!*text) return nullptr;
  molfileLines(text, lines);
  GVector<Chemical> read;
  StringVector2ChemVector(lines, read, nullptr);
  if (read.size() == 0 || read[0].isNull()) return nullptr;
  ChemicalData* d = read[0].data();
  d->refCount++;  // the cell's own reference
  return d;
}

// What the builder keeps between its steps.
struct Build {
  const char* name;
  int rows;
  bool quiet;
  std::vector<std::string> descriptions;  // column names, in table order
  std::vector<std::string> given;         // the names in the file, for those
  std::vector<const char*> chemicalNames;  // per row, null without a chemical
  bool flat = true;                        // no chemical is 3D
  bool chemicals = false;
};

// A new shell array of word type type named full, or null after the
// variable machinery's message.
template <class A>
A* newArray(const std::string& full, int type, A* store(), int* index) {
  if (!mkshva(full.c_str(), type, index)) return nullptr;
  return store() + *index;
}

S_VAIIAY* iarrays() { return sh->vaiiay; }
S_VADBAY* rarrays() { return sh->vadbay; }
S_VASTAY* sarrays() { return sh->vastay; }
S_VAPTAY* parrays() { return sh->vaptay; }

int allocCount(int rows) { return rows > 0 ? rows : 1; }

bool integerColumn(const std::string& full, const int* values, char*** cells, int k, int rows) {
  int index = -1;
  S_VAIIAY* a = newArray(full, WD_IARRAY, iarrays, &index);
  if (!a) return false;
  int* pt = static_cast<int*>(vkNNew0(sizeof(int), allocCount(rows), "int", __FILE__, __LINE__));
  if (!pt) return false;
  for (int i = 0; i < rows; i++)
    pt[i] = values ? values[i] : static_cast<int>(std::strtol(cell(cells, k, i), nullptr, 10));
  std::free(a->pt);
  a->pt = pt;
  a->size = rows;
  return true;
}

bool realCells(const std::string& full, char*** cells, int k, int rows) {
  int index = -1;
  S_VADBAY* a = newArray(full, WD_RARRAY, rarrays, &index);
  if (!a) return false;
  double* pt = static_cast<double*>(vkNNew0(sizeof(double), allocCount(rows), "double", __FILE__, __LINE__));
  if (!pt) return false;
  std::free(a->pt);
  std::free(a->spec);
  a->spec = nullptr;
  a->pt = pt;
  a->size = rows;
  for (int i = 0; i < rows; i++) {
    const char* s = cell(cells, k, i);
    E_DBSPEC q = DBSPEC_ND;
    pt[i] = *s ? atodspec(s, &q, false) : 0.0;
    if (q == DBSPEC_PLAIN) continue;
    if (!demandArraySpec(a, false)) return false;
    a->spec[i] = static_cast<unsigned char>(q);
  }
  return true;
}

// Under the preference locale; the molfile texts of the chemicals are read
// under the C locale.
bool realColumn(const std::string& full, char*** cells, int k, int rows) {
  setLocaleFromPreference();
  bool ok = realCells(full, cells, k, rows);
  restoreLocale();
  return ok;
}

bool stringColumn(const std::string& full, char*** cells, int k, int rows) {
  int index = -1;
  S_VASTAY* a = newArray(full, WD_SARRAY, sarrays, &index);
  if (!a) return false;
  char** pt = static_cast<char**>(vkNNew0(sizeof(char*), allocCount(rows), "char *", __FILE__, __LINE__));
  if (!pt) return false;
  for (int i = 0; i < a->size; i++) std::free(a->pt ? a->pt[i] : nullptr);
  std::free(a->pt);
  a->pt = pt;
  a->size = 0;
  for (int i = 0; i < rows; i++) {
    if (!(pt[i] = strdup(cell(cells, k, i)))) return wrer("[3817] %s in read table mol", NOMORE_MESSAGE[0]), false;
    a->size = i + 1;
  }
  return true;
}

// The molfile texts of column 0 as chemicals; the names and dimensions
// are noted for the molecule-name column and the flat flag.
bool chemicalColumn(const std::string& full, char*** cells, Build& b) {
  int index = -1;
  S_VAPTAY* a = newArray(full, WD_PARRAY, parrays, &index);
  if (!a) return false;
  void** pt = static_cast<void**>(vkNNew0(sizeof(void*), allocCount(b.rows), "void *", __FILE__, __LINE__));
  if (!pt) return false;
  // The table's release frees its chemicals through their owner.
  installChemicalItems();
  std::free(a->pt);
  a->pt = pt;
  a->itemKind = PT_MOL;
  a->size = b.rows;
  b.chemicals = true;
  b.chemicalNames.assign(static_cast<size_t>(b.rows), nullptr);
  KivStringVector lines;
  for (int i = 0; i < b.rows; i++) {
    ChemicalData* d = chemicalFromMolfile(cell(cells, 0, i), lines);
    pt[i] = d;
    if (d) {
      b.chemicalNames[static_cast<size_t>(i)] = d->name.c_str() ? d->name.c_str() : "";
      if (d->dim() == 3) b.flat = false;
    }
    if (!b.quiet && i % 1000 == 0) rdots(".", i);
  }
  return true;
}

// A failed build: the locale back and the progress line ended.
int failed(const Build& b) {
  restoreLocale();
  if (!b.quiet) rdots("\n", -1);
  return 0;
}

S_VATB* tableNamed(const char* name) {
  int index = -1;
  return fnimna(name, &index) == WD_TABLE ? &sh->vatb[index] : nullptr;
}

// Columns whose names had to change get display extras, holding the name
// in the file when the long names are wanted.
void keepGivenNames(S_VATB* t, const Build& b) {
  bool keep = settingOn("TOOLS.useLongTableColumns");
  for (size_t c = 0; c < b.given.size() && static_cast<int>(c) < t->nCol; c++) {
    if (b.descriptions[c] == b.given[c]) continue;
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[c]);
    ArrayExtra* x = a ? demandArrayExtra(a) : nullptr;
    if (x && keep) x->displayName = KivString(b.given[c].c_str());
  }
}

bool sameNames(const S_VASTAY* a, const Build& b) {
  for (int i = 0; i < b.rows; i++) {
    const char* chem = b.chemicalNames[static_cast<size_t>(i)];
    const char* text = a->pt && i < a->size ? a->pt[i] : nullptr;
    if (!chem || !text) {
      if (chem || text) return false;
    } else if (std::strcmp(chem, text) != 0) {
      return false;
    }
  }
  return true;
}

// The molecule-name column: an item "NAME_" that holds the chemicals'
// names is it; one that does not (or is not a string column) moves aside
// for a new one of the names, right after the chemical column.
bool nameColumn(S_VATB* t, const Build& b) {
  VekTable table(t);
  const char* internal = VekTable::molecularNameColumnInternal;
  int col = table.columnIndex(KivString(internal));
  if (col >= 0) {
    S_VASTAY* a = table.findSarrayColumnByName(internal);
    if (a && sameNames(a, b)) {
      a->flags |= NAME_COLUMN_FLAGS;
      return true;
    }
    S_VAANY* old = static_cast<S_VAANY*>(t->tb[col]);
    // No kind of variable may hold the new name: the item keeps its cells.
    KivString moved = table.validNewColumnName(KivString(internal), WD_UNKNOWN, nullptr);
    std::string full = std::string(t->name) + "." + moved.c_str();
    if (!mvimshob(old->name, full.c_str())) return false;
  }
  KivStringVector names;
  for (const char* s : b.chemicalNames) names.append(KivString(s ? s : ""));
  int pos = findParrayColumn(t, PT_MOL) + 1;
  return table.addSarrayColumn(KivString(internal), names, pos, NAME_COLUMN_FLAGS) != nullptr;
}

}  // namespace rdtablemol

bool strContains(const char* text, const char* set) {
  if (!text || !set || !*set) return false;
  return std::strpbrk(text, set) != nullptr;
}

void rdTableMol_guessTypes(S_TBMOLRD* r, int exact) {
  using namespace rdtablemol;
  setLocaleFromPreference();
  for (int k = 0; k < r->columns; k++) {
    int kind = KIND_UNDECIDED;
    for (int i = 0; i < r->rows; i++) {
      char* s = r->cells[k][i];
      if (!s) continue;
      if (*s) stzctl(s);
      if (!*s) {
        if (exact) kind = KIND_STRING;
        continue;
      }
      if (kind == KIND_UNDECIDED) {
        if (strContains(s, " \n\r\t")) continue;
        kind = KIND_INTEGER;
      }
      if (kind == KIND_INTEGER && !wholeInteger(s)) kind = KIND_REAL;
      if (kind == KIND_REAL && !wholeReal(s)) kind = KIND_STRING;
    }
    r->kinds[k] = kind == KIND_UNDECIDED ? KIND_STRING : kind;
  }
  restoreLocale();
}

int mkShellTable(const char* name, int rows, int cols, char** names, const int* kinds, char*** cells,
                 int index, const std::vector<int>* rowNumbers, const int* orders, unsigned long long flags) {
  using namespace rdtablemol;
  if (settingOn("l_bug")) std::printf("\nTotal: rows=%d, columns=%d\n", rows, cols);
  Build b;
  b.name = name;
  b.rows = rows;
  b.quiet = (flags & QUIET) != 0;
  if (!b.quiet) rdots("Reading", rows);
  if (std::strlen(name) > 123) {
    wrer("[3813] name '%s' is too long", name);
    return b.quiet ? 0 : (rdots("\n", -1), 0);
  }
  if (!freeName(name)) return b.quiet ? 0 : (rdots("\n", -1), 0);
  bool indexMode = index || rowNumbers;
  std::vector<std::string> given(static_cast<size_t>(cols));
  for (int k = 0; k < cols; k++) {
    std::string& g = given[static_cast<size_t>(k)];
    g = names[k] ? names[k] : "";
    if (k == 0 || !indexMode) continue;
    if (g == "_NAME") {
      g.clear();
    } else if (g.compare(0, 2, "IX") == 0) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [3866] skipping original column \"IX\" because of the 'index' option\n");
      g.clear();
    }
  }
  std::vector<int> order;
  for (int k = 0; k < cols; k++)
    if (k == 0 || !given[static_cast<size_t>(k)].empty()) order.push_back(k);
  std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return orders[a] < orders[c]; });
  int prefix = static_cast<int>(std::strlen(name));
  KivStringVector made;
  VekTable::ColumnNameIndex nameIndex;
  for (int k : order) {
    const std::string& g = given[static_cast<size_t>(k)];
    KivString column = VekTable::addValidColumnName(prefix, made, KivString(g.c_str()), nameIndex);
    std::string full = std::string(name) + "." + column.c_str();
    if (full.size() > 126) {
      wrer("[3815] name '%s' is too long", full.c_str());
      return failed(b);
    }
    bool ok = k == 0                      ? chemicalColumn(full, cells, b)
              : kinds[k] == KIND_INTEGER ? integerColumn(full, nullptr, cells, k, rows)
              : kinds[k] == KIND_REAL    ? realColumn(full, cells, k, rows)
                                         : stringColumn(full, cells, k, rows);
    if (!ok) return failed(b);
    b.descriptions.push_back(column.c_str());
    b.given.push_back(g);
  }
  if (indexMode) {
    std::vector<int> numbers(static_cast<size_t>(rows));
    for (int i = 0; i < rows; i++)
      numbers[static_cast<size_t>(i)] =
          rowNumbers && static_cast<int>(rowNumbers->size()) > i ? (*rowNumbers)[static_cast<size_t>(i)] : i + 1;
    KivString column = VekTable::addValidColumnName(prefix, made, KivString("IX"), nameIndex);
    std::string full = std::string(name) + "." + column.c_str();
    if (!integerColumn(full, numbers.data(), cells, 0, rows)) return failed(b);
    b.descriptions.push_back(column.c_str());
  }
  if (!b.quiet) rdots("!\n", -1);
  std::vector<char> slots(b.descriptions.size() * VA_NAME_SIZE + 1, 0);
  std::vector<const char*> descriptions;
  for (size_t c = 0; c < b.descriptions.size(); c++) {
    char* slot = &slots[c * VA_NAME_SIZE];
    std::snprintf(slot, VA_NAME_SIZE, "%s", b.descriptions[c].c_str());
    descriptions.push_back(slot);
  }
  S_VATB* t = nullptr;
  if (!mkSortTable(rows, static_cast<int>(descriptions.size()), descriptions.data(), name, &t, flags) || !t)
    return 0;
  keepGivenNames(t, b);
  if (b.chemicals) {
    if (!nameColumn(t, b)) return 0;
    t = tableNamed(name);
    int chem = t ? findParrayColumn(t, PT_MOL) : -1;
    if (chem >= 0 && b.flat) static_cast<S_VAANY*>(t->tb[chem])->flags |= FLAT_CHEMICALS;
  }
  return 1;
}
