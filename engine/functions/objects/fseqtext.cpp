// Sequence and text functions the dispatcher computes inline: Temperature,
// the melting temperature of an oligonucleotide; Consensus, Reference,
// Turn and Align_wl on sequences and alignments; the residue-name
// translations Tr123 and Tr321; the case changes Tolower and Toupper;
// Indexx, the position of a wildcard pattern; and NotInList.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/dnatrans.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/functions/objects/fusw.h"   // fnWrongArguments
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/alitext.h"   // trseal
#include "engine/sequence/align/betaturn.h"
#include "engine/sequence/align/wordcmp.h"   // WL_al_pp
#include "engine/sequence/analysis/oligotm.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // tr123, tr321
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/scratch.h"  // banew
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // bstrdup, banew
#include "engine/util/wildcard.h"

namespace fseqtext {

// Each handler here tries its argument patterns with gefuar in turn, and the form that matches
// decides which helper computes the answer. Helpers work on plain text and a length, so the
// sequence, string and selection forms of a function share one path. Texts, arrays and alignments
// end up in w->value, numbers in w->code and w->real, and a nonzero return means success. When no
// pattern fits, most handlers pass their syntax text to fnWrongArguments.
const char kTemperatureHelp[] =
    "oligonucleotide melting Celcius temperature. Syntax:\n  Temperature(<s_seq>|<seq_> [<r_DNA_C_nM>(0.25) "
    "<r_Salt_C_mM>(50.)] )=>r_meltingT\n";
const char kConsensusHelp[] =
    "Syntax:\n  Consensus ( <ali> [<i_seq>|<seq>] ) => <s_consensus>|<s_projected_on_seq_cons>\n";
const char kReferenceHelp[] =
    "database reference (DR) or other Swissprot sequence annotation. Syntax:\n  Reference(seq_) => <s_dbref>\n";
const char kTurnHelp[] =
    "unstructured secondary structure element. Syntax:\n  Turn(<seq_n>|<s_seq>|<rs>) => <R_n_predictedProbOfTurn>\n";
const char kTr123Help[] = "one-letter code to 3-letter amino acids. Syntax:\n  Tr123( <seq>|<s_seq> )=> s_3letterCode\n";
const char kTr321Help[] =
    "Syntax:\n  Tr321( <s_3letterAAcode> )=> <s_aa_seq> # e.g. Tr321(\"ala his\")=>\"AH\"\n";
const char kTolowerHelp[] = "Syntax:\n  Tolower(<s|S>)=> <s|S_lowCase>\n";
const char kToupperHelp[] =
    "Syntax:\n  Toupper(<s|S>)=> <s|S_upperCase>\n  Toupper(<s|S> 1)=> <s|S_raiseOneChar> # e.g. Toupper(\"jon\", "
    "1)=\"Jon\"\n";
const char kIndexxHelp[] =
    "Syntax:\n  Indexx(<string> <substring>)=> i_index\n  Indexx(<seq_> <s_subseq>)=> i_index\n    See also: "
    "Index(<s> <s2> regexp)\n";
const char kNotInListHelp[] =
    "if a string is not found in a list. Syntax:\n  NotInList( <S_list> <S_X> ) => <S_Xi_not_in_S_list>\n";

// A null member, or one without seex, counts as not nucleotide, so callers need no check of their
// own.
bool nucleotide(const S_VASE* s) { return s && s->seex && s->seex->reso == 2; }

// The consensus line of the whole alignment into a new scratch string;
// null when it cannot be rendered.
S_VAST* consensusLine(const S_VAAL* a) {
  // One character more than there are columns, for the closing zero.
  S_VAST* r = mkbfst(a->length + 1);
  if (!r) return nullptr;
  if (!trseal(0, a, r->vu, -1, 0, a->length, 0, a->length + 1)) return nullptr;
  return r;
}

// Projects the consensus on one member by dropping the columns where that member has a gap, marked
// -1 in its map. With the line "A.GC" and the map 0 -1 1 2 the result is "AGC". The member index
// is zero-based and must already be in range; fnConsensus checks that.
int consensusOfMember(S_CMWD* w, const S_VAAL* a, int member) {
  S_VAST* r = consensusLine(a);
  if (!r) return fnWrongArguments("Consensus", kConsensusHelp);
  const int* map = a->al[member];
  int n = 0;
  // The write index n never passes the read index c, so packing in place overwrites only columns
  // already read. Without a map nothing is kept and the result is the empty string.
  for (int c = 0; c < a->length && r->vu[c]; c++)
    if (map && map[c] != -1) r->vu[n++] = r->vu[c];
  r->vu[n] = 0;
  w->value = r;
  return 1;
}

// Renders the alignment as it stands unless exactly one member is a nucleotide sequence; that one
// is shown as its translation, so that it can be compared with amino acids.
int consensusOfAll(S_CMWD* w, const S_VAAL* a) {
  // The last nucleotide member found; it identifies the member only when the count is 1.
  int nucleotides = 0, which = -1;
  for (int k = 0; a->se && k < a->nseq; k++)
    if (nucleotide(a->se[k])) nucleotides++, which = k;
  // Only a mixture with two or more nucleotide members is warned about. The line is still built,
  // from the untranslated texts.
  if (nucleotides >= 2 && nucleotides < a->nseq && settingOn("l_warn"))
    wrwarn(" Warning> [178] %s: can only show nucl./amino alignments with 1 nucl.seq\n", a->name);
  if (nucleotides == 1) {
    S_VASE* s = a->se[which];
    char* amino = static_cast<char*>(banew(static_cast<size_t>(s->length) + 1));
    // If the buffer can't be had, control falls through to the plain rendering below.
    if (amino) {
      // Filled with X and terminated first, so a position that the translation leaves unwritten
      // reads as X.
      std::memset(amino, 'X', static_cast<size_t>(s->length));
      amino[s->length] = 0;
      DnaTranslate2(s, amino, kTranslateByPosition, nullptr);
      // The member shows its translation while the line is rendered, and
      // gets its own text back on every path.
      char* own = s->se;
      s->se = amino;
      S_VAST* r = consensusLine(a);
      s->se = own;
      if (!r) return wrer("[1708] can not build consensus from an alignment");
      w->value = r;
      return 1;
    }
  }
  S_VAST* r = consensusLine(a);
  if (!r) return wrer("[1709] can not build consensus from an alignment");
  w->value = r;
  return 1;
}

// Text of one-letter codes of the selected amino-acid and nucleotide
// residues in tree order.
std::string selectedLetters(int slot) {
  // Residues without a type or of another class add no letter, so the text may be shorter than the
  // selection and its positions need not follow the residue count. fnTurn treats an empty text as
  // an error.
  std::string t;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot))
    if (re->rety && (re->rety->classIndex == 0 || re->rety->classIndex == 2)) t += re->rety->code;
  return t;
}

