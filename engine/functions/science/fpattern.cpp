// The built-in functions Pattern and Site. Pattern turns a consensus text
// or an alignment into a sequence pattern, converts a pattern to PROSITE
// notation or to its residue letters, and writes the residue barcode of a
// selection. Site numbers the sites of molecules whose key matches a
// pattern, gives a sequence's feature annotation and the numbers of its
// sites that satisfy an expression.
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/consensus.h"  // consensusChar
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/wildcard.h"  // pn_new_match

namespace fpattern {

// Two interpreter handlers at the end drive everything: each tries its argument forms in turn with
// gefuar and hands the first match to one helper. The Pattern helpers build a std::string, which
// textResult stores in the command word; the Site helpers mostly gather 1-based numbers, which
// intsResult stores as an integer array. Both pattern builders share classOf and the repeat
// notation, where a short run is spelled out and a longer one gets a "\{n\}" count, and prosite
// reads that same notation back. Failures go through wrer, whose value becomes the handler's
// result.
const char kPatternSyntax[] =
    " Syntax:\n  Pattern ( { <s_ali_consensus> |  <ali> } [ exact | prosite | residue ] ) => <s_pattern>\n  "
    "Pattern ( <rs>  ) => <s_res_barcode>  # e.g. A9W2LL, m-separator\n";
const char kSiteHelp[] =
    "Syntax:\n Site( <s_keyPattern> [<as_>] ) => <I_sites>\n Site( <seq> [<iSite>] ) => <s_siteMask>\n Site( "
    "<seq> <iSite> [rarray] )\n Site( <seq> <s_filter> ) => <I_sites>\n";

int patternWrong() { return wrer("[1543] wrong arguments in function Pattern. %s", kPatternSyntax); }

// The residue class of a consensus character, or null.
const char* classOf(char c) {
  // A null result matters as much as a class: both builders use it to decide that a character is a
  // literal, a dot or a blank.
  switch (c) {
    case '+': return "[KR]";
    case '#': return "[AFILMPVW]";
    case '%': return "[FHWY]";
    case '-': return "[DE]";
    case '^': return "[ACGS]";
    case '~': return "[CDEGHNQSTY]";
    default: return nullptr;
  }
}

std::string count(int n) { return std::to_string(n); }

// d positions: "?" repeated below six, else "?\{d\}".
void anyPositions(std::string* out, int d) {
  // A run made up of blanks alone arrives here with zero and adds nothing.
  if (d <= 0) return;
  if (d < 6) out->append(static_cast<size_t>(d), '?');
  else *out += "?\\{" + count(d) + "\\}";
}

// The PROSITE form of a pattern; false after [1541] or [1542].
bool prosite(const char* p, std::string* out) {
  const char* s = p;
  // "^" is an anchor only at the very start; further on it is copied like a letter.
  if (*s == '^') {
    *out += '<';
    s++;
  }
  bool first = true;
  while (*s) {
    // A repeat count belongs to the element just written, so it is handled before the "-"
    // separator is added: "A\{3\}C" becomes "A(3)-C." and "?\{1,2\}" becomes "x(1,2)".
    if (*s == '\\' && s[1] == '{') {
      const char* end = std::strstr(s + 2, "\\}");
      if (!end) return wrer("[1542] \\} missing in `%s' in function Pattern()", p), false;
      if (!out->empty() && out->back() == '-') out->back() = '(';
      else *out += '(';
      out->append(s + 2, static_cast<size_t>(end - s - 2));
      *out += ')';
      s = end + 2;
      continue;
    }
    // The end anchor stops the conversion, so text after "$" is not looked at; "^A$" gives "<A>.".
    if (*s == '$') {
      *out += '>';
      break;
    }
    if (!first) *out += '-';
    first = false;
    if (*s == '[') {
      const char* end = std::strchr(s, ']');
      if (!end) return wrer("[1541] ] missing in `%s' in function Pattern()", p), false;
      // An excluded set changes brackets, "[!P]" to "{P}", while a plain set is copied with its
      // own.
      if (s[1] == '!') *out += '{' + std::string(s + 2, static_cast<size_t>(end - s - 2)) + '}';
      else out->append(s, static_cast<size_t>(end - s + 1));
      s = end + 1;
    } else if (*s == '?') {
      int k = 0;
      while (s[k] == '?') k++;
      *out += k >= 2 ? "x(" + count(k) + ")" : "x";
      s += k;
    } else {
      *out += *s++;
    }
  }
  *out += '.';
  // On the false returns above, out holds a partial conversion that the caller must not use.
  return true;
}

// The residue letters of a pattern up to its first ",".
std::string residues(const char* p) {
  std::string out;
  for (const char* s = p; *s && *s != ','; s++)
    if ((*s >= 'A' && *s <= 'Z') || (*s >= 'a' && *s <= 'z')) out += *s;
  return out + '.';
}

// The pattern of a consensus text: runs of equal characters, classes,
// and runs of dots and blanks (blanks are gaps).
std::string fromConsensus(const char* c, bool exact) {
  std::string out = exact ? "^" : "";
  const int n = static_cast<int>(std::strlen(c));
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && c[j] == c[i]) j++;
    const int run = j - i;
    // Classes are tested first, so "+++" becomes "[KR]\{3\}" and not three literal plus signs.
    if (const char* cls = classOf(c[i])) {
      out += cls;
      if (run != 1) out += "\\{" + count(run) + "\\}";
    } else if (c[i] == '.' || c[i] == ' ') {
      // The run is measured again from i, because dots and blanks mix freely in one stretch while
      // the first scan stopped at the first different character.
      j = i;
      int dots = 0;
      while (j < n && (c[j] == '.' || c[j] == ' ')) dots += c[j++] == '.';
      // t is the longest possible stretch and dots the shortest, since a blank may be absent.
      // Between letters, ". ." has two dots in three columns and gives "?\{2,3\}". At an open end
      // of an inexact pattern only the dots count.
      const int t = j - i;
      if (!exact && (i == 0 || j == n)) anyPositions(&out, dots);
      else if (dots != t) out += "?\\{" + count(dots) + "," + count(t) + "\\}";
      else anyPositions(&out, t);
    } else if (run < 6) {
      out.append(static_cast<size_t>(run), c[i]);
    } else {
      out += c[i];
      out += "\\{" + count(run) + "\\}";
    }
    i = j;
  }
  if (exact) out += '$';
  return out;
}

