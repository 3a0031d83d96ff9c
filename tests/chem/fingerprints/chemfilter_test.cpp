// Tests of chemical filters: the text and SD forms (skipped lines, bounds,
// names from fields, titles or formulas, field names in any case, integer
// bounds only), the SD writer and its failures, presence and count alerts
// with the containment rule, the target restored after a run, labels, the
// simple mode, and rdkit-data's functional groups as alerts over the 100
// ChEMBL molecules of its filter examples against the peer's matches.
#include "chem/fingerprints/chemfilter.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "base/io/kivfd.h"
#include "chem/model/chemdata.h"

namespace chemfilter_test {

Chemical smiles(const char* text) {
  Chemical c(KivString(text), nullptr);
  EXPECT_FALSE(c.isNull()) << text;
  return c;
}

ChemFilter fromText(const std::string& text) {
  ChemFilter f;
  StringKivIn in(KivString(text.c_str()));
  EXPECT_TRUE(f.readFromFile(in));
  return f;
}

ChemFilter fromSdf(const std::string& text) {
  ChemFilter f;
  StringKivIn in(KivString(text.c_str()));
  EXPECT_TRUE(f.readFromSDF(in));
  return f;
}

// One SD record of the SMILES with the title and the data items.
std::string record(const char* smi, const char* title,
                   const std::vector<std::pair<std::string, std::string>>& items) {
  Chemical c = smiles(smi);
  c->name = KivString(title);
  std::string text = c->asString(6, nullptr).c_str();
  if (text.empty() || text.back() != '\n') text += "\n";
  for (const auto& it : items) text += "> <" + it.first + ">\n" + it.second + "\n\n";
  return text + "$$$$\n";
}

// The line after the first data item header of that name.
std::string itemValue(const std::string& sd, const std::string& name) {
  size_t at = sd.find("<" + name + ">");
  if (at == std::string::npos) return "(none)";
  size_t start = sd.find('\n', at);
  if (start == std::string::npos) return "(none)";
  size_t end = sd.find_first_of("\r\n", start + 1);
  return sd.substr(start + 1, end - start - 1);
}

std::string apply(const ChemFilter& f, const char* target) {
  return f.match(smiles(target), ",", 0, nullptr).c_str();
}

const char* const kThreeAlerts =
    "c1ccccc1 0 0 benzene\n"
    "C(=O)[OH] 0 0 acid\n"
    "[Cl] 1 1 onecl\n";

TEST(ChemFilter, AppliesPresenceAndCountAlerts) {
  ChemFilter f = fromText(kThreeAlerts);
  ASSERT_EQ(3, f.elements.size());
  struct Case {
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"OC(=O)c1ccccc1Cl", "benzene,acid"},  // one chlorine is acceptable
      {"Clc1ccccc1Cl", "benzene,onecl"},     // two are not
      {"CCO", "onecl"},                       // nor is none
      {"OC(=O)CCl", "acid"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.expected, apply(f, k.target)) << k.target;
  EXPECT_STREQ("", f.match(Chemical(), ",", 0, nullptr).c_str()) << "no structure";
}

TEST(ChemFilter, CountRangesAndContainment) {
  struct Case {
    const char* filter;
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"[Cl] 1 2 cl", "ClCC(Cl)CCl", "cl"},   // three matches
      {"[Cl] 1 2 cl", "ClCCCl", ""},           // two
      {"[Cl] 1 2 cl", "CCC", "cl"},            // none, nothing covered yet
      // None, but an earlier element covered atoms: contained.
      {"CCC 0 0 propyl\n[Cl] 1 2 cl", "CCC", "propyl"},
      // A later match inside what earlier elements covered is not reported.
      {"CC(=O)O 0 0 acid\nC=O 0 0 carbonyl", "CC(=O)O", "acid"},
      // One that covers exactly the covered atoms is.
      {"C=O 0 0 carbonyl\nO=C 0 0 again", "CC=O", "carbonyl,again"},
      // One that adds atoms is.
      {"C=O 0 0 carbonyl\nCC=O 0 0 aldehyde", "CC=O", "carbonyl,aldehyde"},
      // Patterns with explicit hydrogens meet the hydrogens of the run.
      {"[#6]-[#1] 0 0 ch", "C", "ch"},
      {"[#8]-[#1] 0 0 oh", "CC=O", ""},
  };
  for (const Case& k : cases)
    EXPECT_EQ(k.expected, apply(fromText(k.filter), k.target)) << k.filter << " / " << k.target;
}

