// make sequence: sequences from the chain molecules of objects, from the
// sequences of an alignment cut to its columns (with a new alignment of the
// cut sequences), random sequences for tests; and the guide trees of
// alignments and tables, whose clustering is not part of this build.
#include "engine/objects/commands/mkseq.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>  // for std::swap
#include <vector>

#include "engine/functions/objects/vekname.h"  // makeVekName, itona
#include "engine/objects/build/molseq.h"     // mkmlse
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/varcounts.h"  // append2sout
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/vardelete.h"  // dtAlignment
#include "engine/shell/vars/varfree.h"    // dtSeqFromAlignment
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/random.h"
#include "engine/util/vkalloc.h"

namespace mkseq {

const char kSyntax[] =
    "Syntax:\n  make sequence <ms>\n  make sequence <alignment> i_from i_to  # extract sequence fragments and copy "
    "alignment: see s_out\n  make sequence <n> [ <le_min> [<le_max>]] # random sequences\n";

// Alanine twice: it comes twice as often as the other letters.
const char kAlphabet[] = "AASDFGHKLQWERTYIPCVNM";
enum { ALPHABET_SIZE = sizeof kAlphabet - 1, AMINO = 0, NUCL = 2 };

// The name= option: one string names the first sequence made, an array
// names sequence k while k is within it.
struct Names {
  const char* single = nullptr;
  const S_VASTAY* array = nullptr;
  const char* at(int k) const {
    if (array) return k < array->size && array->pt && array->pt[k] && array->pt[k][0] ? array->pt[k] : nullptr;
    return k == 0 ? single : nullptr;
  }
};

// What was made, for the closing line.
struct Made {
  int count = 0;
  std::string last;  // the name of the last sequence made
};

Names takeNames() {
  Names n;
  if (S_CMWD* w = geopar(cm_name, WD_SARRAYCONST)) n.array = static_cast<const S_VASTAY*>(w->value);
  else if (S_CMWD* v = geopar(cm_name, WD_SARRAY)) n.array = static_cast<const S_VASTAY*>(v->value);
  else n.single = geopst(cm_name);
  return n;
}

S_CMWD* takeAlignment() {
  S_CMWD* w = gecmar(WD_ALIGNCONST);
  return w ? w : gecmar(WD_ALIGNMENT);
}

// The slot of the next selection argument, or -1. A selection variable
// word carries its record, a selection value its slot.
int takeSelection() {
  if (S_CMWD* w = gecmar(WD_ASELCONST)) return static_cast<int>(w->code & 31);
  if (S_CMWD* v = gecmar(WD_ASELECTION)) return v->value ? static_cast<const S_VASLAT*>(v->value)->slot & 31 : -1;
  return -1;
}

int classOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : -1; }

// A chain: the first or the second residue is an amino acid or a
// nucleotide.
bool isChain(const S_ML* ml) {
  const S_RE* first = ml->firstRes;
  const S_RE* second = first ? first->next : nullptr;
  for (const S_RE* re : {first, second})
    if (classOf(re) == AMINO || classOf(re) == NUCL) return true;
  return false;
}

// warning: the number of the warning for a molecule without a sequence.
void fromMolecule(S_ML* ml, int withResolution, const Names& names, int warning, Made* made) {
  int index = mkmlse(ml, withResolution, names.at(made->count));
  if (index <= 0) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [%d] couldn't make sequence for a_%s.%s\n", warning, ml->ob ? ml->ob->name : "", ml->name);
    return;
  }
  made->count++;
  made->last = sh->vase[index - 1].name;
}

bool marked(uint32_t mask, int slot) { return (mask >> (slot & 31)) & 1u; }

// Every chain molecule marked in the slot, object by object.
int fromSelection(int slot, int withResolution, const Names& names, Made* made) {
  int level = sh->slotLevel[slot];
  if (level != LEVEL_OBJECT && level != LEVEL_MOLECULE)
    return wrer("[1915] Use: %s %s [ms_molecules]", "make", "sequence");
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!marked(ob->selMask, slot)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (marked(ml->selMask, slot) && isChain(ml))
        fromMolecule(ml, withResolution, names, 198, made);
  }
  return 1;
}

int fromCurrentObject(int withResolution, const Names& names, Made* made) {
  if (!sh->cuob) return 1;
  for (S_ML* ml = sh->cuob->firstMol; ml; ml = ml->next)
    if (isChain(ml))
      fromMolecule(ml, withResolution, names, 199, made);
  return 1;
}

// A new sequence variable with the given letters (fewer than 2^31: an
// alignment's columns or a length argument), under a valid name not yet in
// use made from base. Null after an error.
S_VASE* newSequence(const char* base, const char* letters, size_t length) {
  std::string name = makeVekName(base, -1, MKNAME_VALID | MKNAME_UNIQUE);
  int index = -1;
  if (!mkshva(name.c_str(), WD_SEQUENCE, &index) || index < 0) return nullptr;
  S_VASE* s = &sh->vase[index];
  char* text = msnew(static_cast<int>(length));
  if (!text) return nullptr;
  std::memcpy(text, letters, length);
  std::free(s->se);
  s->se = text;
  s->length = static_cast<int>(length);
  return s;
}

// The lengths of the random sequences: 10 to 25, one length L, or L1 to L2
// (inclusive, either order). False after the message for a length below 1.
bool randomLengths(int* low, int* high) {
  *low = 10;
  *high = 25;
  if (S_CMWD* a = gecmar(WD_INTCONST)) {
    *low = *high = static_cast<int>(a->code);
    if (S_CMWD* b = gecmar(WD_INTCONST)) *high = static_cast<int>(b->code);
  }
  if (*low > *high) std::swap(*low, *high);
  if (*low < 1) return wrer("sequence length %d is below 1. %s", *low, kSyntax), false;
  return true;
}

