// The sequence form of the align command: the group (an alignment variable
// given, or one made from the sequence words, the seed form or all named
// sequences), its checks, and the alignment of a two-member group by the
// pairwise driver with its distance matrix and summary line.
#include "engine/sequence/alignseqs.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/vekname.h"
#include "engine/sequence/pairalign.h"
#include "engine/sequence/wordcmp.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/exprwords.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/scratch.h"
#include "engine/shell/vardelete.h"
#include "engine/shell/varfree.h"
#include "engine/shell/varstore.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace alignseqs {

const char kSyntax[] =
    "Syntax:\n  align <seqGroup> \n  align sequence [selection] | <seq1> <seq2> .. | <seedSequence> [ min_seqID "
    "(20.)] [ name=<s> ] \n  align number <rs>|<ms> [<seq>] .. # residue labels\n  align [heavy] <ms1> <ms2> "
    "[<i_window>(15)] [<r_seqWeight>] .. # 3D alignment \n";

const double kDefaultThreshold = 0.3;

bool stored(const S_VAAL* a) { return a && sh->vaal && a >= sh->vaal && a < sh->vaal + sh->nAlignments; }

// What the command words ask for.
struct Request {
  S_VAAL* group = nullptr;         // a named alignment given
  std::vector<S_VASE*> sequences;  // sequence words, in argument order
  bool sequenceWord = false, selected = false, deleteFirst = false;
  bool nucleotide = false;
  const char* name = nullptr;
  double threshold = kDefaultThreshold;
};

// Takes the sequence words (named variables and computed values alike) in
// argument order.
void takeSequences(std::vector<S_VASE*>& list) {
  S_CMWD* w = sh->command ? sh->command->next : nullptr;
  while (w) {
    if (w->type == WD_OPTION && w->next) {
      w = w->next->next;
    } else if (w->type == WD_SEQUENCE || w->type == WD_SEQCONST) {
      list.push_back(static_cast<S_VASE*>(w->value));
      w = unlinkWord(w);
    } else {
      w = w->next;
    }
  }
}

Request readRequest() {
  Request r;
  S_CMWD* a = gecmar(WD_ALIGNMENT);
  if (!a) a = gecmar(WD_ALIGNCONST);
  // A computed alignment is not a group: only a variable of the store is.
  if (a && stored(static_cast<S_VAAL*>(a->value))) r.group = static_cast<S_VAAL*>(a->value);
  r.sequenceWord = gecmop(cm_sequence) != 0;
  r.selected = (gecmop(cm_select) | gecmop(cm_selection)) != 0;
  r.deleteFirst = gecmop(cm_delete) != 0;
  r.name = geopst(cm_name);
  takeSequences(r.sequences);
  if (S_CMWD* t = gecmnu()) r.threshold = t->real > 1 ? t->real / 100 : t->real;
  gecmop(cm_number);
  gecmop(cm_minimize);
  r.nucleotide = (gecmop(cm_nucleotide) | gecmop(cm_new)) != 0;
  return r;
}

int namedSequences() {
  int n = 0;
  for (int i = 0; i < sh->nSequences; i++) n += sh->vase[i].name[0] != 0;
  return n;
}

// The seed followed by every other named sequence whose fragment
// similarity with it, over the shorter length, is above the threshold;
// false when the comparison ran out of memory.
bool seedMembers(S_VASE* seed, double threshold, std::vector<S_VASE*>& members) {
  members.assign(1, seed);
  for (int i = 0; i < sh->nSequences; i++) {
    S_VASE* s = &sh->vase[i];
    if (s == seed || !s->name[0] || !s->se || !seed->se) continue;
    int shorter = s->length < seed->length ? s->length : seed->length;
    // Without residues there is nothing to be similar to (and no ratio).
    if (shorter <= 0) continue;
    float similarity = 0;
    int count = 0;
    if (!WL_di(seed->se, s->se, &similarity, &count)) return false;
    if (similarity / shorter > threshold) members.push_back(s);
  }
  return true;
}

// The members of a new group; false when the command is done (with the
// result in *result).
bool gatherMembers(const Request& r, std::vector<S_VASE*>& members, int* result) {
  if (r.sequenceWord) {
    for (int i = 0; i < sh->nSequences; i++) {
      S_VASE* s = &sh->vase[i];
      if (s->name[0] && (!r.selected || (s->flags & VA_SELECTED))) members.push_back(s);
    }
    return true;
  }
  if (r.sequences.size() == 1) {
    *result = 0;
    if (!seedMembers(r.sequences[0], r.threshold, members)) return false;
    if (members.size() > 1) return true;
    if (settingOn("l_warn")) wrwarn(" Warning> insufficient %d similar sequence%c found. Command skipped\n", 1, ' ');
    *result = 1;
    return false;
  }
  for (S_VASE* s : r.sequences)
    if (s && s->name[0]) members.push_back(s);
  return true;
}

