// Tests of the built-in residue library: the residue-type reader over the
// real text, and the rules every entry keeps for the entry reader (line
// widths, parents, exit atoms, formal charges, the backbone of amino acids
// and deoxynucleotides, metal codes, torsion names).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/forcefield/energy/atomcodes.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/forcefield/energy/restypes.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"
#include "tests/removetree.h"

namespace builtin_residues_test {

// The names of the 201 entries, in order.
const char kNames[] =
    "acet nfo o c xnf fe fe2 li na k zn ca cu1 cu mg mn co cd hg au ag rb cs sr ba sc yt yt3 la ce pr nd pm "
    "sm eu eu3 gd tb dy er tm yb lu tit2 ti zr hf v nb ta cr mo w mn3 tc re rut3 os cob3 rh ir ir4 ni nic3 "
    "pd pt pt4 au3 al ga in tl ge sn pb as_ sb bi me6c me4c amm two ncc unk cube ccub squa arro vtre nvtr "
    "cvtr ala alab bala ch3 arg asn asp ash coo- cooh conh cmet nh2 cys cym gln glu glh pca gly his ile "
    "leu lys lyn met mse nter nh3+ phe pro prou prof ser thr trp tyr tym val hoh dod hydr oh ho hisz hip "
    "hie s_oh t_oh y_oh ra ra_ rg rg_ ru ru_ rc rc_ da dt dg dc da_ dt_ dg_ dc_ alax argx asnx aspx cysx "
    "glnx glux glyx hisx ilex leux lysx metx phex prox serx thrx trpx tyrx valx alas glys pros hpo4 po4 "
    "so4 nad bgal bglc bnag bman aman afuc cme csd cso kcx cir hyp ptr tys llp sep tpo";

// The split is on blanks only, so in kNames every continued literal must end with a space; without
// it the last name of one row and the first of the next would join into one word.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One "atre" line scanned as the entry reader does: the first ten
// characters skipped, then each field with its width after leading blanks.
struct AtomLine {
  // Text fields stay empty and numbers stay 0 when a line is too short to be taken apart; only the
  // field count is set then.
  std::string name, tname, aname, bname, qfm;
  int code = 0, parent = 0, group = 0, ttype = 0, atype = 0, btype = 0;
  double charge = 0, tor = 0, ang = 0, bond = 0;
  char tflag = 0, aflag = 0, bflag = 0;
  // How many fields the scan found: 17 without a formal charge, 18 with one.
  int fields = 0;
};

// A field ends at a blank or at its width, whichever comes first, and what is left of a longer
// token starts the next field: "phip+" read with widths 4 and 1 gives "phip" and "+". False means
// the line is used up.
bool field(const char*& p, int width, std::string* out) {
  while (*p == ' ') p++;
  if (!*p) return false;
  int n = 0;
  while (n < width && p[n] && p[n] != ' ') n++;
  out->assign(p, n);
  p += n;
  return true;
}

// The line must hold at least ten characters, because the scan starts at the tenth without looking
// at the length.
AtomLine scan(const std::string& line) {
  AtomLine a;
  const char* p = line.c_str() + 10;
  // In order: name, code, parent, charge, group; then name, flag, value and type for the torsion,
  // the angle and the bond; then the formal charge. The flags have width 1, so a value may follow
  // without a blank: ".-120.5" gives "." and "-120.5".
  const int widths[18] = {4, 3, 4, 7, 2, 4, 1, 9, 4, 4, 1, 8, 4, 4, 1, 6, 4, 4};
  std::string f[18];
  for (int k = 0; k < 18 && field(p, widths[k], &f[k]); k++) a.fields = k + 1;
  // Only the last field, the formal charge, may be missing. A shorter line keeps its defaults, and
  // the caller must look at the field count before it trusts the rest.
  if (a.fields < 17) return a;
  a.name = f[0];
  a.code = std::atoi(f[1].c_str());
  a.parent = std::atoi(f[2].c_str());
  a.charge = std::atof(f[3].c_str());
  a.group = std::atoi(f[4].c_str());
  a.tname = f[5];
  a.tflag = f[6][0];
  a.tor = std::atof(f[7].c_str());
  a.ttype = std::atoi(f[8].c_str());
  a.aname = f[9];
  a.aflag = f[10][0];
  a.ang = std::atof(f[11].c_str());
  a.atype = std::atoi(f[12].c_str());
  a.bname = f[13];
  a.bflag = f[14][0];
  a.bond = std::atof(f[15].c_str());
  a.btype = std::atoi(f[16].c_str());
  a.qfm = f[17];
  return a;
}

// Atom numbers in parent, exit and extra count from 1 in the order of the atre lines, while the
// vectors count from 0.
struct Entry {
  std::string name, letter, cls;
  double area = 0;
  std::vector<std::string> lines;  // atre lines
  std::vector<AtomLine> atoms;
  // 0 when the entry has no lwat line.
  int exit = 0;
  // One triple for each exbo line: the numbers of the two atoms, then the bond type.
  std::vector<std::vector<int>> extra;
  // Gives an empty name for 0 or a number past the end, so an entry without an exit atom fails a
  // name comparison instead of reading outside the vector.
  std::string find(int k) const { return k >= 1 && k <= static_cast<int>(atoms.size()) ? atoms[k - 1].name : ""; }
  // The pointer refers into this entry's own atoms, so it is valid only while the entry is alive
  // and its vector unchanged.
  const AtomLine* atom(const std::string& n) const {
    for (const AtomLine& a : atoms)
      if (a.name == n) return &a;
    return nullptr;
  }
};

// A nare line opens an entry and later lines belong to the newest one. Lines before the first
// nare, and those with other keywords, are passed over. The keywords are compared with their
// trailing blank.
std::vector<Entry> entriesOf(const char* text) {
  std::vector<Entry> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.compare(0, 5, "nare ")) {
      Entry e;
      std::istringstream w(line.substr(5));
      w >> e.name >> e.letter >> e.cls >> e.area;
      out.push_back(e);
    } else if (out.empty()) {
      continue;
    } else if (!line.compare(0, 5, "atre ")) {
      out.back().lines.push_back(line);
      out.back().atoms.push_back(scan(line));
    } else if (!line.compare(0, 5, "lwat ")) {
      out.back().exit = std::atoi(line.c_str() + 5);
    } else if (!line.compare(0, 5, "exbo ")) {
      std::istringstream w(line.substr(5));
      // A number that cannot be read stays 0, which the format test rejects as an atom number.
      std::vector<int> v(3, 0);
      w >> v[0] >> v[1] >> v[2];
      out.back().extra.push_back(v);
    }
  }
  return out;
}

