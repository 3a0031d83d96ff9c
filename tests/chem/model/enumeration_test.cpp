// Tests of library enumeration: products of R-group scaffolds in odometer
// order (R1 fastest) and paired order, substituents through their
// attachment points (marks, first atom, one atom, none, hydrogen, salts,
// two points spanning two R numbers), unfilled labels removed, floating
// substituents placed on free ring positions in 2D only, the product
// bound with its 64-bit library size, the stepping of the combinations
// and the exact binomial.
#include "chem/model/enumeration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "base/values/kivvariantvector.h"
#include "chem/model/chemdata.h"
#include "tests/chem/model/chemfixture.h"

namespace enumeration_test {

std::string str(const KivString& s) { return std::string(s.data() ? s.data() : "", s.length()); }

std::string unique(const Chemical& c) { return uniqueSmiles(c); }

std::string unique(const char* text) { return unique(smiles(text)); }

// A substituent attached through atom `at` (its attachment point); -1
// leaves it without one.
Chemical sub(const char* text, int at = -1) {
  Chemical c = smiles(text);
  if (at >= 0) c->atom(at).flags |= AT_APO;
  return c;
}

GVector<Chemical> list(std::vector<Chemical> items) {
  GVector<Chemical> out;
  for (const Chemical& c : items) out.append(c);
  return out;
}

GVector<GVector<Chemical>> lists(std::vector<GVector<Chemical>> items) {
  GVector<GVector<Chemical>> out;
  for (const GVector<Chemical>& l : items) out.append(l);
  return out;
}

std::vector<std::string> uniques(const GVector<Chemical>& products) {
  std::vector<std::string> out;
  for (int i = 0; i < products.size(); ++i) out.push_back(unique(products[i]));
  return out;
}

std::vector<std::string> uniques(std::vector<const char*> texts) {
  std::vector<std::string> out;
  for (const char* t : texts) out.push_back(unique(t));
  return out;
}

std::vector<int> ints(const GVector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

// ---- products of fixed R labels ----

TEST(Enumeration, ProductsInOdometerOrder) {
  struct Case {
    const char* name;
    const char* scaffold;
    std::vector<std::vector<Chemical>> subs;
    int passes;
    std::vector<const char*> products;
  } cases[] = {
      {"R1 fastest over R2",
       "[R1]c1ccc([R2])cc1",
       {{sub("C"), sub("N")}, {sub("O"), sub("Cl"), sub("CC", 0)}},
       6,
       {"Cc1ccc(O)cc1", "Nc1ccc(O)cc1", "Cc1ccc(Cl)cc1", "Nc1ccc(Cl)cc1", "Cc1ccc(CC)cc1",
        "Nc1ccc(CC)cc1"}},
      {"one R number on two atoms takes one substituent on both",
       "[R1]c1ccc([R1])cc1",
       {{sub("C"), sub("OC", 0)}},
       2,
       {"Cc1ccc(C)cc1", "COc1ccc(OC)cc1"}},
      {"attachment through the point, not the first atom",
       "[R1]C1CC1",
       {{sub("CCO", 2), sub("NCC", 1)}},
       2,
       {"CCOC1CC1", "CC(N)C1CC1"}},
      {"a two-atom substituent without a point drops its combination",
       "[R1]C1CC1",
       {{sub("OCC"), sub("F")}},
       1,
       {"FC1CC1"}},
      {"a lone hydrogen leaves the position bare",
       "[R1]c1ccc([R2])cc1",
       {{sub("[H]"), sub("C")}, {sub("O")}},
       2,
       {"Oc1ccccc1", "Cc1ccc(O)cc1"}},
      {"an R number without substituents loses its labels",
       "[R1]c1ccc([R2])cc1",
       {{sub("Br")}},
       1,
       {"Brc1ccccc1"}},
      {"the salt of a substituent is dropped",
       "[R1]C1CC1",
       {{sub("[Na+].[O-]C(=O)CC", 5)}},
       1,
       {"[O-]C(=O)CCC1CC1"}},
      {"a label inside a chain stays when unfilled",
       "C[R1]C",
       {{}},
       1,
       {"C[R1]C"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chemical scaffold = smiles(c.scaffold);
    GVector<GVector<Chemical>> l;
    for (auto& items : c.subs) l.append(list(items));
    GVector<Chemical> out;
    KivString msg;
    EXPECT_EQ(c.passes, scaffold->enumerate(out, l, NumVector<int>(), false, &msg));
    EXPECT_EQ(uniques(c.products), uniques(out));
    EXPECT_TRUE(msg.isEmpty()) << str(msg);
  }
}

TEST(Enumeration, RepeatedRNumberCountsOnceAgainstTheLibrarySize) {
  // nofEnumLibrary counts the list once per labelled atom; the enumeration
  // puts one substituent on both atoms.
  Chemical scaffold = smiles("[R1]c1ccc([R1])cc1");
  scaffold->rgroups = lists({list({sub("C"), sub("N")})});
  EXPECT_EQ(4u, scaffold->nofEnumLibrary());
  GVector<Chemical> out;
  EXPECT_EQ(2, scaffold->enumerate(out, false, NumVector<int>()));
  EXPECT_EQ(uniques({"Cc1ccc(C)cc1", "Nc1ccc(N)cc1"}), uniques(out));
}

TEST(Enumeration, FirstAtomFlagDecidesTwoAtomSubstituents) {
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    Chemical s = sub("OC");
    if (flag) s->flags |= CH_FIRST_ATOM_ATTACH;
    Chemical scaffold = smiles("[R1]C1CC1");
    GVector<Chemical> out;
    int passes = scaffold->enumerate(out, lists({list({s})}), NumVector<int>(), false);
    EXPECT_EQ(flag ? 1 : 0, passes);
    EXPECT_EQ(flag ? std::vector<std::string>{unique("COC1CC1")} : std::vector<std::string>{},
              uniques(out));
  }
}

TEST(Enumeration, SaltRemovalIsSeenByTheCaller) {
  Chemical s = sub("[Na+].[O-]C(=O)CC", 5);
  Chemical scaffold = smiles("[R1]C1CC1");
  GVector<Chemical> out;
  scaffold->enumerate(out, lists({list({s})}), NumVector<int>(), false);
  EXPECT_EQ(5, s->nAtoms());  // the substituent is shared, not copied
}

TEST(Enumeration, AttachmentPointsMeetPositionsByRank) {
  // Two points, marked 2 (atom 0) and 1 (atom 2): the lower mark goes to
  // the lower R index. Alias entry 1 = 1: R2 takes R1's substituent.
  Chemical s = sub("OCN", 0);
  s->atom(0).apoMark = 2;
  s->atom(2).flags |= AT_APO;
  s->atom(2).apoMark = 1;
  NumVector<int> alias(2, 0);
  alias.r(1) = 1;
  struct Case {
    const char* scaffold;
    const char* product;
  } cases[] = {
      {"[R1]c1ccccc1[R2]", "C1Nc2ccccc2O1"},
      {"[R2]c1ccccc1[R1]", "C1Nc2ccccc2O1"},
      {"[R1]C(C)CC[R2]", "CC1NCOCC1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scaffold);
    Chemical scaffold = smiles(c.scaffold);
    GVector<Chemical> out;
    EXPECT_EQ(1, scaffold->enumerate(out, lists({list({s}), list({Chemical()})}), alias, false));
    EXPECT_EQ(uniques({c.product}), uniques(out));
  }
  // Without the alias R2 has no substituent: the points are cut to the one
  // position (the nitrogen, of the lower mark, is used), and the R2 label
  // goes. The oxygen keeps its unused attachment point.
  Chemical scaffold = smiles("[R1]c1ccccc1[R2]");
  GVector<Chemical> out;
  EXPECT_EQ(1, scaffold->enumerate(out, lists({list({s})}), NumVector<int>(), false));
  ASSERT_EQ(1, out.size());
  GVector<int> open = out[0]->get_apos();
  ASSERT_EQ(1, open.size());
  EXPECT_EQ(EL_O, out[0]->atom(open[0]).element());
  out[0]->atom(open[0]).flags &= ~AT_APO;
  EXPECT_EQ(uniques({"OCNc1ccccc1"}), uniques(out));
}

TEST(Enumeration, PairedSteppingTakesIndexWithIndex) {
  Chemical scaffold = smiles("[R1]c1ccc([R2])cc1");
  GVector<GVector<Chemical>> l =
      lists({list({sub("C"), sub("N"), sub("O")}), list({sub("F"), sub("Cl"), sub("Br")})});
  GVector<Chemical> out;
  EXPECT_EQ(3, enumerateInternal(1, scaffold.data(), out, l, NumVector<int>(), false));
  EXPECT_EQ(uniques({"Cc1ccc(F)cc1", "Nc1ccc(Cl)cc1", "Oc1ccc(Br)cc1"}), uniques(out));
  // A second list shorter than the first: the later passes leave R2 bare.
  Chemical again = smiles("[R1]c1ccc([R2])cc1");
  out = GVector<Chemical>();
  l = lists({list({sub("C"), sub("N")}), list({sub("F")})});
  EXPECT_EQ(2, enumerateInternal(1, again.data(), out, l, NumVector<int>(), false));
  EXPECT_EQ(uniques({"Cc1ccc(F)cc1", "Nc1ccccc1"}), uniques(out));
}

TEST(Enumeration, ScaffoldMarksKeptOnlyOnRequest) {
  for (unsigned flags : {0u, 2u}) {
    SCOPED_TRACE(flags);
    Chemical scaffold = smiles("[R1]C1CC1");
    GVector<Chemical> out;
    enumerateInternal(flags, scaffold.data(), out, lists({list({sub("OC", 0)})}),
                      NumVector<int>(), false);
    ASSERT_EQ(1, out.size());
    int marked = 0, joined = 0;
    for (int i = 0; i < out[0]->nAtoms(); ++i) {
      if (out[0]->atom(i).flags & AT_MARKED) ++marked;
      if (out[0]->atom(i).flags & AT_AVAILABLE) ++joined;
    }
    // The three ring carbons keep the scaffold mark; the label's atom took
    // the oxygen's record. Oxygen and methyl came with the substituent.
    EXPECT_EQ(flags ? 3 : 0, marked);
    EXPECT_EQ(flags ? 2 : 0, joined);
  }
}

TEST(Enumeration, ProductsArePerceivedAndLaidOut) {
  for (bool layout : {false, true}) {
    SCOPED_TRACE(layout);
    Chemical scaffold = smiles("[R1]c1ccc([R2])cc1");
    GVector<Chemical> out;
    scaffold->enumerate(out, lists({list({sub("CCC", 0)}), list({sub("OC", 0)})}),
                        NumVector<int>(), layout);
    ASSERT_EQ(1, out.size());
    const Chemical& p = out[0];
    EXPECT_EQ(2, p->dim());
    EXPECT_EQ(1, p->nRings6);
    EXPECT_EQ(1, p->nAroRings6);
    EXPECT_LE(p->minX, p->maxX);
    for (int i = 0; i < p->nAtoms(); ++i)
      for (int j = i + 1; j < p->nAtoms(); ++j) {
        double d = std::hypot(p->atom(i).x - p->atom(j).x, p->atom(i).y - p->atom(j).y);
        EXPECT_GE(d, 0.5) << i << " " << j;
      }
  }
}

TEST(Enumeration, ChoiceTakesOneSubstituentPerEntry) {
  struct Case {
    std::vector<int> choice;
    std::vector<const char*> products;
  } cases[] = {
      {{}, {"Cc1ccc(O)cc1", "Nc1ccc(O)cc1"}},
      {{1, 0}, {"Nc1ccc(O)cc1"}},
      {{0}, {"Cc1ccccc1"}},         // R2 without a choice goes bare
      {{5, 0}, {"Oc1ccccc1"}},      // a choice beyond its list likewise
  };
  for (const Case& c : cases) {
    Chemical scaffold = smiles("[R1]c1ccc([R2])cc1");
    scaffold->rgroups = lists({list({sub("C"), sub("N")}), list({sub("O")})});
    NumVector<int> choice;
    for (int v : c.choice) choice.append(v);
    GVector<Chemical> out;
    scaffold->enumerate(out, false, choice);
    EXPECT_EQ(uniques(c.products), uniques(out));
  }
  Chemical bare = smiles("[R1]c1ccccc1");
  GVector<Chemical> out;
  EXPECT_EQ(0, bare->enumerate(out, false, NumVector<int>()));
  EXPECT_EQ(0, out.size());
}

TEST(Enumeration, NullAndEmptyQueries) {
  GVector<Chemical> out;
  EXPECT_EQ(0, enumerateInternal(0, nullptr, out, lists({}), NumVector<int>(), false));
  Chemical empty(new ChemicalData());
  EXPECT_EQ(0, empty->enumerate(out, lists({list({sub("C")})}), NumVector<int>(), false));
  EXPECT_EQ(0, out.size());
  // No R atoms: the scaffold itself, once.
  Chemical plain = smiles("c1ccccc1O");
  EXPECT_EQ(1, plain->enumerate(out, lists({}), NumVector<int>(), false));
  EXPECT_EQ(uniques({"Oc1ccccc1"}), uniques(out));
}

// ---- the bound ----

TEST(Enumeration, LibraryBeyondTheBoundIsRefusedWithItsSize) {
  struct Case {
    int rNumbers, listSize, limit;
    const char* message;
  } cases[] = {
      // 20^8 overflows 32 bits; 10000^19 overflows 64 bits and is held.
      {8, 20, kMaxEnumProducts, "library of 25600000000 products exceeds the limit of 100000"},
      {19, 10000, kMaxEnumProducts,
       "library of 18446744073709551615 products exceeds the limit of 100000"},
      {2, 3, 8, "library of 9 products exceeds the limit of 8"},
      {2, 3, 9, ""},
  };
  Chemical methyl = sub("C");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string text;
    GVector<GVector<Chemical>> l;
    for (int r = 1; r <= c.rNumbers; ++r) {
      text += "C([R" + std::to_string(r) + "])";
      l.append(GVector<Chemical>(c.listSize, methyl));
    }
    Chemical scaffold = smiles(text.c_str());
    GVector<Chemical> out;
    KivString msg;
    int passes = enumerateInternal(0, scaffold.data(), out, l, NumVector<int>(), false, c.limit,
                                   &msg);
    EXPECT_EQ(c.message, str(msg));
    EXPECT_EQ(*c.message ? 0 : c.listSize * c.listSize, passes);
    EXPECT_EQ(passes, out.size());
  }
}

TEST(Enumeration, ScopeLowersTheBoundOfTheMembers) {
  Chemical scaffold = smiles("[R1]CC[R2]");
  GVector<GVector<Chemical>> l = lists({list({sub("C"), sub("N")}), list({sub("O"), sub("F")})});
  GVector<Chemical> out;
  KivString msg;
  {
    EnumLimitScope low(3);
    EnumLimitScope higher(50);  // a scope never raises the bound
    EXPECT_EQ(3, EnumLimitScope::limit());
    EXPECT_EQ(0, scaffold->enumerate(out, l, NumVector<int>(), false, &msg));
    EXPECT_EQ("library of 4 products exceeds the limit of 3", str(msg));
  }
  EXPECT_EQ(int(kMaxEnumProducts), EnumLimitScope::limit());
  msg = KivString();
  EXPECT_EQ(4, scaffold->enumerate(out, l, NumVector<int>(), false, &msg));
  EXPECT_TRUE(msg.isEmpty());
}

TEST(Enumeration, PairedLibraryIsBoundByItsPasses) {
  // Paired stepping makes 50 passes however many the odometer would make.
  Chemical methyl = sub("C");
  Chemical scaffold = smiles("[R1]CC[R2]");
  GVector<GVector<Chemical>> l =
      lists({GVector<Chemical>(50, methyl), GVector<Chemical>(50, methyl)});
  GVector<Chemical> out;
  KivString msg;
  EXPECT_EQ(50, enumerateInternal(1, scaffold.data(), out, l, NumVector<int>(), false, 100, &msg));
  EXPECT_TRUE(msg.isEmpty()) << str(msg);
}

// ---- what a run gives besides its products ----

// The progress line as "text:n" entries.
std::vector<std::string> progressSeen;
int interruptAt = -1;  // the "." step that asks to stop, -1 never
int recordProgress(const char* text, int n) {
  progressSeen.push_back(std::string(text) + ":" + std::to_string(n));
  return text[0] == '.' && n == interruptAt;
}

// A stream that keeps the records written; fails every write on request.
class RecordStream : public KivOut {
public:
  RecordStream() : KivOut(-1, 0) {}
  int write(const void* p, int n) override {
    if (fail) return -1;
    text.append(static_cast<const char*>(p), size_t(n));
    if (n == 6 && std::string(static_cast<const char*>(p), 6) == "\n$$$$\n" && onRecord) onRecord();
    return n;
  }
  int write(char c) override { return write(&c, 1); }
  std::string text;
  bool fail = false;
  std::function<void()> onRecord;
};

// Binds the R names as a chemical expression evaluator does, and accepts
// by a predicate over the bound substituents.
class RecordFilter : public EnumFilter {
public:
  void clearRGroups() override { bound.clear(); }
  void addRGroup(const Chemical& s) override { bound.push_back(unique(s)); }
  bool accept(ChemicalData*) override {
    ++asked;
    seen.push_back(bound);
    return !keep || keep(bound);
  }
  std::vector<std::string> bound;
  std::vector<std::vector<std::string>> seen;
  std::function<bool(const std::vector<std::string>&)> keep;
  int asked = 0;
};

// Counts the products asked about and keeps them all; the R names are left
// unbound, for a test that reads only the count (binding writes the unique
// text of every substituent of every product).
class CountingFilter : public EnumFilter {
public:
  void clearRGroups() override {}
  void addRGroup(const Chemical&) override {}
  bool accept(ChemicalData*) override {
    ++asked;
    return true;
  }
  int asked = 0;
};

// R1 over three substituents, R2 over four: 12 combinations.
GVector<GVector<Chemical>> threeByFour() {
  return lists({list({sub("C"), sub("N"), sub("O")}),
                list({sub("F"), sub("Cl"), sub("Br"), sub("I")})});
}

TEST(Enumeration, OutputLimitAndProgressTitle) {
  struct Case {
    uint64_t maxSize;
    bool stream;
    const char* title;
    int products;
  } cases[] = {
      {5, false, " Enumerating (output size=5 (of 12)):0", 5},
      {0, false, " Enumerating (output size=12):0", 12},
      {20, false, " Enumerating (output size=12):0", 12},
      {12, false, " Enumerating (output size=12):0", 12},
      // A stream is titled by the library size; the limit still holds.
      {5, true, " Enumerating (output size=12):0", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Chemical scaffold = smiles("[R1]c1ccc([R2])cc1");
    GVector<Chemical> out;
    RecordStream stream;
    EnumOutput o;
    o.maxSize = c.maxSize;
    o.progress = recordProgress;
    if (c.stream) o.stream = &stream;
    progressSeen.clear();
    int passes = enumerateInternal(0, scaffold.data(), out, threeByFour(), NumVector<int>(), false,
                                   EnumLimitScope::limit(), nullptr, &o);
    EXPECT_EQ(c.products, passes);
    EXPECT_EQ(c.stream ? 0 : c.products, out.size());
    EXPECT_EQ(uint64_t(c.stream ? c.products : 0), o.written);
    EXPECT_EQ((std::vector<std::string>{c.title, ".:0", "Done\n:-1"}), progressSeen);
  }
}

TEST(Enumeration, IndexVectorsFollowTheEntriesWithTheFirstFastest) {
  // R2 and R5 only: the list given for R1 makes no entry.
  Chemical scaffold = smiles("[R5]c1ccc([R2])cc1");
  GVector<GVector<Chemical>> l = lists({list({sub("Br")}), list({sub("C"), sub("N")}),
                                        list({}), list({}),
                                        list({sub("O"), sub("F"), sub("Cl")})});
  GVector<Chemical> out;
  GVector<GVector<int>> indexes;
  EnumOutput o;
  o.indexes = &indexes;
  EXPECT_EQ(6, enumerateInternal(0, scaffold.data(), out, l, NumVector<int>(), false,
                                 EnumLimitScope::limit(), nullptr, &o));
  std::vector<std::vector<int>> seen;
  for (int i = 0; i < indexes.size(); ++i) seen.push_back(ints(indexes[i]));
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}), seen);
  EXPECT_EQ(uniques({"Cc1ccc(O)cc1", "Nc1ccc(O)cc1", "Cc1ccc(F)cc1", "Nc1ccc(F)cc1",
                     "Cc1ccc(Cl)cc1", "Nc1ccc(Cl)cc1"}),
            uniques(out));
}

TEST(Enumeration, FilterNamesThePresentRGroupsInAscendingOrder) {
  // R2 and R5 on the scaffold: in the filter R1 is R2's substituent and R2
  // is R5's. The filter keeps the amines only.
  Chemical scaffold = smiles("[R5]c1ccc([R2])cc1");
  GVector<GVector<Chemical>> l =
      lists({list({}), list({sub("C"), sub("N")}), list({}), list({}), list({sub("O"), sub("F")})});
  RecordFilter filter;
  filter.keep = [](const std::vector<std::string>& r) { return r.size() == 2 && r[0] == "N"; };
  GVector<Chemical> out;
  GVector<GVector<int>> indexes;
  EnumOutput o;
  o.filter = &filter;
  o.indexes = &indexes;
  // Every combination is assembled; the filter drops half of the products.
  EXPECT_EQ(4, enumerateInternal(0, scaffold.data(), out, l, NumVector<int>(), false,
                                 EnumLimitScope::limit(), nullptr, &o));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"C", "O"}, {"N", "O"}, {"C", "F"}, {"N", "F"}}),
            filter.seen);
  EXPECT_EQ(uniques({"Nc1ccc(O)cc1", "Nc1ccc(F)cc1"}), uniques(out));
  ASSERT_EQ(2, indexes.size());
  EXPECT_EQ((std::vector<int>{1, 0}), ints(indexes[0]));
  EXPECT_EQ((std::vector<int>{1, 1}), ints(indexes[1]));
}

