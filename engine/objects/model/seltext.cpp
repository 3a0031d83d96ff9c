// Text names of a selection ("1crn.a/15/ca", runs of residues as
// "a/10:14", variables as "1crn.a/15/phi") and the list of cysteine
// sulfurs with extra bonds of one object.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/objects/model/objlookup.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace seltext {

// A null mode equals no word, so a caller that passes null gets the default naming.
bool is(const char* mode, const char* word) { return mode && !std::strcmp(mode, word); }

// Calls text(std::string) for every name of the slot's marks in order.
template <class Emit>
void eachName(int slot, const char* mode, Emit emit) {
  uint32_t bit = slotBit(slot);
  bool compress = is(mode, "compress");
  if (is(mode, "variable")) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      // Variable marks sit in the atom's vk words, so neither the object's selMask nor the slot's
      // level is consulted here. An atom with two of its three words marked gives two names, in
      // the order t, a, b.
      if (ob->type != 0) continue;
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
        if (!a->vk || !a->re || !a->re->ml) continue;
        uint32_t masks[3] = {a->vk->tMask, a->vk->aMask, a->vk->bMask};
        const char* names[3] = {a->vk->tName, a->vk->aName, a->vk->bName};
        for (int k = 0; k < 3; k++)
          if (masks[k] & bit)
            emit(std::string(ob->name) + "." + a->re->ml->name + "/" + renu(a->re) + "/" + names[k]);
      }
    }
    return;
  }
  int level = sh->slotLevel[slot & 31];
  bool perResidue = compress || is(mode, "residue") || is(mode, "name");
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    std::string obPart = compress ? "" : std::string(ob->name) + ".";
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      std::string head = obPart + ml->name + "/";
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        if (level == LEVEL_ATOM) {
          bool withAtom = !compress && !is(mode, "residue");
          // A name is emitted for each marked atom even when withAtom is false, so two marked
          // atoms of one residue then give the same text twice.
          for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
            if (a->selMask & bit) emit(head + renu(re) + (withAtom ? std::string("/") + a->name : ""));
          continue;
        }
        std::string text = head + renu(re);
        // A run follows the marks along the residue chain, not the numbers: if the neighbours
        // numbered 10, 11 and 14 are all marked, the text ends in "10:14". Moving re to the last
        // member makes the outer loop resume behind the run. A run stays within its molecule.
        if (!perResidue) {
          S_RE* last = re;
          while (last->next && (last->next->selMask & bit)) last = last->next;
          if (last != re) {
            text += ":";
            text += renu(last);
            re = last;
          }
        }
        emit(text);
      }
    }
  }
}

}  // namespace seltext

using namespace seltext;

int rsStrings(int slot, char*** out, const char* mode) {
  *out = nullptr;
  // Zero stands both for a slot without names and for failed memory; in either case *out stays
  // null.
  int level = sh->slotLevel[slot & 31];
  bool runs = !is(mode, "variable") && level != LEVEL_ATOM && !is(mode, "compress") &&
              !is(mode, "residue") && !is(mode, "name");
  if (runs && is(mode, "append")) return wrer("[3178] Not ready yet");
  int n = 0;
  // The names are generated twice, first to size the table and then to fill it, so both passes
  // must see the same marks and mode.
  eachName(slot, mode, [&n](const std::string&) { n++; });
  if (!n) return 0;
  char** texts = static_cast<char**>(banew(sizeof(char*) * static_cast<size_t>(n)));
  if (!texts) return 0;
  int k = 0;
  bool failed = false;
  eachName(slot, mode, [&](const std::string& t) {
    // After one failed copy the walk still runs to its end but copies nothing more, and the partly
    // filled table is not handed out.
    char* copy = failed ? nullptr : scratchCopy(t.c_str(), t.size());
    if (!copy) failed = true;
    else texts[k++] = copy;
  });
  if (failed) return 0;
  *out = texts;
  return n;
}

int slssbo(S_OB* object, int slot) {
  // A null object counts as done: nothing is marked and the slot's list stays as it is.
  if (!object) return 1;
  int n = 0;
  for (S_AT* a = obFirstAtom(object); a; a = a->next) {
    int code = atomCode(a);
    n += code == 252 || code == 268;
  }
  // This pass repeats the test of the counting pass, so k ends at n and the array is filled
  // exactly.
  S_AT** sulfurs = n ? static_cast<S_AT**>(banew(sizeof(S_AT*) * static_cast<size_t>(n))) : nullptr;
  if (n && !sulfurs) return wrer("[3179] slssbo: out of buffer space");
  int k = 0;
  for (S_AT* a = obFirstAtom(object); a; a = a->next) {
    int code = atomCode(a);
    if (code == 252 || code == 268) sulfurs[k++] = a;
  }
  // The reference makes the later assignment update the shell's own pointer, which must happen
  // because resizing may move the block. At least one element is requested even when n is 0.
  S_AT**& list = sh->lisl[slot & 31].at;
  void* grown = vkRenew(list, sizeof(S_AT*), n > 0 ? n : 1, "sh->lisl[vxslou].at", "S_AT *", __FILE__, __LINE__);
  if (!grown) return 0;
  list = static_cast<S_AT**>(grown);
  uint32_t bit = slotBit(slot);
  for (int i = 0; i < n; i++) {
    S_AT* a = sulfurs[i];
    // Entries keep their position among the n atoms found; one without a record or without c2
    // leaves a null there, so readers of the list must expect gaps. Bits are only added, and the
    // marks of ancestors are not touched.
    list[i] = nullptr;
    if (!a->vk || !a->vk->c2) continue;
    a->selMask |= bit;
    list[i] = a;
  }
  return 1;
}