// A formal-charge text in twelfths: "+2", "-1/2", "p5", "m5".
int twelfths(const std::string& q) {
  if (q.empty()) return 0;
  if (q[0] == 'p' || q[0] == 'm') return (q[0] == 'p' ? 1 : -1) * std::atoi(q.c_str() + 1);
  size_t slash = q.find('/');
  int n = std::atoi(q.c_str());
  // atoi stops at the slash, and multiplying before dividing keeps the fraction in whole numbers:
  // "-1/2" gives 12 * -1 / 2 = -6, "+2" gives 24.
  return slash == std::string::npos ? 12 * n : 12 * n / std::atoi(q.c_str() + slash + 1);
}

class BuiltinResiduesTest : public testshell::ShellOutputTest {};

TEST_F(BuiltinResiduesTest, ReaderCountsTheTypes) {
  int r = 0;
  std::string reported = testshell::errorsOf([&] { r = rd_rety(1, FF_SIMPLE); });
  reported += testshell::drain(err);
  ASSERT_EQ(r, 1) << reported;
  // The whole output is compared, so an additional warning fails the test as well.
  EXPECT_EQ(reported, " Info>  201 residue types read from built-in vekres\n");
  EXPECT_EQ(sh->nretys, 201);
  std::map<int, int> perClass;
  std::vector<std::string> names;
  const S_RETY* ala = nullptr;
  const S_RETY* gly = nullptr;
  // The walk ends at the first type of class 13; that type and those after it are not counted
  // here.
  for (const S_RETY* t = sh->retys; t && t->classIndex != 13; t = t->next) {
    perClass[t->classIndex]++;
    names.push_back(t->name);
    if (!std::strcmp(t->name, "ala")) ala = t;
    if (!std::strcmp(t->name, "gly")) gly = t;
  }
  EXPECT_EQ(names, words(kNames));
  // Amino 0, Hetatm 1, Nucl 2, Sugar 3, Nter 5, Cter 6, Radical 9, Metal 10, Water 11.
  const std::map<int, int> expected = {{0, 70}, {1, 15}, {2, 16}, {3, 6}, {5, 6}, {6, 5}, {9, 6}, {10, 75}, {11, 2}};
  EXPECT_EQ(perClass, expected);
  ASSERT_TRUE(ala && gly);
  EXPECT_EQ(ala->referenceArea, 124.0f);
  EXPECT_EQ(gly->referenceArea, 89.0f);
  EXPECT_EQ(ala->code, 'A');
}

