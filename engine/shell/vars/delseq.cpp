// Bulk deletion of sequences: by length range, by count from the end of the
// store, by name pattern, and by rule (selected, outside alignments,
// unknown letters, SwissProt-like names, alphabet, or everything), and the
// removal of their secondary-structure texts. Sequence records never move:
// they are emptied first and the name table and the store are tidied once
// at the end.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "engine/shell/vars/delete.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/sequence/align/alitext.h"  // seqInAli
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/vars/seqextras.h"
#include "engine/util/lineedit.h"  // dtConfirm
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/wildcard.h"

namespace delseq {

// Locked bit of a sequence's flag word: kept by the plain clearing.
const unsigned SE_LOCKED = 0x100;

// The text contains a percent sign, so it has to be printed as an argument of "%s" and not as the
// format itself.
const char kHelp[] =
    " Syntax: \n  delete sequence [selection|compress|nucleotide|protein|peptide|unknown|swiss] # "
    "2-not in alignments, 5 same as 6, unknown: more than 20% of 'X'\n  delete sequence "
    "<s_name_pattern>\n  delete sequence <i_min> <i_max> # deletes sequences OUTSIDE the range \n  "
    "delete sequence <n_seq_from_list_end>\n  delete sequence sstructure\n";

// The alphabet kind of a sequence's extension; the shared default is the
// protein one.
enum { RESO_PROTEIN = 0, RESO_NUCLEOTIDE = 2 };
// A sequence without an extension counts as protein, so the protein rule takes it too.
int alphabetKind(const S_VASE* s) { return s->seex ? s->seex->reso : RESO_PROTEIN; }

// An emptied record has no name and therefore fails this test, which keeps later loops from taking
// or counting it again.
bool deletable(const S_VASE* s) { return s->name[0] && !(s->flags & VA_PROTECTED); }

// Empties the sequence at i when it passes; counts into *n.
void take(int i, int* n, int* ok) {
  *ok &= dtSeqPre(i);
  (*n)++;
}

// Only the compress rule passes a nonzero locked count. The endings give "1 locked sequence was
// not deleted" and "3 locked sequences were not deleted".
void report(int deleted, int locked) {
  if (!settingOn("l_info")) return;
  wrou(" Info> %d sequence%s deleted\n", deleted, deleted == 1 ? "" : "s");
  if (locked)
    wrou(" Info> %d locked sequence%s not deleted\n", locked, locked == 1 ? " was" : "s were");
}

// A variable holds its number behind the value pointer, while a constant carries it in the word's
// code.
int integerValue(const S_CMWD* w) {
  return w->type == WD_INTEGER ? static_cast<int>(static_cast<const S_VAII*>(w->value)->value)
                               : static_cast<int>(w->code);
}

// The number of integers picks the mode: two give a length range, one gives a count from the end.
// A name pattern is looked for only when there is no integer.
int byArguments() {
  int ok = 1, n = 0;
  S_CMWD* a = gecmar(WD_INTCONST);
  if (!a) a = gecmar(WD_INTEGER);
  S_CMWD* b = a ? gecmar(WD_INTCONST) : nullptr;
  if (a && !b) b = gecmar(WD_INTEGER);
  if (a && b) {
    int lo = integerValue(a), hi = integerValue(b);
    // The limits themselves are kept: with 50 and 100, lengths 49 and 101 go while 50 and 100
    // stay. An interrupt ends the loop, but what was emptied by then is still tidied below.
    for (int i = sh->nSequences - 1; i >= 0 && !sh->interruptRequest; i--) {
      const S_VASE* s = &sh->vase[i];
      if (deletable(s) && (s->length < lo || s->length > hi)) take(i, &n, &ok);
    }
  } else if (a) {
    // Records that may not be deleted do not use up the count: with 3 and a protected last
    // sequence, the three before it go. Zero or a negative number deletes nothing.
    int left = integerValue(a);
    for (int i = sh->nSequences - 1; i >= 0 && left > 0; i--) {
      if (!deletable(&sh->vase[i])) continue;
      take(i, &n, &ok);
      left--;
    }
  } else if (const char* pattern = gecmst(nullptr)) {
    // Questions are asked only when input comes from the keyboard, so a command from another
    // source does not wait for an answer.
    bool asking = settingOn("l_confirm") && sh->keyboardInput;
    unsigned char reset = 1;
    bool headed = false;
    for (int i = 0; i < sh->nSequences && !sh->interruptRequest; i++) {
      const S_VASE* s = &sh->vase[i];
      if (!deletable(s) || !pn_new_match(pattern, s->name)) continue;
      if (asking) {
        if (!headed) wrou("-------------- sequences --------------\n");
        headed = true;
        int answer = dtConfirm(s->name, &reset);
        // Q ends the search but not the command; sequences accepted before it still pass through
        // dtSeqPost.
        if (answer == 'Q') break;
        if (!answer) continue;
      }
      take(i, &n, &ok);
    }
  }
  dtSeqPost(n);
  report(n, 0);
  return ok;
}

// When several rule words are given, the first in the order of the tests below wins: selection,
// compress, nucleotide, protein, unknown, swiss.
int byRule() {
  if (delcmd::has(cm_help)) {
    wrou(" %s\n", kHelp);
    return 1;
  }
  int ok = 1, n = 0, locked = 0;
  bool selection = delcmd::has(cm_selection), compress = delcmd::has(cm_compress);
  bool nucleotide = delcmd::has(cm_nucleotide), protein = delcmd::has(cm_protein) || delcmd::has(cm_peptide);
  bool unknown = delcmd::has(cm_unknown), swiss = delcmd::has(cm_swiss);
  if (!selection && !compress && !nucleotide && !protein && !unknown && !swiss) {
    int before = sh->nAlignments;
    // The bare form removes the alignments before the sequences. The index is checked again on
    // each turn, since one call may shorten the list by more than one.
    for (int i = sh->nAlignments - 1; i >= 0; i--)
      if (i < sh->nAlignments) ok &= dtAlignment(i) ? 1 : 0;
    // The difference of the two counts stays right whether a call removed one alignment, several
    // or none.
    int gone = before - sh->nAlignments;
    if (settingOn("l_info")) wrou(" Info> %d alignment%s deleted\n", gone, gone == 1 ? "" : "s");
  }
  for (int i = sh->nSequences - 1; i >= 0; i--) {
    const S_VASE* s = &sh->vase[i];
    if (!deletable(s)) continue;
    if (selection) {
      if (s->flags & VA_SELECTED) take(i, &n, &ok);
    } else if (compress) {
      if (i < sh->nSysSequences) continue;
      // Here "locked" means used in an alignment; the SE_LOCKED bit plays no part in this rule.
      if (seqInAli(nullptr, s, nullptr) >= 0) locked++;
      else take(i, &n, &ok);
    } else if (nucleotide) {
      if (alphabetKind(s) == RESO_NUCLEOTIDE) take(i, &n, &ok);
    } else if (protein) {
      if (alphabetKind(s) == RESO_PROTEIN) take(i, &n, &ok);
    } else if (unknown) {
      // The share must exceed a fifth: of 10 letters, 2 unknown ones keep the sequence and 3
      // delete it. An empty sequence stays.
      if (nof_x_in_seq(s) > 0.2 * s->length) take(i, &n, &ok);
    } else if (swiss) {
      if (isSwiss(s->name)) take(i, &n, &ok);
    } else if (!(s->flags & SE_LOCKED)) {
      take(i, &n, &ok);
    }
  }
  dtSeqPost(n);
  report(n, locked);
  return ok;
}

}  // namespace delseq

