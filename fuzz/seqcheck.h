// The sequence readers' harnesses share these: checks of the sequence and
// alignment stores after a reading (residue texts of their length, texts
// of one character per residue, members that are named store slots, column
// maps that stay within the width and step through their residues one by
// one, comment and mask lines of width characters), the deletion of what a
// reading made, and a store sequence made from a text.
#ifndef VKB_FUZZ_SEQCHECK_H
#define VKB_FUZZ_SEQCHECK_H

#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "fuzz/fuzzshell.h"

namespace vkbfuzz {

inline bool inSequenceStore(const S_VASE* s) { return s >= sh->vase && s < sh->vase + sh->nSequences; }

// A per-residue text of the sequence: null or exactly length characters.
inline void checkResidueText(const char* text, int length) {
  if (text && std::strlen(text) != static_cast<size_t>(length)) abort();
}

inline void checkSequences() {
  for (int i = 0; i < sh->nSequences; i++) {
    const S_VASE* s = &sh->vase[i];
    if (!s->name[0]) continue;
    if (s->length < 0) abort();
    if (s->length > 0 && !s->se) abort();
    checkResidueText(s->length > 0 ? s->se : nullptr, s->length);
    if (s->seex) {
      checkResidueText(s->seex->ss, s->length);
      checkResidueText(s->seex->ftmask, s->length);
    }
  }
}

inline void checkAlignments() {
  for (int i = 0; i < sh->nAlignments; i++) {
    const S_VAAL* a = &sh->vaal[i];
    if (!a->name[0]) continue;
    if (a->nseq < 0 || a->length < 0 || (a->nseq > 0 && !a->se)) abort();
    for (int k = 0; k < a->nseq; k++) {
      const S_VASE* s = a->se[k];
      if (!s || !inSequenceStore(s) || !s->name[0]) abort();
      if (!a->al) continue;
      if (!a->al[k] && a->length > 0) abort();
      int last = -1;
      for (int c = 0; c < a->length; c++) {
        int p = a->al[k][c];
        if (p < -1 || p >= s->length) abort();
        // Residues follow one another along the row.
        if (p >= 0 && p != last + 1) abort();
        if (p >= 0) last = p;
      }
    }
    checkResidueText(a->text1, a->length);
    checkResidueText(a->text2, a->length);
    checkResidueText(a->text3, a->length);
    checkResidueText(a->mask, a->length);
  }
}

// Deletes the alignments, then the sequences; none of the user's is left.
inline void dropSequencesAndAlignments() {
  emptyStore(&sh->nAlignments, &sh->nSysAlignments, dtAlignment);
  for (int i = sh->nSequences - 1; i >= sh->nSysSequences; i--)
    if (sh->vase[i].name[0]) dtSequence(i);
  for (int i = sh->nSysSequences; i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) abort();
}

// A sequence of the store with those residues.
inline S_VASE* storeSequence(const char* name, const char* residues) {
  int index = -1;
  if (!mkshva(name, WD_SEQUENCE, &index)) abort();
  S_VASE* s = &sh->vase[index];
  std::free(s->se);
  s->se = msncpy(residues, -1);
  s->length = static_cast<int>(std::strlen(residues));
  return s;
}

}  // namespace vkbfuzz

#endif
