// Tests of the file kinds: leading bytes of buffers, the PostScript, RIFF
// and text rules, real files in a temporary directory (hand-made ZIP
// archives, gzip, bzip2, PNG, SQLite, text), extensions and the kind table.
#include "base/io/kivfileformat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/values/kivstring.h"

namespace kivfileformat_test {

// The length goes along with the data, so bytes behind an embedded NUL stay part of the string;
// signatures such as the 16-byte SQLite one, which ends in NUL, depend on it.
KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

// A literal with its embedded NUL bytes.
template <size_t N>
std::string bin(const char (&s)[N]) {
  // N counts the literal's own terminating NUL, so N - 1 drops just that one.
  // bin("RIFF\x24\0\0\0WAVE") gives 12 bytes, where a plain conversion from const char* would stop
  // after five.
  return std::string(s, N - 1);
}

// ZIP numbers are little-endian, so the low byte goes first; bits above the sixteenth are dropped.
void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& s, unsigned v) {
  // Low half first: 0x04034b50 comes out as 50 4B 03 04, the "PK\x03\x04" that the leading-byte
  // rule looks for.
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// A stored ZIP archive of the named members (each holding its own name).
std::string zipOf(const std::vector<std::string>& names) {
  std::string out, dir;
  for (const std::string& name : names) {
    // Taken before the local header is appended, because the directory entry must point at the
    // header's first byte. The first member starts at 0; after "doc.kml" the next would start at
    // 30 + 7 + 7 = 44.
    unsigned offset = static_cast<unsigned>(out.size());
    unsigned crc = ks(name).CRC32();
    unsigned n = static_cast<unsigned>(name.size());
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    // Method 0 means stored, so the compressed and uncompressed sizes written below are both n.
    put16(out, 0);
    put32(out, 0);
    put32(out, crc);
    put32(out, n);
    put32(out, n);
    put16(out, n);
    put16(out, 0);
    // With no extra field, the name is followed directly by the data, which is the name again;
    // this is why the CRC and both sizes are computed from the name.
    out += name + name;
    // Directory entries collect in a second string, since the central directory has to follow the
    // last member.
    put32(dir, 0x02014b50);
    put16(dir, 20);
    put16(dir, 20);
    put16(dir, 0);
    put16(dir, 0);
    put32(dir, 0);
    put32(dir, crc);
    put32(dir, n);
    put32(dir, n);
    put16(dir, n);
    put32(dir, 0);  // extra and comment lengths
    put32(dir, 0);  // disk, internal attributes
    put32(dir, 0);  // external attributes
    put32(dir, offset);
    dir += name;
  }
  // Must be read before dir is appended; afterwards it would point at the end record instead of
  // the directory.
  unsigned dirOffset = static_cast<unsigned>(out.size());
  out += dir;
  // The end record is 22 bytes long. With no names it is the whole archive, which then begins with
  // "PK\x05\x06" and not with a local header.
  put32(out, 0x06054b50);
  put32(out, 0);
  put16(out, static_cast<unsigned>(names.size()));
  put16(out, static_cast<unsigned>(names.size()));
  put32(out, static_cast<unsigned>(dir.size()));
  put32(out, dirOffset);
  put16(out, 0);
  return out;
}

struct BufferCase {
  std::string bytes;
  int kind;
};

TEST(KivFileKindsTest, KindsByLeadingBytes) {
  const std::string ps = "%!PS-Adobe-3.0";
  // Near misses stand beside the hits: seven of the eight PNG bytes give 0, the full signature
  // gives 7. Literals are split where a hex escape would swallow the next letter, as in "\x18"
  // "ftyp", because f is a hex digit.
  const BufferCase cases[] = {
      {"", 0},
      {"plain words", 0},
      {std::string("\x03\xC1\x1B\xEA rest", 9), 1},
      {std::string("\x03\xC1\x1B\xEB", 4), 1},  // the second project signature
      {std::string("\x19\xA9\xB7\x68", 4), 3},
      {std::string("\x00\x01\x30\x4B", 4), 4},
      {std::string("\xA0\x7F\xC0\x03", 4), 5},
      {std::string("SQLite format 3\0", 16), 6},
      {"SQLit", 0},  // shorter than the kind's bytes
      {"\x89PNG\r\n\x1A\n", 7},
      {"\x89PNG\r\n\x1A", 0},
      {"\x8AMNG\r\n\x1A\n", 8},
      {"\x8BJNG\r\n\x1A\n", 9},
      {"\xFF\xD8\xFF\xE0", 10},
      {"\xFF\xD8\xFF\xE1", 11},
      {std::string("II*\0", 4), 12},
      {std::string("MM\0*", 4), 13},
      {"GIF89a", 14},
      {"\x01\xDA\x01\x01", 15},
      {"8BPS", 16},
      {"\xC5\xD0\xD3\xC6", 19},
      {"%PDF-1.4", 20},
      {"\xD7\xCD\xC6\x9A", 21},
      {"\x1F\x8B\x08", 22},
      {"\x1F\x8B", 0},
      {"PK\x03\x04", 23},
      {"7z\xBC\xAF\x27\x1C", 24},
      {"BZh91AY", 25},
      {std::string("Rar!\x1A\x07\0", 7), 26},
      {std::string("\0\0\x01\xBA", 4), 27},
      {std::string("0&\xB2u\x8E" "f\xCF\x11\xA6\xD9\0\xAA\0b\xCEl", 16), 30},
      {"FLV\x01", 31},
      {"\x1A\x45\xDF\xA3\x93\x42\x82\x88matroska", 32},
      {"ID3\x03", 33},
      {std::string("\xFF\xFE\xFF\x0ES\0k\0e\0t\0c\0h\0U\0p\0 \0M\0o\0d\0e\0l\0", 32), 35},
      // Text kinds.
      {"ID   X_HUMAN", 42},
      {"ID X_HUMAN", 0},
      {"LOCUS       AB000263", 43},
      {">sp|P69905|HBA_HUMAN", 44},
      // QuickTime boxes at offset 4.
      {std::string("\0\0\0\x18" "ftypmp42", 12), 29},
      {std::string("\0\0\0\x08" "moov", 8), 29},
      {std::string("\0\0\0\x08" "mdat", 8), 29},
      {std::string("\0\0\0\x08" "free", 8), 0},
      // PostScript rule.
      {"%!", 0},
      {"%! no header", 0},
      {ps, 17},
      {ps + " EPSF-3.0", 18},
      {"EPSF- before %!PS-Adobe-2.0", 0},  // does not start with %!
      {"%!EPSF-3.0 %!PS-Adobe-2.0", 17},   // EPSF- only before the header
      // RIFF rule.
      {bin("RIFF\x24\0\0\0WAVEfmt "), 34},
      {bin("RIFF\x24\0\0\0" "AVI LIST"), 28},
      {bin("RIFF\x24\0\0\0" "WEBPVP8 "), 0},
      {bin("RIFF\x24\0\0\0WAVE"), 0},
      {"RIFF", 0},
  };
  for (const BufferCase& c : cases)
    EXPECT_EQ(KivFileKinds::guessTypeByFirstBytes(ks(c.bytes)), c.kind) << c.bytes;
}

TEST(KivFileKindsTest, NullBufferIsUnknown) {
  EXPECT_EQ(KivFileKinds::guessTypeByFirstBytes(KivString()), FileFormatUnknown);
}

struct ExtCase {
  const char* ext;
  int kind;
};

TEST(KivFileKindsTest, KindsByExtension) {
  // Case is ignored and one leading dot is accepted, so ".SDF" equals "sdf" while "..sdf" gives 0.
  // Extensions such as png and zip give 0 here although their contents have a kind of their own.
  const ExtCase cases[] = {
      {"sdf", 45}, {".SDF", 45}, {"Mol", 45}, {"rdf", 45}, {"smi", 46}, {".csv", 48},
      {"CSV", 48}, {"dxvt", 6}, {"mol2", 0},  {"png", 0},  {"zip", 0},  {"", 0},
      {".", 0},    {"..sdf", 0},
  };
  for (const ExtCase& c : cases) EXPECT_EQ(KivFileKinds::guessTypeByExt(c.ext), c.kind) << c.ext;
  EXPECT_EQ(KivFileKinds::guessTypeByExt(KivString()), FileFormatUnknown);
}

TEST(KivFileKindsTest, TitlesAndExtensions) {
  EXPECT_EQ(KivFileKinds::formatTitle(FileFormatVekBinary), "VEK binary");
  EXPECT_EQ(KivFileKinds::formatTitle(FileFormatSqlite), "Orvanta database (Sqlite)");
  EXPECT_EQ(KivFileKinds::formatTitle(FileFormatAsf),
            "Windows Advanced Streaming Format audio/video");
  EXPECT_EQ(KivFileKinds::formatTitle(FileFormatCsvHeader),
            "comma separated values (with header) table");
  EXPECT_EQ(KivFileKinds::formatTitle(FileFormatUnknown), "unknown format");
  EXPECT_EQ(KivFileKinds::formatExtension(FileFormatJpegExif), "jpeg");
  EXPECT_EQ(KivFileKinds::formatExtension(FileFormat3dxml), "3dxml");
  EXPECT_EQ(KivFileKinds::formatExtension(FileFormatSwissProt), "dat");
  EXPECT_EQ(KivFileKinds::formatTitle(FileFormatSketchUp), "Google SketchUp document");

  // Null and empty mean different things: the unknown kind has an empty extension, while a kind
  // with a title but no extension gives null.
  KivString none = KivFileKinds::formatExtension(FileFormatUnknown);
  EXPECT_FALSE(none.isNull());
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(KivFileKinds::formatExtension(FileFormatSketchUp).isNull());
  // The numbers 2, 38, 40 and 41 lie between numbers in use; -1, 50 and 1000 lie outside them. The
  // casts bring them all to the lookup, which must answer null and not read past its table.
  for (int k : {2, 38, 40, 41, -1, 50, 1000}) {
    EXPECT_TRUE(KivFileKinds::formatTitle(static_cast<KivFileFormat>(k)).isNull()) << k;
    EXPECT_TRUE(KivFileKinds::formatExtension(static_cast<KivFileFormat>(k)).isNull()) << k;
  }
}

TEST(KivFileKindsTest, SimpleFormatFoldsVariants) {
  EXPECT_EQ(KivFileKinds::simpleFormat(FileFormatJpegExif), FileFormatJpeg);
  EXPECT_EQ(KivFileKinds::simpleFormat(FileFormatTiffBE), FileFormatTiffLE);
  EXPECT_EQ(KivFileKinds::simpleFormat(FileFormatEpsBinary), FileFormatEps);
  // 10, 12 and 18 are what the variants above fold to, so folding a second time changes nothing.
  for (int k : {0, 7, 10, 12, 17, 18, 23, 49})
    EXPECT_EQ(KivFileKinds::simpleFormat(static_cast<KivFileFormat>(k)), k);
}

class KivFileKindsFiles : public ::testing::Test {
protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    dir_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivfileformat_XXXXXX";
    // mkdtemp replaces the X characters in place, so from here on dir_ holds the real directory
    // name.
    ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so a file that makeFile did not record would keep the
    // directory alive.
    for (const std::string& p : paths_) unlink(p.c_str());
    rmdir(dir_.c_str());
  }
  KivString makeFile(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    paths_.push_back(path);
    return KivString(path.c_str());
  }

  std::string dir_;
  std::vector<std::string> paths_;
};

