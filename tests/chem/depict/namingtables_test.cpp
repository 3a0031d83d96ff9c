// Tests of the naming vocabulary: the table shapes and spot rows (group
// kinds and seniorities, the stored SMARTS, the switched-off carbamic acid
// row), every stored SMARTS compiling, the heteroatom index filled at the
// start of a naming, the alkane and multiplying stems, the branch-name
// order and the branch record sort, the name-list order, the names at one
// position and the carbonic dihalide names.
#include "chem/depict/namingtables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "chem/depict/namerecognisers.h"
#include "chem/model/chemdata.h"

namespace namingtables_test {

// EXPECT_FALSE records a parse failure with the parser's message and carries on, because a
// function that returns a value cannot use the ASSERT macros. The caller then receives the null
// chemical.
Chemical smiles(const char* text) {
  KivString error;
  Chemical c{KivString(text), &error};
  EXPECT_FALSE(c.isNull()) << text << ": " << error.c_str();
  return c;
}

// The table has no stored length: a row whose kind is 0 ends it. Failure messages print i + 1, the
// 1-based row number that the tables below also use.
TEST(NamingTables, GroupRowsInSeniorityOrder) {
  int n = 0;
  while (groups[n].kind) ++n;
  // This has to be an ASSERT, as the loop and the look at groups[n] below rely on n being the true
  // end of the table.
  ASSERT_EQ(n, kUpacGroupRows);
  for (int i = 0; i < n; ++i) {
    // Indexes 0 to 50 carry seniorities 1 to 51 without a gap. Index 51 and later rows carry 0, so
    // a row inserted among the first 51 shifts the numbers and fails here.
    EXPECT_EQ(groups[i].seniority, i < 51 ? i + 1 : 0) << i + 1;
    EXPECT_EQ(groups[i].enabled, 1) << i + 1;
    bool carbon = groups[i].kind == 1 || groups[i].kind == 2;
    // Comparing the two booleans checks both directions: kinds 1 and 2 must have a chain pattern,
    // and other kinds must not.
    EXPECT_EQ(groups[i].chainSmarts.length() > 0, carbon) << i + 1;
    // Rows 72 to 90 (indexes 71 to 89) have no recogniser function, and the ones spot-checked
    // below, such as isopropyl and benzyl, do carry a SMARTS.
    EXPECT_EQ(groups[i].recognise == nullptr, i >= 71 && i <= 89) << i + 1;
  }
  // The end row is a real element, so reading it at index n is in bounds.
  EXPECT_EQ(groups[n].seniority, 0);
  EXPECT_EQ(groups[n].smarts.length(), 0);

  struct {
    int row, kind;
    const char *prefix, *suffix, *carbo, *benzene, *smarts, *chain;
  } const rows[] = {
      {1, 1, "carboxy", "oic acid", "carboxylic acid", "benzoic acid", "[O;H]C(=O).O=C([O;H])",
       "C([O;H])=O"},
      {9, 2, "oxycarbonyl", "oate", "carboxylate", "benzoate", "O(C=O)[C,c].O=CO[C,c]",
       "C(O[C,c])=O"},
      {21, 3, "nitrooxy", "nitrate", "", "phenyl nitrate", "O([C,c])N(=O)O", ""},
      {41, 1, "cyano", "nitrile", "carbonitrile", "benzonitrile", "N#[C;H0]", "[C;H0]#N"},
      {48, 6, "amino", "amine", "", "aniline",
       "[N;H2][C,c,*&R1].[N;H1]([C,c,*&R1])[C,c,*&R1].[N;H0]([C,c,*&R1])([C,c,*&R1])[C,c,*&R1]",
       ""},
      {61, 100, "azido", "", "", "", "[N;H0]([C,c])=[N+]=[N-].[N;H0]([C,c])=N#N", ""},
      {72, 101, "isopropyl", "", "", "", "[C;D3]([C;H3])([C;H3])~*", ""},
      {76, 100, "tert-butyl", "", "", "", "[C,H0]([C;H3])([C;H3])([C;H3])*", ""},
      {84, 103, "styryl", "", "", "", "[C;D2](*)=[C;D2][C,c]1=[C,c][C,c]=[C,c][C,c]=[C,c]1", ""},
      {89, 103, "benzyl", "", "", "", "[C;D2]([C,c](=[C,c][C,c]=[C,c][C,c]1)[C,c]=1)~*", ""},
      {91, 7, "ether", "oxy", "", "", "[O;D2](*)*", ""},
      {92, 9, "sulfonyl", "sulfonyl", "", "", "S(=[O;D1])(=[O;D1])(*)*", ""},
      {93, 10, "sulfinyl", "sulfinyl", "", "", "S(=[O;D1])(*)*", ""},
      {94, 8, "sulfanyl", "sulfanyl", "", "", "S(~*)~*", ""},
  };
  for (const auto& r : rows) {
    // Row numbers in the list count from 1: row 48, amino, is groups[47].
    const S_UPAC_GROUP& g = groups[r.row - 1];
    EXPECT_EQ(g.kind, r.kind) << r.row;
    EXPECT_STREQ(g.prefix, r.prefix) << r.row;
    EXPECT_STREQ(g.suffix, r.suffix) << r.row;
    EXPECT_STREQ(g.carboSuffix, r.carbo) << r.row;
    EXPECT_STREQ(g.benzeneName, r.benzene) << r.row;
    EXPECT_STREQ(g.smarts.c_str(), r.smarts) << r.row;
    EXPECT_STREQ(g.chainSmarts.c_str(), r.chain) << r.row;
  }
}

// Atom indexes follow the SMILES text. In CC(=O)O atom 1 is the carboxyl carbon and atom 3 the
// hydroxyl oxygen; in CCO atom 2 is the oxygen.
TEST(NamingTables, GroupRowsCallTheirRecognisers) {
  Chemical acid = smiles("CC(=O)O");
  Chemical alcohol = smiles("CCO");
  // Row 1 reads the role; row 46 (hydroxy) takes no role and ignores it.
  EXPECT_TRUE(groups[0].recognise(&acid->atom(1), kRoleC));
  // The same atom under another role must fail, which shows that row 1 compares the role and does
  // not just inspect the atom.
  EXPECT_FALSE(groups[0].recognise(&acid->atom(1), kRoleX));
  EXPECT_TRUE(groups[45].recognise(&alcohol->atom(2), 0));
  EXPECT_TRUE(groups[45].recognise(&alcohol->atom(2), 7));
  // The acid's OH oxygen bears a hydrogen like the alcohol's, yet the hydroxy row must refuse it.
  EXPECT_FALSE(groups[45].recognise(&acid->atom(3), 0));
}

TEST(NamingTables, RetainedRows) {
  int n = 0;
  while (retains[n].kind) ++n;
  ASSERT_EQ(n, kUpacRetainRows);
  struct {
    int row, kind;
    const char* name;
    bool recogniser;
  } const rows[] = {
      {1, 2, "isobutane", true},     {5, 2, "toluene", false},
      {29, 2, "picric acid", false}, {53, 2, "phosgene", false},
      {80, 1001, "vinyl", true},     {81, 1001, "allyl", true},
      {82, 100, "acetic acid", true}, {91, 100, "acetyl iodide", true},
      {92, 100, "carbamic acid", true}, {93, 10, "", true},
      {94, 3, "methanethial", false},
  };
  for (const auto& r : rows) {
    const S_UPAC_RETAIN& t = retains[r.row - 1];
    EXPECT_EQ(t.kind, r.kind) << r.row;
    EXPECT_STREQ(t.name, r.name) << r.row;
    EXPECT_EQ(t.recognise != nullptr, r.recogniser) << r.row;
    // A row is decided either by its recogniser or by its SMARTS.
    EXPECT_NE(t.recognise != nullptr, t.smarts.length() > 0) << r.row;
  }
  // Index 91 is row 92, carbamic acid, the one row that is switched off.
  for (int i = 0; i < n; ++i) EXPECT_EQ(retains[i].enabled, i == 91 ? 0 : 1) << i + 1;
  EXPECT_STREQ(retains[93].smarts.c_str(), "[C;H2]=[S;D1]");
  EXPECT_STREQ(retains[28].smarts.c_str(),
               "[C,c;D2]1=[C,c;D3]([N+;D3](=[O;D1])[O-;D1])[C,c;D3]([O;D1])=[C,c;D3]([N+;D3](=[O;"
               "D1])[O-;D1])[C,c;D2]=[C,c;D3]([N+;D3](=[O;D1])[O-;D1])1");
}

// A mistyped pattern would silently never match: every stored alternative
// must compile to a query with atoms.
TEST(NamingTables, EverySmartsCompiles) {
  // A dot in a stored pattern separates alternatives, so the text is cut at the dots and the
  // pieces compile one by one. "O(C=O)[C,c].O=CO[C,c]" gives two queries.
  auto check = [](const KivString& smarts, const std::string& where) {
    std::string s = smarts.c_str();
    size_t start = 0;
    // An empty pattern gives no pieces and passes. Using <= lets a trailing dot produce an empty
    // last piece: "C." has size 2, start becomes 2 after the first piece, and the empty text then
    // fails for want of atoms.
    while (!s.empty() && start <= s.size()) {
      size_t end = s.find('.', start);
      // Without a further dot the piece runs to the end of the text. The update below then sets
      // start to size + 1, which ends the loop.
      if (end == std::string::npos) end = s.size();
      std::string piece = s.substr(start, end - start);
      KivString error;
      Chemical q{KivString(piece.c_str()), &error};
      EXPECT_TRUE(!q.isNull() && q->nAtoms() > 0) << where << " " << piece << ": " << error.c_str();
      start = end + 1;
    }
  };
  {
    // The check must see a broken pattern.
    KivString error;
    // An unclosed bracket may give a null chemical or one without atoms, so both outcomes count as
    // broken, just as the check above demands neither.
    Chemical bad{KivString("[C;H3"), &error};
    EXPECT_TRUE(bad.isNull() || bad->nAtoms() == 0);
  }
  for (int i = 0; groups[i].kind; ++i) {
    check(groups[i].smarts, "group " + std::to_string(i + 1));
    check(groups[i].chainSmarts, "chain group " + std::to_string(i + 1));
  }
  for (int i = 0; retains[i].kind; ++i) check(retains[i].smarts, "retain " + std::to_string(i + 1));
}

TEST(NamingTables, InitializationFillsTheHeteroatomIndexAndStates) {
  // States are cleared first, so that the ones expected below must come from this call and not
  // from an earlier test.
  for (int i = 0; groups[i].kind; ++i) groups[i].state = 0;
  initialization();
  // The index is keyed by atomic number and holds a position counted from 1: oxygen (8) is first,
  // nitrogen (7) fifth, mercury (80) fifteenth. Zero means not listed, as for carbon.
  EXPECT_EQ(Heterocycle_atoms_cklist[8], 1);
  EXPECT_EQ(Heterocycle_atoms_cklist[7], 5);
  EXPECT_EQ(Heterocycle_atoms_cklist[80], 15);
  EXPECT_EQ(Heterocycle_atoms_cklist[6], 0);
  EXPECT_EQ(heteroIndex(5), 14);
  EXPECT_EQ(heteroIndex(6), 0);
  for (int i = 0; groups[i].kind; ++i) EXPECT_EQ(groups[i].state, 1) << i + 1;

  // The atoms read are 0 carbon, 1 nitrogen, 2 oxygen and 3 silicon. The array holds pointers into
  // c, so c must stay alive while it is used.
  Chemical c = smiles("CN(O)[Si](C)(C)C");
  Array<S_KIV_AT*> atoms;
  for (int i = 0; i < c->nAtoms(); ++i) atoms.append(&c->atom(i));
  EXPECT_EQ(ha_valency(atoms, 0), -1);  // carbon is not listed
  EXPECT_EQ(ha_valency(atoms, 1), 3);
  EXPECT_EQ(ha_valency(atoms, 2), 2);
  EXPECT_EQ(ha_valency(atoms, 3), 4);
  EXPECT_EQ(ha_valency(atoms, -1), -1);
  // nAtoms() is the first index past the end. Out-of-range indexes, a null atom and an unlisted
  // element share the answer -1.
  EXPECT_EQ(ha_valency(atoms, c->nAtoms()), -1);
  EXPECT_EQ(ha_valency(nullptr), -1);
}

TEST(NamingTables, StemTableLengths) {
  EXPECT_EQ(countNames(Alkanes_prefix), 29);
  EXPECT_EQ(countNames(Multi_prefix), 6);
  EXPECT_EQ(countNames(Heterocycles_prefix), 8);
  EXPECT_EQ(countNames(Heterocycles_suffix), 15);
  EXPECT_EQ(countNames(Oxo_cnbr_prefix), 5);
  EXPECT_EQ(countNames(nullptr), 0);
  // The replacement stems follow the heteroatom order.
  EXPECT_STREQ(Heterocycles_suffix[heteroIndex(7) - 1], "az");
  // heteroIndex counts from 1, hence the - 1. Mercury's 15 reaches the last of the 15 suffixes, so
  // the two lists must change together.
  EXPECT_STREQ(Heterocycles_suffix[heteroIndex(80) - 1], "mercur");
}

// Zero, negative counts and counts above 100 give the null string. From 30 on the stem reads as
// units before tens: 43 is "tri" plus "tetracont", with 31 and 32 beginning in "hen" and "do".
TEST(NamingTables, AlkaneStems) {
  struct {
    int n;
    const char* stem;  // null: the null string
  } const cases[] = {{0, nullptr},      {-3, nullptr},     {1, "meth"},          {10, "dec"},
                     {20, "icos"},      {29, "nonacos"},   {30, "triacont"},     {31, "hentriacont"},
                     {32, "dotriacont"}, {40, "tetracont"}, {43, "tritetracont"}, {99, "nonanonacont"},
                     {100, "hect"},     {101, nullptr}};
  for (const auto& k : cases) {
    KivString s = get_alkanes_prefix(k.n);
    if (!k.stem)
      EXPECT_TRUE(s.isNull()) << k.n << " " << s.c_str();
    else
      EXPECT_STREQ(s.c_str(), k.stem) << k.n;
  }
}

TEST(NamingTables, MultiplyingPrefixes) {
  EXPECT_TRUE(get_multi_prefix(0).isNull());
  EXPECT_TRUE(get_multi_prefix(-1).isNull());
  // One is a valid count that needs no prefix, so it gives an empty string that is not null; null
  // is kept for counts out of range.
  KivString one = get_multi_prefix(1);
  EXPECT_FALSE(one.isNull());
  EXPECT_EQ(one.length(), 0);
  struct {
    int n;
    const char* prefix;
  } const cases[] = {{2, "di"},     {4, "tetra"}, {5, "penta"},       {6, "hexa"},
                     {11, "undeca"}, {20, "icosa"}, {31, "hentriaconta"}, {100, "hecta"}};
  // From 11 on the expected prefixes are the alkane stems with an "a" added: "icos" gives "icosa"
  // and "hect" gives "hecta".
  for (const auto& k : cases) EXPECT_STREQ(get_multi_prefix(k.n).c_str(), k.prefix) << k.n;
  EXPECT_TRUE(get_multi_prefix(101).isNull());
}

TEST(NamingTables, Vowels) {
  for (char c : std::string("aeijouy")) EXPECT_TRUE(isVowel(c)) << c;
  // Case matters: "a" and "e" count as vowels while "A" and "E" do not.
  for (char c : std::string("AEbkz-1")) EXPECT_FALSE(isVowel(c)) << c;
}

// Locants, digits, hyphens, commas and parentheses do not take part, so "(2-chloro-ethyl)" equals
// "chloroethyl" and "1,2" equals an empty name. The letters of "tert" do count, which puts
// "tert-butyl" after "butyl". Results must be exactly -1, 0 or 1.
TEST(NamingTables, BranchNameOrder) {
  struct {
    const char *a, *b;  // null: the null string
    int result;
  } const cases[] = {
      {"3-chloro", "chloro", 0},    {"ethyl", "ethylidene", -1}, {"ethylidene", "ethyl", 1},
      {"propyl", "methyl", 1},      {"2-methyl", "ethyl", 1},    {"N-methyl", "methyl", 0},
      {"(2-chloro-ethyl)", "chloroethyl", 0}, {"tert-butyl", "butyl", 1},
      {nullptr, nullptr, 0},        {nullptr, "methyl", -1},     {"methyl", "", 1},
      {"1,2", "", 0},               {"methyl", "methyl", 0},
  };
  for (const auto& k : cases)
    EXPECT_EQ(br_name_cmp(KivString(k.a), KivString(k.b)), k.result)
        << (k.a ? k.a : "null") << " / " << (k.b ? k.b : "null");
}

// The record with the negative order key comes first, although "propyl" is last by name. The
// others go by name, then position, then key: methyl at 1 with key 3 precedes methyl at 2 with key
// 0.
TEST(NamingTables, BranchRecordSort) {
  S_UPAC_BR b[5];
  const struct {
    int pos;
    const char* name;
    int key;
  } in[5] = {{2, "methyl", 0}, {1, "methyl", 3}, {1, "methyl", 1}, {5, "propyl", -1}, {3, "ethyl", 0}};
  for (int i = 0; i < 5; ++i) {
    b[i].pos = in[i].pos;
    b[i].name = KivString(in[i].name);
    b[i].orderKey = in[i].key;
  }
  std::qsort(b, 5, sizeof(S_UPAC_BR), cmp_br);
  const struct {
    const char* name;
    int pos, key;
  } want[5] = {{"propyl", 5, -1}, {"ethyl", 3, 0}, {"methyl", 1, 1}, {"methyl", 1, 3}, {"methyl", 2, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(b[i].name.c_str(), want[i].name) << i;
    EXPECT_EQ(b[i].pos, want[i].pos) << i;
    EXPECT_EQ(b[i].orderKey, want[i].key) << i;
  }
  // With false the names are left out and the result is the difference of positions: methyl at 2
  // against propyl at 5 gives -3.
  EXPECT_EQ(cmp(b[4], b[0], false), 2 - 5);
}

KivStringVector names(std::initializer_list<const char*> list) {
  KivStringVector v;
  for (const char* s : list) v.append(KivString(s));
  return v;
}

// The first differing name decides, even against a longer list: "b" follows "a", "z". If one list
// is the start of the other, the shorter goes first with exactly -1 or 1. A null name equals an
// empty one.
TEST(NamingTables, NameListOrder) {
  EXPECT_LT(star_cmp(names({"a", "b"}), names({"a", "c"})), 0);
  EXPECT_GT(star_cmp(names({"b"}), names({"a", "z"})), 0);
  EXPECT_EQ(star_cmp(names({"a"}), names({"a", "b"})), -1);
  EXPECT_EQ(star_cmp(names({"a", "b"}), KivStringVector()), 1);
  EXPECT_EQ(star_cmp(KivStringVector(), KivStringVector()), 0);
  EXPECT_EQ(star_cmp(names({nullptr, "x"}), names({"", "x"})), 0);
}

TEST(NamingTables, BranchNamesAtOnePosition) {
  Array<S_UPAC_BR> br;
  const struct {
    int pos;
    const char* name;
  } in[] = {{2, "methyl"}, {3, "ethyl"}, {2, "chloro"}, {2, "bromo"}};
  for (const auto& k : in) {
    S_UPAC_BR b;
    b.pos = k.pos;
    b.name = KivString(k.name);
    br.append(b);
  }
  // A position without branches gives a null vector.
  EXPECT_TRUE(get_brna_onpos(br, 4).isNull());
  // The three names at position 2 were added as methyl, chloro, bromo and must come back sorted.
  KivStringVector at2 = get_brna_onpos(br, 2);
  ASSERT_EQ(at2.size(), 3);
  EXPECT_STREQ(at2[0].c_str(), "bromo");
  EXPECT_STREQ(at2[1].c_str(), "chloro");
  EXPECT_STREQ(at2[2].c_str(), "methyl");
  KivStringVector at3 = get_brna_onpos(br, 3);
  ASSERT_EQ(at3.size(), 1);
  EXPECT_STREQ(at3[0].c_str(), "ethyl");
}

// Halides are named alphabetically whatever their order in the SMILES: F before Br still gives
// "bromide fluoride". The refused rows each break one condition, such as a nitrogen or carbon
// neighbour in place of a halogen, or no double-bonded oxygen or sulfur.
TEST(NamingTables, CarbonicDihalideNames) {
  struct {
    const char* smiles;
    int atom;  // -1: an array of two atoms
    const char* name;
  } const cases[] = {
      {"ClC(Cl)=O", 1, "carbonic dichloride"},
      {"FC(Br)=S", 1, "carbonothioic bromide fluoride"},
      {"O=C(I)F", 1, "carbonic fluoride iodide"},
      {"ClC(Cl)=O", -1, ""},
      {"O=C(Cl)N", 1, ""},
      {"ClC(Cl)(Cl)Cl", 1, ""},
      {"O=C(Cl)CC", 1, ""},
      {"S=C(=O)Cl", 1, ""},
  };
  for (const auto& k : cases) {
    Chemical c = smiles(k.smiles);
    Array<S_KIV_AT*> atoms;
    // Two atoms from a molecule that has a name when its carbon is passed alone: the refusal is
    // due to the array's size.
    if (k.atom < 0) {
      atoms.append(&c->atom(0));
      atoms.append(&c->atom(1));
    } else {
      atoms.append(&c->atom(k.atom));
    }
    KivString name = getCarbonicHalogeneName(atoms);
    EXPECT_STREQ(name.c_str(), k.name) << k.smiles;
    // A refusal is an empty string, never null, in these rows.
    EXPECT_FALSE(name.isNull()) << k.smiles;
  }
  Array<S_KIV_AT*> none;
  EXPECT_STREQ(getCarbonicHalogeneName(none).c_str(), "");
}

}  // namespace namingtables_test