TEST(Enumeration, StreamIsWrittenInBatchesOfTenThousand) {
  // 250 x 100 = 25,000 products; the filter counts what was made when each
  // record reaches the stream.
  Chemical methyl = sub("C"), amine = sub("N");
  Chemical scaffold = smiles("[R1]C[R2]");
  GVector<GVector<Chemical>> l = lists({GVector<Chemical>(250, methyl), GVector<Chemical>(100, amine)});
  CountingFilter filter;
  RecordStream stream;
  std::vector<int> madeAtRecord;
  stream.onRecord = [&] { madeAtRecord.push_back(filter.asked); };
  GVector<Chemical> out;
  GVector<GVector<int>> indexes;
  EnumOutput o;
  o.stream = &stream;
  o.filter = &filter;
  o.indexes = &indexes;
  EXPECT_EQ(25000, enumerateInternal(0, scaffold.data(), out, l, NumVector<int>(), false,
                                     EnumLimitScope::limit(), nullptr, &o));
  std::vector<int> batches;  // records written at one time
  for (size_t i = 0; i < madeAtRecord.size(); ++i)
    if (i == 0 || madeAtRecord[i] != madeAtRecord[i - 1]) batches.push_back(1);
    else ++batches.back();
  EXPECT_EQ((std::vector<int>{10000, 10000, 5000}), batches);
  EXPECT_EQ(25000u, o.written);
  EXPECT_EQ(0, out.size());
  EXPECT_EQ(0, indexes.size());
  EXPECT_FALSE(o.writeFailed);
}

