// Tests of the object record reader on hostile records: internal-coordinate
// chains that do not run forward, records cut short after extras were read,
// stored residue values beyond a short's range, and inputs found by fuzzing.
// Each bad record fails with the reader's message, and deleting what was
// read afterwards stays inside live memory (the sanitizer build checks the
// frees and the leaks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/objects/model/objbuild.h"
#include "tests/engine/objects/model/ownedobjects.h"
#include "tests/engine/testshell.h"

namespace rdobject_test {

using objbuild::atomsOf;
using objbuild::Bytes;
using objbuild::freeObject;
using objbuild::makeObject;

std::string write(const S_OB* ob, unsigned int request) {
  OBinStream s;
  EXPECT_TRUE(VekMolob::writeBinary(&s, ob, 0, request, 0, nullptr));
  return std::string(s.c_str(), s.length());
}

class ReadObjectTest : public ownedobjects::OwnedObjectsTest {
protected:
  // Reads the record outside the shell chain; the object, if any, is freed
  // with the test.
  S_OB* read(const std::string& bytes, std::string* errors = nullptr) {
    S_OB* ob = nullptr;
    std::string e = testshell::errorsOf([&] {
      ob = object_from_bin(static_cast<int>(bytes.size()), bytes.data(), nullptr, nullptr,
                           KF_local, nullptr);
    });
    if (errors) *errors = e;
    return keep(ob);
  }
  void expectFailure(const std::string& bytes, const std::string& what) {
    std::string errors;
    EXPECT_EQ(read(bytes, &errors), nullptr) << what;
    EXPECT_NE(errors.find("[2409]"), std::string::npos) << what;
  }
};

// Offset of the atom entry of at in a record: code, next and residue come
// before the coordinates, which the builder makes distinct.
size_t atomEntry(const std::string& bytes, const S_AT* at) {
  size_t p = bytes.find(Bytes().f8(at->x).f8(at->y).f8(at->z).b);
  return p == std::string::npos ? p : p - 12;
}

// Two molecules, three residues, four atoms of an internal-coordinate
// object: chain 0 -> 1 -> 2 -> 3.
class ChainTest : public ReadObjectTest {
protected:
  std::string record() {
    S_OB* ob = keep(makeObject("ic", {{{{"n", true}, {"ca", true}}, {{"c", true}}},
                                      {{{"o", true}}}},
                               0));
    std::string bytes = write(ob, 1);
    for (S_AT* at : atomsOf(ob)) entries.push_back(atomEntry(bytes, at));
    return bytes;
  }
  std::string withChain(std::string bytes, const std::vector<int>& next) {
    for (size_t i = 0; i < next.size(); i++)
      bytes.replace(entries[i] + 4, 4, Bytes().i4(next[i]).b);
    return bytes;
  }
  std::vector<size_t> entries;
};

TEST_F(ChainTest, ForwardChainIsLinkedBothWays) {
  std::string bytes = record();
  for (size_t e : entries) ASSERT_NE(e, std::string::npos);
  S_OB* back = read(withChain(bytes, {1, 2, 3, -1}));
  ASSERT_NE(back, nullptr);
  std::vector<S_AT*> a = atomsOf(back);
  ASSERT_EQ(a.size(), 4u);
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_EQ(a[i]->vk->chainPrev, i > 0 ? a[i - 1] : nullptr) << i;
    EXPECT_EQ(a[i]->vk->chainNext, i + 1 < a.size() ? a[i + 1] : nullptr) << i;
  }
}

