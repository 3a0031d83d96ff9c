// Items of the residue field of a selection text: sequence patterns,
// residue numbers and ranges with insertion codes, sequence positions,
// letter keywords (classes, display, secondary structure, terminal groups,
// own types, pieces), barcodes, consensus characters of a linked
// alignment, sequence sites and name patterns.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/objects/model/barcode.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/sequence/align/alitext.h"
#include "engine/sequence/analysis/seqfnroutines.h"  // rebynum
#include "engine/objects/model/selparse.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/wildcard.h"

namespace selresidue {

// The kind that selPrepareResidue stores in an item picks the branch taken later. Kinds that can
// be decided from one residue go through selTestResidue; sequence patterns, positions, barcodes,
// consensus, sites and pieces need a walk of their own in selApplyResidue. A new kind needs a case
// in one of the two, because their defaults match nothing and mark nothing.
enum {
  RS_NAME, RS_NUMBER, RS_RANGE, RS_OPEN, RS_SEQPATTERN, RS_POSITION, RS_CLASS_A, RS_BARCODE, RS_CONSENSUS,
  RS_D, RS_DD, RS_DR, RS_DL, RS_DX, RS_SITE, RS_L, RS_R, RS_PIECE, RS_SS, RS_T, RS_U, RS_NOTHING
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int classOf(const S_RE* re) { return re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

// A residue number with an optional insertion letter ("10", "-3", "10A",
// "5'"); true when the text is exactly that.
bool residueNumber(const char* t, long* number, char* ins) {
  const char* s = t;
  if (*s == '-') s++;
  // Checked before strtol, which would also accept leading blanks or a plus sign and would return
  // 0 for text without digits.
  if (!isDigit(*s)) return false;
  char* end = nullptr;
  *number = std::strtol(t, &end, 10);
  // Residue numbers are 16-bit: a larger text number keeps its order and
  // matches nothing, and cannot overflow the range keys.
  const long limit = 1L << 20;
  // "3000000" becomes 1048576 here, and a value that strtol has already saturated is brought down
  // to the same limit.
  if (*number > limit) *number = limit;
  if (*number < -limit) *number = -limit;
  *ins = ' ';
  // At most one character may follow the digits: "10A" gives 10 and 'A', while "10AB" leaves the B
  // and is refused. A blank stands for no insertion letter, which is what the test for RS_NUMBER
  // compares with.
  if (std::isalpha(static_cast<unsigned char>(*end)) || *end == '\'') *ins = *end++;
  return *end == 0;
}

// "N" followed by digits only.
bool positionText(const char* t, long* n) {
  // The number counts only when the result is true: "N5A" stores 5 and still returns false.
  if (t[0] != 'N' || !isDigit(t[1])) return false;
  char* end = nullptr;
  *n = std::strtol(t + 1, &end, 10);
  return *end == 0;
}

// A leading "^" and the character after it are skipped.
char* skipCaret(char* t) {
  // A lone "^" moves by one character only, so the result never points past the terminator.
  if (t[0] == '^') return t[1] ? t + 2 : t + 1;
  return t;
}

bool warnOn() { return settingOn("l_warn"); }

int variableType(const char* name) {
  int index = 0;
  return fnimna(name, &index);
}

// Never returns null: a variable that is missing, of another type or without a value gives the
// fallback. The pointer is the variable's own text, not a copy.
const char* sessionString(const char* name) {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue(name, &type));
  return type == WD_STRING && s && s->vu ? s->vu : "";
}

// Walks the marked molecules of marked objects.
template <class Visit>
void eachMarkedMolecule(const S_SELPARSE& p, Visit visit) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // Object and molecule bits must already be set when an item is applied, since an unmarked
    // object hides all its molecules. The visitor has no way to stop the walk; one that fails has
    // to remember it and return early.
    if (!(ob->selMask & p.bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->selMask & p.bit) visit(ob, ml);
  }
}

// The residue at sequence position pos (from 1) of the molecule.
S_RE* atSequencePosition(S_ML* ml, int pos) { return rebynum(ml, pos - 1); }

// ---- sequence patterns

int prepareSequencePattern(S_SELPARSE& p, S_SELITEM& it) {
  // Rewrites the item in place, opening quote included. With "AC-D" in quotes, the closing quote
  // becomes '*', then the shift to the left drops the opening quote and the dash, leaving ACD*.
  char* t = it.text;
  size_t n = std::strlen(t);
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one.
  if (n < 2 || t[n - 1] != '"') {
    wrer("[3144] bad a_/\"sequencePattern\": field=|%s|", t);
    // A comma expression: p.code becomes -1 and the function returns 0.
    return p.code = -1, 0;
  }
  t[n - 1] = '*';
  char* w = t;
  for (char* r = t + 1; *r; r++)
    if (*r != '-' && !std::isspace(static_cast<unsigned char>(*r))) *w++ = *r;
  *w = 0;
  if (settingOn("l_bug")) wrou(" ~~> sequencePattern=|%s|\n", t);
  it.kind = RS_SEQPATTERN;
  return 1;
}

int applySequencePattern(S_SELPARSE& p, S_SELITEM& it) {
  int failed = 0;
  eachMarkedMolecule(p, [&](S_OB*, S_ML* ml) {
    if (failed) return;
    int span = pn_len(it.text);
    if (span < 0) {
      wrer("[3145] bad a_/\"sequencePattern\": field=|%s|", it.text);
      failed = 1;
      return;
    }
    int nRes = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) nRes++;
    // Molecules with fewer than two residues are passed over, even for a pattern of one letter.
    if (nRes < 2) return;
    char* seq = bsnew(static_cast<size_t>(nRes) + 1);
    if (!seq) return;
    fill_mlse(ml, seq);
    int counter = 0, k = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      // Residues outside the sequence have no letter in seq, so they must not advance k or use up
      // the counter; they also stay unmarked inside a match.
      if (!isSequenceResidue(re)) continue;
      // Every position is tried, and a new match restarts the counter, so overlapping matches
      // merge: a span of 3 matching at residues 1 and 3 marks 1 to 5.
      if (pn_ci_match(it.text, seq + k)) counter = span;
      k++;
      if (counter > 0) {
        re->selMask |= p.bit;
        counter--;
      }
    }
  });
  if (failed) p.code = -1;
  return !failed;
}

