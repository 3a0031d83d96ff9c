// Tests of set field and delete field through the command loop on
// ubiquitin read with read pdb: the numbered fields' limits per level, the
// array form with its count in i_out, named fields with the reserved
// names, deleting them, and the column fields of an alignment made in the
// test.
#include "engine/shell/interp/fieldcmds.h"

#include <gtest/gtest.h>

#include <string>

#include "base/values/kivvariant.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/nametable.h"
#include "tests/engine/objects/model/seltree.h"
#include "tests/engine/shell/vars/exprvalues.h"
#include "tests/engine/testscript.h"
#include "tests/sourcedir.h"

namespace fieldcmds_test {

// Each test starts with the structure freshly read, and addresses its nodes as a_1ubi. (the
// object), a_1ubi.a (its molecule), a_1ubi.a/1 (a residue) and a_1ubi.a/1/ca (an atom).
class FieldTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // A failed assertion in the base class leaves only the base SetUp, so it has to be asked for
    // here before the shell is used.
    if (HasFatalFailure()) return;
    // Info messages are off only while the file is read. They must be on again afterwards, since
    // the tests compare the " Info>" lines that the commands print.
    setLogical("l_info", 0);
    run(("read pdb \"" + testsource::sourceDir() + "/tests/data/pdb/1ubi.pdb\"\n").c_str());
    ASSERT_NE(sh->firstObject, nullptr) << reported;
    setLogical("l_info", 1);
  }
  void TearDown() override {
    exprvalues::freeSequenceTexts();
    ScriptTest::TearDown();
  }
  long long out() {
    int type = 0;
    return static_cast<S_VAII*>(fnimnaValue("i_out", &type))->value;
  }
  S_RE* residue(int number) { return seltree::residueOf(sh->firstObject, number); }
  // Counts the atoms of residues from to to, both included. The atom list runs on from one residue
  // into the next, so the loop stops at the first atom that belongs to another residue.
  int atomsOf(int from, int to) {
    int n = 0;
    for (int r = from; r <= to; r++)
      for (S_AT* at = residueAtoms(residue(r)); at && at->re == residue(r); at = at->next) n++;
    return n;
  }
  // Gives null both when the node has no extra record and when the record lacks the name. A field
  // that was cleared is still found: the pointer is then not null, but the value it points to is.
  // The pointer leads into the node's own map.
  const KivVariant* field(AtomExtra* e, const char* name) {
    if (!e) return nullptr;
    const KivVariantMap& fields = e->fields;
    auto it = fields.find(KivString(name));
    return it == fields.end() ? nullptr : &it.value();
  }
};

struct Case {
  const char* command;
  const char* reported;
};

TEST_F(FieldTest, NumberedFieldsStayWithinTheirLevelsLimits) {
  // Residues take fields 1 to 3, atoms only 1, molecules and objects 1 to 16; number 0 shows the
  // lower limit. The last two rows leave out the selection and the value.
  const Case cases[] = {
      {"set field a_1ubi.a/1:3 number=4 1.\n", " field number 4 beyond its limits [1:3]\n"},
      {"set field a_1ubi.a/1/ca number=2 1.\n", " field number 2 beyond its limits [1:1]\n"},
      {"set field a_1ubi.a number=17 1.\n", " field number 17 beyond its limits [1:16]\n"},
      {"set field a_1ubi. number=0 1.\n", " field number 0 beyond its limits [1:16]\n"},
      {"set field 1.\n", " [3419] selection not specified\n Syntax:\n set field name=<s_tag>"},
      {"set field a_1ubi.a/1:3\n", "[2636]\n Syntax:"},
  };
  for (const Case& c : cases) {
    run(c.command);
    // Only part of the report is looked for, because the syntax help follows the message.
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.command << " reported: " << reported;
  }
  // Field 1 of a residue is uVal and field 3 is wVal. Residue 4 lies just past the range 1:3 and
  // must keep its zero.
  run("set field a_1ubi.a/1:3 number=3 0.25\nset field a_1ubi.a/2 number=1 7\n");
  EXPECT_EQ(reported, "");
  EXPECT_FLOAT_EQ(residue(1)->wVal, 0.25f);
  EXPECT_FLOAT_EQ(residue(3)->wVal, 0.25f);
  EXPECT_FLOAT_EQ(residue(2)->uVal, 7.0f);
  EXPECT_FLOAT_EQ(residue(4)->wVal, 0.0f);
  // The sixteenth object field is the integer property; pharmacophore
  // weights go to field 14.
  run("set field a_1ubi. number=16 42\nset field a_1ubi. pharmacophore weight 0.5\nset field a_1ubi.a/2 clear\n");
  EXPECT_EQ(reported, "");
  EXPECT_EQ(sh->firstObject->intProp, 42);
  // The array counts from 0, so field 14 is props[13].
  EXPECT_FLOAT_EQ(sh->firstObject->props[13], 0.5f);
  // Clearing without a number resets the first field, which held 7 from the command above.
  EXPECT_FLOAT_EQ(residue(2)->uVal, 0.0f);
}

