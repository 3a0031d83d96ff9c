// The show site command: sequence sites through the SWISS-PROT writer,
// molecule sites as numbered FT lines with their range, residue reference
// and residue letters.
#include "engine/sequence/align/sitecmds.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/forcefield/energy/colortable.h"  // kr, nkr
#include "engine/io/write/showseq.h"             // shSiteSwiss
#include "engine/objects/build/objnames.h"       // mlst
#include "engine/objects/commands/sitecmd.h"   // sitePolymer
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"  // slotBit, isSequenceResidue
#include "engine/sequence/align/sitelist.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace sitecmds {

// Longest reference text that still takes another piece.
const size_t kReferenceRoom = 57;

S_VASE* takeSequence() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) w = gecmar(WD_SEQUENCE);
  return w ? static_cast<S_VASE*>(w->value) : nullptr;
}

// The chain residues 1..n of the molecule; entry 0 repeats entry 1.
std::vector<S_RE*> chainTable(const S_ML* ml) {
  std::vector<S_RE*> table(1, nullptr);
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (isSequenceResidue(re)) table.push_back(re);
  if (table.size() > 1) table[0] = table[1];
  return table;
}

char letter(const S_RE* re) { return re && re->rety && re->rety->code ? re->rety->code : 'X'; }

// Residue number and insertion code, the code left out when blank.
std::string numbered(const S_RE* re) {
  char b[24];
  const char ins = re->ins == ' ' ? 0 : re->ins;
  if (ins) std::snprintf(b, sizeof b, "%d%c", re->number, ins);
  else std::snprintf(b, sizeof b, "%d", re->number);
  return b;
}

// " %6d %6d" with "<" right before the first digit of an open start and
// ">" before that of an open end.
std::string rangeText(const S_SWFT* r) {
  char b[32];
  std::snprintf(b, sizeof b, " %6d %6d", r->from, r->to);
  if (r->flags & SITE_OPEN_START) {
    int p = 6;
    while (p > 0 && b[p] != ' ') p--;
    b[p] = '<';
  }
  if (r->flags & SITE_OPEN_END) {
    int p = 13;
    while (p > 7 && b[p] != ' ') p--;
    b[p] = '>';
  }
  return b;
}

bool inChain(int number, int n) { return number >= 0 && number <= n; }

// Whether the record after r belongs to r's site.
bool continues(const S_SWFT* r) { return r->next && siteNext(r) != r->next; }

bool paired(const S_SWFT* r) { return r->kind == 's' || r->kind == 't' || r->kind == 'e' || sitePoints(r) > 1; }

// The reference text and the letters of one site of a residue chain.
struct Listing {
  std::string reference, letters;
  void refer(const std::string& piece) {
    if (reference.size() <= kReferenceRoom) reference += piece;
  }
};

// Adds record r (numbers already checked) to the listing.
void addRecord(Listing* t, const S_SWFT* r, const std::vector<S_RE*>& R, int n) {
  t->letters += letter(R[r->from]);
  if (r->from != r->to) {
    const bool comma = paired(r);
    t->refer((comma ? "," : ":") + numbered(R[r->to]));
    const int span = r->to - r->from;
    if (!comma && (span == 2 || span == 3))
      for (int k = 1; k < span; k++) t->letters += letter(R[r->from + k]);
    t->letters += letter(R[r->to]);
  }
  const int points = sitePoints(r);
  const int more[2] = {r->pos3, r->pos4};
  for (int k = 0; k < 2 && points >= 3 + k; k++) {
    if (!inChain(more[k], n)) continue;
    t->refer("," + numbered(R[more[k]]));
    t->letters += letter(R[more[k]]);
  }
}

// A number one past the chain means its last residue: the record keeps it.
void clampEnd(S_SWFT* r, int n) {
  if (r->from == n + 1) r->from = n;
  if (r->to == n + 1) r->to = n;
}

bool checked(const S_SWFT* r, int n) {
  bool ok = true;
  if (!inChain(r->from, n)) ok = wrer("[2934] bad 1st residue number in a site (res.# %d)", r->from);
  if (!inChain(r->to, n)) ok = wrer("[2935] bad 2nd residue number in a site (res.# %d)", r->to);
  return ok;
}

