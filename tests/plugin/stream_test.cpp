// Tests of the viewer's project streams: the preview search over partly
// received data, the content kinds, progress texts, stream refusals,
// reading a finished stream without ever writing to the browser's file,
// the same objects from one chunk and from a thousand,
// and the received file under the page gate.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/io/kivimage.h"
#include "base/values/kivstring.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "plugin/instance.h"
#include "tests/engine/projectfile/vkbbuilder.h"
#include "plugin/preview.h"
#include "tests/removetree.h"

namespace stream_test {

// ---- fixtures built from bytes --------------------------------------------

std::string be32(unsigned v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; i++) s[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  return s;
}

// A PNG signature and header chunk (with its CRC) for a width x height image.
std::string pngBytes(unsigned width, unsigned height) {
  std::string chunk = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  unsigned crc = KivString(chunk.data(), static_cast<int>(chunk.size())).CRC32();
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32(crc) + "pixels";
}

// The project header stand-in: 48 bytes that are neither gzip nor text.
std::string header() { return std::string("VKBPROJ") + std::string(41, '\x01'); }

const std::string kMark("\x7e\x06\x8f\x02", 4);  // 0x028F067E little-endian

// A packed length: one byte for n up to 120, else four big-endian bytes.
std::string packed(unsigned n) {
  if (n <= 120) return std::string(1, static_cast<char>(0x80 + n));
  return be32(n);
}

std::string withPreview(const std::string& image) {
  return header() + kMark + packed(static_cast<unsigned>(image.size())) + image;
}

KivString ks(const std::string& s) { return KivString(s.data(), static_cast<int>(s.size())); }

std::string str(const KivString& s) { return std::string(s.c_str(), s.length()); }

const char kPdbText[] = "HEADER    TEST\nATOM      1  N   ALA A   1       0.000   0.000   0.000\nEND\n";
// A water entry: HETATM records only, the first at byte 0.
const char kWaterText[] =
    "HETATM    1  O   HOH A   1       0.000   0.000   0.000\nHETATM    2  O   HOH A   2       3.000   0.000   0.000\n";
const char kMolText[] = "water\n  test\n\n  1  0  0  0  0  0            999 V2000\n"
                        "    0.0000    0.0000    0.0000 O   0  0\nM  END\n";

// ---- preview search ---------------------------------------------------------

TEST(ProjectPreview, FindsDecidesOrRefusesByTheBytesPresent) {
  std::string png = pngBytes(3, 2);
  std::string big(200, 'p');
  struct Case {
    const char* what;
    std::string data;
    int answer;
  } cases[] = {
      {"55 bytes are never enough", withPreview(png).substr(0, 55), PreviewUndecided},
      {"complete short-length preview", withPreview(png), PreviewFound},
      {"length 200 in 100 bytes", (header() + kMark + packed(200) + big).substr(0, 100),
       PreviewUndecided},
      {"length 200 complete", header() + kMark + packed(200) + big, PreviewFound},
      {"stored length far beyond the data", header() + kMark + be32(0x7FFFFFFF) + "abc",
       PreviewUndecided},
      {"another mark", header() + std::string("\x7e\x06\x8f\x03", 4) + packed(3) + "abc",
       PreviewNone},
      {"malformed length byte", header() + kMark + "\xfa" + std::string(10, 'x'), PreviewNone},
      {"null image", header() + kMark + "\xf9" + std::string(10, 'x'), PreviewFound},
      {"gzip data", std::string("\x1f\x8b\x08\x00", 4) + withPreview(png).substr(4),
       PreviewNone},
  };
  for (const Case& c : cases) {
    KivString image("untouched");
    EXPECT_EQ(findProjectPreview(ks(c.data), &image), c.answer) << c.what;
    if (c.answer != PreviewFound) {
      EXPECT_EQ(str(image), "untouched") << c.what;
    }
  }
}

TEST(ProjectPreview, FoundImageHoldsExactlyTheStoredBytes) {
  std::string png = pngBytes(3, 2);
  KivString image;
  ASSERT_EQ(findProjectPreview(ks(withPreview(png) + "trailing project bytes"), &image),
            PreviewFound);
  EXPECT_EQ(str(image), png);
}

TEST(ProjectPreview, ImageTakesSizeFromBytesAndFlagByteEight) {
  KivImage image;
  ASSERT_TRUE(makePreviewImage(ks(pngBytes(3, 2)), &image));
  EXPECT_EQ(image.type, ImageTypePng);
  EXPECT_EQ(image.intFields[KivImage::WidthSlot], 3);
  EXPECT_EQ(image.intFields[KivImage::HeightSlot], 2);
  ASSERT_GE(image.byteFields.size(), 1);
  EXPECT_EQ(image.byteFields[0], 8);

  EXPECT_FALSE(makePreviewImage(ks("not an image at all"), &image));
  EXPECT_EQ(image.type, ImageTypeUnknown);
}

TEST(ProjectContentKind, ChoosesReaderByMarksAnywhereInTheBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    ProjectContent kind;
  } cases[] = {
      {"pdb text", kPdbText, ContentPdbText},
      {"molfile", kMolText, ContentMolfileText},
      {"both marks: pdb wins", std::string(kMolText) + "\nATOM  2", ContentPdbText},
      {"ATOM at the first byte", "ATOM      1  N", ContentPdbText},
      {"HETATM at the first byte", "HETATM    1 ZN    ZN A   1", ContentPdbText},
      {"HETATM records only", "HEADER    LIGAND\nHETATM    1  O   HOH A   1", ContentPdbText},
      {"HETATM after a molfile", std::string(kMolText) + "\nHETATM  2", ContentPdbText},
      {"ATOM inside a line", "REMARK ATOM\nM  END", ContentMolfileText},
      {"lower case record", "header\natom      1  n", ContentBinaryProject},
      {"marks behind a NUL byte", header() + std::string(1, '\0') + "\nM  END",
       ContentMolfileText},
      {"binary project", withPreview(pngBytes(3, 2)), ContentBinaryProject},
      {"empty", "", ContentBinaryProject},
  };
  for (const Case& c : cases)
    EXPECT_EQ(projectContentKind(c.bytes.data(), static_cast<long long>(c.bytes.size())), c.kind)
        << c.what;
  EXPECT_EQ(projectContentKind(nullptr, 10), ContentBinaryProject);
}

