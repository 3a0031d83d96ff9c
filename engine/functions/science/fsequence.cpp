// The built-in function Sequence: the residues of a selection with their
// secondary structure and areas, a text's letters, a cleaned copy, the
// reverse complement, the consensus or one member of an alignment, the
// most probable residues of a profile, and random sequences drawn from
// residue probabilities (one, or a parray of them).
#include <cmath>
#include <cstring>
#include <string>

#include "base/values/numvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/commands/seqtype.h"  // vkSetSeqType_
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/seqcomplement.h"  // complementLetter
#include "engine/sequence/align/seqitems.h"       // sequence_from_string
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace fsequence {

const char kHelp[] =
    "Syntax:\n Sequence( <rs> ) => <seq>\n Sequence( <seq_nucl> [reverse] ) => <seq_complimentary>\n Sequence( "
    "<ali> ) => <seq_mean>\n Sequence( <ali> <i_seq> ) => <seq_i>\n Sequence( <profile> ) => <seq>\n Sequence( "
    "<i_len>   <R26_resProb> ) => <seq_random> # s.a. make sequence\n Sequence( <In_lens> <R26_resProb> ) => "
    "<P_seq_random>\n";

// Letters that are no nucleotide code, by position from A.
const char kNotNucleotide[] = "    EF  IJ L  OPQ        Z";

int wrongArguments() { return wrer("[1619] wrong arguments in function. %s", kHelp); }

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int seqResult(S_CMWD* w, S_VASE* s) {
  w->type = WD_SEQCONST;
  w->value = s;
  return 1;
}

// A private zero-filled extension in the scratch space.
S_SEEX* scratchExtras(S_VASE* s) {
  S_SEEX* x = static_cast<S_SEEX*>(banew0(sizeof(S_SEEX)));
  if (x) s->seex = x;
  return x;
}

// The relative area as one printable character: "~" for an area not
// computed (negative) or not below the reference area.
char areaChar(const S_RE* re) {
  const float amax = re->rety ? re->rety->referenceArea : 0;
  if (re->area < 0 || amax <= 0 || re->area >= amax) return '~';
  return static_cast<char>(static_cast<int>(re->area / amax * 93.99 + 33));
}

bool allOf(const char* s, char c) {
  for (; *s; s++)
    if (*s != c) return false;
  return true;
}

// The amino-acid and nucleotide residues of the slot in tree order, with
// their secondary-structure and area texts when these say anything.
int ofResidues(S_CMWD* w, int slot) {
  const int n = n_slat(3, slot);
  S_VASE* s = mkbfse(n);
  if (!s) return 0;
  S_SEEX* x = scratchExtras(s);
  if (!x) return 0;
  // Scratch texts like the record: a scratch extension is never freed on
  // its own, so heap texts hung on it would be lost.
  char* ss = bsnew(static_cast<size_t>(n));
  char* ac = bsnew(static_cast<size_t>(n));
  if (!ss || !ac) return 0;
  int k = 0;
  for (S_RE* re = fnNextRes(nullptr, slot); re && k < n; re = fnNextRes(re, slot)) {
    if (!isSequenceResidue(re)) continue;
    s->se[k] = upper(re->rety ? re->rety->code : 'X');
    ss[k] = re->ss ? re->ss : '_';
    ac[k] = areaChar(re);
    k++;
  }
  s->se[k] = ss[k] = ac[k] = 0;
  s->length = k;
  const bool areas = k > 0 && !allOf(ac, ac[0]);
  if (!areas) ac = nullptr;
  if (!areas && (k == 0 || allOf(ss, '_'))) ss = nullptr;
  x->ss = ss;
  x->ac = ac;
  if (!ss && !ac) s->seex = nullptr;  // back on the shared record
  return seqResult(w, s);
}

// The alphabetic characters of text upper-cased; type 0 or 2.
int ofText(S_CMWD* w, const char* text, int type, const char* description) {
  text = text ? text : "";
  S_VASE* s = mkbfse(static_cast<int>(std::strlen(text)));
  if (!s) return 0;
  int k = 0;
  for (const char* p = text; *p; p++)
    if (isAlpha(*p)) s->se[k++] = upper(*p);
  s->se[k] = 0;
  s->length = k;
  S_SEEX* x = scratchExtras(s);
  if (!x) return 0;
  x->reso = type;
  if (description && !(s->de = bstrdup(description))) return 0;
  return seqResult(w, s);
}

int ofTexts(S_CMWD* w, const S_VASTAY* texts) {
  const int n = texts && texts->pt && texts->size > 0 ? texts->size : 0;
  S_VAPTAY* p = mkbfptay(n, PT_SEQUENCE);
  if (!p) return 0;
  for (int i = 0; i < n; i++)
    if (!(p->pt[i] = sequence_from_string(texts->pt[i] ? texts->pt[i] : "", 0)))
      return wrer("error in sequence. \n");
  w->type = WD_PARRAYCONST;
  w->code = PT_SEQUENCE;
  w->value = p;
  return 1;
}

int copyOf(S_CMWD* w, const S_VASE* a) {
  const int n = a->se && a->length > 0 ? a->length : 0;
  S_VASE* s = mkbfse(n);
  if (!s) return 0;
  int k = 0;
  for (int i = 0; i < n && a->se[i]; i++)
    if (isAlpha(a->se[i])) s->se[k++] = upper(a->se[i]);
  s->se[k] = 0;
  s->length = k;
  return seqResult(w, s);
}

// The reverse complement; with l_warn the first letter that is no
// nucleotide code is named.
int reverseComplement(S_CMWD* w, const S_VASE* a) {
  const int n = a->se && a->length > 0 ? static_cast<int>(strnlen(a->se, static_cast<size_t>(a->length))) : 0;
  S_VASE* s = mkbfse(n);
  if (!s) return 0;
  int k = 0;
  for (int i = n - 1; i >= 0; i--)
    if (isAlpha(a->se[i])) s->se[k++] = complementLetter(a->se[i]);
  s->se[k] = 0;
  s->length = k;
  if (settingOn("l_warn")) {
    for (int i = 0; i < n; i++) {
      const char c = a->se[i];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
      const char u = upper(c);
      if (u >= 'A' && u <= 'Z' && kNotNucleotide[u - 'A'] == ' ') continue;
      wrwarn(" Warning> [168] possibly not a DNA/RNA sequence in function Sequence(seq_ reverse): e.g. %c in "
             "position %d\n",
             c, i + 1);
      break;
    }
  }
  return seqResult(w, s);
}

// The residue letter of member m at column c, 0 for a gap.
char letterAt(const S_VAAL* al, int m, int c) {
  const int p = al->al && al->al[m] ? al->al[m][c] : -1;
  const S_VASE* s = al->se ? al->se[m] : nullptr;
  if (p < 0 || !s || !s->se || p >= s->length) return 0;
  return s->se[p];
}

// One letter per column: the most frequent, ties by background frequency
// (nucleotides: "N" where half the members or more have a gap).
int consensus(S_CMWD* w, const S_VAAL* al) {
  const int m = al->nseq > 0 ? al->nseq : 0;
  const int L = al->length > 0 ? al->length : 0;
  S_VASE* s = mkbfse(L > 0 ? L : 1);
  if (!s) return 0;
  const int type = m > 0 && al->se[0] && al->se[0]->seex ? al->se[0]->seex->reso : 0;
  if (type != 0 && !vkSetSeqType_(s, type)) return 0;
  int k = 0;
  for (int c = 0; c < L; c++) {
    int counts[26] = {0}, gaps = 0;
    for (int i = 0; i < m; i++) {
      const char r = letterAt(al, i, c);
      if (!r) gaps++;
      else if (upper(r) >= 'A' && upper(r) <= 'Z') counts[upper(r) - 'A']++;
    }
    char out = 0;
    if (type == 2) {
      if (gaps < m / 2) {
        int best = gaps;
        for (int a = 0; a < 26; a++)
          if (counts[a] > best) best = counts[a], out = static_cast<char>('A' + a);
      } else {
        out = 'N';
      }
    } else {
      int best = gaps;
      float freq = 0;
      for (int a = 0; a < 26; a++)
        if (counts[a] > best || (counts[a] == best && sh->fqaa[a] > freq)) {
          best = counts[a];
          freq = sh->fqaa[a];
          out = static_cast<char>('A' + a);
        }
    }
    if (out) s->se[k++] = out;
  }
  if (!k) s->se[k++] = 'X';
  s->se[k] = 0;
  s->length = k;
  return seqResult(w, s);
}

int member(S_CMWD* w, const S_VAAL* al, int i) {
  const int m = al->nseq > 0 ? al->nseq : 0;
  if (i < 1 || i > m) return wrer("[1618] index %d is out of range [1,%d] in Sequence(ali_ i_)", i, m);
  const int L = al->length > 0 ? al->length : 0;
  S_VASE* s = mkbfse(L);
  if (!s) return 0;
  int k = 0;
  for (int c = 0; c < L; c++)
    if (char r = letterAt(al, i - 1, c)) s->se[k++] = r;
  s->se[k] = 0;
  s->length = k;
  return seqResult(w, s);
}

// The most probable residue of each position whose weights add up to at
// least one half.
int ofProfile(S_CMWD* w, const S_VAPF* pf) {
  const int n = pf->mx && pf->length > 0 ? pf->length : 0;
  S_VASE* s = mkbfse(n > 0 ? n : 1);
  if (!s) return 0;
  int k = 0;
  for (int i = 0; i < n; i++) {
    const float* row = pf->mx[i];
    int winner = -1;
    float best = 0, sum = 0;
    for (int a = 0; a < 27; a++) {
      sum += row[a];
      if (row[a] > best) best = row[a], winner = a;
    }
    if (winner >= 0 && sum >= 0.5f) s->se[k++] = static_cast<char>('A' + winner);
  }
  if (!k) s->se[k++] = 'X';
  s->se[k] = 0;
  s->length = k;
  return seqResult(w, s);
}

// The running sums of 26 residue probabilities; false after the message.
bool cumulative(const S_VADBAY* r, NumVector<double>* sums) {
  const int n = r && r->pt ? r->size : 0;
  if (n != 26) return wrer("incorrect probababily size\n"), false;
  double least = r->pt[0];
  for (int i = 1; i < n; i++)
    if (r->pt[i] < least) least = r->pt[i];
  if (least < 0) return wrer("probability array contains negative elements\n"), false;
  *sums = NumVector<double>(n);
  double t = 0;
  for (int i = 0; i < n; i++) sums->r(i) = t += r->pt[i];
  return true;
}

// n residues drawn by the running sums; null after the message.
Sequence* drawn(int n, const NumVector<double>& sums) {
  const Alphabet* amino = &AlphabetAmino::a();
  NumVector<char> codes = amino->randomIndepByFreq(n, sums);
  if (codes.isNull() && n > 0) return wrer("incorrect probababilities\n"), nullptr;
  return new Sequence(amino, codes);
}

int randomOne(S_CMWD* w, int n, const S_VADBAY* r) {
  if (n < 0) return wrer("negative length\n");
  NumVector<double> sums;
  if (!cumulative(r, &sums)) return 0;
  Sequence* q = drawn(n, sums);
  if (!q) return 0;
  S_VASE* s = VekSequence::asVASE(q, true, VekSequence::Residues);
  delete q;
  if (!s) return 0;
  return seqResult(w, s);
}

int randomMany(S_CMWD* w, const S_VAIIAY* lengths, const S_VADBAY* r) {
  NumVector<double> sums;
  if (!cumulative(r, &sums)) return 0;
  const int n = lengths->pt && lengths->size > 0 ? lengths->size : 0;
  S_VAPTAY* p = mkbfptay(n, PT_SEQUENCE);
  if (!p) return wrongArguments();
  for (int i = 0; i < n; i++) {
    if (lengths->pt[i] < 0) return wrer("negative length %d at position %d\n", lengths->pt[i], i + 1);
    if (!(p->pt[i] = drawn(lengths->pt[i], sums))) return 0;
  }
  w->type = WD_PARRAYCONST;
  w->code = PT_SEQUENCE;
  w->value = p;
  return 1;
}

}  // namespace fsequence