// ---- sites

bool siteTaken(const S_SWFT* site, const char* text, bool quoted) {
  size_t n = std::strlen(text);
  size_t keyLength = std::strlen(site->key);
  // The text has to begin with the site's key. An empty key is excluded because a comparison of
  // zero characters would accept every site.
  if (quoted && n >= 4 && text[n - 1] == '"' && keyLength && !std::strncmp(text, site->key, keyLength)) return true;
  if (n >= 3 && text[n - 2] == '*' && site->de &&
      !std::strncmp(site->de, text, n - 3))
    return true;
  if ((site->ftclass & 0x0f) && site->kind && std::strchr(text, site->kind)) return true;
  // The bits above the low four are compared as a digit: ftclass 0x23 gives '2', so a text
  // containing 2 takes the site.
  char digit = static_cast<char>('0' + (site->ftclass >> 4));
  return std::strchr(text, digit) != nullptr;
}

void markSite(S_ML* ml, const S_SWFT* site, uint32_t bit) {
  auto mark = [&](int pos) {
    // A position with no residue in the molecule is ignored.
    if (S_RE* re = atSequencePosition(ml, pos)) re->selMask |= bit;
  };
  // A site with no points marks the whole stretch from..to, both ends included, unless its kind is
  // s, t or e; those mark just the two ends. The test for a nonzero kind is needed because strchr
  // would find a zero in the string's terminator.
  if (sitePoints(site) == 1 || site->from == site->to) {
    mark(site->from);
  } else if (sitePoints(site) == 0 && !(site->kind && std::strchr("ste", site->kind))) {
    for (int pos = site->from; pos <= site->to; pos++) mark(pos);
  } else {
    mark(site->from);
    mark(site->to);
    if (sitePoints(site) > 2) mark(site->pos3);
    if (sitePoints(site) > 3) mark(site->pos4);
  }
}

int applySites(S_SELPARSE& p, S_SELITEM& it) {
  const char* t = it.text + 1;
  // The quote test comes before the fallback for a bare F, so text taken from SITE.defSelect is
  // handled as unquoted.
  bool quoted = *t == '"';
  if (quoted) t++;
  else if (!*t) t = sessionString("SITE.defSelect");
  eachMarkedMolecule(p, [&](S_OB*, S_ML* ml) {
    for (const S_SWFT* site = ml->sites; site; site = site->next)
      if (siteTaken(site, t, quoted)) markSite(ml, site, p.bit);
  });
  return 1;
}

// ---- pieces of internal-coordinate molecules

int applyPieces(S_SELPARSE& p, S_SELITEM& it) {
  eachMarkedMolecule(p, [&](S_OB* ob, S_ML* ml) {
    if (ob->type != 0) return;
    long piece = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      S_AT* first = residueAtoms(re);
      // A residue whose first atom is "vt1" opens the next piece, and counting restarts in each
      // molecule. With such residues at 1, 5 and 9, piece 2 is residues 5 to 8; residues ahead of
      // the first one belong to piece 0.
      if (first && !std::strcmp(first->name, "vt1")) piece++;
      if (piece >= it.n1 && piece <= it.n2) re->selMask |= p.bit;
    }
  });
  return 1;
}

