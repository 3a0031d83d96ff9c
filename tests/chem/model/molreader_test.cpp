// Tests of the Molfile and SD reader: the installed SD corpora read whole
// (atoms, bonds, data items and net charge against the files' own counts
// lines, "> <" headers and charge fields), atom-line fields, property
// lines of the published and the system's own kinds, data item names and
// typed values, numeric fields read as the C library reads them, line
// ends and record-end lines, whole-input rules, R-group query files, and the faults
// the reader guards against (a 3D record whose last atom lies at z = 0,
// short bond lines after a wedge, out-of-range charges, radicals that
// kept other flags, alias lines inside the property block).
#include "chem/model/molreader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/kivfd.h"

namespace molreader_test {

// ---- building records ----

struct A {
  double x, y, z;
  const char* symbol;
  // The three codes default to 0, so a brace list may stop after the symbol. {1, 0, 0, "N", 0, 3}
  // sets mass difference 0 and charge code 3 and leaves parity at 0.
  int massDiff = 0, chargeCode = 0, parity = 0;
};

// Builds a fixed-width V2000 atom line. Three coordinates of ten columns, a space and a
// left-justified symbol of three columns fill columns 1 to 34; the mass difference takes 35-36,
// the charge code 37-39 and the parity 40-42. expectedRecords and the numeric tests count on these
// positions, so a changed width shifts the fields after it.
std::string atomLine(const A& a) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s%2d%3d%3d  0  0  0  0  0  0  0  0  0",
                a.x, a.y, a.z, a.symbol, a.massDiff, a.chargeCode, a.parity);
  return buf;
}

// Atom numbers are 1-based, as in the file format, while the chemicals read back count from 0:
// bondLine(1, 2, 1) joins atom(0) and atom(1). The fourth field is the stereo code, 1 for a wedge
// and 6 for a hash; the sixth, written as 0 here, is the topology.
std::string bondLine(int a, int b, int type, int stereo = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d%3d%3d  0  0  0", a, b, type, stereo);
  return buf;
}

// The line is made of three-column fields, so counts must stay below 1000 to keep the columns.
// withText and SketchTextBlock overwrite offset 15, three characters long, to announce sketch
// texts; a change in the zeros before it would move that field.
std::string countsLine(size_t atoms, size_t bonds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000", atoms, bonds);
  return buf;
}

// A record: header, counts, atoms, bonds, the property lines given and
// "M  END"; bond lines are given whole.
std::string record(const std::vector<A>& atoms, const std::vector<std::string>& bonds,
                   const std::vector<std::string>& props = {}, const char* name = "name") {
  // The name, the "  test" line and an empty line make the three header lines a molfile has before
  // its counts line. No "$$$$" is appended at the end, so a caller that wants a second record adds
  // the separator itself.
  std::string t = std::string(name) + "\n  test\n\n" + countsLine(atoms.size(), bonds.size()) + "\n";
  for (const A& a : atoms) t += atomLine(a) + "\n";
  for (const std::string& b : bonds) t += b + "\n";
  for (const std::string& p : props) t += p + "\n";
  return t + "M  END\n";
}

// Ethanol drawn in the plane, with the oxygen last.
std::vector<A> ethanol() {
  // All z values are 0 and two atoms lie off the origin, so the record reads as 2D and its drawn
  // coordinates are kept instead of a computed layout.
  return {{0, 0, 0, "C"}, {1.5, 0, 0, "C"}, {2.25, 1.3, 0, "O"}};
}
std::vector<std::string> ethanolBonds() { return {bondLine(1, 2, 1), bondLine(2, 3, 1)}; }

// Reads through the whole-text entry point. The success flag goes out through ok and not through
// an assertion, because the failure tests need both the flag and the chemicals read before the
// fault.
GVector<Chemical> readAll(const std::string& text, bool* ok = nullptr,
                          KivStringVector* names = nullptr) {
  GVector<Chemical> out;
  bool r = String2ChemVector(KivString(text.c_str()), out, names);
  if (ok) *ok = r;
  return out;
}

Chemical readOne(const std::string& text) {
  // The checks are EXPECT and not ASSERT because a fatal assertion can stand only in a function
  // returning void. If nothing was read, a null Chemical comes back, which is why many callers
  // test isNull() before they use it.
  bool ok = false;
  GVector<Chemical> out = readAll(text, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out.size(), 1);
  return out.size() > 0 ? out[0] : Chemical();
}

// Atom charges are held in twelfths of a unit, so +1 is 12 and -2 is -24. The sum is divided once
// at the end: charges of +1 and -1 give 12 - 12 = 0.
int netCharge(const Chemical& c) {
  int q = 0;
  for (int i = 0; i < c->nAtoms(); ++i) q += c->atom(i).common.charge;
  return q / 12;
}

// The pointer leads into the chemical's own item list, so it must not outlive the chemical or a
// change of that list. A name that is not found gives null, which callers check before following
// it.
const S_CHEM_PROP* item(const Chemical& c, const char* name) {
  int k = c->propIndexByName(name);
  return k < 0 ? nullptr : &c->props[k];
}

// ---- the corpus ----

struct Expected {
  int atoms = 0, bonds = 0, charge = 0;
  std::vector<std::string> items;
};

// The offset counts from 0: columnInt("  3  2", 3, 3) gives 2. The length check comes first
// because substr throws when the offset lies past the end; a line too short for the field counts
// as 0, and so does a field without digits.
int columnInt(const std::string& line, size_t from, size_t n) {
  return from < line.size() ? std::atoi(line.substr(from, n).c_str()) : 0;
}

// Counts, data item names and the net charge of every record, read from the
// file by its own fields: the counts line, the "> <" headers, and the "M  CHG"
// lines (the atom lines' charge codes when a record has none).
std::vector<Expected> expectedRecords(const std::string& path) {
  std::ifstream in(path);
  std::vector<Expected> out;
  std::vector<std::string> lines;
  std::string line;
  // Turns the lines gathered so far into one Expected. It runs at each "$$$$" and once more at the
  // end of the file.
  auto flush = [&]() {
    // Without a fourth line there is no counts line, so this is no record. The check also drops
    // the empty rest after a closing "$$$$", which would otherwise be counted as one more record.
    if (lines.size() < 4) return;
    Expected e;
    e.atoms = columnInt(lines[3], 0, 3);
    e.bonds = columnInt(lines[3], 3, 3);
    int codeCharge = 0, chgCharge = 0;
    bool hasChg = false;
    for (size_t i = 4; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      // Atom lines start at index 4, right after the counts line. The charge code sits at offsets
      // 36 to 38, so the line must have at least 39 characters.
      if (i < 4 + size_t(e.atoms) && l.size() > 38) {
        int code = columnInt(l, 36, 3);
        // Codes 1 to 7 map to 4 - code: 1 is +3, 3 is +1, 5 is -1 and 7 is -3. Code 4 marks a
        // radical and adds no charge.
        if (code >= 1 && code <= 7 && code != 4) codeCharge += 4 - code;
      }
      if (l.compare(0, 6, "M  CHG") == 0) {
        hasChg = true;
        int n = columnInt(l, 6, 3);
        // The tag and the entry count take 9 characters and an entry takes 8, atom number first,
        // so the value of entry k is at 14 + 8k: offset 14 for the first entry and 22 for the
        // second.
        for (int k = 0; k < n; ++k) chgCharge += columnInt(l, 14 + 8 * size_t(k), 3);
      }
      // A data header itself begins with '>', so the search for the closing bracket has to start
      // at the '<'. From offset 0 it would find the first character of the line.
      size_t lt = l.find('<'), gt = l.find('>', lt == std::string::npos ? 0 : lt);
      if (!l.empty() && l[0] == '>' && lt != std::string::npos && gt != std::string::npos)
        e.items.push_back(l.substr(lt + 1, gt - lt - 1));
    }
    // One "M  CHG" line makes the atom lines' codes void for the whole record, so the two sums are
    // kept apart and never added together.
    e.charge = hasChg ? chgCharge : codeCharge;
    out.push_back(e);
  };
  while (std::getline(in, line)) {
    // getline splits at the newline, so files with CR LF ends leave a carriage return that would
    // otherwise end up in the comparison.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, 4, "$$$$") == 0) {
      flush();
      lines.clear();
    } else {
      lines.push_back(line);
    }
  }
  // A plain .mol file has no "$$$$" and gets its one record here. After a closing separator the
  // line list is empty and the call adds nothing.
  flush();
  return out;
}