// ---- a viewer made by NPP_New -------------------------------------------------

class StreamTest : public testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/streamtest_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", home.c_str(), 1);
    char mime[] = "application/x-orvanta-vkb";
    ASSERT_EQ(NPP_New(mime, &npp, 1, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
    viewer = static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(npp.pdata));
    ASSERT_NE(viewer, nullptr);
    stream.url = "http://example.org/p.vkb";
  }
  void TearDown() override {
    if (viewer) viewer->controlWindow = 0;  // a stand-in id, no real window
    if (npp.pdata) NPP_Destroy(&npp, nullptr);
    ASSERT_TRUE(testfiles::removeTree(home)) << home;
  }

  // Accepting a stream needs a drawable; these tests give an id without one.
  void pretendWindow() { viewer->controlWindow = 0x123; }

  int32_t write(const std::string& bytes, int32_t offset) {
    std::vector<char> copy(bytes.begin(), bytes.end());
    return viewer->Write(&stream, offset, static_cast<int32_t>(copy.size()),
                         copy.empty() ? nullptr : copy.data());
  }

  void writeInChunks(const std::string& bytes, size_t chunk) {
    for (size_t at = 0; at < bytes.size(); at += chunk)
      ASSERT_EQ(write(bytes.substr(at, chunk), static_cast<int32_t>(at)),
                static_cast<int32_t>(bytes.substr(at, chunk).size()));
  }

  std::string makeFile(const std::string& name, const std::string& bytes) {
    std::string path = home + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }

  static std::string readFile(const std::string& path) {
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
  }

  std::string home;
  NPP_t npp{};
  NPStream stream{};
  VekPluginInstance* viewer = nullptr;
};

TEST_F(StreamTest, WriteReadyOffersThirtyTwoKilobytes) {
  EXPECT_EQ(viewer->WriteReady(&stream), 32768);
}

TEST_F(StreamTest, NewStreamWithoutDrawableIsRefused) {
  uint16_t stype = 77;
  EXPECT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_DATA);
  EXPECT_EQ(stype, 77);
  EXPECT_FALSE(viewer->downloading);
  EXPECT_TRUE(viewer->notReady);
}