// ---- barcodes

int applyBarcode(S_SELPARSE& p, S_SELITEM& it) {
  char** fragments = nullptr;
  int* gaps = nullptr;
  int count = 0, total = 0, mismatches = -1;
  // Text that does not parse as a barcode marks nothing but is not an error: p.code is left alone.
  if (!parse_barcode_residues(it.text + 1, &fragments, &gaps, &count, &total, &mismatches) || count < 1) return 1;
  // B and Q items differ only in this flag.
  uint32_t flags = it.text[0] == 'B' ? static_cast<uint32_t>(BARCODE_RESIDUE_NUMBERS) : 0u;
  eachMarkedMolecule(p, [&](S_OB*, S_ML* ml) {
    select_barcode_residues(ml, fragments, gaps, count, total, mismatches, p.bit, flags);
  });
  return 1;
}

// ---- consensus characters of a linked alignment

// The consensus characters that the item's letters ask for; "X" any upper
// case letter (*anyUpper).
void wantedConsensus(const char* letters, char* wanted, bool* anyUpper) {
  // The two strings are paired by index and must keep the same length and order. Letters "hAg" ask
  // for '#', 'A' and a blank; a character that is neither upper case nor listed here is dropped.
  static const char from[] = "hsponagx";
  static const char to[] = "#^~+-% .";
  *anyUpper = false;
  char* w = wanted;
  for (const char* c = letters; *c; c++) {
    // Must precede the upper-case test, which would otherwise take X as a literal consensus
    // letter.
    if (*c == 'X') {
      *anyUpper = true;
    } else if (std::isupper(static_cast<unsigned char>(*c))) {
      *w++ = *c;
    } else if (const char* k = std::strchr(from, *c)) {
      *w++ = to[k - from];
    }
  }
  *w = 0;
}

void consensusOfMolecule(S_SELPARSE& p, S_ML* ml, const char* wanted, bool anyUpper) {
  S_VAAL* ali = ml->ali;
  if (!ml->seq) {
    wrer("[3151] vek-absurd: molecule is linked to alignment %s, but not to sequence!", ali->name);
    return;
  }
  int k = 0;
  while (k < ali->nseq && (!ali->se || ali->se[k] != ml->seq)) k++;
  // The row k of the molecule's sequence is needed below to tell which columns hold its residues.
  if (ali->nseq < 1 || k == ali->nseq) {
    wrer("[3152] vek-absurd: sequence not in the alignment");
    return;
  }
  char* line = bsnew(static_cast<size_t>(ali->length) + 1);
  if (!line || !trseal(0, ali, line, -1, 0, ali->length + 1, 1, ali->length + 1)) {
    wrer("[3153] out of buffer space");
    return;
  }
  S_RE* re = ml->firstRes;
  int count = 0;
  for (int col = 0; col < ali->length; col++) {
    // The entry is the residue's index in the sequence, negative at a gap. A row of 0, -1, 1 gives
    // the first residue column 0 and the second column 2.
    int index = ali->al && ali->al[k] ? ali->al[k][col] : -1;
    if (index < 0) continue;
    while (re && !isSequenceResidue(re)) re = re->next;
    if (!re) {
      wrer("[3155] bad linked alignment %s at end of a_%s.%s/*", ali->name, ml->ob ? ml->ob->name : "", ml->name);
      return;
    }
    // Indices must run 0, 1, 2 without a break, or columns and residues would no longer
    // correspond. The walk stops here, but residues marked before this point stay marked.
    if (index != count) {
      wrer("[3154] bad linked alignment %s [%d,%d]", ali->name, k + 1, col + 1);
      return;
    }
    // A zero character is tested for first, since strchr would find it at the end of wanted.
    char c = line[col];
    if ((c && std::strchr(wanted, c)) || (anyUpper && std::isupper(static_cast<unsigned char>(c))))
      re->selMask |= p.bit;
    count++;
    re = re->next;
  }
  while (re && !isSequenceResidue(re)) re = re->next;
  // Sequence residues left after the last column are reported; the marks already made are kept.
  if (re)
    wrer("[3156] bad linked alignment %s : a_%s.%s/%s and more", ali->name, ml->ob ? ml->ob->name : "", ml->name,
         renu(re));
}

