// Names, word types and short texts of the interpreter: word-type names,
// store/type/keyword mapping, legal and unique names, residue codes and
// small helpers. Static result buffers are overwritten by the next call.
#include "engine/shell/interp/names.h"

#include <sys/times.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/strhelp.h"

namespace {

// Has to exceed VA_NAME_MAX by at least two, because legalName and legalSeqName may add an "s" and
// the closing zero to a name of full length.
enum { NAME_BUFFER = 128 };

// Indexed by the word type code, so the order is fixed and the last entry must be the one for
// WD_OPTION, the limit ic2name tests. From 6 to 41 a constant has an even code and its variable
// the odd code after it. The names are padded to ten characters.
const char* const typeNames[] = {
    "command   ", "arithWord ", "function  ", "alias     ", "macro     ",
    "Control   ", "IntConst  ", "integer   ", "RealConst ", "real      ",
    "StrConst  ", "string    ", "IntArrCon ", "iarray    ", "ReaArrCon ",
    "rarray    ", "StrArrCon ", "sarray    ", "LogConst  ", "logical   ",
    "MatrConst ", "matrix    ", "SeqConst  ", "sequence  ", "AlignCnst ",
    "alignment ", "ProfConst ", "profile   ", "MapConst  ", "map       ",
    "GrobConst ", "grob      ", "TableCon  ", "table     ", "PrefCnst  ",
    "preferenc ", "a_SelCons ", "aselectio ", "v_SelCons ", "vselectio ",
    "PtrArrCon ", "parray    ", "Unknown   ", "option    "};

// Plain ASCII ranges, so the result does not depend on the locale and bytes above 127 are never
// letters.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(char c) { return isAlpha(c) || isDigit(c); }

// Base and record size of the store of an odd variable type; false for
// any other type.
bool storeOf(int type, const char** base, size_t* size, int* count) {
// Each use becomes a case that fills the three outputs and returns. The record type must match the
// field, since its size is the stride for all index and address arithmetic in nu2pva and pva2nu.
#define VK_STORE(code, field, rec, n) \
  case code: *base = reinterpret_cast<const char*>(sh->field); \
    *size = sizeof(rec); *count = sh->n; return true;
  switch (type) {
    // Macros are the one even code accepted here; the constants' even codes have no store and fall
    // to the default.
    VK_STORE(4, macros, S_MACRO, nMacros)
    VK_STORE(7, vaii, S_VAII, nIntegers)
    VK_STORE(9, vadb, S_VADB, nReals)
    VK_STORE(11, vast, S_VAST, nStrings)
    VK_STORE(13, vaiiay, S_VAIIAY, nIarrays)
    VK_STORE(15, vadbay, S_VADBAY, nRarrays)
    VK_STORE(17, vastay, S_VASTAY, nSarrays)
    VK_STORE(19, valo, S_VALO, nLogicals)
    VK_STORE(21, vamt, S_VAMT, nMatrices)
    VK_STORE(23, vase, S_VASE, nSequences)
    VK_STORE(25, vaal, S_VAAL, nAlignments)
    VK_STORE(27, vapf, S_VAPF, nProfiles)
    VK_STORE(29, vamp, S_VAMP, nMaps)
    VK_STORE(31, vagrob, S_VAGROB, nGrobs)
    VK_STORE(33, vatb, S_VATB, nTables)
    VK_STORE(35, vapref, S_VAPREF, nPreferences)
    VK_STORE(37, vaslat, S_VASLAT, nAtomSelections)
    VK_STORE(39, vaslva, S_VASLVA, nVarSelections)
    VK_STORE(41, vaptay, S_VAPTAY, nParrays)
    default: return false;
  }
#undef VK_STORE
}

// The residue type of that name (at most 4 characters compared), or the
// unknown sentinel that ends the chain; null without a chain.
const S_RETY* residueByName(const char* name) {
  const S_RETY* r = sh ? sh->retys : nullptr;
  // The last record is returned whether or not its name matches, so callers get a usable type for
  // an unknown name. Names that differ only after the fourth character count as equal.
  for (; r; r = r->next)
    if (!r->next || std::strncmp(r->name, name, 4) == 0) return r;
  return nullptr;
}

}  // namespace

