// The predictor's use of homologues (Multiple): per selected sequence, the
// alignments to every other sequence (computed, or borrowed from an aligned
// input file), their projection onto the query's residues with the
// profiling of the aligned homologue segments, and the combination of the
// query's profile rows with those of the aligned homologue residues.
#include "engine/sequence/analysis/predict/prdcombine.h"

#include <cmath>
#include <cstring>

#include "engine/sequence/analysis/predict/prdalign.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdprofile.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/shell/interp/messages.h"

namespace prdcombine {

const int kWiden = 13;              // residues around an aligned homologue segment
const float kOwnWeight = 0.8f;      // weight of the query's own value
const float kMinWeight = 0.1f;      // a homologue counts above this weight
const float kMinQuery = 1e-5f;      // query values at or below stay
const float kMinHomologue = 1e-4f;  // homologue values at or below are skipped

bool isGap(char c) { return c == '-' || c == '.'; }

// The source kinds of aligned input files whose columns are taken as given.
bool alignedKind(int kind) { return kind == PRD_GDE || kind == PRD_CLUSTAL || kind == PRD_MSF; }

bool borrows(const PrdCall* call) {
  const int kind = call->seqs[0]->kind;
  return (call->cmd->takeGivenAli == 1 && kind == PRD_MSF) || kind == PRD_GDE || kind == PRD_CLUSTAL;
}

void trace(const PrdSequence* s, const PrdOptions* cmd) {
  wrou("NEXT %s\n", cmd->inputPath);
  for (int r = 0; r < s->length; r++) {
    wrou("COMB %4d %c %c  %s > ", r, s->residues[r], s->observed ? s->observed[r] : '?', cmd->inputPath);
    for (int k = 0; k < PRD_PROFILES; k++) wrou("%7.5f ", static_cast<double>(s->profile[k][r]));
    wrou("%d \n", s->support[r]);
  }
}

// The alignments of query i with every other sequence, projected.
void alignAll(PrdCall* call, int i, PrdProjection* proj) {
  PrdSequence* q = call->seqs[i];
  const PrdOptions* cmd = call->cmd;
  const bool borrow = borrows(call);
  for (int j = 0; j < call->nseq; j++) {
    if (j == i) continue;
    PrdSequence* o = call->seqs[j];
    // borrowed texts hold every column of the gapped copies
    const int len1 = borrow && q->lengthGapped > q->length ? q->lengthGapped : q->length;
    const int len2 = borrow && o->lengthGapped > o->length ? o->lengthGapped : o->length;
    PrdAlignments* a = AllocAln(cmd->alignmentsPerPair, len1, len2);
    if (borrow)
      Borrow(q, o, a, cmd);
    else
      Align(q->residues, q->length, o->residues, o->length, a, cmd->gapFirst, cmd->hsspMargin, cmd->gapExt,
            cmd->alignmentsPerPair, cmd->minAlignmentLength);
    for (int t = 0; t < a->count; t++)
      if (a->keep[t] == 1) Project(proj, a, q, o, t, call);
    DeallocAln(a);
  }
}

}  // namespace prdcombine

double prdIdentityWeight(float identity) {
  const double p = identity / 100.0;
  return p > 0 ? -p * std::log(p) : 0.0;
}

PrdProjection* AllocProj(int len, int nseq) {
  const size_t n = static_cast<size_t>(len > 0 ? len : 0);
  const int cap = nseq > 0 ? nseq : 1;
  PrdProjection* p = static_cast<PrdProjection*>(ckalloc(sizeof(PrdProjection) * (n ? n : 1)));
  for (size_t r = 0; r < n; r++) {
    p[r].n = 0;
    p[r].cap = cap;
    p[r].e = static_cast<PrdProjEntry*>(ckalloc(sizeof(PrdProjEntry) * static_cast<size_t>(cap)));
    for (int t = 0; t < cap; t++) p[r].e[t] = PrdProjEntry{0.0f, 0.0f, 0.0f, -1, 0, nullptr};
  }
  return p;
}

void DeallocProj(PrdProjection* p, int len) {
  if (!p) return;
  for (int r = 0; r < len; r++) prdFree(p[r].e);
  prdFree(p);
}

void Project(PrdProjection* proj, const PrdAlignments* a, PrdSequence* query, PrdSequence* other, int t,
             const PrdCall* call) {
  if (t < 0 || t >= a->count) return;
  for (int r = 0; r < query->length; r++)
    if (proj[r].n < proj[r].cap) proj[r].e[proj[r].n].pos = -1;
  const char* x = a->text1[t];
  const char* y = a->text2[t];
  int qi = a->start1[t], oi = a->start2[t];
  for (; *x && *y; x++, y++) {
    const bool qres = !prdcombine::isGap(*x), ores = !prdcombine::isGap(*y);
    if (qres && ores && qi >= 0 && qi < query->length && oi >= 0 && oi < other->length) {
      PrdProjection& p = proj[qi];
      if (p.n < p.cap)
        p.e[p.n++] = PrdProjEntry{static_cast<float>(a->score[t]), a->hssp[t], a->identity[t], oi, a->length[t], other};
    }
    qi += qres;
    oi += ores;
  }
  if (other->selected) return;
  int from = a->start2[t] - prdcombine::kWiden, to = a->end2[t] + prdcombine::kWiden;
  if (from < 0) from = 0;
  if (to > other->length) to = other->length;
  // A homologue whose letters the profiles cannot take contributes nothing
  // rather than rows of an earlier segment.
  if (!PredictSS(other, from, to, other->name, call))
    for (float* row : other->profile)
      for (int i = 0; i < other->length; i++) row[i] = 0.0f;
}

