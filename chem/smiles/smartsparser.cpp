// The SMILES and SMARTS reader's frame: text preparation, parse (the
// chain, the coordinates after "|", implicit bonds, the query decision),
// chains and branches, and ring closures. Atoms are read in
// smartsatom.cpp, bond expressions in smartsbond.cpp.
#include "chem/smiles/smartsparser.h"

#include <cmath>
#include <cstdlib>

#include "chem/model/kivhuffman.h"

namespace smartsparser_cpp {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsChain(char c) { return c == 0 || c == ')' || c == '|'; }

// The text without leading and trailing parentheses that come in pairs of
// first and last character.
KivString stripParentheses(const KivString& t) {
  int a = 0, b = t.length();
  while (b - a >= 2 && t[a] == '(' && t[b - 1] == ')') {
    ++a;
    --b;
  }
  if (a == 0) return t;
  return KivString(t.data() + a, b - a);
}

// One number of the coordinate list: the whole field must be a finite number.
bool readNumber(const char* p, int n, float& out) {
  KivString field(p, n);
  field.trimSpaces();
  if (field.isEmpty()) return false;
  char* end = nullptr;
  double v = std::strtod(field.data(), &end);
  // strtod stops at the first character it cannot use, so comparing end with the field's end
  // rejects "1.5x". It also accepts "inf" and "nan", which isfinite turns away.
  if (end != field.data() + field.length() || !std::isfinite(v)) return false;
  out = float(v);
  return true;
}

}  // namespace smartsparser_cpp

SmartsParser::SmartsParser(const KivString& t, bool query) : queryFlag(query) {
  KivString copy = t;
  // A leading digit marks compressed text. If decoding fails, error is set here and parse returns
  // null before reading anything.
  if (!copy.isEmpty() && smartsparser_cpp::isDigit(copy[0])) {
    KivString decoded = huffman_decode_smiles(copy);
    if (decoded.isNull()) error = "compressed SMILES cannot be read";
    copy = decoded;
  }
  copy.trimSpaces();
  text = smartsparser_cpp::stripParentheses(copy);
  // data points into text's own buffer, so text has to stay unchanged while parsing runs.
  data = text.data();
  len_ = text.length();
}

void SmartsParser::fail(const KivString& message) {
  if (error.isEmpty()) error = message;
}

// After a successful call pos is one past lexem. At the end lexem becomes 0 and pos stays, so
// further calls are harmless.
bool SmartsParser::getLexem() {
  if (pos >= len_ || data[pos] == 0) {
    lexem = 0;
    return false;
  }
  lexem = data[pos++];
  return true;
}

// With prime the first character is loaded here; without it lexem must already hold the first
// character to read. Empty text with prime gives a chemical with no atoms, and the caller owns the
// result.
ChemicalData* SmartsParser::parse(bool prime) {
  if (!error.isEmpty()) return nullptr;  // the text could not be prepared
  components = 1;
  ChemicalData* c = new ChemicalData();
  c->atoms = new FastArray<S_KIV_AT>(0);
  c->bonds = new FastArray<S_BO>(0);
  if (prime && !getLexem()) return c;
  bool aromatic = false;
  if (smiles(c, aromatic) < 0) {
    delete c;
    return nullptr;
  }
  if (openRings.size()) {
    fail(KivString::printf("%d ring(s) were not closed", openRings.size()));
    delete c;
    return nullptr;
  }
  if (lexem == '|' && c->nAtoms()) readCoordinates(c);
  // Bonds written without a symbol become single here, once the atoms at both ends exist. Only
  // when both ends carry AT_SMILES_AROMATIC is the bond marked as implicitly aromatic; one such
  // end is not enough.
  for (int i = 0; i < c->nBonds(); ++i) {
    S_BO& b = c->bond(i);
    if (b.type != BT_SINGLE_OR_AROMATIC) continue;
    b.type = BT_SINGLE;
    if ((c->atom(b.atomA).flags & AT_SMILES_AROMATIC) &&
        (c->atom(b.atomB).flags & AT_SMILES_AROMATIC))
      b.flags |= BO_ARO_IMPLICIT | BO_HALF_ORDER;
    else
      b.flags |= BO_SINGLE_OR_ARO;
  }
  bool query = c->atomLists && c->atomLists->count;
  for (int i = 0; !query && i < c->nAtoms(); ++i) {
    const S_KIV_AT_COMMON& m = c->atom(i).common;
    query = m.subst || m.hCount || m.valence || m.ringCount || m.hybQuery || m.rgroupNum ||
            m.noH || m.carbonOnly;
  }
  if (query) c->flags |= CH_SEARCH_ATTRS;
  c->flags |= CH_FROM_SMILES;
  return c;
}

