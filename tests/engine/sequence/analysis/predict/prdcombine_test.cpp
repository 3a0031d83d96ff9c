// Tests of the predictor's use of homologues: the identity-weighted
// combination of profiles with its limits and trace, the projection of an
// alignment onto the query's residues with the re-profiling of a homologue
// segment, borrowed alignments of aligned input, gap removal, the whole
// pass over a call and the release of every block.
#include "engine/sequence/analysis/predict/prdcombine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/sequence/analysis/predict/prdalign.h"
#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "tests/engine/sequence/analysis/predict/callfixture.h"
#include "tests/engine/testshell.h"

namespace prdcombine_test {

// The weight of a homologue of percent identity.
float weight(float identity) {
  // Peaks at p = 1/e with 0.3679 and falls to 0 towards both ends: 50 % gives 0.3466, 90 % gives
  // 0.0948. The tests compare the result with the limit 0.1, which lies between 2 % (0.0782) and 3
  // % (0.1052) on the low side and between 89 % (0.1037) and 90 % on the high side. At identity 0
  // the product is not a number, so expected values for that case are written out instead of
  // computed here.
  const double p = identity / 100.0;
  return static_cast<float>(-p * std::log(p));
}

class PrdCombineTest : public callfixture::PrdCallTest {
protected:
  // A fatal failure in the base SetUp only returns from that function, hence the second check
  // before the tables of the call are touched. The four tables get one value for every residue
  // pair, so no pair is favoured when a test has a homologue profiled.
  void SetUp() override {
    PrdCallTest::SetUp();
    if (HasFatalFailure()) return;
    for (float** m : {call.Bridge1, call.Bridge2, call.Bridge3, call.Alpha})
      for (int r = 0; r < PRD_RESIDUES; r++)
        for (int c = 0; c < PRD_RESIDUES; c++) m[r][c] = 0.01f;
  }

  // A sequence of the call with every profile value at value.
  PrdSequence* add(const std::string& residues, float value = 0.5f, int kind = 10) {
    // The name comes from the slot, "s0" for the first. Residues, length and kind are in place
    // before Init2Seq, and the profile rows are filled only after it. The sequence then belongs to
    // the call: a test that frees it early must also clear its slot and reset nseq.
    PrdSequence* s = Init1Seq(("s" + std::to_string(call.nseq)).c_str());
    s->residues = prdStrdup(residues.c_str(), -1);
    s->length = static_cast<int>(residues.size());
    s->kind = kind;
    Init2Seq(s);
    for (float* p : s->profile)
      for (int i = 0; i < s->length; i++) p[i] = value;
    call.seqs[call.nseq++] = s;
    return s;
  }