TEST(Enumeration, DataItemsOfThePropertyColumns) {
  // R1 with one column, R2 with two: items R1, R21 and R22 on every record.
  Chemical scaffold = smiles("[R1]c1ccc([R2])cc1");
  GVector<GVector<Chemical>> l = lists({list({sub("C"), sub("N")}), list({sub("O")})});
  auto column = [](std::vector<KivVariant> values) {
    KivVariantVector v;
    for (const KivVariant& x : values) v.append(x);
    return v;
  };
  GVector<GVector<KivVariantVector>> columns;
  GVector<KivVariantVector> r1, r2;
  r1.append(column({KivVariant(KivString("methyl")), KivVariant(KivString("amino"))}));
  r2.append(column({KivVariant(KivString("hydroxy"))}));
  r2.append(column({KivVariant(7)}));
  columns.append(r1);
  columns.append(r2);
  RecordStream stream;
  GVector<Chemical> out;
  EnumOutput o;
  o.stream = &stream;
  o.columns = &columns;
  EXPECT_EQ(2, enumerateInternal(0, scaffold.data(), out, l, NumVector<int>(), false,
                                 EnumLimitScope::limit(), nullptr, &o));
  std::string second = stream.text.substr(stream.text.find("$$$$\n") + 5);
  for (const char* item : {">  <R1>\nmethyl\n", ">  <R21>\nhydroxy\n", ">  <R22>\n7\n"})
    EXPECT_NE(stream.text.find(item), std::string::npos) << item << "\n" << stream.text;
  EXPECT_NE(second.find(">  <R1>\namino\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("methyl"), std::string::npos) << second;
  EXPECT_EQ(std::string::npos, stream.text.find("<R2>"));
}

TEST(Enumeration, InterruptKeepsWhatWasMade) {
  Chemical methyl = sub("C");
  for (bool withStream : {false, true}) {
    SCOPED_TRACE(withStream);
    Chemical scaffold = smiles("[R1]C[R2]");
    GVector<GVector<Chemical>> l = lists({GVector<Chemical>(10, methyl), GVector<Chemical>(10, methyl)});
    RecordStream stream;
    GVector<Chemical> out;
    EnumOutput o;
    o.progress = recordProgress;
    if (withStream) o.stream = &stream;
    interruptAt = 2;  // asked at the 40th combination
    progressSeen.clear();
    EXPECT_EQ(40, enumerateInternal(0, scaffold.data(), out, l, NumVector<int>(), false,
                                    EnumLimitScope::limit(), nullptr, &o));
    interruptAt = -1;
    EXPECT_EQ(withStream ? 0 : 40, out.size());
    EXPECT_EQ(uint64_t(withStream ? 40 : 0), o.written);
    EXPECT_EQ("Done\n:-1", progressSeen.back());
  }
}

TEST(Enumeration, FailedStreamWriteIsReported) {
  Chemical scaffold = smiles("[R1]c1ccc([R2])cc1");
  RecordStream stream;
  stream.fail = true;
  GVector<Chemical> out;
  EnumOutput o;
  o.stream = &stream;
  enumerateInternal(0, scaffold.data(), out, threeByFour(), NumVector<int>(), false,
                    EnumLimitScope::limit(), nullptr, &o);
  EXPECT_TRUE(o.writeFailed);
  EXPECT_EQ(0u, o.written);
  EXPECT_EQ(0, out.size());
}

// ---- floating substituents ----

// Benzene drawn in 2D (radius 1.4 round the origin), optionally a methyl
// on atom 0, and per floating R number a point inside the ring bonded to
// an R label outside it.
Chemical floatingBenzene(std::vector<int> floatingR, bool methyl, int dim) {
  ChemicalData* d = new ChemicalData();
  for (int i = 0; i < 6; ++i) {
    S_KIV_AT a;
    a.common.element = EL_C;
    a.x = float(1.4 * std::cos(i * M_PI / 3));
    a.y = float(1.4 * std::sin(i * M_PI / 3));
    d->addAtom(a);
  }
  for (int i = 0; i < 6; ++i) d->addBond(S_BO(i, (i + 1) % 6, i % 2 ? BT_SINGLE : BT_DOUBLE));
  if (methyl) {
    S_KIV_AT m;
    m.common.element = EL_C;
    m.x = 2.8f;
    d->addAtom(m);
    d->addBond(S_BO(0, d->nAtoms() - 1, BT_SINGLE));
  }
  for (size_t k = 0; k < floatingR.size(); ++k) {
    S_KIV_AT in, label;
    in.common.element = EL_C;
    in.x = 0.2f * float(k);
    in.y = -0.3f;
    label.common.element = int16_t(EL_RGROUP + floatingR[k]);
    label.x = -3.0f - float(k);
    label.y = -2.5f;
    d->addAtom(in);
    d->addAtom(label);
    d->addBond(S_BO(d->nAtoms() - 2, d->nAtoms() - 1, BT_SINGLE));
  }
  d->setDim(dim, false);
  Chemical c(d);
  c->processChemical_new(true);
  return c;
}

std::map<std::string, int> histogram(const GVector<Chemical>& products) {
  std::map<std::string, int> h;
  for (int i = 0; i < products.size(); ++i) ++h[unique(products[i])];
  return h;
}

TEST(Enumeration, FloatingSubstituentTakesEveryFreePosition) {
  GVector<GVector<Chemical>> l = lists({list({sub("O"), sub("N"), sub("Cl")})});
  {
    Chemical q = floatingBenzene({1}, false, 2);
    GVector<NumVector<int>> floating;
    Chemical probe = q.makeCopy();
    EXPECT_EQ(1, probe->findRegisomerRings(floating));
    ASSERT_EQ(1, floating.size());
    EXPECT_EQ((std::vector<int>{1}), ints(floating[0]));
    EXPECT_EQ(6, probe->nAtoms());  // the point and its label are gone
    GVector<Chemical> out;
    KivString msg;
    q->enumerate(out, l, NumVector<int>(), false, &msg);
    EXPECT_EQ(18, out.size());
    EXPECT_EQ((std::map<std::string, int>{
                  {unique("Oc1ccccc1"), 6}, {unique("Nc1ccccc1"), 6}, {unique("Clc1ccccc1"), 6}}),
              histogram(out));
    EXPECT_TRUE(msg.isEmpty());
  }
  {
    // A methyl takes one position: ortho twice, meta twice, para once.
    Chemical q = floatingBenzene({1}, true, 2);
    GVector<Chemical> out;
    q->enumerate(out, lists({list({sub("O")})}), NumVector<int>(), false);
    EXPECT_EQ((std::map<std::string, int>{{unique("Cc1ccccc1O"), 2},
                                          {unique("Cc1cccc(O)c1"), 2},
                                          {unique("Cc1ccc(O)cc1"), 1}}),
              histogram(out));
  }
  {
    // In 3D the drawing is no floating substituent: R1 is filled where it
    // stands, the two-atom piece stays apart.
    Chemical q = floatingBenzene({1}, false, 3);
    GVector<NumVector<int>> floating;
    Chemical probe = q.makeCopy();
    EXPECT_EQ(0, probe->findRegisomerRings(floating));
    GVector<Chemical> out;
    q->enumerate(out, l, NumVector<int>(), false);
    EXPECT_EQ(uniques({"c1ccccc1.CO", "c1ccccc1.CN", "c1ccccc1.CCl"}), uniques(out));
  }
}

TEST(Enumeration, FloatingGroupsTakeAscendingPositionSets) {
  struct Case {
    std::vector<int> floatingR;
    size_t products;
    std::map<std::string, int> forms;
  } cases[] = {
      // Two groups: the 15 pairs, O at the lower index; ortho, meta and
      // para pairs six, six and three times.
      {{1, 2},
       15,
       {{unique("Oc1ccccc1N"), 6}, {unique("Oc1cccc(N)c1"), 6}, {unique("Oc1ccc(N)cc1"), 3}}},
      // Three groups: the 20 triples; a fourth group is not placed.
      {{1, 2, 3}, 20, {}},
      {{1, 2, 3, 4}, 20, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floatingR.size());
    Chemical q = floatingBenzene(c.floatingR, false, 2);
    GVector<Chemical> out;
    q->enumerate(out, lists({list({sub("O")}), list({sub("N")}), list({sub("F")}), list({sub("S")})}),
                 NumVector<int>(), false);
    EXPECT_EQ(c.products, size_t(out.size()));
    if (!c.forms.empty()) {
      EXPECT_EQ(c.forms, histogram(out));
    }
    for (int i = 0; i < out.size(); ++i) {
      int heavy = 0;
      for (int a = 0; a < out[i]->nAtoms(); ++a)
        if (out[i]->atom(a).element() != EL_H) ++heavy;
      EXPECT_EQ(6 + int(std::min<size_t>(c.floatingR.size(), 3)), heavy);
    }
  }
}

TEST(Enumeration, FloatingSubstituentsOnTwoRings) {
  // Biphenyl in 2D, rings round (0, 0) and (5.6, 0) joined by atoms 0 and
  // 9; R1 floats over the first ring, R2 over the second.
  ChemicalData* d = new ChemicalData();
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 6; ++i) {
      S_KIV_AT a;
      a.common.element = EL_C;
      a.x = float(5.6 * r + 1.4 * std::cos(i * M_PI / 3));
      a.y = float(1.4 * std::sin(i * M_PI / 3));
      d->addAtom(a);
    }
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 6; ++i)
      d->addBond(S_BO(6 * r + i, 6 * r + (i + 1) % 6, i % 2 ? BT_SINGLE : BT_DOUBLE));
  d->addBond(S_BO(0, 9, BT_SINGLE));
  for (int r = 0; r < 2; ++r) {
    S_KIV_AT in, label;
    in.common.element = EL_C;
    in.x = float(5.6 * r + 0.2);
    in.y = -0.3f;
    label.common.element = int16_t(EL_RGROUP + 1 + r);
    label.x = float(5.6 * r + 0.2);
    label.y = -4.0f;
    d->addAtom(in);
    d->addAtom(label);
    d->addBond(S_BO(d->nAtoms() - 2, d->nAtoms() - 1, BT_SINGLE));
  }
  d->setDim(2, false);
  Chemical q(d);
  q->processChemical_new(true);
  GVector<Chemical> out;
  q->enumerate(out, lists({list({sub("O")}), list({sub("N"), sub("F")})}), NumVector<int>(),
               false);
  // Five free positions on each ring, two substituents for R2.
  EXPECT_EQ(50, out.size());
  std::map<std::string, int> forms = histogram(out);
  EXPECT_EQ(18u, forms.size());  // ortho, meta or para on each ring, N or F
  for (int p = 0; p < out.size(); ++p) {
    int o = 0, second = 0;
    for (int a = 0; a < out[p]->nAtoms(); ++a) {
      int e = out[p]->atom(a).element();
      o += e == EL_O;
      second += e == EL_N || e == 9;
    }
    EXPECT_EQ(1, o);
    EXPECT_EQ(1, second);
  }
}