TEST(ChemFilter, ReadsTextLines) {
  testing::internal::CaptureStdout();
  ChemFilter f = fromText(
      "# a comment line\n"
      "\n"
      "   CC(=O)O 0 0 acid\n"
      "C=O\t2.5  3 carbonyl   the rest of the line\n"
      "CCN 0 0\n"                 // three fields only
      "C((C 0 0 broken\n"         // unreadable pattern
      "N 0 0 amine\n");
  EXPECT_EQ(",0,0,broken,\n", testing::internal::GetCapturedStdout()) << "the unreadable line";
  ASSERT_EQ(3, f.elements.size());
  EXPECT_STREQ("acid", f.elements[0].name.c_str());
  EXPECT_STREQ("", f.elements[0].comment.c_str());
  EXPECT_TRUE(f.elements[0].isPresenceAlert());
  EXPECT_EQ(4, f.elements[0].pattern->nAtoms());
  EXPECT_STREQ("carbonyl", f.elements[1].name.c_str());
  EXPECT_STREQ("the rest of the line", f.elements[1].comment.c_str());
  EXPECT_FLOAT_EQ(2.5f, f.elements[1].fr);
  EXPECT_FLOAT_EQ(3.0f, f.elements[1].to);
  EXPECT_STREQ("amine", f.elements[2].name.c_str());
}

TEST(ChemFilter, TextFileThatDidNotOpenFails) {
  ChemFilter f;
  KivIn missing("/nonexistent/dir/filter.txt", 0, false);
  EXPECT_FALSE(f.readFromFile(missing));
  EXPECT_EQ(0, f.elements.size());
}

TEST(ChemFilter, ReadsSdRecords) {
  std::string sd = record("CC(=O)O", "Acetic acid", {{"Name", "acid"}, {"fr", "1"}, {"to", "3"},
                                                     {"COMMENT", "carboxylic"}}) +
                   record("C=O", "line one", {{"fr", "1.5"}}) +
                   record("CCN", "", {}) +
                   record("C", "", {{"name", ""}});  // empty name: no element
  ChemFilter f = fromSdf(sd);
  ASSERT_EQ(3, f.elements.size());
  EXPECT_STREQ("acid", f.elements[0].name.c_str()) << "field names in any case";
  EXPECT_FLOAT_EQ(1.0f, f.elements[0].fr);
  EXPECT_FLOAT_EQ(3.0f, f.elements[0].to);
  EXPECT_STREQ("carboxylic", f.elements[0].comment.c_str());
  EXPECT_STREQ("line one", f.elements[1].name.c_str()) << "the title";
  EXPECT_FLOAT_EQ(0.0f, f.elements[1].fr) << "a bound that is no integer stays 0";
  EXPECT_TRUE(f.elements[1].isPresenceAlert());
  EXPECT_STREQ("C2H7N", f.elements[2].name.c_str()) << "the formula";
}

TEST(ChemFilter, RgroupRestrictionsFromSdFields) {
  ChemFilter f = fromSdf(record("[R1]C(=O)O", "restricted", {{"r1", "[C,N]"}}) +
                         record("[R1]C(=O)O", "free", {{"R1", ""}}));
  ASSERT_EQ(2, f.elements.size());
  EXPECT_STREQ("restricted", f.elements[0].name.c_str()) << "the name survives the rewrite";
  std::string rewritten = f.elements[0].pattern->smiles(0, -1).c_str();
  EXPECT_NE(std::string::npos, rewritten.find("C,N")) << rewritten;
  EXPECT_EQ(4, f.elements[0].pattern->nAtoms());
  std::string kept = f.elements[1].pattern->smiles(0, -1).c_str();
  EXPECT_EQ(std::string::npos, kept.find(";")) << kept;
  EXPECT_EQ(4, f.elements[1].pattern->nAtoms());
}

TEST(ChemFilter, WritesSdRecordsBack) {
  ChemFilter f = fromText("CC(=O)O 2.7 4.2 acid a comment\nc1ccccc1 0 0 benzene\n");
  KivString text("");
  {
    StringKivOut out(&text);
    EXPECT_TRUE(f.writeAsSDF(out));
  }
  std::string s = text.c_str();
  EXPECT_EQ("2", itemValue(s, "fr")) << s;
  EXPECT_EQ("4", itemValue(s, "to")) << s;
  EXPECT_EQ("acid", itemValue(s, "name")) << s;
  EXPECT_NE(std::string::npos, s.find("\n$$$$\n")) << s;
  ChemFilter back = fromSdf(s);
  ASSERT_EQ(2, back.elements.size());
  EXPECT_STREQ("acid", back.elements[0].name.c_str());
  EXPECT_STREQ("a comment", back.elements[0].comment.c_str());
  EXPECT_FLOAT_EQ(2.0f, back.elements[0].fr);
  EXPECT_FLOAT_EQ(4.0f, back.elements[0].to);
  EXPECT_STREQ("benzene", back.elements[1].name.c_str());
  EXPECT_EQ(apply(f, "CC(=O)O"), apply(back, "CC(=O)O"));
  EXPECT_EQ("acid,benzene", apply(back, "c1ccccc1C")) << "no acid is below 2";
  EXPECT_EQ(apply(f, "c1ccccc1C"), apply(back, "c1ccccc1C"));
}