TEST_F(StreamTest, NewStreamAcceptsOnceAndRefusesTheSameUrl) {
  pretendWindow();
  viewer->projectData = "old bytes";
  viewer->rate = 5;
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  EXPECT_EQ(stype, 3);
  EXPECT_TRUE(viewer->downloading);
  EXPECT_FALSE(viewer->notReady);
  EXPECT_EQ(str(viewer->streamUrl), "http://example.org/p.vkb");
  EXPECT_TRUE(viewer->projectData.isEmpty());
  EXPECT_EQ(viewer->rate, 0);
  EXPECT_NEAR(viewer->streamStart, static_cast<double>(std::time(nullptr)), 2);

  // While downloading, any second stream is refused.
  NPStream other{};
  other.url = "http://example.org/other.vkb";
  EXPECT_EQ(viewer->NewStream(nullptr, &other, 0, &stype), NPERR_NO_DATA);

  // After the end the same address stays refused; another is taken.
  EXPECT_EQ(viewer->DestroyStream(&stream, 0), NPERR_NO_ERROR);
  EXPECT_FALSE(viewer->downloading);
  EXPECT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_DATA);
  EXPECT_EQ(viewer->NewStream(nullptr, &other, 0, &stype), NPERR_NO_ERROR);
}

TEST_F(StreamTest, StreamWithoutUrlIsRefusedWhileNoUrlIsKnown) {
  pretendWindow();
  NPStream anonymous{};
  uint16_t stype = 0;
  EXPECT_EQ(viewer->NewStream(nullptr, &anonymous, 0, &stype), NPERR_NO_DATA);
  EXPECT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  viewer->DestroyStream(&stream, 0);
  EXPECT_EQ(viewer->NewStream(nullptr, &anonymous, 0, &stype), NPERR_NO_ERROR);
}