void Combine(PrdSequence** seqs, int q, const PrdProjection* proj, const PrdOptions* cmd) {
  PrdSequence* s = seqs[q];
  if (!cmd->singleSeq) {
    for (int r = 0; r < s->length; r++)
      for (int k = 0; k < PRD_PROFILES; k++) {
        float& v = s->profile[k][r];
        if (!(v > prdcombine::kMinQuery)) continue;
        float W = 0.0f, S = 0.0f;
        for (int t = 0; t < proj[r].n; t++) {
          const PrdProjEntry& e = proj[r].e[t];
          if (e.pos < 0 || !e.seq || e.pos >= e.seq->length) continue;
          const float w = static_cast<float>(prdIdentityWeight(e.identity));
          const float u = e.seq->profile[k][e.pos];
          if (!(w > prdcombine::kMinWeight) || !(u > prdcombine::kMinHomologue)) continue;
          W += w;
          S += u * w;
          if (k == PRD_ANTIPARALLEL) s->support[r]++;
        }
        v = (prdcombine::kOwnWeight * v + S) / (prdcombine::kOwnWeight + W);
      }
  }
  if (cmd->combineTrace) prdcombine::trace(s, cmd);
}

void Borrow(const PrdSequence* query, const PrdSequence* other, PrdAlignments* a, const PrdOptions*) {
  const int n = query->lengthGapped;
  if (n != other->lengthGapped) die("Aligned sequences have different length\n");
  const char* g1 = query->gapped;
  const char* g2 = other->gapped;
  // A column with a residue on either side is kept; '.' is a gap as '-' is,
  // so the texts walk the residues left after gap removal.
  int nc = 0;
  for (int c = 0; c < n; c++)
    if (!prdcombine::isGap(g1[c]) || !prdcombine::isGap(g2[c])) nc++;
  if (nc >= a->textSize) {
    a->text1[0] = static_cast<char*>(myrealloc(a->text1[0], static_cast<size_t>(nc) + 1));
    a->text2[0] = static_cast<char*>(myrealloc(a->text2[0], static_cast<size_t>(nc) + 1));
  }
  char* t1 = a->text1[0];
  char* t2 = a->text2[0];
  int same = 0, at = 0;
  for (int c = 0; c < n; c++) {
    if (prdcombine::isGap(g1[c]) && prdcombine::isGap(g2[c])) continue;
    t1[at] = prdcombine::isGap(g1[c]) ? '-' : g1[c];
    t2[at] = prdcombine::isGap(g2[c]) ? '-' : g2[c];
    same += t1[at] == t2[at];
    at++;
  }
  t1[at] = t2[at] = '\0';
  a->count = 1;
  a->keep[0] = 1;
  a->start1[0] = a->start2[0] = 0;
  a->end1[0] = query->length;
  a->end2[0] = other->length;
  a->length[0] = nc;
  a->identity[0] = nc > 0 ? 100.0f * static_cast<float>(same) / static_cast<float>(nc) : 0.0f;
  a->score[0] = 0;
  a->columns[0] = 0;
  a->hssp[0] = HsspCrit(t1, t2, nc);
}

void NoDash(PrdSequence** seqs, int n) {
  if (n < 1 || !seqs[0] || !prdcombine::alignedKind(seqs[0]->kind)) return;
  for (int i = 0; i < n; i++) {
    PrdSequence* s = seqs[i];
    const int len = s->length > 0 ? s->length : 0;
    prdFree(s->gapped);
    s->gapped = prdStrdup(s->residues ? s->residues : "", s->residues ? len : 0);
    s->lengthGapped = len;
    int kept = 0;
    for (int r = 0; r < len; r++)
      if (!prdcombine::isGap(s->residues[r])) s->residues[kept++] = s->residues[r];
    if (kept < len) s->residues[kept] = '\0';
    s->length = kept;
  }
}

void Multiple(PrdCall* call) {
  for (int i = 0; i < call->nseq; i++) {
    PrdSequence* q = call->seqs[i];
    if (!q->selected) continue;
    PrdProjection* proj = AllocProj(q->length, call->nseq);
    if (!call->cmd->singleSeq) prdcombine::alignAll(call, i, proj);
    Combine(call->seqs, i, proj, call->cmd);
    DeallocProj(proj, q->length);
  }
}
