// find table: the chemical search over the rows of a shell table or of an
// indexed SD, SMILES or delimited file, by substructure (with match-count
// filters and exclusion patterns), exact structure, similarity, the two
// combined, and 2D pharmacophores; the hits copied into a result table,
// marked in the source or counted into i_out.
#include "chem/shell/findtable.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/eval/kivtable.h"
#include "base/eval/typedesc.h"  // TableSignature
#include "base/eval/kivvariantroweval.h"
#include "base/io/kivdir.h"
#include "base/values/gvector.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/chemfilter.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/chemrecords.h"
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/chemtables.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/objects/model/selslots.h"  // slotBit
#include "engine/util/rdots.h"
#include "tables/indexed/vektableaccess.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace findtable {

// Printed through a "%s" argument by wrer, never as the format itself. It goes out when a source,
// a file format or the required patterns are missing.
const char kSyntax[] =
    "Syntax:\n find table {<T_table>|filename=<s_file>} {sstructure [group]|exact|similarity} "
    "[<chem_pattern>|<s_sm>|<S_sm>|<aselection>] [query=<s_condition>] [<r_threshold>] [select "
    "[index=<I_index>]] [show off [index=<I_index]]] [only] [number=<i_limit>] [name=<s_name>] "
    "[append]\n";

// The empty command word: the next unnamed argument.
const int kNextArgument = VK_N_COMMANDS;

// Row bits in a table's ms array, one word for each row. These two and the scratch bit 1u <<
// kScratchSlot (0x40000000) do not overlap, so they can be set and cleared independently.
const unsigned kSelectedRow = 0x20000000u;
const unsigned kHiddenRow = 0x8000000u;
// The row bit the hits of a table copy carry while the result is made.
const int kScratchSlot = 30;

// Combined comes from giving both sstructure and similarity. NoMode accepts every row that reaches
// hit(), so the query= condition alone can pick the rows.
enum Mode { NoMode, Substructure, Exact, Similarity, Combined };

// The writer options of pattern texts: SMILES 0x104, coordinates with
// option bit 35.
unsigned smilesOptions(uint64_t options) { return 0x104u | ((options >> 35) & 1 ? 0x20000u : 0u); }

// Either of option bits 10 and 45 selects asString(6) texts instead of SMILES. getPatternArg also
// uses this to decide whether the texts may be rewritten.
bool molfileTexts(uint64_t options) { return ((options >> 10) & 1) || ((options >> 45) & 1); }

// The chemicals of a parray as pattern texts; empty for other item kinds.
KivStringVector parrayTexts(const S_VAPTAY* p, uint64_t options) {
  // Null chemicals are skipped, so a position in the returned texts need not be the position in
  // the array.
  KivStringVector texts;
  if (!p || p->itemKind != PT_MOL) return texts;
  const GVector<Chemical> chemicals = parray2chemarray(p, false, -1);
  for (int i = 0; i < chemicals.size(); i++) {
    const Chemical& c = chemicals[i];
    if (c.isNull()) continue;
    texts.append(molfileTexts(options) ? c->asString(6, nullptr) : c.smiles(smilesOptions(options)));
  }
  return texts;
}

// A pattern text read, changed by edit and written back as SMILES; the
// text itself when it does not read.
template <class Edit> KivString rewrite(const KivString& text, uint64_t options, Edit edit) {
  // An unreadable text is returned unchanged, so the list keeps its length and order. The readers
  // further on skip such a text.
  Chemical c(text, nullptr);
  if (c.isNull()) return text;
  edit(c);
  return c.smiles(smilesOptions(options));
}

// A pattern holds a topological distance bond: a 2D pharmacophore query.
bool hasDistanceBond(const Chemical& c) {
  for (int i = 0; i < c->nBonds(); i++)
    if (c->bonds->block[i].type == 9) return true;
  return false;
}

