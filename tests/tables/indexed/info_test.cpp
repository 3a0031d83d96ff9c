// The info command through the command loop: one line per file for each
// kind with details (ZDB layouts made here byte by byte, PNG pictures of
// tests/data/png, JPEG headers, TIFF byte orders, ZIP, KMZ and 3DXML
// archives written by python3's zipfile), the header faults of ZDB files,
// several files and the stop at a missing one, the other forms, and page
// input, which learns nothing of a file it may not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/io/ubinstream.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "engine/shell/interp/vkshell.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"
#include "tests/sourcedir.h"

namespace info_test {

std::string bytes(const KivString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// A ZDB field: type code, never null, column name, column kind.
struct Field {
  int type;
  bool notNull;
  const char* name;
  int kind;
};

// The header of a ZDB file without rows: layout, then the extra header
// with the column descriptions and the four empty table-level items.
std::string zdb(const std::vector<Field>& fields, int version = 1, int kindOverride = -1) {
  OBinStream extra;
  extra.write4(1);
  for (const Field& f : fields) {
    extra.write1(static_cast<unsigned char>(kindOverride >= 0 ? kindOverride : f.kind));
    KivString(f.name).writeBinary(&extra);
    extra.write4(0);
    if (f.kind == 2) {
      KivString().writeBinary(&extra);
      KivString().writeBinary(&extra);
    }
  }
  KivBitSet().writeBinary(&extra);
  for (int i = 0; i < 3; i++) extra.writePackedNull();
  OBinStream h;
  h.write4(0x68B7A919u);
  h.write4(version);
  h.write8(static_cast<long>(fields.size()));
  for (const Field& f : fields) h.write1(static_cast<unsigned char>(f.type));
  std::string bits((fields.size() + 7) / 8, '\0');
  for (size_t k = 0; k < fields.size(); k++)
    if (fields[k].notNull) bits[k / 8] = static_cast<char>(bits[k / 8] | 1 << (k % 8));
  h.writeBytes(static_cast<int>(bits.size()), bits.data());
  h.write8(static_cast<long>(extra.length()));
  return bytes(h) + bytes(extra);
}

const std::vector<Field> kFour = {
    {3, true, "id", 1}, {7, true, "count", 1}, {103, false, "name", 2}, {10, false, "weight", 1}};

// JPEG marker segments.
std::string segment(int code, const std::string& payload) {
  size_t n = payload.size() + 2;
  return std::string("\xFF", 1) + static_cast<char>(code) + static_cast<char>(n >> 8) + static_cast<char>(n & 0xFF) +
         payload;
}
const std::string kApp0 = segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
// Baseline frame of 8-bit samples, 16 x 8, three components.
const std::string kSof0 = segment(0xC0, std::string("\x08\x00\x08\x00\x10\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 15));

class InfoTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHomeForWriting();
  }
  std::string put(const std::string& name, const std::string& content) {
    testshell::writeFile(home + "/" + name, content);
    return home + "/" + name;
  }
  // A ZIP archive of (name, size, deflated) members, written by python3's
  // zipfile; the member lines it expects ("name size: n, compressed: c.").
  std::string zip(const std::string& name, const std::vector<std::pair<std::string, int>>& members, bool deflated,
                  std::string* lines) {
    std::string path = home + "/" + name;
    std::string script = "import zipfile\nz = zipfile.ZipFile('" + path + "', 'w')\n";
    for (const auto& m : members)
      script += "z.writestr('" + m.first + "', 'x' * " + std::to_string(m.second) + ", zipfile.ZIP_" +
                (deflated ? "DEFLATED" : "STORED") + ")\n";
    script += "z.close()\nfor i in zipfile.ZipFile('" + path +
              "').infolist(): print('%s size: %d, compressed: %d.' % (i.filename, i.file_size, i.compress_size))\n";
    testshell::writeFile(home + "/zip.py", script);
    std::string errors;
    *lines = testshell::runIn(home, "/usr/bin/python3 zip.py", &errors);
    EXPECT_EQ(errors, "");
    return path;
  }
  std::string info(const std::string& path) {
    run(("info \"" + path + "\"\n").c_str());
    return printed;
  }
};

// Each kind's line: its title and the details of the kind.
TEST_F(InfoTest, OneLinePerKind) {
  std::string png = testsource::sourceDir() + "/tests/data/png/";
  std::string pngBytes = testshell::readFile(png + "grey8.png");
  ASSERT_FALSE(pngBytes.empty()) << png << "grey8.png";
  std::string ab, kmz, c, model;
  std::string zipAb = zip("ab.zip", {{"a", 10}, {"b", 20}}, false, &ab);
  std::string zipC = zip("c.zip", {{"c.txt", 1000}}, true, &c);
  std::string kmzPath = zip("model_cone.kmz", {{"doc.kml", 30}, {"files/cone.dae", 40}}, false, &kmz);
  std::string dxml = zip("part.3dxml", {{"Manifest.xml", 5}, {"part.3dxml", 7}}, false, &model);
  EXPECT_EQ(c.find("c.txt size: 1000, compressed: 1000."), std::string::npos) << c;  // really deflated
  struct Case {
    std::string path;
    std::string line;
  } cases[] = {
      {put("f.zdb", zdb(kFour)),
       "Orvanta ZDB, 4 columns\nRESS: !uint4       !int4        vstring4[?]  float8      \n"
       "ZDB : id           count        name         weight      .\n"},
      {put("two.zdb", zdb({{103, true, "title", 2}, {7, false, "n", 1}})),
       "Orvanta ZDB, 2 columns\nRESS: !vstring4[?] int4        \nZDB : title        n           .\n"},
      {put("none.zdb", zdb({})), "Orvanta ZDB, 0 columns\nRESS: \nZDB : .\n"},
      {png + "grey8.png", "PNG image, 7 x 5, 8-bit gray, non-interlaced.\n"},
      {put("cut.png", pngBytes.substr(0, 20)), "PNG image, CORRUPTED, 0-bit gray.\n"},
      {put("t.jpg", std::string("\xFF\xD8", 2) + kApp0 + kSof0 + segment(0xDA, std::string(10, '\0'))),
       "JPEG/JFIF image, 16 x 8, 8-bit color, JPEG process: Baseline.\n"},
      {put("le.tif", std::string("II*\0\x08\0\0\0", 8)), "TIFF image(Intel, little endian).\n"},
      {put("be.tif", std::string("MM\0*\0\0\0\x08", 8)), "TIFF image(Motorola, big endian).\n"},
      {zipAb, "PKZIP archive.\na size: 10, compressed: 10.\nb size: 20, compressed: 20.\n"
              "2 files, total uncompressed size: 30.\n"},
      {zipC, "PKZIP archive.\n" + c + "1 files, total uncompressed size: 1000.\n"},
      {kmzPath, "Google Earth model.\n"},
      {dxml, "Dassault 3DXML model.\n" + model + "2 files, total uncompressed size: 12.\n"},
      {put("plain.txt", "just some words\n"), "unknown format.\n"},
      {put("seq.fa", ">p1\nKK\n"), "Fasta sequence.\n"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(info(k.path), k.line) << k.path;
    EXPECT_EQ(reported, "") << k.path;
  }
}

// A JPEG header that cannot be read reports the reader's reason and still
// gives the line.
TEST_F(InfoTest, CorruptJpegIsReportedAndDescribed) {
  std::string path = put("cut.jpg", std::string("\xFF\xD8", 2) + kApp0 + kSof0.substr(0, 9));
  EXPECT_EQ(info(path), "JPEG/JFIF image, CORRUPTED, 0-bit gray.\n");
  EXPECT_EQ(reported, " Error> premature EOF in JPEG file.\n");
}

// Header faults of ZDB files stop the command without a line.
TEST_F(InfoTest, ZdbHeaderFaults) {
  std::string good = zdb(kFour);
  struct Case {
    std::string content;
    const char* message;
  } cases[] = {
      {zdb(kFour, 2), " Unsupported ZDB-RESS version."},
      {good.substr(0, 18), " ZDB-RESS read error."},
      {good.substr(0, 4) + std::string("\x01\0\0\0\xff\xff\xff\xff\xff\xff\xff\x7f", 12), " ZDB-RESS read error."},
      {zdb(kFour, 1, 9), " ZDB header read error."},
      {good.substr(0, good.size() - 3), " ZDB header read error."},
  };
  for (const Case& c : cases) {
    std::string path = put("bad.zdb", c.content);
    EXPECT_EQ(info(path), "") << c.message;
    EXPECT_NE(reported.find(c.message), std::string::npos) << c.message << ": " << reported;
  }
}

// Several files from a string array; a missing one stops the command and
// the files after it are not described.
TEST_F(InfoTest, SeveralFilesStopAtAMissingOne) {
  std::string a = put("a.tif", std::string("II*\0", 4)), missing = home + "/missing.zip";
  run(("S_files = {\"" + a + "\", \"" + a + "\"}\ninfo S_files\n").c_str());
  EXPECT_EQ(printed, "TIFF image(Intel, little endian).\nTIFF image(Intel, little endian).\n");
  EXPECT_EQ(reported, "");
  run(("S_files = {\"" + missing + "\", \"" + a + "\"}\ninfo S_files\n").c_str());
  EXPECT_EQ(printed, "");
  EXPECT_NE(reported.find(" cannot open file " + missing + "."), std::string::npos) << reported;
  run(("S_files = {\"" + a + "\", \"" + missing + "\", \"" + a + "\"}\ninfo S_files\n").c_str());
  EXPECT_EQ(printed, "TIFF image(Intel, little endian).\n");
}

TEST_F(InfoTest, OtherForms) {
  struct Case {
    const char* text;
    const char* printed;
    const char* reported;
  } cases[] = {
      {"info\n", "", " wrong arguments. \n info <s_file>|<S_files>\n info auto write # autosave log\n info dravex\n"},
      {"info dravex\n", "", "unable to find connection ''"},
      {"info auto write\n", "Autosaving never done in this session\n", nullptr},
  };
  for (const Case& c : cases) {
    run(c.text);
    EXPECT_EQ(printed, c.printed) << c.text;
    if (c.reported) {
      EXPECT_NE(reported.find(c.reported), std::string::npos) << c.text << reported;
    } else {
      EXPECT_EQ(reported, "") << c.text;
    }
  }
}

// Page input is answered as if the file were missing: no kind, sizes or
// member names.
TEST_F(InfoTest, PageInputLearnsNothingOfOutsideFiles) {
  std::string lines;
  std::string path = zip("secret.zip", {{"private-name", 10}}, false, &lines);
  sh->autoStartup = 1;
  run(("info \"" + path + "\"\n").c_str());
  sh->autoStartup = 0;
  EXPECT_EQ(printed, "");
  EXPECT_EQ(reported.find("private-name"), std::string::npos) << reported;
  EXPECT_NE(reported.find(" cannot open file " + path + "."), std::string::npos) << reported;
}

}  // namespace info_test
