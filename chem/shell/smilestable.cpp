// Delimited SMILES files into shell tables: lines split by a regular
// expression that does not split inside double quotes, the first column
// whose first value reads as SMILES or SMARTS made the chemical column,
// the others typed by their first value.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/io/kivregex.h"
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"  // chemical_from_smiles
#include "chem/shell/chemtables.h"
#include "engine/shell/interp/vkwords.h"
#include "tables/shell/vektable.h"

namespace smilestable {

// True when the whole text s is a decimal integer / a real number.
bool wholeInteger(const char* s) {
  if (!*s) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  return *end == 0 && errno == 0 && v >= INT_MIN && v <= INT_MAX;
}

bool wholeReal(const char* s) {
  if (!*s) return false;
  char* end = nullptr;
  std::strtod(s, &end);
  return *end == 0;
}

// The text without one pair of enclosing double quotes.
KivString unquoted(const KivString& s) {
  int n = s.length();
  if (n >= 2 && s.c_str()[0] == '"' && s.c_str()[n - 1] == '"') return KivString(s.c_str() + 1, n - 2);
  return s;
}

// The lines of text, a trailing CR cut, empty lines skipped, each split
// by separator.
std::vector<GVector<KivString>> splitLines(const char* text, long long length, const KivRegex& separator) {
  std::vector<GVector<KivString>> lines;
  const char* end = text + length;
  for (const char* p = text; p < end;) {
    const char* e = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!e) e = end;
    const char* stop = e;
    if (stop > p && stop[-1] == '\r') stop--;
    // The opener's line ends are NULs where it split the text.
    size_t span = stop > p ? static_cast<size_t>(stop - p) : 0;
    const char* nul = span ? static_cast<const char*>(std::memchr(p, 0, span)) : nullptr;
    if (nul) stop = nul, e = nul;
    if (stop > p && stop - p <= INT_MAX) lines.push_back(KivString(p, static_cast<int>(stop - p)).split(separator));
    p = e + 1;
  }
  return lines;
}

}  // namespace smilestable

using namespace smilestable;

S_VATB* smiles_from_file(const char* text, long long length, const char* name, const char* separator,
                         unsigned long long flags) {
  if (!text || length <= 0 || !name || !*name) return nullptr;
  KivRegex sep(KivString(separator && *separator ? separator : " "), KivRegex::DotMatchesAll | KivRegex::SkipQuoted);
  std::vector<GVector<KivString>> lines = splitLines(text, length, sep);
  size_t first = 0;
  GVector<KivString> header;
  if ((flags & 0x4000) && !lines.empty()) header = lines[first++];
  int columns = 0;
  for (size_t l = first; l < lines.size() && !columns; l++) columns = lines[l].size();
  // Lines without a field (none after the split) are passed over.
  std::vector<const GVector<KivString>*> rows;
  for (size_t l = first; l < lines.size(); l++)
    if (lines[l].size() > 0) rows.push_back(&lines[l]);
  if (columns == 0 || rows.empty() || rows.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  int n = static_cast<int>(rows.size());
  VekTable t;
  t.makeInShell(KivString(name), n, false);
  if (t.isNull()) return nullptr;
  // The text of row i, column c; null where the line has fewer fields.
  auto field = [&](int i, int c) -> const KivString* {
    const GVector<KivString>& line = *rows[static_cast<size_t>(i)];
    return c < line.size() ? &line[c] : nullptr;
  };
  bool chemicalColumn = false, ok = true;
  for (int c = 0; c < columns && ok; c++) {
    KivString value = unquoted(*field(0, c));
    bool named = c < header.size() && !header[c].isEmpty();
    KivString given = named ? unquoted(header[c]) : KivString();
    Chemical probe;
    int index = -1;
    // An empty first value reads as an empty pattern, but names no chemical.
    if (!chemicalColumn && !value.isEmpty() && probe.fromSmarts(value, nullptr, 0)) {
      chemicalColumn = true;
      std::vector<Chemical> cells(static_cast<size_t>(n));
      for (int i = 0; i < n; i++) {
        const KivString* s = field(i, c);
        if (!s) continue;
        cells[static_cast<size_t>(i)] = Chemical(chemical_from_smiles(unquoted(*s).c_str(), nullptr, 0));
      }
      KivString column = t.validNewColumnName(named ? given : KivString("mol"), WD_PARRAYCONST, &index);
      ok = t.addParrayColumn(column, cells, -1) != nullptr;
      continue;
    }
    KivString base = named ? given : KivString::stdColumnName(c, 'A', 26);
    if (wholeInteger(value.c_str())) {
      NumVector<int> v(n);
      for (int i = 0; i < n; i++) {
        const KivString* s = field(i, c);
        v.setAt(i, s ? static_cast<int>(std::strtol(unquoted(*s).c_str(), nullptr, 10)) : 0);
      }
      ok = t.addIarrayColumn(t.validNewColumnName(base, WD_IARRAYCONST, &index), v, -1, 0) != nullptr;
    } else if (wholeReal(value.c_str())) {
      NumVector<double> v(n);
      for (int i = 0; i < n; i++) {
        const KivString* s = field(i, c);
        v.setAt(i, s ? std::strtod(unquoted(*s).c_str(), nullptr) : 0.0);
      }
      ok = t.addRarrayColumn(t.validNewColumnName(base, WD_RARRAYCONST, &index), v, -1, 0) != nullptr;
    } else {
      KivStringVector v;
      for (int i = 0; i < n; i++) {
        const KivString* s = field(i, c);
        v.append(s ? unquoted(*s) : KivString(""));
      }
      ok = t.addSarrayColumn(t.validNewColumnName(base, WD_SARRAYCONST, &index), v, -1, 0) != nullptr;
    }
  }
  if (!ok) {
    VekTable::killInShell(t);
    return nullptr;
  }
  return t.record();
}