// A known type gives a constant text. Another number is written into the static buffer, padded on
// the right to three places: 50 gives "ERRORty50 ".
const char* ic2name(int type) {
  static char buffer[24];
  if (type >= 0 && type <= WD_OPTION) return typeNames[type];
  std::snprintf(buffer, sizeof buffer, "ERRORty%-3d", type);
  return buffer;
}

// The code is checked against the size of its own table before it is used. Options share the
// command names, and whatever has no name gives three spaces.
const char* iwd2name(const S_CMWD* word) {
  long c = word->code;
  switch (word->type) {
    case WD_COMMAND:
    case WD_OPTION:
      return (c >= 0 && c < VK_N_COMMANDS) ? commands_[c] : "   ";
    case WD_ARITH: return (c >= 0 && c < VK_N_ARITHMS) ? arithms_[c] : "   ";
    case WD_FUNCTION: return (c >= 0 && c < VK_N_FUNCTIONS) ? functions_[c] : "   ";
    case WD_CONTROL: return (c >= 0 && c < VK_N_CONTROLS) ? controls_[c] : "   ";
    case WD_ALIAS:
      return (sh && c >= 0 && c < sh->nAliases) ? sh->aliases[c].name : "   ";
    case WD_MACRO:
      return (sh && c >= 0 && c < sh->nMacros) ? sh->macros[c].name : "   ";
    default: return "   ";
  }
}

// The type is read from the letters before the first underscore, and the result is the even,
// constant code: "i_n" gives 6 and "seq_a" gives 22. A name with no underscore, or one at the very
// start, is unknown. *itemKind is written only for the prefixes P and h, so the caller should set
// it beforehand.
int na2ty(const char* name, int* itemKind) {
  const char* bar = std::strchr(name, '_');
  if (!bar) return WD_UNKNOWN;
  size_t n = bar - name;
  if (n == 1) {
    switch (name[0]) {
      case 'i': return 6;
      case 'r': return 8;
      case 's': return 10;
      case 'I': return 12;
      case 'R': return 14;
      case 'S': return 16;
      case 'l': return 18;
      case 'M': return 20;
      case 'm': return 28;
      case 'g': return 30;
      case 'T': return 32;
      case 'P': if (itemKind) *itemKind = 0; return 40;
      case 'h': if (itemKind) *itemKind = 24; return 40;
      default: return WD_UNKNOWN;
    }
  }
  // Two-letter prefixes are decided by the first letter alone, so "as_x" and "rs_x" both give 36.
  if (n == 2) {
    if (std::strchr("amor", name[0])) return 36;
    if (name[0] == 'v') return 38;
  } else if (n == 3) {
    // For three letters the first and the third can matter: "pre_x" gives 34, other prefixes
    // starting with p give 26, and "ali_x" gives 24.
    if (name[0] == 'p') return name[2] == 'e' ? 34 : 26;
    if (name[0] == 's') return 22;
    if (name[0] == 'a' && name[2] == 'i') return 24;
  }
  return WD_UNKNOWN;
}

// A constant and its variable map to the same command word. Types without a word, such as 26 and
// 27, give VK_N_COMMANDS, which is outside the range of valid words.
int ty2wd(int type) {
  switch (type) {
    case 6: case 7: return cm_integer;
    case 8: case 9: return cm_real;
    case 10: case 11: return cm_string;
    case 12: case 13: return cm_iarray;
    case 14: case 15: return cm_rarray;
    case 16: case 17: return cm_sarray;
    case 18: case 19: return cm_logical;
    case 20: case 21: return cm_matrix;
    case 22: case 23: return cm_sequence;
    case 24: case 25: return cm_alignment;
    case 28: case 29: return cm_map;
    case 30: case 31: return cm_grob;
    case 32: case 33: return cm_table;
    case 34: case 35: return cm_preference;
    case 36: case 37: return cm_object;
    case 40: case 41: return cm_parray;
    default: return VK_N_COMMANDS;
  }
}

