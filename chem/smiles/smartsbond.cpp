// Bonds of the SMILES and SMARTS reader: bond expressions with their
// primitives, the bond symbol that may stand before a ring-closure digit,
// the distance range of "~~(...)" bonds, and the count of "/" and "\"
// bonds that decides whether a branch's mark is turned at a double bond.
#include "chem/smiles/smartsparser.h"

#include <cstring>
#include <vector>

namespace smartsbond_cpp {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An unsigned decimal number at t[i] held in one byte (larger values
// stay 255), i moved past its digits.
uint8_t byteNumber(const char* t, int& i) {
  long n = 0;
  for (; isDigit(t[i]); ++i)
    if (n < 1000) n = n * 10 + (t[i] - '0');
  return uint8_t(n > 255 ? 255 : n);
}

}  // namespace smartsbond_cpp

bool SmartsParser::bt(S_BO& b) {
  b.flags = 0;
  b.smAtts = GVector<S_BO_SM_ATTS>();
  b.topology = 0;
  // The primitives are gathered in an array kept from bond to bond (the
  // reader asks this of every bond and of every atom's ring closures), and
  // copied into a vector of the bond only when it has more than one or is
  // negated.
  static thread_local std::vector<S_BO_SM_ATTS> prims;
  prims.clear();
  for (;;) {
    S_BO_SM_ATTS pr;
    bool prefix = false;
    if (lexem == '!') {
      b.flags |= BO_NEGATED;
      pr.logic |= 4;
      getLexem();
      prefix = true;
    }
    if (lexem == '@') {
      if (b.flags & BO_NEGATED) {
        b.topology = 2;
        b.flags &= ~BO_NEGATED;
      } else {
        b.topology = 1;
      }
      pr.ring = 1;
      getLexem();
      prefix = true;
    }
    bool consumed = true;
    uint8_t type = BT_SINGLE_OR_AROMATIC;
    switch (lexem) {
      case '-':
        type = BT_SINGLE;
        getLexem();
        if (lexem == '<' || lexem == '>') {
          b.flags |= BO_KEEP_ORDER | (lexem == '>' ? BO_SWAP_ENDS : 0u);
          getLexem();
        }
        consumed = false;  // already past the symbol
        break;
      case '/': type = BT_SINGLE; b.flags |= BO_DIR_UP; break;
      case '\\': type = BT_SINGLE; b.flags |= BO_DIR_DOWN; break;
      case '=': type = BT_DOUBLE; break;
      case '#': type = BT_TRIPLE; break;
      case ':': type = BT_AROMATIC; b.flags |= BO_AROMATIC; break;
      case '.': type = BT_NONE; ++components; break;
      case '~':
        type = BT_ANY;
        getLexem();
        consumed = false;
        if (lexem != '~') break;
        type = BT_DISTANCE;
        getLexem();
        if (lexem != '(') break;
        {
          int used = 0;
          if (!b.dpropFromString(data + pos, &used)) return false;
          pos += used;
          getLexem();
          if (lexem != ')') return false;
          getLexem();
        }
        break;
      default:
        consumed = false;
        if (prefix && lexem == 0) {
          fail("unexpected end of string");
          return false;
        }
        prefix = false;
        break;
    }
    if (consumed) getLexem();
    pr.type = type;
    b.type = type;
    prims.push_back(pr);
    if ((consumed || type != BT_SINGLE_OR_AROMATIC) && lexem == 0) {
      fail("unexpected end of string");
      return false;
    }
    uint8_t op = 0;
    if (lexem == '&') op = 1;
    else if (lexem == ',') op = 2;
    else if (lexem == ';') op = 3;
    if (op) {
      prims.back().logic |= op;
      if (!getLexem()) {
        fail("unexpected end of string");
        return false;
      }
      continue;
    }
    if (lexem && std::strchr("-=#:~.!@", lexem)) {
      prims.back().logic |= 1;
      continue;
    }
    break;
  }
  if (prims.size() > 1 || (b.flags & BO_NEGATED)) {
    GVector<S_BO_SM_ATTS> kept;
    for (const S_BO_SM_ATTS& pr : prims) kept.append(pr);
    b.smAtts = kept;
    b.type = BT_ANY;
    b.flags &= ~BO_AROMATIC;
  }
  return true;
}

void SmartsParser::getRingClosure(S_BO& b) {
  if (lexem == 0 || lexem == '%' || smartsbond_cpp::isDigit(lexem)) return;
  // A character that starts no bond (the next atom, a branch): bt would
  // read nothing, and everything is put back.
  if (!std::strchr("!@-/\\=#:.~", lexem)) return;
  const int savedPos = pos, savedComponents = components;
  const char savedLexem = lexem;
  const KivString savedError = error;
  const S_BO saved = b;
  if (bt(b) && (lexem == '%' || smartsbond_cpp::isDigit(lexem))) return;
  pos = savedPos;
  lexem = savedLexem;
  components = savedComponents;
  error = savedError;
  b = saved;
}

bool S_BO::dpropFromString(const char* text, int* length) {
  int i = 0;
  dist[0] = smartsbond_cpp::byteNumber(text, i);
  dist[1] = dist[0];
  if (text[i] == '-' || text[i] == ':') dist[1] = smartsbond_cpp::byteNumber(text, ++i);
  dist[2] = dist[3] = 0;
  if (text[i] == ';') {
    if (text[i + 1] != 'r') return false;
    i += 2;
    dist[2] = smartsbond_cpp::byteNumber(text, i);
    dist[3] = dist[2];
    if (text[i] == '-' || text[i] == ':') dist[3] = smartsbond_cpp::byteNumber(text, ++i);
  }
  if (length) *length = i;
  return true;
}

int countCisTransBonds(const ChemicalData* c, int first) {
  int n = 0;
  for (int i = first < 0 ? 0 : first; i < c->nBonds(); ++i)
    if (c->bond(i).flags & (BO_DIR_UP | BO_DIR_DOWN)) ++n;
  return n;
}