using namespace delseq;

// The name is cleared even when freeing fails, so the record counts as gone and the 0 only reports
// the failure. Callers must run dtSeqPost afterwards to drop its name table entry.
int dtSeqPre(int index) {
  S_VASE* s = &sh->vase[index];
  int ok = freeSequence(s) ? 1 : 0;
  s->name[0] = '\0';
  return ok;
}

// The table is packed in place: kept never passes p, so no unread entry is overwritten and the
// order holds. The store is only shortened at its end: with records A, empty, B, empty, the count
// falls from 4 to 3 and the inner gap remains.
void dtSeqPost(int n) {
  int before = sh->nNames, kept = 0;
  for (int p = 0; p < sh->nNames; p++) {
    const S_VKSHOB& e = sh->vkshob[p];
    bool emptied = (e.type == WD_SEQUENCE || e.type == WD_SEQCONST) && e.name && !e.name[0];
    if (!emptied) sh->vkshob[kept++] = e;
  }
  sh->nNames = kept;
  int removed = before - kept;
  // One table entry is expected for each emptied sequence. A mismatch is reported, but the tidying
  // still runs to the end.
  if (removed != n) wrer("[1102] vek-absurd in dtSequences() %d-%d=%d != %d", before, n, before - n, kept);
  sh->nameTableChanged = 1;
  soimshob();
  while (sh->nSequences > 0 && !sh->vase[sh->nSequences - 1].name[0]) sh->nSequences--;
}

