// Tests of atom names and atom codes of read structures: list membership,
// the code lookups on a small code table (ties of pdb_atcd, the default
// record, the codes of one element), the SYBYL type rows, the SYBYL names
// of MMFF types, fractional coordinates, and the name normalisation with
// its counted warnings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/io/read/atomnames.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tests/engine/testshell.h"

namespace atomnames_test {

struct CodeDef {
  const char* name;
  int mmff;
};

class AtomNamesTest : public testshell::ShellOutputTest {
protected:
  // The code table becomes record 0 ("?") and then the given codes.
  void setCodes(const std::vector<CodeDef>& codes) {
    for (int k = 0; k < VK_ATOM_CODES; k++) std::memset(&sh->atomCodes[k], 0, sizeof(S_ATCD_));
    std::strcpy(sh->atomCodes[0].name, "?");
    sh->atomCodes[0].defined = 1;
    for (size_t i = 0; i < codes.size(); i++) {
      S_ATCD_* c = &sh->atomCodes[i + 1];
      std::strcpy(c->name, codes[i].name);
      c->mmffType = static_cast<int16_t>(codes[i].mmff);
      c->defined = 1;
    }
    sh->natcd = static_cast<int>(codes.size()) + 1;
    rehash_mmff2atcd();
  }
  const char* nameOf(const S_ATCD_* c) { return c ? c->name : "(null)"; }
  // atna2vk on a copy of name; what it printed in *warned.
  std::string normalise(const char* name, int mode = 0, const char* element = nullptr,
                        std::string* warned = nullptr) {
    char buffer[8] = {0};
    if (name) std::strncpy(buffer, name, 6);
    std::string e = testshell::errorsOf([&] { result = atna2vk(name ? buffer : nullptr, mode, element); });
    e += testshell::drain(err);
    if (warned) *warned = e;
    return result;
  }
  const char* result = nullptr;
};

TEST_F(AtomNamesTest, InList) {
  struct {
    const char* list;
    const char* word;
    int in;
  } cases[] = {
      {"ca,cb/n", "cb", 1}, {"ca,cb/n", "n", 1}, {"ca,cb", "c", 0}, {"", "x", 0},
      {"a,,b", "", 1},      {"a,b", "", 0},      {"ca", "ca", 1},   {"cab", "ca", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(inList(c.list, c.word), c.in) << c.list << " " << c.word;
}

TEST_F(AtomNamesTest, CodeLookupsByName) {
  setCodes({{"c", 1}, {"ca", 37}, {"cab", 2}, {"n", 8}});
  struct {
    const char* name;
    const char* pdb;
    const char* is;
  } cases[] = {
      // c before ca: ca shares two characters.
      {"ca", "ca", "c"},
      {"cab", "cab", "c"},
      {"cx", "c", "c"},
      {"n1", "n", "n"},
      {"x9", "?", "(null)"},
      {"", "?", "(null)"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(nameOf(pdb_atcd(c.name)), c.pdb) << c.name;
    EXPECT_STREQ(nameOf(isatcd(c.name)), c.is) << c.name;
  }
  // Ties go to the first in table order.
  setCodes({{"cab", 2}, {"ca", 37}});
  EXPECT_STREQ(nameOf(pdb_atcd("ca")), "cab");
  EXPECT_STREQ(nameOf(isatcd("ca")), "cab");
  sh->natcd = 0;
  EXPECT_EQ(pdb_atcd("ca"), nullptr);
  EXPECT_EQ(isatcd("ca"), nullptr);
}

// Among the codes of one element only, united atoms left out: "c1u" is
// the longest prefix of "c1" but stands for a carbon with its hydrogen.
TEST_F(AtomNamesTest, CodeLookupsByNameAndElement) {
  setCodes({{"C3", 1}, {"c", 3}, {"c1u", 1}, {"ca", 1}, {"Cl", 12}, {"h", 5}, {"ho", 21}, {"n", 10}});
  sh->atomCodes[3].vdwType2 = 6;  // united: another type than its own (0)
  struct {
    const char* name;
    int element;
    const char* code;
  } cases[] = {
      {"c1", 6, "c"},
      {"ca", 6, "ca"},
      {"ca", 20, "(null)"},  // no calcium code
      {"Cl1", 17, "Cl"},
      {"x1", 6, "c"},  // no prefix shared: the first carbon code
      {"ho1", 1, "ho"},
      {"h1", 1, "h"},
      {"n1", 8, "(null)"},
      {"c1", 0, "(null)"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(nameOf(pdb_atcdElement(c.name, c.element)), c.code) << c.name << " " << c.element;
  EXPECT_STREQ(nameOf(pdb_atcd("c1")), "c1u");  // the name rule alone
}

// Within a read the lookups go through an index of the table kept from
// read to read: every kind of edit in place between two reads is seen by
// the second, and the lookups outside a read give the same answers.
TEST_F(AtomNamesTest, LookupsSeeTheTableEditedBetweenReads) {
  setCodes({{"c", 1}, {"ca", 1}, {"n", 10}, {"h", 5}});
  struct Lookups {
    std::string element, name, first;
  };
  auto lookups = [&](const char* name, int element) {
    return Lookups{nameOf(pdb_atcdElement(name, element)), nameOf(pdb_atcd(name)), nameOf(isatcd(name))};
  };
  auto inRead = [&](const char* name, int element) {
    AtomCodeReadScope read;
    return lookups(name, element);
  };
  auto expect = [&](const char* name, int element, const char* byElement, const char* byName, const char* first) {
    Lookups in = inRead(name, element), out = lookups(name, element);
    EXPECT_EQ(in.element, byElement) << name;
    EXPECT_EQ(in.name, byName) << name;
    EXPECT_EQ(in.first, first) << name;
    EXPECT_EQ(out.element + out.name + out.first, in.element + in.name + in.first) << name;
  };
  expect("ca1", 6, "ca", "ca", "c");
  expect("nz", 7, "n", "n", "n");
  std::strcpy(sh->atomCodes[2].name, "cb");  // renamed
  expect("ca1", 6, "c", "c", "c");
  expect("cb2", 6, "cb", "cb", "c");
  sh->atomCodes[2].vdwType2 = 4;  // now a united atom
  expect("cb2", 6, "c", "cb", "c");
  sh->atomCodes[3].defined = 0;  // n left out
  expect("nz", 7, "(null)", "?", "(null)");
  std::strcpy(sh->atomCodes[5].name, "nz");  // a code past the end
  sh->atomCodes[5].defined = 1;
  expect("nz", 7, "(null)", "?", "(null)");
  sh->natcd = 6;
  expect("nz", 7, "nz", "nz", "nz");
  std::strcpy(sh->atomCodes[5].name, "no");
  expect("nz", 7, "no", "no", "(null)");
}

TEST_F(AtomNamesTest, SybylTypesToCodes) {
  setCodes({{"c", 1}, {"c2", 2}, {"car", 37}, {"o", 6}, {"oco", 32}, {"s", 15}, {"so2", 18},
            {"p", 25}, {"px", 26}, {"br", 13}, {"n", 8}, {"npl", 40}});
  struct {
    const char* type;
    const char* code;
  } cases[] = {
      {"c", "c"},       {"c.3", "c"},      {"c.2", "c2"},    {"c.ar", "car"},  {"o.co2", "oco"},
      {"o.3", "o"},     {"s.o2", "so2"},   {"s", "s"},       {"p.3", "p"},     {"p.3x", "px"},
      {"Br", "br"},     {"n.pl3", "npl"},  {"xx", "?"},      {"n.pl3x", "?"},  {"c.3.x", "c"},
  };
  for (const auto& c : cases) EXPECT_STREQ(nameOf(mol2_atcd(c.type)), c.code) << c.type;
  // An MMFF type without a code is reported and gives null.
  std::string e = testshell::errorsOf([&] { EXPECT_EQ(mol2_atcd("c.cat"), nullptr); });
  EXPECT_NE((e + testshell::drain(err)).find("[635]"), std::string::npos);
}

TEST_F(AtomNamesTest, SybylNamesOfAtoms) {
  setCodes({{"s", 18}, {"o", 32}, {"car", 37}, {"big", 150}});
  S_AT s{}, o1{}, o2{}, c{};
  std::strcpy(s.name, "s");
  std::strcpy(o1.name, "o1");
  std::strcpy(o2.name, "o2");
  std::strcpy(c.name, "c1");
  S_AT* two[] = {&o1, &o2, &c, nullptr};
  S_AT* one[] = {&c, &o1, nullptr};
  s.code = &sh->atomCodes[1];
  s.nb = two;
  EXPECT_STREQ(mmff2sybyl(&s), "S.o2");
  s.nb = one;
  EXPECT_STREQ(mmff2sybyl(&s), "S.3");
  s.nb = nullptr;
  EXPECT_STREQ(mmff2sybyl(&s), "S.3");
  o1.code = &sh->atomCodes[2];
  S_AT* toCarbon[] = {&c, nullptr};
  S_AT* toOxygen[] = {&o2, nullptr};
  o1.nb = toCarbon;
  EXPECT_STREQ(mmff2sybyl(&o1), "O.co2");
  o1.nb = toOxygen;
  EXPECT_STREQ(mmff2sybyl(&o1), "O.2");
  c.code = &sh->atomCodes[3];
  EXPECT_STREQ(mmff2sybyl(&c), "C.ar");
  c.code = &sh->atomCodes[4];
  EXPECT_EQ(mmff2sybyl(&c), nullptr);
}

TEST_F(AtomNamesTest, FractionalCoordinatesUseTheUpperTriangle) {
  const double cell[9] = {2, 3, 4, 99, 5, 6, 99, 99, 7};
  const double f[3] = {1, 10, 100};
  double x[3];
  dbgrco(cell, f, x);
  EXPECT_DOUBLE_EQ(x[0], 2 + 30 + 400);
  EXPECT_DOUBLE_EQ(x[1], 50 + 600);
  EXPECT_DOUBLE_EQ(x[2], 700);
}

TEST_F(AtomNamesTest, NamesBecomeTheEngineConvention) {
  setCodes({{"c", 1}, {"h", 5}, {"n", 8}, {"o", 6}, {"s", 15}, {"hb", 5}});
  struct {
    const char* name;
    int mode;
    const char* element;
    const char* normalised;
    const char* warning;  // "" : none
  } cases[] = {
      {" ca ", 0, nullptr, "ca", ""},
      {" gn1", 0, nullptr, "n1g", ""},
      {"ca", 0, nullptr, "Ca", "[395] renaming atom \"ca  \" to \"Ca\" (Use option  exact  to override)"},
      {"cl1", 0, nullptr, "Cl1", "[395]"},
      {"ca", 1, nullptr, "ca", ""},
      {"1hb", 0, nullptr, "hb1", ""},
      {"12ab", 0, nullptr, "2ab1", ""},
      {"1234", 0, nullptr, "1234", ""},
      {"fe", 0, "fe", "Fe", ""},
      {"hg", 0, "hg", "Hg", ""},
      {"1hg", 0, "h", "hg1", ""},  // a one-letter element field keeps the one-letter form
      {"1hg", 0, "d", "hg1", ""},
      {"he", 0, "h", "he", ""},
      {"1hg", 0, nullptr, "Hg1", "[395] renaming atom \"hg1 \" to \"Hg1\""},
      {"xc", 0, "hc", "cx", "[393] renaming atom \"xc\" to \"cx\""},
      {"nh", 0, nullptr, "hn", "[394] renaming atom \"nh  \" to \"hn\" (Use option  exact  to override)"},
      {"nh", 1, nullptr, "hn", ""},
      {"xc", 0, nullptr, "cx", "[396] renaming atom \"xc  \" to \"cx\" (Use option  exact  to override)"},
      {"Du1", 0, nullptr, "Du1", ""},
      {"hb 1", 0, nullptr, "hb_1", ""},
  };
  for (const auto& c : cases) {
    normalise(nullptr);
    std::string warned;
    EXPECT_EQ(normalise(c.name, c.mode, c.element, &warned), c.normalised) << c.name;
    if (*c.warning) EXPECT_NE(warned.find(c.warning), std::string::npos) << c.name << ": " << warned;
    else EXPECT_EQ(warned, "") << c.name;
  }
}

TEST_F(AtomNamesTest, RenamesAreCountedAndTheFirstThreePrinted) {
  setCodes({{"c", 1}, {"h", 5}, {"n", 8}});
  EXPECT_EQ(normalise(nullptr), "");
  std::string all;
  for (int i = 0; i < 5; i++) {
    std::string warned;
    EXPECT_EQ(normalise("ca", 0, nullptr, &warned), "Ca");
    all += warned;
  }
  size_t printed = 0;
  for (size_t at = all.find("[395]"); at != std::string::npos; at = all.find("[395]", at + 1)) printed++;
  EXPECT_EQ(printed, 3u);
  std::string end;
  normalise("", 0, nullptr, &end);
  EXPECT_EQ(end, " Warning> [394] 5 atoms renamed\n");
  // A new file starts the count again; without renames the end is silent.
  normalise(nullptr);
  normalise("", 0, nullptr, &end);
  EXPECT_EQ(end, "");
  // Warnings off: counted, not printed.
  int type = 0;
  static_cast<S_VALO*>(fnimnaValue("l_warn", &type))->value = 0;
  std::string warned;
  EXPECT_EQ(normalise("ca", 0, nullptr, &warned), "Ca");
  EXPECT_EQ(warned, "");
  EXPECT_EQ(sh->renamedAtoms, 1);
}

}  // namespace atomnames_test
