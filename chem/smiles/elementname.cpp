// Element symbols to element codes: the plain-atom symbols of SMILES
// (elemlookup), the fixed switch of bracket and file symbols (fnMendel_:
// R labels, single letters, two-letter symbols) and S_KIV_AT::elementByName,
// which falls back to the element table ignoring case.
#include <cctype>

#include "chem/model/elements.h"
#include "chem/smiles/smartsparser.h"

namespace elementname_cpp {

int lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The one-letter symbols read in lower case; 0 for other letters.
int singleLetter(char c) {
  switch (lower(c)) {
    case 'a': return EL_AROMATIC;
    case 'b': return 5;
    case 'c': return EL_C;
    case 'd': return EL_DEUTERIUM;
    case 'f': return 9;
    case 'h': return EL_H;
    case 'i': return 53;
    case 'k': return 19;
    case 'n': return EL_N;
    case 'o': return EL_O;
    case 'p': return 15;
    case 's': return EL_S;
    case 'u': return 92;
    case 'v': return 23;
    case 'w': return 74;
    case 'x': return EL_HALOGEN;
    case 'y': return 39;
    default: return 0;
  }
}

// A two-letter symbol of the elements 1 to 103, written as in the table.
int twoLetter(char c0, char c1) {
  for (int e = 1; e <= 103; ++e)
    if (Elements[e].symbol[0] == c0 && Elements[e].symbol[1] == c1) return e;
  return 0;
}

int done(int code, int used, int* length) {
  if (length) *length = used;
  return code;
}

// fnMendel_ with the bad R number reported through badR.
int mendel(const char* t, int* length, KivString* error, bool& badR) {
  badR = false;
  char c0 = t[0];
  if (!c0) return -1;
  char c1 = t[1];
  if (c0 == 'M' && (c1 == '1' || c1 == '2')) return done(c1 == '1' ? EL_M1 : EL_M2, 2, length);
  if (!isLetter(c1)) {
    if (c0 == 'R' && isDigit(c1)) {
      int n = 0, k = 1;
      for (; isDigit(t[k]); ++k)
        if (n < 100000) n = n * 10 + (t[k] - '0');
      if (n >= 1 && n <= 19) return done(EL_RGROUP + n, k, length);
      badR = true;
      if (error) {
        error->sprintf("bad R-group number %d. [1-%d] are allowed", n, 19);
      }
      return -1;
    }
    // "R#" is the table's own row; any other R alone is the first label.
    if (c0 == 'R' && c1 != '#') return done(EL_R1, 1, length);
    if (c0 == 'A') return done(EL_ALIPHATIC, 1, length);
    int e = singleLetter(c0);
    return e ? done(e, 1, length) : -1;
  }
  if (int e = twoLetter(c0, c1)) return done(e, 2, length);
  switch (c0) {
    case 'K': return done(19, 1, length);  // "Kr" is found above
    case 'U': return done(92, 1, length);
    case 'V': return done(23, 1, length);
    default: return -1;
  }
}

}  // namespace elementname_cpp

bool elemlookup(const char* t, int& element, int& length) {
  length = 1;
  switch (t[0]) {
    case '*': element = EL_ANY; return true;
    case 'A': element = EL_ALIPHATIC; return true;
    case 'a': element = EL_AROMATIC; return true;
    case 'B':
      if (t[1] == 'r') {
        element = 35;
        length = 2;
      } else {
        element = 5;
      }
      return true;
    case 'b': element = 5; return true;
    case 'C':
      if (t[1] == 'l') {
        element = 17;
        length = 2;
      } else {
        element = EL_C;
      }
      return true;
    case 'c': element = EL_C; return true;
    case 'F': element = 9; return true;
    case 'H': element = EL_H; return true;
    case 'I': element = 53; return true;
    case 'N': case 'n': element = EL_N; return true;
    case 'O': case 'o': element = EL_O; return true;
    case 'P': case 'p': element = 15; return true;
    case 'S': case 's': element = EL_S; return true;
    case 'Q': case 'q': element = EL_HETERO; return true;
    case 'X': element = EL_HALOGEN; return true;
    default: return false;
  }
}

int fnMendel_(const char* text, int* length, KivString* error) {
  bool badR;
  return elementname_cpp::mendel(text, length, error, badR);
}

int S_KIV_AT::elementByName(const char* text, int* length, KivString* error) {
  using namespace elementname_cpp;
  if (!text || !text[0]) return -1;
  bool badR;
  int e = mendel(text, length, error, badR);
  if (e >= 0 || badR) return e;
  bool two = text[1] != 0;
  for (int code = 0; code < EL_END; ++code) {
    const char* s = Elements[code].symbol;
    if (lower(s[0]) != lower(text[0])) continue;
    if (two && lower(s[1]) != lower(text[1])) continue;
    return done(code, two ? 2 : 1, length);
  }
  return -1;
}
