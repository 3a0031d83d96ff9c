// Tests of site expressions: the names of the site evaluator, the sites a
// filter selects (texts, comparisons, patterns, syntax errors, no sites),
// and NofSites reaching Sequence::filterSites from an expression.
#include "engine/sequence/align/siteeval.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariantvector.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/sequence_variant.h"
#include "tests/engine/sequence/align/testsequence.h"

namespace siteeval_test {

using testsequence::sequenceOf;
using testsequence::siteOver;

// Index 0 comes first, so the text reads in the order in which the sites were added.
std::string bitsOf(const KivBitSet& b) {
  std::string out;
  for (int i = 0; i < b.size(); ++i) out += b[i] ? '1' : '0';
  return out;
}

// Sites: kinase domain, a named loop, a bare site, a second domain.
Sequence annotated() {
  Sequence s = sequenceOf("ACGTACGTACGTACGTACGT");
  struct Texts {
    const char *name, *description, *key;
  } texts[] = {
      {nullptr, "kinase", "DOMAIN"},
      {"loop", "flexible", "REGION"},
      {nullptr, nullptr, nullptr},
      {"", "binding", "DOMAIN"},
  };
  // The sites cover 0-2, 3-5, 6-8 and 9-11, side by side and within the 20 letters.
  int at = 0;
  for (const Texts& t : texts) {
    ASite* site = siteOver(at, at + 2);
    at += 3;
    // A null leaves the text unset, while "" stores an empty one. The fourth site has such an
    // empty name, so the NAME filter shows that both count as false.
    if (t.name) site->texts.setAt(ASite::TextName, KivString(t.name));
    if (t.description) site->texts.setAt(ASite::TextDescription, KivString(t.description));
    if (t.key) site->texts.setAt(ASite::TextKey, KivString(t.key));
    s.addSite(site);
  }
  return s;
}

// A sequence as the column s of an expression.
class SequenceColumnEval : public KivEval {
public:
  explicit SequenceColumnEval(const Sequence& s) : KivEval(0), value(s) {}
  // The id needs no check, as funcHash gives out only 0.
  KivVariant funcI(int, const KivVariantVector&) const override { return value; }
  int funcHash(const KivString& name, int, KivVariantType&) override {
    return name == "s" ? 0 : UnknownName;
  }
  KivVariant value;
};

TEST(SequenceSiteEval, FuncHash) {
  SequenceSiteEval eval(1);
  struct Case {
    const char* name;
    int id;
  } cases[] = {{"NAME", 0}, {"DESCR", 1}, {"KEY", 2}, {"name", -2}, {"Key", -2}, {"NAMES", -2}, {"", -2}};
  for (const Case& c : cases) {
    // Preset to a type no text would have, to show that funcHash leaves it alone for known and
    // unknown names alike.
    KivVariantType type = KV_Real;
    EXPECT_EQ(eval.funcHash(KivString(c.name), 3, type), c.id) << c.name;
    EXPECT_EQ(type, KV_Real) << c.name;
  }
}

TEST(SequenceSiteEval, FuncIReadsTheCurrentSite) {
  SequenceSiteEval eval(1);
  EXPECT_TRUE(eval.funcI(0, KivVariantVector()).isNull());  // no current site
  eval.site = siteOver(0, 0);
  eval.site->texts.setAt(ASite::TextKey, KivString("DOMAIN"));
  KivVariant key = eval.funcI(SequenceSiteEval::SiteKey, KivVariantVector());
  EXPECT_EQ(key.type(), KV_String);
  EXPECT_EQ(testsequence::str(key.toString()), "DOMAIN");
  KivVariant name = eval.funcI(SequenceSiteEval::SiteName, KivVariantVector());
  // An unset text is still a string variant, only with a null string inside; without a current
  // site the variant itself is null.
  EXPECT_EQ(name.type(), KV_String);
  EXPECT_TRUE(name.stringRef().isNull());
  eval.site->texts = KivStringVector(1);  // a short list reads as null texts
  EXPECT_TRUE(eval.funcI(SequenceSiteEval::SiteKey, KivVariantVector()).stringRef().isNull());
}

TEST(SequenceSiteEval, FilterSites) {
  Sequence s = annotated();
  struct Case {
    const char* expression;
    // One digit per site. DESCR ~ 'in' finds "kinase" and "binding". The bare site's null key
    // differs from 'DOMAIN', so != selects it. Expressions that don't parse, unknown names and
    // empty text select nothing but still give four bits.
    const char* bits;
  } cases[] = {
      {"NAME", "0100"},
      {"DESCR", "1101"},
      {"KEY == 'DOMAIN'", "1001"},
      {"'DOMAIN' == KEY", "1001"},
      {"DESCR ~ 'in'", "1001"},
      {"KEY != 'DOMAIN'", "0110"},
      {"(KEY != 'DOMAIN') & DESCR", "0100"},
      {"KEY == 'REGION' | NAME == 'loop' | DESCR == 'binding'", "0101"},
      {"1", "1111"},
      {"0", "0000"},
      {"KEY ==", "0000"},
      {"UNKNOWN", "0000"},
      {"", "0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(bitsOf(s.filterSites(KivString(c.expression))), c.bits) << c.expression;
  EXPECT_EQ(bitsOf(s.filterSites(KivString())), "0000");
  KivBitSet none = sequenceOf("ACGT").filterSites(KivString("1"));
  // Even an expression that is true everywhere gives an empty set when there are no sites.
  EXPECT_EQ(none.size(), 0);
}

TEST(SequenceSiteEval, NofSitesInAnExpression) {
  // Has to come before the expressions below, which call NofSites on a sequence value.
  installSequenceTypes();
  SequenceColumnEval eval(annotated());
  ASSERT_TRUE(eval.setExpression("NofSites(s, \"KEY == 'DOMAIN'\")"));
  KivVariant n = eval.eval();
  EXPECT_EQ(n.type(), KV_Int);
  EXPECT_EQ(n.toInt(), 2);
  ASSERT_TRUE(eval.setExpression("NofSites(s, 'NAME') + NofSites(s, '1') + NofSites('ACGT', '1')"));
  // 1 named site, plus all 4, plus 0, because the plain text 'ACGT' has no sites.
  EXPECT_EQ(eval.eval().toInt(), 5);
}

}  // namespace siteeval_test