// The alignment variable name made (or emptied) to hold the members, with
// no distance matrix, no columns and no maps; null after the message.
S_VAAL* makeGroup(const std::string& name, const std::vector<S_VASE*>& members) {
  int index = -1;
  if (!mkshva(name.c_str(), WD_ALIGNMENT, &index) || index < 0) return nullptr;
  S_VAAL* g = &sh->vaal[index];
  S_VASE** se = NNEW0(S_VASE*, static_cast<long long>(members.size()) + 1);
  if (!se) return nullptr;
  if (!members.empty()) std::memcpy(se, members.data(), members.size() * sizeof(S_VASE*));
  free_mt(g->m1);
  free_mt(g->al);
  std::free(g->se);
  g->se = se;
  g->nseq = static_cast<int>(members.size());
  g->length = 0;
  g->al = nullptr;
  g->m1 = nullptr;
  return g;
}

// Deletes the alignment variable of that name, when there is one.
void deleteNamed(const char* name) {
  int type = WD_UNKNOWN;
  S_VAAL* old = static_cast<S_VAAL*>(fnimnaValue(name, &type));
  if (type == WD_ALIGNMENT && stored(old)) dtAlignment(static_cast<int>(old - sh->vaal));
}

// The group's nseq x nseq distance matrix, made zeroed when absent; false
// after the out-of-memory message.
bool distanceMatrix(S_VAAL* g) {
  if (g->m1) return true;
  g->m1 = reinterpret_cast<float**>(mnew(g->nseq, g->nseq, sizeof(float)));
  if (!g->m1) return false;
  std::memset(g->m1[0], 0, sizeof(float) * static_cast<size_t>(g->nseq) * static_cast<size_t>(g->nseq));
  return true;
}

// Two members: the pairwise driver's alignment, its counters and maps
// copied into the group, D1 = [[0, d], [d, 0]] with d = 1 - nID / Lmin.
int alignPair(S_VAAL* g) {
  S_VAAL* r = nullptr;
  if (!NW_al_pp_(g->se[0], g->se[1], &r, 0, nullptr) || !r) return 0;
  int** maps = nullptr;
  if (r->length > 0) {
    maps = reinterpret_cast<int**>(mnew(2, r->length, sizeof(int)));
    if (!maps) return 0;
    for (int k = 0; k < 2; k++) std::memcpy(maps[k], r->al[k], sizeof(int) * static_cast<size_t>(r->length));
  }
  free_mt(g->al);
  g->al = maps;
  g->length = r->length;
  g->Lmin = r->Lmin;
  g->score = r->score;
  g->pP = r->pP;
  g->nID = r->nID;
  g->gapScore = r->gapScore;
  g->nOverlap = r->nOverlap;
  double percent = r->Lmin > 0 ? r->nID * 100.0 / r->Lmin : 0;
  float d = static_cast<float>(r->Lmin > 0 ? 1 - static_cast<double>(r->nID) / r->Lmin : 1);
  g->m1[0][0] = g->m1[1][1] = 0;
  g->m1[0][1] = g->m1[1][0] = d;
  if (settingOn("l_info"))
    wrou(" Info> alignment '%s' (%d sequences, %d wide, ID= %.1f [r_2out] pP=%.1f ) created\n", g->name, 2, g->length,
         percent, g->pP);
  return 1;
}

}  // namespace alignseqs

int vkAlignSequences() {
  using namespace alignseqs;
  if (sh->ncmmt < 1 || !sh->cmmt[0]) return wrer("[2118] compMatrix is not loaded. command skipped. %s", kSyntax);
  Request r = readRequest();
  S_VAAL* g = r.group;
  if (!g) {
    if (r.sequences.empty() && !r.sequenceWord) return wrer("[2119] illegal arguments. %s", kSyntax);
    if (namedSequences() < 2) {
      if (settingOn("l_warn")) wrwarn(" Warning> at least two sequences are required; command skipped. %s\n", kSyntax);
      return 1;
    }
    std::string name = r.name ? r.name : "aln";
    if (r.deleteFirst) deleteNamed(name.c_str());
    name = makeVekName(name.c_str(), -1, MKNAME_VALID);
    std::vector<S_VASE*> members;
    int result = 0;
    if (!gatherMembers(r, members, &result)) return result;
    if (!(g = makeGroup(name, members))) return 0;
  }
  if (g->nseq < 1 || !g->se) return wrer("[2120] alignment %s contains no sequences. %s", g->name, kSyntax);
  // The nucleotide assembly is not part of this build.
  if (r.nucleotide) return notSupported();
  if (g->nseq == 1) {
    if (settingOn("l_warn")) wrwarn(" Warning> [2127] alignment %s contains only one sequence. Nothing to do\n", g->name);
    return 1;
  }
  for (int k = 0; k < g->nseq; k++)
    if (!g->se[k] || !g->se[k]->se || g->se[k]->length < 1)
      return wrer("[3198] sequence #%d in the alignment/group is broken", k);
  if (!distanceMatrix(g)) return 0;
  if (g->nseq == 2) return alignPair(g);
  // The progressive alignment of three or more is not part of this build.
  return notSupported();
}
