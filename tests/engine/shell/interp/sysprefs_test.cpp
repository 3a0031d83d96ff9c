// Tests of the exported preference descriptions: one row for every flagged
// setting and no other, the label rule and its exceptions, the category and
// keyword comments of number defaults, the editor kinds, and preference
// defaults that are indexes of the preference's words.
#include "engine/shell/interp/sysprefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "engine/shell/interp/sysvars.h"

namespace sysprefs_test {

// Finds a description by its setting's exact name and returns a pointer into the shared table, or
// null when the setting has no row. The search ends at SYSPREF_ROWS or at the first row without a
// name.
const S_SYSPREF* row(const char* name) {
  sysprefRows();  // the table is made by its first use
  for (int i = 0; i < SYSPREF_ROWS && sysprefs[i].name; i++)
    if (std::strcmp(sysprefs[i].name, name) == 0) return &sysprefs[i];
  return nullptr;
}

// Adds the names that carry SV_PREFERENCE to the set. N is deduced from the array, and an empty
// name ends the used part, so the spare records of larger tables are not read as settings.
template <class Record, int N>
void flagged(const Record (&table)[N], std::set<std::string>& names) {
  for (int i = 0; i < N && table[i].name[0]; i++)
    if (table[i].flags & SV_PREFERENCE) names.insert(table[i].name);
}

TEST(SysprefsTest, OneRowPerFlaggedSetting) {
  std::set<std::string> names;
  flagged(vaii_, names);
  flagged(vadb_, names);
  flagged(valo_, names);
  flagged(vast_, names);
  flagged(vaiiay_, names);
  flagged(vadbay_, names);
  flagged(vastay_, names);
  flagged(vapref_, names);
  // Equal counts here, membership in names and distinct row names below together prove that the
  // rows and the flagged settings are the same set.
  EXPECT_EQ(sysprefRows(), static_cast<int>(names.size()));
  EXPECT_EQ(sysprefRows(), SYSPREF_ROWS);
  std::set<std::string> rows;
  for (int i = 0; i < sysprefRows(); i++) {
    ASSERT_TRUE(sysprefs[i].name);
    EXPECT_TRUE(names.count(sysprefs[i].name)) << sysprefs[i].name;
    EXPECT_TRUE(rows.insert(sysprefs[i].name).second) << sysprefs[i].name;
    EXPECT_STRNE(sysprefs[i].category, "") << sysprefs[i].name;
    EXPECT_EQ(sysprefs[i].reserved, nullptr);
  }
  // The record after the last row is the terminator: its null name lets a reader walk the table
  // without knowing its length.
  const S_SYSPREF& end = sysprefs[SYSPREF_ROWS];
  EXPECT_EQ(end.name, nullptr);
  EXPECT_EQ(end.defaultText, nullptr);
  EXPECT_EQ(end.label, nullptr);
}

struct Label {
  const char* name;
  const char* label;
};

TEST(SysprefsTest, Labels) {
  // In the plain cases a space goes before a capital that follows a small letter, a leading l_ or
  // s_ is dropped, and a final Dir becomes Directory, so s_ccp4Dir gives "Ccp4 Directory". Names
  // such as IMAGE.printerDPI and PLOT.Yratio pin the exceptions.
  const Label labels[] = {
      {"GRAPHICS.hbondBallPeriod", "GRAPHICS.hbond Ball Period"},
      {"GRAPHICS.resLabelShift", "GRAPHICS.res Label Shift"},
      {"l_beep", "Beep"},
      {"s_ccp4Dir", "Ccp4 Directory"},
      {"mnconf", "Mnconf"},
      {"IMAGE.printerDPI", "IMAGE.printerDPI"},
      {"TOOLS.maxHeavyAtomsForDepict2D", "TOOLS.max Heavy Atoms For Depict2D"},
      {"IMAGE.lineWidth2D", "IMAGE.line Width2D"},
      {"IMAGE.bondLength2D", "IMAGE.bond Length2D"},
      {"PLOT.Yratio", "PLOT. Yratio"},
      {"GRAPHICS.NtoCRainbow", "GRAPHICS. NtoC Rainbow"},
      {"TOOLS.defaultChemDB", "TOOLS.default ChemDB"},
      {"TOOLS.edsDir", "TOOLS.eds Directory"},
      {"LIGAND.modifiersDir", "LIGAND.modifiers Directory"},
      {"GUI.displayNDValueStyle", "GUI.displayND Value Style"},
  };
  for (const Label& l : labels) {
    const S_SYSPREF* r = row(l.name);
    ASSERT_TRUE(r) << l.name;
    EXPECT_STREQ(r->label, l.label);
  }
}

TEST(SysprefsTest, DefaultsCategoriesAndKinds) {
  const S_SYSPREF* q = row("GRAPHICS.quality");
  ASSERT_TRUE(q);
  // A number's default text carries its category and keywords in a trailing comment, whereas
  // string defaults such as FILTER.gz below are the bare text.
  EXPECT_STREQ(q->defaultText, "5        /* CATEGORY=Graphics KEYWORDS=resolution,image,cpk */");
  EXPECT_STREQ(q->keywords, "resolution,image,cpk");
  EXPECT_STREQ(row("GRAPHICS.atomLabelShift")->category, "Labels");
  EXPECT_NE(std::strstr(row("GRAPHICS.atomLabelShift")->defaultText, "/* CATEGORY=Labels */"), nullptr);
  EXPECT_STREQ(row("FILTER.gz")->defaultText, "vek; gunzip -c %s");
  EXPECT_STREQ(row("FILTER.gz")->keywords, "zip,read*/");
  EXPECT_STREQ(row("s_realFormat")->defaultText, "%.4g");
  EXPECT_STREQ(row("GRAPHICS.dnaRibbonStyle")->defaultText, "2");
  // Here the default is a null pointer, so readers of defaultText must allow for null.
  EXPECT_EQ(row("LIGAND.userLinkers")->defaultText, nullptr);
  EXPECT_EQ(row("s_pdbDir")->editorKind, SYSPREF_DIRECTORY);
  EXPECT_EQ(row("s_prositeDat")->editorKind, SYSPREF_FILE);
  EXPECT_EQ(row("ribbonColorStyle")->editorKind, SYSPREF_COLOR_SCHEME);
  EXPECT_EQ(row("GRAPHICS.quality")->editorKind, SYSPREF_VALUE);
  // Numbers first, preferences last.
  EXPECT_EQ(std::strcmp(sysprefs[0].name, "GRAPHICS.quality"), 0);
  EXPECT_NE(row(sysprefs[SYSPREF_ROWS - 1].name), nullptr);
}

// A preference's default is the index of one of its words.
TEST(SysprefsTest, PreferenceDefaultsAreIndexes) {
  for (int i = 0; i < SV_PREFERENCES; i++) {
    const S_VAPREF& p = vapref_[i];
    // Preferences without the flag have no row, so looking them up would fail the assertion below.
    if (!(p.flags & SV_PREFERENCE)) continue;
    const S_SYSPREF* r = row(p.name);
    ASSERT_TRUE(r) << p.name;
    char* end = nullptr;
    long index = std::strtol(r->defaultText, &end, 10);
    // The parse must reach the end of the text, so a preference default is a bare number without
    // the comment that number settings carry.
    EXPECT_EQ(*end, 0) << p.name;
    EXPECT_GE(index, 0) << p.name;
    EXPECT_LT(index, p.nItems) << p.name;
    // The index must agree with the built-in table: GRAPHICS.dnaRibbonStyle has three words and
    // current 2, and its default text is "2".
    EXPECT_EQ(index, p.current) << p.name;
  }
}

}  // namespace sysprefs_test