int applyConsensus(S_SELPARSE& p, S_SELITEM& it) {
  char wanted[256];
  bool anyUpper = false;
  char letters[256];
  // Cut to 255 characters so that wanted, which has the same size and receives at most one
  // character per letter, cannot overflow.
  std::strncpy(letters, it.text + 1, sizeof letters - 1);
  letters[sizeof letters - 1] = 0;
  wantedConsensus(letters, wanted, &anyUpper);
  eachMarkedMolecule(p, [&](S_OB*, S_ML* ml) {
    if (ml->ali) consensusOfMolecule(p, ml, wanted, anyUpper);
  });
  return 1;
}

// ---- positions over the whole tree

int applyPositions(S_SELPARSE& p, S_SELITEM& it) {
  long pos = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        // Counted before the masks are tested, so a position does not depend on what is marked:
        // with two molecules of 10 residues, N12 is the second residue of the second one.
        pos++;
        if (pos >= it.n1 && pos <= it.n2 && (ob->selMask & p.bit) && (ml->selMask & p.bit)) re->selMask |= p.bit;
      }
  return 1;
}

// ---- letter keywords

bool ownType(const S_RE* re) {
  // Types are compared by address; a different type object with the same contents does not count.
  for (const S_RETY* t = re->ml ? re->ml->ownTypes : nullptr; t; t = t->next)
    if (t == re->rety) return true;
  return false;
}

// Looks at bits 0 to 19 of the atom's first display word, leaving out bit 15. The atom chain runs
// on into the next residue, so the loop ends where a->re changes.
bool displayedAtoms(const S_RE* re) {
  for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
    if (a->dsw[0] & 0xf7fffu) return true;
  return false;
}

// Classifies an item that starts with an upper-case letter or a
// backslash; false when it is a plain name.
bool keyword(S_SELITEM& it) {
  // Longer words mostly fall through to a plain name, but F claims any text that begins with it,
  // and B, C and Q claim any text longer than the letter itself. Such names need the backslash.
  const char* t = it.text;
  switch (t[0]) {
    case 'A': if (!t[1]) return it.kind = RS_CLASS_A, true; break;
    case 'B': case 'Q': if (t[1]) return it.kind = RS_BARCODE, true; break;
    case 'C': if (t[1]) return it.kind = RS_CONSENSUS, true; break;
    case 'D':
      if (!t[1]) return it.kind = RS_D, true;
      if (!t[2] && t[1] == 'D') return it.kind = RS_DD, true;
      if (!t[2] && t[1] == 'R') return it.kind = RS_DR, true;
      if (!t[2] && t[1] == 'L') return it.kind = RS_DL, true;
      if (!t[2] && t[1] == 'x') return it.kind = RS_DX, true;
      break;
    case 'F': return it.kind = RS_SITE, true;
    case 'L': if (!t[1]) return it.kind = RS_L, true; break;
    case 'R': if (!t[1]) return it.kind = RS_R, true; break;
    case 'P':
      if (selNumbers(t + 1, &it.n1, &it.n2)) return it.kind = RS_PIECE, true;
      break;
    case 'S':
      // Every letter after the S has to be in the set: "SHE" is a secondary-structure item, while
      // "SER" stops at R and stays a name.
      if (t[1] && t[std::strspn(t + 1, "_EHBGIC") + 1] == 0) return it.kind = RS_SS, true;
      break;
    case 'T': return it.kind = RS_T, true;
    case 'U': if (!t[1]) return it.kind = RS_U, true; break;
    // Forces a name: "\A" matches residues called A instead of selecting the class.
    case '\\':
      it.kind = RS_NAME;
      it.pattern = t + 1;
      it.exact = !selHasWildcard(it.pattern);
      return true;
  }
  return false;
}

void asName(S_SELITEM& it, const char* t) {
  it.kind = RS_NAME;
  it.pattern = t;
  it.exact = !selHasWildcard(t);
}

}  // namespace selresidue

using namespace selresidue;

