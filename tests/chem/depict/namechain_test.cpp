// Tests of the parent-chain choice: the open-chain search from a start
// atom, the comparison of chain summaries in parent and substituent mode,
// the candidate numberings of spiro and bicyclic systems and the choice
// among them, and the bond counts of a chain.
#include "chem/depict/namechain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "chem/depict/namingtables.h"
#include "chem/model/chemdata.h"

namespace namechain_test {

// A chemical as the name driver leaves it before choosing chains: Kekule
// bond codes, every atom still to be named, the group census taken.
Chemical prepared(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  if (c.isNull()) return c;
  c->calcConnectivity(1);
  initialization();
  for (int i = 0; i < c->nAtoms(); ++i) c->atom(i).flags |= 0x10;
  nameChainReset(c.data());
  nameCensus(c.data());
  return c;
}

Array<S_KIV_AT*> chainOf(Chemical& c, std::vector<int> atoms) {
  Array<S_KIV_AT*> out(0);
  for (int i : atoms) out.append(&c->atom(i));
  return out;
}

std::vector<int> indices(Chemical& c, const Array<S_KIV_AT*>& chain) {
  std::vector<int> out;
  for (int i = 0; i < chain.count; ++i) out.push_back(c->atomIndex(chain[i]));
  return out;
}

S_CHAIN_INFO infoOf(Chemical& c, std::vector<int> atoms) {
  Array<S_KIV_AT*> chain = chainOf(c, atoms);
  S_CHAIN_INFO info;
  memset(&info, 0, sizeof info);
  get_chain_info(c.data(), chain, info);
  return info;
}

TEST(ChainChoice, OpenChainFromAStartAtom) {
  Chemical c = prepared("CCCCCC");
  Array<S_KIV_AT*> out(0);
  KivBitSet mask(c->nAtoms());
  EXPECT_EQ(c->chainFromAtom(&c->atom(0), out, mask, true, true), 6);
  EXPECT_EQ(indices(c, out), (std::vector<int>{5, 4, 3, 2, 1, 0}));
  // From C3 the longer branch, ending at the start atom: the chain does not
  // pass through it.
  KivBitSet mask3(c->nAtoms());
  EXPECT_EQ(c->chainFromAtom(&c->atom(2), out, mask3, true, true), 4);
  EXPECT_EQ(indices(c, out), (std::vector<int>{5, 4, 3, 2}));
  EXPECT_TRUE(mask3[2] && mask3[5]);
}

TEST(ChainChoice, AcidCarbonInTheChainWinsTheTie) {
  // 2-methylpropanoic acid: C0 C1(C2) C3(=O4)O5.
  Chemical c = prepared("CC(C)C(=O)O");
  S_CHAIN_INFO methyls = infoOf(c, {0, 1, 2}), acid = infoOf(c, {0, 1, 3});
  EXPECT_EQ(methyls.groupCount[1], 1);
  EXPECT_EQ(acid.groupCount[1], 1);
  EXPECT_EQ(acid.principalGroup, 1);
  EXPECT_EQ(acid.principalMode, 1);
  EXPECT_EQ(methyls.principalMode, 0);
  EXPECT_EQ(chaincmp(methyls, acid, true), -1);
  EXPECT_EQ(chaincmp(acid, methyls, true), 1);
  // The parent search from a methyl carbon takes the acid carbon.
  Array<S_KIV_AT*> out(0);
  KivBitSet mask(c->nAtoms());
  c->chainFromAtom(&c->atom(0), out, mask, true, true);
  EXPECT_EQ(indices(c, out), (std::vector<int>{3, 1, 0}));
}

TEST(ChainChoice, RingBeatsOpenChainOnlyAsParent) {
  // Octyl-cyclopropane: C0..C7 open, C8 C9 C10 the ring.
  Chemical c = prepared("CCCCCCCCC1CC1");
  S_CHAIN_INFO open = infoOf(c, {0, 1, 2, 3, 4, 5, 6, 7}), ring = infoOf(c, {8, 9, 10});
  EXPECT_EQ(ring.ringCode, 1);
  EXPECT_TRUE(ring.cyclic);
  EXPECT_EQ(open.ringCode, 0);
  EXPECT_EQ(chaincmp(open, ring, true), -1);
  EXPECT_EQ(chaincmp(open, ring, false), 1);
  S_CHAIN_INFO zero;
  memset(&zero, 0, sizeof zero);
  EXPECT_EQ(chaincmp(zero, ring, true), -1);
  EXPECT_EQ(chaincmp(zero, open, false), -1);
  EXPECT_EQ(chaincmp(open, open, true), 0);
}

TEST(ChainChoice, AminesPreferFewerSubstituents) {
  S_CHAIN_INFO a, b;
  memset(&a, 0, sizeof a);
  a.length = 4;
  a.groupCount[48] = 1;
  a.principalGroup = 48;
  b = a;
  b.branchCount = 1;
  EXPECT_EQ(chaincmp(a, b, true), 1);
  a.principalGroup = b.principalGroup = 46;
  a.groupCount[48] = b.groupCount[48] = 0;
  a.groupCount[46] = b.groupCount[46] = 1;
  EXPECT_EQ(chaincmp(a, b, true), -1);
}

TEST(ChainChoice, CandidateNumberingsOfTwoRingSystems) {
  struct {
    const char* smiles;
    int candidates;
  } const cases[] = {
      {"C1CCC2(C1)CCCC2", 8},     // spiro[4.4]nonane: both rings, both directions
      {"C1CCC2(CC1)CCCC2", 4},    // spiro[4.5]decane: the smaller ring first
      {"C1CC2CCC1CC2", 12},       // bicyclo[2.2.2]octane
      {"C1CC2CCC1C2", 4},         // bicyclo[2.2.1]heptane
      {"C1CCC2CCCCC2C1", 4},      // decalin
      {"C1CCCCC1", 0},            // a single ring has one numbering
  };
  for (const auto& k : cases) {
    Chemical c = prepared(k.smiles);
    std::vector<Array<S_KIV_AT*>> cands;
    ringNumberings(c.data(), &c->atom(0), cands);
    EXPECT_EQ(int(cands.size()), k.candidates) << k.smiles;
    for (const Array<S_KIV_AT*>& one : cands) EXPECT_EQ(one.count, c->nAtoms()) << k.smiles;
  }
  // spiro[4.5]decane: the five ring (atoms 4, 6..9 with the junction 3)
  // numbered first, the junction at locant 5.
  Chemical s = prepared("C1CCC2(CC1)CCCC2");
  std::vector<Array<S_KIV_AT*>> cands;
  ringNumberings(s.data(), &s->atom(0), cands);
  for (const Array<S_KIV_AT*>& one : cands) EXPECT_EQ(s->atomIndex(one[4]), 3);
  // bicyclo[2.2.1]heptane: from a bridgehead, ending with the one-atom bridge.
  Chemical b = prepared("C1CC2CCC1C2");
  ringNumberings(b.data(), &b->atom(0), cands);
  ASSERT_FALSE(cands.empty());
  for (const Array<S_KIV_AT*>& one : cands) {
    EXPECT_EQ(nameRingCount(one[0]), 2);
    EXPECT_EQ(b->atomIndex(one[6]), 6);
  }
}

TEST(ChainChoice, NumberingPutsHeteroatomsAndBondsLow) {
  Array<S_KIV_AT*> none(0);
  EXPECT_EQ(chooseChain(&none, 0, nullptr, true), -1);
  EXPECT_EQ(chooseChain(&none, 1, nullptr, true), 0);
  // 7-oxabicyclo[2.2.1]heptane: the oxygen bridge comes last whatever the
  // choice (the heteroatom test ties), as every candidate ends with it.
  Chemical c = prepared("C1CC2CCC1O2");
  Array<S_KIV_AT*> out(0);
  KivBitSet mask(c->nAtoms());
  EXPECT_EQ(c->chainFromAtom(&c->atom(0), out, mask, true, true), 7);
  EXPECT_EQ(out[6]->element(), EL_O);
  // 1-azaspiro[3.3]heptane: the nitrogen gets locant 1.
  Chemical n = prepared("C1CC2(CCN2)C1");
  KivBitSet maskN(n->nAtoms());
  n->chainFromAtom(&n->atom(0), out, maskN, true, true);
  ASSERT_EQ(out.count, 7);
  EXPECT_EQ(out[0]->element(), EL_N);
  // Substituent mode: the attachment atom as early as the rules allow (a
  // spiro system starts next to the junction, so atom 1 can be second).
  Chemical d = prepared("C1CCC2(C1)CCCC2");
  KivBitSet maskD(d->nAtoms());
  d->chainFromAtom(&d->atom(1), out, maskD, false, true);
  ASSERT_EQ(out.count, 9);
  EXPECT_EQ(d->atomIndex(out[1]), 1);
  EXPECT_TRUE(d->atom(1).flags & 0x100);
}

TEST(ChainChoice, BondCountsOfAChain) {
  int counts[5];
  NumVector<int> types;
  Chemical e = prepared("CC");
  Array<S_KIV_AT*> two = chainOf(e, {0, 1});
  EXPECT_EQ(e->chain_info(two, &types, counts), 1);
  EXPECT_EQ(counts[1], 1);
  Chemical r = prepared("C1CCCCC1");
  Array<S_KIV_AT*> ring = chainOf(r, {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(r->chain_info(ring, &types, counts), 1);
  EXPECT_EQ(counts[1], 6);
  EXPECT_EQ(counts[0], 0);
  Chemical h = prepared("CCCCCC");
  Array<S_KIV_AT*> hex = chainOf(h, {0, 1, 2, 3, 4, 5});
  EXPECT_EQ(h->chain_info(hex, &types, counts), 0);
  EXPECT_EQ(counts[1], 5);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(types[5], 0);
  EXPECT_EQ(h->chain_weight(hex), 600);
  // Benzene on its Kekule codes: three double bonds, no aromatic ones.
  Chemical b = prepared("c1ccccc1");
  Array<S_KIV_AT*> ben = chainOf(b, {0, 1, 2, 3, 4, 5});
  b->chain_info(ben, &types, counts);
  EXPECT_EQ(counts[2], 3);
  EXPECT_EQ(counts[4], 0);
}

TEST(ChainChoice, SummaryOfRingSystems) {
  Chemical s = prepared("C1CCC2(C1)CCCC2");
  Array<S_KIV_AT*> out(0);
  KivBitSet mask(s->nAtoms());
  s->chainFromAtom(&s->atom(0), out, mask, true, true);
  S_CHAIN_INFO info;
  get_chain_info(s.data(), out, info);
  EXPECT_EQ(info.ringCode, 2);
  Chemical b = prepared("C1CC2CCC1CC2");
  KivBitSet maskB(b->nAtoms());
  b->chainFromAtom(&b->atom(0), out, maskB, true, true);
  get_chain_info(b.data(), out, info);
  EXPECT_EQ(info.ringCode, 3);
  EXPECT_EQ(info.bondCount[1], 9);
  Chemical p = prepared("C1CCNCC1");
  S_CHAIN_INFO pip = infoOf(p, {0, 1, 2, 3, 4, 5});
  EXPECT_TRUE(pip.heteroRing);
  EXPECT_EQ(pip.heteroCount[heteroIndex(EL_N)], 1);
}

}  // namespace namechain_test