// Repeats the renaming expected of the reader, byte by byte: what is no letter or digit becomes
// '_', so "mol weight" gives "mol_weight". The cast is needed because isalnum is undefined for
// negative char values.
std::string cleanName(std::string s) {
  for (char& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// Compares two independent readings of the same file: expectedRecords takes the numbers from the
// text columns, readSDF goes through the reader under test. An error would have to sit in both to
// stay hidden.
TEST(MolReader, ReadsTheInstalledSdFilesWhole) {
  struct File {
    const char* path;
    const char* package;
    size_t records;
  };
  const File files[] = {
      {"/usr/share/RDKit/Contrib/Fastcluster/testdata/cdk2.sdf", "rdkit-data", 47},
      {"/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf", "rdkit-data", 200},
      {"/usr/share/RDKit/Data/NCI/first_200.props.sdf", "rdkit-data", 200},
      {"/usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf", "rdkit-data", 163},
      {"/usr/share/pymol/test/dat/ligs3d.sdf", "pymol-data", 10},
      {"/usr/share/pymol/test/dat/small01.mol", "pymol-data", 1},
      {"/usr/share/RDKit/Projects/DbCLI/testData/bzr_q1.mol", "rdkit-data", 1},
      {"/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol", "rdkit-data", 1},
  };
  for (const File& f : files) {
    // A missing corpus file is a failure and not a skip, and the message names the package to
    // install.
    ASSERT_EQ(access(f.path, R_OK), 0) << f.path << " is missing: install " << f.package;
    std::vector<Expected> want = expectedRecords(f.path);
    // The expected list is checked against the fixed record count first, so that a changed corpus
    // file or a fault in expectedRecords is not mistaken for a reader fault.
    ASSERT_EQ(want.size(), f.records) << f.path;
    KivIn in(f.path, 0, false);
    GVector<Chemical> got;
    ASSERT_TRUE(Chemical::readSDF(in, got, nullptr, nullptr)) << f.path;
    ASSERT_EQ(size_t(got.size()), f.records) << f.path;
    for (int r = 0; r < got.size(); ++r) {
      const Chemical& c = got[r];
      const Expected& e = want[size_t(r)];
      SCOPED_TRACE(std::string(f.path) + " record " + std::to_string(r + 1));
      EXPECT_EQ(c->nAtoms(), e.atoms);
      EXPECT_EQ(c->nBonds(), e.bonds);
      EXPECT_EQ(netCharge(c), e.charge);
      // This has to be fatal: the loop below indexes the chemical's items by the expected names
      // and would run past the end if fewer had been read.
      ASSERT_EQ(size_t(c->props.size()), e.items.size());
      for (size_t k = 0; k < e.items.size(); ++k)
        EXPECT_STREQ(c->props[int(k)].first.c_str(), cleanName(e.items[k]).c_str());
      for (int k = 0; k < c->nBonds(); ++k) {
        // Bond ends are 0-based atom indices, so the highest one allowed is nAtoms() - 1. An index
        // left 1-based would show here for a bond to the last atom.
        EXPECT_LT(c->bond(k).atomA, c->nAtoms());
        EXPECT_LT(c->bond(k).atomB, c->nAtoms());
      }
    }
  }
}

TEST(MolReader, CorpusValuesAreTypedAndNamesCleaned) {
  const char* pubchem = "/usr/share/RDKit/Projects/DbCLI/testData/pubchem.200.sdf";
  ASSERT_EQ(access(pubchem, R_OK), 0) << pubchem << " is missing: install rdkit-data";
  KivIn in(pubchem, 0, false);
  GVector<Chemical> got;
  ASSERT_TRUE(Chemical::readSDF(in, got, nullptr, nullptr));
  // Guards the use of got[0] below; an empty result should fail here and not through an access
  // outside the list.
  ASSERT_GT(got.size(), 0);
  const S_CHEM_PROP* cid = item(got[0], "PUBCHEM_COMPOUND_CID");
  ASSERT_NE(cid, nullptr);
  EXPECT_EQ(cid->second.type(), KV_Int);

  const char* ligs = "/usr/share/pymol/test/dat/ligs3d.sdf";
  ASSERT_EQ(access(ligs, R_OK), 0) << ligs << " is missing: install pymol-data";
  KivIn in3(ligs, 0, false);
  GVector<Chemical> three;
  ASSERT_TRUE(Chemical::readSDF(in3, three, nullptr, nullptr));
  // Holds for every ligand of the file, so a single record taken for 2D is reported with its
  // index.
  for (int r = 0; r < three.size(); ++r) EXPECT_EQ(three[r]->dim(), 3) << r;
}

TEST(MolReader, ScaffoldRLabels) {
  const char* path = "/usr/share/RDKit/Contrib/FreeWilson/data/CHEMBL2321810_scaffold.mol";
  ASSERT_EQ(access(path, R_OK), 0) << path << " is missing: install rdkit-data";
  KivIn in(path, 0, false);
  GVector<Chemical> got;
  ASSERT_TRUE(Chemical::readSDF(in, got, nullptr, nullptr));
  ASSERT_EQ(got.size(), 1);
  // R labels come back as element numbers, so the three atoms are told apart by element(). Atom
  // indices count from 0: atom(12) is the thirteenth atom line.
  EXPECT_EQ(got[0]->atom(12).element(), 121);
  EXPECT_EQ(got[0]->atom(13).element(), 130);
  EXPECT_EQ(got[0]->atom(14).element(), 123);
  EXPECT_STREQ(got[0]->name.c_str(), "MolHeader");
  EXPECT_STREQ(got[0]->comment.c_str(), "Dotmatics Elemental");
}

// ---- atom and bond lines ----

TEST(MolReader, AtomLineFields) {
  struct Case {
    A atom;
    // The charge is in twelfths, as stored: charge code 3 means +1 and gives 12, code 1 means +3
    // and gives 36, code 7 means -3 and gives -36.
    int element, charge12, massDiff, radical;
    bool chargeGiven, stereoGiven;
  };
  // D and T are hydrogen with a mass difference of 1 and 2, and an unknown symbol falls back to
  // EL_ANY without failing the read. The last two columns tell whether the line itself gave a
  // charge or a parity; code 4 sets a radical and leaves the charge flag clear.
  const Case cases[] = {
      {{1, 0, 0, "C"}, EL_C, 0, 0, 0, false, false},
      {{1, 0, 0, "Cl"}, 17, 0, 0, 0, false, false},
      {{1, 0, 0, "D"}, EL_H, 0, 1, 0, false, false},
      {{1, 0, 0, "T"}, EL_H, 0, 2, 0, false, false},
      {{1, 0, 0, "Xq"}, EL_ANY, 0, 0, 0, false, false},
      {{1, 0, 0, "R#"}, EL_RGROUP, 0, 0, 0, false, false},
      {{1, 0, 0, "N", 0, 3}, EL_N, 12, 0, 0, true, false},
      {{1, 0, 0, "N", 0, 1}, EL_N, 36, 0, 0, true, false},
      {{1, 0, 0, "O", 0, 5}, EL_O, -12, 0, 0, true, false},
      {{1, 0, 0, "O", 0, 7}, EL_O, -36, 0, 0, true, false},
      // Code 4 is a doublet radical and no charge.
      {{1, 0, 0, "C", 0, 4}, EL_C, 0, 0, 2, false, false},
      {{1, 0, 0, "C", 1}, EL_C, 0, 1, 0, false, false},
      {{1, 0, 0, "C", -1}, EL_C, 0, -1, 0, false, false},
      {{1, 0, 0, "C", 0, 0, 1}, EL_C, 0, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    // The record holds one atom and no bonds, so nothing but the atom line can influence the
    // fields checked. Its x of 1 keeps it from counting as a record without coordinates.
    Chemical m = readOne(record({c.atom}, {}));
    ASSERT_FALSE(m.isNull());
    const S_KIV_AT& a = m->atom(0);
    SCOPED_TRACE(atomLine(c.atom));
    EXPECT_EQ(a.element(), c.element);
    EXPECT_EQ(a.common.charge, c.charge12);
    EXPECT_EQ(a.massDiff, c.massDiff);
    // The radical is a small number packed into the flag word. Masking comes before shifting,
    // otherwise other flags would become part of the value.
    EXPECT_EQ(int((a.flags & AT_RADICAL_MASK) >> AT_RADICAL_SHIFT), c.radical);
    EXPECT_EQ((a.flags & AT_CHARGE_GIVEN) != 0, c.chargeGiven);
    EXPECT_EQ((a.flags & AT_STEREO_GIVEN) != 0, c.stereoGiven);
  }
}

TEST(MolReader, CoordinatesDecideTheDimension) {
  // The last atom at z = 0 does not make a 3D record 2D.
  Chemical lastFlat = readOne(record({{0, 0, 1.2, "C"}, {1.5, 0, 0.3, "C"}, {2, 1, 0, "O"}},
                                     ethanolBonds()));
  // The dimension has to follow from the whole set of atoms: z runs 1.2, 0.3, 0 here, and a test
  // of the last atom alone would say 2D.
  EXPECT_EQ(lastFlat->dim(), 3);
  EXPECT_FLOAT_EQ(lastFlat->maxZ, 1.2f);
  Chemical flat = readOne(record(ethanol(), ethanolBonds()));
  EXPECT_EQ(flat->dim(), 2);
  EXPECT_FLOAT_EQ(flat->maxX, 2.25f);
  EXPECT_FLOAT_EQ(flat->maxZ, 0.f);
  // No coordinates at all: a layout is computed.
  Chemical none = readOne(record({{0, 0, 0, "C"}, {0, 0, 0, "C"}, {0, 0, 0, "O"}}, ethanolBonds()));
  EXPECT_EQ(none->dim(), 2);
  // One atom off the origin is enough as proof of a computed layout, since a layout may well place
  // some atom at (0, 0).
  bool placed = false;
  for (int i = 0; i < none->nAtoms(); ++i)
    if (none->atom(i).x != 0 || none->atom(i).y != 0) placed = true;
  EXPECT_TRUE(placed);
}

// Coordinate and integer fields are read as strtod and strtol read the
// field's columns: white space first, a number prefix, and whatever
// follows ignored.
TEST(MolReader, NumericFieldsReadAsTheCLibraryReadsThem) {
  struct Real {
    const char* field;  // columns 1-10
    float x;
  };
  // The field ends after ten columns whatever it holds, so "1234567.89" fills it completely.
  // "0x1p+3" is a hexadecimal float, 1 times 2 to the third, or 8. A prefix is used as far as it
  // goes: "1e" gives 1 and "12 34" gives 12. Infinity and 1e39, which is beyond the range of a
  // float, both give 0.
  const Real reals[] = {
      {"    1.5000", 1.5f},
      {"  +12.125 ", 12.125f},
      {"  .5      ", 0.5f},
      {"   5.     ", 5.f},
      {"1234567.89", float(1234567.89)},
      {"0.12345678", float(0.12345678)},
      {"    1.5e+2", 150.f},
      {"   -1.2E1 ", -12.f},
      {"   0x1p+3 ", 8.f},
      {"  1.5.3   ", 1.5f},
      {"  12 34   ", 12.f},
      {"\t  2.25   ", 2.25f},
      {"          ", 0.f},
      {"   -      ", 0.f},
      {"   1e     ", 1.f},
      {"   inf    ", 0.f},
      {"1e39      ", 0.f},
  };
  for (const Real& c : reals) {
    SCOPED_TRACE(c.field);
    // z = 1 keeps the record 3D, so that no coordinates are computed.
    std::string line = std::string(c.field) + "    0.0000    1.0000 C   0  0  0  0  0  0  0  0  0  0  0  0";
    std::string text = "n\n\n\n" + countsLine(1, 0) + "\n" + line + "\nM  END\n";
    Chemical m = readOne(text);
    ASSERT_FALSE(m.isNull());
    // The comparison is exact on purpose. The result must equal the double value converted to
    // float, to the last bit, which a tolerant comparison would not show.
    EXPECT_EQ(m->atom(0).x, c.x);
  }
  Chemical negativeZero = readOne("n\n\n\n" + countsLine(1, 0) +
                                  "\n   -0.0000    0.0000    1.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n");
  // Negative zero equals zero in a comparison, so only the sign bit shows that the minus sign was
  // kept.
  EXPECT_TRUE(std::signbit(negativeZero->atom(0).x));
  struct Int {
    const char* value;  // columns 15-17 of an "M  CHG" entry
    int charge12;
  };
  // The same prefix rule for integers: " 1x" is 1 and stored as 12, "-03" is -3 and stored as -36.
  // A blank field or a lone minus sign is 0, and a leading tab counts as white space.
  const Int ints[] = {{"  2", 24}, {" +2", 24}, {"-03", -36}, {" 1x", 12}, {"   ", 0}, {" - ", 0}, {"\t-1", -12}};
  for (const Int& c : ints) {
    SCOPED_TRACE(c.value);
    // The text before the value is 14 characters long, which puts the three characters of the case
    // in columns 15 to 17.
    Chemical m = readOne(record(ethanol(), ethanolBonds(), {std::string("M  CHG  1   1 ") + c.value}));
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m->atom(0).common.charge, c.charge12);
  }
}

TEST(MolReader, ShortBondLinesAfterAWedgeStartClean) {
  // The first record leaves a wedge and a hash behind in bonds 1 and 2, the same positions that
  // the short lines of the second record use.
  std::string first = record(ethanol(), {bondLine(1, 2, 1, 1), bondLine(2, 3, 1, 6)});
  std::string second = "second\n\n\n" + countsLine(3, 2) + "\n";
  for (const A& a : ethanol()) second += atomLine(a) + "\n";
  // These lines stop after the type at nine characters, so stereo and topology have no columns to
  // be read from. They must come out as 0 and not as what the previous record left there.
  second += "  1  2  1\n  2  3  2\nM  END\n";
  bool ok = false;
  GVector<Chemical> out = readAll(first + "$$$$\n" + second + "$$$$\n", &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[0]->bond(0).stereo, BS_WEDGE);
  EXPECT_EQ(out[0]->bond(1).stereo, BS_HASH);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(out[1]->bond(k).stereo, 0) << k;
    EXPECT_EQ(out[1]->bond(k).topology, 0) << k;
  }
  // The short line's own fields still count: its type 2 is read as a double bond.
  EXPECT_EQ(out[1]->bond(1).type, BT_DOUBLE);
}

TEST(MolReader, BondTypesAndAromaticBonds) {
  // The second bond is written out because bondLine cannot set a topology: type 4, stereo 0, an
  // unused field, then topology 2.
  Chemical m = readOne(record(ethanol(), {bondLine(1, 2, 12), "  2  3  4  0  0  2  0"}));
  EXPECT_EQ(m->bond(0).type, BT_SINGLE);  // a type above 9
  EXPECT_EQ(m->bond(1).topology, 2);
  // Type 4 marks both ends as aromatic though the bond lies in no ring. Atom 0, whose one bond is
  // not aromatic, stays unmarked.
  EXPECT_NE(m->atom(1).flags & AT_SMILES_AROMATIC, 0u);
  EXPECT_NE(m->atom(2).flags & AT_SMILES_AROMATIC, 0u);
  EXPECT_EQ(m->atom(0).flags & AT_SMILES_AROMATIC, 0u);
}

// ---- the line machine ----

TEST(MolReader, LineMachineReportsCompletedRecords) {
  std::vector<A> ring;
  std::vector<std::string> bonds;
  // Six carbons on a circle of radius 1.4, 1.0472 radians or 60 degrees apart, with single and
  // double bonds in turn. The modulo closes the ring: for i = 5 the bond runs from atom 6 to (6 %
  // 6) + 1 = 1.
  for (int i = 0; i < 6; ++i) {
    ring.push_back({std::cos(i * 1.0472) * 1.4, std::sin(i * 1.0472) * 1.4, 0, "C"});
    bonds.push_back(bondLine(i + 1, (i + 1) % 6 + 1, i % 2 ? 2 : 1));
  }
  std::string text = record(ring, bonds) + "$$$$\n" + record(ethanol(), ethanolBonds()) + "$$$$\n";
  S_KEMB reader{KivString("x.sdf")};
  reader.stopEach = true;
  GVector<Chemical> out;
  std::istringstream in(text);
  std::string line;
  int doneAt = 0, lines = 0;
  while (std::getline(in, line)) {
    // The carriage return is added by hand because getline leaves none. Mol_process_line changes
    // the string passed to it, which the comparison with "$$$$" below relies on.
    KivString l((line + "\r").c_str());
    ASSERT_TRUE(Mol_process_line(l, reader, &out, nullptr, false));
    ++lines;
    // The flag is looked at after each line, since it tells about the line just processed. At that
    // moment the count of records read has gone up and the state is back at the header, ready for
    // the next record.
    if (reader.recordDone) {
      EXPECT_STREQ(l.c_str(), "$$$$");  // the carriage return is gone
      ++doneAt;
      EXPECT_EQ(reader.nRead, doneAt);
      EXPECT_EQ(reader.state, MS_HEADER);
    }
  }
  EXPECT_EQ(doneAt, 2);
  ASSERT_EQ(out.size(), 2);
  // The bonds were given as alternating single and double, so the ring has to be recognised as
  // aromatic. Ethanol adds nothing, and the reader's count stays at 1.
  EXPECT_EQ(reader.nAromatic, 1);
  EXPECT_EQ(out[0]->nAroRings6, 1);
}

// ---- a reader state kept across texts ----

// A chain of n carbons along x: n atoms, n - 1 single bonds.
std::string chain(int n, const std::vector<std::string>& props = {}) {
  std::vector<A> atoms;
  std::vector<std::string> bonds;
  // The y values alternate between 0 and 0.8 and z stays 0, so the chain is a 2D drawing. With n =
  // 300 the atom count still fits its three columns.
  for (int i = 0; i < n; ++i) atoms.push_back({1.5 * i, i % 2 ? 0.8 : 0, 0, "C"});
  for (int i = 1; i < n; ++i) bonds.push_back(bondLine(i, i + 1, 1));
  return record(atoms, bonds, props, "chain");
}

// Ethanol with one sketch text and the property lines given, the header
// lines given whole.
std::string withText(const std::string& header, const std::vector<std::string>& props) {
  // Announces one sketch text at offset 15 of the counts line. The header passed in must hold its
  // three line ends, or the counts line would be taken for a header line.
  std::string t = header + countsLine(3, 2).replace(15, 3, "  1") + "\n";
  for (const A& a : ethanol()) t += atomLine(a) + "\n";
  // A sketch text takes two lines, the position and then the words. No "M  END" follows, so a
  // caller that wants the table closed puts it among the property lines; leaving it out gives a
  // record still open at the end of the text.
  t += bondLine(1, 2, 1) + "\n" + bondLine(2, 3, 1) + "\n    1.0000    2.0000\nnote\n";
  for (const std::string& p : props) t += p + "\n";
  return t;
}

template <class T>
bool zeroBytes(const FastArray<T>& a) {
  // Looks at raw bytes, padding included, up to count elements; storage beyond the count is not
  // examined. An empty array passes.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a.block);
  for (size_t i = 0, n = size_t(a.count) * sizeof(T); i < n; ++i)
    if (p[i]) return false;
  return true;
}

// Everything a reader keeps of the chemicals of one read.
std::string described(bool ok, const GVector<Chemical>& out, const KivStringVector& names) {
  // The success flag and the item names are part of the text, so two reads that fail differ when
  // they kept different chemicals or names.
  std::ostringstream o;
  o << "ok " << ok << " names";
  for (int i = 0; i < names.size(); ++i) o << " " << names[i].c_str();
  for (int k = 0; k < out.size(); ++k) {
    const Chemical& c = out[k];
    o << "\n<" << c->name.c_str() << "> <" << c->comment.c_str() << "> dim " << c->dim() << " "
      << c->smiles(0, 0).c_str() << "\n";
    for (int i = 0; i < c->nAtoms(); ++i) {
      const S_KIV_AT& a = c->atom(i);
      char buf[160];
      // "%a" prints a float in hexadecimal without rounding, so equal text means equal values, and
      // a negative zero differs from a positive one.
      std::snprintf(buf, sizeof buf, "%a %a %a e%d q%d m%d f%x t<%s>\n", a.x, a.y, a.z, a.common.element,
                    a.common.charge, a.massDiff, a.flags, a.text.c_str());
      o << buf;
    }
    for (int i = 0; i < c->nBonds(); ++i)
      o << c->bond(i).atomA << "-" << c->bond(i).atomB << " " << int(c->bond(i).type) << " " << int(c->bond(i).stereo)
        << "\n";
    for (int i = 0; i < c->props.size(); ++i)
      o << c->props[i].first.c_str() << "=" << c->props[i].second.toString().c_str() << "\n";
    // The list array may be null, so the pointer is tested before the count in the loop condition.
    // The loop over the sketch texts below does the same.
    for (int i = 0; c->atomLists && i < c->atomLists->count; ++i)
      o << "list " << (*c->atomLists)[i].atom << " " << int((*c->atomLists)[i].count) << "\n";
    for (int i = 0; c->texts && i < c->texts->count; ++i) o << "text " << (*c->texts)[i].text.c_str() << "\n";
  }
  return o.str();
}

std::string readDescribed(const std::string& text, S_KEMB* reader) {
  // Both branches end in the same description. A null reader picks the overload that keeps no
  // state between calls, which gives the reference for the kept one.
  GVector<Chemical> out;
  KivStringVector names;
  bool ok = reader ? String2ChemVector(KivString(text.c_str()), out, &names, *reader)
                   : String2ChemVector(KivString(text.c_str()), out, &names);
  return described(ok, out, names);
}

// After records of more than 255 atoms, lists, sketch texts and data items,
// and a read left inside a data value, reset leaves what construction
// gives: every field, and working records of zero bytes.
TEST(MolReader, ResetGivesWhatConstructionGives) {
  S_KEMB r{KivString("x.sdf")};
  // Set to a value that reset has to take back: stopEach is among the counters compared with the
  // fresh reader below.
  r.stopEach = true;
  // The second record ends inside the value of item B with no blank line or "$$$$" after it, so
  // the reader is left with pending text, a name, lists and sketch texts when reset is called.
  std::string text = chain(300, {"M  ALS   1  2 F C   N   ", "M  ZZL    1.0000    2.0000 t"}) + "> <A>\n1\n\n$$$$\n" +
                     withText("n2\n  test\nc2\n", {"M  ALS   2  1 T O   ", "M  END", "> <B>", "open value"});
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    KivString l(line.c_str());
    // No output list is passed, as the test looks at the reader's own fields and not at the
    // chemicals.
    ASSERT_TRUE(Mol_process_line(l, r, nullptr, nullptr, false));
  }
  // These two checks secure the starting point. If the text no longer ended inside a value, or the
  // atom array had not grown past 255, reset would have less to undo and the test would pass
  // without showing much.
  ASSERT_EQ(r.state, MS_VALUE);
  ASSERT_GT(r.atoms->count, 255);
  r.reset();

  // Built with the same file name as r, because that name is passed at construction and the file
  // note is compared first.
  S_KEMB f{KivString("x.sdf")};
  EXPECT_STREQ(r.fileNote.c_str(), f.fileNote.c_str());
  // Null is asked for and not merely empty, since that is the state wanted after construction.
  for (const KivString* s : {&r.pendingValue, &r.auxText, &r.comment, &r.name}) EXPECT_TRUE(s->isNull());
  EXPECT_EQ(r.atoms->count, f.atoms->count);
  EXPECT_EQ(r.bonds->count, f.bonds->count);
  // Equal counts do not show that the content was cleared, so the working records are checked byte
  // by byte. A left-over field would otherwise turn up in the next record that does not set it.
  EXPECT_TRUE(zeroBytes(*r.atoms));
  EXPECT_TRUE(zeroBytes(*r.bonds));
  EXPECT_EQ(r.props.size(), 0);
  EXPECT_EQ(r.atomLists->count, 0);
  // The capacity is compared too: an array emptied but still enlarged would not be as constructed.
  EXPECT_EQ(r.atomLists->capacity, f.atomLists->capacity);
  EXPECT_EQ(r.texts, nullptr);
  // One table of pairs, reset reader first and fresh reader second, so the initial values need not
  // be written down here. The casts bring the line number and the state to the table's type. A new
  // field in S_KEMB needs a row of its own, or reset could miss it unnoticed.
  const int32_t counters[][2] = {{int32_t(r.lineNo), int32_t(f.lineNo)},
                                 {r.headerLine, f.headerLine},
                                 {r.nRead, f.nRead},
                                 {int32_t(r.state), int32_t(f.state)},
                                 {r.sectionLine, f.sectionLine},
                                 {r.atomNo, f.atomNo},
                                 {r.nAtoms, f.nAtoms},
                                 {r.nLists, f.nLists},
                                 {r.bondNo, f.bondNo},
                                 {r.nBonds, f.nBonds},
                                 {r.nTexts, f.nTexts},
                                 {r.listNo, f.listNo},
                                 {r.nReactants, f.nReactants},
                                 {r.nProducts, f.nProducts},
                                 {r.nAromatic, f.nAromatic},
                                 {r.stopEach, f.stopEach},
                                 {r.recordDone, f.recordDone},
                                 {r.chiral, f.chiral},
                                 {r.hasStereo, f.hasStereo},
                                 {r.valueStored, f.valueStored},
                                 {r.skipTextLine, f.skipTextLine},
                                 {r.apoCount, f.apoCount},
                                 {r.dim, f.dim},
                                 {r.atomsUsed, f.atomsUsed},
                                 {r.bondsUsed, f.bondsUsed},
                                 {r.listsUsed, f.listsUsed}};
  for (size_t i = 0; i < sizeof counters / sizeof counters[0]; ++i)
    EXPECT_EQ(counters[i][0], counters[i][1]) << "counter " << i;
  // The bounds are compared with the fresh reader's for the same reason; values left from the
  // 300-atom chain would stretch the extent of the next chemical.
  const double bounds[][2] = {{r.maxX, f.maxX}, {r.maxY, f.maxY}, {r.maxZ, f.maxZ},
                              {r.minX, f.minX}, {r.minY, f.minY}, {r.minZ, f.minZ}};
  for (const auto& b : bounds) EXPECT_EQ(b[0], b[1]);
}

