// The built-in function VekSequence: the text the model builder builds
// chains from ("#", then per chain an "ml" line with its name and "se"
// lines of ten residue positions, terminal groups and bridged residue
// pairs), made from a sequence, a text of one-letter codes or the residues
// of an atom selection. The text is sized by what it holds.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/objects/model/objgeom.h"    // cotoad
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"

namespace fveksequence {

// The two blanks after "se" belong to the five characters: endChain finds a line break by
// comparing the end of the text with exactly this string.
const char kLineBreak[] = "\nse  ";
constexpr size_t kLineBreakLength = sizeof kLineBreak - 1;

// The text with its count of positions on the current "se" line.
struct Text {
  std::string t;
  int positions = 0;
  // A format may hold up to two "%s". With one, b is passed as well and printf ignores the surplus
  // argument. snprintf returns the length the whole text needs, so any result below 64 has fitted
  // the buffer.
  void add(const char* format, const char* a, const char* b = "") {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, format, a, b);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
      t += buffer;
      return;
    }
    // Long names and group texts are written whole.
    std::string big(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    // The terminating zero needs a place of its own while formatting. It is dropped afterwards so
    // that it does not end up inside t.
    std::snprintf(&big[0], big.size(), format, a, b);
    big.pop_back();
    t += big;
  }
  // One more position; the line break after every tenth.
  void position() {
    // The count runs on across line breaks; only fromSelection sets it back to 0, at each new
    // molecule.
    if (++positions % 10 == 0) t += kLineBreak;
  }
  // A chain that ends on a full line takes its line break back.
  void endChain() {
    // The opening "se" line of a chain that received no position ends the same way, so it is
    // removed too: an empty sequence gives "#", the "ml" line and nothing else.
    if (t.size() >= kLineBreakLength && !t.compare(t.size() - kLineBreakLength, kLineBreakLength, kLineBreak))
      t.resize(t.size() - kLineBreakLength);
  }
};

int wrong(const S_CMWD* w) { return wrer("[1496] wrong arguments in function %s", static_cast<const char*>(w->value)); }

// The caller has checked s; nterm and cterm may be null and are then left out.
std::string fromSequence(const S_VASE* s, const char* nterm, const char* cterm) {
  Text x;
  x.t = "#";
  x.add("\nml %s\nse  ", s->name);
  if (nterm) {
    x.add(" %s ", nterm);
    // The first group takes one of the ten places, so nine residues follow it on the first line.
    x.position();
  }
  for (int i = 0; s->se && i < s->length; i++) {
    x.add(" %-4s ", residueName3(s->se[i]));
    x.position();
  }
  // The last group must follow the residues on their own line. With ten residues and no nterm, the
  // tenth has just opened a new line; removing that break lets cterm stand behind the tenth
  // residue.
  x.endChain();
  if (cterm) x.add(" %s ", cterm);
  x.t += '\n';
  std::string bridges;
  // Sites of kind 's' give the bridges, each as its two positions from and to. Sites 3-20 and 5-14
  // end up on one "cc" line as 3 20 5 14.
  for (const S_SWFT* f = s->seex ? s->seex->sites : nullptr; f; f = f->next)
    if (f->kind == 's') {
      char pair[32];
      std::snprintf(pair, sizeof pair, " %d %d", static_cast<int>(f->from), static_cast<int>(f->to));
      bridges += pair;
    }
  if (!bridges.empty()) x.t += "\ncc " + bridges + "\n";
  return x.t;
}

// residueName3 answers with one of these two names for a letter that fromCodes then reports as
// unrecognized.
bool unknownName(const char* n) { return !std::strcmp(n, "xxx") || !std::strcmp(n, "unk"); }

// s_out receives a heap copy of text.
void setTextOut(const std::string& text) {
  S_VAST* out = static_cast<S_VAST*>(settingRecord("s_out", WD_STRING));
  if (!out) return;
  // The copy is made before the old value is released, so s_out keeps its value when memory runs
  // out. The shared emptyText must not be freed.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) {
    wrer("*** NO MORE MEMORY, COMMAND FAILED *** while NEW(%s) in %s:%d", "s_out", __FILE__, __LINE__);
    return;
  }
  std::memcpy(copy, text.c_str(), text.size() + 1);
  if (out->vu && out->vu != sh->emptyText) std::free(out->vu);
  out->vu = copy;
}