int f_sEQUENCE(S_CMWD* w) {
  using namespace fsequence;
  S_VASLAT* sel = nullptr;
  const char* text = nullptr;
  const char* description = nullptr;
  S_CMWD* key = nullptr;
  void* v = nullptr;
  int i = 0;
  if (gefuar(0, "C(a)", &sel)) return ofResidues(w, fnSlotOf(sel));
  if (gefuar(0, "C(s)", &text)) return ofText(w, text, 0, nullptr);
  if (gefuar(0, "C(s{protein})", &text, &key)) return ofText(w, text, 0, nullptr);
  if (gefuar(0, "C(s{nucleotide})", &text, &key)) return ofText(w, text, 2, nullptr);
  if (gefuar(0, "C(s{protein}s)", &text, &key, &description)) return ofText(w, text, 0, description ? description : "");
  if (gefuar(0, "C(s{nucleotide}s)", &text, &key, &description))
    return ofText(w, text, 2, description ? description : "");
  if (gefuar(0, "E(S)", &v)) return ofTexts(w, static_cast<S_VASTAY*>(v));
  if (gefuar(0, "C(C)", &v)) return copyOf(w, static_cast<S_VASE*>(v));
  if (gefuar(0, "C(C{reverse})", &v, &key)) return reverseComplement(w, static_cast<S_VASE*>(v));
  if (gefuar(0, "C(A)", &v)) return consensus(w, static_cast<S_VAAL*>(v));
  if (gefuar(0, "C(Ai)", &v, &i)) return member(w, static_cast<S_VAAL*>(v), i);
  if (gefuar(0, "C(h)", &v)) return ofProfile(w, static_cast<S_VAPF*>(v));
  void* r = nullptr;
  if (gefuar(0, "C(iD)", &i, &r)) return randomOne(w, i, static_cast<S_VADBAY*>(r));
  if (gefuar(0, "E(ID)", &v, &r)) return randomMany(w, static_cast<S_VAIIAY*>(v), static_cast<S_VADBAY*>(r));
  return wrongArguments();
}