// Protected sequences stay even when their flags match the mask, and no count is printed.
int dtSelSequences(unsigned mask) {
  int ok = 1, n = 0;
  for (int i = sh->nSequences - 1; i >= 0; i--)
    if (deletable(&sh->vase[i]) && (sh->vase[i].flags & mask)) take(i, &n, &ok);
  dtSeqPost(n);
  return ok;
}

int nof_x_in_seq(const S_VASE* sequence) {
  int n = 0;
  for (int i = 0; sequence->se && i < sequence->length; i++)
    if (sequence->se[i] == 'x' || sequence->se[i] == 'X') n++;
  return n;
}

// "ABC_HUMAN" passes with its single underscore, "A_B_C" does not, and "Abc_X" fails on its
// lower-case letters. A lower-case u is allowed as the second character, so "VuX" passes without
// an underscore.
bool isSwiss(const char* name) {
  int underscores = 0;
  for (int i = 0; name[i]; i++) {
    if (std::islower(static_cast<unsigned char>(name[i])) && !(i == 1 && name[i] == 'u')) return false;
    if (name[i] == '_') underscores++;
  }
  if (underscores == 1) return true;
  return name[0] == 'V' && name[1] == 'u';
}

int dtSequences(int withArguments) { return withArguments ? byArguments() : byRule(); }

int vkDtSstructure() {
  // The answer is saved first because the next statement clears the keyword.
  const bool everySequence = delcmd::has(cm_sequence);
  sh->keywordGiven[cm_sequence] = 0;
  int n = 0;
  // Every sequence handed in is counted, whether or not it had a text. The protected flag is not
  // tested, as the sequence and its name remain.
  auto clear = [&n](S_VASE* s) {
    // A scratch extension belongs to a value of this command: its text
    // stays in the scratch space.
    if (s->seex && s->seex->ss) {
      if (!isbfcm(s->seex)) std::free(s->seex->ss);
      s->seex->ss = nullptr;
    }
    n++;
  };
  if (delcmd::has(cm_selection)) {
    for (int i = 0; i < sh->nSequences; i++)
      if (sh->vase[i].name[0] && (sh->vase[i].flags & VA_SELECTED)) clear(&sh->vase[i]);
  } else if (everySequence) {
    for (int i = 0; i < sh->nSequences; i++)
      if (sh->vase[i].name[0]) clear(&sh->vase[i]);
  } else {
    for (S_CMWD* w; (w = gecmar(WD_SEQCONST)) || (w = gecmar(WD_SEQUENCE));) clear(static_cast<S_VASE*>(w->value));
  }
  if (settingOn("l_info")) wrou(" Info> %d sstructure%c deleted\n", n, n == 1 ? ' ' : 's');
  return 1;
}