// ---- stepping and counting ----

Array<S_RGP_COMB> combs(std::vector<std::array<int, 3>> recs) {  // rIndex, maxIndex, curIndex
  Array<S_RGP_COMB> out;
  for (const auto& r : recs) {
    S_RGP_COMB c;
    c.rIndex = r[0];
    c.maxIndex = r[1];
    c.curIndex = r[2];
    out.append(c);
  }
  return out;
}

TEST(Enumeration, DefaultCombinationRecord) {
  S_RGP_COMB c;
  EXPECT_EQ(1, c.nOcc);
  ASSERT_EQ(1, c.occ[0].size());
  EXPECT_EQ(0, c.occ[0][0].first);
  EXPECT_EQ(0, c.occ[0][0].second);
  EXPECT_EQ(0, c.rIndex + c.maxIndex + c.curIndex);
}

TEST(Enumeration, OdometerAndPairedSteps) {
  Array<S_RGP_COMB> odo = combs({{0, 1, 0}, {1, 2, 0}});
  std::vector<std::vector<int>> seen{ints(cur_rgp_comb(odo, true))};
  while (next_rgp_comb(odo)) seen.push_back(ints(cur_rgp_comb(odo, true)));
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}}), seen);
  EXPECT_EQ((std::vector<int>{0, 0}), ints(cur_rgp_comb(odo, true)));  // wrapped round

  Array<S_RGP_COMB> paired = combs({{0, 2, 0}, {3, 2, 0}});
  seen = {ints(cur_rgp_comb(paired, false))};
  while (next_rgp_comb_simple(paired)) seen.push_back(ints(cur_rgp_comb(paired, false)));
  EXPECT_EQ((std::vector<std::vector<int>>{{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 2}}), seen);

  Array<S_RGP_COMB> none;
  EXPECT_FALSE(next_rgp_comb(none));
  EXPECT_FALSE(next_rgp_comb_simple(none));
  EXPECT_TRUE(cur_rgp_comb(none, true).isEmpty());
}

TEST(Enumeration, BinomialIsExactAndHeld) {
  struct Case {
    int n, k;
    uint64_t value;
  } cases[] = {
      {6, 1, 6},
      {6, 2, 15},
      {6, 3, 20},
      {6, 6, 1},
      {0, 0, 1},
      {5, 6, 0},
      {5, -1, 0},
      {-1, 0, 0},
      {34, 17, 2333606220ull},             // beyond int
      {67, 33, 14226520737620288370ull},   // the largest central value in 64 bits
      {68, 34, UINT64_MAX},
      {1000, 500, UINT64_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, binomial(c.n, c.k)) << c.n << " " << c.k;
}

}  // namespace enumeration_test