TEST_F(ChainTest, ChainThatDoesNotRunForwardFails) {
  std::string bytes = record();
  struct Case {
    const char* what;
    std::vector<int> next;
  } cases[] = {
      {"last points back to the first", {1, 2, 3, 0}},
      {"back into an earlier molecule", {1, 2, 0, -1}},
      {"two atoms back to the first", {1, 2, 0, 0}},
      {"back within the residue", {1, 0, 3, -1}},
      {"an atom twice", {2, 2, 3, -1}},
      {"an atom onto itself", {1, 1, 3, -1}},
      {"an atom skipped", {2, 3, 3, -1}},
      {"ends early", {1, -1, 3, -1}},
      {"starts at the end", {-1, 2, 3, 0}},
  };
  for (const Case& c : cases) expectFailure(withChain(bytes, c.next), c.what);
  EXPECT_EQ(sh->firstObject, nullptr);
}

// A bond atom comes before its atom in the chain: one further on (or the
// atom itself) could close a cycle in the tree.
TEST_F(ChainTest, BondAtomMustComeFirst) {
  std::string bytes = record();
  struct Case {
    size_t atom;
    int parent;
    bool reads;
  } cases[] = {{0, 0, false}, {1, 1, false}, {1, 2, false}, {2, 3, false},
               {3, 0, true},  {3, -1, true}, {1, -2, false}};
  for (const Case& c : cases) {
    std::string b = bytes;
    b.replace(entries[c.atom] + 47, 4, Bytes().i4(c.parent).b);  // after the atom fields
    if (c.reads) {
      S_OB* back = read(b);
      ASSERT_NE(back, nullptr) << c.atom << " " << c.parent;
      S_AT* at = atomsOf(back)[c.atom];
      EXPECT_EQ(at->vk->parent, c.parent < 0 ? &sh->originAtoms[2] : atomsOf(back)[static_cast<size_t>(c.parent)]);
    } else {
      expectFailure(b, "atom " + std::to_string(c.atom) + " on " + std::to_string(c.parent));
    }
  }
}

// A backward chain in a record cut anywhere after its atoms: the read fails
// half-way, and the clean-up follows no stored link.
TEST_F(ChainTest, BackwardChainCutShortFailsCleanly) {
  std::string bytes = withChain(record(), {1, 2, 0, -1});
  for (size_t n = entries[1]; n < bytes.size(); n += 7) expectFailure(bytes.substr(0, n), "cut");
}

// A chain that skips an atom, in a record cut anywhere from the second atom
// on: every atom read so far is freed with its second-bond list, also the
// ones the stored chain does not reach.
TEST_F(ChainTest, FailedReadFreesEveryBondList) {
  S_OB* ob = keep(makeObject("c2", {{{{"n", true}, {"ca", true}}, {{"c", true}}},
                                    {{{"o", true}}}},
                             0));
  std::vector<S_AT*> a = atomsOf(ob);
  for (S_AT* at : a) {
    at->vk->c2 = NNEW0(S_AT*, 2);
    at->vk->c2[0] = a[0];
  }
  std::string bytes = write(ob, 1);
  for (S_AT* at : a) entries.push_back(atomEntry(bytes, at));
  bytes = withChain(bytes, {2, 2, 3, -1});
  for (size_t n = entries[1]; n < bytes.size(); n += 3) expectFailure(bytes.substr(0, n), "cut");
}

// A residue's label atom belongs to that residue.
TEST_F(ReadObjectTest, LabelAtomOutsideItsResidueFails) {
  S_OB* ob = keep(makeObject("l", {{{{"n", true}, {"ca", true}}, {{"c", true}}}}, 1));
  std::string bytes = write(ob, 0);
  // The second residue's entry: molecule 0, label 2, number 2.
  std::string entry = Bytes().i4(0).i4(2).i2(2).b;
  size_t at = bytes.find(entry);
  ASSERT_NE(at, std::string::npos);
  S_OB* good = read(bytes);
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->firstMol->firstRes->next->labelAtom, atomsOf(good)[2]);
  for (int label : {0, 1}) {
    std::string bad = bytes;
    bad.replace(at + 4, 4, Bytes().i4(label).b);
    expectFailure(bad, "label " + std::to_string(label));
  }
}

// Partners of the atoms of cartesian(), by index.
const std::vector<std::vector<int>> kPartners = {{1}, {0, 2}, {1, 3}, {2}};