// The index is tested only for being negative, so the caller must keep it below the store's count.
// A type without a store is reported; a negative index or a null store gives null silently.
void* nu2pva(int index, int type) {
  const char* base;
  size_t size;
  int count;
  if (!sh || !storeOf(type, &base, &size, &count)) {
    wrer("[2783] vek-absurd in nu2pva: var. #%d of type %d is not a variable", index, type);
    return nullptr;
  }
  if (index < 0 || !base) return nullptr;
  return const_cast<char*>(base + static_cast<size_t>(index) * size);
}

int pva2nu(const void* record, int type) {
  const char* base;
  size_t size;
  int count;
  const char* p = static_cast<const char*>(record);
  // The address is compared with the base before the remainder is taken, because the division is
  // unsigned and a negative difference would turn into a huge number. The 0 returned after the
  // error is also the index of the first record.
  if (!sh || !storeOf(type, &base, &size, &count) || !base || p < base ||
      (p - base) % size != 0) {
    wrer("[2782] vek-absurd in pva2nu");
    return 0;
  }
  return static_cast<int>((p - base) / size);
}

// Takes the first word of the text, cut at VA_NAME_MAX characters, and replaces what is not a
// letter, digit or dot: "my-name x" gives "my_name".
const char* legalName(const char* text) {
  static char buffer[NAME_BUFFER];
  while (*text == ' ') ++text;
  int n = 0;
  while (text[n] && text[n] != ' ' && n < VA_NAME_MAX) ++n;
  int i = 0;
  while (i < n && isDigit(text[i])) {
    buffer[i] = text[i];
    ++i;
  }
  // A name made of digits alone would read as a number, so an "s" is added: "123" gives "123s". An
  // empty text also ends here and gives "s".
  if (i == n) {
    buffer[i] = 's';
    buffer[i + 1] = 0;
    return buffer;
  }
  for (; i < n; ++i) buffer[i] = (isAlnum(text[i]) || text[i] == '.') ? text[i] : '_';
  buffer[n] = 0;
  // A leading "a_" or "v_", in either case, loses its underscore, so "a_x" becomes "aux".
  if (n > 1 && buffer[1] == '_' && std::strchr("aAvV", buffer[0])) buffer[1] = 'u';
  return buffer;
}

// Each run of other characters becomes one underscore, and such a run at the start is dropped:
// "--a  b--" gives "a_b_". room is the number of characters the caller wants to add later. A null
// text gives null.
const char* legalNameEx(const char* text, int room, const char* prefix) {
  static char buffer[NAME_BUFFER];
  if (!text) return nullptr;
  while (*text == ' ' || *text == '\t') ++text;
  int len = 0;
  // The prefix is used only for a text that starts with a digit, and it is copied as it stands,
  // without replacing characters.
  if (prefix && isDigit(*text)) {
    size_t lp = std::strlen(prefix);
    if (lp > 125) lp = 125;
    std::memcpy(buffer, prefix, lp);
    len = static_cast<int>(lp);
    room += len;
  }
  bool afterWord = false;
  // With room 100 and no prefix at most 26 characters are kept. The second limit protects the
  // buffer even when room is negative.
  for (const char* p = text; *p && len + room <= 125 && len < NAME_BUFFER - 1; ++p) {
    if (isAlnum(*p)) {
      buffer[len++] = *p;
      afterWord = true;
    } else if (afterWord) {
      buffer[len++] = '_';
      afterWord = false;
    }
  }
  buffer[len] = 0;
  return buffer;
}

