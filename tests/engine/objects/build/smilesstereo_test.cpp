// Tests of the stereo of objects built from SMILES, judged from the
// result: the built coordinates against the table of stereo molecules made
// with the comparison peer (tests/data/smiles/stereo_builds.tsv, written
// by tools/chem/gen_stereo_builds.py: centres and double bonds of written
// forms, ChEMBL and NCI molecules), signed volumes and cis/trans computed
// here; the SMILES the object writers (String(... smiles), Smiles(...))
// and the chemical writer give of stereo and charged molecules, read back
// by the peer (python3-rdkit through tools/chem/peer_smiles.py) against
// the committed tables.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/cmwords.h"  // KF_simple
#include "engine/util/random.h"           // gasdev, seedRandom
#include "tests/engine/objects/commands/buildfixture.h"
#include "tests/sourcedir.h"

namespace smilesstereo_test {

// One row of a table: its tab-separated fields.
std::vector<std::vector<std::string>> readTable(const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(testsource::sourceDir() + "/tests/data/smiles/" + file);
  EXPECT_TRUE(in.good()) << file << " is missing";
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

// The space-separated items of a field, none for "-".
std::vector<std::string> items(const std::string& field) {
  std::vector<std::string> out;
  std::istringstream f(field == "-" ? "" : field);
  for (std::string item; f >> item;) out.push_back(item);
  return out;
}

std::vector<int> numbers(const std::string& list) {
  std::vector<int> out;
  std::istringstream f(list);
  for (std::string n; std::getline(f, n, ',');) out.push_back(std::stoi(n));
  return out;
}

struct P {
  double x, y, z;
};
P at(const S_AT* a) { return {a->x, a->y, a->z}; }
P minus(P a, P b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(P a, P b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P cross(P a, P b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// "+" or "-": the sign of (a-c).((b-c)x(d-c)).
char volumeSign(P c, P a, P b, P d) { return dot(minus(a, c), cross(minus(b, c), minus(d, c))) > 0 ? '+' : '-'; }

// 't' or 'c': a on x and b on y on opposite sides of x=y, or the same.
char sides(P x, P y, P a, P b) {
  const P d = minus(y, x);
  P u = minus(a, x), w = minus(b, y);
  const double fu = dot(u, d) / dot(d, d), fw = dot(w, d) / dot(d, d);
  u = {u.x - fu * d.x, u.y - fu * d.y, u.z - fu * d.z};
  w = {w.x - fw * d.x, w.y - fw * d.y, w.z - fw * d.z};
  return dot(u, w) < 0 ? 't' : 'c';
}

// Whether the hydrogen of centre c lies on the side of its other
// neighbours (the pyramid inverted): every reader counting the hydrogen
// then reads the mirror centre.
bool hydrogenFolded(const S_AT* c) {
  const S_AT* h = nullptr;
  P heavy{0, 0, 0};
  for (S_AT** n = c->nb; n && *n; n++) {
    if ((*n)->name[0] == 'h') {
      h = *n;
      continue;
    }
    const P d = minus(at(*n), at(c));
    const double l = std::sqrt(dot(d, d));
    heavy = {heavy.x + d.x / l, heavy.y + d.y / l, heavy.z + d.z / l};
  }
  return h && dot(minus(at(h), at(c)), heavy) > 0;
}

// What the peer reads in each text: HEAVY CHARGE RINGS CANONICAL
// RESONANCE, or "none".
std::vector<std::vector<std::string>> peerRead(const std::string& home, const std::vector<std::string>& texts) {
  std::string input;
  for (const std::string& s : texts) input += (s.empty() ? "-" : s) + "\n";
  testshell::writeFile(home + "/in.smi", input);
  EXPECT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 is missing: install python3";
  std::string errors;
  const std::string text = testshell::runIn(
      home, "/usr/bin/python3 '" + testsource::sourceDir() + "/tools/chem/peer_smiles.py' < in.smi", &errors);
  EXPECT_EQ("", errors) << "install python3-rdkit";
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out.push_back(items(line));
  EXPECT_EQ(out.size(), texts.size());
  out.resize(texts.size());
  return out;
}

class SmilesStereoTest : public buildfixture::BuildScriptTest {
protected:
  void SetUp() override {
    BuildScriptTest::SetUp();
    if (HasFatalFailure()) return;
    setLogical("l_info", 0);
    setLogical("l_warn", 0);
    setLogical("l_confirm", 0);
    gasdev();
    seedRandom(20270101);
  }
  static S_OB* object(const char* name) {
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      if (!std::strcmp(ob->name, name)) return ob;
    return nullptr;
  }
  // The heavy atoms of the object in the order of its text.
  static std::vector<S_AT*> heavy(const S_OB* ob) {
    std::vector<S_AT*> out;
    const S_RE* re = ob->firstMol->firstRes;
    for (S_AT* a = re->firstAtom; a && a->re == re; a = a->next)
      if (std::strncmp(a->name, "vt", 2) && a->name[0] != 'h') out.push_back(a);
    return out;
  }
  S_OB* build(const std::string& smiles) {
    run(("build smiles \"" + smiles + "\" name=\"st\"\n").c_str());
    return object("st");
  }
  // The printed text of one expression, up to its first blank.
  std::string text(const std::string& expression) {
    run(("print " + expression + "\n").c_str());
    return printed.substr(0, printed.find_first_of(" \n"));
  }
  // What one molecule of stereo_builds.tsv gives when built: the heavy
  // atoms in the order of its text, whether the hydrogen of each lies
  // among its other neighbours, and the texts of the two object writers.
  struct Built {
    bool built = false;
    std::string reported;  // of the build, when it made no object
    std::vector<P> heavy;
    std::vector<bool> folded;
    std::string string, smiles;
  };
  // Every molecule of the table built once per program, in the table's
  // order from the random seed the fixture sets, for the tests that judge the built
  // coordinates and the written texts. The building stops at the first
  // molecule that makes no object. A CTest shard runs whole suites, so
  // both tests find the table built.
  const std::vector<Built>& stereoBuilds() {
    static std::vector<Built> all;
    static bool made = false;
    if (made) return all;
    made = true;
    for (const auto& row : readTable("stereo_builds.tsv")) {
      all.emplace_back();
      Built& b = all.back();
      S_OB* ob = row.size() > 1 ? build(row[1]) : nullptr;
      if (!ob) {
        b.reported = reported;
        break;
      }
      b.built = true;
      for (const S_AT* a : heavy(ob)) {
        b.heavy.push_back(at(a));
        b.folded.push_back(hydrogenFolded(a));
      }
      b.string = text("String(a_st. smiles)");
      b.smiles = text("Smiles(a_st.)");
      dtObject(ob, KF_simple);
    }
    return all;
  }
};

// Every centre and double bond of the table comes out of build smiles as
// the peer has it, read from the coordinates; no hydrogen of a centre is
// left among its other neighbours (a mend once carried the heavy atoms of
// a ring centre through and left its hydrogen behind).
TEST_F(SmilesStereoTest, CoordinatesGiveTheStereoOfTheText) {
  const auto rows = readTable("stereo_builds.tsv");
  ASSERT_GT(rows.size(), 300u);
  const std::vector<Built>& builds = stereoBuilds();
  int centres = 0, bonds = 0, wrongCentres = 0, wrongBonds = 0;
  for (size_t k = 0; k < rows.size(); k++) {
    const auto& row = rows[k];
    ASSERT_EQ(row.size(), 5u) << row[0];
    ASSERT_LT(k, builds.size()) << row[1];
    ASSERT_TRUE(builds[k].built) << row[1] << ": " << builds[k].reported;
    const std::vector<P>& atoms = builds[k].heavy;
    for (const std::string& c : items(row[3])) {
      const size_t colon = c.find(':'), last = c.rfind(':');
      const int i = std::stoi(c.substr(0, colon));
      const std::vector<int> n = numbers(c.substr(colon + 1, last - colon - 1));
      ASSERT_EQ(n.size(), 3u) << c;
      ASSERT_LT(static_cast<size_t>(std::max({i, n[0], n[1], n[2]})), atoms.size()) << row[1];
      centres++;
      const char s = volumeSign(atoms[static_cast<size_t>(i)], atoms[static_cast<size_t>(n[0])],
                                atoms[static_cast<size_t>(n[1])], atoms[static_cast<size_t>(n[2])]);
      if (s != c[last + 1]) {
        wrongCentres++;
        ADD_FAILURE() << row[0] << " " << row[1] << ": centre " << i << " built " << s;
      }
      if (builds[k].folded[static_cast<size_t>(i)]) {
        wrongCentres++;
        ADD_FAILURE() << row[0] << " " << row[1] << ": the hydrogen of centre " << i << " lies among its neighbours";
      }
    }
    for (const std::string& b : items(row[4])) {
      const size_t colon = b.find(':');
      const std::vector<int> n = numbers(b.substr(0, colon));
      ASSERT_EQ(n.size(), 4u) << b;
      bonds++;
      const char s = sides(atoms[static_cast<size_t>(n[0])], atoms[static_cast<size_t>(n[1])],
                           atoms[static_cast<size_t>(n[2])], atoms[static_cast<size_t>(n[3])]);
      if (s != b[colon + 1]) {
        wrongBonds++;
        ADD_FAILURE() << row[0] << " " << row[1] << ": double bond " << n[0] << "=" << n[1] << " built " << s;
      }
    }
  }
  std::printf("stereo builds: %zu molecules, %d centres (%d wrong), %d double bonds (%d wrong)\n", rows.size(),
              centres, wrongCentres, bonds, wrongBonds);
}

// What the coordinates of a built object tell Smiles(...) beyond the
// centres of four ranked neighbours, read back by the peer to the text's
// canonical SMILES; whether the text gets centre marks and double-bond
// marks at all.
TEST_F(SmilesStereoTest, CoordinatesTellCentresOfTiedRanksAndRingBonds) {
  struct Case {
    const char* text;
    bool centres, bonds;
  };
  const Case cases[] = {
      // Ring atoms of like ring neighbours are centres in pairs: cis and
      // trans, a ring fusion, the two sides of a spiro atom (itself none).
      {"C[C@H]1CC[C@@H](C)CC1", true, false},
      {"C[C@H]1CC[C@H](C)CC1", true, false},
      {"C[C@@H]1CC[C@H]2CCCC[C@@H]2C1", true, false},
      {"C[C@H]1CC[C@@]2(CC1)CC[C@H](C)CC2", true, false},
      // Alone, or against a carbon of two like methyls, or three like
      // bridges, no such atom is one.
      {"CC1CCCCC1", false, false},
      {"CC1(C)CCC(C)CC1", false, false},
      {"C1CC2CCC1CC2", false, false},
      // Phosphines and sulfonium ions; phosphates whose two end oxygens
      // share a charge or a hydrogen are none.
      {"C[P@](CC)c1ccccc1", true, false},
      {"C[S@+](CC)c1ccccc1", true, false},
      {"CCOP(=O)([O-])OC", false, false},
      {"CCOP(=O)(O)OC", false, false},
      // A ring of eight holds a double bond's configuration, one of seven
      // none.
      {"C1=C\\CCCCCC/1", false, true},
      {"C1=CCCCCC1", false, false},
  };
  std::vector<std::string> texts, written;
  for (const Case& k : cases) {
    S_OB* ob = build(k.text);
    ASSERT_NE(ob, nullptr) << k.text << ": " << reported;
    texts.push_back(k.text);
    written.push_back(text("Smiles(a_st.)"));
    dtObject(ob, KF_simple);
  }
  // One run of the peer reads the texts and what was written of them.
  std::vector<std::string> both = texts;
  both.insert(both.end(), written.begin(), written.end());
  const auto read = peerRead(home, both);
  const std::vector<std::vector<std::string>> asked(read.begin(), read.begin() + static_cast<long>(texts.size())),
      back(read.begin() + static_cast<long>(texts.size()), read.end());
  for (size_t i = 0; i < texts.size(); i++) {
    const Case& k = cases[i];
    ASSERT_GE(asked[i].size(), 4u) << k.text;
    ASSERT_GE(back[i].size(), 4u) << k.text << " written " << written[i];
    EXPECT_EQ(back[i][3], asked[i][3]) << k.text << " written " << written[i];
    EXPECT_EQ(written[i].find('@') != std::string::npos, k.centres) << k.text << " written " << written[i];
    EXPECT_EQ(written[i].find_first_of("/\\") != std::string::npos, k.bonds) << k.text << " written " << written[i];
  }
}

// Texts the writers do not give right yet, by the molecule and the writer
// (0 String of the object, 1 Smiles of the object, 2 Smiles of the
// chemical), with the reason (none now: the shared charges of objects and
// the azolates' Kekule forms are written in whole-charge forms).
const std::map<std::pair<std::string, int>, const char*> kChargedMisses = {};

// The charged molecules: every writer gives a text the peer reads with the
// same heavy atoms, net charge and hydrogens (the resonance key holds the
// hydrogen counts and charges of one valence-bond form).
TEST_F(SmilesStereoTest, ChargedMoleculesAreWrittenReadably) {
  const auto rows = readTable("charged_writers.tsv");
  ASSERT_GT(rows.size(), 80u);
  std::vector<std::string> written;
  std::vector<std::string> what;
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 5u) << row[0];
    S_OB* ob = build(row[1]);
    ASSERT_NE(ob, nullptr) << row[1] << ": " << reported;
    written.push_back(text("String(a_st. smiles)"));
    what.push_back("String of the object");
    written.push_back(text("Smiles(a_st.)"));
    what.push_back("Smiles of the object");
    dtObject(ob, KF_simple);
    written.push_back(text("Smiles(Chemical(\"" + row[1] + "\"))"));
    what.push_back("Smiles of the chemical");
  }
  const auto back = peerRead(home, written);
  int misses = 0;
  for (size_t k = 0; k < written.size(); k++) {
    const auto& row = rows[k / 3];
    auto known = kChargedMisses.find({row[1], static_cast<int>(k % 3)});
    if (known != kChargedMisses.end()) {
      misses++;
      EXPECT_TRUE(back[k].size() < 5u || back[k][1] != row[3] || back[k][4] != row[4])
          << what[k] << " of " << row[1] << " now read right; no longer: " << known->second;
      continue;
    }
    ASSERT_GE(back[k].size(), 5u) << what[k] << " of " << row[1] << ": the peer cannot read " << written[k];
    EXPECT_EQ(back[k][0], row[2]) << what[k] << " of " << row[1] << ": " << written[k];
    EXPECT_EQ(back[k][1], row[3]) << what[k] << " of " << row[1] << ": " << written[k];
    EXPECT_EQ(back[k][4], row[4]) << what[k] << " of " << row[1] << ": " << written[k];
  }
  std::printf("charged writers: %zu molecules, %zu texts, %d known misses\n", rows.size(), written.size(), misses);
}

// The written SMILES of each built object read back in the peer to the
// text's canonical isomeric SMILES. Smiles(...) reads the stereo from the
// coordinates again: kSmilesMisses names the molecules whose stereo it
// does not perceive yet, with the reason (none now: sulfur and phosphorus
// centres, ring fusions, paired ring centres and the double bonds of large
// rings are read from the coordinates too).
const std::map<std::string, const char*> kSmilesMisses = {};

TEST_F(SmilesStereoTest, WrittenSmilesReadBackToTheText) {
  const auto rows = readTable("stereo_builds.tsv");
  const std::vector<Built>& builds = stereoBuilds();
  std::vector<std::string> strings, smiles;
  for (size_t k = 0; k < rows.size(); k++) {
    ASSERT_LT(k, builds.size()) << rows[k][1];
    ASSERT_TRUE(builds[k].built) << rows[k][1] << ": " << builds[k].reported;
    strings.push_back(builds[k].string);
    smiles.push_back(builds[k].smiles);
  }
  // One run of the peer reads both writers' texts.
  std::vector<std::string> both = strings;
  both.insert(both.end(), smiles.begin(), smiles.end());
  const auto back = peerRead(home, both);
  const std::vector<std::vector<std::string>> backStrings(back.begin(), back.begin() + static_cast<long>(strings.size())),
      backSmiles(back.begin() + static_cast<long>(strings.size()), back.end());
  int misses = 0;
  for (size_t k = 0; k < rows.size(); k++) {
    const std::string& canonical = rows[k][2];
    ASSERT_GE(backStrings[k].size(), 4u) << rows[k][1] << " written " << strings[k];
    EXPECT_EQ(backStrings[k][3], canonical) << rows[k][1] << " written " << strings[k];
    ASSERT_GE(backSmiles[k].size(), 4u) << rows[k][1] << " written " << smiles[k];
    if (kSmilesMisses.count(rows[k][0])) {
      EXPECT_NE(backSmiles[k][3], canonical) << rows[k][0] << " now read right; no longer: "
                                             << kSmilesMisses.at(rows[k][0]);
      misses++;
    } else {
      EXPECT_EQ(backSmiles[k][3], canonical) << rows[k][0] << " " << rows[k][1] << " written " << smiles[k];
    }
  }
  std::printf("written stereo: %zu molecules, Smiles() misses %d known\n", rows.size(), misses);
}

}  // namespace smilesstereo_test