// A Cartesian object of two residues of two atoms with bonds (one to the
// later residue) and distinct occupancies, B-factors, charges and
// properties.
S_OB* cartesian() {
  S_OB* ob = makeObject("c", {{{{"n", true}, {"ca", true}}, {{"c", true}, {"o", true}}}}, 1);
  std::vector<S_AT*> a = atomsOf(ob);
  const std::vector<std::vector<int>>& partners = kPartners;
  for (S_RE* re = ob->firstMol->firstRes; re; re = re->next) {
    S_AT** slots = NNEW0(S_AT*, 6);
    re->mm[1] = slots;
    free(re->tamm);
    re->tamm = msncpy("ab", -1);
    int first = re == ob->firstMol->firstRes ? 0 : 2;
    int pos = 0;
    for (int i = first; i < first + 2; i++) {
      a[i]->nb = &slots[pos];
      for (int k : partners[i]) slots[pos++] = a[k];
      pos++;
    }
  }
  for (size_t i = 0; i < a.size(); i++) {
    a[i]->occ = 0.5f + i;
    a[i]->bfac = 10.0f + i;
    a[i]->charge = -0.25f * i;
    a[i]->stereo = 7 + static_cast<uint32_t>(i);
    a[i]->uVal = 1000.5f + i;
  }
  return ob;
}

// The partners of at as indexes into atoms.
std::vector<int> partnersOf(const S_AT* at, const std::vector<S_AT*>& atoms) {
  std::vector<int> got;
  for (S_AT** p = at->nb; p && *p; p++)
    got.push_back(static_cast<int>(std::find(atoms.begin(), atoms.end(), *p) - atoms.begin()));
  return got;
}

// A Cartesian record: coordinates, occupancies, B-factors, charges and
// bond partners come back atom by atom, also a partner in a later residue;
// a partner outside the object, or a run of partners without its end,
// fails the record.
TEST_F(ReadObjectTest, CartesianColumnsAndBonds) {
  S_OB* ob = keep(cartesian());
  std::vector<S_AT*> a = atomsOf(ob);
  const std::vector<std::vector<int>>& partners = kPartners;
  std::string bytes = write(ob, 1);
  S_OB* back = read(bytes);
  ASSERT_NE(back, nullptr);
  std::vector<S_AT*> b = atomsOf(back);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < b.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[i]->x, a[i]->x);
    EXPECT_EQ(b[i]->y, a[i]->y);
    EXPECT_EQ(b[i]->occ, a[i]->occ);
    EXPECT_EQ(b[i]->bfac, a[i]->bfac);
    EXPECT_EQ(b[i]->charge, a[i]->charge);
    ASSERT_NE(b[i]->nb, nullptr);
    EXPECT_EQ(partnersOf(b[i], b), partners[i]);
  }
  // The first residue's list: n's run, then ca's.
  std::string list = Bytes().i4(1).i4(-1).i4(0).i4(2).i4(-1).b;
  size_t at = bytes.find(list);
  ASSERT_NE(at, std::string::npos);
  const struct {
    const char* what;
    std::vector<int> values;
  } bad[] = {{"partner outside the object", {1, -1, 0, 9, -1}},
             {"negative partner", {1, -1, 0, -5, -1}},
             {"run without its end", {1, -1, 0, 2, 3}},
             {"one run too many", {-1, -1, 0, 2, -1}}};
  for (const auto& c : bad) {
    Bytes v;
    for (int k : c.values) v.i4(k);
    std::string damaged = bytes;
    damaged.replace(at, list.size(), v.b);
    expectFailure(damaged, c.what);
  }
}