// Texts read one after the other through one state give what a fresh
// state gives each: nothing of a large record, of a read that failed with
// its comment, lists and sketch texts stored, or of an open data value
// reaches the next text.
TEST(MolReader, AKeptStateReadsEachTextAsAFreshOne) {
  // The order matters, as one reader takes them in turn. The large record comes first, then a text
  // that fails at its counts line, then texts that leave comments, lists, sketch texts or an open
  // value, with small plain records and an empty text in between that would show left-overs.
  const std::string texts[] = {
      chain(300, {"M  ALS   1  2 F C   N   ", "M  ZZL    1.0000    2.0000 t"}) + "> <A>\n1\n\n$$$$\n",
      "named\n  test\ncomment\n  3 ab\n",
      withText("n\n  test\nkept comment\n", {"M  ALS   2  1 T O   ", "M  ZZC   1 label", "M  APO  3   1   1"}),
      record(ethanol(), ethanolBonds(), {}, "plain") + "$$$$\n",
      withText("t\n  test\n\n", {"M  CHG  1   3  -1", "M  END", "> <B>", "open value"}),
      chain(4) + "$$$$\n" + record(ethanol(), ethanolBonds(), {"M  RAD  1   2   2"}, "second"),
      "",
      chain(2, {"M  ISO  1   1  13"}),
  };
  S_KEMB kept{KivString()};
  // Nothing resets the reader between the texts here, so the overload that takes it has to start
  // clean by itself, also after a failed read.
  for (const std::string& t : texts) EXPECT_EQ(readDescribed(t, &kept), readDescribed(t, nullptr)) << t;
}