// Rules of every entry that the entry reader and the builders rely on.
TEST_F(BuiltinResiduesTest, EveryEntryKeepsTheFormat) {
  // The atom codes must be loaded first, since the checks below look into sh->atomCodes; their
  // messages are then thrown away.
  ASSERT_EQ(rd_atcd(nullptr, 0), 1);
  testshell::drain(err);
  std::vector<Entry> entries = entriesOf(parText(PT_VEKRES));
  ASSERT_EQ(entries.size(), 201u);
  int atoms = 0;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    ASSERT_FALSE(e.atoms.empty());
    atoms += static_cast<int>(e.atoms.size());
    std::set<std::string> seen;
    for (size_t k = 0; k < e.atoms.size(); k++) {
      const AtomLine& a = e.atoms[k];
      SCOPED_TRACE(e.lines[k]);
      EXPECT_GE(e.lines[k].size(), 87u);
      // Fatal, because the remaining checks would otherwise judge default values.
      ASSERT_GE(a.fields, 17);
      EXPECT_TRUE(seen.insert(a.name).second) << "atom name twice";
      // k counts from 0, so an atom may hang only on an earlier one: the fourth line has k = 3 and
      // may name parents 1 to 3.
      EXPECT_TRUE(a.parent == 0 || a.parent == -1 || (a.parent >= 1 && a.parent <= static_cast<int>(k)));
      // The range is tested before the code is used as an index.
      EXPECT_TRUE(a.code >= 0 && a.code < VK_ATOM_CODES && sh->atomCodes[a.code].defined) << a.code;
      EXPECT_TRUE(a.tflag == '+' || a.tflag == '.' || a.tflag == 'V' || a.tflag == 'D' || a.tflag == 'L' ||
                  a.tflag == 'T');
      EXPECT_GT(a.bond, 0.0);
      EXPECT_TRUE(a.ang > 0.0 && a.ang <= 180.0);
      EXPECT_TRUE(a.tor >= -180.001 && a.tor <= 180.001);
      // The torsion name begins with the letter the reader needs for a phase angle.
      if (a.tname[0] == 'f') {
        EXPECT_EQ(a.tflag, '.');
      }
      if (!a.qfm.empty()) {
        EXPECT_NE(a.qfm.find_first_of("+-pm"), std::string::npos);
      }
    }
    EXPECT_EQ(e.atoms[0].parent, 0);
    if (e.exit) {
      EXPECT_LE(e.exit, static_cast<int>(e.atoms.size()));
    }
    for (const auto& x : e.extra) {
      EXPECT_TRUE(x[0] >= 1 && x[1] >= 1 && x[0] != x[1]);
      EXPECT_LE(x[1], static_cast<int>(e.atoms.size()));
    }
  }
  EXPECT_GT(atoms, 1700);
  EXPECT_LT(atoms, 2100);
}