TEST_F(StreamTest, ChunkedWritesCollectTheSameBytesAsOneWrite) {
  std::string bytes = withPreview(pngBytes(4, 4)) + std::string("\0body\0", 6) + kPdbText;
  writeInChunks(bytes, 7);
  std::string chunked = str(viewer->projectData);
  viewer->projectData = KivString();
  ASSERT_EQ(write(bytes, 0), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(str(viewer->projectData), bytes);
  EXPECT_EQ(chunked, bytes);
}

TEST_F(StreamTest, PreviewIsUndecidedUntilItsBytesArriveThenLookedForOnce) {
  std::string big = pngBytes(5, 5) + std::string(200, 'q');
  std::string bytes = header() + kMark + packed(static_cast<unsigned>(big.size())) + big;
  ASSERT_EQ(write(bytes.substr(0, 100), 0), 100);
  EXPECT_EQ(viewer->previewState, PreviewUndecided);
  EXPECT_TRUE(viewer->previewBytes.isEmpty());

  write(bytes.substr(100), 100);
  EXPECT_EQ(viewer->previewState, PreviewFound);
  EXPECT_EQ(str(viewer->previewBytes), big);

  // The stream's end removes the preview; the viewer never looks again.
  viewer->DestroyStream(&stream, 0);
  EXPECT_EQ(viewer->previewState, PreviewNone);
  viewer->projectData = KivString();
  write(withPreview(pngBytes(2, 2)), 0);
  EXPECT_EQ(viewer->previewState, PreviewNone);
}

// Two viewers stream at once, their writes interleaved, each arriving while
// the other's shell was the last one current: the preview of the one that
// has one goes to its own shell's background slot, never to the other's
// (whose stream, gzip, shows none); and switchContext makes the viewer's
// shell current whatever was before.
TEST_F(StreamTest, TwoViewersStreamingAtOnceEachShowTheirOwnPreview) {
  NPP_t npp2{};
  char mime[] = "application/x-orvanta-vkb";
  ASSERT_EQ(NPP_New(mime, &npp2, 1, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
  auto* other = static_cast<VekPluginInstance*>(static_cast<nsPluginInstanceBase*>(npp2.pdata));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->shell, viewer->shell);
  NPStream stream2{};
  stream2.url = "http://example.org/q.vkb";
  std::string mine = withPreview(pngBytes(4, 4)) + std::string(64, 'm');
  std::string theirs = std::string("\x1f\x8b\x08\x00", 4) + std::string(120, 't');
  for (size_t at = 0; at < mine.size() || at < theirs.size(); at += 16) {
    sh = other->shell;
    if (at < mine.size()) {
      std::string piece = mine.substr(at, 16);
      viewer->Write(&stream, static_cast<int32_t>(at), static_cast<int32_t>(piece.size()), &piece[0]);
    }
    EXPECT_EQ(sh, other->shell) << at;  // the lock gives back what was current
    sh = viewer->shell;
    if (at < theirs.size()) {
      std::string piece = theirs.substr(at, 16);
      other->Write(&stream2, static_cast<int32_t>(at), static_cast<int32_t>(piece.size()), &piece[0]);
    }
  }
  EXPECT_EQ(viewer->previewState, PreviewFound);
  EXPECT_EQ(other->previewState, PreviewNone);
  ASSERT_NE(viewer->shell->ext, nullptr);
  ASSERT_NE(other->shell->ext, nullptr);
  EXPECT_EQ(viewer->shell->ext->bgTextures.size(), 1u);  // the slot was taken (no GL to fill it)
  EXPECT_EQ(other->shell->ext->bgTextures.size(), 0u);
  sh = other->shell;
  EXPECT_TRUE(viewer->switchContext());
  EXPECT_EQ(sh, viewer->shell);
  sh = nullptr;
  other->switchContext();
  EXPECT_EQ(sh, other->shell);
  sh = nullptr;
  NPP_Destroy(&npp2, nullptr);
}

TEST_F(StreamTest, GzipStreamNeverShowsPreview) {
  write(std::string("\x1f\x8b\x08\x00", 4) + withPreview(pngBytes(2, 2)), 0);
  EXPECT_EQ(viewer->previewState, PreviewNone);
  EXPECT_TRUE(viewer->previewBytes.isEmpty());
}

TEST_F(StreamTest, ProgressTextGivesPercentAndRemainingTime) {
  double now = static_cast<double>(std::time(nullptr));
  struct Case {
    const char* what;
    uint32_t end;
    int32_t offset;
    double startedAgo, ratedAgo;
    const char* text;
  } cases[] = {
      {"first block", 1000, 0, 0, 0, "0%"},
      {"percent rounds up", 1000, 1, 0, 0, "1%"},
      {"quarter", 1000, 250, 2, 2, "25%"},
      {"no rate within 4 s of the start", 1000, 500, 3, 3, "50%"},
      {"rate only when the last estimate is old", 1000, 900, 20, 2, "90%"},
      // Values chosen so that a clock tick during the call keeps the text.
      {"rate after 4 s", 1000, 900, 20, 20, "90% (3 sec remaining)"},
      {"nearly done", 1000, 999, 10, 10, "100% (1 sec remaining)"},
      {"offset beyond a tiny end stays in range", 1, 2000000000, 0, 0, "2147483647%"},
  };
  for (const Case& c : cases) {
    viewer->streamStart = now - c.startedAgo;
    viewer->rateTime = now - c.ratedAgo;
    viewer->rate = 0;
    stream.end = c.end;
    EXPECT_EQ(write("abc", c.offset), 3) << c.what;
    EXPECT_EQ(str(viewer->progressText), c.text) << c.what;
  }
}

TEST_F(StreamTest, RateIsKeptBetweenEstimates) {
  double now = static_cast<double>(std::time(nullptr));
  stream.end = 1000;
  viewer->streamStart = now - 20;
  viewer->rateTime = now - 20;
  write("abc", 900);  // about 45 bytes a second, estimated now
  float first = viewer->rate;
  EXPECT_GT(first, 40);
  EXPECT_LE(first, 45);
  write("abc", 950);  // within 4 s of the estimate: the rate stays
  EXPECT_EQ(viewer->rate, first);
  EXPECT_EQ(str(viewer->progressText), "95% (2 sec remaining)");
}

TEST_F(StreamTest, UnknownLengthLeavesProgressText) {
  stream.end = 0;
  write("abc", 0);
  EXPECT_TRUE(viewer->progressText.isEmpty());
  viewer->progressText = "40%";
  write("abc", 3);
  EXPECT_EQ(str(viewer->progressText), "40%");
}

TEST_F(StreamTest, InterruptedStreamKeepsDownloading) {
  viewer->downloading = true;
  viewer->viewDirty = false;
  EXPECT_EQ(viewer->DestroyStream(&stream, 1), NPERR_NO_ERROR);
  EXPECT_EQ(str(viewer->progressText), "INTERRUPTED");
  EXPECT_TRUE(viewer->downloading);
  EXPECT_FALSE(viewer->viewDirty);
}

TEST_F(StreamTest, NullFileNameChangesNothing) {
  viewer->downloading = true;
  viewer->StreamAsFile(&stream, nullptr);
  EXPECT_TRUE(viewer->downloading);
  EXPECT_TRUE(viewer->projectFile.isEmpty());
}

// The whole road of a stream: accepted, written, handed over as a file.
// The readers other than PDB text's are not built, so each of those kinds
// fails with its message and leaves the shell without objects; no kind
// leaves queued commands. A water entry (HETATM records only) is PDB text.
TEST_F(StreamTest, FinishedStreamIsReadAndFailsCleanlyForEveryKind) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"binary project with preview", withPreview(pngBytes(3, 3)) + "objects"},
      {"binary project without preview", header() + "objects and variables"},
      {"truncated header", header().substr(0, 20)},
      {"pdb text", kPdbText},
      {"water entry", kWaterText},
      {"molfile", kMolText},
  };
  int n = 0;
  for (const Case& c : cases) {
    pretendWindow();
    std::string url = "http://example.org/" + std::to_string(n++) + ".vkb";
    stream.url = url.c_str();
    stream.end = static_cast<uint32_t>(c.bytes.size());
    uint16_t stype = 0;
    ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR) << c.what;
    writeInChunks(c.bytes, 16);
    std::string file = makeFile("cache" + std::to_string(n), c.bytes);
    S_VKSHELL_* before = sh;
    testing::internal::CaptureStderr();
    viewer->StreamAsFile(&stream, file.c_str());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sh, before) << c.what;
    EXPECT_EQ(errors.find("[2796]"), std::string::npos) << c.what << ": " << errors;
    EXPECT_FALSE(viewer->downloading) << c.what;
    EXPECT_TRUE(viewer->projectRead) << c.what;
    EXPECT_FALSE(viewer->projectMissing) << c.what;
    EXPECT_EQ(str(viewer->projectFile), file) << c.what;
    EXPECT_TRUE(viewer->projectData.isEmpty()) << c.what;
    EXPECT_EQ(viewer->nofSlides, 0) << c.what;
    ASSERT_NE(viewer->shell, nullptr);
    // PDB and molfile text have their readers: the atoms become the
    // viewer's object, named "pdb" or by the molfile reader's default.
    bool pdb = c.bytes == kPdbText || c.bytes == kWaterText, mol = c.bytes == kMolText;
    EXPECT_EQ(viewer->shell->firstObject != nullptr, pdb || mol) << c.what;
    if ((pdb || mol) && viewer->shell->firstObject) {
      EXPECT_STREQ(viewer->shell->firstObject->name, pdb ? "pdb" : "m");
    }
    EXPECT_EQ(viewer->shell->inputDepth, 0) << c.what;
    EXPECT_EQ(viewer->shell->gbfibf, nullptr) << c.what;
    EXPECT_EQ(readFile(file), c.bytes) << c.what;
    viewer->DestroyStream(&stream, 0);
  }
}