// Common end of the three forms of Turn: one value per letter. With n of 0 the result is an empty
// array and betaTurn isn't called.
int turnOf(S_CMWD* w, const char* text, int n) {
  S_VADBAY* r = mkbfdbay(n);
  if (!r) return fnWrongArguments("Turn", kTurnHelp);
  if (n > 0) betaTurn(text, n, r->pt);
  w->value = r;
  return 1;
}

}  // namespace fseqtext

// Falls back to "xxx" when tr123 has no name for the code, so each input letter still yields a
// word and the word count matches the sequence length.
const char* residueName3(char code) {
  const char* n = tr123(code);
  return n && *n ? n : "xxx";
}

namespace fseqtext {

// Three-letter names, each followed by a blank.
std::string threeLetters(const char* text, int n) {
  std::string r;
  // Room for three letters and a blank per residue.
  r.reserve(static_cast<size_t>(n) * 4);
  for (int i = 0; i < n; i++) {
    r += residueName3(text[i]);
    r += ' ';
  }
  return r;
}

// Reads names of up to three characters, skipping whatever isn't a letter in front of each. "ala
// his" is cut into "ala" and "his", and so is "alahis", since no separator is required. A longer
// word is cut too: "alanine" becomes "ala", "nin" and "e".
std::string oneLetters(const char* t) {
  std::string r;
  const size_t n = std::strlen(t);
  for (size_t i = 0; i < n;) {
    if (!std::isalpha(static_cast<unsigned char>(t[i]))) {
      i++;
      continue;
    }
    char name[4] = "";
    size_t k = 0;
    // Only the first character was tested for being a letter; the next two are taken as they come.
    // A name at the end of the text may be shorter than three.
    for (; k < 3 && i + k < n; k++) name[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i + k])));
    name[k] = 0;
    r += tr321(name);
    i += k;
  }
  return r;
}

