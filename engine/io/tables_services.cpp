// The least table builder of tables of chemicals: column kinds guessed
// from the SD reader's cells, then one shell array per column bound into
// the table (integer, real with its qualifiers, string, the chemicals of
// column 0 and the index column). The molecule-name column and the display
// extras of renamed columns come with the tables subsystem's own builder;
// a table's display property answers "not supported".
#include "engine/io/tables_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "base/extreal.h"
#include "base/kivstringvector.h"
#include "base/numvector.h"
#include "chem/chemical.h"
#include "chem/model/molreader.h"
#include "engine/io/chemshell_services.h"  // installChemicalItems
#include "engine/io/rdsdtable.h"
#include "engine/shell/environ.h"  // setLocaleFromPreference, restoreLocale
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vardelete.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/util/numtext.h"   // allocArraySpec
#include "engine/util/strhelp.h"   // stzctl
#include "tables/vektable.h"

namespace tables_services {

enum { KIND_INTEGER = 13, KIND_REAL = 15, KIND_STRING = 17, KIND_UNDECIDED = 42 };

bool wholeInteger(const char* s) {
  char* end = nullptr;
  errno = 0;
  std::strtol(s, &end, 10);
  return end != s && *end == 0 && errno == 0;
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

// Column 0's molfile texts as chemicals (an unreadable one empty). The
// lines go to the Molfile reader's line machine directly: the text is not
// copied and searched for line ends again.
std::vector<Chemical> chemicals(char*** cells, int rows) {
  std::vector<Chemical> out(static_cast<size_t>(rows));
  KivStringVector lines;
  for (int i = 0; i < rows; i++) {
    const char* text = cells[0][i];
    if (!text || !*text) continue;
    molfileLines(text, lines);
    GVector<Chemical> read;
    StringVector2ChemVector(lines, read, nullptr);
    if (read.size() > 0 && !read[0].isNull()) out[static_cast<size_t>(i)] = read[0];
  }
  return out;
}

}  // namespace tables_services

using namespace tables_services;

bool strContains(const char* text, const char* set) {
  if (!text || !set || !*set) return false;
  return std::strpbrk(text, set) != nullptr;
}

void rdTableMol_guessTypes(S_TBMOLRD* r, int exact) {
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
                 int index, const std::vector<int>* rowNumbers, const int* orders, unsigned long long) {
  if (settingOn("l_bug")) std::printf("\nTotal: rows=%d, columns=%d\n", rows, cols);
  if (std::strlen(name) > 123) return wrer("[3813] name '%s' is too long", name);
  if (!freeName(name)) return 0;
  bool indexMode = index || rowNumbers;
  std::vector<std::string> given(static_cast<size_t>(cols));
  for (int k = 0; k < cols; k++) {
    given[static_cast<size_t>(k)] = names[k] ? names[k] : "";
    std::string& g = given[static_cast<size_t>(k)];
    if (k == 0 || !indexMode) continue;
    if (g == "_NAME") g.clear();
    else if (g.compare(0, 2, "IX") == 0) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [3866] skipping original column \"IX\" because of the 'index' option\n");
      g.clear();
    }
  }
  std::vector<int> order;
  for (int k = 0; k < cols; k++)
    if (k == 0 || !given[static_cast<size_t>(k)].empty()) order.push_back(k);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return orders[a] < orders[b]; });
  VekTable t;
  t.makeInShell(KivString(name), rows, false);
  if (t.isNull()) return 0;
  setLocaleFromPreference();
  int prefix = static_cast<int>(std::strlen(name));
  KivStringVector made;
  int ok = 1;
  for (int k : order) {
    KivString column = VekTable::addValidColumnName(prefix, made, KivString(given[static_cast<size_t>(k)].c_str()));
    std::string full = std::string(name) + "." + column.c_str();
    if (full.size() > 126) {
      ok = wrer("[3815] name '%s' is too long", full.c_str());
      break;
    }
    void* added = nullptr;
    if (k == 0) {
      // The table's release frees its chemicals through their owner.
      installChemicalItems();
      added = t.addParrayColumn(column, chemicals(cells, rows), -1);
    } else if (kinds[k] == KIND_INTEGER) {
      NumVector<int> v(rows);
      for (int i = 0; i < rows; i++) v.setAt(i, static_cast<int>(std::strtol(cell(cells, k, i), nullptr, 10)));
      added = t.addIarrayColumn(column, v, -1, 0);
    } else if (kinds[k] == KIND_REAL) {
      NumVector<double> v(rows);
      unsigned char* spec = nullptr;
      for (int i = 0; i < rows; i++) {
        E_DBSPEC q = DBSPEC_ND;
        const char* s = cell(cells, k, i);
        v.setAt(i, *s ? atodspec(s, &q, false) : 0.0);
        if (q != DBSPEC_PLAIN) {
          if (!spec && !(spec = allocArraySpec(rows, false))) break;
          spec[i] = static_cast<unsigned char>(q);
        }
      }
      S_VADBAY* a = t.addRarrayColumn(column, v, -1, 0);
      if (a && spec) {
        std::free(a->spec);
        a->spec = spec;
      } else {
        std::free(spec);
      }
      added = a;
    } else {
      KivStringVector v;
      for (int i = 0; i < rows; i++) v.append(KivString(cell(cells, k, i)));
      added = t.addSarrayColumn(column, v, -1, 0);
      if (!added) ok = wrer("[3817] %s in read table mol", "out of memory");
    }
    if (!added) {
      ok = 0;
      break;
    }
  }
  if (ok && indexMode) {
    NumVector<int> v(rows);
    for (int i = 0; i < rows; i++)
      v.setAt(i, rowNumbers && static_cast<int>(rowNumbers->size()) > i ? (*rowNumbers)[static_cast<size_t>(i)] : i + 1);
    KivString column = VekTable::addValidColumnName(prefix, made, KivString("IX"));
    if (!t.addIarrayColumn(column, v, -1, 0)) ok = 0;
  }
  restoreLocale();
  if (!ok) VekTable::killInShell(t);
  return ok;
}

int setDisplayTableProperty(S_VATB*, int, int) { return notSupported(); }