struct FileCase {
  const char* name;
  std::string content;
  int kind;
};

TEST_F(KivFileKindsFiles, KindsOfFilesOnDisk) {
  std::string corruptZip = zipOf({"doc.kml"});
  // The last two bytes are the comment length and the four before them the directory offset, low
  // byte first. This sets its highest byte, so offset 44 (0x2C) becomes 0x7F00002C, and the kind
  // falls back to plain ZIP.
  corruptZip[corruptZip.size() - 3] = '\x7F';  // directory offset far beyond the file
  // Member names can refine a ZIP: "models/car.3dxml" makes model.zip kind 39, but "doc.kml.bak"
  // does not count as KML. The extension decides where the content says nothing, even for the
  // zero-length empty.csv.
  const FileCase cases[] = {
      {"scene.kmz", zipOf({"doc.kml", "files/a.dae"}), 37},
      {"model.zip", zipOf({"readme.txt", "models/car.3dxml"}), 39},
      {"plain.zip", zipOf({"readme.txt", "doc.kml.bak"}), 23},
      {"empty.zip", zipOf({}), 0},  // only an end record: no local header in front
      {"broken.zip", corruptZip, 23},
      {"headonly.zip", "PK\x03\x04", 23},
      {"data.gz", std::string("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10), 22},
      {"data.bz2", "BZh91AY&SY", 25},
      {"pic.dat", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), 7},
      {"chem.db", std::string("SQLite format 3\0", 16), 6},
      {"seq.txt", ">sp|P69905|HBA_HUMAN\nMVLSPADKTNV\n", 44},
      {"swiss.txt", "ID   HBA_HUMAN Reviewed; 142 AA.\n", 42},
      {"table.csv", "a,b\n1,2\n", 48},
      {"mols.SDF", "\n  program\n\n", 45},
      {"list.smi", "CCO ethanol\n", 46},
      {"image.csv", "\x89PNG\r\n\x1A\n", 7},  // the content wins over the extension
      {"notes.txt", "just text\n", 0},
      {"noext", "just text\n", 0},
      {"empty.csv", "", 48},
  };
  for (const FileCase& c : cases)
    EXPECT_EQ(KivFileKinds::guessType(makeFile(c.name, c.content)), c.kind) << c.name;
}

TEST_F(KivFileKindsFiles, MissingPathIsUnknown) {
  // The extension alone would give 48; a path that cannot be opened gives 0 instead.
  EXPECT_EQ(KivFileKinds::guessType(KivString((dir_ + "/missing.csv").c_str())), 0);
  EXPECT_EQ(KivFileKinds::guessType(KivString()), 0);
  EXPECT_EQ(KivFileKinds::guessType(static_cast<FILE*>(nullptr)), 0);
}

TEST_F(KivFileKindsFiles, OpenFileIsRewoundAndLeftAfterTheLeadingBytes) {
  // At 205 bytes the text is longer than the 100 bytes checked below, so the final position is not
  // just the end of the file.
  std::string text = ">seq\n" + std::string(200, 'A');
  KivString path = makeFile("long.fa", text);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // From here on there are only 'A's, so the FASTA answer is possible only if the call goes back
  // to the start.
  std::fseek(f, 50, SEEK_SET);
  EXPECT_EQ(KivFileKinds::guessType(f), FileFormatFasta);
  EXPECT_EQ(std::ftell(f), 100);
  std::fclose(f);

  // This archive has 119 bytes, with the directory at 44 and the end record at 97. Finding doc.kml
  // means reading around in the file, and yet the position must end at 100 as for plain text.
  f = std::fopen(makeFile("scene2.kmz", zipOf({"doc.kml"})).c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(KivFileKinds::guessType(f), FileFormatKmz);
  EXPECT_EQ(std::ftell(f), 100);
  std::fclose(f);
}

}  // namespace kivfileformat_test