std::string fromCodes(const char* codes, const char* nterm, const char* cterm) {
  Text x;
  std::string unknown;
  x.t = "#";
  x.add("\nml %s\nse  ", "m");
  if (nterm && *nterm) x.add(" %s ", nterm);
  for (const char* p = codes; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // A separator closes the chain and opens another. The first chain is named "m", each later one
    // "b".
    if (c == ',' || c == '.' || c == ';') {
      x.endChain();
      x.add("%s\nml %s", cterm ? cterm : "", "b");
      x.add("\nse %s ", nterm ? nterm : "");
    } else if (c >= 'a' && c <= 'z') {
      // A small letter stands for the D form: it is looked up as its capital and the name is
      // written with "D" in front. If unrecognized, it is reported as the small letter that was
      // typed.
      const char* n = residueName3(static_cast<char>(c - 'a' + 'A'));
      if (unknownName(n)) unknown += static_cast<char>(c);
      else x.add(" D%-4s ", n);
    } else if (c >= 'A' && c <= 'Z') {
      const char* n = residueName3(static_cast<char>(c));
      if (unknownName(n)) unknown += static_cast<char>(c);
      else x.add(" %-4s ", n);
    }
    x.position();
  }
  x.endChain();
  if (cterm && *cterm) x.add(" %s ", cterm);
  x.t += '\n';
  // Done for an empty list too, so that s_out does not keep the letters of an earlier call.
  setTextOut(unknown);
  if (!unknown.empty() && settingOn("l_warn")) {
    char count[16];
    std::snprintf(count, sizeof count, "%d", static_cast<int>(unknown.size()));
    wrwarn(" Warning> [444] %s unrecognized residues : \"%s\" saved in s_out\n", count, unknown.c_str());
  }
  return x.t;
}

