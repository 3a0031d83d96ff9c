// The matrix SMILES reader: maskSmiles (syntax scan, atom count, screening
// key), bondSmiles (element array and connectivity and bond-type matrices)
// and the atom token readers fnsmtytr and fnsmty. The dialect keeps no
// chirality, isotopes or bond directions; ring numbers run 0-9 and %01-%29.
#include "engine/objects/build/smilesmatrix.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/elements.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"

namespace smilesmatrix_cpp {

// Given for a bad unbracketed symbol by both token readers. Inside brackets they report a plain
// unknown element instead.
const char kNeedBrackets[] =
    "unknown chemical element (atoms other than B,C,N,O,P,S,F,Cl,Br,I need to be bracketed)";

// The text, then a caret line under character pos with the message; 0.
int caret(const char* text, int pos, const char* message) {
  wrer("%s", text);
  // The "%*s" with an empty string prints pos blanks, so pos 3 puts three blanks before the caret.
  // Callers return the 0 directly as their own failure result.
  wroug(" Error> %*s^---%s", pos, "", message);
  return 0;
}

// These range tests know ASCII letters and digits only, do not depend on the locale and accept
// negative char values, which the cctype functions do not.
bool isSmDigit(char c) { return c >= '0' && c <= '9'; }
bool isSmUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isSmLower(char c) { return c >= 'a' && c <= 'z'; }
bool isSmLetter(char c) { return isSmUpper(c) || isSmLower(c); }

// Element of a one-letter symbol inside brackets, either case; -1 unknown.
int oneLetterElement(char c) {
  // Setting bit 0x20 folds upper case onto lower case, so "[N]" and "[n]" both give 7. Whether the
  // atom was written in lower case has to be read from the text itself.
  switch (c | 0x20) {
    case 'b': return 5;
    case 'c': return 6;
    case 'd': return 1;
    case 'f': return 9;
    case 'h': return 1;
    case 'i': return 53;
    case 'k': return 19;
    case 'n': return 7;
    case 'o': return 8;
    case 'p': return 15;
    case 's': return 16;
    case 'u': return 92;
    case 'v': return 23;
    case 'w': return 74;
    case 'y': return 39;
    default: return -1;
  }
}

// Element of an unbracketed symbol at p (width set), or -2 when unknown.
int plainElement(const char* p, int* width) {
  *width = 1;
  switch (*p) {
    case '*': return 0;
    // The any-atom must differ from the -2 of an unknown symbol, because fnsmtytr reports an error
    // for -2 alone and stores -1 as the element.
    case 'A': return -1;
    case 'B':
      if (p[1] == 'r') {
        *width = 2;
        return 35;
      }
      return 5;
    case 'b': return 5;
    case 'C':
      if (p[1] == 'l') {
        *width = 2;
        return 17;
      }
      return 6;
    case 'c': return 6;
    case 'F': return 9;
    case 'I': return 53;
    case 'N': case 'n': return 7;
    case 'O': case 'o': return 8;
    case 'P': case 'p': return 15;
    case 'S': case 's': return 16;
    default: return -2;
  }
}

// The element of a two-letter bracket symbol, or -1.
int twoLetterElement(const char* p) {
  // The first letter must be upper case, so a token such as "[se]" ends as an unknown element.
  if (!isSmUpper(p[0])) return -1;
  char symbol[3] = {p[0], p[1], 0};
  return fnMendel(symbol);
}

// Skips a chirality mark at p: "@", "@@", or "@" with a class of two
// letters and its digits.
int skipChirality(const char* p, int i) {
  if (p[i] != '@') return i;
  i++;
  // The "@@" form returns at once; a class such as "TH1" is looked for only after a single "@". No
  // class begins with H, so in "[C@H]" the H is left for the hydrogen count.
  if (p[i] == '@') return i + 1;
  static const char* const kClasses[] = {"TH", "AL", "SP", "TB", "OH"};
  for (const char* c : kClasses)
    if (p[i] == c[0] && p[i + 1] == c[1]) {
      i += 2;
      while (isSmDigit(p[i])) i++;
      break;
    }
  return i;
}

// Reads what follows a bracket symbol up to the "]": chirality, hydrogens
// (code -1 none, -1-n for n) and charge. The index of the "]", or -1 after
// the error was printed.
int bracketTail(const char* text, int i, int* charge, int* hcode) {
  // The order is fixed: chirality, then hydrogens, then charge. Anything out of this order, the
  // end of the text included, fails the "]" test below.
  i = skipChirality(text, i);
  *hcode = -1;
  if (text[i] == 'H') {
    i++;
    int n = 1;
    // One digit at most is taken. "H3" gives code -4 and a bare "H" gives -2, while "H0" gives -1,
    // the same as no H at all.
    if (isSmDigit(text[i])) n = text[i++] - '0';
    *hcode = -1 - n;
  }
  *charge = 0;
  if (text[i] == '-' || text[i] == '+') {
    int sign = text[i] == '-' ? -1 : 1;
    // A sign with a digit and repeated signs mean the same: "+2" and "++" both give 2. The digit
    // form takes a single digit, so "+12" stops at the 2 with an error.
    if (isSmDigit(text[i + 1])) {
      *charge = sign * (text[i + 1] - '0');
      i += 2;
    } else {
      while (text[i] == '-' || text[i] == '+') *charge += text[i++] == '-' ? -1 : 1;
    }
  }
  if (text[i] != ']') {
    caret(text, i, "unrecognized data within brackets");
    return -1;
  }
  return i;
}

// The ring number at text + i: a digit, or "%" with two digits (01-29,
// else -1); span gets the characters it takes.
int ringNumber(const char* text, int i, int* span) {
  if (text[i] != '%') {
    *span = 1;
    return text[i] - '0';
  }
  *span = 3;
  // The second digit is looked at only when the first is one, so a "%" at the end of the text
  // never reads past the terminating zero.
  if (!isSmDigit(text[i + 1]) || !isSmDigit(text[i + 2])) return -1;
  int r = 10 * (text[i + 1] - '0') + (text[i + 2] - '0');
  // The upper limit 29 keeps the result inside the 30 ring slots of bondSmiles. "%05" names the
  // same ring as "5"; ring 0 can be written only as the single digit.
  return r >= 1 && r <= 29 ? r : -1;
}

// Key bits of the k-th nitrogen, oxygen, phosphorus or sulphur.
void elementBit(char c, int counts[4], uint32_t* key) {
  int group;
  // Each group owns five neighbouring bits: n 0-4, o 5-9, p 10-14, s 15-19. The second oxygen sets
  // bit 5 * 1 + 1 = 6; a sixth one wraps round to bit 5, which is already set.
  switch (c | 0x20) {
    case 'n': group = 0; break;
    case 'o': group = 1; break;
    case 'p': group = 2; break;
    case 's': group = 3; break;
    default: return;
  }
  *key |= 1u << (5 * group + counts[group] % 5);
  counts[group]++;
}

// The one character of the matrix print for an element number.
char atomChar(int element) {
  static const char kChars[] =
      "*hHLBbcnofNNMASpsCAkCSTvCMFCNCZGGASBKRSyZNMTRRPACISSTiXCBLCPNPSEGTDHETYLHTwROIPAHTPBPARFRATPuNPACBCEFMNL";
  // The size of the array counts its terminating zero, hence the -1. The -1 that printMatrices
  // passes for an any-atom comes out as "?".
  if (element < 0 || element >= static_cast<int>(sizeof kChars) - 1) return '?';
  return kChars[element];
}

void printMatrices(int n, const unsigned char* elements, const unsigned char* m) {
  static const char kColumn[] = ".?123a****4*******";
  std::string row;
  for (int i = 0; i < n; i++) row += atomChar(elements[i] == SMILES_ANY_ATOM ? -1 : elements[i]);
  wrou("   %s   \n", row.c_str());
  for (int i = 0; i < n; i++) {
    std::string cols;
    for (int j = 0; j < n; j++) {
      // The sum separates "no bond" from "bond of type 0": 0 prints ".", 0 + 1 prints "?", a
      // single bond 1 + 1 prints "1" and an aromatic one 4 + 1 prints "a".
      int code = m[i * n + j] + m[n * n + i * n + j];
      cols += code < static_cast<int>(sizeof kColumn) - 1 ? kColumn[code] : '*';
    }
    wrou(" %c %s %c \n", row[i], cols.c_str(), row[i]);
  }
  wrou("   %s   \n", row.c_str());
}

// Resolves ")" at index i of the records: the nearest atom record before
// it whose depth is at most the depth after closing; -1 when none.
int branchPoint(const std::vector<S_SMILES_ATOM>& rec, int i) {
  // The record of ")" still holds the inner depth, so one less is the depth outside. In "C(C)O"
  // the ")" has depth 1, the inner C is passed over and character 0 is returned. The result is a
  // character index, not a record or atom number.
  int depth = rec[i + 1].depth - 1;
  for (int k = i; k >= 1; k--)
    if (rec[k].serial && rec[k].depth <= depth) return k - 1;
  return -1;
}

}  // namespace smilesmatrix_cpp

