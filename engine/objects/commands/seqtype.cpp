// The residue class of sequences: the scores of the letters A to Z as a
// nucleotide and as a protein residue decide a guess; set type gives the
// class to sequences, the members of alignments, or every named sequence.
#include "engine/objects/commands/seqtype.h"

#include <cctype>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vkvars.h"

namespace seqtype {

enum { AMINO = 0, NUCL = 2, UNKNOWN = 13 };

// Per letter A..Z: the nucleotide score, then the protein score.
const signed char kProp[2][26] = {
    {4, 1, 4, 1, -99, -99, 4, 1, -99, -99, 2, -99, 2, 4, -99, -99, -99, 2, 2, 4, 4, 1, 2, 1, 2, -99},
    {3, 2, 3, 4, 4, 4, 3, 4, 4, -99, 4, 4, 4, 4, -99, 4, 4, 4, 4, 3, 0, 4, 4, 3, 4, 2}};

int guess(const S_VASE* s) {
  const long long L = s->length;
  long long n = 0, p = 0, k = 0;
  for (long long i = 0; i < L && s->se; i++) {
    const unsigned char c = static_cast<unsigned char>(s->se[i]);
    if (!isalpha(c)) {
      n -= 99;
      p -= 99;
      continue;
    }
    const int u = toupper(c) - 'A';
    n += kProp[0][u];
    p += kProp[1][u];
    k += kProp[0][u] >= 3;
  }
  if (4 * k >= 3 * L || (n >= p && n >= 3 * L)) return NUCL;
  if (p >= 3 * L) return AMINO;
  if (settingOn("l_warn")) wrou(" Info> cannot auto-assign type to sequence %s\n", s->name);
  return UNKNOWN;
}

}  // namespace seqtype

int vkSetSeqType_(S_VASE* s, int type) {
  using namespace seqtype;
  if (type < 0) type = guess(s);
  if (!s->seex) {
    // The shared default record is of kind 0.
    if (type == 0) return 1;
    if (!ownSeex(s)) return 0;
  }
  s->seex->reso = type;
  return 1;
}

int setSequenceTypes() {
  using namespace seqtype;
  const bool all = gecmop(cm_sequence);
  int type = -1;
  gecmop(cm_auto);
  if (gecmop(cm_unknown)) type = UNKNOWN;
  if (gecmop(cm_protein)) type = AMINO;
  if (gecmop(cm_nucleotide)) type = NUCL;
  bool given = false;
  for (S_CMWD* w; (w = gecmar(WD_SEQCONST)) || (w = gecmar(WD_SEQUENCE));) {
    given = true;
    if (!vkSetSeqType_(static_cast<S_VASE*>(w->value), type)) return 0;
  }
  for (S_CMWD* w; (w = gecmar(WD_ALIGNCONST)) || (w = gecmar(WD_ALIGNMENT));) {
    given = true;
    const S_VAAL* al = static_cast<const S_VAAL*>(w->value);
    for (int i = 0; al && i < al->nseq; i++)
      if (al->se[i] && !vkSetSeqType_(al->se[i], type)) return 0;
  }
  if (!given && all)
    for (int i = 0; i < sh->nSequences; i++)
      if (sh->vase[i].name[0] && !vkSetSeqType_(&sh->vase[i], type)) return 0;
  return 1;
}
