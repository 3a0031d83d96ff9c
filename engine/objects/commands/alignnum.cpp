// The align command's dispatch and the renumbering of residues by
// consecutive numbers, an integer or string array or one text, with the
// order check that closes every renumbering.
#include "engine/objects/commands/alignnum.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "engine/objects/build/objnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/sequence/align/alignseqs.h"
#include "engine/sequence/analysis/align3d.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace alignnum {

const char* const kSyntax =
    " Syntax:\n  align number <ms>|{<rs> [molecule]} <s>|<i_start>|<I>|<S>\n"
    "  align number <ms_linked_to_seq_in_ali> <seqMaster> [<i_start>] \n";

enum { kNterClass = 5, kCterClass = 6 };

int classOf(const S_RE* re) { return re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

// The insertion code that follows code among equal numbers: " " gives
// "A", "Z" gives "a", and "z" stays.
char nextCode(char code) {
  if (code == ' ') return 'A';
  if (code == 'Z') return 'a';
  if ((code >= 'A' && code < 'Z') || (code >= 'a' && code < 'z')) return static_cast<char>(code + 1);
  return 'z';
}

// A label text: the decimal number at its start (0 without digits) and
// its first letter anywhere, or " ".
void readLabel(const char* text, int16_t* number, char* code) {
  if (!text) text = "";
  *number = static_cast<int16_t>(std::strtol(text, nullptr, 10));
  *code = ' ';
  for (const char* c = text; *c; c++)
    if (std::isalpha(static_cast<unsigned char>(*c))) {
      *code = *c;
      break;
    }
}

// Where the labels come from and how far the arrays have been used.
struct Labels {
  const S_VAIIAY* ints = nullptr;
  const S_VASTAY* texts = nullptr;
  const char* text = nullptr;
  int start = 1;
  bool perMolecule = true;  // consecutive numbers start again per molecule
  int j = 0;                // array elements used, for the whole command
  int renumbered = 0;
};

// Labels the residue; false when the array is used up.
bool label(Labels& L, S_RE* re, int* running, bool* hasPrevious, int16_t* prevNumber, char* prevCode) {
  if (L.ints) {
    if (L.j >= L.ints->size || !L.ints->pt) return false;
    int16_t number = static_cast<int16_t>(L.ints->pt[L.j++]);
    char code = *hasPrevious && number == *prevNumber ? nextCode(*prevCode) : ' ';
    re->number = number;
    re->ins = code;
    *hasPrevious = true;
    *prevNumber = number;
    *prevCode = code;
  } else if (L.texts) {
    if (L.j >= L.texts->size || !L.texts->pt) return false;
    readLabel(L.texts->pt[L.j++], &re->number, &re->ins);
  } else if (L.text) {
    readLabel(L.text, &re->number, &re->ins);
  } else {
    re->number = static_cast<int16_t>((*running)++);
    re->ins = ' ';
  }
  L.renumbered++;
  return true;
}

void labelResidues(int slot, Labels& L) {
  uint32_t bit = 1u << (slot & 31);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    int running = L.start;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (L.perMolecule) running = L.start;
      bool hasPrevious = false;
      int16_t prevNumber = 0;
      char prevCode = ' ';
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->selMask & bit) label(L, re, &running, &hasPrevious, &prevNumber, &prevCode);
    }
  }
}

// Labels that decrease along a chain: a C-terminal cap moves behind its
// predecessor, an N-terminal cap in front of its successor; the rest
// count as errors. Returns the error count.
int orderCheck(int slot) {
  uint32_t bit = 1u << (slot & 31);
  bool warn = settingOn("l_warn");
  int errors = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      for (S_RE* p = ml->firstRes; p && p->next; p = p->next) {
        S_RE* q = p->next;
        bool down = q->number < p->number ||
                    (q->number == p->number && static_cast<signed char>(q->ins) < static_cast<signed char>(p->ins));
        if (!down) continue;
        if (classOf(q) == kCterClass) {
          q->number = static_cast<int16_t>(p->number + 1);
        } else if (classOf(p) == kNterClass) {
          p->number = static_cast<int16_t>(q->number - 1);
        } else {
          errors++;
          if (warn) {
            // rest keeps two results, so both names stand at once.
            const char* first = rest(p);
            const char* second = rest(q);
            wrwarn(" Warning> unsupported order of residue labels in '%s': '%s' is followed by '%s'\n", mlst(ml),
                   first, second);
          }
        }
      }
    }
  }
  return errors;
}

int closing(int slot, int renumbered) {
  int errors = orderCheck(slot);
  if (settingOn("l_info"))
    wrou(" Info> %d residue(s) renumbered. %d error%c\n", renumbered, errors, errors == 1 ? ' ' : 's');
  return 1;
}

S_VASE* takeSequence() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) w = gecmar(WD_SEQUENCE);
  return w ? static_cast<S_VASE*>(w->value) : nullptr;
}

}  // namespace alignnum

int vkAlignNumber(int slot) {
  if (slot < 0 || gecmop(cm_help)) return wrou("%s\n", alignnum::kSyntax), 1;
  if (const S_VASE* master = alignnum::takeSequence()) {
    int renumbered = 0;
    if (!vkAlignNumberSeq(slot, master, gecmii(0), &renumbered)) return 0;
    return alignnum::closing(slot, renumbered);
  }
  alignnum::Labels L;
  L.start = gecmii(1);
  L.text = gecmst(nullptr);
  bool moleculeWord = gecmop(cm_molecule) != 0;
  L.ints = gecmiiay();
  L.texts = gecmstay();
  int level = sh->slotLevel[slot & 31];
  if (level == LEVEL_ATOM) return wrer("[1051] residue, molecule or object selection is expected");
  // I, then S, then T, then consecutive numbers.
  if (L.ints) L.texts = nullptr;
  if (L.ints || L.texts) L.text = nullptr;
  L.perMolecule = level != LEVEL_RESIDUE || moleculeWord;
  alignnum::labelResidues(slot, L);
  return alignnum::closing(slot, L.renumbered);
}

int vkAlign() {
  bool number = gecmop(cm_number) != 0;
  if (number && (n_cmar(-1) == 0 || fncmop(cm_help))) return vkAlignNumber(-1);
  int slot = gecmsl(-1);
  if (slot >= 0) {
    if (number) return vkAlignNumber(slot);
    int second = gecmsl(-1);
    if (second >= 0) return vkAlign3D(slot, second);
    return wrer("[1054] wrong align command");
  }
  // The sequence aligner runs with the first method; the user's choice
  // is back afterwards.
  S_VAPREF* method = static_cast<S_VAPREF*>(settingRecord("alignMethod", WD_PREFERENCE));
  int kept = method ? method->current : 0;
  if (method) method->current = 0;
  int result = vkAlignSequences();
  if (method) method->current = kept;
  return result;
}
