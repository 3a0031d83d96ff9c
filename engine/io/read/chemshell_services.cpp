// Least forms of the chemistry layer's table readers of RD, RXN and SMILES
// file texts.
#include "engine/io/read/chemshell_services.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "base/io/kivregex.h"
#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/rdfile.h"
#include "chem/shell/chemhandles.h"  // installReactionItems, free_reaction
#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/rdots.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace chemshell_services {

// Turns the text of an RD, RXN or SMILES file into a table made in the shell, and returns its
// record, or null on failure. The RD and SMILES readers first find their rows, because a table is
// made with its row count, then choose a column's kind from the first value seen for it and
// convert later values to that kind. RD data fields gather in Column buffers that addColumns
// copies into the table after the last record, while the SMILES reader fills one table column at a
// time. Once the table exists, a failing step must remove it from the shell before returning null.
enum { COL_INT, COL_REAL, COL_STRING, COL_STRUCTURE };

// A column of a table being read: its cells by kind, one per row.
struct Column {
  std::string name;
  int kind;
  // Only the vector that matches kind is sized, to one cell per row; a COL_STRUCTURE column leaves
  // all three empty, so no code may index them without checking kind first.
  std::vector<int> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
};

// The column named name (any case), or -1.
int findColumn(const std::vector<Column>& columns, const char* name) {
  for (size_t k = 0; k < columns.size(); k++)
    if (strcasecmp(columns[k].name.c_str(), name) == 0) return static_cast<int>(k);
  return -1;
}

// The filled columns added to t in their order; false when one failed.
bool addColumns(VekTable& t, const std::vector<Column>& columns, int rows) {
  for (const Column& c : columns) {
    void* added = nullptr;
    KivString name(c.name.c_str());
    if (c.kind == COL_INT) {
      NumVector<int> v(rows);
      for (int i = 0; i < rows; i++) v.setAt(i, c.ints[static_cast<size_t>(i)]);
      added = t.addIarrayColumn(name, v, -1, 0);
    } else if (c.kind == COL_REAL) {
      NumVector<double> v(rows);
      for (int i = 0; i < rows; i++) v.setAt(i, c.reals[static_cast<size_t>(i)]);
      added = t.addRarrayColumn(name, v, -1, 0);
    } else if (c.kind == COL_STRING) {
      KivStringVector v;
      for (int i = 0; i < rows; i++) v.append(KivString(c.texts[static_cast<size_t>(i)].c_str()));
      added = t.addSarrayColumn(name, v, -1, 0);
    } else {
      // Structure columns are added by the caller from its own chemicals or reactions; here they
      // only hold a name.
      continue;
    }
    if (!added) return false;
  }
  return true;
}

// The starts of the records of an RD text: each "$MFMT" and "$RFMT".
std::vector<long long> rdRecordStarts(const char* text, long long length) {
  std::vector<long long> starts;
  const char* end = text + length;
  for (const char* p = text; p < end;) {
    const char* d = static_cast<const char*>(std::memchr(p, '$', static_cast<size_t>(end - p)));
    if (!d) break;
    // Five bytes must remain before the tag is compared, so a "$" near the end is never read past.
    // In "$RDFILE 1", newline, "$RFMT", the first "$" is followed by R but then by "DFI", so it is
    // passed over and the only start is 10. Text before the first start belongs to no record.
    if (end - d >= 5 && (d[1] == 'M' || d[1] == 'R') && std::memcmp(d + 2, "FMT", 3) == 0)
      starts.push_back(d - text);
    p = d + 1;
  }
  return starts;
}

// Stores value in row i of column c, converted to the column's kind.
void storeValue(Column& c, int i, const KivVariant& value) {
  size_t r = static_cast<size_t>(i);
  // No branch takes COL_STRUCTURE, so a value sent to such a column is dropped.
  if (c.kind == COL_INT) c.ints[r] = static_cast<int>(value.toInt());
  else if (c.kind == COL_REAL) c.reals[r] = value.toReal();
  else if (c.kind == COL_STRING) c.texts[r] = value.toString().c_str();
}

Column newColumn(const std::string& name, int kind, int rows) {
  Column c;
  c.name = name;
  c.kind = kind;
  // Cells start as 0, 0.0 or an empty text, which is what a row keeps when its record lacks the
  // field.
  size_t n = static_cast<size_t>(rows);
  if (kind == COL_INT) c.ints.assign(n, 0);
  else if (kind == COL_REAL) c.reals.assign(n, 0.0);
  else if (kind == COL_STRING) c.texts.assign(n, std::string());
  return c;
}