int randomSequences(int n, Made* made) {
  int low, high;
  if (!randomLengths(&low, &high)) return 0;
  std::string letters;
  for (int i = 0; i < n; i++) {
    int length = high > low ? iirnnu(low, high + 1) : low;
    letters.resize(static_cast<size_t>(length));
    for (int k = 0; k < length; k++) letters[static_cast<size_t>(k)] = kAlphabet[iirnnu(0, ALPHABET_SIZE)];
    S_VASE* s = newSequence(i <= 25 ? itona(i) : "{", letters.data(), letters.size());
    if (!s) return 0;
    made->count++;
    made->last = s->name;
    if (settingOn("l_info")) wrou(" %s \t%s\n", s->name, s->se);
  }
  return 1;
}

bool inStore(const S_VAAL* a) { return sh->vaal && a >= sh->vaal && a < sh->vaal + sh->nAlignments; }

bool isMember(const S_VAAL* a, const S_VASE* s) {
  for (int k = 0; a->se && k < a->nseq; k++)
    if (a->se[k] == s) return true;
  return false;
}

// Molecules that a copy linked to the new alignment through a sequence it
// no longer holds lose that link.
void unlinkStrays(const S_VAAL* a) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->ali == a && !isMember(a, ml->seq)) ml->ali = nullptr;
}

// The name of the last sequence cut from an alignment.
std::string lastCut;

// Sequence k of the source cut to its residues; the new alignment's row
// for it numbers the residue columns 0, 1, 2, ... A residue index outside
// the sequence counts as a gap.
bool cutMember(const S_VAAL* source, int k, S_VAAL* target, bool* empty) {
  const S_VASE* s = source->se ? source->se[k] : nullptr;
  const int* row = source->al ? source->al[k] : nullptr;
  int* newRow = target->al ? target->al[k] : nullptr;
  std::string letters;
  for (int c = 0; c < source->length; c++) {
    int r = row ? row[c] : -1;
    bool residue = s && s->se && r >= 0 && r < s->length;
    if (newRow) newRow[c] = residue ? static_cast<int>(letters.size()) : -1;
    if (residue) letters += s->se[r];
  }
  *empty = letters.empty();
  if (*empty) return true;
  S_VASE* cut = newSequence(s->name, letters.data(), letters.size());
  if (!cut) return false;
  target->se[k] = cut;
  lastCut = cut->name;
  return true;
}

}  // namespace mkseq

int mkSeqFromAli(S_VAAL* a, int* count, unsigned long long) {
  using namespace mkseq;
  if (!a) return 0;
  std::string name = makeVekName(inStore(a) && a->name[0] ? a->name : "ali1", -1, MKNAME_VALID | MKNAME_UNIQUE);
  if (!append2sout(nullptr)) return 0;
  if (count) *count = a->nseq;
  int index = -1;
  if (!mkshva(name.c_str(), WD_ALIGNMENT, &index) || index < 0) return 0;
  S_VAAL* t = &sh->vaal[index];
  // A new alignment left half made is deleted again (unless the copy
  // deleted it already).
  auto failed = [index, &name]() {
    if (index < sh->nAlignments && name == sh->vaal[index].name) dtAlignment(index);
    return 0;
  };
  if (!copyVar(WD_ALIGNMENT, t, a, 0)) return failed();
  if (!t->se || (a->length > 0 && !t->al)) return failed();
  // All members are cut first and the empty ones removed after: a removal
  // drops the columns left empty, which would shift the rows still to be
  // numbered by the source's columns.
  std::vector<S_VASE*> empties;
  for (int k = 0; k < a->nseq && k < t->nseq; k++) {
    bool empty = false;
    if (!cutMember(a, k, t, &empty)) return failed();
    if (empty) empties.push_back(t->se[k]);
  }
  unlinkStrays(t);
  for (S_VASE* s : empties) {
    if (count) --*count;
    int kept = index;
    dtSeqFromAlignment(s, &kept);
    if (kept != index) {
      if (settingOn("l_warn")) wrwarn(" Warning> less than two fragments left. Alignment is NOT created\n");
      return 1;
    }
  }
  return append2sout(name.c_str());
}

int vkMkSequence() {
  using namespace mkseq;
  int withResolution = gecmop(cm_resolution);
  Names names = takeNames();
  Made made;
  bool random = false;
  int result = 1;
  if (gecmop(cm_help)) {
    wrou("%s\n", kSyntax);
    return 1;
  }
  if (S_CMWD* w = takeAlignment()) {
    lastCut.clear();
    result = mkSeqFromAli(static_cast<S_VAAL*>(w->value), &made.count, 0);
    made.last = lastCut;
  } else if (int slot = takeSelection(); slot >= 0) {
    result = fromSelection(slot, withResolution, names, &made);
  } else if (S_CMWD* n = fncmar(WD_INTCONST, 0); n && n->code > 0) {
    gecmar(WD_INTCONST);
    random = true;
    result = randomSequences(static_cast<int>(n->code), &made);
  } else {
    result = fromCurrentObject(withResolution, names, &made);
  }
  if (!result || !settingOn("l_info")) return result;
  const char* plural = made.count == 1 ? "" : "s";
  if (!random && made.count == 1 && !made.last.empty())
    wrou(" Info> sequence  %s  extracted or updated\n", made.last.c_str());
  else if (random)
    wrou(" Info> %d random sequence%s made\n", made.count, plural);
  else
    wrou(" Info> %d sequence%s extracted\n", made.count, plural);
  return 1;
}
