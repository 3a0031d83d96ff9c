// Tests of read <kind> T, the entries of indexed databases: plain tables
// of entry places (ID, ST, LE, DA, FI, DIR, EXT) read as variables,
// objects, sequences or printed; index tables over code-made index files
// in the 32-bit and 64-bit forms with two data files, read as one table of
// chemicals, as MOL2 objects and as sequences with DE and DR; and the
// broken tables and records that fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/rdindex.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "base/values/numvector.h"
#include "tables/shell/vektable.h"
#include "tests/engine/io/read/rdtextfixture.h"
#include "tests/engine/testshell.h"

namespace rdindex_test {

// A MOL2 record of n carbon atoms.
std::string mol2(const char* name, int n) {
  std::string s = std::string("@<TRIPOS>MOLECULE\n") + name + "\n";
  // The counts line declares n atoms and no bonds, so the record ends after its ATOM section.
  s += std::to_string(n) + " 0 1 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
  // The atoms lie 2.0 apart along x, at 0, 2, 4 and so on.
  for (int i = 0; i < n; i++)
    s += std::to_string(i + 1) + " C" + std::to_string(i + 1) + " " + std::to_string(2.0 * i) + " 0 0 C.3\n";
  return s;
}

// An SD record of one atom with the item A.
std::string sd(const char* title, const char* a) {
  // The closing $$$$ line belongs to the entry, so records laid end to end in one file stay
  // separate and their length covers the terminator.
  return std::string(title) +
         "\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n> <A>\n" +
         a + "\n\n$$$$\n";
}

// The PDB test lays this same text twice, so nothing in the entry tells the two objects apart and
// their names can come only from the ID column.
const char kPdbEntry[] =
    "ATOM      1  N   GLY A   1       1.000   2.000   3.000  1.00  0.00           N\n"
    "ATOM      2  CA  GLY A   1       2.400   2.000   3.000  1.00  0.00           C\n"
    "END\n";

// Appends the low n bytes of v, the most significant first: v = 258 with n = 2 gives the bytes 1
// and 2. Higher bytes are dropped without notice, so the value must fit the field.
void putBig(std::string* s, unsigned long long v, int n) {
  for (int i = n - 1; i >= 0; i--) s->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Builds the two forms of indexed table that the tests read. plain() makes a table whose ordinary
// columns hold the entry places, usually taken from lay(). indexTable() attaches a header that
// points to a binary index file, and field() then adds the columns that sequence reads need. The
// other helpers fetch results from the shell by name.
class IndexTest : public rdtextfixture::ReaderTest {
protected:
  S_VATB* table(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    // The type has to be checked before the cast, because the lookup hands back an untyped pointer
    // for whatever the name holds. A name of another type gives null.
    return type == WD_TABLE ? static_cast<S_VATB*>(v) : nullptr;
  }
  // A plain entry table from csv, with the headers DIR and EXT when given.
  S_VATB* plain(const char* name, const std::string& csv, const char* dir, const char* ext) {
    S_VATB* t = csvTable(name, csv);
    if (!t) return nullptr;
    VekTable v(t);
    // DIR and EXT are headers of the whole table, not columns. Passing null leaves one out, which
    // the test of a table without DIR, EXT and FI depends on.
    if (dir) v.addSHeader("DIR", KivString(dir), -1, 0);
    if (ext) v.addSHeader("EXT", KivString(ext), -1, 0);
    return table(name);
  }
  // Entries laid end to end in a data file: their ST and LE.
  struct Laid {
    // Parallel lists: st[i] and le[i] describe entry i in the order given.
    std::vector<long long> st, le;
  };
  Laid lay(const char* name, const std::vector<std::string>& entries) {
    Laid l;
    std::string all;
    for (const std::string& e : entries) {
      // The start is the size of the text before the entry is appended, so this must come before
      // the += below. Three entries of 3 bytes get the starts 0, 3 and 6.
      l.st.push_back(static_cast<long long>(all.size()));
      l.le.push_back(static_cast<long long>(e.size()));
      all += e;
    }
    file(name, all);
    return l;
  }
  // An index table over an index file of rows records: the header with
  // the data files names (file i: names[i] + ext in the home).
  S_VATB* indexTable(const char* name, int rows, const std::string& index, int entrySize, int offset,
                     bool wide, const std::vector<std::string>& names, const char* ext) {
    // The path must stay the same as indexPath below, since the table finds its records through
    // that field.
    file(std::string(name) + ".inx", index);
    VekTable v;
    v.makeInShell(KivString(name), rows, false);
    S_VATB* t = v.record();
    if (!t) return nullptr;
    // calloc leaves the fields not set here at zero. The header is handed to the table further
    // down together with TB_OWNS_INDEX, so the tests don't free it.
    S_IXHD* x = static_cast<S_IXHD*>(std::calloc(1, sizeof(S_IXHD)));
    // The directory carries its closing slash because the data file's path is made by joining
    // directory, name and extension.
    std::snprintf(x->directory, sizeof x->directory, "%s/", home.c_str());
    std::snprintf(x->indexPath, sizeof x->indexPath, "%s/%s.inx", home.c_str(), name);
    std::snprintf(x->extension, sizeof x->extension, "%s", ext);
    x->nFiles = static_cast<int>(names.size());
    // One slot more than there are names, so the array ends in a null pointer and is never a
    // request for zero elements.
    x->fileNames = static_cast<char**>(std::calloc(names.size() + 1, sizeof(char*)));
    for (size_t i = 0; i < names.size(); i++) x->fileNames[i] = strdup(names[i].c_str());
    // entrySize is the distance from one record to the next and may exceed the bytes used.
    // tableOffset is the number of bytes before the first record. wide selects 8-byte offsets with
    // 4-byte lengths in place of 4 and 2.
    x->entrySize = entrySize;
    x->tableOffset = offset;
    x->wide = wide;
    t->indexHeader = x;
    t->flags |= TB_OWNS_INDEX;
    // N, the row numbers from 1, for selections.
    NumVector<int> n(rows);
    for (int i = 0; i < rows; i++) n.setAt(i, i + 1);
    v.addIarrayColumn(KivString("N"), n, -1, 0);
    return t;
  }
  // A field column of an index table: its descriptor holds the position.
  void field(S_VATB* t, const char* name, int position) {
    VekTable v(t);
    S_VAIIAY* a = v.addIarrayColumn(KivString(name), -1);
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on
    // without the column.
    ASSERT_NE(a, nullptr) << name;
    S_IXFD* d = static_cast<S_IXFD*>(std::calloc(1, sizeof(S_IXFD)));
    std::snprintf(d->name, sizeof d->name, "%s", name);
    d->entryOffset = position;
    // The column's own array has to be freed before pt is overwritten, or it would leak. From here
    // on pt holds a descriptor and not integers, which goes with the size of -1.
    std::free(a->pt);
    a->pt = reinterpret_cast<int*>(d);
    a->size = -1;
  }
  // Gives "none" when the name is absent or is not a sequence, and then leaves de and dr as they
  // were. For a sequence, a missing description or reference text comes back as an empty string.
  std::string sequence(const char* name, std::string* de = nullptr, std::string* dr = nullptr) {
    int type = 0;
    const S_VASE* s = static_cast<const S_VASE*>(fnimnaValue(name, &type));
    if (type != WD_SEQUENCE || !s) return "none";
    if (de) *de = s->de ? s->de : "";
    if (dr) *dr = s->seex && s->seex->text2 ? s->seex->text2 : "";
    return std::string(s->se ? s->se : "", static_cast<size_t>(s->length));
  }
  // Joins the names in S_out with single spaces. A missing list and an empty one both give an
  // empty string.
  std::string outNames() {
    int type = 0;
    const S_VASTAY* a = static_cast<const S_VASTAY*>(fnimnaValue("S_out", &type));
    std::string s;
    for (int i = 0; a && i < a->size; i++) s += std::string(i ? " " : "") + a->pt[i];
    return s;
  }
};

// ---- plain tables -----------------------------------------------------------

TEST_F(IndexTest, PlainTablesHandEachSelectedEntryToItsReader) {
  Laid l = lay("db.txt", {"12\n", "34\n", "56\n"});
  std::string csv = "ID,ST,LE\n";
  for (int i = 0; i < 3; i++)
    csv += "e" + std::to_string(i + 1) + "," + std::to_string(l.st[i]) + "," + std::to_string(l.le[i]) + "\n";
  S_VATB* t = plain("idx", csv, (home + "/db").c_str(), ".txt");
  ASSERT_NE(t, nullptr);
  // The selection drops the middle row, so a reader that ignored it would also create e2. Each
  // variable takes its name from the ID column.
  run("read integer idx.ID != \"e2\"\n");
  EXPECT_EQ(value("e1"), "i 12") << reported;
  EXPECT_EQ(value("e2"), "none");
  EXPECT_EQ(value("e3"), "i 56");
  EXPECT_NE(printed.find(" Info> 2 entries read from " + home + "/db.txt\n"), std::string::npos) << printed;

  // Without a kind the entry is printed and not stored: its own newline is followed by one more,
  // and then by the information line in the singular.
  run("read idx.ID == \"e2\"\n");
  EXPECT_EQ(printed, "34\n\n Info> 1 entry read from " + home + "/db.txt\n");
}

TEST_F(IndexTest, FileColumnsInfoPartsAndSequences) {
  // Two data files; the rows of both taken in turns.
  Laid a = lay("a.dat", {"Info A1\nACDE\n", "Info A2\nFGHI\n"});
  Laid b = lay("b.dat", {"Info B1\nKLMN\n"});
  std::string csv = "ID,ST,LE,DA,FI\n";
  // DA is 8 because "Info A1\n" is 8 bytes long. The data starts at ST + DA and LE counts from
  // there, so an entry of 13 bytes gets LE 5. For s3, ST is 13 and its sequence starts at byte 21.
  csv += "s1,0," + std::to_string(a.le[0] - 8) + ",8,a\n";
  csv += "s2,0," + std::to_string(b.le[0] - 8) + ",8,b\n";
  csv += "s3," + std::to_string(a.st[1]) + "," + std::to_string(a.le[1] - 8) + ",8,a\n";
  // The path is DIR, FI and EXT joined, here home/ + a + .dat, so DIR needs its closing slash.
  S_VATB* t = plain("fi", csv, (home + "/").c_str(), ".dat");
  ASSERT_NE(t, nullptr);
  run("read sequence fi\n");
  EXPECT_EQ(sequence("s1"), "ACDE") << reported;
  EXPECT_EQ(sequence("s2"), "KLMN");
  EXPECT_EQ(sequence("s3"), "FGHI");
  EXPECT_NE(printed.find(" Info> 3 entries read\n"), std::string::npos) << printed;
  run("read info fi\n");
  // read info prints the DA bytes that precede each entry's data. The order is that of the rows,
  // A1, B1, A2, although A1 and A2 share a file.
  EXPECT_EQ(printed, "Info A1\n\nInfo B1\n\nInfo A2\n\n Info> 3 entries read\n") << reported;
}

TEST_F(IndexTest, PdbEntriesMakeOneObjectEach) {
  Laid l = lay("p.pdb", {kPdbEntry, kPdbEntry});
  std::string csv = "ID,ST,LE\n";
  csv += "first,0," + std::to_string(l.le[0]) + "\nsecond," + std::to_string(l.st[1]) + "," +
         std::to_string(l.le[1]) + "\n";
  // With no EXT and no FI column, DIR alone is the complete path of the data file.
  S_VATB* t = plain("pidx", csv, (home + "/p.pdb").c_str(), nullptr);
  ASSERT_NE(t, nullptr);
  run("read pdb pidx\n");
  EXPECT_NE(findObjectByName("first"), nullptr) << reported;
  EXPECT_NE(findObjectByName("second"), nullptr) << reported;
}

TEST_F(IndexTest, BrokenPlainTablesAndEntries) {
  file("d.txt", "12\n34\n");
  std::string home_ = home + "/";
  struct Bad {
    const char* what;
    const char* csv;
    const char* run;
    const char* reported;
    const char* printed;  // a part of what is printed, or null
  };
  // d.txt has 6 bytes, so the places 0,3 and 3,3 are good entries. A fault of the table itself
  // stops the read, while a bad entry is reported and passed over: its good neighbour still gives
  // " Info> 1 entry read", whether it comes before or after.
  const Bad cases[] = {
      {"no ID", "ST,LE\n0,3\n", "read integer b\n", "[2480] ID and/or ST,LE columns not found in the table  b0",
       nullptr},
      {"no LE", "ID,ST\nx,0\n", "read integer b\n", "[2480] ID and/or ST,LE columns not found", nullptr},
      {"a length past the file's end", "ID,ST,LE\nx,0,3\ny,3,1000000000\n", "read integer b\n",
       "[2487] reading record y: couldn't read 1000000000 bytes from", " Info> 1 entry read"},
      {"a start past the file's end", "ID,ST,LE\nx,100,3\ny,3,3\n", "read integer b\n",
       "[2487] reading record x: couldn't read 3 bytes", " Info> 1 entry read"},
      {"a negative length", "ID,ST,LE\nx,0,-4\ny,3,3\n", "read integer b\n",
       "[2485] LE[x]=-4  --negative entry length: what is that?", " Info> 1 entry read"},
      {"a negative start", "ID,ST,LE\nx,-5,3\ny,3,3\n", "read integer b\n",
       "[2484] reading record x: file position -5 is invalid", " Info> 1 entry read"},
      {"a kind without a reader", "ID,ST,LE\nx,0,3\n", "read mol2 b\n", "[2488] can't read this ....", nullptr},
  };
  int k = 0;
  for (const Bad& c : cases) {
    std::string name = "b" + std::to_string(k++);
    ASSERT_NE(plain(name.c_str(), c.csv, (home_ + "d.txt").c_str(), nullptr), nullptr) << c.what;
    std::string command = c.run;
    // Each command ends in "b\n", so size() - 2 is the position of the b. It is replaced by b0, b1
    // and so on, which gives every case a table of its own.
    command.replace(command.size() - 2, 1, name);
    run(command.c_str());
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << ": " << reported;
    if (c.printed) {
      EXPECT_NE(printed.find(c.printed), std::string::npos) << c.what << ": " << printed;
    }
  }
  // No DIR, EXT or FI; an empty table; a data file that is not there; a
  // name past 254 characters.
  plain("n", "ID,ST,LE\nx,0,3\n", nullptr, nullptr);
  run("read integer n\n");
  EXPECT_NE(reported.find("[2481] wrong index table: neither DIR or EXT or FI fields are found in the table  n"),
            std::string::npos)
      << reported;
  VekTable e;
  // This table has neither rows nor columns, and the message expected is the one for an empty
  // table, so emptiness must be checked ahead of the missing columns.
  e.makeInShell(KivString("e"), 0, false);
  run("read integer e\n");
  EXPECT_NE(reported.find("[2479] table is empty"), std::string::npos) << reported;
  ASSERT_NE(plain("m", "ID,ST,LE\nx,0,3\n", home_.c_str(), ".none"), nullptr);
  run("read integer m\n");
  EXPECT_NE(reported.find("index file \"" + home_ + ".none\" not found"), std::string::npos) << reported;
  // 255 characters are one more than the longest name accepted.
  ASSERT_NE(plain("l", "ID,ST,LE\nx,0,3\n", std::string(255, 'd').c_str(), nullptr), nullptr);
  run("read integer l\n");
  EXPECT_NE(reported.find("[2482] DIR and/or EXT names too long"), std::string::npos) << reported;
}

// ---- index tables over an index file ---------------------------------------

// Molecule records (offset, length) of entries laid in two data files:
// entry k goes to file k % 2.
struct Layout {
  std::string index;
  std::string files[2];
};

Layout molecules(const std::vector<std::string>& entries, bool wide, int header) {
  Layout l;
  // Filler ahead of the records, which the reader must skip by means of tableOffset.
  l.index.assign(static_cast<size_t>(header), 'H');
  for (size_t k = 0; k < entries.size(); k++) {
    int f = static_cast<int>(k % 2);
    // An offset packs file and position together as position * 2 + file. Entry 1, at the start of
    // file 1, gets 1; if entry 0 is 200 bytes long, entry 2 gets 400, which is file 0 at position
    // 200. It must be computed before the entry is appended to its file.
    unsigned long long offset = l.files[f].size() * 2 + static_cast<unsigned long long>(f);
    putBig(&l.index, offset, wide ? 8 : 4);
    putBig(&l.index, entries[k].size(), wide ? 4 : 2);
    l.index += "pad";  // records larger than the offset and length
    l.files[f] += entries[k];
  }
  return l;
}

TEST_F(IndexTest, SdIndexTablesMakeOneTableOfTheSelectedEntries) {
  std::vector<std::string> entries = {sd("m1", "1"), sd("m2", "2"), sd("m3", "3"), sd("m4", "4")};
  for (bool wide : {false, true}) {
    Layout l = molecules(entries, wide, 16);
    file("sd0.sdf", l.files[0]);
    file("sd1.sdf", l.files[1]);
    // A record takes 8 + 4 bytes in the wide form and 4 + 2 in the other, plus the 3 bytes of
    // "pad": 15 or 9. The offset of 16 matches the header length given to molecules().
    S_VATB* t = indexTable("SDX", 4, l.index, (wide ? 12 : 6) + 3, 16, wide, {"sd0", "sd1"}, ".sdf");
    ASSERT_NE(t, nullptr);
    // Leaving out row 3 makes row numbers and output positions differ, so IX must be 1, 2, 4 and
    // not 1, 2, 3. The word index is what asks for that column.
    run("read table SDX.N != 3 name=\"chosen\" index\n");
    const S_VATB* c = table("chosen");
    ASSERT_NE(c, nullptr) << reported;
    EXPECT_EQ(c->nRow, 3);
    const S_VAIIAY* a = VekTable(const_cast<S_VATB*>(c)).findIarrayColumnByName("chosen.A");
    const S_VAIIAY* ix = VekTable(const_cast<S_VATB*>(c)).findIarrayColumnByName("chosen.IX");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(ix, nullptr);
    EXPECT_EQ(std::vector<int>(a->pt, a->pt + 3), (std::vector<int>{1, 2, 4})) << wide;
    EXPECT_EQ(std::vector<int>(ix->pt, ix->pt + 3), (std::vector<int>{1, 2, 4})) << wide;
    EXPECT_EQ(integer("i_out"), 3);
  }
}

TEST_F(IndexTest, Mol2IndexTablesNumberTheObjectsOfOneName) {
  Layout l = molecules({mol2("a", 1), mol2("b", 2), mol2("c", 3)}, false, 0);
  file("m0.mol2", l.files[0]);
  file("m1.mol2", l.files[1]);
  S_VATB* t = indexTable("MX", 3, l.index, 9, 0, false, {"m0", "m1"}, ".mol2");
  ASSERT_NE(t, nullptr);
  run("read mol2 MX name=\"x\"\n");
  // Several entries under one name are numbered from 1. The single entry selected below keeps the
  // name y without a number.
  EXPECT_NE(findObjectByName("x1"), nullptr) << reported;
  EXPECT_NE(findObjectByName("x3"), nullptr) << reported;
  EXPECT_EQ(integer("i_out"), 3);
  run("read mol2 MX.N == 2 name=\"y\"\n");
  EXPECT_NE(findObjectByName("y"), nullptr) << reported;
  // An empty selection is not an error: it gives an information line and sets i_out to 0.
  run("read mol2 MX.N > 5 name=\"z\"\n");
  EXPECT_EQ(printed, " Info> no entries selected for reading using index file \"" + home + "/MX.inx\"\n");
  EXPECT_EQ(integer("i_out"), 0);
  // mmCIF entries only with table; SWISS-PROT entries go to their reader.
  run("read mmcif MX\n");
  EXPECT_EQ(printed + reported, "");
  // The entries are MOL2 text, so this complaint about their format shows that they did reach the
  // SWISS-PROT reader.
  run("read sequence swiss MX\n");
  EXPECT_NE(reported.find("[2523] this file doesn't look like a SWISSPROT-formatted sequence file"), std::string::npos)
      << reported;
}

TEST_F(IndexTest, BrokenMoleculeRecords) {
  // A single entry has file 0 and position 0, so its offset is 0 and the record is valid with one
  // data file as well as with two.
  std::string good = molecules({sd("m1", "1")}, false, 0).index;
  struct Bad {
    const char* what;
    std::string index;
    int nFiles;
    const char* reported;
  };
  std::string negative;
  // As a signed 32-bit number these four bytes are -16.
  putBig(&negative, 0xfffffff0ULL, 4);
  putBig(&negative, 10, 2);
  negative += "pad";
  std::string past;
  putBig(&past, 0, 4);
  // 60000 still fits the two length bytes but is far more than one.sdf holds.
  putBig(&past, 60000, 2);
  past += "pad";
  const Bad cases[] = {
      {"no data files", good, 0, "[2478] while reading index file"},
      {"a negative offset", negative, 1, "[2478] while reading index file"},
      {"an entry past its file's end", past, 1, "[2478] while reading index file"},
      {"a short index file", good.substr(0, 4), 1, "[1838] could only read 4[of 6] bytes"},
  };
  file("one.sdf", sd("m1", "1"));
  for (const Bad& c : cases) {
    S_VATB* t = indexTable("BX", 1, c.index, 9, 0, false, {"one"}, ".sdf");
    ASSERT_NE(t, nullptr);
    // The count is changed after the table is built, so the name array keeps its one entry while
    // the reader sees the count of the case. It is put back after the read so that both agree
    // again.
    t->indexHeader->nFiles = c.nFiles;
    run("read table BX\n");
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.what << ": " << reported;
    t->indexHeader->nFiles = 1;
  }
}

// ---- sequences of an index table --------------------------------------------

const char kSwiss[] =
    "ID   TEST_HUMAN     Reviewed;\n"
    "DE   RecName: Full=Test\n"
    "DE   protein one.\n"
    "DR   PDB; 1ABC; X-ray.\n"
    "DR   PDB; 2XYZ; NMR.\n"
    "SQ   SEQUENCE   9 AA;\n"
    "     ACDEF GHIK\n"
    "//\n";

struct Span {
  long long start, length;
};

// The span runs from the first occurrence of from up to, but not including, the next occurrence of
// to. For "TEST_HUMAN" and a space in kSwiss it is start 5, length 10. Both strings must occur in
// the entry, because a failed find is not caught here.
Span span(const std::string& entry, const std::string& from, const std::string& to) {
  size_t a = entry.find(from), b = entry.find(to, a);
  return {static_cast<long long>(a), static_cast<long long>(b - a)};
}

// The record of one entry at position in file of n files: offset, length,
// then (start, length) of ID, SQ, DE and DR from byte 6 (32-bit) or 12.
std::string seqRecord(long long position, int file, int n, const std::string& entry, bool wide) {
  std::string r;
  // The same packing as in molecules(), for n files: position 14 in file 1 of 2 gives 29, and 29 /
  // 2 = 14 with remainder 1.
  putBig(&r, static_cast<unsigned long long>(position * n + file), wide ? 8 : 4);
  putBig(&r, entry.size(), wide ? 4 : 2);
  Span id = span(entry, "TEST_HUMAN", " "), sq = span(entry, "     ACDEF", "//");
  Span de = span(entry, "DE ", "DR "), dr = span(entry, "DR ", "SQ ");
  // The order fixes where each field lies, and the tests' field() calls must follow it: bytes 6,
  // 10, 14 and 18 in the 32-bit form, 12, 20, 28 and 36 in the 64-bit form. Starts count from the
  // beginning of the entry, not of the file.
  for (Span s : {id, sq, de, dr}) {
    putBig(&r, static_cast<unsigned long long>(s.start), wide ? 4 : 2);
    putBig(&r, static_cast<unsigned long long>(s.length), wide ? 4 : 2);
  }
  return r;
}

TEST_F(IndexTest, SequenceIndexTablesReadIdSequenceDescriptionAndReferences) {
  for (bool wide : {false, true}) {
    std::string lead = "leading bytes\n";
    file("sp0.dat", "x");
    // The entry lies in the second file and behind 14 other bytes, so neither the file number nor
    // the position is zero and a mistake in either one shows.
    file("sp1.dat", lead + kSwiss);
    std::string index = seqRecord(static_cast<long long>(lead.size()), 1, 2, kSwiss, wide);
    int size = static_cast<int>(index.size());
    S_VATB* t = indexTable("SWISS", 1, index, size, 0, wide, {"sp0", "sp1"}, ".dat");
    ASSERT_NE(t, nullptr);
    int at = wide ? 12 : 6, step = wide ? 8 : 4;
    field(t, "ID", at);
    field(t, "SQ", at + step);
    field(t, "DE", at + 2 * step);
    field(t, "DR", at + 3 * step);
    run("read sequence SWISS\n");
    std::string de, dr;
    // The stored span still has the leading blanks, the gap between the blocks and the newline;
    // the sequence must come out as its nine letters alone.
    EXPECT_EQ(sequence("TEST_HUMAN", &de, &dr), "ACDEFGHIK") << reported;
    // The lines lose their DE or DR code and are joined by one space.
    EXPECT_EQ(de, "RecName: Full=Test protein one.");
    EXPECT_EQ(dr, "PDB; 1ABC; X-ray. PDB; 2XYZ; NMR.");
    EXPECT_EQ(outNames(), "TEST_HUMAN");
    EXPECT_EQ(integer("i_out"), 1);
    EXPECT_EQ(printed, " Info> 1 sequence  TEST_HUMAN  loaded from  " + home + "/sp1.dat\n");
    // An empty selection also clears S_out, so the name from the read before does not linger.
    run("read sequence SWISS.N > 5\n");
    EXPECT_EQ(outNames(), "");
    EXPECT_NE(printed.find(" Hint> expand your selection"), std::string::npos) << printed;
  }
}

TEST_F(IndexTest, BrokenSequenceIndexes) {
  file("sq.dat", kSwiss);
  std::string index = seqRecord(0, 0, 1, kSwiss, false);
  S_VATB* t = indexTable("SQX", 1, index, static_cast<int>(index.size()), 0, false, {"sq"}, ".dat");
  ASSERT_NE(t, nullptr);
  // Only ID is described so far, although the record holds SQ too: a field counts as present when
  // the table has a column for it, not when its bytes are in the file.
  field(t, "ID", 6);
  run("read sequence SQX\n");
  EXPECT_NE(reported.find("[2471] sequence field not found in the index SQX"), std::string::npos) << reported;
  field(t, "SQ", 10);
  t->indexHeader->nFiles = 0;
  run("read sequence SQX\n");
  EXPECT_NE(reported.find("[2473] while reading index file"), std::string::npos) << reported;
  // A field past the record's end.
  t->indexHeader->nFiles = 1;
  // The record is 22 bytes long: 6 for offset and length, then four pairs of 4. Byte 200 lies
  // outside it.
  field(t, "DE", 200);
  run("read sequence SQX\n");
  EXPECT_NE(reported.find("[2473] while reading index file"), std::string::npos) << reported;

  S_VATB* u = indexTable("NOID", 1, index, static_cast<int>(index.size()), 0, false, {"sq"}, ".dat");
  field(u, "SQ", 10);
  run("read sequence NOID\n");
  EXPECT_NE(reported.find("[2472] ID field not found in the index NOID"), std::string::npos) << reported;
}

TEST_F(IndexTest, LongIdsAreCutWithAWarning) {
  std::string longId(300, 'L');
  std::string entry = "ID   " + longId + " x\nSQ   \n     MK\n//\n";
  file("long.dat", entry);
  std::string r;
  // The record is written by hand because seqRecord() looks for the ID of kSwiss. The ID starts at
  // byte 5, after "ID   ", and is 300 long. The sequence span is 7 bytes, five blanks and MK, and
  // starts at byte 314, which needs both bytes of its field.
  putBig(&r, 0, 4);
  putBig(&r, entry.size(), 2);
  putBig(&r, 5, 2);
  putBig(&r, 300, 2);
  putBig(&r, entry.find("     MK"), 2);
  putBig(&r, 7, 2);
  S_VATB* t = indexTable("LX", 1, r, static_cast<int>(r.size()), 0, false, {"long"}, ".dat");
  field(t, "ID", 6);
  field(t, "SQ", 10);
  run("read sequence LX\n");
  EXPECT_NE(reported.find(" Warning> [290] ID too long for seq.#0"), std::string::npos) << reported;
  // The cut ID, made a legal shell name.
  EXPECT_EQ(outNames(), legalName(std::string(255, 'L').c_str()));
}

// The file is the remainder of offset / nFiles and the position is the quotient: 7 with 2 files is
// file 1, position 3. With one file the offset is the position itself. No files or a negative
// offset give false, and the outputs are then not looked at.
TEST(IndexOffsets, AnOffsetSplitsIntoFileAndPosition) {
  struct Case {
    long long offset;
    int nFiles;
    bool ok;
    int file;
    long long position;
  };
  const Case cases[] = {
      {7, 2, true, 1, 3}, {6, 2, true, 0, 3}, {5, 1, true, 0, 5}, {5, 0, false, 0, 0}, {-1, 2, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Neither -1 is an expected result, so an output left unwritten on success fails the
    // comparison.
    int file = -1;
    long long position = -1;
    EXPECT_EQ(splitEntryOffset(c.offset, c.nFiles, &file, &position), c.ok) << c.offset << "/" << c.nFiles;
    if (c.ok) {
      EXPECT_EQ(file, c.file);
      EXPECT_EQ(position, c.position);
    }
  }
}

}  // namespace rdindex_test