// A null text gives an empty string. The cast to unsigned char is needed because tolower is
// undefined for negative char values.
std::string lowered(const char* t) {
  std::string r(t ? t : "");
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// The count n selects the mode: 0 or less raises everything, 1 raises the first character and each
// one after white space, and more raises the first n characters. For "jon doe" that gives "JON
// DOE" with 0, "Jon Doe" with 1 and "JOn doe" with 2.
std::string raised(const char* t, int n) {
  std::string r(t ? t : "");
  for (size_t i = 0; i < r.size(); i++) {
    bool up = n <= 0 || static_cast<long long>(i) < static_cast<long long>(n) ||
              (n == 1 && (i == 0 || std::isspace(static_cast<unsigned char>(r[i - 1]))));
    if (up) r[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[i])));
  }
  return r;
}

// A new array of the texts made from each of a's.
template <typename F>
int mappedArray(S_CMWD* w, const S_VASTAY* a, F f, const char* name, const char* help) {
  const int n = a ? a->size : 0;
  S_VASTAY* r = mkbfstay(n);
  if (!r) return fnWrongArguments(name, help);
  for (int i = 0; i < n; i++) {
    // A null element is mapped as an empty text. The string f returns is a temporary, so it has to
    // be copied within this statement.
    r->pt[i] = bstrdup(f(a->pt[i] ? a->pt[i] : "").c_str());
    if (!r->pt[i]) return fnWrongArguments(name, help);
  }
  r->size = n;
  w->value = r;
  return 1;
}

// Stores the number in both fields, so it can be read as an integer or as a real.
int setPosition(S_CMWD* w, long long p) {
  w->code = p;
  w->real = static_cast<double>(p);
  return 1;
}

// Turns the matcher's zero-based offset into a one-based position: offset 0 gives 1, offset 4
// gives 5. The position starts at -1, and if it is still negative afterwards the answer is 0. A
// failing pn_ends makes the whole call fail instead.
int indexOf(S_CMWD* w, const char* text, const char* pattern) {
  // The matcher gets a writable copy, closing zero included, so the caller's pattern stays
  // untouched.
  std::vector<char> p(pattern, pattern + std::strlen(pattern) + 1);
  int position = -1, result = 0;
  pn_matcher m = settingOn("l_caseSensitivity") ? pn_new_match : pn_ci_new_match;
  if (!pn_ends(p.data(), text, m, &result, &position)) return 0;
  return setPosition(w, position >= 0 ? position + 1 : 0);
}

}  // namespace fseqtext

using namespace fseqtext;

int fnTemperature(S_CMWD* w) {
  const char* text = nullptr;
  void* seq = nullptr;
  // Defaults for the forms without concentrations, in nM for DNA and mM for salt.
  double dna = 0.25, salt = 50.0;
  bool given = gefuar(0, "d(s)", &text) || gefuar(0, "d(sdd)", &text, &dna, &salt);
  if (!given && (gefuar(0, "d(C)", &seq) || gefuar(0, "d(Cdd)", &seq, &dna, &salt))) {
    const S_VASE* s = static_cast<const S_VASE*>(seq);
    text = s && s->se ? s->se : "";
    given = true;
  }
  if (!given) return fnWrongArguments("Temperature", kTemperatureHelp);
  w->real = oligotm(text ? text : "", dna, salt);
  w->code = 0;
  return 1;
}

