// The fixture of the sequence-file reader tests: a started shell in its
// home with l_info and l_warn on; a text written as a file and loaded into
// the input buffer as the file layer does before a reader is called under a
// lexed command line; the sequences and alignments read; the residues and
// gapped rows that a peer program (Biopython or EMBOSS seqret) reads from
// the same file.
#ifndef VKB_TESTS_ENGINE_SEQUENCE_ALIGN_SEQFILEFIXTURE_H
#define VKB_TESTS_ENGINE_SEQUENCE_ALIGN_SEQFILEFIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sequence/align/seqread.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "tests/engine/lexline.h"
#include "tests/engine/testscript.h"
#include "tests/engine/testshell.h"

namespace seqfilefixture {

// A record of a peer: its name and its residues, gaps kept as '-'.
using Record = std::pair<std::string, std::string>;

class SeqReaderTest : public testscript::ScriptTest {
protected:
  void SetUp() override {
    ScriptTest::SetUp();
    if (HasFatalFailure()) return;
    enterHome();
    setLogical("l_info", 1);
    setLogical("l_warn", 1);
  }
  // Writes text as the file name in the home and reads it with reader.
  int readText(const std::string& name, const std::string& text, const std::function<int()>& reader,
               const std::string& line = "read sequence") {
    testshell::writeFile(home + "/" + name, text);
    return readFile(home + "/" + name, reader, line);
  }
  // Loads path into the input buffer under the command line, calls reader
  // and closes the buffer as the dispatcher does; what was printed and
  // reported goes to printed and reported.
  int readFile(const std::string& path, const std::function<int()>& reader,
               const std::string& line = "read sequence") {
    EXPECT_TRUE(lexline::lexLine(line)) << line;
    testing::internal::CaptureStderr();
    cual = nullptr;  // as the dispatcher starts a read
    int r = -1;
    if (bmopen(0, path.c_str(), nullptr)) {
      r = reader();
      bclose(r ? 0 : 1ULL << 61, nullptr);
    }
    sh->command = nullptr;
    reported = testing::internal::GetCapturedStderr() + testshell::drain(err);
    printed = testshell::drain(out);
    EXPECT_NE(r, -1) << path << " was not loaded";
    return r;
  }
  static S_VASE* seq(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_SEQUENCE ? static_cast<S_VASE*>(v) : nullptr;
  }
  static S_VAAL* ali(const char* name) {
    int type = 0;
    void* v = fnimnaValue(name, &type);
    return type == WD_ALIGNMENT ? static_cast<S_VAAL*>(v) : nullptr;
  }
  // The residues of sequence name, "-" when there is none.
  static std::string residues(const char* name) {
    const S_VASE* s = seq(name);
    return s && s->se ? std::string(s->se, static_cast<size_t>(s->length)) : "-";
  }
  static std::string description(const char* name) {
    const S_VASE* s = seq(name);
    return s && s->de ? s->de : "";
  }
  // Row k of an alignment as its residues with '-' for a gap, after
  // checking every map entry against the member's length.
  static std::string gapped(const S_VAAL* a, int k) {
    std::string row;
    const S_VASE* s = a->se[k];
    for (int c = 0; c < a->length; c++) {
      int p = a->al[k][c];
      EXPECT_LT(p, s->length) << s->name << " column " << c;
      row += p < 0 || p >= s->length ? '-' : s->se[p];
    }
    return row;
  }
  // The rows of alignment name as name=row pairs joined by blanks, "-"
  // when it is missing.
  static std::string rows(const char* name) {
    const S_VAAL* a = ali(name);
    if (!a) return "-";
    std::string all;
    for (int k = 0; k < a->nseq; k++) all += (k ? " " : "") + std::string(a->se[k]->name) + "=" + gapped(a, k);
    return all;
  }
  // The residue kind of sequence name (no extension: the shared default,
  // amino acids); -1 when there is none.
  static int kind(const char* name) {
    const S_VASE* s = seq(name);
    return !s ? -1 : s->seex ? s->seex->reso : 0;
  }
  // The sequence variables of the store.
  static int sequences() {
    int n = 0;
    for (int i = 0; i < sh->nSequences; i++) n += sh->vase[i].name[0] != 0;
    return n;
  }
  // Deletes every sequence and alignment the user made.
  static void clearSequences() {
    for (int i = sh->nAlignments - 1; i >= sh->nSysAlignments; i--) dtAlignment(i);
    for (int i = sh->nSequences - 1; i >= sh->nSysSequences; i--)
      if (sh->vase[i].name[0]) dtSequence(i);
  }
  static std::string sOut() { return settingText("s_out"); }

  // FASTA text into records: names (the first word of a header) and
  // residues in upper case with every gap character as '-'.
  static std::vector<Record> fastaRecords(const std::string& text) {
    std::vector<Record> records;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line[0] == '>') {
        std::string head = line.substr(1);
        records.push_back({head.substr(0, head.find(' ')), ""});
      } else if (!records.empty()) {
        for (char c : line) {
          if (c >= 'a' && c <= 'z') records.back().second += static_cast<char>(c - 'a' + 'A');
          else if (c >= 'A' && c <= 'Z') records.back().second += c;
          else if (c == '-' || c == '.' || c == '~') records.back().second += '-';
        }
      }
    }
    return records;
  }
  // What EMBOSS seqret reads from path in format (msf, gcg), as FASTA; a
  // missing seqret fails the test naming its package.
  std::vector<Record> seqretRecords(const std::string& format, const std::string& path) {
    std::string errors;
    std::string got =
        testshell::runIn(home, "seqret -sequence " + format + "::'" + path + "' -outseq fasta::stdout -auto", &errors);
    if (got.empty()) ADD_FAILURE() << "seqret read nothing from " << path << " (EMBOSS comes with the Debian package emboss): " << errors;
    return fastaRecords(got);
  }
  // What Biopython reads from path as GenBank, as FASTA; a missing
  // Biopython fails the test naming its package.
  std::vector<Record> biopythonGenbank(const std::string& path) {
    testshell::writeFile(home + "/gbpeer.py",
                         "import sys\nfrom Bio import SeqIO\n"
                         "for r in SeqIO.parse(sys.argv[1], 'genbank'):\n"
                         "    print('>' + r.name)\n    print(str(r.seq))\n");
    std::string errors;
    std::string got = testshell::runIn(home, "/usr/bin/python3 gbpeer.py '" + path + "'", &errors);
    if (got.empty()) ADD_FAILURE() << "Biopython read nothing from " << path << " (python3-biopython): " << errors;
    return fastaRecords(got);
  }
};

// A corpus file of a Debian package; a missing one fails the test naming
// the package.
#define REQUIRE_FILE(path, package) \
  ASSERT_EQ(access(path, R_OK), 0) << (path) << " is missing: install " << (package)

}  // namespace seqfilefixture

#endif