// filter= as a comparison of the match count with a number.
struct CountFilter {
  // While given is false the other two fields are not consulted, and a plain "at least one match"
  // decides in substructureHit.
  bool given = false;
  int op = 0;  // 0 ==, 1 !=, 2 <, 3 <=, 4 >, 5 >=
  double value = 0;
  // The count is compared as a double, so a fractional bound works: with "> 1.5" a count of 2
  // holds and a count of 1 does not.
  bool holds(int n) const {
    switch (op) {
      case 0: return n == value;
      case 1: return n != value;
      case 2: return n < value;
      case 3: return n <= value;
      case 4: return n > value;
      default: return n >= value;
    }
  }
};

// A page-given filter text is never pasted into an expression: only an
// operator followed by a number is taken.
bool parseCountFilter(const char* text, CountFilter& f) {
  // Two-character operators must come before their one-character prefixes, as the first prefix
  // match wins. With "<" first, "<=3" would leave "=3", which strtod refuses. As ordered, "<=3"
  // stops at k = 2, giving code 3 and value 3.
  static const char* const ops[] = {"==", "!=", "<=", ">=", "<", ">", "="};
  static const int codes[] = {0, 1, 3, 5, 2, 4, 0};
  const char* p = text;
  while (*p == ' ' || *p == '\t') p++;
  int k = 0;
  while (k < 7 && strncmp(p, ops[k], strlen(ops[k])) != 0) k++;
  // A bare number such as "3" has no operator and is refused; it is not taken as "==3".
  if (k == 7) return false;
  p += strlen(ops[k]);
  char* end = nullptr;
  const double v = strtod(p, &end);
  // strtod leaves end at p when it finds no number, as in ">=abc".
  if (end == p) return false;
  while (*end == ' ' || *end == '\t') end++;
  // Only blanks may follow the number, so ">2 x" is refused. f is written after this last test,
  // which leaves it untouched on failure.
  if (*end) return false;
  f.given = true;
  f.op = codes[k];
  f.value = v;
  return true;
}

// What the search builds from the patterns before it reads a row.
struct Patterns {
  // Ordinary patterns and distance-bond patterns are held apart because they are matched by
  // different calls, match and pharmMatch2D. exactKeys and references are derived from chemicals
  // in Exact and Similarity mode; in Combined mode the references come from a second argument.
  GVector<Chemical> chemicals;
  GVector<Chemical> ph4;
  KivStringVector exactKeys;
  GVector<KivBitSet> references;
  ChemFilter exclusion;
  bool exclude = false;
};

// Sorts each readable text into p.ph4 or p.chemicals and drops the unreadable ones. Both lists may
// therefore end up empty, which vkFindTable tests for before it searches.
void readPatterns(const KivStringVector& texts, bool group, Patterns& p) {
  for (int i = 0; i < texts.size(); i++) {
    Chemical c(texts[i], nullptr);
    if (c.isNull()) continue;
    if (hasDistanceBond(c)) {
      p.ph4.append(c);
      continue;
    }
    // These settings change how the pattern matches, so they are applied before the chemical is
    // stored. The stricter termAsDrawn is added only for the group option.
    c->autoDegreeAsDrawn(true);
    if (group) c->termAsDrawn();
    p.chemicals.append(c);
  }
}

// Rows of the source, from a shell table or an indexed file.
struct Source {
  // Exactly one of table and file is set once vkFindTable has chosen the source; next() and
  // chemical() branch on file. The struct does not own the file: FileCloser in vkFindTable deletes
  // it.
  S_VATB* table = nullptr;
  int chemColumn = -1;
  KivFindexTableAccess* file = nullptr;
  KivStringVector names;
  GVector<KivVariantType> types;
  int row = -1;
  // A table's chemical cells, sharing the column's records.
  GVector<Chemical> chemicals;

  // Must run before the first next(). Starting at -1 makes the first row number 0, the index used
  // for ms and chemicals.
  void begin() {
    row = -1;
    if (file) file->beginRows();
  }
  bool next(KivVariantVector& values) {
    // Advances even when no row follows, so row is meaningful only after next() has returned true.
    row++;
    if (file) {
      if (!file->loadNextRow()) return false;
      values = KivVariantVector();
      file->getRow(values);
      return true;
    }
    if (row >= table->nRow) return false;
    // Values are sized to all columns, so that positions agree with names and types. The chemical
    // cell stays unset: the search reads it through chemical() and fills it in only for a query=
    // condition.
    values = KivVariantVector(table->nCol);
    for (int c = 0; c < table->nCol; c++)
      if (c != chemColumn) values.setAt(c, VekTable::elementAsVariant(table->tbty[c] & ~1, table->tb[c], row));
    return true;
  }
  Chemical chemical(const KivVariantVector& values) const {
    // Depends on the row set by the last next() for a table, but on the passed values for a file.
    // A missing cell gives a null chemical, which the search loop skips.
    if (!file) return row < chemicals.size() ? chemicals[row] : Chemical();
    return chemColumn < values.size() ? values[chemColumn].toChemical() : Chemical();
  }
};