// Residue position of member m at column c, -1 for a gap.
int positionAt(const S_VAAL* al, int m, int c) {
  const int p = al->al && al->al[m] ? al->al[m][c] : -1;
  const S_VASE* s = al->se ? al->se[m] : nullptr;
  // A position outside the stored sequence is treated as a gap, so callers may index the residues
  // with any result that is not negative.
  return s && s->se && p >= 0 && p < s->length ? p : -1;
}

// The residues of member m strictly between the columns around a run from
// column a to column b (inclusive).
int residuesBetween(const S_VAAL* al, int m, int a, int b) {
  const S_VASE* s = al->se[m];
  // With no residue to the left the count starts at the beginning of the sequence; with none to
  // the right it runs to the sequence's end.
  int from = 0;
  for (int c = a - 1; c >= 0; c--)
    if (int p = positionAt(al, m, c); p >= 0) {
      from = p + 1;
      break;
    }
  int to = s && s->length > 0 ? s->length : 0;
  for (int c = b + 1; c < al->length; c++)
    if (int p = positionAt(al, m, c); p >= 0) {
      to = p;
      break;
    }
  // With position 4 on the left and 8 on the right, from is 5 and to is 8, giving the three
  // residues 5, 6 and 7. Neighbouring positions give 0.
  return to > from ? to - from : 0;
}

