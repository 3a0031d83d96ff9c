// The mmCIF chemical component reader: one data block of a component
// dictionary becomes one chemical. Atoms come from _chem_comp_atom (their
// names become the atoms' texts), bonds from _chem_comp_bond by those
// names, and the items of _chem_comp, the descriptors, the identifiers and
// any other category optionally become (key, value) pairs. The walk goes
// line by line over loops and item lists; a value may run on over line
// ends (quoted texts, text fields), and nothing is read past the text.
#include "chem/model/chemcif.h"

#include <cmath>          // for std::isfinite
#include <string>         // for the atom-name index
#include <unordered_map>  // for the atom-name index

#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"

namespace chemcif_cpp {

// Messages; %1 is the data block's name, %2 the offending text.
const char* const kHeaderFormat = "%1: Wrong table header format: %2";
const char* const kItemFormat = "%1: Wrong description format: %2";
const char* const kAtomTable = "%1: Wrong data format in atoms' table!";
const char* const kBondTable = "%1: Wrong data format in bond table!";
const char* const kBondPair = "%1: Wrong bond atom pair: %2";
const char* const kUnknownAtom = "%1: Unrecognized atom %2 in atom table!";
const char* const kBondType = "%1: Wrong bond type description: %2";
const char* const kShortRow = "%1: Incomplete data row: %2";

enum State { None, Block, Comp, Atoms, Bonds, Descriptors, Identifiers, Other };

// The atom items in the order of the column slots below.
enum { ID, TYPE, CHARGE, X, Y, Z, IX, IY, IZ, NATOMCOLS };
const char* const kAtomItems[NATOMCOLS] = {
    "atom_id",       "type_symbol",   "charge",
    "model_Cartn_x", "model_Cartn_y", "model_Cartn_z",
    "pdbx_model_Cartn_x_ideal", "pdbx_model_Cartn_y_ideal", "pdbx_model_Cartn_z_ideal"};
enum { ID1, ID2, ORDER, NBONDCOLS };
const char* const kBondItems[NBONDCOLS] = {"atom_id_1", "atom_id_2", "value_order"};

// The largest charge a twelfths byte holds.
constexpr int kMaxCharge = 127 / 12;
// Bond ends are 16-bit atom indices.
constexpr int kMaxBondAtom = 65535;

bool white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The template with %1 and %2 filled in one pass, so that a filled text
// is never scanned again.
KivString fill(const char* format, const KivString& a, const KivString& b) {
  KivString out("");
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      out += p[1] == '1' ? a : b;
      ++p;
    } else {
      out.append(*p);
    }
  }
  return out;
}

// A value read as a real number; "?", other text and non-finite values read as 0.
double real(const KivString& v) {
  bool ok = false;
  double x = v.toDouble(&ok);
  return ok && std::isfinite(x) ? x : 0;
}

bool unknown(const KivString* v) { return v && *v == "?"; }

struct Reader {
  Reader(const KivString& t, ChemicalData* body) : text(t), d(body) {
    for (int& c : atomCol) c = -1;
    for (int& c : bondCol) c = -1;
  }

  const KivString& text;
  ChemicalData* d;
  int (*message)(const char*) = nullptr;
  bool useIdeal = false, fallback = false;
  KivStringVector* keys = nullptr;
  KivStringVector* values = nullptr;

  KivString blockName;
  State state = None;
  bool inLoop = false;
  int columns = 0;
  int atomCol[NATOMCOLS];
  int bondCol[NBONDCOLS];
  GVector<KivString> names, collected, row;
  int problems = 0, otherGaps = 0;
  GVector<double> others;  // x, y, z of the other coordinate set, per atom
  std::unordered_map<std::string, int> byName;  // atom text -> last atom with it
  KivString line;          // the line being walked, for messages

  bool pairs() const { return keys && values; }

  void say(const char* format, const KivString& what) {
    if (message) message(fill(format, blockName, what).data());
  }
  bool fail(const char* format, const KivString& what) {
    say(format, what);
    return false;
  }

  // The value of a column of the present row; null when the column is
  // absent or lies beyond the row's values.
  const KivString* get(int col) const {
    return col >= 0 && col < row.size() ? &row[col] : nullptr;
  }

  void setState(int pos) {
    if (text.hasAt(pos, "_chem_comp.")) state = Comp;
    else if (text.hasAt(pos, "_chem_comp_atom.")) state = Atoms;
    else if (text.hasAt(pos, "_chem_comp_bond.")) state = Bonds;
    else if (text.hasAt(pos, "_pdbx_chem_comp_descriptor.")) state = Descriptors;
    else if (text.hasAt(pos, "_pdbx_chem_comp_identifier.")) state = Identifiers;
    else state = Other;
  }

  // Stores column as the slot of a recognised item name, once per slot.
  void matchColumn(const KivString& name, int column) {
    if (state == Atoms) {
      for (int k = 0; k < NATOMCOLS; ++k)
        if (atomCol[k] < 0 && name.equals(KivString(kAtomItems[k]), CaseInsensitive))
          atomCol[k] = column;
    } else if (state == Bonds) {
      for (int k = 0; k < NBONDCOLS; ++k)
        if (bondCol[k] < 0 && name.equals(KivString(kBondItems[k]), CaseInsensitive))
          bondCol[k] = column;
    }
  }