// True when the whole text s is a decimal integer / a real number.
bool wholeInteger(const char* s) {
  if (!*s) return false;
  char* end = nullptr;
  // strtol reports overflow only through errno, which it never clears itself. The INT range is
  // tested as well because long may be wider: "2147483648" is refused here and the column then
  // becomes real.
  errno = 0;
  long v = std::strtol(s, &end, 10);
  return *end == 0 && errno == 0 && v >= INT_MIN && v <= INT_MAX;
}

bool wholeReal(const char* s) {
  if (!*s) return false;
  char* end = nullptr;
  // Accepts whatever strtod consumes completely, so "1e5" and "-.5" pass and "5 mg" does not.
  // Integers pass too, so callers must try wholeInteger first.
  std::strtod(s, &end);
  return *end == 0;
}

// The text without one pair of enclosing double quotes.
KivString unquoted(const KivString& s) {
  int n = s.length();
  // The length test keeps a lone quote, which is both first and last character, from counting as a
  // pair.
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
    // Moving e as well as stop makes the next line start just after the NUL: "a", NUL, "b",
    // newline gives the two lines "a" and "b".
    if (nul) stop = nul, e = nul;
    if (stop > p && stop - p <= INT_MAX) lines.push_back(KivString(p, static_cast<int>(stop - p)).split(separator));
    p = e + 1;
  }
  return lines;
}

}  // namespace chemshell_services

using namespace chemshell_services;