  // An accepted alignment in slot 0 of a record for the two sequences.
  PrdAlignments* alignment(const PrdSequence* q, const PrdSequence* o, const std::string& t1, const std::string& t2,
                           int start1, int start2, float identity) {
    PrdAlignments* a = AllocAln(2, q->length, o->length);
    a->count = 1;
    a->keep[0] = 1;
    a->score[0] = 77;
    a->identity[0] = identity;
    a->hssp[0] = 33.5f;
    a->start1[0] = start1;
    a->start2[0] = start2;
    // Ends are exclusive: each is the start plus the number of letters that are not gaps. "CD-EFG"
    // from 1 has five residues and ends at 6; "RSTV-W" from 4 ends at 9. Both texts must have the
    // same number of columns, since one index runs over the two.
    int e1 = start1, e2 = start2;
    for (size_t c = 0; c < t1.size(); c++) e1 += t1[c] != '-', e2 += t2[c] != '-';
    a->end1[0] = e1;
    a->end2[0] = e2;
    a->length[0] = a->columns[0] = static_cast<int>(t1.size());
    std::snprintf(a->text1[0], static_cast<size_t>(a->textSize), "%s", t1.c_str());
    std::snprintf(a->text2[0], static_cast<size_t>(a->textSize), "%s", t2.c_str());
    return a;
  }
};

// One query residue with entries of the given identities and homologue
// values; every row is combined alike.
struct Homologue {
  // identity is in percent, u fills every profile row of the homologue, and pos is the homologue
  // residue paired with the query's only residue. A pos of -1 stands for an entry without a
  // residue.
  float identity, u;
  int pos;
};

class CombineOne : public PrdCombineTest {
protected:
  // The query's combined value (every row checked equal) and its support.
  float combine(float v, const std::vector<Homologue>& homologues, int* support) {
    // The query has to be the first sequence added, because Combine is told to work on index 0;
    // this holds only while nseq is 0 on entry. The projection has one residue with room for three
    // homologues.
    PrdSequence* q = add("A", v);
    PrdProjection* proj = AllocProj(1, 3);
    for (const Homologue& h : homologues) {
      PrdSequence* o = add("AC", h.u);
      // Only the identity, the position and the sequence matter to the expected values; 10, 20 and
      // 12 are fillers for the remaining fields. Each homologue is "AC", so positions 0 and 1 both
      // exist.
      proj[0].e[proj[0].n++] = PrdProjEntry{10, 20, h.identity, h.pos, 12, o};
    }
    Combine(call.seqs, 0, proj, call.cmd);
    for (int k = 1; k < PRD_PROFILES; k++) EXPECT_EQ(q->profile[k][0], q->profile[0][0]) << k;
    // Value and support are copied out before the sequences are freed. Clearing the slots and nseq
    // lets a test call combine repeatedly, with the query at index 0 again, and leaves no freed
    // pointer for the release in TearDown.
    const float value = q->profile[0][0];
    *support = q->support[0];
    DeallocProj(proj, 1);
    for (int i = 0; i < call.nseq; i++) FreeSeq(call.seqs[i]), call.seqs[i] = nullptr;
    call.nseq = 0;
    return value;
  }
};

TEST_F(CombineOne, WeighsByIdentityWithinTheLimits) {
  struct Case {
    const char* what;
    float v;
    std::vector<Homologue> homologues;
    int support;
  } cases[] = {
      {"no homologue keeps the value", 0.42f, {}, 0},
      {"90 % identity gives nothing and no support", 0.42f, {{90.0f, 0.9f, 0}}, 0},
      {"36.8 % identity", 0.42f, {{36.8f, 0.9f, 0}}, 1},
      {"two homologues", 0.42f, {{36.8f, 0.9f, 0}, {50.0f, 0.1f, 1}}, 2},
      {"an entry without residue", 0.42f, {{36.8f, 0.9f, -1}}, 0},
      {"query value at the limit stays", 1e-5f, {{36.8f, 0.9f, 0}}, 0},
      {"query value just above it", 2e-5f, {{36.8f, 0.9f, 0}}, 1},
      {"homologue value at its limit", 0.42f, {{36.8f, 1e-4f, 0}}, 0},
      {"homologue value just above it", 0.42f, {{36.8f, 2e-4f, 0}}, 1},
  };
  for (const Case& c : cases) {
    // Expected result: the query counts with a fixed weight of 0.8 and each usable homologue with
    // its identity weight, divided by the sum of the weights. For 0.42 with one homologue of 36.8
    // % and value 0.9 this is (0.336 + 0.3311) / 1.1679, about 0.571; adding the one of 50 % and
    // value 0.1 lowers it to about 0.463.
    float W = 0, S = 0;
    for (const Homologue& h : c.homologues) {
      const float w = weight(h.identity);
      // All limits are strict, so a value exactly at 1e-4 is left out, as is a query value of
      // exactly 1e-5 two lines on. The table has a case on and just above each of these two.
      if (h.pos >= 0 && w > 0.1f && h.u > 1e-4f) W += w, S += h.u * w;
    }
    const float want = c.v > 1e-5f ? (0.8f * c.v + S) / (0.8f + W) : c.v;
    // combine overwrites this while the first expectation is evaluated, so the support can only be
    // checked after it.
    int support = -1;
    EXPECT_FLOAT_EQ(combine(c.v, c.homologues, &support), want) << c.what;
    EXPECT_EQ(support, c.support) << c.what;
  }
}

// 36.8 % (1/e) pulls the value furthest towards the homologue's.
TEST_F(CombineOne, IdentityNearOneOverEWeighsMost) {
  int support = 0;
  const float best = combine(0.2f, {{36.8f, 0.9f, 0}}, &support);
  // 3 % and 89 % lie just inside the weight limit and must still move the value: at 3 % it becomes
  // about 0.281, against about 0.42 for the best. The loop after this one takes 2 % and 90 %, just
  // outside, where the value must stay 0.2.
  for (float identity : {3.0f, 20.0f, 30.0f, 45.0f, 60.0f, 89.0f}) {
    const float value = combine(0.2f, {{identity, 0.9f, 0}}, &support);
    EXPECT_GT(value, 0.2f) << identity;
    EXPECT_LT(value, best) << identity;
  }
  for (float identity : {2.0f, 90.0f, 100.0f, 0.0f})
    EXPECT_FLOAT_EQ(combine(0.2f, {{identity, 0.9f, 0}}, &support), 0.2f) << identity;
}

// A homologue value at or below 1e-4 is skipped in its row only; the
// antiparallel row alone counts the support.
TEST_F(PrdCombineTest, CombineSkipsLowHomologueValuesPerRow) {
  // Residue 0 loses only its helix row, so that row keeps 0.4 while the others become about 0.557,
  // and the support is still 1. Residue 1 loses only its antiparallel row, yet its support is 0
  // although every other row was combined.
  PrdSequence* q = add("AA", 0.4f);
  PrdSequence* o = add("AA", 0.9f);
  o->profile[PRD_HELIX][0] = 1e-4f;
  o->profile[PRD_ANTIPARALLEL][1] = 0.0f;
  q->profile[PRD_ANTIPARALLEL][1] = 1e-6f;
  PrdProjection* proj = AllocProj(2, 2);
  for (int r = 0; r < 2; r++) proj[r].e[proj[r].n++] = PrdProjEntry{10, 20, 36.8f, r, 2, o};
  Combine(call.seqs, 0, proj, call.cmd);
  const float w = weight(36.8f);
  const float mixed = (0.8f * 0.4f + 0.9f * w) / (0.8f + w);
  for (int k = 0; k < PRD_PROFILES; k++) {
    EXPECT_FLOAT_EQ(q->profile[k][0], k == PRD_HELIX ? 0.4f : mixed) << k;
    EXPECT_FLOAT_EQ(q->profile[k][1], k == PRD_ANTIPARALLEL ? 1e-6f : mixed) << k;
  }
  EXPECT_EQ(q->support[0], 1);
  EXPECT_EQ(q->support[1], 0);
  DeallocProj(proj, 2);
}

TEST_F(PrdCombineTest, CombineInSingleSequenceModeChangesNothing) {
  PrdSequence* q = add("AA", 0.4f);
  PrdSequence* o = add("AA", 0.9f);
  // The entry is one that would raise the value to about 0.557 and the support to 1 in normal
  // mode, so unchanged numbers show that the option is what stops it.
  PrdProjection* proj = AllocProj(2, 2);
  proj[0].e[proj[0].n++] = PrdProjEntry{10, 20, 36.8f, 0, 2, o};
  call.cmd->singleSeq = 1;
  Combine(call.seqs, 0, proj, call.cmd);
  EXPECT_EQ(q->profile[0][0], 0.4f);
  EXPECT_EQ(q->support[0], 0);
  DeallocProj(proj, 2);
}

TEST_F(PrdCombineTest, CombineTrace) {
  // The projection stays empty, so the trace prints the values as set here. The one differing
  // value, in the turn row of residue 1, shows up as the last of the seven numbers on the second
  // line and so fixes the column order. The first call runs with the trace off and must print
  // nothing.
  PrdSequence* q = add("AW", 0.25f);
  q->profile[PRD_TURN][1] = 0.125f;
  std::snprintf(call.cmd->inputPath, PRD_PATH, "%s", "in.fa");
  PrdProjection* proj = AllocProj(2, 1);
  Combine(call.seqs, 0, proj, call.cmd);
  EXPECT_EQ(testshell::drain(out), "");
  call.cmd->combineTrace = 1;
  Combine(call.seqs, 0, proj, call.cmd);
  EXPECT_EQ(testshell::drain(out),
            "NEXT in.fa\n"
            "COMB    0 A ?  in.fa > 0.25000 0.25000 0.25000 0.25000 0.25000 0.25000 0.25000 0 \n"
            "COMB    1 W ?  in.fa > 0.25000 0.25000 0.25000 0.25000 0.25000 0.25000 0.12500 0 \n");
  DeallocProj(proj, 2);
}

// Residue pairs become entries; gaps on either side advance one index.
TEST_F(PrdCombineTest, ProjectAppendsOneEntryPerResiduePair) {
  PrdSequence* q = add("ACDEFGHIKL");
  PrdSequence* o = add("MNPQRSTVWYACDEFGHIKL");
  o->selected = 1;  // keeps its values
  // The query runs C1 D2 - E3 F4 G5 and the other R4 S5 T6 V7 - W8. T6 advances only the other's
  // index and F4 only the query's; without that, the pairs after a gap would be shifted by one.
  PrdAlignments* a = alignment(q, o, "CD-EFG", "RSTV-W", 1, 4, 40.0f);
  PrdProjection* proj = AllocProj(q->length, 2);
  Project(proj, a, q, o, 0, &call);
  // C-R, D-S, E-V, G-W; T against a gap of the query, F against one of the other
  const int want[] = {-1, 4, 5, 7, -1, 8, -1, -1, -1, -1};
  for (int r = 0; r < q->length; r++) {
    EXPECT_EQ(proj[r].n, want[r] < 0 ? 0 : 1) << r;
    if (want[r] < 0) {
      // An unused entry is recognised by position -1, both in a residue without any pair and in
      // the slot after the last one appended.
      EXPECT_EQ(proj[r].e[0].pos, -1) << r;
      continue;
    }
    const PrdProjEntry& e = proj[r].e[0];
    EXPECT_EQ(e.pos, want[r]) << r;
    EXPECT_EQ(e.score, 77.0f);
    EXPECT_EQ(e.hssp, 33.5f);
    EXPECT_EQ(e.identity, 40.0f);
    // The length counts alignment columns, gaps included: six here, although only four residue
    // pairs exist.
    EXPECT_EQ(e.length, 6);
    EXPECT_EQ(e.seq, o);
    EXPECT_EQ(proj[r].e[1].pos, -1);
  }
  for (float* p : o->profile)
    for (int i = 0; i < o->length; i++) EXPECT_EQ(p[i], 0.5f);
  DeallocProj(proj, q->length);
  DeallocAln(a);
}

// A homologue that is not selected gets its rows reset and its
// nearest-neighbour and turn rows only over the segment widened by 13.
TEST_F(PrdCombineTest, ProjectProfilesAHomologueSegment) {
  const std::string longer = "ACDEFGHIKLMNPQRSTVWYPGNGDPSGACDEFGHIKLMNPQRSTVWYACDEFGHIKL";
  PrdSequence* q = add("ACDEFGHIKL");
  // 7.0 is a marker: any place that still holds it afterwards was neither reset nor computed. The
  // aligned segment is residues 20 to 29, so widening by 13 gives 7 up to but not including 43,
  // the bounds used in the checks below.
  PrdSequence* o = add(longer, 7.0f);
  PrdAlignments* a = alignment(q, o, "ACDEFGHIKL", "PGNGDPSGAC", 0, 20, 40.0f);
  ASSERT_EQ(a->end2[0], 30);
  PrdProjection* proj = AllocProj(q->length, 2);
  Project(proj, a, q, o, 0, &call);
  for (int k = 0; k < PRD_PROFILES; k++)
    for (int i = 0; i < o->length; i++) {
      EXPECT_NE(o->profile[k][i], 7.0f) << k << " " << i;
      if (k >= PRD_NN_HELIX && (i < 7 || i >= 43)) {
        EXPECT_EQ(o->profile[k][i], 0.0f) << k << " " << i;
      }
    }
  float turns = 0;
  for (int i = 7; i < 43; i++) turns += o->profile[PRD_TURN][i];
  EXPECT_GT(turns, 0.0f);
  DeallocProj(proj, q->length);
  DeallocAln(a);
}

TEST_F(PrdCombineTest, BorrowTakesTheGivenColumns) {
  // Identity is taken over the columns that remain, including those with a gap on one side. In the
  // second case A/A, -/W, C/- and D/D remain, and two equal letters in four columns give 50 %.
  // With no column left the identity is 0. Unlike Align, a borrowed alignment at 100 % is still
  // accepted.
  struct Case {
    const char *q, *o;
    std::string t1, t2;
    int end1, end2;
    float identity;
  } cases[] = {
      {"AC-DE", "AW-DF", "ACDE", "AWDF", 4, 4, 50.0f},
      // columns gapped in both are dropped, '.' is a gap as '-' is
      {"A--C.D", "AW-.-D", "A-CD", "AW-D", 3, 3, 50.0f},
      {"AAAA", "AAAA", "AAAA", "AAAA", 4, 4, 100.0f},
      {"--", "..", "", "", 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    call.nseq = 0;
    PrdSequence* q = add(c.q, 0.5f, 5);
    PrdSequence* o = add(c.o, 0.5f, 5);
    // NoDash has to run first: it sets lengthGapped, which sizes the record, and strips the gaps
    // from the residues, while the gapped text keeps the columns.
    NoDash(call.seqs, call.nseq);
    PrdAlignments* a = AllocAln(3, q->lengthGapped, o->lengthGapped);
    Borrow(q, o, a, call.cmd);
    EXPECT_EQ(a->count, 1) << c.q;
    EXPECT_EQ(a->keep[0], 1);
    EXPECT_EQ(a->text1[0], c.t1) << c.q;
    EXPECT_EQ(a->text2[0], c.t2) << c.q;
    EXPECT_EQ(a->start1[0], 0);
    EXPECT_EQ(a->start2[0], 0);
    EXPECT_EQ(a->end1[0], c.end1) << c.q;
    EXPECT_EQ(a->end2[0], c.end2) << c.q;
    EXPECT_EQ(a->length[0], static_cast<int>(c.t1.size()));
    EXPECT_FLOAT_EQ(a->identity[0], c.identity) << c.q;
    EXPECT_EQ(a->score[0], 0);
    EXPECT_EQ(a->columns[0], 0);
    EXPECT_EQ(a->hssp[0], HsspCrit(c.t1.c_str(), c.t2.c_str(), static_cast<int>(c.t1.size())));
    DeallocAln(a);
    for (int i = 0; i < call.nseq; i++) FreeSeq(call.seqs[i]), call.seqs[i] = nullptr;
  }
  call.nseq = 0;
}

TEST_F(PrdCombineTest, BorrowOfDifferentLengthsIsFatal) {
  PrdSequence* q = add("AC-DE", 0.5f, 4);
  PrdSequence* o = add("ACDE", 0.5f, 4);
  NoDash(call.seqs, call.nseq);
  PrdAlignments* a = AllocAln(1, 5, 5);
  EXPECT_THROW(Borrow(q, o, a, call.cmd), PrdFatal);
  EXPECT_EQ(testshell::drain(err), "Aligned sequences have different length\n");
  // The exception leaves the record with the caller, so it is released here; otherwise the block
  // count in TearDown would not match.
  DeallocAln(a);
}

TEST_F(PrdCombineTest, NoDashActsOnAlignedKindsOnly) {
  for (int kind : {0, 3, 4, 5, 6, 7, 10}) {
    call.nseq = 0;
    add("A-C.D", 0.5f, kind);
    add("--WW.", 0.5f, 10);
    NoDash(call.seqs, call.nseq);
    // The kind of the first sequence decides for both: the second is always of kind 10, yet it
    // loses its gaps whenever the first is of kind 4, 5 or 6. The gapped text is the input in
    // either case, but lengthGapped stays 0 when nothing is stripped.
    const bool acts = kind == 4 || kind == 5 || kind == 6;
    const PrdSequence* s = call.seqs[0];
    const PrdSequence* t = call.seqs[1];
    EXPECT_EQ(std::string(s->residues, static_cast<size_t>(s->length)), acts ? "ACD" : "A-C.D") << kind;
    EXPECT_EQ(std::string(t->residues, static_cast<size_t>(t->length)), acts ? "WW" : "--WW.") << kind;
    EXPECT_EQ(s->lengthGapped, acts ? 5 : 0) << kind;
    EXPECT_EQ(t->lengthGapped, acts ? 5 : 0) << kind;
    EXPECT_STREQ(s->gapped, "A-C.D");
    EXPECT_STREQ(t->gapped, "--WW.");
    for (int i = 0; i < call.nseq; i++) FreeSeq(call.seqs[i]), call.seqs[i] = nullptr;
  }
  call.nseq = 0;
}

// Query and homologue both selected: neither is re-profiled, the first
// combined values are what the second sees, and an unaligned residue keeps
// its value.
TEST_F(PrdCombineTest, MultipleCombinesEverySelectedSequence) {
  const std::string query = "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRV";
  std::string other = query;
  // Changes 14 of the 40 letters, which leaves about 65 % identity: enough for an accepted
  // alignment, and far enough from 100 % for a weight above 0.1. The choice between W and F makes
  // sure that the new letter differs from the old.
  for (size_t i = 0; i < other.size(); i += 3) other[i] = other[i] == 'W' ? 'F' : 'W';
  PrdSequence* q = add(query, 0.2f);
  PrdSequence* o = add(other, 0.6f);
  q->selected = o->selected = 1;
  PrdAlignments* ref = AllocAln(10, q->length, o->length);
  Align(q->residues, q->length, o->residues, o->length, ref, -14, -5.0f, -4, 10, 10);
  ASSERT_GE(ref->count, 1);
  ASSERT_EQ(ref->keep[0], 1);
  const float w = weight(ref->identity[0]);
  ASSERT_GT(w, 0.1f);
  const int start = ref->start1[0], end = ref->end1[0];
  const float first = (0.8f * 0.2f + 0.6f * w) / (0.8f + w);
  // The query is combined first, in slot order, so the other sequence is mixed with the query's
  // new value and not with 0.2. Reversing the order would change both expected values.
  const float second = (0.8f * 0.6f + first * w) / (0.8f + w);
  Multiple(&call);
  for (int r = 0; r < q->length; r++) {
    const bool aligned = r >= start && r < end;
    EXPECT_FLOAT_EQ(q->profile[PRD_HELIX][r], aligned ? first : 0.2f) << r;
    EXPECT_EQ(q->support[r], aligned ? 1 : 0) << r;
  }
  for (int r = 0; r < o->length; r++) {
    const bool aligned = r >= ref->start2[0] && r < ref->end2[0];
    if (aligned) {
      EXPECT_FLOAT_EQ(o->profile[PRD_HELIX][r], second) << r;
    }
  }
  DeallocAln(ref);
  // single-sequence mode: nothing changes
  PrdSequence* lone = add(query, 0.3f);
  // add put the new sequence in slot 2. Swapping it with the query makes it the first one while
  // every sequence still sits in exactly one slot, so each is released once.
  call.seqs[0] = lone;
  call.seqs[2] = q;
  lone->selected = 1;
  q->selected = o->selected = 0;
  call.cmd->singleSeq = 1;
  Multiple(&call);
  EXPECT_EQ(lone->profile[0][0], 0.3f);
  EXPECT_EQ(lone->support[0], 0);
}

// A borrowed alignment of different lengths unwinds the whole pass; the
// release leaves no block.
TEST_F(PrdCombineTest, MultipleUnwindsOnAFatalBorrow) {
  add("AC-DE", 0.5f, 5)->selected = 1;
  add("ACDE", 0.5f, 5);
  NoDash(call.seqs, call.nseq);
  EXPECT_THROW(Multiple(&call), PrdFatal);
  EXPECT_EQ(testshell::drain(err), "Aligned sequences have different length\n");
  // This also frees the tables of the call and whatever was counted in before. The baseline is
  // therefore set to 0 and the call allocated anew, so that MainDealloc in TearDown gets live
  // tables and its count comes back to the baseline.
  prdReleaseAll();
  EXPECT_EQ(prdLiveBlocks(), 0u);
  before = 0;
  MainAlloc(&call);  // the fixture releases a call
}

}  // namespace prdcombine_test