  // The item name after the line's first "." up to white space; pos moves
  // past it. False when the line has no "." or the name is empty.
  bool itemName(int& pos, int end, KivString& name) {
    int dot = text.index('.', pos);
    if (dot < 0 || dot >= end) return false;
    int q = dot + 1;
    while (q < text.length() && !white(text[q])) ++q;
    if (q == dot + 1) return false;
    name = text.mid(dot + 1, q - dot - 1);
    pos = q;
    return true;
  }

  bool header(int pos, int end) {
    KivString name;
    if (!itemName(pos, end, name)) return fail(kHeaderFormat, line);
    matchColumn(name, columns++);
    return true;
  }

  // An item line outside a loop: its name and one value, which may begin
  // on a later line; pos moves past the value.
  bool item(int& pos, int end) {
    KivString name, value;
    int q = pos;
    if (!itemName(q, end, name) || q >= text.length()) return fail(kItemFormat, line);
    text.eatWhite(q);
    if (!readCIFString(q, text, value)) return fail(kItemFormat, line);
    names.append(name);
    collected.append(value);
    matchColumn(name, names.size() - 1);
    if ((state == Comp || state == Other) && pairs()) {
      keys->append(name);
      values->append(value);
    }
    pos = q;
    return true;
  }

  // The pair of a descriptor or identifier row: the second value and the
  // further ones but the last joined by blanks, and the last value.
  void pair() {
    if (!pairs() || row.size() < 3) return;
    KivString key = row[1];
    for (int k = 2; k < row.size() - 1; ++k) {
      key.append(' ');
      key += row[k];
    }
    keys->append(key);
    values->append(row[row.size() - 1]);
  }

  bool atomRow() {
    const int set = useIdeal ? IX : X, other = useIdeal ? X : IX;
    const KivString* id = get(atomCol[ID]);
    const KivString* type = get(atomCol[TYPE]);
    const KivString* charge = get(atomCol[CHARGE]);
    const KivString* c[3] = {get(atomCol[set]), get(atomCol[set + 1]), get(atomCol[set + 2])};
    if (!id || !type || !c[0] || !c[1] || !c[2]) return fail(kAtomTable, KivString());
    problems += unknown(id) + unknown(type) + unknown(charge) + unknown(c[0]) + unknown(c[1]) +
                unknown(c[2]);
    if (fallback) {
      const KivString* o[3] = {get(atomCol[other]), get(atomCol[other + 1]),
                               get(atomCol[other + 2])};
      if (o[0] && o[1] && o[2])
        for (const KivString* v : o) {
          otherGaps += unknown(v);
          others.append(real(*v));
        }
    }
    KivString symbol = *type;
    if (symbol.length() >= 2) {
      symbol = symbol.asLower();
      symbol.chars()[0] = KivString::UpcaseChar(symbol[0]);
    }
    int element = S_KIV_AT::elementByName(symbol.data(), nullptr, nullptr);
    if (element < 0) {
      say(kUnknownAtom, *type);
      ++problems;
      element = EL_ANY;
    }
    S_KIV_AT a;
    a.common.element = int16_t(element);
    if (charge) {
      // A charge the twelfths byte cannot hold is counted, not wrapped.
      int q = charge->toInt();
      if (q < -kMaxCharge || q > kMaxCharge) {
        ++problems;
      } else {
        a.common.charge = int8_t(q * 12);
        a.flags |= AT_CHARGE_GIVEN;
      }
    }
    a.x = float(real(*c[0]));
    a.y = float(real(*c[1]));
    a.z = float(real(*c[2]));
    a.text = *id;
    d->addAtom(a);
    byName[std::string(id->data(), id->length())] = d->nAtoms() - 1;
    return true;
  }

  int atomNamed(const KivString& name) const {
    auto it = byName.find(std::string(name.data(), name.length()));
    return it == byName.end() ? -1 : it->second;
  }

  bool bondRow() {
    const KivString* n1 = get(bondCol[ID1]);
    const KivString* n2 = get(bondCol[ID2]);
    const KivString* order = get(bondCol[ORDER]);
    if (!n1 || !n2 || !order) return fail(kBondTable, KivString());
    problems += unknown(n1) + unknown(n2) + unknown(order);
    int a = atomNamed(*n1), b = atomNamed(*n2);
    if (a < 0 || b < 0 || a > kMaxBondAtom || b > kMaxBondAtom) return fail(kBondPair, line);
    int type = BT_SINGLE;
    if (order->equals(KivString("SING"), CaseInsensitive)) type = BT_SINGLE;
    else if (order->equals(KivString("DOUB"), CaseInsensitive)) type = BT_DOUBLE;
    else if (order->equals(KivString("TRIP"), CaseInsensitive)) type = BT_TRIPLE;
    else if (order->equals(KivString("AROM"), CaseInsensitive)) type = BT_AROMATIC;
    else {
      say(kBondType, line);
      ++problems;
    }
    d->addBond(S_BO(a, b, type));
    return true;
  }