// A single scan that looks at tokens only. Closing every "(" and pairing the ring numbers are
// checked by bondSmiles, as are the element symbols. The two outputs are written only on success.
int maskSmiles(const char* text, int* count, uint32_t* key) {
  using namespace smilesmatrix_cpp;
  int atoms = 0, depth = 0, ringDigits = 0;
  int counts[4] = {0, 0, 0, 0};
  uint32_t k = 0;
  for (int i = 0; text[i];) {
    char c = text[i];
    if (c == '#') {
      k |= 1u << 22;
    } else if (c == '=') {
      k |= 1u << 21;
    } else if (c == ':') {
      k |= 1u << 20;
    } else if (c == '-' || c == '.' || c == '/' || c == '?' || c == '\\') {
    } else if (c == '(') {
      depth++;
    } else if (c == ')') {
      if (depth == 0) return caret(text, i, "unmatched ) in SMILES string");
      depth--;
    } else if (isSmDigit(c) || c == '%') {
      int span = 1;
      if (c == '%' && ringNumber(text, i, &span) < 0) return caret(text, i, "bad ring in SMILES string");
      // Two ring numbers share a bit, since a ring is written with an opening and a closing one:
      // the first two set bit 25, the next two bit 26. The eleventh starts again at bit 25.
      k |= 1u << (25 + (ringDigits % 10) / 2);
      ringDigits++;
      i += span;
      continue;
    } else if (isSmUpper(c) || c == '*') {
      // The second letter is stepped over here and the first at the end of the loop, so "Br" and
      // "Cl" count as one atom.
      if ((c == 'B' && text[i + 1] == 'r') || (c == 'C' && text[i + 1] == 'l'))
        i++;
      else if (c == 'N' || c == 'O' || c == 'P' || c == 'S')
        elementBit(c, counts, &k);
      atoms++;
    } else if (isSmLower(c)) {
      atoms++;
      k |= 1u << 20;
      elementBit(c, counts, &k);
    } else if (c == '[') {
      int j = i + 1;
      while (isSmDigit(text[j])) j++;
      if (!isSmLetter(text[j]) && text[j] != '*') return caret(text, j, "bad bracketed atom in SMILES string");
      // A two-letter symbol sets no element bit: the N of "[Na+]" is not counted as a nitrogen.
      if (isSmLower(text[j + 1])) {
        j += 2;
      } else {
        char e = text[j];
        if (e == 'N' || e == 'O' || e == 'P' || e == 'S') elementBit(e, counts, &k);
        if (isSmLower(e)) {
          k |= 1u << 20;
          elementBit(e, counts, &k);
        }
        j++;
      }
      j = skipChirality(text, j);
      // These hydrogens become atoms of their own in bondSmiles, so "[NH4+]" adds 4 here and 1 for
      // the nitrogen below, 5 in all.
      if (text[j] == 'H') atoms += isSmDigit(text[j + 1]) ? text[j + 1] - '0' : 1;
      // What stands between the hydrogens and the "]", such as a charge, is skipped without a
      // check.
      const char* close = std::strchr(text + j, ']');
      if (!close) return wrer("[892] missing ] in SMILES string");
      atoms++;
      i = static_cast<int>(close - text) + 1;
      continue;
    } else {
      return caret(text, i, "unrecognized token in SMILES-string");
    }
    i++;
  }
  *count = atoms;
  *key = k;
  return 1;
}