// What the viewer's shell holds, atom by atom: object, molecule and residue
// names, atom names, coordinates, B factors, occupancies and bond counts.
std::string objectsOf(const S_VKSHELL_* shell) {
  std::string out;
  char line[200];
  for (const S_OB_* ob = shell->firstObject; ob; ob = ob->next) {
    out += std::string("object ") + ob->name + "\n";
    for (const S_ML_* ml = ob->firstMol; ml; ml = ml->next)
      for (const S_RE_* re = ml->firstRes; re; re = re->next)
        for (const S_AT_* at = re->firstAtom; at && at->re == re; at = at->next) {
          int bonds = 0;
          for (S_AT_** nb = at->nb; nb && *nb; ++nb) ++bonds;
          std::snprintf(line, sizeof line, "%s %s %d%c %s %.3f %.3f %.3f %.2f %.2f %d\n", ml->name,
                        re->name, re->number, re->ins ? re->ins : ' ', at->name, at->x, at->y,
                        at->z, at->bfac, at->occ, bonds);
          out += line;
        }
  }
  return out;
}

// A real entry gives the same objects whether it arrives in one Write or in
// a thousand, read from the browser's file or (that copy being short) from
// the bytes that arrived.
TEST_F(StreamTest, OneChunkAndAThousandChunksGiveTheSameObjects) {
  const std::string bytes = readFile(std::string(VKB_SOURCE_DIR) + "/examples/1hpv.pdb");
  ASSERT_GT(bytes.size(), 100000u);
  struct Case {
    const char* what;
    size_t chunks;
    bool shortFile;
  } cases[] = {
      {"one chunk, the browser's file", 1, false},
      {"1000 chunks, the browser's file", 1000, false},
      {"one chunk, from memory", 1, true},
      {"1000 chunks, from memory", 1000, true},
  };
  std::string first;
  int n = 0;
  for (const Case& c : cases) {
    pretendWindow();
    std::string url = "http://example.org/" + std::to_string(n++) + ".pdb";
    stream.url = url.c_str();
    stream.end = static_cast<uint32_t>(bytes.size());
    uint16_t stype = 0;
    ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR) << c.what;
    for (size_t k = 0; k < c.chunks; ++k) {
      const size_t from = k * bytes.size() / c.chunks, to = (k + 1) * bytes.size() / c.chunks;
      ASSERT_EQ(write(bytes.substr(from, to - from), static_cast<int32_t>(from)),
                static_cast<int32_t>(to - from)) << c.what;
    }
    std::string file = makeFile("cache" + std::to_string(n), c.shortFile ? "ATOM" : bytes);
    testing::internal::CaptureStderr();
    viewer->StreamAsFile(&stream, file.c_str());
    testing::internal::GetCapturedStderr();
    viewer->DestroyStream(&stream, 0);
    ASSERT_TRUE(viewer->projectRead) << c.what;
    std::string objects = objectsOf(viewer->shell);
    EXPECT_NE(objects.find(" 478"), std::string::npos) << c.what << ": the inhibitor is missing";
    if (first.empty())
      first = objects;
    else
      EXPECT_EQ(objects, first) << c.what;
  }
}

