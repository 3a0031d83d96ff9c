// The Molfile (V2000) and SD reader. A line machine over fixed columns
// (Mol_process_line) carries the reader state S_KEMB from the header lines
// through the counts line, the atom, bond, sketch-text and old-style list
// blocks, the property block with the published lines and the system's own
// ZZ/ZLS lines, to the SD data items and "$$$$". Fields are read within
// their columns: a field beyond the end of a short line is absent (0), and
// no field is ever written into its line. The working arrays grow
// one record at a time as lines arrive, so a count on the counts line
// sizes nothing by itself. R-group query files ("$MDL") wrap the same
// machine in their block keywords.
#include "chem/model/molreader.h"

#include <cfloat>   // for DBL_MAX
#include <climits>  // for INT_MAX
#include <cmath>    // for lround, isfinite
#include <cstdlib>  // for strtol, strtod
#include <cstring>  // for memcpy, memchr, memmem
#include <memory>   // for unique_ptr while a chemical is assembled

#include "base/io/kivfd.h"        // for the SD stream
#include "base/values/plainnumber.h"  // fields in plain decimal form without strtol/strtod
#include "chem/model/elements.h"

// The helpers have internal linkage: in position independent code the
// compiler inlines no function that another module could replace, and
// these run for every field of every line.
namespace molreader_cpp {
namespace {

constexpr int kMaxField = 15;  // the widest fixed field read is 10 columns
constexpr int kWorkRecords = 255;  // atoms and bonds of a fresh reader state

// The characters of line from 1-based column col, at most width of them,
// copied into buf (width + 1 bytes) and terminated; their number.
int field(const KivString& line, int col, int width, char* buf) {
  int n = line.length(), from = col - 1, k = 0;
  if (from >= 0 && from < n) {
    k = n - from < width ? n - from : width;
    memcpy(buf, line.data() + from, size_t(k));
  }
  buf[k] = 0;
  return k;
}

int clampInt(long v) { return v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : int(v); }

// The bytes of the field inside the line: [*p, *end), empty beyond it.
void fieldSpan(const KivString& line, int col, int width, const char** p, const char** end) {
  int n = line.length(), from = col - 1, k = 0;
  if (from >= 0 && from < n) k = n - from < width ? n - from : width;
  *p = line.data() + (k > 0 ? from : 0);
  *end = *p + k;
}

// The white space strtol and strtod skip.
bool isSpaceByte(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigitByte(char c) { return c >= '0' && c <= '9'; }

// The decimal number that starts the field; 0 when absent. Sign and up
// to nine digits, nearly every field, are read here; longer numbers go to
// strtol.
int fieldInt(const KivString& line, int col, int width) {
  const char *p, *end;
  fieldSpan(line, col, width, &p, &end);
  while (p < end && isSpaceByte(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  long v = 0;
  for (int digits = 0; p < end && isDigitByte(*p); ++p) {
    if (++digits > 9) {
      char buf[kMaxField + 1];
      field(line, col, width, buf);
      return clampInt(strtol(buf, nullptr, 10));
    }
    v = v * 10 + (*p - '0');
  }
  return clampInt(negative ? -v : v);
}

// The real number of the field as a float; 0 when absent or not finite.
// A field that holds one plain decimal between blanks (every coordinate)
// is read by plainReal, which gives strtod's double bit for bit; any other
// field, where strtod stops inside it, goes to strtod.
float fieldReal(const KivString& line, int col, int width) {
  const char *p, *end;
  fieldSpan(line, col, width, &p, &end);
  while (p < end && isSpaceByte(*p)) ++p;
  while (end > p && end[-1] == ' ') --end;
  double d = 0;
  if (!plainReal(p, end, &d)) {
    char buf[kMaxField + 1];
    field(line, col, width, buf);
    d = strtod(buf, nullptr);
  }
  float v = float(d);
  return std::isfinite(v) ? v : 0.f;
}

// S_KEMB::stoi over a field.
int fieldStoi(const KivString& line, int col, int width, bool* ok) {
  char buf[kMaxField + 1];
  int k = field(line, col, width, buf);
  return S_KEMB::stoi(buf, k, ok);
}

// The character at 1-based column col; a blank beyond the end.
char column(const KivString& line, int col) {
  return col >= 1 && col <= line.length() ? line[col - 1] : ' ';
}

// Whether the line holds "$$$$" anywhere: the record end of SD text.
bool holdsRecordEnd(const KivString& line) { return memmem(line.data(), size_t(line.length()), "$$$$", 4) != nullptr; }

bool fail(S_KEMB& r, const char* what) {
  KivString text;
  text.sprintf("%s at line %u%s", what, r.lineNo, r.fileNote.c_str());
  kiv_wrer(text);
  r.state = MS_SEEK;
  return false;
}

void setRadical(S_KIV_AT& a, int code) {
  a.flags = (a.flags & ~AT_RADICAL_MASK) | (uint32_t(code & 3) << AT_RADICAL_SHIFT);
}

// D and T become hydrogen with their mass difference.
void isotopeSymbol(S_KIV_AT& a) {
  if (a.common.element == EL_DEUTERIUM || a.common.element == EL_TRITIUM) {
    a.massDiff = int8_t(a.common.element == EL_DEUTERIUM ? 1 : 2);
    a.common.element = EL_H;
  }
}

bool isRLabel(const S_KIV_AT_COMMON& c) {
  return (c.element >= EL_R1 && c.element <= EL_R19) || c.rgroupNum != 0;
}

// A list atom takes the element of its first entry that is an R label
// (or carries an R number), element 0 when none does.
void listAtomElement(S_KIV_AT& a, const S_ALS& l) {
  a.flags |= AT_IS_LIST;
  a.common.element = 0;
  for (int i = 0; i < l.count; ++i)
    if (isRLabel(l.items[i])) {
      a.common.element = l.items[i].element;
      return;
    }
}

// Replaces the reader's list of the same atom, or appends.
void storeList(S_KEMB& r, const S_ALS& l) {
  for (int i = 0; i < r.atomLists->count; ++i)
    if ((*r.atomLists)[i].atom == l.atom) {
      r.atomLists->Delete(i, 1);
      break;
    }
  r.atomLists->append(l);
  ++r.listsUsed;
}

// The state after the atom or bond block: the next block that is present.
uint32_t nextBlock(const S_KEMB& r, bool bondsNext) {
  if (bondsNext && r.nBonds > 0) return MS_BONDS;
  if (r.nTexts > 0) return MS_TEXT_POS;
  if (r.nLists > 0) return MS_LISTS;
  return MS_PROPERTIES;
}

uint32_t afterTexts(const S_KEMB& r) { return r.nLists > 0 ? MS_LISTS : MS_PROPERTIES; }

// ---- counts, atoms, bonds ----

bool countsLine(S_KEMB& r, const KivString& line) {
  int n = line.length();
  if (n < 6) return fail(r, "short counts line");
  bool okA = false, okB = false;
  r.nAtoms = fieldStoi(line, 1, 3, &okA);
  r.nBonds = fieldStoi(line, 4, 3, &okB);
  if (!okA || !okB) return fail(r, "no atom or bond count");
  r.nLists = n > 8 ? fieldStoi(line, 7, 3, nullptr) : 0;
  r.chiral = n > 14 && fieldStoi(line, 13, 3, nullptr) != 0;
  r.nTexts = n > 17 ? fieldStoi(line, 16, 3, nullptr) : 0;
  r.maxX = r.maxY = r.maxZ = -DBL_MAX;
  r.minX = r.minY = r.minZ = DBL_MAX;
  r.dim = r.atomNo = r.bondNo = r.listNo = 0;
  r.state = r.nAtoms > 0 ? MS_ATOMS : nextBlock(r, true);
  return true;
}

// The charge code of columns 37-39: its rightmost non-blank character.
void atomCharge(S_KIV_AT& a, const KivString& line) {
  char code = ' ';
  for (int col = 39; col >= 37 && code == ' '; --col) code = column(line, col);
  static const int charges[8] = {0, 3, 2, 1, 0, -1, -2, -3};
  if (code == '4') {
    setRadical(a, 2);
  } else if (code >= '1' && code <= '7') {
    a.common.charge = int8_t(charges[code - '0'] * 12);
    a.flags |= AT_CHARGE_GIVEN;
  }
}

bool atomLine(S_KEMB& r, const KivString& line) {
  int n = line.length();
  if (n < 32) return fail(r, "short atom line");
  S_KIV_AT& a = r.workAtom(r.atomNo);
  a = S_KIV_AT();
  if (n > 50) a.common.valence = uint8_t(fieldInt(line, 49, 3) & 15);
  if (n > 44) {
    int h = fieldInt(line, 43, 3);
    if (h >= 0 && h <= 255) a.common.hCount = uint8_t(h);
  }
  if (n > 41 && fieldInt(line, 40, 3) != 0) {
    a.flags |= AT_STEREO_GIVEN;
    r.hasStereo = true;
  }
  if (n > 38) atomCharge(a, line);
  if (n > 35) {
    char d = column(line, 36);
    int m = d >= '1' && d <= '4' ? d - '0' : 0;
    a.massDiff = int8_t(column(line, 35) == '-' ? -m : m);
  }
  char symbol[3] = {line[31], n > 32 ? line[32] : ' ', 0};
  int e = S_KIV_AT::elementByName(symbol, nullptr, nullptr);
  a.common.element = int16_t(e < 0 ? EL_ANY : e);
  isotopeSymbol(a);
  a.x = fieldReal(line, 1, 10);
  a.y = fieldReal(line, 11, 10);
  a.z = fieldReal(line, 21, 10);
  if (a.x > r.maxX) r.maxX = a.x;
  if (a.y > r.maxY) r.maxY = a.y;
  if (a.z > r.maxZ) r.maxZ = a.z;
  if (a.x < r.minX) r.minX = a.x;
  if (a.y < r.minY) r.minY = a.y;
  if (a.z < r.minZ) r.minZ = a.z;
  // Any atom off the plane makes the record 3D; a later atom at z = 0
  // does not take that back.
  if (a.z != 0)
    r.dim = 3;
  else if (a.x != 0 && r.dim != 3)
    r.dim = 2;
  if (++r.atomNo >= r.nAtoms) {
    r.state = nextBlock(r, true);
    r.listNo = 0;
    r.apoCount = 0;
  }
  return true;
}

bool bondLine(S_KEMB& r, const KivString& line) {
  int n = line.length();
  if (n < 9) return fail(r, "short bond line");
  int a1 = fieldInt(line, 1, 3), a2 = fieldInt(line, 4, 3);
  if (a1 < 1 || a1 > r.nAtoms || a2 < 1 || a2 > r.nAtoms) return fail(r, "bond atom out of range");
  // A bond from an atom to itself is no bond: the neighbour lists and the
  // matcher's walks assume two ends.
  if (a1 == a2) return fail(r, "bond from an atom to itself");
  // Every bond starts zeroed: nothing of the previous record's bond at
  // this index survives a short line.
  S_BO& b = r.workBond(r.bondNo);
  b = S_BO();
  if (n > 17) b.topology = uint8_t(fieldInt(line, 16, 3) & 15);
  if (n > 11) b.stereo = uint8_t(fieldInt(line, 10, 3) & 15);
  if (b.stereo == BS_WEDGE || b.stereo == BS_HASH) r.hasStereo = true;
  int type = fieldInt(line, 7, 3);
  b.type = uint8_t(type > 9 || type < 0 ? BT_SINGLE : type);
  b.atomA = uint16_t(a1 - 1);
  b.atomB = uint16_t(a2 - 1);
  if (b.type == BT_AROMATIC) {
    r.workAtom(a1 - 1).flags |= AT_SMILES_AROMATIC;
    r.workAtom(a2 - 1).flags |= AT_SMILES_AROMATIC;
  }
  if (++r.bondNo >= r.nBonds) {
    r.state = nextBlock(r, false);
    r.listNo = 0;
    r.apoCount = 0;
  }
  return true;
}

// ---- property lines ----

// Calls f(atom, value) for each entry of a counted property line whose
// atom number lies in 1..nAtoms.
template <class F>
void eachEntry(S_KEMB& r, const KivString& line, F f) {
  int count = fieldInt(line, 7, 3);
  for (int k = 0; k < count && 11 + 8 * k <= line.length(); ++k) {
    int a = fieldInt(line, 11 + 8 * k, 3), v = fieldInt(line, 15 + 8 * k, 3);
    if (a >= 1 && a <= r.nAtoms && a <= r.atomNo) f(r.workAtom(a - 1), v);
  }
}

// Free-format fields after column 6 of the system's own lines.
struct FreeFields {
  const char* p;  // the line's own terminated text
  int n;
  int pos = 6;
  explicit FreeFields(const KivString& line) : p(line.c_str()), n(line.length()) {}
  void skipBlanks() {
    while (pos < n && (p[pos] == ' ' || p[pos] == '\t')) ++pos;
  }
  bool number(long& v) {
    skipBlanks();
    char* end = nullptr;
    v = strtol(p + pos, &end, 10);
    if (end == p + pos) return false;
    pos = int(end - p);
    return true;
  }
  bool real(double& v) {
    skipBlanks();
    char* end = nullptr;
    v = strtod(p + pos, &end);
    if (end == p + pos || !std::isfinite(v)) return false;
    pos = int(end - p);
    return true;
  }
  // The rest of the line after one separating blank.
  KivString rest() const {
    int at = pos < n && p[pos] == ' ' ? pos + 1 : pos;
    return at < n ? KivString(p + at, n - at) : KivString("");
  }
};

// The 1-based number of an atom-number field of the system's own lines,
// 0 when it names no atom.
int freeAtomNumber(S_KEMB& r, FreeFields& f) {
  long a;
  if (!f.number(a) || a < 1 || a > r.nAtoms || a > r.atomNo) return 0;
  return int(a);
}

S_KIV_AT* freeAtom(S_KEMB& r, FreeFields& f) {
  int a = freeAtomNumber(r, f);
  return a ? &r.workAtom(a - 1) : nullptr;
}

S_BO* freeBond(S_KEMB& r, FreeFields& f) {
  long b;
  if (!f.number(b) || b < 1 || b > r.nBonds || b > r.bondNo) return nullptr;
  return &r.workBond(int(b - 1));
}

// Whether an element code names a sub-query the reader cannot carry.
bool subQuery(int e) { return e >= EL_COMPONENT && e <= EL_COMPONENT_LAST; }

// "ZLS": the atom's query from one-atom SMARTS.
void queryFromSmarts(S_KEMB& r, int atomNumber, const KivString& smarts) {
  Chemical q;
  if (!q.fromSmarts(smarts, nullptr, 0) || q->nAtoms() != 1) return;
  const S_KIV_AT& p = q->atom(0);
  if ((p.flags & AT_IS_LIST) && q->atomLists && q->atomLists->count > 0) {
    S_ALS l = (*q->atomLists)[0];
    for (int i = 0; i < l.count; ++i)
      if (subQuery(l.items[i].element)) return;
    l.atom = uint16_t(atomNumber);
    storeList(r, l);
    listAtomElement(r.workAtom(atomNumber - 1), l);
    return;
  }
  if (subQuery(p.common.element)) return;
  S_KIV_AT& a = r.workAtom(atomNumber - 1);
  a.common = p.common;
  a.flags &= ~AT_IS_LIST;
}

void ownLine(S_KEMB& r, const KivString& line, const KivString& tag) {
  FreeFields f(line);
  double v;
  long i, j;
  if (tag == "ZZP") {
    if (S_BO* b = freeBond(r, f)) {
      f.skipBlanks();
      int used = 0;
      b->dpropFromString(f.p + f.pos, &used);
    }
  } else if (tag == "ZZD") {
    if (S_BO* b = freeBond(r, f))
      if (f.number(i) && f.number(j)) {
        b->dist[0] = uint8_t(i);
        b->dist[1] = uint8_t(j);
      }
  } else if (tag == "ZZK") {
    if (S_KIV_AT* a = freeAtom(r, f))
      if (f.real(v)) {
        double t = v * 100;
        a->tolerance = uint16_t(t <= 0 ? 0 : t >= 65535 ? 65535 : int(t));
      }
  } else if (tag == "ZZM") {
    if (S_KIV_AT* a = freeAtom(r, f))
      if (f.number(i)) a->mapNum = uint16_t(i < 0 ? 0 : i > 65535 ? 65535 : i);
  } else if (tag == "ZZQ" || tag == "ZZB") {
    if (S_KIV_AT* a = freeAtom(r, f))
      if (f.real(v)) a->partialCharge = float(v);
  } else if (tag == "ZZC") {
    if (S_KIV_AT* a = freeAtom(r, f)) a->text = f.rest();
  } else if (tag == "ZLS") {
    if (int a = freeAtomNumber(r, f)) queryFromSmarts(r, a, f.rest().trimmed());
  } else if (tag == "ZZL") {
    double x, y;
    if (!f.real(x) || !f.real(y)) return;
    KivString text = f.rest();
    int pos = 0;
    KivString unquoted;
    if (text.readCString(pos, &unquoted)) text = unquoted;
    if (!r.texts) r.texts = new Array<S_TEXT_ENTRY>(0);
    S_TEXT_ENTRY e;
    e.x = float(x);
    e.y = float(y);
    e.text = text;
    r.texts->append(e);
  }
}

bool propertyLine(S_KEMB& r, const KivString& line) {
  if (line.isEmpty() || line[0] != 'M') {
    // Alias ("A  "), value ("V  ") and group ("G  ") lines belong to the
    // block; an alias or group is followed by its text line.
    char c = line[0];
    if ((c == 'A' || c == 'V' || c == 'G') && line.hasAt(1, "  ")) {
      r.skipTextLine = c != 'V';
      return true;
    }
    r.state = MS_DATA;
    return true;
  }
  char buf[4];
  field(line, 4, 3, buf);
  KivString tag(buf);
  if (tag == "END") {
    r.state = MS_DATA;
  } else if (tag == "CHG") {
    // The charge byte holds twelfths: beyond +-10 the value cannot be kept.
    eachEntry(r, line, [](S_KIV_AT& a, int v) {
      if (v < -10 || v > 10) return;
      a.common.charge = int8_t(v * 12);
      a.flags |= AT_CHARGE_GIVEN;
    });
  } else if (tag == "RAD") {
    eachEntry(r, line, [](S_KIV_AT& a, int v) {
      if (v >= 0 && v <= 3) setRadical(a, v);
    });
  } else if (tag == "ISO") {
    eachEntry(r, line, [](S_KIV_AT& a, int v) {
      int e = a.common.element;
      if (e < 0 || e > EL_END) return;
      long d = long(v) - lround(Elements[e].avgWeight);
      if (d < -128 || d > 127) return;
      a.massDiff = int8_t(d);
      isotopeSymbol(a);
    });
  } else if (tag == "RGP") {
    eachEntry(r, line, [](S_KIV_AT& a, int v) {
      if (v >= 1 && v <= 19) a.common.element = int16_t(EL_RGROUP + v);
    });
  } else if (tag == "SUB") {
    eachEntry(r, line, [](S_KIV_AT& a, int v) {
      if (v >= -2) a.common.subst = int8_t(v > 6 ? 6 : v);
    });
  } else if (tag == "APO") {
    int count = fieldInt(line, 7, 3);
    if (count != 1 && count != 2) return fail(r, "bad APO count");
    for (int k = count - 1; k >= 0; --k) {
      int a = fieldInt(line, 11 + 8 * k, 3);
      if (a >= 1 && a <= r.nAtoms && a <= r.atomNo) r.workAtom(a - 1).flags |= AT_APO;
    }
    ++r.apoCount;
  } else if (tag == "ALS") {
    r.read_als_prop(line);
  } else if (tag.startsWith("ZZ") || tag == "ZLS") {
    ownLine(r, line, tag);
  }
  return true;
}

// ---- data items ----

// The key of a name in the reader's mirror of the names: a null name and
// the empty one differ, as their comparison tells them apart.
std::string itemKey(const KivString& name) {
  if (name.isNull()) return std::string(1, 'N');
  return 'T' + std::string(name.c_str(), static_cast<size_t>(name.length()));
}

// Whether names lacks name (it is then taken as added to them): the
// lookup of the list's find, through the reader's mirror of the list.
bool isNewItemName(S_KEMB& r, const KivStringVector& names, const KivString& name) {
  const int n = names.size();
  if (r.itemNamesOf != &names || r.itemNamesHeld > n ||
      (r.itemNamesHeld > 0 && itemKey(names[r.itemNamesHeld - 1]) != r.lastItemName)) {
    r.itemNames.clear();
    r.itemNamesOf = &names;
    r.itemNamesHeld = 0;
  }
  for (; r.itemNamesHeld < n; r.itemNamesHeld++) {
    r.lastItemName = itemKey(names[r.itemNamesHeld]);
    r.itemNames.insert(r.lastItemName);
  }
  std::string key = itemKey(name);
  if (!r.itemNames.insert(key).second) return false;
  r.itemNamesHeld++;
  r.lastItemName = key;
  return true;
}

// The name between "<" and ">" of a data item header; false without one.
bool itemName(const KivString& line, KivString& name) {
  int start = -1;
  for (int i = 1, n = line.length(); i < n; ++i) {
    if (line[i] == '<') {
      start = i + 1;
    } else if (line[i] == '>' && start >= 0) {
      name = line.mid(start, i - start);
      return true;
    }
  }
  return false;
}

void storeValue(S_KEMB& r) {
  if (!r.pendingValue.isEmpty() && !r.props.isEmpty()) {
    r.props.refLast().second = smartConvertToVariant(r.pendingValue);
    r.valueStored = true;
  }
}

// ---- completing a record ----

// The chemical of the working records: the first nAtoms atoms, the first
// nBonds bonds that join two of them, and the first nLists lists.
Chemical build(S_KEMB& r, int nAtoms, int nBonds, int nLists) {
  if (nAtoms > r.atoms->count) nAtoms = r.atoms->count;
  if (nBonds > r.bonds->count) nBonds = r.bonds->count;
  if (nLists > r.atomLists->count) nLists = r.atomLists->count;
  std::unique_ptr<FastArray<S_KIV_AT>> atoms(new FastArray<S_KIV_AT>(nAtoms));
  for (int i = 0; i < nAtoms; ++i) (*atoms)[i] = (*r.atoms)[i];
  // The bonds kept are counted first, so that their array is made at its
  // size instead of growing bond by bond.
  auto kept = [&](const S_BO& b) { return b.atomA < nAtoms && b.atomB < nAtoms; };
  int nKept = 0;
  for (int i = 0; i < nBonds; ++i) nKept += kept((*r.bonds)[i]);
  std::unique_ptr<FastArray<S_BO>> bonds(new FastArray<S_BO>(nKept));
  for (int i = 0, k = 0; i < nBonds; ++i)
    if (kept((*r.bonds)[i])) (*bonds)[k++] = (*r.bonds)[i];
  std::unique_ptr<Array<S_ALS>> lists(new Array<S_ALS>(0));
  for (int i = 0; i < nLists; ++i)
    if ((*r.atomLists)[i].atom >= 1 && (*r.atomLists)[i].atom <= nAtoms)
      lists->append((*r.atomLists)[i]);
  Chemical c(atoms.get(), bonds.get(), r.props, lists.get(), r.dim, r.chiral);
  atoms.release();
  bonds.release();
  lists.release();
  return c;
}

bool hasAromaticRing(const ChemicalData* d) {
  return d->nAroRings5 || d->nAroRings6 || d->nAroRingsOther;
}

void completeRecord(S_KEMB& r, GVector<Chemical>* out, const KivString& line) {
  if (!r.valueStored && !r.pendingValue.isEmpty() && !r.props.isEmpty())
    r.props.refLast().second = smartConvertToVariant(r.pendingValue);
  Chemical c = build(r, r.atomNo, r.bondNo, r.listNo);
  ChemicalData* d = c.data();
  if (!r.comment.isEmpty()) d->comment = r.comment;
  if (!r.name.isEmpty()) d->name = r.name;
  r.comment = KivString();
  r.name = KivString();
  r.props = GVector<S_CHEM_PROP>();
  r.pendingValue = KivString();
  if (r.texts && r.texts->count > 0) d->texts = new Array<S_TEXT_ENTRY>(*r.texts);
  delete r.texts;
  r.texts = nullptr;
  r.atomLists->Delete(0, r.atomLists->count);
  d->processChemical_new(true);
  if (hasAromaticRing(d)) ++r.nAromatic;
  if (r.atomNo > 0) {
    d->maxX = float(r.maxX);
    d->maxY = float(r.maxY);
    d->minX = float(r.minX);
    d->minY = float(r.minY);
    d->maxZ = d->dim() == 3 ? float(r.maxZ) : 0.f;
    d->minZ = d->dim() == 3 ? float(r.minZ) : 0.f;
  }
  if (r.dim == 0) {
    d->nice_form(0, nullptr);
    d->setDim(2, false);
  }
  if (out) out->append(c);
  ++r.nRead;
  r.atomNo = r.bondNo = r.listNo = 0;
  r.valueStored = false;
  r.skipTextLine = false;
  if (holdsRecordEnd(line)) {
    r.state = MS_HEADER;
    r.headerLine = 1;
  } else {
    r.state = MS_SEEK;
  }
  if (r.stopEach) r.recordDone = true;
}

// ---- the line machine ----

bool processLine(const KivString& line, S_KEMB& r, GVector<Chemical>* out,
                 KivStringVector* names) {
  switch (r.state) {
    case MS_SEEK:
      if (holdsRecordEnd(line)) {
        r.state = MS_HEADER;
        r.headerLine = 1;
      }
      return true;
    case MS_HEADER:
      if (r.headerLine == 1) r.name = line;
      if (r.headerLine == 3) {
        if (!line.isEmpty()) r.comment = line;
        r.state = MS_COUNTS;
      }
      ++r.headerLine;
      return true;
    case MS_COUNTS:
      return countsLine(r, line);
    case MS_ATOMS:
      return atomLine(r, line);
    case MS_BONDS:
      return bondLine(r, line);
    case MS_TEXT_POS:
      if (!r.texts) r.texts = new Array<S_TEXT_ENTRY>(0);
      if (r.texts->count >= r.nTexts) {
        r.state = afterTexts(r);
        return processLine(line, r, out, names);
      }
      {
        S_TEXT_ENTRY e;
        e.x = fieldReal(line, 1, 10);
        e.y = fieldReal(line, 11, 10);
        r.texts->append(e);
      }
      r.state = MS_TEXT_LINE;
      return true;
    case MS_TEXT_LINE:
      if (r.texts && r.texts->count > 0) (*r.texts)[r.texts->count - 1].text = line;
      r.state = r.texts && r.texts->count < r.nTexts ? MS_TEXT_POS : afterTexts(r);
      return true;
    case MS_LISTS:
      if (line[0] == 'M') {
        r.state = MS_PROPERTIES;
        return processLine(line, r, out, names);
      }
      if (r.listNo < r.nLists) r.read_old_als_prop(line);
      if (r.listNo >= r.nLists) r.state = MS_PROPERTIES;
      return true;
    case MS_PROPERTIES:
      if (r.skipTextLine) {
        r.skipTextLine = false;
        return true;
      }
      return propertyLine(r, line);
    case MS_DATA: {
      if (holdsRecordEnd(line)) {
        r.state = MS_FINISH;
        completeRecord(r, out, line);
        return true;
      }
      KivString item;
      if (line[0] != '>' || !itemName(line, item)) return true;
      check_prop_name(item);
      if (names && isNewItemName(r, *names, item)) names->append(item);
      r.props.append(S_CHEM_PROP(item, KivVariant()));
      r.pendingValue = KivString();
      r.valueStored = false;
      r.state = MS_VALUE;
      return true;
    }
    case MS_VALUE: {
      bool blank = line.isAllSpace();
      if (!blank && line[0] != '>' && !holdsRecordEnd(line)) {
        if (!r.pendingValue.isEmpty()) r.pendingValue.append('\n');
        r.pendingValue += line;
        return true;
      }
      r.state = MS_DATA;
      storeValue(r);
      return blank ? true : processLine(line, r, out, names);
    }
    case MS_FINISH:
      completeRecord(r, out, line);
      return true;
    default:
      return true;
  }
}

// ---- R-group query files ----

// Line i without one trailing carriage return; empty beyond the end.
KivString plainLine(const KivStringVector& lines, int i) {
  if (i < 0 || i >= lines.size()) return KivString("");
  const KivString& l = lines[i];
  return l.endsWith("\r") ? l.mid(0, l.length() - 1) : l;
}

bool isLine(const KivStringVector& lines, int i, const char* keyword) {
  return i < lines.size() && plainLine(lines, i) == keyword;
}

// One connection table from the line after "$CTAB" to "$END CTAB", whose
// chemical goes to dest; i ends after "$END CTAB".
bool ctabBlock(KivStringVector& lines, int& i, S_KEMB& r, GVector<Chemical>& dest,
               KivStringVector* names) {
  r.state = MS_COUNTS;
  for (; i < lines.size(); ++i) {
    r.lineNo = uint32_t(i + 1);
    bool end = isLine(lines, i, "$END CTAB");
    if (end) r.state = MS_FINISH;
    if (!Mol_process_line(lines.r(i), r, &dest, names, false)) return false;
    if (end) {
      ++i;
      return true;
    }
  }
  return fail(r, "missing $END CTAB");
}

bool rgroupFile(KivStringVector& lines, GVector<Chemical>& out, KivStringVector* names) {
  S_KEMB r{KivString()};
  int i = 1;
  if (!isLine(lines, i++, "$MOL")) return fail(r, "missing $MOL");
  if (isLine(lines, i, "$HDR")) {
    while (i < lines.size() && !isLine(lines, i, "$END HDR")) ++i;
    if (i++ >= lines.size()) return fail(r, "missing $END HDR");
  }
  if (!isLine(lines, i++, "$CTAB")) return fail(r, "missing $CTAB");
  GVector<Chemical> root;
  if (!ctabBlock(lines, i, r, root, names) || root.size() != 1) return false;
  Chemical c = root[0];
  out.append(c);
  while (isLine(lines, i, "$RGP")) {
    ++i;
    bool ok = false;
    int number = plainLine(lines, i++).trimmed().toInt(&ok);
    if (!ok || number < 1 || number > 19) return fail(r, "bad R number");
    GVector<Chemical> members;
    // An R number without members ("$RGP", the number, "$END RGP") is what
    // the writer gives an empty entry of the table.
    while (isLine(lines, i, "$CTAB")) {
      ++i;
      if (!ctabBlock(lines, i, r, members, names)) return false;
    }
    if (!isLine(lines, i++, "$END RGP")) return fail(r, "missing $END RGP");
    if (c->rgroups.size() < number) c->rgroups.resize(number);
    c->rgroups.setAt(number - 1, members);
  }
  if (!isLine(lines, i, "$END MOL")) return fail(r, "missing $END MOL");
  return true;
}

}  // namespace
}  // namespace molreader_cpp

// ---- S_KEMB ----

S_KEMB::S_KEMB(const KivString& fileName)
    : atoms(new FastArray<S_KIV_AT>(molreader_cpp::kWorkRecords)),
      bonds(new FastArray<S_BO>(molreader_cpp::kWorkRecords)),
      atomLists(new Array<S_ALS>(0)) {
  if (!fileName.isEmpty()) fileNote = KivString(" of file '") + fileName + "'";
}

S_KEMB::~S_KEMB() {
  delete atoms;
  delete bonds;
  delete atomLists;
  delete texts;
}

namespace molreader_cpp {
namespace {

// The first used records of a working array zero-filled again, as a fresh
// array holds them (a record's payload handles become null), and the
// records appended beyond the fresh count dropped: they were all used.
template <class T>
void clearRecords(FastArray<T>& a, int used) {
  int n = used < a.count ? used : a.count;
  for (int i = 0; i < n; ++i) a.block[i].~T();
  if (n > 0) memset(static_cast<void*>(a.block), 0, size_t(n) * sizeof(T));
  if (a.count > kWorkRecords) a.count = kWorkRecords;
}

}  // namespace
}  // namespace molreader_cpp

void S_KEMB::reset() {
  molreader_cpp::clearRecords(*atoms, atomsUsed);
  molreader_cpp::clearRecords(*bonds, bondsUsed);
  // Stored lists leave their entries in the block behind the count.
  if (listsUsed > 0) {
    delete atomLists;
    atomLists = nullptr;  // never freed twice should the allocation throw
    atomLists = new Array<S_ALS>(0);
  }
  atomsUsed = bondsUsed = listsUsed = 0;
  delete texts;
  texts = nullptr;
  pendingValue = auxText = comment = name = KivString();
  props = GVector<S_CHEM_PROP>();
  lineNo = 0;
  headerLine = 1;
  nRead = 0;
  state = MS_HEADER;
  sectionLine = 0;
  atomNo = nAtoms = nLists = bondNo = nBonds = nTexts = listNo = 0;
  nReactants = nProducts = nAromatic = 0;
  stopEach = recordDone = chiral = hasStereo = valueStored = skipTextLine = false;
  apoCount = 0;
  dim = 0;
  maxX = maxY = maxZ = minX = minY = minZ = 0;
  itemNames.clear();
  itemNamesOf = nullptr;
  itemNamesHeld = 0;
  lastItemName.clear();
}

int S_KEMB::stoi(const char* text, int n, bool* ok) {
  int i = 0;
  while (i < n && text[i] && !(text[i] >= '0' && text[i] <= '9')) ++i;
  if (ok) *ok = i < n && text[i] >= '0' && text[i] <= '9';
  long v = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
    if (v < INT_MAX / 10) v = v * 10 + (text[i] - '0');
  return int(v);
}

S_KIV_AT& S_KEMB::workAtom(int i) {
  while (atoms->count <= i) atoms->append(S_KIV_AT());
  if (i >= atomsUsed) atomsUsed = i + 1;
  return (*atoms)[i];
}

S_BO& S_KEMB::workBond(int i) {
  while (bonds->count <= i) bonds->append(S_BO());
  if (i >= bondsUsed) bondsUsed = i + 1;
  return (*bonds)[i];
}

int S_KEMB::read_als_prop(const KivString& line) {
  using namespace molreader_cpp;
  int a = fieldStoi(line, 8, 3, nullptr), count = fieldStoi(line, 11, 3, nullptr);
  if (a < 1 || a > nAtoms || a > atomNo || count > 16) return 0;
  S_ALS l;
  l.atom = uint16_t(a);
  l.listKind = column(line, 15) == 'T' ? 0 : 1;
  l.count = 0;
  for (int i = 0; i < count; ++i) {
    int col = 17 + 4 * i;
    if (col > line.length()) break;
    char c0 = column(line, col), c1 = column(line, col + 1);
    for (int row = 0; row <= EL_END; ++row) {
      if (Elements[row].symbol[0] != c0 || Elements[row].symbol[1] != c1) continue;
      // An entry after the first joins the previous one by ",".
      if (l.count > 0) {
        S_KIV_AT_COMMON& prev = l.items[l.count - 1];
        prev.op = 2;
        prev.negate = 0;
        prev.spare11 = 0;
        prev.rgroupNum = 0;
      }
      l.items[l.count++].element = int16_t(row);
      break;
    }
  }
  molreader_cpp::listAtomElement(workAtom(a - 1), l);
  molreader_cpp::storeList(*this, l);
  ++listNo;
  return 1;
}

int S_KEMB::read_old_als_prop(const KivString& line) {
  using namespace molreader_cpp;
  int a = fieldStoi(line, 3, 3, nullptr);
  if (a < 1 || a > nAtoms || a > atomNo) return 0;
  S_ALS l;
  l.atom = uint16_t(a);
  l.listKind = column(line, 7) == 'T' ? 0 : 1;
  l.count = 0;
  int count = fieldStoi(line, 12, 1, nullptr);
  for (int i = 0; i < count && l.count < 16; ++i) {
    int col = 13 + 4 * i;
    if (col > line.length()) break;
    bool ok = false;
    int e = fieldStoi(line, col, 4, &ok);
    // Element numbers outside the table would index past it later.
    if (ok && e <= EL_END) l.items[l.count++].element = int16_t(e);
  }
  S_KIV_AT& atom = workAtom(a - 1);
  atom.flags |= AT_IS_LIST;
  atom.common.element = 0;
  atomLists->append(l);
  ++listsUsed;
  ++listNo;
  return 1;
}

// ---- the machine and its builders ----

bool Mol_process_line(KivString& line, S_KEMB& reader, GVector<Chemical>* out,
                      KivStringVector* names, bool) {
  reader.recordDone = false;
  if (line.endsWith("\r")) line.remove(line.length() - 1, 1);
  return molreader_cpp::processLine(line, reader, out, names);
}

void make_chemical(S_KEMB& r, GVector<Chemical>* out, KivStringVector*, bool finishGeometry) {
  Chemical c = molreader_cpp::build(r, r.nAtoms, r.nBonds, r.listNo);
  ChemicalData* d = c.data();
  d->processChemical_new(true);
  if (molreader_cpp::hasAromaticRing(d)) ++r.nAromatic;
  if (finishGeometry) {
    d->calcBoundaries(false);
    int dim = 0;
    if (std::fabs(d->maxZ) > 0.001 || std::fabs(d->minZ) > 0.001)
      dim = 3;
    else if (d->maxX != 0 || d->minX != 0 || d->maxY != 0 || d->minY != 0)
      dim = 2;
    d->setDim(dim, false);
    for (int k = 0; k < d->nBonds(); ++k)
      if (d->bond(k).type == BT_AROMATIC && !d->bond(k).inRing) d->bond(k).type = BT_SINGLE;
    d->calcConnectivity(0);
    d->name = r.name;
    r.name = KivString();
  }
  if (out) out->append(c);
}

namespace molreader_cpp {
namespace {

// Every line that next() hands out (a pointer to it, null at the end) fed
// to the machine; after the last line a record still open in its
// property block or later is completed.
template <class NextLine>
bool readPlain(NextLine next, S_KEMB& r, GVector<Chemical>& out, KivStringVector* names) {
  KivString* last = nullptr;
  for (KivString* line; (line = next()) != nullptr; last = line) {
    ++r.lineNo;
    if (!Mol_process_line(*line, r, &out, names, false)) return false;
  }
  // A record without "M  END" or "$$$$" is still completed; one cut off
  // before its property block is dropped.
  if (last && r.state >= MS_PROPERTIES && r.state <= MS_TEXT_LINE) {
    r.state = MS_FINISH;
    Mol_process_line(*last, r, &out, names, false);
  }
  return true;
}

// The lines of a text as a split at "\n" gives them (a text that ends with
// a line end ends with an empty line), each without a "\r" before its
// "\n" (the CR LF line end), copied into one reused buffer: a line costs
// no allocation unless the machine keeps it (a name, a comment, a sketch
// text).
class TextLines {
public:
  explicit TextLines(const KivString& text) : text_(text), p_(text_.data()), n_(text_.length()), line_("") {}
  KivString* operator()() {
    if (at_ > n_) return nullptr;
    const char* nl = static_cast<const char*>(memchr(p_ + at_, '\n', size_t(n_ - at_)));
    int end = nl ? int(nl - p_) : n_, length = end - at_;
    if (nl && length > 0 && p_[end - 1] == '\r') --length;
    // A kept line shares the buffer: the buffer detaches before it is
    // written again.
    line_.setLength(0);
    line_.quickAdd(p_ + at_, length);
    at_ = end + 1;
    return &line_;
  }

private:
  KivString text_;  // holds the bytes while they are read
  const char* p_;
  int n_;
  int at_ = 0;
  KivString line_;
};

}  // namespace
}  // namespace molreader_cpp

bool StringVector2ChemVector(KivStringVector& lines, GVector<Chemical>& out, KivStringVector* names) {
  if (names) names->clear();
  if (lines.size() > 0 && lines[0].startsWith("$MDL")) return molreader_cpp::rgroupFile(lines, out, names);
  int i = 0, n = lines.size();
  S_KEMB r{KivString()};
  return molreader_cpp::readPlain([&]() { return i < n ? &lines.r(i++) : nullptr; }, r, out, names);
}

bool String2ChemVector(const KivString& text, GVector<Chemical>& out, KivStringVector* names) {
  S_KEMB r{KivString()};
  return String2ChemVector(text, out, names, r);
}

bool String2ChemVector(const KivString& text, GVector<Chemical>& out, KivStringVector* names, S_KEMB& reader) {
  if (text.startsWith("$MDL")) {
    KivString t = text;
    if (t.index("\r\n") >= 0) t.replace("\r\n", "\n");
    KivStringVector lines(t.split('\n'));
    return StringVector2ChemVector(lines, out, names);
  }
  if (names) names->clear();
  reader.reset();
  return molreader_cpp::readPlain(molreader_cpp::TextLines(text), reader, out, names);
}

bool String2Chemical(const KivString& text, Chemical& result, KivStringVector* names) {
  S_KEMB r{KivString()};
  return String2Chemical(text, result, names, r);
}

bool String2Chemical(const KivString& text, Chemical& result, KivStringVector* names, S_KEMB& reader) {
  GVector<Chemical> list;
  bool ok = String2ChemVector(text, list, names, reader);
  if (ok && list.size() > 0) result = list[0];
  return ok && list.size() == 1;
}

void check_prop_name(KivString& name) {
  KivString clean("");
  for (int i = 0, n = name.length(); i < n; ++i) {
    char c = name[i];
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    clean.append(keep ? c : '_');
  }
  name = clean;
}

KivVariant smartConvertToVariant(const KivString& text) {
  if (text.isEmpty()) return KivVariant(text);
  const char* p = text.c_str();
  const char* end = p + text.length();
  char* stop = nullptr;
  long v = strtol(p, &stop, 10);
  if (stop == end && p[0] != '0' && v >= INT_MIN && v <= INT_MAX && itoa(int(v)) == text)
    return KivVariant(int(v));
  if (text.index('.') >= 0) {
    double d = strtod(p, &stop);
    if (stop == end && std::isfinite(d)) return KivVariant(d);
  }
  return KivVariant(text);
}

void kiv_wrer(const KivString&) {}

// ---- Chemical members ----

bool Chemical::fromMol(const KivString& text, KivStringVector* names) {
  return String2Chemical(text, *this, names);
}

bool Chemical::readSDF(KivIn& in, GVector<Chemical>& out, KivString*, SdfProgress) {
  KivStringVector lines;
  KivString line;
  while (in.readString(line, false, false, false)) lines.append(line);
  return StringVector2ChemVector(lines, out, nullptr);
}