TEST_F(BuiltinResiduesTest, BackbonesAndSpecialEntries) {
  ASSERT_EQ(rd_atcd(nullptr, 0), 1);
  testshell::drain(err);
  std::map<std::string, Entry> byName;
  // Entries are copied, so the references taken below outlive the parsed list. If a name came
  // twice, the later entry would replace the earlier.
  for (const Entry& e : entriesOf(parText(PT_VEKRES))) byName[e.name] = e;
  const char* standard[] = {"ala", "arg", "asn", "asp", "ash", "cys", "cym", "gln", "glu", "glh", "gly",
                            "his", "hie", "hip", "hisz", "ile", "leu", "lys", "lyn", "met", "mse", "phe",
                            "pro", "ser", "thr", "trp", "tyr", "tym", "val", "alax", "glyx", "prox", "valx",
                            "sep", "tpo", "ptr", "hyp"};
  for (const char* n : standard) {
    SCOPED_TRACE(n);
    const Entry& e = byName.at(n);
    // Needed before the access to the last but one atom: the size is unsigned, and subtracting 2
    // from less would wrap round.
    ASSERT_GE(e.atoms.size(), 4u);
    EXPECT_EQ(e.cls, "Amino");
    EXPECT_EQ(e.atoms.front().name, "n");
    EXPECT_EQ(e.atoms[e.atoms.size() - 2].name, "c");
    EXPECT_EQ(e.atoms.back().name, "o");
    EXPECT_EQ(e.find(e.exit), "c");
    // With ten atoms "o" is number 10 and its parent must be 9, the size less one.
    EXPECT_EQ(e.atoms.back().parent, static_cast<int>(e.atoms.size()) - 1);  // "o" hangs on "c"
    // Backbone torsions by the names the builders and commands look up.
    EXPECT_EQ(e.atom("n")->tname, "psi");
    EXPECT_EQ(e.atom("ca")->tname, "omg");
    EXPECT_EQ(e.atom("c")->tname, std::string(n) == "pro" || std::string(n) == "prox" || std::string(n) == "hyp"
                                      ? "phip"
                                      : "phi");
    // Not every residue has this atom; glycine has no beta carbon.
    if (e.atom("cb")) {
      EXPECT_EQ(e.atom("cb")->tname, "fcb");
    }
    if (e.atom("ha")) {
      EXPECT_EQ(e.atom("ha")->tname, "fha");
    }
  }
  // A side-chain torsion is named on the atom it places: xi1 is on cg, so in lysine, going on over
  // cd and ce, nz carries xi4.
  EXPECT_EQ(byName.at("leu").atom("cg")->tname, "xi1");
  EXPECT_EQ(byName.at("leu").atom("cd1")->tname, "xi2");
  EXPECT_EQ(byName.at("lys").atom("nz")->tname, "xi4");
  EXPECT_EQ(byName.at("ala").atom("n")->code, 211);
  EXPECT_EQ(byName.at("ala").atom("hn")->code, 11);
  EXPECT_EQ(byName.at("ala").atom("c")->code, 121);
  EXPECT_EQ(byName.at("ala").atom("o")->code, 81);
  EXPECT_EQ(byName.at("ala").atom("ca")->code, 113);
  EXPECT_EQ(byName.at("pro").extra.size(), 1u);  // the ring closes by an extra bond
  EXPECT_EQ(byName.at("alax").atom("cb")->code, 150);

  for (const char* n : {"da", "dt", "dg", "dc", "da_", "dt_", "dg_", "dc_"}) {
    SCOPED_TRACE(n);
    const Entry& e = byName.at(n);
    EXPECT_EQ(e.cls, "Nucl");
    EXPECT_EQ(e.atoms.front().name, "p");
    EXPECT_EQ(e.find(e.exit), "o3'");
    // The two free phosphate oxygens share one negative charge, half each.
    EXPECT_EQ(e.atom("o1p")->qfm, "-1/2");
    EXPECT_EQ(e.atom("o2p")->qfm, "-1/2");
    // The missing 2' oxygen is what makes the sugar a deoxyribose.
    EXPECT_EQ(e.atom("o2'"), nullptr);
  }
  // A syn base differs from the anti base by half a turn of its glycosidic torsion.
  double anti = byName.at("da").atom("c8")->tor, syn = byName.at("da_").atom("c8")->tor;
  // remainder folds the difference into -180 to 180, so full turns do not matter: 180.005 becomes
  // -179.995, whose absolute value is still within the tolerance.
  EXPECT_NEAR(std::fabs(std::remainder(anti - syn, 360.0)), 180.0, 0.01);

  const Entry& fe = byName.at("fe");
  ASSERT_EQ(fe.atoms.size(), 1u);
  EXPECT_EQ(fe.atoms[0].name, "Fe");
  EXPECT_EQ(fe.atoms[0].code, 281);
  EXPECT_DOUBLE_EQ(fe.atoms[0].charge, 2.0);
  EXPECT_EQ(fe.atoms[0].parent, 0);
  EXPECT_EQ(fe.atoms[0].qfm, "+2");
  EXPECT_EQ(fe.cls, "Metal");

  // Every metal entry is one ion on a metal code of its own element.
  int metals = 0;
  for (const auto& kv : byName) {
    const Entry& e = kv.second;
    if (e.cls != "Metal") continue;
    metals++;
    SCOPED_TRACE(e.name);
    ASSERT_EQ(e.atoms.size(), 1u);
    int code = e.atoms[0].code;
    // These two share one code outside the element ranges, so the symbol and charge checks are
    // skipped, though both are already in the count.
    if (e.name == "me6c" || e.name == "me4c") {
      EXPECT_EQ(code, 298);
      continue;
    }
    EXPECT_TRUE((code >= 281 && code <= 297) || (code >= 326 && code <= 399 && code != 333)) << code;
    std::string symbol = sh->atomCodes[code].name;
    // The second character belongs to the symbol only if it is a lower-case letter: a name
    // starting "Fe" gives "fe", one starting "K+" gives "k".
    if (symbol.size() > 1 && symbol[1] >= 'a' && symbol[1] <= 'z') symbol = symbol.substr(0, 2);
    else symbol = symbol.substr(0, 1);
    for (char& ch : symbol) ch = static_cast<char>(std::tolower(ch));
    // Only the start of the entry name is compared, so "fe2" matches the symbol "fe".
    EXPECT_EQ(e.name.compare(0, symbol.size(), symbol), 0) << sh->atomCodes[code].name;
    EXPECT_FALSE(e.atoms[0].qfm.empty());
    // Both sides are in twelfths: a charge of 2.0 and the text "+2" both give 24.
    EXPECT_NEAR(e.atoms[0].charge * 12, twelfths(e.atoms[0].qfm), 1e-6);
  }
  EXPECT_EQ(metals, 75);
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which shows up in the later comparison.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The generator writes the committed text again, byte for byte. Skipped
// where the generator's sources are not installed (status 77).
TEST(ResidueGenerator, RewritesTheCommittedText) {
  std::string root = testsource::sourceDir();
  // A writable array, because mkdtemp replaces the six X in place.
  char dir[] = "/tmp/gen_residues_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string cmd = "/usr/bin/python3 '" + root + "/tools/data/gen_residues.py' --out '" + dir + "' 2>/dev/null";
  int status = system(cmd.c_str());
  // The result is read before the folder is removed, and the removal comes before the skip and the
  // fatal check, so neither leaves the folder behind.
  std::string written = fileText(std::string(dir) + "/vekres.txt");
  EXPECT_TRUE(testfiles::removeTree(dir)) << dir;
  // 127 is the shell's status for a command it cannot find. The exit status has a meaning only
  // after a normal exit; a run ended by a signal goes on to the check below and fails.
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 127))
    GTEST_SKIP() << "sources of the generator not installed";
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(written == fileText(root + "/data/parameters/vekres.txt"));
  // The file on disk and the text built into the program are compared separately, so a program
  // built from an older file is noticed too.
  EXPECT_EQ(written, std::string(parText(PT_VEKRES)));
}

}  // namespace builtin_residues_test