int firstChemicalColumn(const GVector<KivVariantType>& types) {
  for (int i = 0; i < types.size(); i++)
    if (types[i] == KV_Chemical) return i;
  return -1;
}

// The distance of the row's fingerprint to the first reference within the
// threshold; -1 when none is.
double nearest(const KivBitSet& fp, const GVector<KivBitSet>& references, double threshold) {
  // Stops at the first reference close enough, not at the closest. With a threshold of 0.5 and
  // distances 0.7, 0.4 and 0.1 the result is 0.4, so the order of the references affects the
  // reported distance.
  for (int i = 0; i < references.size(); i++) {
    const double d = TanimotoDistance(fp, references[i], 5);
    if (d <= threshold) return d;
  }
  return -1;
}

// The smallest distance to any reference, for the hits that the
// pharmacophore queries make in the combined mode.
double nearestAny(const KivBitSet& fp, const GVector<KivBitSet>& references) {
  // Starting at 1 means that an empty reference list, or one with no smaller distance, gives 1. No
  // threshold is applied here, unlike in nearest.
  double best = 1;
  for (int i = 0; i < references.size(); i++) {
    const double d = TanimotoDistance(fp, references[i], 5);
    if (d < best) best = d;
  }
  return best;
}

// Holds the settings and tests a chemical with hit(). In Similarity and Combined mode each true
// result appends exactly one distance and a false one appends none, so distances follow the order
// of the accepted rows.
struct Search {
  Mode mode = NoMode;
  Patterns patterns;
  CountFilter filter;
  unsigned matchOptions = 2;
  bool stereo = false;
  double threshold = 0.5;
  NumVector<double> distances;

  // The exclude flag is set once an exclusion pattern has been read; without it the filter is not
  // run.
  bool excluded(const Chemical& c) const { return patterns.exclude && patterns.exclusion.simpleMatch(c); }

  // The patterns are alternatives: the first one that passes its tests accepts the row, and the
  // pharmacophore queries are tried only if no ordinary pattern did. In Combined mode an ordinary
  // match must also lie within the threshold of a reference.
  bool substructureHit(const Chemical& c) {
    KivBitSet fp;
    bool fpMade = false;
    for (int k = 0; k < patterns.chemicals.size(); k++) {
      const int n = c->match(2, patterns.chemicals[k].data(), matchOptions, nullptr, nullptr);
      // With a filter the count alone decides, so zero matches can be a hit: "==0" accepts a
      // chemical lacking the pattern. Without a filter any nonzero count passes.
      if (filter.given ? !filter.holds(n) : n == 0) continue;
      if (excluded(c)) continue;
      if (mode == Substructure) return true;
      // The fingerprint is made on first need and kept for the remaining patterns, so rows that
      // match nothing do not pay for it.
      if (!fpMade) fp = chemical_fp(c.data(), true), fpMade = true;
      const double d = nearest(fp, patterns.references, threshold);
      if (d < 0) continue;
      distances.append(d);
      return true;
    }
    for (int k = 0; k < patterns.ph4.size(); k++) {
      if (!c->pharmMatch2D(2, patterns.ph4[k])) continue;
      // The threshold does not apply to pharmacophore hits; the smallest distance is recorded only
      // so that the row has its entry in distances.
      if (mode == Combined) {
        if (!fpMade) fp = chemical_fp(c.data(), true), fpMade = true;
        distances.append(nearestAny(fp, patterns.references));
      }
      return true;
    }
    return false;
  }