  bool dataRow() {
    if (state == Atoms) return atomRow();
    if (state == Bonds) return bondRow();
    if (state == Descriptors || state == Identifiers) pair();
    return true;
  }

  // A loop's row: one value per column, over line ends; pos moves past
  // the last value.
  bool loopRow(int& pos) {
    row.clear();
    int q = pos;
    for (int k = 0; k < columns; ++k) {
      text.eatWhite(q);
      KivString value;
      if (!readCIFString(q, text, value)) return fail(kShortRow, line);
      row.append(value);
    }
    pos = q;
    return dataRow();
  }

  // A "#" line: an item list of atoms or bonds makes its row, one of
  // descriptors or identifiers its pair; then everything starts anew.
  bool close() {
    if (!inLoop) {
      row = collected;
      if (state == Atoms || state == Bonds) {
        if (!dataRow()) return false;
      } else if ((state == Descriptors || state == Identifiers) && collected.size() > 2) {
        pair();
      }
    }
    inLoop = false;
    columns = 0;
    state = None;
    names.clear();
    collected.clear();
    row.clear();
    return true;
  }

  bool walk() {
    const int n = text.length();
    int pos = 0;
    for (;;) {
      text.eatWhite(pos);
      if (pos >= n) return true;
      int end = text.index('\n', pos);
      if (end < 0) end = n;
      int last = end;
      while (last > pos && white(text[last - 1])) --last;
      line = text.mid(pos, last - pos);
      if (text.hasAt(pos, "data_")) {
        int q = pos + 5, b = q;
        while (q < n && !white(text[q])) ++q;
        if (q > b) blockName = text.mid(b, q - b);
        state = Block;
        pos = end;
      } else if (text[pos] == '#') {
        if (!close()) return false;
        pos = end;
      } else if (text.hasAt(pos, "loop_")) {
        inLoop = true;
        columns = 0;
        pos = end;
      } else if (text[pos] == '_') {
        setState(pos);
        if (inLoop) {
          if (!header(pos, end)) return false;
          pos = end;
        } else if (!item(pos, end)) {
          return false;
        }
      } else if (inLoop && columns > 0) {
        if (!loopRow(pos)) return false;
      } else {
        pos = end;
      }
    }
  }

  // The other coordinate set replaces the chosen one when the chosen one
  // has gaps and the other is complete, one point per atom.
  void useOtherSet() {
    const int na = d->nAtoms();
    if (!fallback || otherGaps > 0 || problems == 0 || na < 1 || others.size() != 3 * na) return;
    for (int i = 0; i < na; ++i) {
      S_KIV_AT& a = d->atom(i);
      a.x = float(others[3 * i]);
      a.y = float(others[3 * i + 1]);
      a.z = float(others[3 * i + 2]);
    }
    problems = 0;
  }

  void finish() {
    if (!d->atoms) d->atoms = new FastArray<S_KIV_AT>(0);
    if (!d->bonds) d->bonds = new FastArray<S_BO>(0);
    useOtherSet();
    if (pairs()) {
      int k = keys->findRegex(KivString("name"));
      if (k >= 0) d->name = (*values)[k];
    }
    d->processChemical_new(true);
    d->calcBoundaries(false);
    int dim = 2;
    if (std::fabs(d->minZ) > 0.001f || std::fabs(d->maxZ) > 0.001f) dim = 3;
    else if (d->maxX == 0 && d->minX == 0 && d->maxY == 0 && d->minY == 0) dim = 0;
    d->setDim(dim, false);
  }
};

}  // namespace chemcif_cpp

bool readCIFString(int& pos, const KivString& text, KivString& value) {
  const int n = text.length();
  if (pos < 0 || pos >= n) return false;
  const char c = text[pos];
  if (c == '"') return text.readCString(pos, &value);
  if (c == '\'') {
    // Closed by the first quote that white space or the end follows, so a
    // quote inside a name ("C1'") stays in it.
    for (int i = pos + 1; i < n; ++i)
      if (text[i] == '\'' && (i + 1 == n || chemcif_cpp::white(text[i + 1]))) {
        value = text.mid(pos + 1, i - pos - 1);
        pos = i + 1;
        return true;
      }
    return false;
  }
  if (c == ';') {
    int close = text.index("\n;", pos + 1);
    if (close < 0) return false;
    value = text.mid(pos + 1, close - pos - 1).trimmed();
    pos = close + 2;
    return true;
  }
  return text.readUntilWhite(pos, &value);
}

bool Chemical::fromMMCIF(const KivString& text, int (*message)(const char*), bool useIdeal,
                         bool fallback, KivStringVector* keys, KivStringVector* values,
                         int* problems) {
  release();
  d_ = new ChemicalData();
  chemcif_cpp::Reader r(text, d_);
  r.message = message;
  r.useIdeal = useIdeal;
  r.fallback = fallback;
  if (keys && values) {
    keys->clear();
    values->clear();
    r.keys = keys;
    r.values = values;
  }
  if (!r.walk()) return false;
  r.finish();
  if (problems) *problems = r.problems;
  return true;
}
