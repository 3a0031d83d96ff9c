// The MOL2 reader: "@<TRIPOS>MOLECULE", "ATOM" and "BOND" records become
// chemicals through the Molfile reader's state S_KEMB and make_chemical;
// every other record is kept as a typed property of its molecule. Atom
// types are reduced to their element symbol and bond types to the bond
// types of the model ("am" single, but aromatic where it closes a ring of
// aromatic and "am" bonds). Formal charges are not read: an N.4 or O.co2 group
// reads neutral, so such molecules differ in formula from their SD form.
// The working arrays grow with the atom and bond lines that arrive, not
// with the counts of the molecule record.
#include <cstdlib>  // for strtol, strtod
#include <vector>
#include <cmath>    // for isfinite

#include "base/io/kivfd.h"  // for the stream
#include "chem/model/molreader.h"

namespace mol2reader_cpp {

// Record names; any other one opens a property record.
const char snm[3][11] = {"MOLECULE", "ATOM", "BOND"};

struct BondName {
  char name[5];
  uint8_t type;
};

// MOL2 bond types and the bond types stored; anything else is single.
const BondName bds[8] = {{"1", BT_SINGLE}, {"2", BT_DOUBLE}, {"3", BT_TRIPLE},
                         {"am", BT_SINGLE}, {"ar", BT_AROMATIC}, {"du", BT_SINGLE},
                         {"un", BT_SINGLE}, {"nc", BT_SINGLE}};

enum : uint32_t { R_NONE = 0, R_MOLECULE = 1, R_ATOMS = 2, R_BONDS = 3, R_PROPERTY = 4 };

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void skipWhite(const char* p, int& pos) {
  while (p[pos] && isWhite(p[pos])) ++pos;
}

// To the next token: past the present one and the white space after it.
void nextToken(const char* p, int& pos) {
  skip_to(p, " \t", pos);
  skipWhite(p, pos);
}

// The word at pos is name, letter case ignored, followed by white space
// or the end of the text.
bool wordIs(const char* p, int pos, const char* name) {
  int k = 0;
  for (; name[k]; ++k)
    if (upper(p[pos + k]) != upper(name[k])) return false;
  return p[pos + k] == 0 || isWhite(p[pos + k]);
}

bool readLong(const char* p, int pos, long& v) {
  char* end = nullptr;
  v = strtol(p + pos, &end, 10);
  return end != p + pos;
}

float readFloat(const char* p, int pos) {
  float v = float(strtod(p + pos, nullptr));
  return std::isfinite(v) ? v : 0.f;
}

int clampCount(long v) { return v < 0 ? 0 : v > 0x7fffffff ? 0x7fffffff : int(v); }

void storeProperty(S_KEMB& r) {
  if (r.state == R_PROPERTY && !r.auxText.isEmpty())
    r.props.append(S_CHEM_PROP(r.auxText, smartConvertToVariant(r.pendingValue)));
  r.auxText = KivString();
  r.pendingValue = KivString();
}

// The molecule read so far, with the atoms and bonds that arrived.
// Some writers type the bonds of an aromatic ring beside a charged or
// amide-like atom (a pyridinium's N-C) "am" (read single, marked): such a
// bond that closes a ring of aromatic and "am" bonds is the ring's
// aromatic bond. The marks are cleared.
void aromaticAmideBonds(S_KEMB& r) {
  const int n = r.atomNo, m = r.bondNo;
  auto joins = [&](int k) { return (r.workBond(k).flags & BO_MARKED) || r.workBond(k).type == BT_AROMATIC; };
  std::vector<int> turned;
  for (int k = 0; k < m; ++k) {
    if (!(r.workBond(k).flags & BO_MARKED)) continue;
    const int from = r.workBond(k).atomA, to = r.workBond(k).atomB;
    // A bond naming an atom the record does not hold closes no ring.
    if (from < 0 || from >= n || to < 0 || to >= n) continue;
    std::vector<char> seen(size_t(n), 0);
    std::vector<int> todo{from};
    seen[size_t(from)] = 1;
    bool ring = false;
    while (!todo.empty() && !ring) {
      const int x = todo.back();
      todo.pop_back();
      for (int j = 0; j < m && !ring; ++j) {
        if (j == k || !joins(j)) continue;
        const S_BO& b = r.workBond(j);
        const int y = b.atomA == x ? b.atomB : b.atomB == x ? b.atomA : -1;
        if (y < 0 || y >= n || seen[size_t(y)]) continue;
        if (y == to) ring = true;
        seen[size_t(y)] = 1;
        todo.push_back(y);
      }
    }
    if (ring) turned.push_back(k);
  }
  for (int k : turned) r.workBond(k).type = BT_AROMATIC;
  for (int k = 0; k < m; ++k) r.workBond(k).flags &= ~BO_MARKED;
}

void complete(S_KEMB& r, GVector<Chemical>& out) {
  r.nAtoms = r.atomNo;
  r.nBonds = r.bondNo;
  aromaticAmideBonds(r);
  make_chemical(r, &out, nullptr, true);
}

void moleculeLine(S_KEMB& r, const char* p, int pos) {
  ++r.sectionLine;
  if (r.sectionLine == 1) {
    r.name = KivString(p + pos);
  } else if (r.sectionLine == 2) {
    long v = 0;
    if (readLong(p, pos, v)) r.nAtoms = clampCount(v);
    nextToken(p, pos);
    if (readLong(p, pos, v)) r.nBonds = clampCount(v);
  }
}

// Atom id, atom name, x, y, z, atom type; the rest is not read.
void atomLine(S_KEMB& r, const char* p, int pos) {
  S_KIV_AT& a = r.workAtom(r.atomNo);
  a = S_KIV_AT();
  nextToken(p, pos);
  nextToken(p, pos);
  a.x = readFloat(p, pos);
  nextToken(p, pos);
  a.y = readFloat(p, pos);
  nextToken(p, pos);
  a.z = readFloat(p, pos);
  nextToken(p, pos);
  char symbol[31];
  int k = 0;
  while (k < 30 && p[pos + k] && p[pos + k] != '.' && !isWhite(p[pos + k])) {
    symbol[k] = p[pos + k];
    ++k;
  }
  symbol[k] = 0;
  int e = k > 0 ? S_KIV_AT::elementByName(symbol, nullptr, nullptr) : -1;
  a.common.element = int16_t(e < 0 ? EL_ANY : e);
  ++r.atomNo;
}

// Bond id, origin atom, target atom, bond type.
void bondLine(S_KEMB& r, const char* p, int pos) {
  long from = 0, to = 0;
  nextToken(p, pos);
  readLong(p, pos, from);
  nextToken(p, pos);
  readLong(p, pos, to);
  nextToken(p, pos);
  uint8_t type = BT_SINGLE;
  const bool amide = wordIs(p, pos, "am");
  for (const BondName& b : bds)
    if (wordIs(p, pos, b.name)) {
      type = b.type;
      break;
    }
  if (from < 1 || from > r.nAtoms || to < 1 || to > r.nAtoms || r.bondNo >= r.nBonds) return;
  S_BO& b = r.workBond(r.bondNo);
  b = S_BO(int(to - 1), int(from - 1), type);
  if (amide) b.flags |= BO_MARKED;
  ++r.bondNo;
}

// A record header "@<TRIPOS>NAME": the record it opens.
void recordHeader(S_KEMB& r, const KivString& line, GVector<Chemical>& out) {
  int gt = line.index('>');
  if (gt < 0) return;
  const char* p = line.c_str();
  int pos = gt + 1;
  skipWhite(p, pos);
  storeProperty(r);
  if (wordIs(p, pos, snm[0])) {
    if (r.state != R_NONE) {
      complete(r, out);
      ++r.nRead;
    }
    r.sectionLine = r.atomNo = r.nAtoms = r.nLists = r.bondNo = r.nBonds = 0;
    r.nTexts = r.listNo = r.dim = 0;
    r.props = GVector<S_CHEM_PROP>();
    r.name = KivString();
    r.state = R_MOLECULE;
  } else if (wordIs(p, pos, snm[1])) {
    r.state = R_ATOMS;
  } else if (wordIs(p, pos, snm[2])) {
    r.state = R_BONDS;
  } else {
    r.state = R_PROPERTY;
    r.auxText = line.mid(pos);
  }
}

}  // namespace mol2reader_cpp