TEST_F(FieldTest, ArraysMustMatchTheSelectionAndLeaveTheCountInIOut) {
  // The count is taken from the structure itself, so the test does not depend on how many atoms
  // the file lists.
  const int n = atomsOf(1, 2);
  std::string values = "R_v = {";
  // The point after each number makes the elements reals, as in "1. 2. 3. ".
  for (int i = 0; i < n; i++) values += std::to_string(i + 1) + ". ";
  // R_short is the same array without its last two elements, which makes it too short for the
  // selection.
  run((values + "}\nR_short = R_v[1:" + std::to_string(n - 2) + "]\n").c_str());
  ASSERT_EQ(reported, "");
  run("set field a_1ubi.a/1:2/* R_short\n");
  const std::string mismatch = "[3418] non-matching sizes of array (" + std::to_string(n - 2) +
                               " elements) and selection (" + std::to_string(n) + " elements)\n Syntax:";
  EXPECT_NE(reported.find(mismatch), std::string::npos) << reported;
  // A refused array leaves 0 in i_out, so a script can tell the failure from the count.
  EXPECT_EQ(out(), 0);
  run("set field a_1ubi.a/1:2/* R_v\n");
  EXPECT_EQ(printed, " Info> " + std::to_string(n) + " field re-set\n") << reported;
  EXPECT_EQ(out(), n);
  // Walks to the last atom of residue 2. The elements follow the order of the atoms across both
  // residues, so the first atom of residue 1 must get 1 and this one n.
  S_AT* last = residueAtoms(residue(2));
  while (last->next && last->next->re == residue(2)) last = last->next;
  EXPECT_FLOAT_EQ(residueAtoms(residue(1))->uVal, 1.0f);
  EXPECT_FLOAT_EQ(last->uVal, static_cast<float>(n));
  // The single value leaves i_out alone.
  run("i_out = 99\nset field a_1ubi.a/1:2/* 3.\n");
  EXPECT_EQ(out(), 99);
  EXPECT_FLOAT_EQ(last->uVal, 3.0f);
}