S_VATB* reactiontable_from_rdfile(const char* text, long long length, const char* name) {
  if (!text || length <= 0 || !name || !*name) return nullptr;
  std::vector<long long> starts = rdRecordStarts(text, length);
  int rows = static_cast<int>(starts.size());
  if (rows == 0 || starts.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  VekTable t;
  t.makeInShell(KivString(name), rows, false);
  if (t.isNull()) return nullptr;
  installReactionItems();
  rdots("Read", rows);
  std::vector<Column> columns;
  int structureKind = 0;  // PT_MOL or PT_REACTION after the first record
  std::vector<Chemical> chemicals;
  std::vector<Reaction*> reactions;
  for (int i = 0; i < rows; i++) {
    long long from = starts[static_cast<size_t>(i)];
    long long to = i + 1 < rows ? starts[static_cast<size_t>(i) + 1] : length;
    // KivString takes an int length. An oversized record still occupies its row, with default
    // cells and no structure.
    if (to - from > INT_MAX) continue;
    KivVariant structure;
    GVector<KivPair<KivString, KivVariant>> fields;
    RDFile::readRecord(KivString(text + from, static_cast<int>(to - from)), structure, fields);
    // The first record alone decides between molecules and reactions. If it yields neither, the
    // table gets no structure column, whatever later records hold.
    if (i == 0) {
      if (structure.type() == KV_Chemical) {
        structureKind = PT_MOL;
        chemicals.resize(static_cast<size_t>(rows));
        // This placeholder reserves the name: a data field that resolves to "mol" finds it instead
        // of opening a second column, and its value is not stored.
        columns.push_back(newColumn("mol", COL_STRUCTURE, rows));
      } else if (structure.type() == KV_Reaction) {
        structureKind = PT_REACTION;
        reactions.assign(static_cast<size_t>(rows), nullptr);
        columns.push_back(newColumn("rxn", COL_STRUCTURE, rows));
      }
    }
    // A record of the other kind leaves an empty chemical or a null reaction in its row, so rows
    // stay aligned with records.
    if (structureKind == PT_MOL && structure.type() == KV_Chemical)
      chemicals[static_cast<size_t>(i)] = *structure.chemicalPtr();
    else if (structureKind == PT_REACTION && structure.type() == KV_Reaction)
      reactions[static_cast<size_t>(i)] = new Reaction(*structure.reactionPtr());
    for (int f = 0; f < fields.size(); f++) {
      const KivVariant& value = fields[f].second;
      KivString column = t.validColumnName(fields[f].first);
      int k = findColumn(columns, column.c_str());
      if (k < 0) {
        // The first value seen fixes the kind for all rows. A field that first appears in the
        // third record gets a full-length column whose first two cells keep the default.
        int kind = value.type() == KV_Int ? COL_INT : value.type() == KV_Real ? COL_REAL : COL_STRING;
        columns.push_back(newColumn(column.c_str(), kind, rows));
        k = static_cast<int>(columns.size()) - 1;
      }
      storeValue(columns[static_cast<size_t>(k)], i, value);
    }
    if ((i + 1) % 10 == 0) rdots(".", i + 1);
  }
  rdots("\n", -1);
  bool ok = true;
  if (structureKind == PT_MOL) ok = t.addParrayColumn(KivString("mol"), chemicals, -1) != nullptr;
  if (structureKind == PT_REACTION) {
    S_VAPTAY* p = t.addParrayColumn(KivString("rxn"), PT_REACTION, -1);
    ok = p && p->size == rows;
    for (int i = 0; ok && i < rows; i++) {
      // The item already in the cell is freed before the reaction replaces it. Ownership passes to
      // the table, and clearing the local pointer keeps the delete loop below from freeing it
      // again.
      free_reaction(static_cast<Reaction*>(p->pt[i]));
      p->pt[i] = reactions[static_cast<size_t>(i)];
      reactions[static_cast<size_t>(i)] = nullptr;
    }
  }
  // Frees only the reactions that were not handed over, which are all of them when the column
  // could not be added.
  for (Reaction* r : reactions) delete r;
  if (ok) ok = addColumns(t, columns, rows);
  if (!ok) {
    VekTable::killInShell(t);
    return nullptr;
  }
  return t.record();
}

S_VATB* reactiontable_from_molfile(const char* text, long long length, const char* name) {
  if (!text || length <= 0 || length > INT_MAX || !name) return nullptr;
  StringKivIn in(KivString(text, static_cast<int>(length)));
  GVector<Reaction> read;
  // Everything is read before the table is made, so a text without reactions leaves nothing in the
  // shell.
  if (!Reaction::fromMultipleRXN(in, read) || read.size() == 0) return nullptr;
  std::string table = makeVekName(name, -1, MKNAME_VALID);
  VekTable t;
  t.makeInShell(KivString(table.c_str()), read.size(), false);
  if (t.isNull()) return nullptr;
  installReactionItems();
  int index = -1;
  KivString column = t.validNewColumnName(KivString("rxn"), WD_PARRAYCONST, &index);
  S_VAPTAY* p = t.addParrayColumn(column, PT_REACTION, -1);
  if (!p || p->size != read.size()) {
    VekTable::killInShell(t);
    return nullptr;
  }
  for (int i = 0; i < read.size(); i++) {
    free_reaction(static_cast<Reaction*>(p->pt[i]));
    // The column owns its items, so each row gets a heap copy that outlives the local vector.
    p->pt[i] = new Reaction(read[i]);
  }
  return t.record();
}

S_VATB* smiles_from_file(const char* text, long long length, const char* name, const char* separator,
                         unsigned long long flags) {
  if (!text || length <= 0 || !name || !*name) return nullptr;
  KivRegex sep(KivString(separator && *separator ? separator : " "), KivRegex::DotMatchesAll | KivRegex::SkipQuoted);
  std::vector<GVector<KivString>> lines = splitLines(text, length, sep);
  size_t first = 0;
  GVector<KivString> header;
  // The header line is taken out before rows are counted; without the flag header stays empty and
  // no column counts as named.
  if ((flags & 0x4000) && !lines.empty()) header = lines[first++];
  int columns = 0;
  // The first line with fields sets the number of columns. Extra fields on longer lines are
  // ignored.
  for (size_t l = first; l < lines.size() && !columns; l++) columns = lines[l].size();
  // Lines without a field (none after the split) are passed over.
  std::vector<const GVector<KivString>*> rows;
  // rows points into lines, which must not change from here on.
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
    // Row 0 is the very line that set the column count, so field cannot return null here.
    KivString value = unquoted(*field(0, c));
    bool named = c < header.size() && !header[c].isEmpty();
    KivString given = named ? unquoted(header[c]) : KivString();
    Chemical probe;
    int index = -1;
    // Structures are tried before numbers, and only until one column has been accepted; later
    // columns that would also read as structures become integer, real or string.
    if (!chemicalColumn && probe.fromSmarts(value, nullptr, 0)) {
      chemicalColumn = true;
      std::vector<Chemical> cells(static_cast<size_t>(n));
      for (int i = 0; i < n; i++) {
        const KivString* s = field(i, c);
        if (!s) continue;
        Chemical read(unquoted(*s), nullptr);
        // A missing or unreadable structure leaves an empty chemical, and the row is kept.
        if (!read.isNull()) cells[static_cast<size_t>(i)] = read;
      }
      KivString column = t.validNewColumnName(named ? given : KivString("mol"), WD_PARRAYCONST, &index);
      ok = t.addParrayColumn(column, cells, -1) != nullptr;
      continue;
    }
    KivString base = named ? given : KivString::stdColumnName(c, 'A', 26);
    // Only row 0 is tested. With "12" there the column is integer, and lower down "3.7" is stored
    // as 3, "abc" as 0 and a missing field as 0.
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