// The pattern of an alignment: the consensus characters of its columns,
// classes taken from the letters present, runs of wildcards measured in
// the members' residues.
std::string fromAlignment(const S_VAAL* al, bool exact) {
  const int L = al->length > 0 ? al->length : 0, m = al->nseq > 0 ? al->nseq : 0;
  std::vector<char> cons(static_cast<size_t>(L));
  std::vector<unsigned> mask(static_cast<size_t>(L));
  for (int c = 0; c < L; c++) {
    int counts[27] = {0};
    unsigned bits = 0;
    for (int i = 0; i < m; i++) {
      const int p = positionAt(al, i, c);
      // Gaps add to neither the counts nor the mask, yet consensusChar still receives the full
      // member number m.
      if (p < 0) continue;
      char r = al->se[i]->se[p];
      if (r >= 'a' && r <= 'z') r = static_cast<char>(r - 'a' + 'A');
      if (r < 'A' || r > 'Z') continue;
      counts[r - 'A']++;
      bits |= 1u << (r - 'A');
    }
    cons[static_cast<size_t>(c)] = consensusChar(counts, m);
    // Bit 0 stands for A and bit 25 for Z, so equal masks mean that two columns hold the same set
    // of letters.
    mask[static_cast<size_t>(c)] = bits;
  }
  std::string out = exact ? "^" : "";
  for (int i = 0; i < L;) {
    const char ch = cons[static_cast<size_t>(i)];
    int j = i;
    // Class columns are joined by equal masks, not equal consensus characters, and the bracket
    // lists the letters actually seen: two columns of K and R give "[KR]\{2\}".
    if (classOf(ch)) {
      while (j < L && classOf(cons[static_cast<size_t>(j)]) && mask[static_cast<size_t>(j)] == mask[static_cast<size_t>(i)]) j++;
      out += '[';
      for (int a = 0; a < 26; a++)
        if (mask[static_cast<size_t>(i)] & (1u << a)) out += static_cast<char>('A' + a);
      out += ']';
      if (j - i > 1) out += "\\{" + count(j - i) + "\\}";
    } else if (ch == '.' || ch == ' ') {
      bool blanks = false;
      for (; j < L && (cons[static_cast<size_t>(j)] == '.' || cons[static_cast<size_t>(j)] == ' '); j++)
        if (cons[static_cast<size_t>(j)] == ' ') blanks = true;
      const int t = j - i;
      // An inexact pattern drops the whole run at either end, dots included, unlike fromConsensus,
      // which keeps the dots.
      if (!exact && (i == 0 || j == L)) {
        // nothing for an open end
      } else if (!blanks) {
        anyPositions(&out, t);
      } else {
        // -1 marks lo as unset, so the first member sets it even when its count is 0. Members with
        // 1 and 3 residues in the run give "?\{1,3\}".
        int lo = -1, hi = 0;
        for (int k = 0; k < m; k++) {
          const int r = residuesBetween(al, k, i, j - 1);
          lo = lo < 0 || r < lo ? r : lo;
          hi = r > hi ? r : hi;
        }
        // Reached with lo still unset only when the alignment has no members.
        if (lo < 0) lo = 0;
        if (lo != hi) out += "?\\{" + count(lo) + "," + count(hi) + "\\}";
        else if (t <= 5) out.append(static_cast<size_t>(lo), '?');
        else out += "?\\{" + count(lo) + "\\}";
      }
    } else {
      while (j < L && cons[static_cast<size_t>(j)] == ch) j++;
      const int run = j - i;
      if (run < 6) out.append(static_cast<size_t>(run), ch);
      else out += ch + std::string("\\{") + count(run) + "\\}";
    }
    i = j;
  }
  if (exact) out += '$';
  return out;
}

// Skipped residue counts within a molecule, "m" between molecules, and
// each residue's one-letter code.
std::string barcode(int slot) {
  std::string out;
  const S_RE* previous = nullptr;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
    // A skipped residue does not become previous, so numbering gaps are measured between sequence
    // residues alone.
    if (!isSequenceResidue(re)) continue;
    if (previous) {
      // Only a forward jump writes a number: 11 followed by 14 writes 2, while consecutive,
      // repeated or falling numbers write nothing.
      if (previous->ml != re->ml) out += 'm';
      else if (re->number - previous->number > 1) out += count(re->number - previous->number - 1);
    }
    out += re->rety ? re->rety->code : 'X';
    previous = re;
  }
  return out;
}

int textResult(S_CMWD* w, const std::string& s) { return fnStringResult(w, s.c_str(), s.size()); }

int intsResult(S_CMWD* w, const std::vector<int>& v) {
  S_VAIIAY* r = fnIntArray(v);
  // On failure the command word is left untouched and 0 is returned.
  if (!r) return 0;
  w->type = WD_IARRAYCONST;
  w->value = r;
  return 1;
}