int fnConsensus(S_CMWD* w) {
  void* a = nullptr;
  void* s = nullptr;
  int i = 0;
  // Reset before the arguments are matched, so i_out is 0 even after a call that fails.
  setSettingInteger("i_out", 0);
  if (gefuar(0, "s(Ai)", &a, &i) || gefuar(0, "s(AC)", &a, &s)) {
    const S_VAAL* al = static_cast<const S_VAAL*>(a);
    if (s) {
      i = 0;
      // Members are compared by address, not by name or text, so an equal copy of a member is not
      // found. The first hit gives a one-based number, like the one a user would type.
      for (int k = 0; k < al->nseq; k++)
        if (al->se[k] == s) {
          i = k + 1;
          break;
        }
      if (!i) {
        wrer("[1706] sequence not in the alignment");
        return fnWrongArguments("Consensus", kConsensusHelp);
      }
    }
    // Numbers run from 1 to nseq. The maps must exist as well, because consensusOfMember indexes
    // them.
    if (i < 1 || i > al->nseq || !al->al) {
      wrer("[1707] Sequence number out of range %d:%d", 1, al->nseq);
      return fnWrongArguments("Consensus", kConsensusHelp);
    }
    return consensusOfMember(w, al, i - 1);
  }
  if (gefuar(0, "s(A)", &a)) return consensusOfAll(w, static_cast<const S_VAAL*>(a));
  return fnWrongArguments("Consensus", kConsensusHelp);
}

int fnAlignWl(S_CMWD* w) {
  void* s1 = nullptr;
  void* s2 = nullptr;
  if (!gefuar(0, "A(CC)", &s1, &s2) || !s1 || !s2) return wrer("[1704] can not align two sequences");
  S_VAAL* r = nullptr;
  int ok = WL_al_pp(static_cast<S_VASE*>(s1), static_cast<S_VASE*>(s2), &r);
  // An alignment is handed over only if the call both succeeded and produced one; otherwise
  // w->value stays as it was.
  if (ok && r) w->value = r;
  return ok && r ? ok : 0;
}

int fnReference(S_CMWD* w) {
  void* s = nullptr;
  const char* key = "DR";
  if (!gefuar(0, "s(C)", &s) && !gefuar(0, "s(Cs)", &s, &key)) return fnWrongArguments("Reference", kReferenceHelp);
  const S_VASE* seq = static_cast<const S_VASE*>(s);
  const char* value = "";
  // The first entry whose code equals the key wins, and later ones with the same code are ignored.
  // No entry, or a sequence without seex, gives an empty string and still counts as success.
  for (const S_SEFD* e = seq && seq->seex ? seq->seex->extra : nullptr; e; e = e->next)
    if (!std::strcmp(e->code, key ? key : "")) {
      value = e->text ? e->text : "";
      break;
    }
  return fnStringResult(w, value);
}