int fnsmtytr(const char* text, int pos, S_SMILES_ATOM* atom, int* width, int bracket) {
  using namespace smilesmatrix_cpp;
  const char* p = text + pos;
  atom->charge = 0;
  // Serial, depth and later are not touched here; they belong to the caller's passes.
  atom->hydrogens = -1;
  if (!bracket) {
    int e = plainElement(p, width);
    if (e == -2) return caret(text, pos, kNeedBrackets);
    atom->element = e;
    return 1;
  }
  int e;
  if (isSmLower(p[1])) {
    e = twoLetterElement(p);
    *width = 2;
  } else {
    e = *p == '*' ? 0 : oneLetterElement(*p);
    *width = 1;
  }
  if (e < 0) return caret(text, pos, "unknown chemical element");
  atom->element = e;
  // The width stays that of the symbol alone, so after a bracket atom the caller has to find the
  // "]" itself.
  return bracketTail(text, pos + *width, &atom->charge, &atom->hydrogens) >= 0;
}

int fnsmty(const char* text, int pos, S_SMILES_TYPE* atom, int* width, int bracket) {
  using namespace smilesmatrix_cpp;
  const char* p = text + pos;
  atom->charge = 0;
  atom->valence = 0;
  atom->aromatic = 0;
  *width = 1;
  // Only brackets allow a general two-letter symbol. Unbracketed "Cc" is an aliphatic C followed
  // by an aromatic c.
  if (bracket && isSmLower(p[1])) {
    if (twoLetterElement(p) < 0) return caret(text, pos, "unknown chemical element");
    *width = 2;
  } else if ((p[0] == 'B' && p[1] == 'r') || (p[0] == 'C' && p[1] == 'l')) {
    *width = 2;
  } else {
    switch (*p) {
      case 'C': case 'c': atom->valence = 6; break;
      case 'N': case 'n': case 'P': case 'p': atom->valence = 4; break;
      case 'O': case 'o': case 'S': case 's': atom->valence = 2; break;
      case '*': case 'F': case 'I': case 'X': case 'B': break;
      case 'H': case 'K': case 'U': case 'V': case 'W': case 'Y': case 'd':
        if (bracket) break;
        return caret(text, pos, kNeedBrackets);
      default:
        return caret(text, pos, bracket ? "unknown chemical element" : kNeedBrackets);
    }
    // strchr also matches a terminating zero, but that case has already returned through the
    // default branch above.
    if (std::strchr("cnpos", *p)) atom->aromatic = 1;
  }
  if (!bracket) return 1;
  int hcode = -1;
  if (bracketTail(text, pos + *width, &atom->charge, &hcode) < 0) return 0;
  // For a bracket atom the hydrogen code replaces the valence from the table: "[NH4+]" ends with
  // -5, not 4. Positive values therefore come from unbracketed atoms only.
  atom->valence = hcode;
  return 1;
}