// pymol-data's small01.mol streamed as a page's project: the molfile
// reader makes it the viewer's one object, every atom and bond in place.
TEST_F(StreamTest, AStreamedMolfileBecomesTheViewersObject) {
  const std::string path = "/usr/share/pymol/test/dat/small01.mol";
  const std::string bytes = readFile(path);
  ASSERT_NE(bytes, "<missing>") << path << " missing: install the Debian package pymol-data";
  pretendWindow();
  stream.url = "http://example.org/small01.mol";
  stream.end = static_cast<uint32_t>(bytes.size());
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  writeInChunks(bytes, 100);
  std::string file = makeFile("small01.mol", bytes);
  testing::internal::CaptureStderr();
  viewer->StreamAsFile(&stream, file.c_str());
  std::string errors = testing::internal::GetCapturedStderr();
  viewer->DestroyStream(&stream, 0);
  ASSERT_TRUE(viewer->projectRead);
  const S_VKSHELL_* shell = viewer->shell;
  ASSERT_NE(shell->firstObject, nullptr) << errors;
  EXPECT_EQ(shell->firstObject->next, nullptr);
  int atoms = 0, bonds = 0, oxygens = 0;
  for (const S_ML_* ml = shell->firstObject->firstMol; ml; ml = ml->next)
    for (const S_RE_* re = ml->firstRes; re; re = re->next)
      for (const S_AT_* at = re->firstAtom; at && at->re == re; at = at->next) {
        atoms++;
        oxygens += at->name[0] == 'o';
        for (S_AT_** nb = at->nb; nb && *nb; ++nb) ++bonds;
      }
  EXPECT_EQ(atoms, 36);
  EXPECT_EQ(bonds, 2 * 37);
  EXPECT_EQ(oxygens, 2);
  EXPECT_STREQ(shell->firstObject->firstMol->firstRes->firstAtom->name, "c1");
  EXPECT_DOUBLE_EQ(shell->firstObject->firstMol->firstRes->firstAtom->x, -3.6244);
  EXPECT_EQ(shell->gbfibf, nullptr);
}

// A streamed entry without HELIX/SHEET records gets its helices and
// strands from the backbone's hydrogen bonds, so its ribbons show them.
TEST_F(StreamTest, AnEntryWithoutSecondaryStructureRecordsGetsItAssigned) {
  std::string bytes;
  {
    std::istringstream in(readFile(std::string(VKB_SOURCE_DIR) + "/tests/data/pdb/1ubi.pdb"));
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, 5, "HELIX") && line.compare(0, 5, "SHEET")) bytes += line + "\n";
  }
  ASSERT_NE(bytes.find("\nATOM"), std::string::npos);
  pretendWindow();
  stream.url = "http://example.org/bare.pdb";
  stream.end = static_cast<uint32_t>(bytes.size());
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  writeInChunks(bytes, 4096);
  std::string file = makeFile("bare", bytes);
  testing::internal::CaptureStderr();
  viewer->StreamAsFile(&stream, file.c_str());
  testing::internal::GetCapturedStderr();
  viewer->DestroyStream(&stream, 0);
  ASSERT_TRUE(viewer->projectRead);
  ASSERT_NE(viewer->shell->firstObject, nullptr);
  std::string codes;
  for (const S_RE_* re = viewer->shell->firstObject->firstMol->firstRes; re; re = re->next) codes += re->ss;
  // Ubiquitin: the helix of residues 23-34 and the strands of its sheet.
  EXPECT_NE(codes.find("HHHHHHHHHH"), std::string::npos) << codes;
  EXPECT_NE(codes.find("EEEEE"), std::string::npos) << codes;
}