int selPrepareResidue(S_SELPARSE& p, S_SELITEM& it) {
  it.predicate = true;
  if (warnOn() && variableType(it.text) == WD_STRING)
    wrwarn(" Warning> obsolete use of string shell-variable name without leading $ in selections, dollar "
           "substitution instead\n");
  // The order of the tests decides the meaning: quoted pattern, sequence position, number or
  // range, letter keyword, and finally name. An item counts as a predicate unless a branch clears
  // the flag.
  if (it.text[0] == '"') {
    it.predicate = false;
    return prepareSequencePattern(p, it);
  }
  char* t = skipCaret(it.text);
  it.text = t;
  // P items are not split, because selNumbers has to see their whole text, colon included.
  char* second = t[0] == 'P' ? nullptr : std::strchr(t, ':');
  if (second) {
    *second++ = 0;
    second = skipCaret(second);
  }
  long a = 0, b = 0;
  char insA = ' ', insB = ' ';
  bool firstPosition = positionText(t, &a);
  // Both ends must be positions or neither: N5:N9 is accepted, 5:N9 and N5:9 are errors.
  if (second && second[0] == 'N' && isDigit(second[1])) {
    if (!firstPosition) {
      wrer("[3147] wrong residue range \"???:N??\"");
      return p.code = -1, 0;
    }
    if (!positionText(second, &b)) {
      wrer("[3148] wrong residue range \"N??:N??\"");
      return p.code = -1, 0;
    }
  } else if (firstPosition && second) {
    wrer("[3149] wrong residue range \"N??:???\"");
    return p.code = -1, 0;
  }
  if (firstPosition) {
    it.kind = RS_POSITION;
    it.predicate = false;
    it.n1 = a;
    it.n2 = second ? b : a;
    return 1;
  }
  if (residueNumber(t, &a, &insA)) {
    // A single number is kept as number plus insertion letter. A range replaces n1 with a
    // residueKey, the form selTestResidue builds for each residue, so the two kinds must not be
    // compared alike.
    it.n1 = a;
    it.ins = insA;
    if (!second) {
      it.kind = RS_NUMBER;
    } else if (residueNumber(second, &b, &insB)) {
      it.kind = RS_RANGE;
      it.n1 = residueKey(a, insA);
      it.n2 = residueKey(b, insB);
    } else {
      it.kind = RS_OPEN;  // an open range marks nothing by range
    }
    return 1;
  }
  if (second) second[-1] = ':';  // not a number: the whole item is the text
  if (warnOn() && variableType(t) == WD_INTEGER)
    wrwarn(" Warning> obsolete use of integer shell-variable name without leading $ in selections, use dollar "
           "substitution instead\n");
  if (keyword(it)) {
    switch (it.kind) {
      case RS_BARCODE: case RS_CONSENSUS: case RS_SITE: case RS_PIECE: it.predicate = false; break;
      case RS_T:
        // The pattern keeps the T, so that a longer item can still match as a residue name.
        it.pattern = t;
        it.exact = !selHasWildcard(t);
        break;
    }
    return 1;
  }
  asName(it, t);
  return 1;
}

bool selTestResidue(const S_SELPARSE&, const S_SELITEM& it, S_RE* re) {
  switch (it.kind) {
    case RS_NAME: return selNameMatch(it, re->name);
    // A residue may store no insertion code as zero, whereas the item has a blank; both are
    // treated as equal.
    case RS_NUMBER: return re->number == it.n1 && (re->ins ? re->ins : ' ') == it.ins;
    case RS_RANGE: {
      long key = residueKey(re->number, re->ins);
      return key >= it.n1 && key <= it.n2;
    }
    case RS_CLASS_A: return classOf(re) == 0;
    case RS_D: return re->dsw[0] != 0;
    // Satisfied by the residue's own bits 16 to 19 or by a displayed atom.
    case RS_DD: return (re->dsw[0] & 0xf0000u) || displayedAtoms(re);
    case RS_DR: return re->dsw[0] & (1u << 17);
    case RS_DL: return re->dsw[0] & (1u << 16);
    case RS_DX: return re->values[3] != 0;
    case RS_L: return re->values[5] & 2;
    case RS_R: return re->values[5] & 4;
    // The check for a nonzero ss keeps strchr from matching the terminator.
    case RS_SS: return re->ss && std::strchr(it.text + 1, re->ss);
    case RS_T: {
      int k = classOf(re);
      // These classes are accepted whatever follows the T; otherwise a bare T takes the molecule's
      // own types and longer text is matched as a name.
      if (k >= 5 && k <= 8) return true;
      if (!it.text[1]) return ownType(re);
      return selNameMatch(it, re->name);
    }
    case RS_U: return ownType(re);
    default: return false;
  }
}

int selApplyResidue(S_SELPARSE& p, S_SELITEM& it) {
  // Predicate kinds reach the default and succeed without marking, as their work is done in
  // selTestResidue.
  switch (it.kind) {
    case RS_SEQPATTERN: return applySequencePattern(p, it);
    case RS_POSITION: return applyPositions(p, it);
    case RS_BARCODE: return applyBarcode(p, it);
    case RS_CONSENSUS: return applyConsensus(p, it);
    case RS_SITE: return applySites(p, it);
    case RS_PIECE: return applyPieces(p, it);
    default: return 1;
  }
}