int fnTurn(S_CMWD* w) {
  void* s = nullptr;
  const char* text = nullptr;
  S_VASLAT* sel = nullptr;
  // A sequence without text doesn't match here and goes on to the later patterns.
  if (gefuar(0, "D(C)", &s) && s && static_cast<S_VASE*>(s)->se) {
    const S_VASE* seq = static_cast<const S_VASE*>(s);
    return turnOf(w, seq->se, seq->length);
  }
  if (gefuar(0, "D(s)", &text)) return turnOf(w, text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
  if (gefuar(0, "D(a)", &sel)) {
    std::string t = selectedLetters(fnSlotOf(sel));
    if (t.empty()) return wrer("[1748] empty selection in Turn( )");
    return turnOf(w, t.c_str(), static_cast<int>(t.size()));
  }
  return fnWrongArguments("Turn", kTurnHelp);
}

int fnTr123(S_CMWD* w) {
  void* s = nullptr;
  const char* text = nullptr;
  if (gefuar(0, "s(C)", &s)) {
    const S_VASE* seq = static_cast<const S_VASE*>(s);
    return fnStringResult(w, threeLetters(seq->se ? seq->se : "", seq->se ? seq->length : 0).c_str());
  }
  if (gefuar(0, "s(s)", &text))
    return fnStringResult(w, threeLetters(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0).c_str());
  return fnWrongArguments("Tr123", kTr123Help);
}

int fnTr321(S_CMWD* w) {
  const char* text = nullptr;
  if (!gefuar(0, "s(s)", &text)) return fnWrongArguments("Tr321", kTr321Help);
  return fnStringResult(w, oneLetters(text ? text : "").c_str());
}

int fnTolower(S_CMWD* w) {
  const char* text = nullptr;
  void* a = nullptr;
  if (gefuar(0, "s(s)", &text)) return fnStringResult(w, lowered(text).c_str());
  if (gefuar(0, "S(S)", &a))
    return mappedArray(w, static_cast<const S_VASTAY*>(a), lowered, "Tolower", kTolowerHelp);
  return fnWrongArguments("Tolower", kTolowerHelp);
}

int fnToupper(S_CMWD* w) {
  const char* text = nullptr;
  void* a = nullptr;
  // Stays 0 in the forms without a count, which makes raised change every character.
  int n = 0;
  if (gefuar(0, "s(s)", &text) || gefuar(0, "s(si)", &text, &n)) return fnStringResult(w, raised(text, n).c_str());
  if (gefuar(0, "S(S)", &a) || gefuar(0, "S(Si)", &a, &n))
    return mappedArray(w, static_cast<const S_VASTAY*>(a), [n](const char* t) { return raised(t, n); }, "Toupper",
                       kToupperHelp);
  return fnWrongArguments("Toupper", kToupperHelp);
}

int fnIndexx(S_CMWD* w) {
  const char* text = nullptr;
  const char* pattern = nullptr;
  void* s = nullptr;
  if (gefuar(0, "i(ss)", &text, &pattern)) return indexOf(w, text ? text : "", pattern ? pattern : "");
  if (gefuar(0, "i(Cs)", &s, &pattern)) {
    const S_VASE* seq = static_cast<const S_VASE*>(s);
    // A sequence without text is an argument error, not a position of 0.
    if (!seq || !seq->se) return fnWrongArguments("Indexx", kIndexxHelp);
    return indexOf(w, seq->se, pattern ? pattern : "");
  }
  return fnWrongArguments("Indexx", kIndexxHelp);
}

// Keeps the order and the duplicates of the second list and compares exactly, case included. With
// the list a, b and the candidates b, c, c the result is c, c. A null element counts as an empty
// text on both sides.
int fnNotInList(S_CMWD* w) {
  void* a = nullptr;
  void* b = nullptr;
  if (!gefuar(0, "S(SS)", &a, &b)) return fnWrongArguments("NotInList", kNotInListHelp);
  const S_VASTAY* list = static_cast<const S_VASTAY*>(a);
  const S_VASTAY* x = static_cast<const S_VASTAY*>(b);
  // Holds pointers into the second list, not copies; the texts are duplicated once the result
  // array exists.
  std::vector<const char*> kept;
  for (int i = 0; x && i < x->size; i++) {
    const char* t = x->pt[i] ? x->pt[i] : "";
    bool found = false;
    for (int k = 0; list && k < list->size && !found; k++) found = !std::strcmp(list->pt[k] ? list->pt[k] : "", t);
    if (!found) kept.push_back(t);
  }
  S_VASTAY* r = mkbfstay(static_cast<int>(kept.size()));
  if (!r) return 0;
  for (size_t i = 0; i < kept.size(); i++) {
    r->pt[i] = bstrdup(kept[i]);
    if (!r->pt[i]) return 0;
  }
  r->size = static_cast<int>(kept.size());
  w->value = r;
  return 1;
}