  // Called at most once for a row, since a second call would append a second distance and break
  // the pairing with the result rows.
  bool hit(const Chemical& c) {
    switch (mode) {
      case NoMode: return true;
      case Substructure: case Combined: return substructureHit(c);
      case Similarity: {
        const double d = nearest(chemical_fp(c.data(), true), patterns.references, threshold);
        // Exclusion is tested before the distance is appended, so a rejected row leaves no entry
        // behind.
        if (d < 0 || excluded(c)) return false;
        distances.append(d);
        return true;
      }
      case Exact: {
        // The stereo flag must be the one used for patterns.exactKeys, because equality is decided
        // by comparing the two strings.
        const KivString& key = c->usmiles(stereo);
        for (int k = 0; k < patterns.exactKeys.size(); k++)
          if (key == patterns.exactKeys[k]) return !excluded(c);
        return false;
      }
    }
    return false;
  }
};

// Opens and indexes the file and works out its columns. On success the caller owns the returned
// object; on any failure a message is given, the object is deleted and failed stays true.
KivFindexTableAccess* openFileSource(const KivString& path, bool& failed) {
  failed = true;
  KivFileFormat kind = FileFormatUnknown;
  // A format word in the command overrides the guess from the path; of several words the first in
  // this chain wins.
  if (gecmop(cm_mol)) kind = FileFormatSdf;
  else if (gecmop(cm_smiles)) kind = FileFormatSmiles;
  else if (gecmop(cm_separator)) kind = FileFormatCsvHeader;
  else kind = KivDir::guessType(path);
  if (kind == FileFormatUnknown) {
    wrer("file format of '%s' not specified and unable to guess. %s", path.c_str(), kSyntax);
    return nullptr;
  }
  KivFindexTableAccess* access = new KivFindexTableAccess();
  if (!access->openFile(path)) {
    wrer("can not open file %s for reading.", path.c_str());
  } else if (!access->buildIndex(kind)) {
    wrer("unsupported format or indexing error");
  } else if (!access->guessColumnsFromFile()) {
    wrer("unable to identify columns in the file");
  } else {
    failed = false;
    return access;
  }
  delete access;
  return nullptr;
}

// The rows carrying bits copied, in order, into the result.
bool copyMarked(S_VATB* source, const KivString& name, unsigned bits, bool append) {
  // Appends to an existing table, or creates one with the source's columns. Either way the rows
  // are selected by bits, so the search must have marked them beforehand.
  VekTable result;
  int index = -1;
  if (append && fnimna(name.c_str(), &index) == WD_TABLE) result = VekTable(&sh->vatb[index]);
  if (result.isNull()) {
    // The source's signature is taken before the new table may move the store.
    const TableSignature columns = VekTable(source).signature();
    // A copy of the name is needed because source may point to a stale place once makeInShell has
    // run; the name then finds the table again.
    const KivString sourceName(source->name);
    result.makeInShell(name, 0, false);
    if (result.isNull()) return false;
    if (fnimna(sourceName.c_str(), &index) != WD_TABLE) return false;
    source = &sh->vatb[index];
    if (!result.addColumns(columns, -1)) return false;
  }
  return result.insertRowsFromTable(VekTable(source), -1, bits, true, NumVector<int>(), nullptr);
}

// A file row's hit: its chemical and its other cells kept apart.
void keepFileRow(const KivVariantVector& values, int chemColumn, int nColumns, KivTable& found,
                 std::vector<Chemical>& chemicals) {
  // Cells are appended in column order without the chemical one, the same rule that builds
  // otherNames in vkFindTable. A row shorter than nColumns is padded with empty values so that
  // later columns do not shift.
  KivVariantVector others;
  for (int c = 0; c < nColumns; c++) {
    if (c == chemColumn) continue;
    others.append(c < values.size() ? values[c] : KivVariant());
  }
  // One entry is pushed for each kept row, null if the cell is missing, so chemicals stays
  // parallel to the rows of found.
  if (chemColumn >= 0) chemicals.push_back(chemColumn < values.size() ? values[chemColumn].toChemical() : Chemical());
  if (found.columnCount()) found.appendRow(others, NumVector<int>());
}

}  // namespace findtable