// Reads at most n characters of text. *given tells whether the name had to change: it is then the
// caller's own text pointer, not a copy, and otherwise null.
const char* legalSeqName(const char* text, int n, const char** given) {
  static char buffer[NAME_BUFFER];
  const char* original = text;
  bool changed = false;
  // The "lcl|" mark is not part of the name, and n shrinks with it: "lcl|12" with n 6 leaves "12",
  // which then becomes "12s".
  if (std::strncmp(text, "lcl|", 4) == 0) {
    text += 4;
    n -= 4;
    changed = true;
  }
  int len = 0;
  while (len < n && text[len]) ++len;
  if (len > VA_NAME_MAX) {
    len = VA_NAME_MAX;
    changed = true;
  }
  int digits = 0;
  while (digits < len && isDigit(text[digits])) ++digits;
  // An empty name passes this test too and becomes "s".
  if (digits == len) {
    std::memcpy(buffer, text, len);
    buffer[len] = 's';
    buffer[len + 1] = 0;
    changed = true;
  } else {
    for (int i = 0; i < len; ++i) {
      char c = text[i];
      if (!isAlnum(c) && c != '_') {
        c = '_';
        changed = true;
      }
      buffer[i] = c;
    }
    buffer[len] = 0;
  }
  if (given) *given = changed ? original : nullptr;
  return buffer;
}

// Uses the highest number in use plus one and does not fill gaps: T_1 and T_7 give "T_8". With no
// such table the result is "T_1". A name like "T_7b" counts as 7, since the conversion stops at
// the first other character.
const char* s_uqtbna() {
  static char buffer[32];
  long highest = 0;
  for (int i = 0; sh && i < sh->nTables; ++i) {
    const char* name = sh->vatb[i].name;
    if (std::strncmp(name, "T_", 2) != 0 || !isDigit(name[2])) continue;
    long v = std::strtol(name + 2, nullptr, 10);
    if (v > highest) highest = v;
  }
  if (highest >= 2147483647L) highest = 2147483646L;  // keeps the name finite
  std::snprintf(buffer, sizeof buffer, "T_%ld", highest + 1);
  return buffer;
}

// Returns a full "table.column" name that is not among names. Only the part of proposed after its
// first dot is used, and a "%" becomes "p", so "%id" for table T gives "T.pid".
const char* s_uqtbelna(const char* table, const char* proposed,
                       const char* const* names, int count) {
  static char buffer[2 * NAME_BUFFER + 8];
  const char* dot = std::strchr(proposed, '.');
  const char* p = dot ? dot + 1 : proposed;
  while (*p && !isAlnum(*p) && *p != '%') ++p;
  int lt = static_cast<int>(std::strlen(table));
  // Table name, dot and column name together stay within 125 characters. A table name that leaves
  // no room makes the cleaned name empty, and a letter name is used instead.
  int limit = 124 - lt;
  if (limit < 0) limit = 0;
  if (lt > NAME_BUFFER) lt = NAME_BUFFER;
  char clean[NAME_BUFFER];
  int lc = 0;
  for (; *p && lc < limit && lc < NAME_BUFFER - 1; ++p)
    clean[lc++] = *p == '%' ? 'p' : (isAlnum(*p) ? *p : '_');
  clean[lc] = 0;
  auto taken = [&](const char* candidate) {
    for (int i = 0; i < count; ++i)
      if (names[i] && std::strcmp(names[i], candidate) == 0) return true;
    return false;
  };
  std::snprintf(buffer, sizeof buffer, "%.*s.%s", lt, table, clean);
  if (lc && !taken(buffer)) return buffer;
  // Starts at the letter for the next column: with T.A, T.B and T.C present, a proposed "A" is
  // taken, and k = 3 gives "T.D". The loop ends because s_tbelna returns an empty text after 675,
  // so callers must be ready for an empty result.
  for (int k = count < 0 ? 0 : count;; ++k) {
    const char* letters = s_tbelna(k);
    if (!letters[0]) return letters;  // no letter names left
    std::snprintf(buffer, sizeof buffer, "%.*s.%s", lt, table, letters);
    if (!taken(buffer)) return buffer;
  }
}