// Works in passes over the text: parenthesis depths, then atoms and rings with the error checks,
// then the bonds. The last pass relies on the earlier ones and does not repeat their tests of ring
// numbers and brackets.
int bondSmiles(const char* text, int* n, unsigned char** elements, unsigned char** matrices) {
  using namespace smilesmatrix_cpp;
  const int len = static_cast<int>(std::strlen(text));
  if (len == 0) return wrer("[893] SMILES string is empty");
  std::vector<S_SMILES_ATOM> rec(static_cast<size_t>(len) + 1, S_SMILES_ATOM{0, 0, 0, 0, 0, 0});

  // Parenthesis depths.
  int depth = 0, deepest = 0;
  for (int i = 0; i < len; i++) {
    if (text[i] == '(') {
      depth++;
      if (depth > deepest) deepest = depth;
    } else if (text[i] == ')') {
      if (depth == 0) return caret(text, i, "unmatched ) in SMILES string");
      // A ")" is stored with the depth before closing, which branchPoint counts on. "C(O)N" gets
      // the depths 0 1 1 1 0.
      rec[i + 1].depth = depth--;
      continue;
    }
    rec[i + 1].depth = depth;
  }
  if (depth != 0) return wrer("[894] missing ) in SMILES string");

  // Atoms and ring slots.
  const bool debug = settingOn("l_bug");
  int slots[30], opened[30];
  for (int& s : slots) s = -1;
  int prev = -1, serial = 0;
  for (int i = 0; i < len;) {
    char c = text[i];
    if (c == '(') {
      if (prev < 0) return caret(text, i, "cannot branch from the very start of the SMILES string");
    } else if (c == ')') {
      prev = branchPoint(rec, i);
    } else if (isSmDigit(c) || c == '%') {
      int span = 1, r = ringNumber(text, i, &span);
      if (r < 0 || prev < 0) return caret(text, i, "bad ring in SMILES string");
      if (slots[r] < 0) {
        // The slot keeps the character index of the opening atom. The second use of the number
        // empties it again, so a text may reuse a number, as in "C1CC1C1CC1".
        slots[r] = prev;
        opened[r] = i;
      } else {
        if (debug) wrou(" >>> %s %s\n", text + slots[r], text + prev);
        slots[r] = -1;
      }
      i += span;
      continue;
    } else if (std::strchr("-/\\=#:?.", c)) {
    } else if (isSmLetter(c) || c == '*' || c == '[') {
      int at = i, width = 0;
      bool bracket = c == '[';
      if (bracket) {
        at++;
        while (isSmDigit(text[at])) at++;
        if (!isSmLetter(text[at]) && text[at] != '*')
          return caret(text, at, "bad bracketed atom in SMILES string");
      }
      S_SMILES_ATOM& a = rec[i + 1];
      int keepDepth = a.depth;
      if (!fnsmtytr(text, at, &a, &width, bracket)) return 0;
      a.depth = keepDepth;
      a.serial = ++serial;
      if (prev >= 0) rec[prev + 1].later++;
      prev = i;
      if (bracket) {
        const char* close = std::strchr(text + at, ']');
        if (!close) return wrer("[895] missing ] in SMILES string");
        i = static_cast<int>(close - text) + 1;
      } else {
        i = at + width;
      }
      continue;
    } else {
      return caret(text, i, "unrecognized token in SMILES-string");
    }
    i++;
  }
  for (int r = 0; r < 30; r++)
    if (slots[r] >= 0) return caret(text, opened[r], "ring is not closed");

  int total = 0;
  for (int i = 1; i <= len; i++) {
    S_SMILES_ATOM& a = rec[i];
    // Turns the reading code into a count, -4 into 3, and gives 0 to characters that start no
    // atom. The bond pass uses these counts to number the atoms.
    a.hydrogens = a.serial && a.hydrogens < -1 ? -1 - a.hydrogens : 0;
    if (a.serial) total += 1 + a.hydrogens;
  }
  if (total == 0) {
    wrer("[897] vek-absurd: no atoms in SMILES string");
    return wrer("[901] while traversing SMILES string \"%s\"", text);
  }
  const bool own = *n == 0;
  const int limit = own ? SMILES_MATRIX_MAX : *n;
  if (total > limit)
    return wrer("[898] SMILES string has %d atoms > %d (hard limit for bond matrix)", total, limit);
  if (own) {
    *elements = static_cast<unsigned char*>(bunew(static_cast<size_t>(total)));
    *matrices = static_cast<unsigned char*>(bunew(2 * static_cast<size_t>(total) * total));
    if (!*elements || !*matrices) return 0;
  }
  unsigned char* el = *elements;
  unsigned char* conn = *matrices;
  // Rows are total wide, not the capacity the caller passed in, so the matrices must be read with
  // the *n that comes back.
  unsigned char* type = conn + static_cast<size_t>(total) * total;
  std::memset(el, 0, static_cast<size_t>(total));
  std::memset(conn, 0, 2 * static_cast<size_t>(total) * total);
  auto bond = [&](int a, int b, int t) {
    // A ring number opened and closed on the same atom, as in "C11", makes no bond.
    if (a == b) return;
    conn[a * total + b] = conn[b * total + a] = 1;
    type[a * total + b] = type[b * total + a] = static_cast<unsigned char>(t);
  };

  // Bonds: each atom to the last atom of its level, rings, hydrogens.
  std::vector<int> stack(static_cast<size_t>(deepest) + 2, 0);
  std::vector<int> textAt(static_cast<size_t>(total), -1);  // character of atom k
  // pending is the type of the next bond: 0-4 as written, -2 for none written, -1 for no bond at
  // all, at the start and after ".". k, last and the stack count atoms of the matrices; cur and
  // lastAt are character indexes.
  int level = 0, k = 0, last = -1, lastAt = -1, cur = -1, pending = -1;
  bool branchOpened = false;
  for (int& s : slots) s = -1;
  int slotAt[30];
  for (int i = 0; i < len;) {
    char c = text[i];
    switch (c) {
      case '-': case '/': case '\\': if (pending != -1) pending = 1; break;
      case '=': if (pending != -1) pending = 2; break;
      case '#': if (pending != -1) pending = 3; break;
      case ':': if (pending != -1) pending = 4; break;
      case '?': if (pending != -1) pending = 0; break;
      case '.': pending = -1; break;
      case '(':
        // The new level starts from the atom it branches from, and the outer entry stays as it
        // was. In "CC(O)N" atom 1 is copied to level 1, O bonds to it, and after ")" N finds atom
        // 1 again at level 0.
        stack[level + 1] = stack[level];
        level++;
        branchOpened = true;
        break;
      case ')':
        if (--level < 0) return wrer("[901] while traversing SMILES string \"%s\"", text);
        cur = branchPoint(rec, i);
        break;
      default: {
        if (isSmDigit(c) || c == '%') {
          int span = 1, r = ringNumber(text, i, &span);
          if (slots[r] < 0) {
            slots[r] = last;
            slotAt[r] = lastAt;
          } else {
            // Aromatic when both ring ends are written in lower case.
            int t = pending;
            // A symbol before the closing number decides the type: "C1CCCCC=1" closes with a
            // double bond.
            if (t == -2) t = isSmLower(text[slotAt[r]]) && isSmLower(text[lastAt]) ? 4 : 1;
            if (t != -1) bond(slots[r], last, t);
            slots[r] = -1;
          }
          // Clears a symbol used for the ring, so that the next chain atom does not take it too.
          pending = -2;
          i += span;
          continue;
        }
        // An atom: rec[i + 1] holds it (the "[" of a bracket atom).
        const S_SMILES_ATOM& a = rec[i + 1];
        int at = i;
        if (c == '[') {
          at++;
          while (isSmDigit(text[at])) at++;
        }
        el[k] = static_cast<unsigned char>(a.element < 0 ? int{SMILES_ANY_ATOM} : a.element);
        textAt[k] = at;
        if (pending != -1) {
          int t = pending;
          // A written symbol wins over the letter case: "cc" gives type 4, "c-c" type 1.
          if (t == -2) t = cur >= 0 && isSmLower(text[at]) && isSmLower(text[textAt[stack[level]]]) ? 4 : 1;
          bond(stack[level], k, t);
        }
        if (branchOpened && cur >= 0) {
          const S_SMILES_ATOM& b = rec[cur + 1];
          if (b.later == 0 && b.hydrogens == 0) wrer("[900] bad lower SMILES atom %s", text + cur);
        }
        branchOpened = false;
        // Must follow the bond above, which still needs the previous atom of this level.
        stack[level] = k;
        if (debug)
          wrou(" NofBonds> %d @ %c%c (nh=%d nb=%d)\n", a.hydrogens + 1 + a.later, text[at],
               text[at + 1] ? text[at + 1] : ' ', a.hydrogens, a.later);
        for (int h = 1; h <= a.hydrogens; h++) {
          // Hydrogens take the numbers right after their atom: "[NH4+]" at k = 0 fills 1 to 4, and
          // the next atom becomes 5.
          el[k + h] = 1;
          bond(k, k + h, 1);
        }
        last = k;
        lastAt = at;
        cur = i;
        pending = -2;
        k += a.hydrogens + 1;
        if (c == '[') {
          // The "]" is sure to be found, since the atom pass stopped with an error for a bracket
          // without one.
          i = static_cast<int>(std::strchr(text + at, ']') - text) + 1;
        } else {
          int width = (c == 'B' && text[i + 1] == 'r') || (c == 'C' && text[i + 1] == 'l') ? 2 : 1;
          i += width;
        }
        continue;
      }
    }
    i++;
  }
  *n = total;
  if (own || debug) printMatrices(total, el, conn);
  return 1;
}
