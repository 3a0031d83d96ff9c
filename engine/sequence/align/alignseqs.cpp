// The sequence form of the align command: the group (an alignment variable
// given, or one made from the sequence words, the leading-sequence form or all named
// sequences), its checks, the alignment of a two-member group by the
// pairwise driver, and the progressive alignment of three or more along a
// neighbour-joining guide tree with its drawing, Newick text and refinement.
#include "engine/sequence/align/alignseqs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"
#include "engine/objects/build/profweights.h"
#include "engine/sequence/align/aligncodes.h"
#include "engine/sequence/align/alignrec.h"
#include "engine/sequence/align/msamerge.h"
#include "engine/sequence/align/newick.h"
#include "engine/sequence/align/njtree.h"
#include "engine/sequence/align/ntassembly.h"
#include "engine/sequence/align/pairalign.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/sequence/align/wordcmp.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/btree.h"
#include "engine/util/rdots.h"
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
  bool nucleotide = false, number = false, minimize = false, strip = false;
  unsigned long long distanceFlags = 0;  // fast, identity, similarity, exact
  const char* name = nullptr;
  const char* drawing = nullptr;         // filename= or tree=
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
  r.number = gecmop(cm_number) != 0;
  r.minimize = gecmop(cm_minimize) != 0;
  for (int code : {cm_fast, cm_identity, cm_similarity, cm_exact}) r.distanceFlags |= gecmo_(code);
  r.drawing = geopst(cm_filename);
  const char* tree = geopst(cm_tree);
  if (!r.drawing) r.drawing = tree;
  r.nucleotide = (gecmop(cm_nucleotide) | gecmop(cm_new)) != 0;
  r.strip = gecmop(cm_strip) != 0;
  return r;
}

// Whether at least n sequences have names; the scan stops at the n-th, so
// that a command over a large store does not walk all of it.
bool namedAtLeast(int n) {
  int named = 0;
  for (int i = 0; i < sh->nSequences && named < n; i++) named += sh->vase[i].name[0] != 0;
  return named >= n;
}