// The text form takes any number as a bound; the SD form holds integers.
// A NaN or out-of-range bound is written as the integer end that keeps
// every verdict on counts.
TEST(ChemFilter, BoundsBeyondTheIntegersAreWrittenAsTheirEnds) {
  ChemFilter f = fromText("C nan 2 nanlow\nC 1 nan nanhigh\nC -1e30 1e30 huge\n");
  ASSERT_EQ(3, f.elements.size());
  KivString text("");
  {
    StringKivOut out(&text);
    EXPECT_TRUE(f.writeAsSDF(out));
  }
  ChemFilter back = fromSdf(text.c_str());
  ASSERT_EQ(3, back.elements.size()) << text.c_str();
  EXPECT_FLOAT_EQ(float(INT_MIN), back.elements[0].fr);
  EXPECT_FLOAT_EQ(2.0f, back.elements[0].to);
  EXPECT_FLOAT_EQ(float(INT_MAX), back.elements[1].to);
  EXPECT_FLOAT_EQ(float(INT_MIN), back.elements[2].fr);
  EXPECT_FLOAT_EQ(float(INT_MAX), back.elements[2].to);
  for (const char* target : {"C", "CCC", "CCCCC"})
    EXPECT_EQ(apply(f, target), apply(back, target)) << target;
}

// A name or comment that an SD reader would take for a record end or the
// next item has no SD form: the writer reports the failure and writes the
// other elements whole, so they read back.
TEST(ChemFilter, ValuesThatWouldEndTheRecordAreNotWritten) {
  ChemFilter f = fromText("C=O 0 0 carbonyl\nN 0 0 amine$$$$\nO 0 0 >oxygen\nCC 0 0 ethyl\n");
  ASSERT_EQ(4, f.elements.size());
  KivString text("");
  {
    StringKivOut out(&text);
    EXPECT_FALSE(f.writeAsSDF(out));
  }
  ChemFilter back = fromSdf(text.c_str());
  ASSERT_EQ(2, back.elements.size()) << text.c_str();
  EXPECT_STREQ("carbonyl", back.elements[0].name.c_str());
  EXPECT_STREQ("ethyl", back.elements[1].name.c_str());
}

TEST(ChemFilter, WriteFailuresAreReported) {
  ChemFilter f = fromText("C=O 0 0 carbonyl\n");
  KivOut closed(-1, 0);
  EXPECT_FALSE(f.writeAsSDF(closed));
  EXPECT_FALSE(f.writeAsSDF("/nonexistent/dir/filter.sdf"));
  if (std::ifstream("/dev/full").good()) {
    EXPECT_FALSE(f.writeAsSDF("/dev/full"));
  }
}

TEST(ChemFilter, TargetRestoredAndMarked) {
  ChemFilter f = fromText("C(=O)[OH] 0 0 acid\n");
  Chemical t = smiles("CCC(=O)O");
  int atoms = t->nAtoms(), bonds = t->nBonds(), hydrogens = t->H();
  const uint32_t mark = 1u << 12;
  EXPECT_EQ("acid", std::string(f.match(t, ",", mark, nullptr).c_str()));
  EXPECT_EQ(atoms, t->nAtoms());
  EXPECT_EQ(bonds, t->nBonds());
  EXPECT_EQ(hydrogens, t->H()) << "hydrogen counts come back";
  std::string marked;
  for (int i = 0; i < t->nAtoms(); ++i) marked += (t->atom(i).flags & mark) ? '1' : '0';
  EXPECT_EQ("00111", marked);
  for (int i = 0; i < t->nAtoms(); ++i)
    EXPECT_EQ(0u, t->atom(i).flags & (CF_HIT | CF_AVAILABLE)) << i;
  EXPECT_EQ("acid", std::string(f.match(t, ",", 0, nullptr).c_str())) << "a second run alike";
}