void printSite(int number, const std::string& range, const Listing& t, const S_SWFT* last) {
  const char* de = last->de && last->de[0] ? last->de : nullptr;
  const char kind = last->kind ? last->kind : ' ';
  const char* ref = t.reference.c_str();
  const char* letters = t.letters.c_str();
  if (last->dsw[0] && last->color < nkr) {
    const char* colour = kr[last->color].name;
    if (de)
      wrou("%3d FT   %-8s%14s a_/F%c %-26s %s %s [%s]\n", number, last->key, range.c_str(), kind, ref, letters, de,
           colour);
    else
      wrou("%3d FT   %-8s%14s a_/F%c %-26s %s [%s]\n", number, last->key, range.c_str(), kind, ref, letters, colour);
  } else if (de) {
    wrou("%3d FT   %-8s%14s a_/F%c %-26s %s %s\n", number, last->key, range.c_str(), kind, ref, letters, de);
  } else {
    wrou("%3d FT   %-8s%14s a_/F%c %-26s %s\n", number, last->key, range.c_str(), kind, ref, letters);
  }
}

void listChain(S_ML* ml) {
  const std::vector<S_RE*> R = chainTable(ml);
  const int n = static_cast<int>(R.size()) - 1;
  wrou("----------- sites for a_%s.%s ------------\n", ml->ob->name, ml->name);
  int number = 1;
  for (S_SWFT* r = ml->sites; r; number++) {
    if (r->ftclass == 0) {  // secondary structure
      r = r->next;
      continue;
    }
    clampEnd(r, n);
    if (!checked(r, n) || n < 1) {
      r = r->next;
      continue;
    }
    const std::string range = rangeText(r);
    Listing t;
    t.reference = "a_" + std::string(ml->ob->name) + "." + ml->name + "/" + numbered(R[r->from]);
    addRecord(&t, r, R, n);
    S_SWFT* last = r;
    while (continues(last)) {
      S_SWFT* next = last->next;
      clampEnd(next, n);
      if (inChain(next->from, n) && inChain(next->to, n)) {
        t.refer("," + numbered(R[next->from]));
        addRecord(&t, next, R, n);
      }
      last = next;
    }
    if (t.reference.size() >= 58 && t.reference.size() <= 61) t.reference += "..";
    if (t.letters.size() < 4) t.letters.resize(4, ' ');
    printSite(number, range, t, last);
    r = last->next;
  }
}

// A molecule that is no residue chain: one plain line per record.
void listOther(const S_ML* ml) {
  wrou("----------- sites for a_%s.%s ------------\n", ml->ob->name, ml->name);
  int number = 1;
  for (const S_SWFT* r = ml->sites; r; r = r->next, number++)
    wrou("  %d %s   %s %s\n", number, r->key, mlst(ml), r->de ? r->de : "");
}

void listEverySequence() {
  for (int i = 0; i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) shSiteSwiss(&sh->vase[i], 1);
}

}  // namespace sitecmds

int shSite() {
  int named = 0;
  while (S_VASE* s = sitecmds::takeSequence()) {
    shSiteSwiss(s, 1);
    named++;
  }
  const bool sequenceWord = sh->keywordGiven[cm_sequence] != 0;
  sh->keywordGiven[cm_sequence] = 0;
  const int slot = gecmsl(-1);
  if (slot < 0 && (named || sequenceWord || !sh->cuob)) {
    if (!named) sitecmds::listEverySequence();
    return 1;
  }
  if (vknoob()) return 0;
  const uint32_t b = slotBit(slot < 0 ? 0 : slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (slot < 0 ? ob != sh->cuob : !(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b) || !ml->sites) continue;
      if (!sitePolymer(ml)) {
        // The listing ends with the first molecule that is no chain.
        sitecmds::listOther(ml);
        return 1;
      }
      sitecmds::listChain(ml);
    }
  }
  return 1;
}