TEST_F(FieldTest, ReservedNamesAreRefused) {
  // Upper case does not get round a reserved name, and neither does a number given as text. The
  // match is on the whole name: "hb" is reserved while "hbx" is free.
  const struct {
    const char* name;
    bool reserved;
  } cases[] = {{"x", true},   {"X", true},    {"u", true},   {"hb", true},   {"biomt", true}, {"14", true},
               {"hbx", false}, {"xx", false}, {"v", false},  {"w", false},   {"bio", false},  {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isReservedFieldName(c.name), c.reserved) << c.name;
  run("set field name=\"hb\" a_1ubi.a/1 1\n");
  EXPECT_NE(reported.find("field name 'hb' is taken by the vek (a b c q o u x y z) or other user fields."),
            std::string::npos)
      << reported;
  // The name is refused before anything is stored, so the residue has not even got an extra
  // record.
  EXPECT_EQ(residue(1)->extra, nullptr);
}

TEST_F(FieldTest, NamedFieldsTakeOneElementPerNodeOrTheSameValue) {
  run("set field name=\"tag\" a_1ubi.a/1:3 {\"x\" \"y\"}\n");
  EXPECT_NE(reported.find("selection size vs array size mismatch [3 vs 2]"), std::string::npos) << reported;
  // On a size mismatch no node is changed, not even those for which there was an element.
  EXPECT_EQ(residue(1)->extra, nullptr);
  run("set field name=\"tag\" a_1ubi.a/1:3 {\"x\" \"y\" \"z\"}\n");
  EXPECT_EQ(printed, " Info> 3 residue fields set (  name=\"tag\" )\n") << reported;
  ASSERT_NE(field(residue(2)->extra, "tag"), nullptr);
  // The elements go to the residues in order, so residue 2 has the second one.
  EXPECT_STREQ(field(residue(2)->extra, "tag")->toString().c_str(), "y");
  run("set field name=\"hbx\" a_1ubi.a/1:2 \"same\"\nset field name=\"mark\" a_1ubi.a/1 clear\n");
  EXPECT_EQ(reported, "");
  EXPECT_STREQ(field(residue(1)->extra, "hbx")->toString().c_str(), "same");
  EXPECT_STREQ(field(residue(2)->extra, "hbx")->toString().c_str(), "same");
  ASSERT_NE(field(residue(1)->extra, "mark"), nullptr);
  // Clearing a named field keeps the name and stores a null value under it; removing the name is
  // the work of delete field.
  EXPECT_TRUE(field(residue(1)->extra, "mark")->isNull());
  // Setting fields must also mark the object as changed.
  EXPECT_TRUE(sh->firstObject->flags & OB_STACK_CHANGED);
  run("set field name=\"w\" a_1ubi. 5\n");
  ASSERT_NE(field(sh->firstObject->extra, "w"), nullptr);
  EXPECT_EQ(field(sh->firstObject->extra, "w")->toInt(), 5);
}

TEST_F(FieldTest, DeleteFieldCountsWhatItRemoves) {
  run("delete field a_1ubi.a/1:3 name=\"tag\"\n");
  // Deleting a field that no node has is no error; the count is simply 0.
  EXPECT_EQ(printed, " Info> 0 residue fields deleted ( name=\"tag\" )\n") << reported;
  run("set field name=\"tag\" a_1ubi.a/1:2 1\ndelete field a_1ubi.a/1:3 name=\"tag\"\n");
  // The set command in the same run prints its own line first, so the text is searched and not
  // compared whole. Three residues are selected but only two had the field, and only those count.
  EXPECT_NE(printed.find(" Info> 2 residue fields deleted ( name=\"tag\" )\n"), std::string::npos) << printed;
  EXPECT_EQ(field(residue(1)->extra, "tag"), nullptr);
  run("delete field a_1ubi.a/1\n");
  EXPECT_NE(reported.find(" Syntax:\n  delete field <as>|<rs>|<ms>|<os> name=<s_name>\n"), std::string::npos);
  run("delete field name=\"tag\"\n");
  EXPECT_NE(reported.find(" [3419] selection not specified\n"), std::string::npos) << reported;
}

TEST_F(FieldTest, AlignmentFieldsFollowTheColumnsOfASequence) {
  S_VASE* a = exprvalues::sequence("sa", "ACD");
  S_VASE* b = exprvalues::sequence("sb", "AD");
  // This sequence is left out of the alignment on purpose; one of the refused commands below names
  // it.
  S_VASE* c = exprvalues::sequence("sc", "W");
  // Each row gives, column by column, the position in its sequence, with -1 for a gap. So "ACD"
  // fills all three columns, while "AD" has its A in column 0, a gap in column 1 and its D in
  // column 2.
  S_VAAL* ali = exprvalues::alignment("al", {a, b}, {{0, 1, 2}, {0, -1, 1}});
  // An array for the whole alignment needs one value per column, here 3. An array for one sequence
  // needs one per residue without the gaps, here 2 for sb.
  const Case cases[] = {
      {"set field al {1. 2.}\n", " rarray of the same length as the alignment (3) is required"},
      {"set field al sb {1. 2. 3.}\n", " rarray of the same length as the sequence (2) is required"},
      {"set field al sc {1.}\n", " sequence sc is not in the alignment al"},
      {"set field al {1. 2. 3.} 4\n", " field number should be in 1:3 range"},
  };
  for (const Case& k : cases) {
    run(k.command);
    EXPECT_NE(reported.find(k.reported), std::string::npos) << k.command << " reported: " << reported;
  }
  (void)c;
  run("set field al {1. 2. 3.} 2 \"hydro\"\nset field al sb {8. 9.} 2\n");
  EXPECT_EQ(reported, "");
  ASSERT_NE(ali->fields, nullptr);
  // Field 2 is values[1]. The first command fills it with 1, 2, 3; the second puts 8 and 9 into
  // the columns where sb has residues, 0 and 2, which gives 8, 2, 9.
  const double* v = ali->fields->values[1];
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 8.);
  EXPECT_EQ(v[1], 2.);  // the gap column of sb keeps its value
  EXPECT_EQ(v[2], 9.);
  // The second command gave no name: the field has none now.
  EXPECT_EQ(ali->fields->name[1], nullptr);
  EXPECT_TRUE(ali->flags & VA_MODIFIED);
}

}  // namespace fieldcmds_test
