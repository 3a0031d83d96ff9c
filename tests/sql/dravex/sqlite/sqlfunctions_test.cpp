// Tests of the chemistry SQL functions on a connection of the SQLite
// back-end: the registration list, the decoders, the conversion and
// property functions against RDKit's answers, key screening and distances
// with their defaults, a crafted short key, substructure matching, and
// the 3D pharmacophore match of single rows and of conformer groups.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "sql/dravex/sqlite/sqlfunctions.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"
#include "tests/engine/testshell.h"
#include "tests/sql/dravex/sqlite/sqlitecopy.h"

namespace sqlfunctions_test {

// A key blob of the given bit count with the bits set.
std::string keyBlob(int bits, const std::vector<int>& set) {
  KivBitSet k(bits, 0);
  for (int b : set) k.setBit(b, true);
  KivString blob = variantToSqlBlob(KivVariant(k));
  return std::string(blob.c_str(), blob.length());
}

const char kCdk2[] = "/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf";

// The first n molfile records of an SD file (without their "$$$$").
std::vector<std::string> sdRecords(const std::string& text, size_t n) {
  std::vector<std::string> out;
  size_t start = 0;
  while (out.size() < n) {
    size_t end = text.find("$$$$", start);
    if (end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
    start = text.find('\n', end);
    if (start == std::string::npos) break;
    ++start;
  }
  return out;
}

const char kNci[] = "/usr/share/RDKit/Data/NCI/first_5K.smi";

// The queries of the NCI comparison. The engine's SMARTS reads "#"n as an
// aliphatic atom, RDKit as either: [#7;R] is compared with itself only
// (screened against unscreened), [N,n;R] with RDKit too.
const char* const kQueries[] = {"c1ccccc1",  "C(=O)O", "[N,n;R]",  "[OH]",         "c1ccncc1", "C=O",
                                "[Cl,Br,I]", "S",      "C1CCCCC1", "[N+](=O)[O-]", "[#7;R]"};

// Python's sqlite3 with RDKit writes the table nci (molid = line, smiles)
// of the lines RDKit reads, and beside it RDKit's answers: rd (weight,
// formula, ring count) and hits (query, count).
const char kRdkitScript[] = R"(import sqlite3, sys
from rdkit import Chem, RDLogger
from rdkit.Chem import Descriptors, rdMolDescriptors
RDLogger.DisableLog('rdApp.*')
db = sqlite3.connect(sys.argv[1])
db.execute('create table nci (molid integer primary key autoincrement, smiles, mol blob)')
db.execute('create table rd (molid integer primary key, wt real, formula text, rings integer)')
db.execute('create table hits (query text, n integer)')
db.execute('create table rnd (molid integer, smiles text)')
qs = [Chem.MolFromSmarts(q) for q in sys.argv[2:]]
n = [0] * len(qs)
for i, line in enumerate(open(')"
                            "/usr/share/RDKit/Data/NCI/first_5K.smi"
                            R"('), 1):
    w = line.split()
    m = Chem.MolFromSmiles(w[0]) if w else None
    if m is None: continue
    db.execute('insert into nci (molid, smiles) values (?, ?)', (i, w[0]))
    db.execute('insert into rd values (?, ?, ?, ?)', (i, Descriptors.MolWt(m), rdMolDescriptors.CalcMolFormula(m), m.GetRingInfo().NumRings()))
    if i <= 61:
        for s in range(3): db.execute('insert into rnd values (?, ?)', (i, Chem.MolToSmiles(m, doRandom=True)))
    for k, q in enumerate(qs):
        if m.HasSubstructMatch(q): n[k] += 1
for k, q in enumerate(sys.argv[2:]): db.execute('insert into hits values (?, ?)', (q, n[k]))
db.commit()
)";

// Element counts of a formula ("C7 H6 O2.H2 O" or "C7H6O2+"), fragments summed.
std::map<std::string, int> elementCounts(const std::string& f) {
  std::map<std::string, int> out;
  size_t i = 0;
  while (i < f.size()) {
    if (!std::isupper(static_cast<unsigned char>(f[i]))) {
      ++i;
      continue;
    }
    std::string e(1, f[i++]);
    while (i < f.size() && std::islower(static_cast<unsigned char>(f[i]))) e += f[i++];
    int n = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) n = 10 * n + (f[i++] - '0');
    out[e] += n ? n : 1;
  }
  return out;
}

class SqlFunctionsTest : public sqlitecopy::OpenCopyTest {
protected:
  void SetUp() override {
    SqliteCopyTest::SetUp();
    if (HasFatalFailure()) return;
    openCopy(true, false);
  }
  // Every row of the statement, cells joined by "|": NULL as "null",
  // blobs as "blob<n>", reals with 6 significant digits; a failure as
  // "error: <message>". Blobs bound as ?1, ?2 ... in order.
  std::vector<std::string> rows(const std::string& sql, const std::vector<std::string>& blobs = {}) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(session->handle, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      out.push_back(std::string("error: ") + sqlite3_errmsg(session->handle));
      return out;
    }
    for (size_t i = 0; i < blobs.size(); ++i)
      sqlite3_bind_blob(st, int(i + 1), blobs[i].data(), int(blobs[i].size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) row += "|";
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL:
            row += "null";
            break;
          case SQLITE_BLOB:
            row += "blob" + std::to_string(sqlite3_column_bytes(st, c));
            break;
          case SQLITE_FLOAT: {
            char b[32];
            snprintf(b, sizeof b, "%.6g", sqlite3_column_double(st, c));
            row += b;
            break;
          }
          default:
            row += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        }
      }
      out.push_back(row);
    }
    if (rc != SQLITE_DONE) out.push_back(std::string("error: ") + sqlite3_errmsg(session->handle));
    sqlite3_finalize(st);
    return out;
  }
  // The decoded value of the first cell of a statement's first row.
  KivVariant blobValue(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    KivVariant v;
    if (sqlite3_prepare_v2(session->handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      v = variantFromSqlBlob(sqlite3_column_bytes(st, 0), static_cast<const char*>(sqlite3_column_blob(st, 0)));
    sqlite3_finalize(st);
    return v;
  }
  std::string one(const std::string& sql, const std::vector<std::string>& blobs = {}) {
    std::vector<std::string> r = rows(sql, blobs);
    return r.empty() ? std::string("no row") : r.back();
  }
  void exec(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(session->handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(session->handle);
  }
  // Table m: molid and mol (chemical blobs of the SMILES).
  void molecules(const std::vector<const char*>& smiles) {
    exec("create table m (molid integer primary key, smiles text, mol blob)");
    for (const char* s : smiles) exec(std::string("insert into m (smiles) values ('") + s + "')");
    exec("update m set mol = mol2bin(smiles, 'smiles')");
  }
};

TEST_F(SqlFunctionsTest, RegistrationListsEveryEntry) {
  KivStringVector names = session->dravexFunctions();
  ASSERT_EQ(names.size(), 55);
  EXPECT_STREQ(names[0].c_str(), "regexp");
  EXPECT_STREQ(names[54].c_str(), "MolDrugLikeness");
  // Six names are registered twice, each with its two argument counts.
  int twice = 0;
  for (int i = 1; i < names.size(); ++i)
    if (names[i] == names[i - 1]) ++twice;
  EXPECT_EQ(twice, 6);
  EXPECT_EQ(one("select dravex_version()"), "2.0.01");
  // The slots start empty, each with its releaser.
  for (int i = 0; i < VekSqlite::kFunctionDefaultSlots; ++i) {
    EXPECT_EQ(session->functionDefaults[i], nullptr) << i;
    EXPECT_NE(session->functionDefaultReleasers[i], nullptr) << i;
  }
}

TEST_F(SqlFunctionsTest, ErrorsAndNulls) {
  struct Case {
    const char* sql;
    const char* result;
  };
  const Case cases[] = {
      {"select 'abc' regexp 'b', 'abc' regexp '^b'", "1|0"},
      {"select 'a' regexp '['", "error: error in regular expression: 'invalid regular expression'"},
      {"select MolWeight(NULL), MolFormula(''), fp(NULL,'sss'), uniquekey(NULL)", "null|null|null|null"},
      {"select mol2conf(NULL)", "error: unsupported mol argument"},
      {"select mol2conf('CCO', 1)", "null"},
      {"select MolWeight(42)", "error: incorrect chemical format"},
      {"select fp(42,'sss')", "error: unsupported mol argument"},
      {"select fp('CCO','SSS')", "error: unsupported key requested"},
      {"select uniquekey('CCO','NoStereo')", "error: unsupported key requested"},
      {"select length(mol2bin('CCO','smiles')) > 4, length(mol2bin('CCO','smarts')) > 4", "1|1"},
      {"select mol2bin('CCO','mol')", "error: bad mol format string"},
      {"select mol2bin('C(','smiles')", "error: bad smarts format string"},
      {"select mol2bin('CCO','sdf')", "error: unsupported format: sdf"},
      {"select MolLogP('CCO')", "error: model MolLogP not found"},
      {"select MolVolume('CCO')", "error: model Volume not found"},
      // A line feed that is no molfile is still read as SMILES.
      {"select MolAtomCount('CCO' || char(10))", "3"},
      {"select MolAtomCount('CCO'), MolAtomCount('CCO','*'), MolAtomCount('CCO','O')", "3|3|1"},
      {"select MolNofRings('CCCC'), MolMinRingSize('CCCC'), MolMaxRingSize('CCCC')", "0|0|0"},
      {"select MolNofRings('c1ccc2ccccc2c1'), MolMinRingSize('C1CC1CC1CCCCC1'), MolMaxRingSize('C1CC1CC1CCCCC1')",
       "2|3|6"},
      {"select MolNofMol('CCO.[Na+].[Cl-]'), MolRotB('CCCC')", "3|1"},
      {"select MolHBA('CCO'), MolHBD('CCO'), MolHBA('CC(=O)O'), MolHBD('CC(=O)O')", "1|1|3|1"},
      {"select MolFormula('CCO.O')", "C2 H6 O.H2 O"},
      {"select molrmsd(1)", "error: Wrong arguments to molrmsd."},
      {"select molrmsd(NULL, 'C')", "3.40282e+38"},
      {"select superimpose(NULL)", "error: Wrong arguments to superimpose."},
      {"select molmatch('CCO','C','smarts')", "error: unsupported mol argument"},
      {"select molmatch(NULL,'C','smarts')", "null"},
      {"select fpmatch3d_def(NULL), fpmatch3d_set_def(NULL), molrmsd_def(), length(superimpose_def()) > 0",
       "0|null|3.40282e+38|1"},
      {"select fpmatch_clear_def(), molmatch_clear_def(), fpdist_clear_def(), fpmatch3d_clear_def(), "
       "molmatch3d_clear_def()",
       "null|null|null|null|null"},
  };
  for (const Case& c : cases) EXPECT_EQ(one(c.sql), c.result) << c.sql;
}

TEST_F(SqlFunctionsTest, ThreeDimensionalDecoder) {
  molecules({"OCC[NH3+].[Cl-]"});
  struct Case {
    const char* sql;
    const char* result;
  };
  const Case cases[] = {
      {"select bin2bin('CCO', NULL)", "error: unsupported mol argument"},
      {"select bin2bin(mol, 'x') from m", "error: unsupported conf argument"},
      {"select length(bin2bin()) > 0", "1"},
      // The wrong length keeps the stored coordinates; the key is still made.
      {"select length(fp3d(mol, mol2conf('CC'))) from m", "1032"},
  };
  for (const Case& c : cases) EXPECT_EQ(one(c.sql), c.result) << c.sql;
}

// Keys of any word count: a crafted 10-byte key blob reads as zeros past
// its end (run under the address sanitizer, an over-read would show).
TEST_F(SqlFunctionsTest, ShortAndForeignKeys) {
  std::string ten = keyBlob(8, {1, 3});
  ASSERT_LE(ten.size(), 10u);
  EXPECT_EQ(one("select fpmatch_set_def('C','smarts','sss')"), "null");
  EXPECT_EQ(one("select fpmatch_def(?1)", {ten}), "0");
  EXPECT_EQ(one("select fpdist_set_def('C','smarts','sss')"), "null");
  EXPECT_EQ(one("select fpdist_def(?1) <= 1", {ten}), "1");
  EXPECT_EQ(one("select fpmatch(?1, 'C', 'smarts', 'sss')", {ten}), "0");
  EXPECT_EQ(one("select fpmatch_def(x'0102030405')"), "error: unsupported molkey argument");
  EXPECT_EQ(one("select fpmatch_def('CCO')"), "error: unsupported molkey argument");
  EXPECT_EQ(one("select fpmatch_def(mol2bin('CCO','smiles'))"), "error: unsupported molkey argument");
  EXPECT_EQ(one("select fpmatch(?1, 'CCO')", {ten}), "error: unsupported molkey argument 2");
  EXPECT_EQ(one("select fpmatch(?1, NULL), fpmatch(?1, ?1), fpdist(?1, ?1)", {ten}), "null|1|0");
}

// Keys read from their stored bytes agree with the bit sets they hold:
// bits past the count are not bits of the key, a count the bytes do not
// back is no key, the null set is an empty key.
TEST_F(SqlFunctionsTest, StoredKeyBytes) {
  std::string three = keyBlob(3, {0, 1, 2});
  std::string stray = three;
  stray.back() = char(0xFF);
  std::string shortData = keyBlob(1536, {1, 2});
  shortData.resize(20);
  KivString none = variantToSqlBlob(KivVariant(KivBitSet()));
  std::string nullSet(none.c_str(), none.length());
  EXPECT_EQ(one("select fpdist(?1, ?2), fpmatch(?1, ?2), fpmatch(?2, ?1)", {three, stray}), "0|1|1");
  EXPECT_EQ(one("select fpdist(?1, ?1)", {shortData}), "error: unsupported molkey argument");
  EXPECT_EQ(one("select fpmatch_set_def('C','smarts','sss')"), "null");
  EXPECT_EQ(one("select fpmatch_def(?1)", {shortData}), "error: unsupported molkey argument");
  EXPECT_EQ(one("select fpmatch(?1, ?1), fpdist(?1, ?1), fpmatch(?2, ?1), fpmatch(?1, ?2)", {nullSet, three}),
            "1|0|1|0");
  // A 3D key against a 2D one: the shorter's words; no subset of a longer.
  std::string wide = keyBlob(8192, {0, 1, 2, 5000});
  EXPECT_EQ(one("select fpmatch(?1, ?2), fpmatch(?2, ?1), fpdist(?1, ?2)", {wide, three}), "1|0|0");
}

TEST_F(SqlFunctionsTest, DistanceOfTwoKeys) {
  std::vector<int> a = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14};
  std::vector<int> b = {0, 1, 2, 3, 4, 20, 21, 22, 23, 24};
  // 10 bits apart over 5 + 15 bits in either.
  EXPECT_EQ(one("select fpdist(?1, ?2), fpmatch(?1, ?2)", {keyBlob(1536, a), keyBlob(1536, b)}), "0.5|0");
  EXPECT_EQ(one("select fpdist(?1, ?2)", {keyBlob(1536, {}), keyBlob(1536, {})}), "0");
}

TEST_F(SqlFunctionsTest, ScreenDefaults) {
  molecules({"c1ccccc1O", "CCO", "CC(=O)O", "C1CCCCC1", "c1ccncc1"});
  exec("create table k as select molid, fp(mol, 'sss') molkey, fp(mol, 'triplet') tr from m");
  struct Case {
    const char* sql;
    const char* result;
  };
  const Case cases[] = {
      {"select fpmatch_set_def('c1ccccc1','smarts','SSS')", "error: Wrong key type in molmatch."},
      {"select fpmatch_set_def('c1ccccc1','smarts','triplet')", "error: Wrong key type in molmatch."},
      // After a failed set the pattern has no keys: nothing passes.
      {"select count(*) from k where fpmatch_def(molkey)", "0"},
      {"select fpmatch_set_def('c1ccccc1','smiles','sss')", "error: Wrong format."},
      {"select fpmatch_set_def('','mol','sss')", "error: Can not parse empty molecule."},
      {"select fpmatch_set_def('c1ccccc1','smarts','sss')", "null"},
      {"select group_concat(molid) from k where fpmatch_def(molkey)", "1"},
      {"select fpmatch_def(NULL)", "null"},
      {"select fpmatch_clear_def()", "null"},
      {"select fpmatch_def(molkey) from k", "error: default fpmatch arguments not specified. Call fpmatch_set_def"},
      {"select fpmatch_set_def('c1ccccc1','smarts','triplett')", "null"},
      {"select fpdist_def(molkey) from k", "error: default fpdist arguments not specified. Call fpdist_set_def"},
      {"select fpdist_set_def('CCO','smarts','sss')", "null"},
      {"select count(*) from k where fpdist_def(molkey) < 1", "5"},
      {"select fpdist_set_def('CCO','smiles','sss')", "error: Wrong format."},
      {"select group_concat(fpdist_def(molkey)) from k", "1.0,1.0,1.0,1.0,1.0"},
      {"select count(*) from k where fpmatch(molkey, 'C(=O)O', 'smarts', 'sss')", "1"},
      {"select count(*) from k, m where k.molid = m.molid and fpdist(molkey, fp(mol, 'sss')) = 0", "5"},
      {"select count(*) from k where length(tr) = length(molkey)", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(one(c.sql), c.result) << c.sql;
}

TEST_F(SqlFunctionsTest, SubstructureMatch) {
  molecules({"c1ccccc1O", "CCO", "CC(=O)O", "c1ccccc1c1ccccc1"});
  struct Case {
    const char* sql;
    const char* result;
  };
  const Case cases[] = {
      {"select group_concat(molmatch(mol,'c1ccccc1','smarts')) from m", "1,0,0,1"},
      {"select group_concat(molmatch(mol,'c1ccccc1','smarts','all,unknown')) from m", "1,0,0,2"},
      {"select molmatch(mol,'C(','smarts') from m", "error: Error in SMARTS string."},
      {"select molmatch_def(mol) from m", "error: default fpmatch arguments not specified. Call molmatch_set_def"},
      {"select molmatch_set_def('C(','smarts','')", "error: Error in SMARTS string."},
      {"select group_concat(molmatch_def(mol)) from m", "0,0,0,0"},
      {"select molmatch_set_def('[OH]','smarts','')", "null"},
      {"select group_concat(molmatch_def(mol)) from m", "1,1,1,0"},
      {"select molmatch_set_def('CCO','smarts','rev')", "null"},
      {"select group_concat(molmatch_def(mol)) from m", "0,1,0,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(one(c.sql), c.result) << c.sql;
}

// The 3D pharmacophore match of stored conformers: one group per molecule
// (SQLite evaluates a group's steps, its final, the HAVING clause and then
// the select list, so molrmsd_def() reports the group just finished). The
// same molecule under three ids, its conformation bent by 0, 0.1 and 0.2 A
// per atom: three groups, each with its own RMSD.
TEST_F(SqlFunctionsTest, ConformerGroupsMatchTheQuery) {
  std::string text = testshell::readFile(kCdk2);
  ASSERT_FALSE(text.empty()) << kCdk2 << " is missing: install rdkit-data";
  std::vector<std::string> records = sdRecords(text, 2);
  ASSERT_EQ(records.size(), 2u);
  exec("create table cdk (molid integer primary key, mol blob)");
  exec("create table cdk_conf (id integer primary key, molid integer, conf blob)");
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(one("insert into cdk (molid, mol) values (" + std::to_string(i) + ", mol2bin(?1, 'mol'))", {records[1]}),
              "no row");
  KivVariant stored = blobValue("select mol2conf(bin2bin(mol, NULL)) from cdk where molid = 1");
  ASSERT_EQ(stored.type(), KV_RVector);
  for (int i = 1; i <= 3; ++i) {
    NumVector<double> bent = stored.rVectorRef();
    // Alternate atoms up and down: no rigid motion takes it back.
    for (int k = 0; k < bent.size(); k += 3) bent.r(k + 2) += (k / 3 % 2 ? 0.1 : -0.1) * (i - 1);
    KivString b = variantToSqlBlob(KivVariant(bent));
    // The bent conformer, and for the first id the stored one too.
    EXPECT_EQ(one("insert into cdk_conf (molid, conf) values (" + std::to_string(i) + ", ?1)",
                  {std::string(b.c_str(), b.length())}),
              "no row");
  }
  exec("insert into cdk_conf (molid, conf) select molid, mol2conf(bin2bin(mol, NULL)) from cdk where molid = 1");
  EXPECT_EQ(one("select molmatch3d_set_def(?1, 0.5)", {records[1]}), "null");
  std::vector<std::string> hits = rows(
      "select tc.molid, round(molrmsd_def(), 2) from cdk_conf tc, cdk t where tc.molid = t.molid "
      "group by tc.molid having group_molmatch3d_def(t.mol, tc.conf)");
  // The match's deviation is the mean square of the fitted distances.
  EXPECT_EQ(hits, std::vector<std::string>({"1|0", "2|0.01", "3|0.04"}));
  // Under a lower threshold the bent ones fail, and a failed group reports
  // no RMSD of its own.
  EXPECT_EQ(one("select molmatch3d_set_def(?1, 0.005)", {records[1]}), "null");
  EXPECT_EQ(rows("select tc.molid, molrmsd_def() < 1 from cdk_conf tc, cdk t where tc.molid = t.molid "
                 "group by tc.molid having group_molmatch3d_def(t.mol, tc.conf)"),
            std::vector<std::string>({"1|1"}));
  EXPECT_EQ(one("select molrmsd_def()"), "3.40282e+38");
  // The single-row form and the moved molecule.
  EXPECT_EQ(one("select molmatch3d_def(mol) from cdk where molid = 2"), "1");
  EXPECT_EQ(one("select molrmsd_def() <= 0.01, length(superimpose_def()) > 0"), "1|1");
  EXPECT_EQ(one("select molrmsd(mol, ?1) <= 0.01 from cdk where molid = 2", {records[1]}), "1");
  // A conformation of no molecule stops the statement.
  EXPECT_EQ(one("select group_molmatch3d_def(t.mol, NULL) from cdk t"), "error: unsupported conf argument");
  EXPECT_EQ(one("select group_molmatch3d_def(t.mol, mol2conf('CC')) from cdk t"), "error: cannot load conformation");
  EXPECT_EQ(one("select group_molmatch3d_def('CCO', tc.conf) from cdk_conf tc"), "error: unsupported mol argument");
  // A threshold that is no number matches nothing.
  EXPECT_EQ(one("select molmatch3d_set_def(?1, 'abc')", {records[1]}), "null");
  EXPECT_EQ(one("select count(*) from cdk where molmatch3d_def(mol)"), "0");
  EXPECT_EQ(one("select molmatch3d_clear_def()"), "null");
  EXPECT_EQ(one("select molmatch3d_def(mol) from cdk"),
            "error: default molmatch3d arguments not specified. Call molmatch3d_set_def");
  EXPECT_EQ(one("select molrmsd_def(), group_molmatch3d_def(t.mol, tc.conf) from cdk_conf tc, cdk t"),
            "error: default molmatch3d arguments not specified. Call molmatch3d_set_def");
}

// The NCI set against RDKit: the screened count of each query equals the
// unscreened one and lies within 5 % of RDKit's; weights, formulas and ring
// counts agree on at least 97 % of the rows; keys are at distance 0 from
// themselves; RDKit's random SMILES of a molecule give its unique key.
TEST_F(SqlFunctionsTest, NciSetAgreesWithRdkit) {
  ASSERT_TRUE(testshell::readFile(kNci).size() > 0) << kNci << " is missing: install rdkit-data";
  const std::string db = home + "/nci.dxvt";
  const std::string script = home + "/nci.py";
  testshell::writeFile(script, kRdkitScript);
  std::string command = "/usr/bin/python3 " + script + " " + db;
  for (const char* q : kQueries) command += std::string(" '") + q + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << "python3 with RDKit (python3-rdkit) is needed";
  session = open(db);
  ASSERT_TRUE(session);
  EXPECT_EQ(one("select count(*) from nci"), "4993");
  exec("update nci set mol = mol2bin(smiles, 'smiles')");
  EXPECT_EQ(sqlite3_changes(session->handle), 4993);
  exec("create table nci_key as select molid, fp(mol, 'sss') molkey from nci");
  for (const char* q : kQueries) {
    long rdkit = std::atol(one(std::string("select n from hits where query = '") + q + "'").c_str());
    EXPECT_EQ(one(std::string("select fpmatch_set_def('") + q + "', 'smarts', 'sss')"), "null");
    EXPECT_EQ(one(std::string("select molmatch_set_def('") + q + "', 'smarts', '')"), "null");
    std::string screened =
        one("select count(*) from nci_key tk, nci t where tk.molid = t.molid and fpmatch_def(tk.molkey) and "
            "molmatch_def(t.mol) > 0");
    std::string plain = one(std::string("select count(*) from nci t where molmatch(t.mol, '") + q + "', 'smarts') > 0");
    EXPECT_EQ(screened, plain) << q;
    long ours = std::atol(plain.c_str());
    if (std::string(q) != "[#7;R]") {
      EXPECT_LE(std::labs(ours - rdkit), rdkit / 20) << q << ": " << ours << " against RDKit's " << rdkit;
    }
  }
  EXPECT_EQ(one("select count(*) from nci_key where fpdist(molkey, molkey) = 0"), "4993");
  // RDKit's random SMILES of the first molecules: the same unique keys.
  const std::string keys = "select count(*) from rnd r join nci n on n.molid = r.molid where ";
  EXPECT_EQ(one(keys + "1"), "183");
  EXPECT_EQ(one(keys + "uniquekey(r.smiles) = uniquekey(n.mol)"), "183");
  std::vector<std::string> agree = rows(
      "select sum(abs(MolWeight(n.mol) - r.wt) < 0.05), sum(MolNofRings(n.mol) = r.rings) from nci n join rd r on "
      "r.molid = n.molid");
  ASSERT_EQ(agree.size(), 1u);
  int weights = 0, rings = 0;
  ASSERT_EQ(sscanf(agree[0].c_str(), "%d|%d", &weights, &rings), 2) << agree[0];
  EXPECT_GE(weights, 4993 * 97 / 100);
  EXPECT_GE(rings, 4993 * 97 / 100);
  int formulas = 0;
  for (const std::string& r :
       rows("select MolFormula(n.mol) || '|' || r.formula from nci n join rd r on r.molid = n.molid")) {
    size_t bar = r.find('|');
    if (elementCounts(r.substr(0, bar)) == elementCounts(r.substr(bar + 1))) ++formulas;
  }
  EXPECT_GE(formulas, 4993 * 97 / 100);
}

}  // namespace sqlfunctions_test
