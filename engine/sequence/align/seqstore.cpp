// The shell's store of sequence variables: counting the slots that hold a
// sequence, and growing the store, which moves every pointer into it.
#include "engine/sequence/align/seqstore.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/seqread.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace seqstore {

// True when some atom of the shell's objects is tethered to a template:
// the tether tools keep sequence pointers of their own, so the store must
// not move under them.
bool anyTether() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* at = re->firstAtom; at && at->re == re; at = at->next)
          if (at->vk && at->vk->tetherTo) return true;
  return false;
}

// Moves a pointer into the old block [from, from + bytes) to the same
// place in the new block; anything else stays.
template <class T>
void shift(T*& p, uintptr_t from, size_t bytes, char* to) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (p && a >= from && a < from + bytes) p = reinterpret_cast<T*>(to + (a - from));
}

// Every pointer into the old store follows it to the new place: linked
// sequences of molecules, alignment members, the name table's sequence
// entries, the list of a read that runs and the words of the command.
void relocate(uintptr_t from, size_t bytes) {
  char* to = reinterpret_cast<char*>(sh->vase);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) shift(ml->seq, from, bytes, to);
  for (int i = 0; sh->vaal && i < sh->nAlignments; i++) {
    S_VAAL* a = &sh->vaal[i];
    for (int k = 0; a->se && k < a->nseq; k++) shift(a->se[k], from, bytes, to);
  }
  for (int i = 0; i < sh->nNames; i++) shift(sh->vkshob[i].name, from, bytes, to);
  // The read list lives in scratch space only while a read runs.
  for (int i = 0; sh->appendMode && pseli && i < npseli; i++) shift(pseli[i], from, bytes, to);
  for (int i = 0; sh->wordPool && i < sh->wordCount && i < sh->wordPoolSize; i++) {
    S_CMWD& w = sh->wordPool[i];
    if (w.type == WD_SEQUENCE || w.type == WD_SEQCONST) {
      char* v = static_cast<char*>(w.value);
      shift(v, from, bytes, to);
      w.value = v;
    }
  }
}

}  // namespace seqstore

int n_vase() {
  int n = 0;
  for (int i = 0; sh->vase && i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) n++;
  return n;
}

int expand_vase(int count) {
  long long need = static_cast<long long>(sh->nSequences) + (count > 0 ? count : 0);
  if (need <= sh->MnSequences && sh->vase) return 1;
  if (sh->nSequences > 0 && seqstore::anyTether())
    return wrer("[2539] too many sequences in file %s (%lld>%d = the current MnSequences limit)", sh->gbfina, need,
                sh->MnSequences);
  long long capacity = need / 1000 * 1000 + 2000;
  if (capacity > 0x7fffffffLL) capacity = -1;  // fails as an exhausted heap
  // A new block every time: the store always moves, so every pointer into
  // it is moved on every growth, never only when the heap happens to.
  S_VASE* grown = NNEW0(S_VASE, capacity);
  if (!grown) return 0;
  if (settingOn("l_info"))
    wrou(" Info> auto-increased the MnSequences limit from %d to %lld in order to read all sequences from file %s\n",
         sh->MnSequences, capacity, sh->gbfina);
  S_VASE* old = sh->vase;
  size_t bytes = static_cast<size_t>(old && sh->MnSequences > 0 ? sh->MnSequences : 0) * sizeof(S_VASE);
  if (bytes) std::memcpy(static_cast<void*>(grown), static_cast<const void*>(old), bytes);
  sh->vase = grown;
  sh->MnSequences = static_cast<int>(capacity);
  if (old) {
    seqstore::relocate(reinterpret_cast<uintptr_t>(old), bytes);
    std::free(old);
  }
  return 1;
}