// Tries the kinds of argument in a fixed order: a single text, a string array, a chemical array,
// then an atom selection. The first that is present supplies the texts; with none the list is
// empty. The result may hold unreadable texts, so callers must test each chemical they build.
KivStringVector getPatternArg(bool* smiles, uint64_t options, int word, bool hydrogens, bool asDrawn) {
  using namespace findtable;
  KivStringVector texts;
  *smiles = false;
  const bool next = word == kNextArgument;
  const char* text = next ? gecmst(nullptr) : geopst(word);
  S_VASTAY* strings = nullptr;
  S_VAPTAY* chemicals = nullptr;
  if (text) {
    texts.append(KivString(text));
    // A text that the SMARTS reader refuses is no pattern of either kind.
    Chemical probe;
    *smiles = probe.fromSmarts(KivString(text), nullptr, 0);
  } else if ((strings = next ? gecmstay() : static_cast<S_VASTAY*>(geopar(word, WD_SARRAY) ? geopar(word, WD_SARRAY)->value : nullptr))) {
    // Null strings become empty texts, so the list keeps one entry for each array element.
    for (int i = 0; strings->pt && i < strings->size; i++) texts.append(KivString(strings->pt[i] ? strings->pt[i] : ""));
    *smiles = VekTable::isSmiles(strings);
  } else if ((chemicals = next ? gecmptay(0) : geopptay(word, 0))) {
    texts = parrayTexts(chemicals, options);
    *smiles = true;
  } else {
    const int slot = next ? gecmsl(-1) : gecmopsl(word, -1);
    // A negative slot means no selection was given. A selection that yields no atoms adds no text.
    if (slot >= 0) {
      Chemical c = chemical_from_as_li(slotBit(slot), nullptr, nullptr, nullptr, false, HM_REMOVE, nullptr, 0,
                                       nullptr, nullptr);
      if (!c.isNull() && c->nAtoms() > 0)
        texts.append(molfileTexts(options) ? c->asString(6, nullptr) : c.smiles(smilesOptions(options)));
      *smiles = true;
    }
  }
  // rewrite returns SMILES, so the edits below would turn molfile texts into another format.
  if (molfileTexts(options)) return texts;
  for (int i = 0; i < texts.size(); i++) {
    // Explicit hydrogens are converted only where the text contains "[H]"; other texts keep their
    // exact spelling.
    if (hydrogens && texts[i].find(KivString("[H]")) >= 0)
      texts.setAt(i, rewrite(texts[i], options, [](Chemical& c) { c->convertExp2ImpHyd(); }));
    if (asDrawn) texts.setAt(i, rewrite(texts[i], options, [](Chemical& c) { c->termAsDrawn(); }));
  }
  return texts;
}