// The 1-based numbers, among all sites of the selected molecules, of the
// sites whose key matches the pattern.
int matchingSites(S_CMWD* w, const char* pattern, int slot) {
  const int level = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : 0;
  // Selections at these two levels are refused before any site is counted.
  if (level == 3 || level == 4) return wrer("[1740] Site(s_ ms_) is defined for objects and molecules");
  const uint32_t bit = 1u << slot;
  std::vector<int> numbers;
  int n = 0;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    for (S_ML* ml = o->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (const S_SWFT* s = ml->sites; s; s = s->next) {
        // Counted before the match is tried, so the numbers refer to all sites of the selected
        // molecules: if only the third key matches, the result is 3.
        n++;
        if (pn_new_match(pattern, s->key) > 0) numbers.push_back(n);
      }
    }
  }
  // No match is an error here, whereas filteredSites returns an empty array.
  if (numbers.empty()) return wrer("[1741] no sites selected");
  return intsResult(w, numbers);
}

int annotation(S_CMWD* w, const S_VASE* s) {
  const int n = s->length > 0 ? s->length : 0;
  const char* ft = s->seex ? s->seex->ftmask : nullptr;
  // The stored annotation is used only when it has one character per residue; otherwise a line of
  // underscores of the sequence's length stands in.
  if (ft && static_cast<int>(std::strlen(ft)) == n) return fnStringResult(w, ft, static_cast<size_t>(n));
  return textResult(w, std::string(static_cast<size_t>(n), '_'));
}

int filteredSites(S_CMWD* w, const S_VASE* s, const char* expression) {
  Sequence q;
  if (!VekSequence::fromVASE(&q, s, VekSequence::All)) return wrer("[1619] wrong arguments in function. %s", kSiteHelp);
  KivBitSet marked = q.filterSites(KivString(expression ? expression : ""));
  std::vector<int> numbers;
  for (int i = 0; i < marked.size(); i++)
    if (marked[i]) numbers.push_back(i + 1);
  return intsResult(w, numbers);
}

}  // namespace fpattern

int f_pATTERN(S_CMWD* w) {
  using namespace fpattern;
  const char* text = nullptr;
  S_CMWD* key = nullptr;
  void* v = nullptr;
  S_VASLAT* sel = nullptr;
  std::string out;
  // A failed conversion returns 0 without a further message, as prosite has already reported it.
  if (gefuar(0, "s(s{prosite})", &text, &key)) return prosite(text ? text : "", &out) ? textResult(w, out) : 0;
  if (gefuar(0, "s(s{residue})", &text, &key)) return textResult(w, residues(text ? text : ""));
  if (gefuar(0, "s(s{exact})", &text, &key)) return textResult(w, fromConsensus(text ? text : "", true));
  if (gefuar(0, "s(s)", &text)) return textResult(w, fromConsensus(text ? text : "", false));
  if (gefuar(0, "s(A)", &v)) return textResult(w, fromAlignment(static_cast<S_VAAL*>(v), false));
  if (gefuar(0, "s(A{exact})", &v, &key)) return textResult(w, fromAlignment(static_cast<S_VAAL*>(v), true));
  if (gefuar(0, "s(a)", &sel)) return textResult(w, barcode(fnSlotOf(sel)));
  return patternWrong();
}

int f_sITE(S_CMWD* w) {
  using namespace fpattern;
  const char* text = nullptr;
  S_VASLAT* sel = nullptr;
  void* v = nullptr;
  int i = 0;
  if (gefuar(0, "I(as)", &sel, &text)) return matchingSites(w, text ? text : "", fnSlotOf(sel));
  if (gefuar(0, "I(sa)", &text, &sel)) return matchingSites(w, text ? text : "", fnSlotOf(sel));
  // Without a selection argument, slot 0 decides which objects and molecules are searched.
  if (gefuar(0, "I(s)", &text)) return matchingSites(w, text ? text : "", 0);
  if (gefuar(0, "s(C)", &v)) return annotation(w, static_cast<S_VASE*>(v));
  if (gefuar(0, "s(Ci)", &v, &i)) {
    const S_VASE* s = static_cast<S_VASE*>(v);
    return textResult(w, std::string(static_cast<size_t>(s->length > 0 ? s->length : 0), ' '));
  }
  if (gefuar(0, "I(Cs)", &v, &text)) return filteredSites(w, static_cast<S_VASE*>(v), text);
  return wrer("[1619] wrong arguments in function. %s", kSiteHelp);
}
