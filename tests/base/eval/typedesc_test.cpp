// Tests of TypeDesc, TypeSignature and FuncSignature: type letters and
// their normalised printing, the signature grammar with names, counts and
// quoted defaults, failures and what they leave, printing back, and the
// selections, matches and vectorised forms over argument lists.
#include "base/eval/typedesc.h"

#include <gtest/gtest.h>

#include "base/values/kivvariant.h"

namespace typedesc_test {

// The kinds and flags of a type as a compact text: kind codes, then S/A.
std::string bitsOf(const TypeDesc& t) {
  std::string out;
  for (int k = 0; k < 31; ++k)
    if (t.allows(k)) out += std::to_string(k) + ",";
  if (t.acceptsSingle()) out += "S";
  if (t.acceptsArray()) out += "A";
  return out;
}

struct TypeCase {
  const char* text;
  const char* bits;
  const char* printed;
};

TEST(TypeDesc, LettersFlagsAndPrinting) {
  const TypeCase cases[] = {
      {"r", "3,S", "r"},
      {"R", "3,SA", "r*"},
      {"r*", "3,SA", "r*"},
      {"1R", "3,A", "R"},
      {"1r", "3,A", "R"},
      {"irs", "1,2,3,S", "irs"},
      {"sri", "1,2,3,S", "irs"},  // printing order is fixed
      {"xyeowql", "6,7,8,10,18,19,23,S", "lxyeowq"},
      {"*", "SA", "*"},
      {"", "", ""},
      {"1", "A", ""},
      {"S*", "1,SA", "s*"},
      {"z", "S", ""},           // no letter: flags only
      {"Z", "SA", "*"},         // an upper-case non-letter also sets the array flag
      {"1z", "A", ""},          // in array-only mode other characters do nothing
      {"{atom}", "S", ""},      // a named kind: no bit, the flags of 'a'
      {"{Atom}i", "2,SA", "i*"},
      {"i{unclosed", "2,S", "i"},  // parsing stops at the open brace
      {"{}", "S", ""},
  };
  for (const TypeCase& c : cases) {
    TypeDesc t((KivString(c.text)));
    EXPECT_EQ(c.bits, bitsOf(t)) << c.text;
    EXPECT_EQ(KivString(c.printed), t.toString()) << c.text;
    EXPECT_EQ(33, t.bits.size());
  }
}

TEST(TypeDesc, FromStringStopsAtDelimitersAndReportsPosition) {
  KivString text("r* s,i)x");
  TypeDesc t("s", -1);
  int pos = 0;
  EXPECT_TRUE(t.fromString(text, &pos));
  EXPECT_EQ(2, pos);
  EXPECT_EQ(KivString("r*"), t.toString());  // replaced, not merged with "s"
  pos = 3;
  t.fromString(text, &pos);
  EXPECT_EQ(4, pos);
  EXPECT_EQ(KivString("s"), t.toString());
  pos = 7;
  t.fromString(text, &pos);
  EXPECT_EQ(8, pos);
  EXPECT_EQ(KivString("x"), t.toString());
  t.fromString(text, nullptr);
  EXPECT_EQ(KivString("r*"), t.toString());
}

TEST(TypeDesc, ArrayFormsAndSupersets) {
  TypeDesc r("r", -1);
  EXPECT_EQ(KivString("R"), r.asArray().toString());
  EXPECT_EQ(KivString("r*"), r.asArrayOrElement().toString());
  EXPECT_EQ(KivString("r"), TypeDesc("1R", -1).asElement().toString());
  EXPECT_EQ(KivString("r"), r.toString());  // the copies did not write through
  EXPECT_TRUE(TypeDesc("R", -1).isSupersetOf(r));
  EXPECT_FALSE(r.isSupersetOf(TypeDesc("R", -1)));
  EXPECT_TRUE(TypeDesc("irs", -1).isSupersetOf(TypeDesc("i", -1)));
  EXPECT_TRUE(r.isSupersetOf(TypeDesc()));
  EXPECT_FALSE(r.allows(-1));
  EXPECT_FALSE(r.allows(31));
  EXPECT_TRUE(TypeDesc(nullptr, 5).isEmpty());
  EXPECT_TRUE(TypeDesc("rrr", 0).isEmpty());
  EXPECT_EQ(KivString("r"), TypeDesc("rs", 1).toString());
}

// A parsed argument list in one text: type[count]:name=default per argument.
std::string describe(const TypeSignature& s) {
  std::string out;
  for (int i = 0; i < s.nofArgs(); ++i) {
    if (i) out += " | ";
    out += s.types[i].toString().c_str();
    if (i < s.counts.size()) out += "[" + std::to_string(s.counts[i]) + "]";
    if (!s.argName(i).isEmpty()) out += std::string(":") + s.argName(i).c_str();
    if (s.hasDefault(i)) out += std::string("=<") + s.defaults[i].c_str() + ">";
  }
  return out;
}

struct SignatureCase {
  const char* text;
  bool ok;
  const char* args;
  const char* result;   // printed result type
  const char* printed;  // toString, when ok
};

TEST(FuncSignature, ParsesTheGrammar) {
  const SignatureCase cases[] = {
      {"()->l", true, "", "l", "()->l"},
      {"()->", true, "", "", "()->"},
      {"R->R", true, "r*", "r*", "(r*)->r*"},
      {"(x s:atom='*')->i", true, "x | s:atom=<*>", "i", "(x s:atom='*')->i"},
      {"(r* s)->r*", true, "r* | s", "r*", "(r* s)->r*"},
      {"(ir s:format='')->s", true, "ir | s:format=<>", "s", "(ir s:format='')->s"},
      {"(i:start=1)->I", true, "i:start=<1>", "i*", "(i:start=1)->i*"},
      {"(1S:where 1I:from=1 i:len=999)->S", true, "S:where | I:from=<1> | i:len=<999>", "s*",
       "(S:where I:from=1 i:len=999)->s*"},
      {"(x w:type=any)->i", true, "x | w:type=<any>", "i", "(x w:type=any)->i"},
      {"(irs)->r", true, "irs", "r", "(irs)->r"},
      {"(ss)->S", true, "s", "s*", "(s)->s*"},
      {"(*)->i", true, "*", "i", "(*)->i"},
      {"(ir ir)->r", true, "ir | ir", "r", "(ir ir)->r"},
      {"(x,s , i)->i", true, "x | s | i", "i", "(x s i)->i"},
      // A quoted default holds blanks, commas, parentheses and equals signs.
      {"(s:t='a, (b)=c' i)->s", true, "s:t=<a, (b)=c> | i", "s", "(s:t='a, (b)=c' i)->s"},
      // A default holding the arrow: the list reports where it ended.
      {"(s:sep='->' i)->s", true, "s:sep=<->> | i", "s", "(s:sep='->' i)->s"},
      // A quoted default ends at the first quote after the opening one.
      {"(s:q='it''s')->s", false, "", "", ""},
      // Counts: explicit 1 entries before the first count above 1.
      {"(i r[3]:xyz s)->i", true, "i[1] | r[3]:xyz | s", "i", "(i r[3]:xyz s)->i"},
      // A name before the brackets is read as type letters.
      {"(i:len[2])->i", true, "ile[2]", "i", "(ile[2])->i"},
      {"(i[2)->i", false, "", "", ""},
      {"(i]2[)->i", false, "", "", ""},
      // A colon or equals sign first gives no name or no default.
      {"(:x)->i", true, "x", "i", "(x)->i"},
      {"(s='a')->i", true, "s=<a>", "i", "(s='a')->i"},
      // An empty token ends the list, also after a blank that opens it.
      {"( x y)->i", true, "", "i", "()->i"},
      {"(x )->i", true, "x", "i", "(x)->i"},
      // Failures.
      {"(x s)", false, "", "", ""},
      {"(x", false, "", "", ""},
      {"(x s->i", false, "", "", ""},
      {"x)->i", false, "", "", ""},
      {"(x) y->i", false, "", "", ""},
      {"(s:a='open)->i", false, "", "", ""},
  };
  for (const SignatureCase& c : cases) {
    FuncSignature s;
    bool ok = s.fromString(KivString(c.text));
    EXPECT_EQ(c.ok, ok) << c.text;
    if (!ok || !c.ok) continue;
    EXPECT_EQ(c.args, describe(s)) << c.text;
    EXPECT_EQ(KivString(c.result), s.result.toString()) << c.text;
    EXPECT_EQ(KivString(c.printed), s.toString()) << c.text;
  }
}

TEST(FuncSignature, FailuresLeaveWhatWasRead) {
  FuncSignature s;
  ASSERT_TRUE(s.fromString("(x)->i"));
  // No arrow: the lists are emptied, the result stays.
  EXPECT_FALSE(s.fromString("(x s)"));
  EXPECT_EQ(0, s.nofArgs());
  EXPECT_EQ(KivString("i"), s.result.toString());
  // An unclosed list of one token reads nothing; of two, the first remains.
  EXPECT_FALSE(s.fromString("(x->r"));
  EXPECT_EQ(0, s.nofArgs());
  EXPECT_FALSE(s.fromString("(x s->r"));
  EXPECT_EQ(1, s.nofArgs());
  EXPECT_EQ(KivString("i"), s.result.toString());
  // With two arrows the list must be followed by one.
  EXPECT_FALSE(s.fromString("(s:a='->')x->i"));
}

TEST(TypeSignature, BareListsAndPositions) {
  TypeSignature s;
  EXPECT_TRUE(s.fromString("i s:name"));
  EXPECT_EQ("i | s:name", describe(s));
  EXPECT_TRUE(s.fromString("   "));
  EXPECT_EQ(0, s.nofArgs());
  int pos = 0;
  EXPECT_TRUE(s.fromString("(i r) rest", &pos));
  EXPECT_EQ(6, pos);
  EXPECT_EQ(2, s.nofArgs());
  EXPECT_FALSE(s.fromString("(i r) rest"));
  pos = 4;
  EXPECT_TRUE(s.fromString("abc (x)", &pos));
  EXPECT_EQ("x", describe(s));
}

TEST(TypeSignature, AddTypeFillsNamesAndCounts) {
  TypeSignature s;
  s.addType(TypeDesc("i", -1), KivString(), 1);
  EXPECT_TRUE(s.argNames.isNull());
  EXPECT_TRUE(s.counts.isNull());
  s.addType(TypeDesc("r", -1), "b", 1);
  s.addType(TypeDesc("s", -1), KivString(), 4);
  ASSERT_EQ(2, s.argNames.size());
  EXPECT_EQ(KivString(""), s.argNames[0]);  // filled with empty, not null
  EXPECT_FALSE(s.argNames[0].isNull());
  ASSERT_EQ(3, s.counts.size());
  EXPECT_EQ(1, s.counts[0]);
  EXPECT_EQ(1, s.counts[1]);
  EXPECT_EQ(4, s.counts[2]);
  EXPECT_EQ(KivString("(i r:b s[4])"), s.toString());
}

TEST(TypeSignature, DefaultsAndTheirQuotedText) {
  FuncSignature s;
  ASSERT_TRUE(s.fromString("(i s:a='x' i:b=2 s:c)->i"));
  EXPECT_EQ(2, s.nofDefaults());
  EXPECT_TRUE(s.defaults[0].isNull());
  EXPECT_EQ(KivString("'x'"), s.defaultAsSingleQuoteString(1));
  EXPECT_EQ(KivString("2"), s.defaultAsSingleQuoteString(2));
  EXPECT_TRUE(s.defaultAsSingleQuoteString(3).isNull());
  EXPECT_TRUE(s.defaultAsSingleQuoteString(0).isNull());
  // An inner single quote is doubled when printed.
  s.defaults.setAt(1, "it's");
  EXPECT_EQ(KivString("'it''s'"), s.defaultAsSingleQuoteString(1));
}

TEST(TypeSignature, KindsConstructor) {
  GVector<int> kinds;
  kinds << KV_Int << KV_Null << KV_String;
  KivStringVector names;
  names.append("a");
  TypeSignature s(kinds, names);
  ASSERT_EQ(3, s.nofArgs());
  EXPECT_EQ("2,", bitsOf(s.types[0]));  // the kind alone, no flags
  EXPECT_TRUE(s.types[1].isEmpty());
  EXPECT_EQ(names.data(), s.argNames.data());  // shared
}

TEST(TypeSignature, SubsetNamesAndNameList) {
  FuncSignature s;
  ASSERT_TRUE(s.fromString("(i:a r[2]:b s:c='z' x)->i"));
  KivBitSet pick(4);
  pick.setBit(1);
  pick.setBit(2);
  pick.setBit(3);
  TypeSignature sub = s.subset(pick);
  EXPECT_EQ(KivString("(r[2]:b s:c='z' x)"), sub.toString());
  ASSERT_EQ(3, sub.argNames.size());
  ASSERT_EQ(3, sub.counts.size());
  EXPECT_EQ(1, sub.counts[2]);
  KivBitSet wrongSize(3);
  EXPECT_EQ(4, s.subset(wrongSize).nofArgs());  // a full copy

  KivStringVector names = s.names(pick);
  ASSERT_EQ(3, names.size());
  EXPECT_EQ(KivString("b"), names[0]);
  EXPECT_TRUE(names[2].isNull());  // no name

  EXPECT_EQ(KivString("[b]+[c]+[]"), s.nameList(pick, "[%1]", "+"));
  EXPECT_TRUE(s.nameList(wrongSize, "[%1]", "+").isNull());
}

TEST(TypeSignature, DescThatAreAndVectorize) {
  FuncSignature s;
  ASSERT_TRUE(s.fromString("(i r s R)->i"));
  KivBitSet numeric = s.descThatAre(TypeDesc("ir*", -1));
  EXPECT_TRUE(numeric[0]);
  EXPECT_TRUE(numeric[1]);
  EXPECT_FALSE(numeric[2]);
  EXPECT_TRUE(numeric[3]);
  FuncSignature copy(s);
  copy.vectorizeTypes();
  EXPECT_EQ(KivString("(I R S R)->i"), copy.toString());
  EXPECT_EQ(KivString("(i r s r*)->i"), s.toString());  // the copy detached
}

TEST(FuncSignature, VectorizedNonDef) {
  FuncSignature s;
  ASSERT_TRUE(s.fromString("(x s:atom='*' 1I)->i"));
  FuncSignature v = s.vectorizedNonDef();
  EXPECT_EQ(KivString("(x* s:atom='*' i*)->I"), v.toString());
  EXPECT_EQ(KivString("(x s:atom='*' I)->i"), s.toString());
}

TEST(TypeSignature, MatchNamesAndTypesIn) {
  FuncSignature model;
  ASSERT_TRUE(model.fromString("(r:weight s:id i[2]:pair r:none)->i"));
  FuncSignature table;
  ASSERT_TRUE(table.fromString("(s:id ir:weight i[2]:pair r:missing i:none)->i"));
  NumVector<int> m = model.matchNamesAndTypesIn(table);
  ASSERT_EQ(5, m.size());
  EXPECT_EQ(1, m[0]);   // id
  EXPECT_EQ(0, m[1]);   // weight: ir is a superset of r
  EXPECT_EQ(2, m[2]);   // pair: counts agree
  EXPECT_EQ(-1, m[3]);  // no such name
  EXPECT_EQ(-1, m[4]);  // i is no superset of r

  FuncSignature other;
  ASSERT_TRUE(other.fromString("(r:weight)->i"));
  FuncSignature plain;
  ASSERT_TRUE(plain.fromString("(r:weight)->i"));
  EXPECT_EQ(0, plain.matchNamesAndTypesIn(other)[0]);  // both counts missing
  FuncSignature counted;
  ASSERT_TRUE(counted.fromString("(r:weight i[2]:n)->i"));
  EXPECT_EQ(-1, counted.matchNamesAndTypesIn(other)[0]);  // explicit 1 against missing
  // Only a fully named other signature is matched.
  FuncSignature partly;
  ASSERT_TRUE(partly.fromString("(r:weight s)->i"));
  NumVector<int> none = plain.matchNamesAndTypesIn(partly);
  ASSERT_EQ(2, none.size());
  EXPECT_EQ(-1, none[0]);
}

TEST(TableSignature, SharesTheLists) {
  FuncSignature s;
  ASSERT_TRUE(s.fromString("(i:a s:b)->i"));
  TableSignature t(s);
  EXPECT_EQ(s.types.data(), t.types.data());
  EXPECT_TRUE(t.name.isNull());
  t.name = "rows";
  t.columnSet = KivBitSet(2, 1);
  TableSignature copy(t);
  EXPECT_EQ(KivString("rows"), copy.name);
  EXPECT_EQ(t.argNames.data(), copy.argNames.data());
  EXPECT_EQ(2, copy.columnSet.weight());
}

}  // namespace typedesc_test