// Reads the whole command first, then fixes the source, then searches and stores. Unnamed
// arguments are taken in turn, so the patterns must be read before the references of the combined
// mode. fileArgument may be null or empty; then filename= or a table argument gives the source.
int vkFindTable(const char* fileArgument) {
  using namespace findtable;
  // 1. The result's name.
  KivString name = getOutputName(KivString("T"), WD_TABLE);
  if (name.isNull()) return 0;
  // 2. Options.
  const int limitOption = geopii1(cm_number, -1);
  // Every negative number becomes -1, no limit. A limit of 0 is kept, and then the loop condition
  // fails at once and no row is read.
  const int limit = limitOption < 0 ? -1 : limitOption;
  // select takes precedence over show, and off counts only together with show.
  const bool select = gecmop(cm_select) != 0;
  const bool show = !select && gecmop(cm_show) != 0;
  const bool showOff = show && gecmop(cm_off) != 0;
  int existing = -1;
  // The default name is always free, so only a given name= can name a table.
  const bool hasTarget = !select && !show && fnimna(name.c_str(), &existing) == WD_TABLE;
  // Without an existing target table the append option is ignored and a new table is made.
  const bool append = gecmop(cm_append) && hasTarget;
  Search search;
  search.stereo = gecmop(cm_stereo) != 0;
  const bool salt = gecmop(cm_salt) != 0;
  const bool only = gecmop(cm_only) != 0;
  // 3. Exclusion patterns.
  bool smiles = false;
  const KivStringVector excluded = getPatternArg(&smiles, 0, cm_exclude, true, false);
  for (int i = 0; i < excluded.size(); i++) {
    ChemFilterElem e;
    e.pattern = Chemical(excluded[i], nullptr);
    // Unreadable exclusion patterns are dropped; if none can be read, exclude stays false and
    // nothing is excluded.
    if (e.pattern.isNull()) continue;
    search.patterns.exclusion.elements.append(e);
    search.patterns.exclude = true;
  }
  // 4. filter= and index=.
  const char* filterText = geopst(cm_filter);
  if (filterText && !parseCountFilter(filterText, search.filter))
    return wrer("in filter expression: %s.\n", filterText);
  // The index list may arrive as an array variable or as a constant, hence two lookups. Outside
  // select and show it is not looked up, and the normal search runs.
  S_CMWD* indexWord = select || show ? geopar(cm_index, WD_IARRAY) : nullptr;
  if (!indexWord && (select || show)) indexWord = geopar(cm_index, WD_IARRAYCONST);
  const S_VAIIAY* index = indexWord ? static_cast<const S_VAIIAY*>(indexWord->value) : nullptr;
  // 5. Mode, patterns, threshold.
  const bool sstructure = gecmop(cm_sstructure) != 0;
  const bool group = sstructure && gecmop(cm_group) != 0;
  // The order of these tests sets the precedence: similarity after sstructure gives Combined, and
  // exact overrides both.
  if (sstructure) search.mode = Substructure;
  if (gecmop(cm_similarity)) search.mode = sstructure ? Combined : Similarity;
  if (gecmop(cm_exact)) search.mode = Exact;
  // For an exact search explicit hydrogens are left as written; the other modes turn them into
  // implicit ones.
  const KivStringVector texts = getPatternArg(&smiles, 0, kNextArgument, search.mode != Exact, group);
  KivStringVector referenceTexts;
  if (search.mode == Combined) referenceTexts = getPatternArg(&smiles, 0, kNextArgument, true, false);
  const S_CMWD* threshold = gecmnu();
  // An integer constant keeps its value in code and a real one in real. The threshold is a
  // distance, so a smaller number is stricter.
  if (threshold) search.threshold = threshold->type == WD_INTCONST ? static_cast<double>(threshold->code) : threshold->real;
  // 6. Pattern lists.
  Patterns& p = search.patterns;
  readPatterns(texts, group, p);
  for (int i = 0; i < p.chemicals.size(); i++) {
    if (search.mode == Exact) p.exactKeys.append(p.chemicals[i]->usmiles(search.stereo));
    if (search.mode == Similarity) p.references.append(chemical_fp(p.chemicals[i].data(), true));
  }
  for (int i = 0; i < referenceTexts.size(); i++) {
    Chemical c(referenceTexts[i], nullptr);
    if (!c.isNull()) p.references.append(chemical_fp(c.data(), true));
  }
  // 7. The source.
  KivString path(fileArgument && *fileArgument ? fileArgument : "");
  // A path passed by the caller wins over filename=.
  if (path.isEmpty()) {
    const char* option = geopst(cm_filename);
    if (option) path = KivString(option);
  }
  Source source;
  if (!path.isEmpty()) {
    bool failed = false;
    source.file = openFileSource(path, failed);
    if (failed) return 0;
    source.names = source.file->columnNames();
    source.types = source.file->columnTypes();
  } else {
    source.table = gecmtb(nullptr);
    if (!source.table) {
      // Without a table argument, a chemical column names both the table and the column to search,
      // so the first-column rule below does not replace it.
      S_VAPTAY* column = static_cast<S_VAPTAY*>(gecmptayColumn(PT_MOL));
      int col = -1;
      const int t = column ? vkfntbel(column->name, &col) : -1;
      if (t >= 0) source.table = &sh->vatb[t], source.chemColumn = col;
    }
    if (!source.table) return wrer("no source table specified. %s\n", kSyntax);
    VekTable table(source.table);
    source.names = table.columnNames(true);
    for (int c = 0; c < source.table->nCol; c++)
      source.types.append(static_cast<KivVariantType>(table.columnElementVariantType(c)));
  }
  // Deletes the file access on every return from here on, including the error returns. For a table
  // source f is null and the delete does nothing.
  struct FileCloser {
    KivFindexTableAccess* f;
    ~FileCloser() { delete f; }
  } closer{source.file};
  // Copied now because creating the result may move the shell's tables; the source is later found
  // again by this name.
  const KivString sourceName(source.table ? source.table->name : "");
  // 8. The result may not overwrite its source.
  if (!select && !show && source.table && name == sourceName) {
    const KivString renamed = getUniqueVekName(name, 42, nullptr);
    if (settingOn("l_warn"))
      wrwarn(" Warning> result table name '%s' is the same as source table. Auto-renaming to '%s'\n",
             name.c_str(), renamed.c_str());
    name = renamed;
  }
  // 9. The chemical column.
  if (source.chemColumn < 0) source.chemColumn = firstChemicalColumn(source.types);
  // Without patterns a source with no chemicals is still usable, as the rows are then chosen by
  // query= and the limit.
  if (source.chemColumn < 0 && search.mode != NoMode) return wrer("no molecular column found in the source");
  S_VATB* t0 = source.table;
  if (t0 && source.chemColumn >= 0)
    source.chemicals = parray2chemarray(static_cast<const S_VAPTAY*>(t0->tb[source.chemColumn]), false, -1);
  // 10. The row condition.
  const char* queryText = geopst(cm_query);
  // Names and types are in source column order, the same order in which Source::next fills the
  // values.
  KivVariantRowEval query(source.names, source.types);
  if (queryText && !query.setExpression(queryText))
    return wrer("in filter expression: %s.\n", query.errorText.c_str());
  // 11. Patterns are required.
  if ((search.mode == Substructure && p.chemicals.size() == 0 && p.ph4.size() == 0) ||
      ((search.mode == Similarity || search.mode == Exact) && p.chemicals.size() == 0))
    return wrer("%s\n", kSyntax);
  // 12-13. Marks and match options.
  unsigned mark = select ? kSelectedRow : 1u << kScratchSlot, clear = 0;
  // Hits get mark set and clear removed. For select that is 0x20000000 and 0; for show 0x40000000
  // and 0x8000000, so visited rows are hidden and hits uncovered; for show off 0x48000000 and 0,
  // so hits are hidden.
  if (show && !showOff) clear = kHiddenRow;
  if (showOff) mark |= kHiddenRow;
  // The options add up on the default 2: a filter alone gives 0x12, and filter, stereo and salt
  // together give 0x56.
  if (search.filter.given) search.matchOptions |= 0x10;
  if (search.stereo) search.matchOptions |= 4;
  if (salt) search.matchOptions |= 0x40;
  // 14. Rows of a file source gather here.
  KivTable found;
  std::vector<Chemical> foundChemicals;
  KivStringVector otherNames;
  GVector<KivVariantType> otherTypes;
  for (int c = 0; c < source.names.size(); c++)
    if (c != source.chemColumn) otherNames.append(source.names[c]), otherTypes.append(source.types[c]);
  // The columns must be set before the search, as keepFileRow appends only when found has columns.
  found.setColumns(otherNames, otherTypes);
  int hits = 0;
  S_VATB* t = source.table;
  if (index) {
    // 15. Marking listed rows instead of searching.
    if (!t) return 0;
    // Old marks are removed from all rows first, so that afterwards only the listed rows carry
    // them.
    for (int r = 0; t->ms && r < t->nRow; r++) t->ms[r] &= ~mark;
    for (int i = 0; t->ms && index->pt && i < index->size; i++) {
      // The list is 1-based and ms 0-based. Numbers outside 1..nRow are ignored, and a row listed
      // twice counts as two hits.
      const int r = index->pt[i];
      if (r < 1 || r > t->nRow) continue;
      hits++;
      t->ms[r - 1] = (t->ms[r - 1] | mark) & ~clear;
    }
  } else {
    // 16. The search.
    const bool marking = t && !only && t->ms;
    rdots("Searching", source.file ? source.file->countRows() : t->nRow);
    source.begin();
    KivVariantVector values;
    // The limit is tested before next(), so no further row is loaded once enough hits are found.
    while ((limit < 0 || hits < limit) && source.next(values)) {
      const int r = source.row;
      // The row is reset to "no hit" before any test, so each continue below can simply leave it.
      if (marking) t->ms[r] = (t->ms[r] & ~mark) | clear;
      if (queryText) {
        // A table's chemical cell joins the condition's row only here.
        if (!source.file && source.chemColumn >= 0 && source.chemColumn < values.size())
          values.setAt(source.chemColumn, KivVariant(source.chemical(values)));
        query.row = values;
        KivVariant truth;
        // A condition that cannot be evaluated for a row rejects that row; the search goes on.
        if (!query.eval(truth, nullptr) || !truth.toBool()) continue;
      }
      if (source.chemColumn >= 0) {
        const Chemical c = source.chemical(values);
        // Applies in every mode: when the source has a chemical column, a row with an empty cell
        // is not a hit even without patterns.
        if (c.isNull() || c->nAtoms() == 0) continue;
        if (!search.hit(c)) continue;
      }
      if (r % 500 == 0 && rdots(".", r)) break;
      if (marking) t->ms[r] = (t->ms[r] | mark) & ~clear;
      // A file source has no row marks to copy by later, so the cells are saved while the row is
      // loaded.
      if (source.file) keepFileRow(values, source.chemColumn, source.names.size(), found, foundChemicals);
      hits++;
    }
    rdots("\n", -1);
  }
  // 18. Results.
  if (only) {
  } else if (select || show) {
    // The word "shown" also covers rows uncovered by the search; no result table is made in this
    // branch.
    if (settingOn("l_info"))
      wrou(" Info> %d hits %s in %s\n", hits, select ? "selected" : showOff ? "hidden" : "shown", sourceName.c_str());
  } else if (hits == 0) {
    if (settingOn("l_info")) wrou(" Info> no hits found\n");
  } else {
    // ok stays false until every step of the chosen route has succeeded; the results are then
    // reported together below.
    bool ok = false;
    VekTable result;
    if (source.file) {
      // Chemical cells go into their column directly: the generic table
      // holds the other cells.
      result.makeInShell(name, found.columnCount() ? 0 : hits, false);
      // With other columns the table starts with 0 rows and addTableRows supplies them. With a
      // chemical column alone it is created with hits rows, ready for addParrayColumn. Inserting
      // at chemColumn restores the source's column order.
      ok = !result.isNull() && (found.columnCount() == 0 || result.addTableRows(found, 1, -1)) &&
           (source.chemColumn < 0 ||
            result.addParrayColumn(source.names[source.chemColumn], foundChemicals, source.chemColumn));
    } else {
      ok = copyMarked(t, name, mark, append);
      int at = -1;
      // The result is looked up by name because copyMarked returns only success.
      if (ok && fnimna(name.c_str(), &at) == WD_TABLE) result = VekTable(&sh->vatb[at]);
      // The copy's bits stay out of the source's row marks.
      int s = -1;
      // Only the scratch bit is in mark here, as select and show do not reach this branch; the
      // user's selected and hidden bits stay.
      if (fnimna(sourceName.c_str(), &s) == WD_TABLE)
        for (int r = 0; sh->vatb[s].ms && r < sh->vatb[s].nRow; r++) sh->vatb[s].ms[r] &= ~mark;
    }
    if (!ok || result.isNull()) return wrer("can not create result table '%s'\n", name.c_str());
    // Distances are attached only if there is one for each row of the result. An appended table
    // also holds earlier rows, which have none.
    if ((search.mode == Similarity || search.mode == Combined) && !append &&
        search.distances.size() == result.record()->nRow)
      result.addOrReplaceRarrayColumn(KivString("dist"), search.distances, -1, 0);
    if (settingOn("l_info")) wrou(" Info> %d hits stored into %s\n", hits, name.c_str());
  }
  // 19.
  setSettingInteger("i_out", hits);
  // Finding no hits is still success, with 0 in i_out. The earlier returns leave i_out unchanged.
  return 1;
}