TEST(ChemFilter, LabelsPerMatchedFragment) {
  ChemFilter f = fromText("[Cl] 0 0 chlorine\nC=O 0 0 carbonyl\n");
  Chemical t = smiles("ClCCC=O");
  GVector<S_TEXT_ENTRY> labels;
  EXPECT_EQ("chlorine,carbonyl", std::string(f.match(t, ",", 0, &labels).c_str()));
  ASSERT_EQ(2, labels.size());
  EXPECT_STREQ("chlorine", labels[0].text.c_str());
  EXPECT_FLOAT_EQ(t->atom(0).x, labels[0].x);
  EXPECT_FLOAT_EQ(t->atom(0).y + 0.35f, labels[0].y) << "raised over a single atom";
  EXPECT_STREQ("carbonyl", labels[1].text.c_str());
  EXPECT_FLOAT_EQ((t->atom(3).x + t->atom(4).x) / 2, labels[1].x);
}

TEST(ChemFilter, SimpleMode) {
  ChemFilter f = fromText("[Cl] 1 1 onecl\nC=O 0 0 carbonyl\n");
  EXPECT_TRUE(f.simpleMatch(smiles("CCl"))) << "ranges play no part";
  EXPECT_TRUE(f.simpleMatch(smiles("CC=O")));
  EXPECT_FALSE(f.simpleMatch(smiles("CCO")));
  EXPECT_FALSE(f.simpleMatch(Chemical()));
  EXPECT_FALSE(f.elements[0].simpleMatch(Chemical()));
}

std::string trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Per ChEMBL molecule, the number of rdkit-data's functional-group
// patterns that occur in it by the peer's HasSubstructMatch
// (tools/chem/peer_filters.py, whose --check compares this table). Row 83
// differs on purpose: the peer rewrites its perchlorate as [Cl+3] with four
// [O-] when it reads it, so that *=[O;D1] finds no double bond there; this
// model keeps the Cl=O bonds as written and finds one more group.
const int kPeerAlertCounts[] = {
    1, 2, 3, 4, 2, 2, 4, 8, 2, 2, 1, 4, 2, 2, 1, 4, 4, 0, 2, 2,
    2, 2, 1, 1, 3, 1, 6, 6, 6, 4, 5, 0, 3, 4, 5, 4, 8, 3, 1, 6,
    6, 1, 5, 3, 3, 4, 4, 2, 5, 4, 1, 1, 4, 2, 1, 1, 3, 2, 4, 1,
    1, 0, 0, 1, 3, 4, 4, 5, 3, 2, 5, 2, 1, 2, 1, 2, 2, 2, 5, 1,
    4, 1, 2, 2, 1, 0, 1, 3, 2, 4, 4, 2, 3, 2, 1, 0, 4, 3, 2, 1,
};

// rdkit-data's functional groups written as text lines (SMARTS, 0 0, a
// name) and read as a filter; over the 100 ChEMBL molecules of its filter
// examples each element's simple mode finds what the peer finds.
TEST(ChemFilter, FunctionalGroupsOverChemblSample) {
  std::ifstream groups("/usr/share/RDKit/Data/FunctionalGroups.txt");
  std::ifstream sample(
      "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/"
      "chembl24_structs_randomtestSample_100.csv");
  ASSERT_TRUE(groups.good() && sample.good()) << "install the Debian package rdkit-data";
  std::string line, text;
  int patterns = 0;
  while (std::getline(groups, line)) {
    size_t tab = line.find('\t');
    if (line.compare(0, 2, "//") == 0 || tab == std::string::npos) continue;
    // The SMARTS is the first non-empty cell after the label.
    std::string smarts;
    while (smarts.empty() && tab != std::string::npos) {
      size_t end = line.find('\t', tab + 1);
      smarts = trimmed(line.substr(tab + 1, end == std::string::npos ? end : end - tab - 1));
      tab = end;
    }
    if (smarts.empty()) continue;
    text += smarts + " 0 0 group" + std::to_string(++patterns) + "\n";
  }
  ChemFilter f = fromText(text);
  EXPECT_EQ(39, patterns);
  EXPECT_EQ(patterns, f.elements.size()) << "every pattern reads";
  std::getline(sample, line);
  int row = 0;
  while (std::getline(sample, line)) {
    size_t a = line.find(','), b = line.find(',', a + 1);
    ASSERT_NE(std::string::npos, b) << line;
    Chemical m = smiles(line.substr(a + 1, b - a - 1).c_str());
    ASSERT_FALSE(m.isNull()) << line;
    int hits = 0;
    for (int k = 0; k < f.elements.size(); ++k) hits += f.elements[k].simpleMatch(m);
    ASSERT_LT(row, 100);
    EXPECT_EQ(kPeerAlertCounts[row] + (row + 1 == 83), hits) << "row " << row + 1 << " " << line;
    EXPECT_EQ(hits > 0, f.simpleMatch(m)) << "row " << row + 1;
    ++row;
  }
  EXPECT_EQ(100, row);
}

}  // namespace chemfilter_test