// A browser copy shorter than what arrived is not rewritten: the project is
// read from the bytes in memory, and the browser's file stays as it was.
TEST_F(StreamTest, ShortBrowserFileIsNeverWrittenOver) {
  pretendWindow();
  std::string bytes = kPdbText;
  stream.end = static_cast<uint32_t>(bytes.size());
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  write(bytes, 0);
  std::string file = makeFile("short", "ATOM");
  chmod(file.c_str(), 0444);
  testing::internal::CaptureStderr();
  viewer->StreamAsFile(&stream, file.c_str());
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(readFile(file), "ATOM");
  EXPECT_EQ(errors.find("[2796]"), std::string::npos) << errors;  // read and displayed
  EXPECT_FALSE(viewer->projectMissing);
  EXPECT_TRUE(viewer->projectRead);
  EXPECT_EQ(str(viewer->projectFile), file);
  EXPECT_TRUE(viewer->projectData.isEmpty());
  EXPECT_EQ(viewer->shell->gbfibf, nullptr);
}

TEST_F(StreamTest, SecondUpdateReadsNothingUntilNewName) {
  pretendWindow();
  stream.end = sizeof kMolText - 1;
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  write(kMolText, 0);
  std::string file = makeFile("mol", kMolText);
  testing::internal::CaptureStderr();
  viewer->StreamAsFile(&stream, file.c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(viewer->projectRead);

  viewer->lock(true);
  testing::internal::CaptureStderr();
  viewer->updateProject();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  viewer->unlock(true);
  // The same address stays refused after the file was read.
  EXPECT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_DATA);
}

TEST_F(StreamTest, UpdateProjectWaitsWhileNotReadyOrDownloading) {
  viewer->projectData = kPdbText;
  struct Case {
    bool notReady, downloading;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    viewer->notReady = c.notReady;
    viewer->downloading = c.downloading;
    viewer->lock(true);
    viewer->updateProject();
    viewer->unlock(true);
    EXPECT_FALSE(viewer->projectRead);
    EXPECT_EQ(str(viewer->projectData), kPdbText);
  }
}

// In a browser the received file keeps the address's name. One that ends
// in a filter's suffix starts no program: the mark is set before the file
// is opened, and the gate refuses the filter.
TEST_F(StreamTest, AReceivedFileNamedLikeAFilterInputStartsNoProgram) {
  viewer->lock(true);
  int type = WD_UNKNOWN;
  S_VAST* filter = static_cast<S_VAST*>(fnimnaValue("FILTER.uue", &type));
  ASSERT_EQ(type, WD_STRING);
  if (filter->vu && filter->vu != sh->emptyText) free(filter->vu);
  filter->vu = msncpy("touch %s.ran", -1);  // what the local user may set
  viewer->unlock(true);
  pretendWindow();
  stream.url = "http://example.org/page.uue";
  stream.end = sizeof kPdbText - 1;
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  write(kPdbText, 0);
  std::string file = makeFile("page.uue", kPdbText);
  testing::internal::CaptureStderr();
  viewer->StreamAsFile(&stream, file.c_str());
  std::string errors = testing::internal::GetCapturedStderr();
  struct stat st;
  EXPECT_NE(stat((file + ".ran").c_str(), &st), 0) << "the filter ran";
  EXPECT_NE(errors.find("[1831] filter \"touch " + file + ".ran\" is not run for a script from a "
                        "web page"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(viewer->projectMissing);
  EXPECT_EQ(viewer->shell->autoStartup, 0);  // the mark ends with the read
  EXPECT_EQ(readFile(file), kPdbText);
}

// A project named by an address comes only through the browser's stream:
// the engine's own client opens no connection for it.
TEST_F(StreamTest, AnAddressAsProjectFileIsNeverFetchedByTheEngine) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa = {};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof sa;
  getsockname(listener, reinterpret_cast<struct sockaddr*>(&sa), &len);
  std::string address = "http://127.0.0.1:" + std::to_string(ntohs(sa.sin_port)) + "/p.pdb";
  viewer->lock(true);
  viewer->projectFile = KivString(address.c_str());
  testing::internal::CaptureStderr();
  viewer->readProject(false);
  std::string errors = testing::internal::GetCapturedStderr();
  viewer->unlock(true);
  EXPECT_TRUE(viewer->projectMissing);
  EXPECT_EQ(errors.find("[1825]"), std::string::npos) << errors;  // bmopen was never asked
  struct pollfd p = {listener, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 200), 0);
  close(listener);
}