// ---- failures and whole inputs ----

TEST(MolReader, MalformedRecordsFailKeepingEarlierChemicals) {
  std::string good = record(ethanol(), ethanolBonds()) + "$$$$\n";
  std::string atoms;
  for (const A& a : ethanol()) atoms += atomLine(a) + "\n";
  struct Case {
    const char* what;
    std::string bad;
  };
  // Each text breaks one rule. Atom numbers in bond lines run from 1 to the atom count, so with
  // three atoms both 0 and 4 are faults. A bond line must reach its type: "  1  2" fails, while
  // the nine characters of "  1  2  1" are accepted elsewhere.
  const Case cases[] = {
      {"short counts line", "x\n\n\n  3 2\n" + atoms},
      {"no digits in the bond count", "x\n\n\n  3 ab  0  0  0  0  0  0  0  0999 V2000\n"},
      {"short atom line", "x\n\n\n" + countsLine(1, 0) + "\n    0.0000    0.0000    0.0000\n"},
      {"bond atom beyond the atoms", "x\n\n\n" + countsLine(3, 1) + "\n" + atoms + "  1  4  1\n"},
      {"bond atom 0", "x\n\n\n" + countsLine(3, 1) + "\n" + atoms + "  0  1  1\n"},
      {"bond from an atom to itself", "x\n\n\n" + countsLine(3, 1) + "\n" + atoms + "  2  2  1\n"},
      {"short bond line", "x\n\n\n" + countsLine(3, 1) + "\n" + atoms + "  1  2\n"},
      {"APO count 3", "x\n\n\n" + countsLine(3, 0) + "\n" + atoms + "M  APO  3   1   1\n"},
  };
  for (const Case& c : cases) {
    bool ok = true;
    // The faulty record stands between two good ones. One chemical in the result means that the
    // first was kept and that reading stopped at the fault without going on to the third record.
    GVector<Chemical> out = readAll(good + c.bad + "M  END\n$$$$\n" + good, &ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(out.size(), 1) << c.what;
  }
}

TEST(MolReader, WholeInputRules) {
  // No "M  END" and no "$$$$": the record is still completed.
  std::string bare = "n\n\n\n" + countsLine(3, 2) + "\n";
  for (const A& a : ethanol()) bare += atomLine(a) + "\n";
  // The last bond line has no line end, so the end of the text has to complete that line and then
  // the record.
  bare += bondLine(1, 2, 1) + "\n" + bondLine(2, 3, 1);
  Chemical m = readOne(bare);
  EXPECT_EQ(m->nAtoms(), 3);
  EXPECT_EQ(m->nBonds(), 2);
  // Cut off in the bond block: dropped without error.
  bool ok = false;
  // Cuts at the last newline, which removes the second of the two bonds announced. The record is
  // incomplete, and unlike a malformed one it does not make the read fail.
  GVector<Chemical> cut = readAll(bare.substr(0, bare.rfind('\n')), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(cut.size(), 0);
  // CR LF line ends.
  std::string crlf;
  for (char c : record(ethanol(), ethanolBonds(), {"M  CHG  1   3  -1"})) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  Chemical w = readOne(crlf);
  // The charge is the last field of its line, directly before the carriage return, and still has
  // to read as -1, stored as -12.
  EXPECT_EQ(w->atom(2).common.charge, -12);
  // Two records, exactly one expected by String2Chemical.
  Chemical two;
  std::string pair = record(ethanol(), ethanolBonds()) + "$$$$\n" + record(ethanol(), ethanolBonds());
  // Two records make the call return false, yet the output still receives a chemical. The return
  // value must be checked; a chemical that is not null is no sign of success.
  EXPECT_FALSE(String2Chemical(KivString(pair.c_str()), two, nullptr));
  EXPECT_FALSE(two.isNull());
  Chemical one;
  EXPECT_TRUE(one.fromMol(KivString(record(ethanol(), ethanolBonds()).c_str()), nullptr));
  EXPECT_EQ(one->nAtoms(), 3);
}

// A line ends at "\n"; a "\r" before it goes with the line end, and one
// more "\r" is taken off the line itself, whatever the rest of the text
// uses. A "\r" inside a line stays.
TEST(MolReader, LineEndsOfTheText) {
  struct Case {
    const char* what;
    const char* end;   // after every line
    const char* last;  // after the value line, the last of the text
    const char* name;  // the header line
    const char* value;
  };
  // With three carriage returns one goes with the newline and one is taken off the line, so "n"
  // keeps a single "\r". A last line without a newline loses one at most: "v\r" becomes "v", and
  // "v\r\r" becomes "v\r".
  const Case cases[] = {
      {"newlines", "\n", "\n", "n", "v"},
      {"CR LF", "\r\n", "\r\n", "n", "v"},
      {"CR CR LF", "\r\r\n", "\r\r\n", "n", "v"},
      {"three CRs keep one", "\r\r\r\n", "\r\r\r\n", "n\r", "v\r"},
      {"a last line without line end", "\r\n", "\r", "n", "v"},
      {"a last line with two CRs", "\n", "\r\r", "n", "v\r"},
      {"a CR inside a line", "\n", "", "n\rm", "v\rw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool inside = std::string(c.what) == "a CR inside a line";
    std::vector<std::string> lines = {inside ? "n\rm" : "n", "  test", ""};
    std::string text;
    for (const std::string& l : lines) text += l + c.end;
    // The case's line end is used for the structural lines as well, so in the case of three
    // returns the counts line, the atom lines, "M  END" and the item header must all be understood
    // with a carriage return still at their end.
    text += countsLine(3, 2) + c.end;
    for (const A& a : ethanol()) text += atomLine(a) + c.end;
    text += bondLine(1, 2, 1) + c.end + bondLine(2, 3, 1) + c.end;
    text += std::string("M  END") + c.end + "> <P>" + c.end + (inside ? "v\rw" : "v") + c.last;
    Chemical m = readOne(text);
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m->nAtoms(), 3);
    EXPECT_EQ(std::string(m->name.c_str()), c.name);
    ASSERT_NE(item(m, "P"), nullptr);
    EXPECT_EQ(std::string(item(m, "P")->second.toString().c_str()), c.value);
  }
}

// "$$$$" anywhere in a line after the connection table ends the record;
// "$$$" does not, and the lines after it go on as the value.
TEST(MolReader, RecordEndLines) {
  struct Case {
    const char* line;
    int records;
  };
  const Case cases[] = {{"$$$$", 2}, {"$$$$  \t", 2}, {"  $$$$", 2}, {"x$$$$y", 2}, {"$$$", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // No blank line closes the value, so the line under test is met while the value is still open,
    // the place where a separator could be taken for text.
    std::string text = record(ethanol(), ethanolBonds()) + "> <A>\n1\n" + c.line + "\n" +
                       record(ethanol(), ethanolBonds(), {}, "two") + "$$$$\n";
    bool ok = false;
    GVector<Chemical> out = readAll(text, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(out.size(), c.records);
    ASSERT_NE(item(out[0], "A"), nullptr);
    if (c.records == 2) {
      EXPECT_EQ(item(out[0], "A")->second.toInt(), 1);
      EXPECT_STREQ(out[1]->name.c_str(), "two");
    } else {
      // After "$$$" the value runs on through the next record's name and program line until that
      // header's empty third line ends it. The table that follows is not read as a record, and the
      // final "$$$$" completes the one chemical.
      EXPECT_EQ(std::string(item(out[0], "A")->second.toString().c_str()), "1\n$$$\ntwo\n  test");
    }
  }
}

TEST(MolReader, ConnectionTablesOfThirdVersionGiveEmptyChemicalsWithItems) {
  // The counts line announces no atoms and the table is in "M  V30" lines, which are passed over.
  // The data item after "M  END" is still read.
  std::string v3 =
      "v3\n  test\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
      "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n"
      "M  V30 END CTAB\nM  END\n> <ID>\n42\n\n$$$$\n";
  bool ok = false;
  GVector<Chemical> out = readAll(v3 + v3, &ok);
  EXPECT_TRUE(ok);
  // Reading the record twice shows that the reader finds its way back to a header after such a
  // table. The checks below look at the second chemical for that reason.
  ASSERT_EQ(out.size(), 2);
  EXPECT_EQ(out[1]->nAtoms(), 0);
  ASSERT_NE(item(out[1], "ID"), nullptr);
  EXPECT_EQ(item(out[1], "ID")->second.toInt(), 42);
}

// ---- property lines ----

TEST(MolReader, PropertyLines) {
  struct Case {
    const char* line;
    int atom;  // 0-based atom looked at
    int element, charge12, massDiff, subst, radical;
    bool apo;
  };
  // Atom numbers in the lines count from 1, the atom column from 0. A charge of 10 is stored as
  // 120 and fits a signed byte, 11 would be 132 and does not. Isotope 13 on carbon is a difference
  // of 13 - 12 = 1. Entries naming a missing atom or a value out of range are skipped, and the
  // rest of the line is still read.
  const Case cases[] = {
      {"M  CHG  2   1   1   3  -2", 0, EL_C, 12, 0, 0, 0, false},
      {"M  CHG  2   1   1   3  -2", 2, EL_O, -24, 0, 0, 0, false},
      {"M  CHG  1   3  10", 2, EL_O, 120, 0, 0, 0, false},
      // Beyond +-10 the charge byte cannot hold it: the entry is skipped.
      {"M  CHG  1   3  11", 2, EL_O, 0, 0, 0, 0, false},
      {"M  CHG  1   3 -15", 2, EL_O, 0, 0, 0, 0, false},
      {"M  CHG  2   9   1   3   1", 2, EL_O, 12, 0, 0, 0, false},  // atom 9 skipped
      {"M  RAD  1   2   3", 1, EL_C, 0, 0, 0, 3, false},
      {"M  RAD  1   2   4", 1, EL_C, 0, 0, 0, 0, false},
      {"M  ISO  1   1  13", 0, EL_C, 0, 1, 0, 0, false},
      {"M  ISO  1   1 999", 0, EL_C, 0, 0, 0, 0, false},  // difference beyond a byte
      {"M  RGP  1   3   2", 2, EL_R1 + 1, 0, 0, 0, 0, false},
      {"M  RGP  1   3  20", 2, EL_O, 0, 0, 0, 0, false},
      {"M  SUB  1   2   9", 1, EL_C, 0, 0, 6, 0, false},
      {"M  SUB  1   2  -2", 1, EL_C, 0, 0, -2, 0, false},
      {"M  APO  1   2   1", 1, EL_C, 0, 0, 0, 0, true},
      {"M  APO  2   1   1   3   2", 2, EL_O, 0, 0, 0, 0, true},
      {"M  XYZ  1   1   1", 0, EL_C, 0, 0, 0, 0, false},
      // A count beyond the entries present reads what is there.
      {"M  CHG  4   1   1", 0, EL_C, 12, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Each line gets a record of its own, so values that should be 0 cannot come from an earlier
    // case.
    Chemical m = readOne(record(ethanol(), ethanolBonds(), {c.line}));
    ASSERT_FALSE(m.isNull()) << c.line;
    const S_KIV_AT& a = m->atom(c.atom);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(a.element(), c.element);
    EXPECT_EQ(a.common.charge, c.charge12);
    EXPECT_EQ(a.massDiff, c.massDiff);
    EXPECT_EQ(a.common.subst, c.subst);
    EXPECT_EQ(int((a.flags & AT_RADICAL_MASK) >> AT_RADICAL_SHIFT), c.radical);
    EXPECT_EQ((a.flags & AT_APO) != 0, c.apo);
  }
}

TEST(MolReader, RadicalKeepsTheAtomsOtherFlags) {
  // The writer puts APO and CHG before RAD: those flags must survive it.
  Chemical m = readOne(record(ethanol(), ethanolBonds(),
                              {"M  APO  1   2   1", "M  CHG  1   2   1", "M  RAD  1   2   2"}));
  const S_KIV_AT& a = m->atom(1);
  EXPECT_NE(a.flags & AT_APO, 0u);
  EXPECT_NE(a.flags & AT_CHARGE_GIVEN, 0u);
  EXPECT_EQ(a.common.charge, 12);
  EXPECT_EQ(int((a.flags & AT_RADICAL_MASK) >> AT_RADICAL_SHIFT), 2);
  // A list atom stays one.
  Chemical r = readOne(record(ethanol(), ethanolBonds(),
                              {"M  ALS   2  2 F C   N   ", "M  RAD  1   2   1"}));
  EXPECT_NE(r->atom(1).flags & AT_IS_LIST, 0u);
  EXPECT_EQ(int((r->atom(1).flags & AT_RADICAL_MASK) >> AT_RADICAL_SHIFT), 1);
}

TEST(MolReader, AliasValueAndGroupLinesDoNotEndTheBlock) {
  // An alias and a group line take the line after them as their text, so "OMe" and "Et" must not
  // be judged as property lines; a value line carries its text itself. The charge and isotope
  // lines placed after them show that the block goes on.
  Chemical m = readOne(record(ethanol(), ethanolBonds(),
                              {"A    3", "OMe", "M  CHG  1   3  -1", "V    1 note",
                               "G    2  1", "Et", "M  ISO  1   1  13"}));
  EXPECT_EQ(m->atom(2).common.charge, -12);
  EXPECT_EQ(m->atom(0).massDiff, 1);
  // Any other line ends the block: a data item header right after it is lost.
  Chemical n = readOne(record(ethanol(), ethanolBonds(), {"X  junk", "M  CHG  1   3  -1"}));
  EXPECT_EQ(n->atom(2).common.charge, 0);
}

TEST(MolReader, AtomListLines) {
  // Seventeen entries with a matching count: the line is well formed and merely too long. It is
  // skipped as a whole, neither cut to the entries that fit nor treated as an error.
  std::string seventeen = "M  ALS   1 17 F ";
  for (int i = 0; i < 17; ++i) seventeen += "C   ";
  Chemical skipped = readOne(record(ethanol(), ethanolBonds(), {seventeen}));
  EXPECT_EQ(skipped->atom(0).flags & AT_IS_LIST, 0u);
  // Either no array or an empty one is accepted, since both mean that the chemical has no atom
  // lists.
  EXPECT_TRUE(!skipped->atomLists || skipped->atomLists->count == 0);

  Chemical m = readOne(record(ethanol(), ethanolBonds(),
                              {"M  ALS   1  2 F C   N   ", "M  ALS   3  2 T R1  O   "}));
  ASSERT_NE(m->atomLists, nullptr);
  ASSERT_EQ(m->atomLists->count, 2);
  // The list keeps the 1-based atom number of the file, so l.atom == 1 belongs to atom(0). Code
  // that looks up the atom has to subtract 1.
  const S_ALS& l = (*m->atomLists)[0];
  EXPECT_EQ(l.atom, 1);
  // The letter decides the kind: F gives 1 and T, the exclusion list, gives 0. It is easy to read
  // this the wrong way round.
  EXPECT_EQ(l.listKind, 1);
  ASSERT_EQ(l.count, 2);
  EXPECT_EQ(l.items[0].element, EL_C);
  EXPECT_EQ(l.items[0].op, 2);
  EXPECT_EQ(l.items[1].element, EL_N);
  EXPECT_NE(m->atom(0).flags & AT_IS_LIST, 0u);
  const S_ALS& r = (*m->atomLists)[1];
  EXPECT_EQ(r.listKind, 0);
  // A list naming R1 makes its atom an R label.
  EXPECT_EQ(m->atom(2).element(), EL_R1);

  // The old-style list block: element numbers, the T of an exclusion list.
  std::string old = "old\n\n\n  3  2  1  0  0  0  0  0  0  0999 V2000\n";
  for (const A& a : ethanol()) old += atomLine(a) + "\n";
  old += bondLine(1, 2, 1) + "\n" + bondLine(2, 3, 1) + "\n";
  // Atom 3, T, two entries, then element numbers in place of symbols: 7 is nitrogen and 8 is
  // oxygen.
  old += "    3 T    2   7   8\nM  END\n";
  Chemical o = readOne(old);
  ASSERT_NE(o->atomLists, nullptr);
  ASSERT_EQ(o->atomLists->count, 1);
  EXPECT_EQ((*o->atomLists)[0].atom, 3);
  EXPECT_EQ((*o->atomLists)[0].listKind, 0);
  ASSERT_EQ((*o->atomLists)[0].count, 2);
  EXPECT_EQ((*o->atomLists)[0].items[1].element, EL_O);
}

TEST(MolReader, OwnPropertyLines) {
  Chemical d = readOne(record(ethanol(), {bondLine(1, 2, 9), bondLine(2, 3, 1)},
                              {"M  ZZP   1  2-4;r5", "M  ZZP   3 1-2"}));
  // "2-4;r5" splits into a range and a ring part: dist[0] = 2, dist[1] = 4 and dist[2] = 5. The
  // second line names bond 3 of two and is ignored without failing the read.
  EXPECT_EQ(d->bond(0).dist[0], 2);
  EXPECT_EQ(d->bond(0).dist[1], 4);
  EXPECT_EQ(d->bond(0).dist[2], 5);
  EXPECT_EQ(d->bond(1).dist[0], 0);  // bond 3 does not exist
  // The lines sit in one record to show that they do not disturb each other. The one for atom 9
  // names an atom that is not there and must be dropped, with the read still succeeding.
  Chemical m = readOne(record(ethanol(), ethanolBonds(),
                              {"M  ZZC   1 alpha beta", "M  ZZM   2 7", "M  ZZQ   3 -0.250000",
                               "M  ZZB   3 0.500000", "M  ZZK   1 1.25", "M  ZZD   1 3 5",
                               "M  ZZL    1.0000    2.0000 \"_SITE_;;A\\\"B\"",
                               "M  ZZC   9 nobody", "M  ZLS   2 [C,N;H0]"}));
  EXPECT_STREQ(m->atom(0).text.c_str(), "alpha beta");
  EXPECT_EQ(m->atom(1).mapNum, 7);
  EXPECT_FLOAT_EQ(m->atom(2).partialCharge, 0.5f);  // the later of ZZQ and ZZB
  // The tolerance is stored in hundredths: 1.25 becomes 125.
  EXPECT_EQ(m->atom(0).tolerance, 125);
  EXPECT_EQ(m->bond(0).dist[0], 3);
  EXPECT_EQ(m->bond(0).dist[1], 5);
  ASSERT_NE(m->texts, nullptr);
  ASSERT_EQ(m->texts->count, 1);
  // The outer quotes are removed and the escaped quote inside becomes a plain one, while the
  // semicolons stay as they are.
  EXPECT_STREQ((*m->texts)[0].text.c_str(), "_SITE_;;A\"B");
  EXPECT_FLOAT_EQ((*m->texts)[0].y, 2.f);
  EXPECT_NE(m->atom(1).flags & AT_IS_LIST, 0u);
}

TEST(MolReader, SketchTextBlock) {
  // The field at offset 15 announces two sketch texts. It is this number that ends the text block,
  // as no line marks its end.
  std::string t = "texts\n\n\n" + countsLine(3, 2).replace(15, 3, "  2") + "\n";
  for (const A& a : ethanol()) t += atomLine(a) + "\n";
  t += bondLine(1, 2, 1) + "\n" + bondLine(2, 3, 1) + "\n";
  t += "    1.0000    2.0000\nfirst\n    3.0000    4.0000\nsecond\nM  CHG  1   1   1\nM  END\n";
  Chemical m = readOne(t);
  ASSERT_NE(m->texts, nullptr);
  ASSERT_EQ(m->texts->count, 2);
  EXPECT_STREQ((*m->texts)[1].text.c_str(), "second");
  EXPECT_FLOAT_EQ((*m->texts)[1].x, 3.f);
  // The charge line comes directly after the second text. It takes effect only if exactly four
  // lines were used for the texts; one more and it would have been swallowed.
  EXPECT_EQ(m->atom(0).common.charge, 12);
}

// ---- data items ----

TEST(MolReader, DataValuesAreTyped) {
  struct Case {
    const char* text;
    KivVariantType type;
  };
  // A text becomes a number only in a plain form. Leading zeros, a plus sign and an exponent keep
  // it a string, so "007" is not turned into 7. "0" stays a string too, and 99999999999 does as
  // well, being too large for a 32-bit integer.
  const Case cases[] = {{"0", KV_String},    {"-12", KV_Int},    {"3.5", KV_Real},
                        {"007", KV_String},  {"+5", KV_String},  {"1e5", KV_String},
                        {"2.50", KV_Real},   {"", KV_String},    {"12abc", KV_String},
                        {"99999999999", KV_String}, {"1e999.", KV_String}, {"x.y", KV_String}};
  for (const Case& c : cases)
    EXPECT_EQ(smartConvertToVariant(c.text).type(), c.type) << c.text;
  EXPECT_EQ(smartConvertToVariant("-12").toInt(), -12);
  EXPECT_DOUBLE_EQ(smartConvertToVariant("2.50").toReal(), 2.5);
}

TEST(MolReader, DataItemsNamesAndValues) {
  // The item headers vary on purpose: extra blanks and a number after the name, a blank or a dot
  // in the name, and one header with no name in brackets. The last value has no blank line after
  // it and is ended by the separator.
  std::string r1 = record(ethanol(), ethanolBonds()) +
                   ">  <MW> (1)\n46.07\n\n> <mol weight>\n46\n\n> <MODEL.SOURCE>\nline one\n"
                   "line two\n\n>no name here\n> <LAST>\n0\n$$$$\n";
  std::string r2 = record(ethanol(), ethanolBonds(), {}, "two") + "> <mol weight>\n7\n\n> <C>\nc\n$$$$\n";
  KivStringVector names;
  bool ok = false;
  GVector<Chemical> out = readAll(r1 + r2, &ok, &names);
  ASSERT_TRUE(ok);
  ASSERT_EQ(out.size(), 2);
  const Chemical& a = out[0];
  // Five header lines give four items, because ">no name here" has no bracketed name and adds
  // none.
  ASSERT_EQ(a->props.size(), 4);
  EXPECT_STREQ(a->props[0].first.c_str(), "MW");
  EXPECT_EQ(a->props[0].second.type(), KV_Real);
  EXPECT_STREQ(a->props[1].first.c_str(), "mol_weight");
  EXPECT_EQ(a->props[1].second.toInt(), 46);
  EXPECT_STREQ(a->props[2].first.c_str(), "MODEL_SOURCE");
  EXPECT_STREQ(a->props[2].second.toString().c_str(), "line one\nline two");
  // A value ended by "$$$$" is stored when the record completes.
  EXPECT_STREQ(a->props[3].second.toString().c_str(), "0");
  EXPECT_EQ(a->props[3].second.type(), KV_String);
  ASSERT_EQ(out[1]->props.size(), 2);
  // Both records have "mol weight"; each chemical keeps its own value, 46 in the first and 7 here.
  EXPECT_EQ(out[1]->props[0].second.toInt(), 7);
  EXPECT_STREQ(out[1]->name.c_str(), "two");
  std::vector<std::string> got;
  for (int i = 0; i < names.size(); ++i) got.push_back(names[i].c_str());
  // The list is the union over the records in order of first appearance, with cleaned names. The
  // repeated "mol_weight" appears once, and C from the second record comes last.
  EXPECT_EQ(got, (std::vector<std::string>{"MW", "mol_weight", "MODEL_SOURCE", "LAST", "C"}));
}

TEST(MolReader, ManyItemNamesListedOnceInOrderOfFirstMeeting) {
  // Three records of 400 items whose names repeat within and across the
  // records, differ in case only or clean to the same text.
  std::string text;
  std::vector<std::string> expected;
  for (int r = 0; r < 3; r++) {
    const std::string title = "r" + std::to_string(r);
    text += record(ethanol(), ethanolBonds(), {}, title.c_str());
    for (int i = 0; i < 400; i++) {
      // 457 is prime, so within a record the 400 values of k differ, while the names made from k /
      // 2 repeat: k = 4 and k = 5 both give "item2". k = 2 and k = 3 give "item1" and "ITEM1",
      // which differ in case and count as two names.
      int k = (i * (r + 3) + r * 101) % 457;
      std::string name = (k % 3 ? "item" : "ITEM") + std::to_string(k / 2) + (k % 11 ? "" : ".x");
      text += "> <" + name + ">\n" + std::to_string(i) + "\n\n";
      std::string clean = name;
      // Replacing the dot is enough, because the names built above hold nothing else but letters
      // and digits. k = 11 gives "item5.x", which is expected as "item5_x".
      for (char& c : clean)
        if (c == '.') c = '_';
      if (std::find(expected.begin(), expected.end(), clean) == expected.end()) expected.push_back(clean);
    }
    text += "$$$$\n";
  }
  KivStringVector names;
  // An entry put in beforehand must be gone afterwards; if the reader appended to the list, the
  // comparison would fail at its first name.
  names.append(KivString("left over"));  // the reader starts the list afresh
  bool ok = false;
  GVector<Chemical> out = readAll(text, &ok, &names);
  ASSERT_TRUE(ok);
  ASSERT_EQ(out.size(), 3);
  // Repeated names are merged in the list of names but not in the chemical, which keeps an item
  // for each header, 400 in all.
  EXPECT_EQ(out[2]->props.size(), 400);
  std::vector<std::string> got;
  for (int i = 0; i < names.size(); ++i) got.push_back(names[i].c_str());
  EXPECT_EQ(got, expected);
  // The same list read into again holds the same names.
  out = readAll(text, &ok, &names);
  got.clear();
  for (int i = 0; i < names.size(); ++i) got.push_back(names[i].c_str());
  EXPECT_EQ(got, expected);
}

TEST(MolReader, PropNameCleaning) {
  // The cleaning works on bytes: the two bytes above 127 give one underscore each. An empty name
  // stays empty.
  const char* cases[][2] = {{"MODEL.SOURCE", "MODEL_SOURCE"}, {"a b-c", "a_b_c"},
                            {"\xc3\xa9x9", "__x9"}, {"", ""}};
  for (const auto& c : cases) {
    KivString s(c[0]);
    // The string is changed in place, so the result is read from s itself.
    check_prop_name(s);
    EXPECT_STREQ(s.c_str(), c[1]) << c[0];
  }
}

// ---- R-group query files ----

std::string ctab(const std::vector<A>& atoms, const std::vector<std::string>& bonds,
                 const std::vector<std::string>& props) {
  std::string r = record(atoms, bonds, props);
  // Three nested searches find the third newline, the end of the header, and the text after it
  // starts with the counts line. A "$CTAB" block holds the table without header lines, so these
  // would shift its first line.
  return r.substr(r.find('\n', r.find('\n', r.find('\n') + 1) + 1) + 1);  // no header lines
}

TEST(MolReader, RGroupQueryFiles) {
  // The atom is written as the general "R#" and gets its number from the property line: atom 2 is
  // R2.
  std::string root = ctab({{0, 0, 0, "C"}, {1.5, 0, 0, "R#"}}, {bondLine(1, 2, 1)},
                          {"M  RGP  1   2   2"});
  std::string member = ctab({{0, 0, 0, "O"}}, {}, {});
  // R2 is listed before R1, and the R1 block has no member, so the checks show both the order of
  // storage and an empty group.
  std::string file = "$MDL  REV  1\n$MOL\n$HDR\nq\n\n\n$END HDR\n$CTAB\n" + root +
                     "$END CTAB\n$RGP\n  2\n$CTAB\n" + member + "$END CTAB\n$CTAB\n" + member +
                     "$END CTAB\n$END RGP\n$RGP\n  1\n$END RGP\n$END MOL\n";
  bool ok = false;
  GVector<Chemical> out = readAll(file, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(out.size(), 1);
  const Chemical& c = out[0];
  EXPECT_EQ(c->nAtoms(), 2);
  EXPECT_EQ(c->atom(1).element(), EL_R1 + 1);
  // Groups are stored under their number less 1, not in file order: R1 is at index 0 with no
  // members, and R2 is at index 1 with two.
  ASSERT_EQ(c->rgroups.size(), 2);
  EXPECT_EQ(c->rgroups[0].size(), 0);
  ASSERT_EQ(c->rgroups[1].size(), 2);
  EXPECT_EQ(c->rgroups[1][0]->atom(0).element(), EL_O);

  struct Case {
    const char* what;
    std::string text;
  };
  // Each text leaves out or spoils one part of the nesting. R number 20 is out of range here,
  // whereas in an "M  RGP" line it is merely skipped.
  const Case bad[] = {
      {"no $MOL", "$MDL\n$CTAB\n" + root + "$END CTAB\n$END MOL\n"},
      {"no $END MOL", "$MDL\n$MOL\n$CTAB\n" + root + "$END CTAB\n"},
      {"R number 20", "$MDL\n$MOL\n$CTAB\n" + root + "$END CTAB\n$RGP\n 20\n$END RGP\n$END MOL\n"},
      {"block not closed", "$MDL\n$MOL\n$CTAB\n" + root},
      {"no $END RGP", "$MDL\n$MOL\n$CTAB\n" + root + "$END CTAB\n$RGP\n 1\n$END MOL\n"},
  };
  for (const Case& b : bad) {
    bool r = true;
    // The chemicals returned are ignored, as the flag alone is under test. It starts as true so
    // that a call that never set it would be noticed.
    readAll(b.text, &r);
    EXPECT_FALSE(r) << b.what;
  }
}

}  // namespace molreader_test