void skip_to(const char* text, char c, int& pos) {
  while (text[pos] && text[pos] != c) ++pos;
}

void skip_to(const char* text, const char* set, int& pos) {
  for (; text[pos]; ++pos)
    for (const char* s = set; *s; ++s)
      if (text[pos] == *s) return;
}

bool Chemical::readMol2(KivIn& in, GVector<Chemical>& out, KivString* msg,
                        Mol2Progress progress) {
  using namespace mol2reader_cpp;
  S_KEMB r{KivString()};
  r.state = R_NONE;
  if (progress) progress("Reading", int(in.size() / 32768));
  KivString line;
  while (in.readString(line, false, false, false)) {
    ++r.lineNo;
    if (progress && r.lineNo % 200 == 0 && progress(".", int(in.currentPos() / 32768))) break;
    const char* p = line.c_str();
    int pos = 0;
    skipWhite(p, pos);
    if (!p[pos] || p[pos] == '#') continue;
    // A record header is "@<...>"; before the first one any other line,
    // one that only begins with "@" too, is not a mol2 text.
    if (p[pos] == '@' && (r.state != R_NONE || line.index('>') >= 0)) {
      recordHeader(r, line, out);
      continue;
    }
    switch (r.state) {
      case R_MOLECULE: moleculeLine(r, p, pos); break;
      case R_ATOMS: atomLine(r, p, pos); break;
      case R_BONDS: bondLine(r, p, pos); break;
      case R_PROPERTY: r.pendingValue += line; break;
      default:
        if (msg) msg->sprintf("stopped at line %u", r.lineNo);
        return false;
    }
  }
  storeProperty(r);
  if (r.state != R_NONE) complete(r, out);
  if (progress) progress("Done\n", -1);
  return true;
}