const S_AT* atomOf(const S_RE* re, const char* name) {
  // The atom list runs on into the next residue, so the owner of each atom ends the search.
  for (const S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
    if (!std::strcmp(a->name, name)) return a;
  return nullptr;
}

bool aminoAcid(const S_RE* re) { return re && re->rety && re->rety->classIndex == 0; }

// A proline's ring pucker decides its name: the torsion n-ca-cb-cg.
const char* residueName(const S_RE* re) {
  // Three characters are compared, so a residue already named "prou" is judged by its geometry
  // again.
  if (aminoAcid(re) && !std::strncmp(re->name, "pro", 3)) {
    const S_AT *n = atomOf(re, "n"), *ca = atomOf(re, "ca"), *cb = atomOf(re, "cb"), *cg = atomOf(re, "cg");
    // Starting at 1 makes "pro" the answer when an atom is missing. The torsion is in radians:
    // -0.5, about -28.65 degrees, gives "prou", and so does exactly 0.
    double bond = 0, angle = 0, torsion = 1;
    if (n && ca && cb && cg && cotoad(n, ca, cb, cg, &bond, &angle, &torsion)) {
      if (settingOn("l_bug")) wrou("Xi1 = %.2f\n", torsion * 57.29577951308232);
    } else {
      // A failed cotoad may have left something else here.
      torsion = 1;
    }
    return torsion > 0 ? "pro" : "prou";
  }
  if (!std::strcmp(re->name, "cyss")) return "cys";
  return re->name;
}

// The terminal groups and the break mark for a selection. chainEnd writes cterm without a null
// check, so it has to be set whenever a chain can end.
struct Ends {
  const char* nterm = nullptr;
  const char* cterm = nullptr;      // without a leading "@"
  bool ctermNeedsOxt = true;
  const char* chainBreak = nullptr;
};

// Residue 12 with insertion code a, D form and name ala becomes " 12/a Dala  ".
void residueItem(Text& x, const S_RE* re) {
  char number[16];
  std::snprintf(number, sizeof number, "%3d", static_cast<int>(re->number));
  std::string item = number;
  if (re->ins && re->ins != ' ') {
    item += '/';
    item += re->ins;
  }
  item += ' ';
  if (re->dform) item += 'D';
  char name[16];
  std::snprintf(name, sizeof name, "%-4s ", residueName(re));
  item += name;
  x.t += item;
}

void chainEnd(Text& x, const S_RE* last, const Ends& e) {
  x.endChain();
  if (!last) return;
  // last is the last selected residue, which need not end its molecule. By default the group
  // appears only if that residue has an "oxt" atom; otherwise being an amino acid is enough.
  bool write = e.ctermNeedsOxt ? atomOf(last, "oxt") != nullptr : aminoAcid(last);
  if (!write) return;
  char number[16];
  // The group is numbered as the next residue: after residue 58 it gets 59.
  std::snprintf(number, sizeof number, "%d", static_cast<int>(last->number) + 1);
  x.add(" %s %s ", number, e.cterm);
}

// Walks the selected residues in order and starts a new chain whenever the molecule changes. An
// empty selection gives "#" and a newline.
std::string fromSelection(int slot, const Ends& e) {
  Text x;
  x.t = "#";
  const S_ML* ml = nullptr;
  const S_RE* last = nullptr;
  for (S_RE* re = fnNextRes(nullptr, slot); re; re = fnNextRes(re, slot)) {
    if (re->ml != ml) {
      if (ml) chainEnd(x, last, e);
      ml = re->ml;
      // Without this the first residue of a molecule would be taken for a break after the previous
      // one.
      last = nullptr;
      x.positions = 0;
      x.add("\nml %s\nse  ", ml ? ml->name : "");
      // The number comes from the first residue of the molecule, selected or not: if that is 1,
      // the group gets 0. The group does not count as a position.
      if (e.nterm && ml && aminoAcid(ml->firstRes)) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(ml->firstRes->number) - 1);
        x.add(" %s %s ", number, e.nterm);
      }
    }
    // A selected residue that does not directly follow the last one means residues were left out
    // between them; the mark takes a position of its own.
    if (e.chainBreak && last && last->next != re) {
      x.add(" %s ", e.chainBreak);
      x.position();
    }
    residueItem(x, re);
    x.position();
    last = re;
  }
  // The loop closes a chain only when another one starts, so the last is closed here.
  if (ml) chainEnd(x, last, e);
  x.t += '\n';
  return x.t;
}

}  // namespace fveksequence

// Tries the argument forms in turn: a sequence, then a text of codes, then a selection. The first
// that matches decides which builder makes the text.
int f_vEKsEQUENCE(S_CMWD* w) {
  using namespace fveksequence;
  void* seq = nullptr;
  const char* text = nullptr;
  const char* nterm = nullptr;
  const char* cterm = nullptr;
  S_VASLAT* sel = nullptr;
  if (gefuar(0, "s(C)", &seq) || gefuar(0, "s(Css)", &seq, &nterm, &cterm)) {
    if (!seq) return wrong(w);
    return fnStringResult(w, fromSequence(static_cast<const S_VASE*>(seq), nterm, cterm).c_str());
  }
  if (gefuar(0, "s(s)", &text) || gefuar(0, "s(sss)", &text, &nterm, &cterm))
    return fnStringResult(w, fromCodes(text ? text : "", nterm, cterm).c_str());
  Ends e;
  // Stays in force for the forms without a cterm, so a plain selection still gets "cooh" after a
  // residue with "oxt".
  e.cterm = "cooh";
  const char* breakText = nullptr;
  bool matched = gefuar(0, "s(a)", &sel);
  if (!matched && gefuar(0, "s(ass)", &sel, &nterm, &cterm)) {
    matched = true;
    e.nterm = nterm;
    // "@nme" writes nme only where "oxt" exists; "nme" writes it after any amino acid.
    if (cterm && cterm[0] == '@') e.cterm = cterm + 1;
    else if (cterm) e.cterm = cterm, e.ctermNeedsOxt = false;
  }
  // A single text after the selection is the break mark, not a terminal group.
  if (!matched && gefuar(0, "s(as)", &sel, &breakText)) matched = true, e.chainBreak = breakText;
  if (!matched) return wrong(w);
  return fnStringResult(w, fromSelection(fnSlotOf(sel), e).c_str());
}