// "|" x,y,... or "|3D:" x,y,z,...: assigned in atom order when the whole
// suffix is a list of numbers; any other suffix (extended SMILES fields)
// leaves the coordinates and the dimension alone.
void SmartsParser::readCoordinates(ChemicalData* c) {
  const char* p = data + pos;
  int rest = len_ - pos;
  int per = 2;
  if (rest >= 3 && p[0] == '3' && p[1] == 'D' && p[2] == ':') {
    per = 3;
    p += 3;
    rest -= 3;
  }
  // Values are collected before any atom is changed, so one bad field leaves all atoms as they
  // were.
  GVector<float> values;
  // The test is <= so that an empty last field is still seen: in "1,2," start reaches 4, equal to
  // rest, and the empty field rejects the list.
  for (int start = 0; start <= rest;) {
    int end = start;
    while (end < rest && p[end] != ',' && p[end] != 0) ++end;
    if (end < rest && p[end] == 0) return;
    float v;
    if (!smartsparser_cpp::readNumber(p + start, end - start, v)) return;
    values.append(v);
    start = end + 1;
  }
  int n = c->nAtoms();
  // Surplus values are ignored, and atoms beyond the list keep their coordinates. With per 2, k =
  // 5 is y of atom 2; with per 3 it is z of atom 1.
  for (int k = 0; k < values.size() && k / per < n; ++k) {
    S_KIV_AT& a = c->atom(k / per);
    float v = values[k];
    if (k % per == 0) a.x = v;
    else if (k % per == 1) a.y = v;
    else a.z = v;
  }
  c->flags |= CH_SMILES_COORDS;
  c->setDim(per, false);
}

// Reads one chain and returns the index of its first atom, which add_branch needs for its bond, or
// -1 on failure. The character that ended the chain stays in lexem for the caller.
int SmartsParser::smiles(ChemicalData* c, bool& aromatic) {
  int first = at(c, aromatic);
  if (first < 0) return -1;
  if (smartsparser_cpp::endsChain(lexem)) return first;
  int current = first;
  GVector<int> branchBonds;  // "/" or "\" branch bonds before a double bond
  for (;;) {
    if (lexem == 0 || lexem == ')') return first;
    if (lexem == '(') {
      int before = c->nBonds();
      if (add_branch(current, c, aromatic) < 0) return -1;
      // add_branch adds the joining bond after the branch's inner bonds, so it is the last one. In
      // "C(/F)=C" bond 0 is noted here and inverted when "=" is read.
      if (countCisTransBonds(c, before) == 1) branchBonds.append(c->nBonds() - 1);
      if (smartsparser_cpp::endsChain(lexem)) return first;
      S_BO pending;
      pending.type = BT_SINGLE_OR_AROMATIC;
      if (!bt_rng(c, current, pending)) return -1;
      continue;
    }
    S_BO b;
    if (!bt(b) || !bt_rng(c, current, b)) return -1;
    if (lexem == 0) return first;  // a bond to nothing: no atom, no bond
    int next = at(c, aromatic);
    if (next < 0) return -1;
    // A "." adds no bond, but the chain still continues from the new atom.
    if (b.type != BT_NONE) {
      b.flags |= BO_TREE;
      b.atomA = uint16_t(current);
      b.atomB = uint16_t(next);
      if (b.type == BT_DOUBLE)
        for (int k = 0; k < branchBonds.size(); ++k) c->bond(branchBonds[k]).invert_cistrans();
      c->addBond(b);
    }
    // Only branches directly before a double bond count, so the list starts again after each chain
    // step.
    branchBonds.clear();
    if (smartsparser_cpp::endsChain(lexem)) return first;
    current = next;
  }
}