// What the viewer received through the browser is the page's to read; the
// other files beside it are not.
TEST_F(StreamTest, TheReceivedFileIsReadableByPageInput) {
  pretendWindow();
  stream.end = sizeof kMolText - 1;
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  write(kMolText, 0);
  std::string file = makeFile("received", kMolText);
  std::string other = makeFile("beside", kMolText);
  testing::internal::CaptureStderr();
  viewer->StreamAsFile(&stream, file.c_str());
  viewer->lock(true);
  sh->autoStartup = 1;
  EXPECT_EQ(pageMayRead(file.c_str()), 1);
  EXPECT_EQ(pageMayRead(other.c_str()), 0);
  EXPECT_EQ(pageMayWrite(file.c_str()), 0);  // the browser's file is never written to
  sh->autoStartup = 0;
  viewer->unlock(true);
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("[3251] " + other + ": a script from a web page cannot read this file"),
            std::string::npos)
      << errors;
}

// projectData set by the page is read straight from memory.
TEST_F(StreamTest, PageDataIsReadFromMemory) {
  viewer->notReady = false;
  viewer->projectData = kMolText;
  viewer->lock(true);
  testing::internal::CaptureStderr();
  viewer->updateProject();
  std::string errors = testing::internal::GetCapturedStderr();
  viewer->unlock(true);
  // The molfile reader took the text: its one oxygen is the viewer's object.
  EXPECT_EQ(errors.find("[2796]"), std::string::npos) << errors;
  ASSERT_NE(viewer->shell->firstObject, nullptr) << errors;
  EXPECT_STREQ(viewer->shell->firstObject->firstMol->firstRes->firstAtom->name, "o1");
  EXPECT_TRUE(viewer->projectRead);
  EXPECT_TRUE(viewer->projectData.isEmpty());
  EXPECT_FALSE(viewer->projectMissing);
  EXPECT_EQ(viewer->shell->gbfibf, nullptr);
}

// A streamed project's run-on-load strings run after the read with the
// start-up mark: an assignment takes effect, the unix command is refused
// and starts nothing.
TEST_F(StreamTest, AStreamedProjectsStartupUnixIsRefused) {
  std::string ran = home + "/ran";
  vkbbuilder::Project p;
  p.add("n", 7, vkbbuilder::intBody(1));
  p.add("boot", 11, vkbbuilder::stringBody(0x1000 | 0x80, "n = 7"));
  p.add("evil", 11, vkbbuilder::stringBody(0x1000 | 0x80, "unix touch " + ran));
  std::string bytes = p.bytes();
  pretendWindow();
  stream.end = static_cast<uint32_t>(bytes.size());
  uint16_t stype = 0;
  ASSERT_EQ(viewer->NewStream(nullptr, &stream, 0, &stype), NPERR_NO_ERROR);
  writeInChunks(bytes, 64);
  std::string file = makeFile("cache", bytes);
  testing::internal::CaptureStderr();
  viewer->StreamAsFile(&stream, file.c_str());
  std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_NE(viewer->shell, nullptr);
  EXPECT_NE(errors.find(PAGE_UNIX_REFUSED), std::string::npos) << errors;
  EXPECT_FALSE(KivDir::fileExists(ran.c_str()));
  S_VKSHELL_* before = sh;
  sh = viewer->shell;
  int type = 0;
  S_VAII* n = static_cast<S_VAII*>(fnimnaValue("n", &type));
  ASSERT_EQ(type, WD_INTEGER);
  EXPECT_EQ(n->value, 7);
  sh = before;
  EXPECT_EQ(viewer->shell->inputDepth, 0);
  EXPECT_EQ(viewer->shell->gbfibf, nullptr);
  EXPECT_EQ(readFile(file), bytes);
  viewer->DestroyStream(&stream, 0);
}

}  // namespace stream_test