// Column letters as in a spreadsheet: 0 is "A", 25 is "Z", 26 is "AA" and 675 is "YZ". Too large a
// number is reported, a negative one is not; both give an empty text.
const char* s_tbelna(int k) {
  static char buffer[3];
  if (k < 0 || k > 675) {
    if (k > 675) wrer("too many columns: %d", k);
    buffer[0] = 0;
  } else if (k < 26) {
    buffer[0] = static_cast<char>('A' + k);
    buffer[1] = 0;
  } else {
    buffer[0] = static_cast<char>(k / 26 + 64);
    buffer[1] = static_cast<char>(k % 26 + 65);
    buffer[2] = 0;
  }
  return buffer;
}

// Compares with the column's full stored name, table part and dot included. Empty column places
// are skipped.
int ixtbcl(const S_VATB* table, const char* column) {
  for (int i = 0; i < table->nCol; ++i) {
    const S_VAANY* c = static_cast<const S_VAANY*>(table->tb[i]);
    if (c && std::strcmp(c->name, column) == 0) return i;
  }
  return -1;
}

// dest needs room for n + 3 bytes, also when it is the same buffer as text, since the dots can
// make the result longer than the original: "abcd" with n = 3 gives "abc..".
char* s_trim(char* dest, const char* text, int n) {
  size_t len = std::strlen(text);
  if (n < 0) n = 0;
  if (len <= static_cast<size_t>(n)) {
    std::memmove(dest, text, len + 1);
  } else {
    std::memmove(dest, text, n);
    std::memcpy(dest + n, "..", 3);
  }
  return dest;
}

// Points at the last character, or at the closing zero when the text is empty.
const char* s_end(const char* text) {
  size_t len = std::strlen(text);
  return len ? text + len - 1 : text;
}

const char* tr123(char code) {
  static char buffer[8];
  if (code == 'X') return "unk";
  buffer[0] = 0;
  for (const S_RETY* r = sh ? sh->retys : nullptr; r; r = r->next) {
    if (r->code == code) {
      // The precision limits the copy to four characters, so the name need not end in a zero.
      std::snprintf(buffer, sizeof buffer, "%.4s", r->name);
      break;
    }
  }
  return buffer;
}

char tr321(const char* name) { return tr321ty(name, nullptr); }

char tr321ty(const char* name, int* kind) {
  // A single letter is taken as a one-letter code of class 2, nucleotides, and is only put in
  // upper case, without a look at the residue types.
  if (name[0] && !name[1] && isAlpha(name[0])) {
    if (kind) *kind = 2;
    return name[0] >= 'a' ? static_cast<char>(name[0] - 32) : name[0];
  }
  const S_RETY* r = residueByName(name);
  // An unmatched name takes the class and code of the record that ends the chain; the constants
  // serve only when there is no chain.
  if (kind) *kind = r ? r->classIndex : RETY_UNKNOWN_CLASS;
  return r ? r->code : 'X';
}

// The number comes from the leading digits and the insertion code from a letter at the very end:
// "123A" gives 123 and 'A', "12" gives 12 and a space. Without leading digits the number is 0.
int splitrenu(const char* text, int* number, char* insertion) {
  long v = 0;
  const char* p = text;
  while (isDigit(*p)) {
    // Once the value has nine digits, further ones are skipped but still read past: "1234567890"
    // gives 123456789, which fits an int.
    if (v < 100000000L) v = v * 10 + (*p - '0');  // bounded: no overflow
    ++p;
  }
  *number = static_cast<int>(v);
  size_t len = std::strlen(text);
  *insertion = (len && isAlpha(text[len - 1])) ? text[len - 1] : ' ';
  return 1;
}

// The index of value in a series that starts at origin and grows by step: with origin 10, step 5
// and count 4, 20 gives 2 and 22 gives -1. The difference is taken in long long so that it cannot
// overflow, and testing step first keeps the remainder from dividing by zero.
int ixcmar(int value, int origin, int count, int step) {
  long long d = static_cast<long long>(value) - origin;
  if (step <= 0 || d < 0 || d > static_cast<long long>(count) * step || d % step) return -1;
  return static_cast<int>(d / step);
}

// Elapsed real time in seconds, from the return value of times and not from the processor times in
// t. Its starting point is arbitrary, so only differences between two calls have a meaning.
double ptime() {
  struct tms t;
  return static_cast<double>(times(&t)) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