// The leading sequence followed by every other named sequence whose fragment
// similarity with it, over the shorter length, is above the threshold;
// false when the comparison ran out of memory.
bool leadMembers(S_VASE* lead, double threshold, std::vector<S_VASE*>& members) {
  members.assign(1, lead);
  for (int i = 0; i < sh->nSequences; i++) {
    S_VASE* s = &sh->vase[i];
    if (s == lead || !s->name[0] || !s->se || !lead->se) continue;
    int shorter = s->length < lead->length ? s->length : lead->length;
    // Without residues there is nothing to be similar to (and no ratio).
    if (shorter <= 0) continue;
    float similarity = 0;
    int count = 0;
    if (!WL_di(lead->se, s->se, &similarity, &count)) return false;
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
    if (!leadMembers(r.sequences[0], r.threshold, members)) return false;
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
  dropDueDistances(g);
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
  if (!dueDistances(g)) return false;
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

// The drawing's file name: the default extension ".eps" added when the
// last path component has none.
std::string drawingPath(const char* name) {
  std::string path = name;
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".eps";
  return path;
}

bool freeProfileVisit(void* node) { return free_node(static_cast<S_NJTREE*>(node)) == 1; }

// The merge profiles of every node of the tree freed.
void freeTreeProfiles(S_NJTREE* root) {
  if (root) btree_from_root(root, freeProfileVisit);
}

void copyMatrix(float** to, float** from, int n) {
  std::memcpy(to[0], from[0], sizeof(float) * static_cast<size_t>(n) * static_cast<size_t>(n));
}

bool progressLine() { return settingOn("l_info") && settingOn("l_warn") && !settingOn("l_bug"); }

// The group takes the root's width, maps and member order; D1 is D2 in the
// new order, and D2 a copy of it.
bool takeRoot(S_VAAL* g, const S_VAAL* r) {
  const int n = g->nseq;
  if (!r || r->nseq != n || r->length < 1) return false;
  int** maps = reinterpret_cast<int**>(mnew(n, r->length, sizeof(int)));
  if (!maps) return false;
  std::vector<int> place(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; i++)
    for (int k = 0; k < n; k++)
      if (r->se[k] == g->se[i] && place[static_cast<size_t>(i)] < 0) {
        bool taken = false;
        for (int q = 0; q < i; q++) taken = taken || place[static_cast<size_t>(q)] == k;
        if (!taken) place[static_cast<size_t>(i)] = k;
      }
  for (int i = 0; i < n; i++)
    if (place[static_cast<size_t>(i)] < 0) {
      free_mt(maps);
      return false;
    }
  for (int k = 0; k < n; k++) std::memcpy(maps[k], r->al[k], sizeof(int) * static_cast<size_t>(r->length));
  free_mt(g->al);
  g->al = maps;
  g->length = r->length;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) g->m1[place[static_cast<size_t>(i)]][place[static_cast<size_t>(j)]] = g->m2[i][j];
  std::memcpy(g->se, r->se, sizeof(S_VASE*) * static_cast<size_t>(n));
  copyMatrix(g->m2, g->m1, n);
  return true;
}

// Each member realigned to the root's profile; its row replaced when the
// width stays. 0 when the aligner fails.
int refine(S_VAAL* g, const S_NJTREE* root) {
  for (int k = 0; k < g->nseq; k++) {
    int width = 0;
    const int* row = nullptr;
    if (!alignMemberToNode(root, g->se[k], &width, &row)) return 0;
    if (width == g->length)
      std::memcpy(g->al[k], row, sizeof(int) * static_cast<size_t>(width));
    else
      wrou("%d - no improvement\n", k);
  }
  return 1;
}

// Three or more members along the guide tree.
int alignGroup(S_VAAL* g, const Request& r) {
  const int n = g->nseq;
  unsigned long long flags = r.distanceFlags;
  if (!settingOn("l_info")) flags |= PD_QUIET;
  int ok = pairdimt(g, flags);
  if (sh->interruptRequest) {
    sh->interruptRequest = 0;
    releaseMembers();
    return 0;
  }
  if (!ok) return releaseMembers(), 0;
  // D1 as D2: n x n whatever size an earlier content of the variable left.
  free_mt(g->m1);
  dropDueDistances(g);
  g->m1 = reinterpret_cast<float**>(mnew(n, n, sizeof(float)));
  if (!g->m1) return releaseMembers(), 0;
  copyMatrix(g->m1, g->m2, n);
  S_NJTREE* root = nullptr;
  if (!mknjtree(g->m1, n, &root) || !root) return releaseMembers(), 0;
  freeNJTree(static_cast<S_NJTREE*>(g->tree));
  g->tree = nullptr;
  copyMatrix(g->m1, g->m2, n);
  std::vector<char*> labels(static_cast<size_t>(n));
  for (int k = 0; k < n; k++) labels[static_cast<size_t>(k)] = g->se[k]->name;
  std::string path = r.drawing ? drawingPath(r.drawing) : std::string();
  drnjtree(root, labels.data(), r.drawing ? path.c_str() : nullptr, r.number ? 0x200000ULL : 0);
  if (mkNewick(root, g) && settingOn("l_info")) wrou(" Info> the Newick tree is saved in  s_out \n");
  root->dsum = 0;
  nsese = nsepf = npfpf = 0;
  btree_from_root(root, sewtVisit);
  const int merges = nsese + nsepf + npfpf;
  setMergeTotal(merges);
  if (progressLine()) cdots("  Global tree-directed alignment ", merges);
  if (!btree_to_root(root, alignNodeVisit)) {
    freeTreeProfiles(root);
    releaseMembers();
    return 0;
  }
  if (progressLine()) done(" done\n");
  int result = takeRoot(g, nodeAlignment(root)) ? 1 : 0;
  if (result && r.minimize) result = refine(g, root);
  freeTreeProfiles(root);
  releaseMembers();
  return result;
}

// The finished alignment: identity, gap parameters, matrix name, summary.
int finish(S_VAAL* g) {
  ID_al(g);
  const double* v = nullptr;
  int count = gapFunctionValues(&v);
  g->gapOpen = count > 0 ? v[0] : 0;
  g->gapExtension = count > 1 ? v[1] : 0;
  std::snprintf(g->type, sizeof g->type, "%.10s", sh->cmmtName);
  if (settingOn("l_info"))
    wrou(" Info> alignment '%s' (%d sequences, %d res.wide) created\n", g->name, g->nseq, g->length);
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
    if (!namedAtLeast(2)) {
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
  if (r.nucleotide) {
    // A sequence word beside a group, the sequence keyword or alone is the
    // reference the others are laid on.
    S_VASE* seed = !r.sequences.empty() && (r.group || r.sequenceWord || r.sequences.size() == 1) ? r.sequences[0] : nullptr;
    if (!ntAssemble(g, seed, r.strip)) return 0;
    return finish(g);
  }
  if (g->nseq == 1) {
    if (settingOn("l_warn")) wrwarn(" Warning> [2127] alignment %s contains only one sequence. Nothing to do\n", g->name);
    return 1;
  }
  for (int k = 0; k < g->nseq; k++)
    if (!g->se[k] || !g->se[k]->se || g->se[k]->length < 1)
      return wrer("[3198] sequence #%d in the alignment/group is broken", k);
  if (!distanceMatrix(g)) return 0;
  if (g->nseq == 2) return alignPair(g);
  if (!alignGroup(g, r)) return 0;
  return finish(g);
}
