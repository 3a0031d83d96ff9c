// Tests of compiled search patterns: match and key options, the compile
// messages (an alternative that does not parse fails the compile), key
// screening and distance over stored keys, substructure matching of rows
// (alternatives, all matches, exact size, salts, reverse), 2D pharmacophore
// queries, the stored key reader, and the cycle screen of stored rows.
#include "chem/fingerprints/searchpattern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chem/fingerprints/ph4match3d.h"
#include "chem/model/atomcodes.h"
#include "chem/model/chemdata.h"
#include "chem/model/chempacket.h"
#include "chem/model/fingerprints.h"

namespace searchpattern_test {

Chemical mol(const char* smiles) {
  Chemical c;
  EXPECT_TRUE(c.fromSmarts(KivString(smiles), nullptr, 0)) << smiles;
  return c;
}

// The substructure key a stored row would hold.
std::vector<uint32_t> rowKey(const char* smiles) {
  std::vector<uint32_t> k(kMmKeyWords * 8, 0);
  Chemical c = mol(smiles);
  all_fingerprints(0, atom_sss_map, bond_sss_map, c.data(), reinterpret_cast<int32_t*>(k.data()),
                   1, 6, kMmKeyWords * 32);
  k.resize(kMmKeyWords);
  return k;
}

TEST(SearchPattern, MatchOptions) {
  struct Case {
    const char* text;
    unsigned options;
    int all, rev;
  } cases[] = {
      {"stereo,nosalt", 0x46, 0, 0}, {"all", 2, 1, 0},          {"rev,all", 2, 1, 1},
      {"foo,stereo,", 6, 0, 0},      {"ALL,Stereo", 2, 0, 0},    {"", 2, 0, 0},
      {nullptr, 2, 0, 0},
  };
  for (const Case& c : cases) {
    multi_match_data_t m;
    EXPECT_TRUE(m.setupMolmatchOptions(c.text ? KivString(c.text) : KivString()));
    EXPECT_EQ(c.options, m.options) << (c.text ? c.text : "(null)");
    EXPECT_EQ(c.all, m.countAll) << (c.text ? c.text : "(null)");
    EXPECT_EQ(c.rev, m.reverse) << (c.text ? c.text : "(null)");
  }
}

TEST(SearchPattern, KeyTypes) {
  struct Case {
    const char* text;
    bool ok;
    int mode;
  } cases[] = {{"sss", true, 0}, {"sim", true, 1},  {"3d", true, 2},       {"triplett", true, 3},
               {"SSS", false, 1}, {"", false, 1},   {"triplet", false, 1}, {nullptr, false, 1}};
  for (const Case& c : cases) {
    multi_match_data_t m;
    m.mode = 1;
    EXPECT_EQ(c.ok, m.setupFpmatchOptions(c.text ? KivString(c.text) : KivString()))
        << (c.text ? c.text : "(null)");
    EXPECT_EQ(c.mode, m.mode) << (c.text ? c.text : "(null)");
  }
}

const char kMethaneRecord[] =
    "methane\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n$$$$\n";

TEST(SearchPattern, CompileMessages) {
  std::string twoRecords = std::string(kMethaneRecord) + kMethaneRecord;
  struct Case {
    const char* text;
    const char* format;
    const char* error;  // null: compiles
    int patterns;
  } cases[] = {
      {"C||N", "smarts", nullptr, 2},
      {"c1ccccc1", "smarts", nullptr, 1},
      {"", "smarts", "Can not parse NULL SMARTS string.", 0},
      {"", "mol", "Can not parse empty molecule.", 0},
      {"C", "sdf", "Wrong format.", 0},
      {"C", "SMARTS", "Wrong format.", 0},
      {"C||C(", "smarts", "Error in SMARTS string.", 0},
      {"C||", "smarts", "Error in SMARTS string.", 0},
      {"||N", "smarts", "Error in SMARTS string.", 0},
      {twoRecords.c_str(), "mol", nullptr, 2},
      {kMethaneRecord, "mol", nullptr, 1},
      {"not a molfile\n", "mol", "Can not parse pattern molecule.", 0},
      {"x\n\n\n999999999 0  0  0  0  0  0  0  0  0999 V2000\nM  END\n", "mol",
       "Can not parse pattern molecule.", 0},
      {"||", "smarts", "Error in SMARTS string.", 0},
      {"C|||N", "smarts", "Error in SMARTS string.", 0},
  };
  for (const Case& c : cases) {
    multi_match_data_t m;
    KivString error;
    bool ok = m.fromPattern(KivString(c.text), KivString(c.format), &error);
    EXPECT_EQ(c.error == nullptr, ok) << c.text << " / " << c.format;
    if (c.error) {
      EXPECT_STREQ(c.error, error.c_str()) << c.text;
    }
    EXPECT_EQ(c.patterns, m.patterns.size()) << c.text;
  }
}

multi_match_data_t* compiled(const char* pattern, const char* options) {
  multi_match_data_t* m = new multi_match_data_t;
  m->setupMolmatchOptions(KivString(options));
  KivString error;
  EXPECT_TRUE(m->fromPattern(KivString(pattern), KivString("smarts"), &error)) << error.c_str();
  m->init_match();
  return m;
}

TEST(SearchPattern, MoleculeMatch) {
  struct Case {
    const char* pattern;
    const char* options;
    bool exact;
    const char* row;
    int expected;
  } cases[] = {
      {"C||N", "", false, "CO", 1},
      {"C||N", "", false, "N", 1},
      {"C||N", "", false, "S", 0},
      {"[OH]", "", false, "OCC(O)CO", 1},
      {"[OH]", "all", false, "OCC(O)CO", 3},
      {"CCO", "", true, "CCO", 1},
      {"CCO", "", true, "CCCO", 0},
      {"CCO", "", false, "CCCO", 1},
      {"CCO.Cl", "", false, "CCO", 0},
      {"CCO.Cl", "nosalt", false, "CCO", 1},
      {"CCO", "nosalt", true, "CCO.Cl", 1},
      {"CCO", "", true, "CCO.Cl", 0},
      {"CCCO", "rev", false, "CO", 1},
      {"CCCO", "rev", false, "CCCCO", 0},
      {"C1CCCCC1C", "rev", false, "CC", 1},
      {"C1CCCCC1", "rev", false, "CCCCCC", 0},
  };
  for (const Case& c : cases) {
    multi_match_data_t* m = compiled(c.pattern, c.options);
    Chemical row = mol(c.row);
    EXPECT_EQ(c.expected, m->molmatch(row, c.exact))
        << c.pattern << " [" << c.options << "] in " << c.row;
    delete m;
  }
}

TEST(SearchPattern, RowsOfGrowingSizeReuseOneRecord) {
  multi_match_data_t* m = compiled("c1ccccc1O", "");
  const char* rows[] = {"Oc1ccccc1", "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC",
                        "Oc1ccccc1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
                        "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC"
                        "CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC",
                        "c1ccccc1", "Oc1ccccc1"};
  int expected[] = {1, 0, 1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    Chemical row = mol(rows[i]);
    EXPECT_EQ(expected[i], m->molmatch(row, false)) << i;
  }
  Chemical empty;
  EXPECT_EQ(0, m->molmatch(empty, false));
  delete m;
  // Rows of one shape that differ in charge follow each other.
  m = compiled("C[N+]", "");
  const char* charged[] = {"C[NH3+]", "CN", "C[NH3+]", "CN", "CN"};
  int hit[] = {1, 0, 1, 0, 0};
  for (int i = 0; i < 5; ++i) {
    Chemical row = mol(charged[i]);
    EXPECT_EQ(hit[i], m->molmatch(row, false)) << charged[i];
  }
  delete m;
}

TEST(SearchPattern, DistanceBondQueries) {
  // One pattern with a distance bond is a 2D pharmacophore query.
  multi_match_data_t* m = compiled("N~~(3-5)O", "");
  EXPECT_EQ(1, m->ph4_2d);
  Chemical near = mol("NCCO"), far = mol("NCCCCCCCO");
  EXPECT_EQ(1, m->molmatch(near, false));
  EXPECT_EQ(0, m->molmatch(far, false));
  delete m;
  // Two patterns are always substructure patterns.
  m = compiled("N~~(3-5)O||S", "");
  EXPECT_EQ(0, m->ph4_2d);
  EXPECT_EQ(2, m->items.size());
  delete m;
}

TEST(SearchPattern, KeyScreening) {
  multi_match_data_t m;
  ASSERT_TRUE(m.fromPattern(KivString("C||N"), KivString("smarts"), nullptr));
  m.init_keys();
  ASSERT_EQ(2, m.items.size());
  struct Case {
    const char* row;
    int expected;
  } cases[] = {{"CO", 1}, {"N", 1}, {"S", 0}, {"CCN", 1}, {"O=S=O", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, m.fpmatch(rowKey(c.row).data())) << c.row;
  // A row whose key equals a pattern key set is at distance 0.
  std::vector<uint32_t> own(m.items[1]->keys, m.items[1]->keys + kMmKeyWords);
  EXPECT_EQ(0.0, m.fpdist(own.data()));
  EXPECT_GT(m.fpdist(rowKey("S").data()), 0.0);
  // Reverse mode: the row's bits must lie in the pattern's.
  m.reverse = 1;
  EXPECT_EQ(1, m.fpmatch(own.data()));
  EXPECT_EQ(0, m.fpmatch(rowKey("CCCCN").data()));
}

int bitCount(const uint32_t* words) {
  int n = 0;
  for (int w = 0; w < kMmKeyWords; ++w) n += __builtin_popcount(words[w]);
  return n;
}

TEST(SearchPattern, KeysByMode) {
  struct Case {
    const char* mode;
    const char* pattern;
    int sets;
    bool bits;  // the set has bits
  } cases[] = {
      {"sss", "c1ccccc1O", 1, true},   {"sim", "c1ccccc1O", 1, true},
      {"triplett", "OCCCN", 1, true},  {"sss", "C||N||O", 1, true},
      {"sss", "N~~(3-5)O", 1, true},   {"3d", "C", 1, false},
  };
  for (const Case& c : cases) {
    multi_match_data_t m;
    ASSERT_TRUE(m.setupFpmatchOptions(KivString(c.mode)));
    ASSERT_TRUE(m.fromPattern(KivString(c.pattern), KivString("smarts"), nullptr)) << c.pattern;
    m.init_keys();
    ASSERT_EQ(m.patterns.size(), m.items.size()) << c.pattern;
    for (int i = 0; i < m.items.size(); ++i) {
      EXPECT_EQ(c.sets, m.items[i]->nKeys) << c.mode << " " << c.pattern;
      EXPECT_EQ(c.bits, bitCount(m.items[i]->keys) > 0) << c.mode << " " << c.pattern;
    }
    // Keys are made once: a second preparation adds nothing.
    m.init_keys();
    m.init_match();
    EXPECT_EQ(m.patterns.size(), m.items.size());
  }
  // The sss and sim maps give different keys.
  multi_match_data_t a, b;
  a.fromPattern(KivString("c1ccccc1O"), KivString("smarts"), nullptr);
  b.setupFpmatchOptions(KivString("sim"));
  b.fromPattern(KivString("c1ccccc1O"), KivString("smarts"), nullptr);
  a.init_keys();
  b.init_keys();
  EXPECT_NE(0, std::memcmp(a.items[0]->keys, b.items[0]->keys, kMmKeyBytes));
}

TEST(SearchPattern, AtomListsGiveOneKeySetPerCombination) {
  multi_match_data_t m;
  ASSERT_TRUE(m.fromPattern(KivString("[N,O]C[S,Cl]"), KivString("smarts"), nullptr));
  m.init_keys();
  ASSERT_EQ(1, m.items.size());
  EXPECT_EQ(m.patterns[0]->num_keys(), m.items[0]->nKeys);
  EXPECT_GT(m.items[0]->nKeys, 1);
  EXPECT_EQ(1, m.fpmatch(rowKey("OCCl").data()));
  EXPECT_EQ(1, m.fpmatch(rowKey("NCS").data()));
}

TEST(SearchPattern, EmptyAndMissingKeys) {
  multi_match_data_t m;
  std::vector<uint32_t> row = rowKey("CCO");
  EXPECT_EQ(0, m.fpmatch(row.data())) << "no items";
  EXPECT_EQ(1.0, m.fpdist(row.data()));
  // A key set without bits passes every row.
  multi_match_data_item* it = new multi_match_data_item;
  it->keys = static_cast<uint32_t*>(std::calloc(kMmKeyWords, 4));
  it->nKeys = 1;
  m.items.append(it);
  EXPECT_EQ(1, m.fpmatch(row.data()));
  EXPECT_EQ(1, m.fpmatch(rowKey("S").data()));
}

TEST(SearchPattern, StoredKeyBytes) {
  unsigned char bytes[kMmKeyBytes + 1] = {};
  bytes[0] = 0x01;
  bytes[7] = 0x80;
  uint32_t words[kMmKeyWords];
  EXPECT_EQ(0, mm_stored_key(bytes, kMmKeyBytes - 1, words));
  EXPECT_EQ(0, mm_stored_key(bytes, kMmKeyBytes + 1, words));
  EXPECT_EQ(0, mm_stored_key(nullptr, kMmKeyBytes, words));
  ASSERT_EQ(1, mm_stored_key(bytes, kMmKeyBytes, words));
  EXPECT_EQ(1u, words[0]);
  EXPECT_EQ(0x80000000u, words[1]);
}

TEST(SearchPattern, PharmacophoreFragments) {
  multi_match_data_t m;
  ASSERT_TRUE(m.fromPattern(KivString("CCO"), KivString("smarts"), nullptr));
  EXPECT_FALSE(m.preparePh4(false)) << "one fragment";
  EXPECT_EQ(1, m.patterns.size());
  EXPECT_TRUE(m.preparePh4(true));
  EXPECT_EQ(0, m.patterns.size());
  m.init_match();
  EXPECT_EQ(0, m.items.size());
  // A pattern of two fragments moves into the pharmacophore state unforced.
  multi_match_data_t two;
  ASSERT_TRUE(two.fromPattern(KivString("CC(=O)O.NC"), KivString("smarts"), nullptr));
  EXPECT_TRUE(two.preparePh4(false));
  EXPECT_EQ(0, two.patterns.size());
  EXPECT_EQ(2, two.ph4->fragments.size());
  // Two patterns are no pharmacophore query.
  multi_match_data_t alt;
  ASSERT_TRUE(alt.fromPattern(KivString("C.N||O.S"), KivString("smarts"), nullptr));
  EXPECT_FALSE(alt.preparePh4(false));
  EXPECT_EQ(2, alt.patterns.size());
}

// A table query over 100 ChEMBL rows of rdkit-data: the rows each pattern
// finds (counts of the peer's substructure search, except where the peer
// takes rings with an exocyclic C=O or C=N as aromatic: 4-quinolones and
// the like, rows 34, 38, 56 and 100, give pyridine 23 and aniline 29
// there), and key screening before the match never drops a row the match
// finds.
TEST(SearchPattern, ChemblRows) {
  const char* path =
      "/usr/share/RDKit/Contrib/NIBRSubstructureFilters/examples/"
      "chembl24_structs_randomtestSample_100.csv";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path << " missing: install the Debian package rdkit-data";
  std::string line;
  std::getline(in, line);
  std::vector<std::string> smiles;
  while (std::getline(in, line)) {
    size_t a = line.find(','), b = line.find(',', a + 1);
    ASSERT_NE(std::string::npos, b) << line;
    smiles.push_back(line.substr(a + 1, b - a - 1));
  }
  ASSERT_EQ(100u, smiles.size());
  struct Case {
    const char* pattern;
    int rows;
  } cases[] = {{"C(=O)[OH]||S(=O)(=O)N", 16}, {"c1ccncc1", 20},          {"[Cl,Br]", 26},
               {"C(=O)N", 54},                {"Nc1ccccc1", 31},         {"c1ccccc1||C1CCCCC1", 89}};
  for (const Case& c : cases) {
    multi_match_data_t* m = compiled(c.pattern, "");
    multi_match_data_t keys;
    ASSERT_TRUE(keys.fromPattern(KivString(c.pattern), KivString("smarts"), nullptr));
    keys.init_keys();
    int found = 0, screenedOut = 0;
    for (const std::string& s : smiles) {
      Chemical row = mol(s.c_str());
      if (!m->molmatch(row, false)) continue;
      ++found;
      screenedOut += !keys.fpmatch(rowKey(s.c_str()).data());
    }
    EXPECT_EQ(c.rows, found) << c.pattern;
    EXPECT_EQ(0, screenedOut) << c.pattern;
    delete m;
  }
}

// Patterns of fused, bridged and spiro rings find the rows the plain match
// finds: the cycle count screen of such patterns drops no hit, and rows it
// leaves out (rings apart, too few shared atoms) are no hits either.
TEST(SearchPattern, RingSystemPatternsFindWhatThePlainMatchFinds) {
  const char* path = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path << " missing: install the Debian package rdkit-data";
  std::vector<std::string> rows = {
      "c1ccc2ccccc2c1",          "c1ccc(cc1)-c1ccccc1",  "c1ccc2c(c1)ccc1ccccc12", "c1ccc2cc3ccccc3cc2c1",
      "C1CC2CCC1C2",             "C1CC2CC1C=C2",         "C12CC3CC(C1)CC(C3)C2",   "C1CCC2(CC1)CCCC2",
      "C1CC11CCCC1",             "C12C3C4C1C5C2C3C45",   "c1ccc2c(c1)[nH]c1ccccc12", "C1CCCCCCCCCCC1",
      "c1ccc(cc1)C1CCCCC1",      "c1cc2ccc3cccc4ccc(c1)c2c34", "C1=CC2=CC=CC=CC2=C1",
  };
  std::string line;
  for (int i = 0; i < 1500 && std::getline(in, line); ++i) rows.push_back(line.substr(0, line.find_first_of(" \t")));
  const char* patterns[] = {"c1ccc2ccccc2c1",   "C1CC2CCC1C2",  "C12CC3CC(C1)CC(C3)C2", "C1CCC2(CC1)CCCC2",
                            "c1ccc2c(c1)[nH]c1ccccc12", "[#6]1~[#6]~[#6]2~[#6]~[#6]~[#6]~1~[#6]~2",
                            "*1***2****2*1",       "c1ccc2ccccc2c1||C1CC2CCC1C2"};
  // Each row read once; every match takes a copy of its own, as a row
  // read afresh.
  std::vector<Chemical> read;
  for (const std::string& r : rows) read.push_back(mol(r.c_str()));
  for (const char* p : patterns) {
    multi_match_data_t* m = compiled(p, "");
    Chemical pattern = mol(p == std::string("c1ccc2ccccc2c1||C1CC2CCC1C2") ? "c1ccc2ccccc2c1" : p);
    Chemical second = mol("C1CC2CCC1C2");
    int found = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      const std::string& r = rows[k];
      Chemical row = read[k].makeCopy(), plain = read[k].makeCopy();
      int expected = plain->match(0, pattern.data(), 2, nullptr, nullptr) ? 1 : 0;
      if (p == std::string("c1ccc2ccccc2c1||C1CC2CCC1C2") && !expected)
        expected = plain->match(0, second.data(), 2, nullptr, nullptr) ? 1 : 0;
      EXPECT_EQ(expected, m->molmatch(row, false) ? 1 : 0) << p << " in " << r;
      found += expected;
    }
    EXPECT_GT(found, 0) << p;
    delete m;
  }
}

// The cycle screen of a stored row, from its packet's bond records alone,
// turns away rows of fused, bridged and spiro patterns that molmatch
// answers 0 for, and only those; patterns that molmatch does not screen by
// cycles (one alternative without fused rings, reverse mode) are never
// screened.
TEST(SearchPattern, PacketCycleScreenTurnsAwayNoHit) {
  const char* path = "/usr/share/RDKit/Data/NCI/first_5K.smi";
  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << path << " missing: install the Debian package rdkit-data";
  std::vector<std::string> rows = {"c1ccc2ccccc2c1", "c1ccc(cc1)-c1ccccc1", "C1CC2CCC1C2", "C1CCC2(CC1)CCCC2",
                                   "C12CC3CC(C1)CC(C3)C2", "c1ccc2c(c1)[nH]c1ccccc12"};
  std::string line;
  for (int i = 0; i < 1500 && std::getline(in, line); ++i) rows.push_back(line.substr(0, line.find_first_of(" \t")));
  struct Case {
    const char* pattern;
    const char* options;
    bool screens;
  } cases[] = {
      {"c1ccc2ccccc2c1", "", true},
      {"C1CC2CCC1C2", "", true},
      {"C1CCC2(CC1)CCCC2", "", true},
      {"c1ccc2ccccc2c1||C12CC3CC(C1)CC(C3)C2", "", true},
      {"c1ccc2ccccc2c1||c1ccncc1", "", false},
      {"c1ccccc1", "", false},
      {"c1ccc2ccccc2c1", "rev", false},
  };
  // The rows' packets and their graphs, the same for every case.
  std::vector<KivString> packets;
  std::vector<PacketGraph> graphs(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    packets.push_back(mol(rows[k].c_str()).asBinString(false));
    ASSERT_TRUE(readPacketGraph(packets[k].data(), packets[k].length(), graphs[k])) << rows[k];
  }
  for (const Case& c : cases) {
    multi_match_data_t* m = compiled(c.pattern, c.options);
    EXPECT_EQ(m->screensCycles(), c.screens) << c.pattern;
    int excluded = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
      const std::string& r = rows[k];
      const KivString& packet = packets[k];
      const PacketGraph& graph = graphs[k];
      if (!m->cyclesExclude(graph)) continue;
      ++excluded;
      Chemical stored;
      ASSERT_GT(stored.from_bin_packet(packet.data(), packet.length(), 0, 0), 0) << r;
      EXPECT_EQ(m->molmatch(stored, false), 0) << c.pattern << " in " << r;
    }
    if (c.screens)
      EXPECT_GT(excluded, 100) << c.pattern;
    else
      EXPECT_EQ(excluded, 0) << c.pattern;
    delete m;
  }
}

}  // namespace searchpattern_test