// The atom entries of a Cartesian record run in the order of their next
// links, and the per-atom columns and properties in that order too: any
// order that starts at the first atom gives back the same atoms, also one
// that leaves index order after some atoms.
TEST_F(ReadObjectTest, CartesianEntriesInAnyLoopOrder) {
  S_OB* ob = keep(cartesian());
  std::vector<S_AT*> a = atomsOf(ob);
  const int n = static_cast<int>(a.size());
  std::string bytes = write(ob, 1);
  size_t entries = atomEntry(bytes, a[0]);
  ASSERT_NE(entries, std::string::npos);
  for (int i = 0; i < n; i++) ASSERT_EQ(atomEntry(bytes, a[i]), entries + 47 * i);
  // Occupancy, B-factor and charge columns follow the entries.
  size_t columns = entries + 47 * n;
  ASSERT_EQ(bytes.compare(columns, 4, Bytes().f4(a[0]->occ).b), 0);
  size_t properties = bytes.find(Bytes().i2(7).f4(1000.5f).i2(8).f4(1001.5f).b);
  ASSERT_NE(properties, std::string::npos);
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 1, 3, 2}, {0, 3, 2, 1}};
  for (const std::vector<int>& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    std::string permuted = bytes;
    for (int j = 0; j < n; j++) {
      int k = order[j];
      permuted.replace(entries + 47 * j, 47, bytes, entries + 47 * k, 47);
      permuted.replace(entries + 47 * j + 4, 4, Bytes().i4(j + 1 < n ? order[j + 1] : -1).b);
      for (int c = 0; c < 3; c++) permuted.replace(columns + 4 * (c * n + j), 4, bytes, columns + 4 * (c * n + k), 4);
      permuted.replace(properties + 6 * j, 6, bytes, properties + 6 * k, 6);
    }
    S_OB* back = read(permuted);
    ASSERT_NE(back, nullptr);
    std::vector<S_AT*> b = atomsOf(back);
    ASSERT_EQ(static_cast<int>(b.size()), n);
    for (int i = 0; i < n; i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::memcmp(b[i]->name, a[i]->name, 4), 0);
      EXPECT_EQ(b[i]->x, a[i]->x);
      EXPECT_EQ(b[i]->z, a[i]->z);
      EXPECT_EQ(b[i]->occ, a[i]->occ);
      EXPECT_EQ(b[i]->bfac, a[i]->bfac);
      EXPECT_EQ(b[i]->charge, a[i]->charge);
      EXPECT_EQ(b[i]->stereo, a[i]->stereo);
      EXPECT_EQ(b[i]->uVal, a[i]->uVal);
      EXPECT_EQ(partnersOf(b[i], b), kPartners[i]);
    }
  }
}

// Versions up to 53 store residue values as floats in hundredths; values a
// short cannot hold are clamped and NaN reads as 0.
TEST_F(ReadObjectTest, Version53ValuesBeyondAShortAreClamped) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int16_t expected;
  } cases[] = {
      {std::nanf(""), 0},   {inf, 32767},       {-inf, -32768},    {1e30f, 32767},
      {-1e30f, -32768},     {400.0f, 32767},    {-400.0f, -32768}, {100.5f, 10050},
      {-2.5f, -250},        {327.0f, 32700},
  };
  for (const Case& c : cases) {
    S_OB* ob = keep(makeObject("v53", {{{{"n", true}}}}, 1));
    S_RE* re = ob->firstMol->firstRes;
    // The six shorts of the version-54 form hold the three floats read by
    // version 53.
    uint32_t bits;
    std::memcpy(&bits, &c.value, 4);
    for (int i = 0; i < 3; i++) {
      re->values[2 * i] = static_cast<int16_t>(bits >> 16);
      re->values[2 * i + 1] = static_cast<int16_t>(bits & 0xffff);
    }
    re->wVal = c.value;
    std::string bytes = write(ob, 0);
    bytes[4] = 53;
    S_OB* back = read(bytes);
    ASSERT_NE(back, nullptr) << c.value;
    const S_RE* r = back->firstMol->firstRes;
    for (int i = 0; i < 4; i++) EXPECT_EQ(r->values[i], c.expected) << c.value << " " << i;
  }
}

}  // namespace rdobject_test