// Entered with lexem on "(" and left just past ")". aromatic is passed by value, so changes inside
// the branch do not reach the outer chain.
int SmartsParser::add_branch(int atom, ChemicalData* c, bool aromatic) {
  if (!getLexem()) return -1;
  if (nesting_ >= maxNesting) {
    fail(KivString::printf("too many nested branches (at most %d)", maxNesting));
    bounded_ = true;
    return -1;
  }
  S_BO b;
  b.type = BT_SINGLE;
  if (!bt(b)) return -1;
  ++nesting_;
  int first = smiles(c, aromatic);
  --nesting_;
  if (first < 0) return -1;
  b.flags |= BO_TREE;
  b.atomA = uint16_t(atom);
  b.atomB = uint16_t(first);
  // The bond was read before the branch, but can be added only now that the branch's first atom
  // has an index.
  c->addBond(b);
  if (lexem != ')') {
    fail("')' missing");
    return -1;
  }
  getLexem();
  return first;
}

// Handles a run of ring numbers at one atom. The bond passed in belongs to the first number; each
// later one gets a fresh bond, filled by getRingClosure if a symbol precedes it. In "C1=2" ring 1
// has no symbol and ring 2 is double.
bool SmartsParser::bt_rng(ChemicalData* c, int atom, S_BO& b) {
  while (smartsparser_cpp::isDigit(lexem) || lexem == '%') {
    int ring;
    if (lexem == '%') {
      getLexem();
      if (!smartsparser_cpp::isDigit(lexem)) {
        fail("digit expected after '%%'");
        return false;
      }
      long n = 0;
      // All digits after "%" form one number, whereas without "%" each digit is a ring of its own.
      // The mask prevents overflow and keeps the low 8 bits intact, so 300 becomes 44.
      while (smartsparser_cpp::isDigit(lexem)) {
        n = (n * 10 + (lexem - '0')) & 0xffff;  // only the low 8 bits count
        getLexem();
      }
      ring = int(n & 255);
    } else {
      ring = lexem - '0';
      getLexem();
    }
    if (!open_close_ring(c, ring, atom, b)) return false;
    b = S_BO();
    b.type = BT_SINGLE_OR_AROMATIC;
    getRingClosure(b);
  }
  return true;
}

// The first use of a number records an open ring; the second adds the bond, with the closing atom
// as atomA and the opening atom as atomB.
bool SmartsParser::open_close_ring(ChemicalData* c, int ring, int atom, S_BO& b) {
  for (int k = 0; k < openRings.size(); ++k) {
    const SmartsRingInfo o = openRings[k];
    if (o.ring != ring) continue;
    if (o.atom == atom) {
      fail("ring closure to the same atom");
      return false;
    }
    S_BO r;
    r.atomA = uint16_t(atom);
    r.atomB = uint16_t(o.atom);
    r.type = b.type;
    // The symbol at the closing digit wins; the opening one is used only when the closing digit
    // has none, so "C=1CCCCC1" closes with a double bond.
    if (b.type == BT_SINGLE_OR_AROMATIC && o.bondType != BT_SINGLE_OR_AROMATIC)
      r.type = o.bondType;
    if (b.type == BT_SINGLE) r.flags = b.flags;
    r.topology = b.topology;
    r.smAtts = b.smAtts;
    for (int i = 0; i < 4; ++i) r.dist[i] = b.dist[i];
    ++closedRings;
    // Only four bits are kept, so the 17th closure is stored as 1.
    r.rcOrderA = uint8_t(closedRings & 15);
    r.rcOrderB = uint8_t(o.serial & 15);
    c->addBond(r);
    // Removing the record frees the number, so "C1CC1C1CC1" opens ring 1 twice.
    openRings.remove(k);
    return true;
  }
  ++openedRings;
  SmartsRingInfo o;
  o.atom = int16_t(atom);
  o.ring = int16_t(ring);
  o.bondType = b.type;
  // The byte wraps at 256, which leaves the low four bits used for rcOrderB unchanged.
  o.serial = uint8_t(openedRings);
  openRings.append(o);
  return true;
}
