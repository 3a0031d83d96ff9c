// Fuzz harness of the text-database index writers: the first byte picks
// the writer (FASTA, SWISS-PROT, MOL2), heavy mode and the fields, the
// rest is the database text. The index written must hold one record per
// entry start, each at its entry's offset with its entry's (cut) length,
// every pair inside its entry, the data sections where the descriptors
// say and nothing after them; an identifier pair's signature is that of
// its text.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/projectfile/textindex.h"
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/shell/vektable.h"

// The host's error channel: the engine's messages are noise here.
int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

void setUp() {
  if (vkbfuzz::startQuietShell()) {
    setSettingLogical("l_info", 0);
    setSettingLogical("l_warn", 0);
    setSettingLogical("l_confirm", 0);
  }
}

// Rows follow kind: 0 is FASTA, 1 is SWISS-PROT, 2 is MOL2. Slots a row does not fill are null
// pointers, so loops over a row must stop at kNCodes.
const char* const kCodes[3][8] = {{"ID", "DE", "SQ"},
                                  {"ID", "AC", "DE", "KW", "OS", "SQ", "FT", "CC"},
                                  {"ID", "NA", "N", "SY"}};
const int kNCodes[3] = {3, 8, 4};
const char* const kExt[3] = {".fa", ".dat", ".mol2"};

// Big-endian number of n bytes at a position of the index. Reading past the end aborts, so a
// truncated index counts as a failure. Four-byte values are signed (FF FF FF FF gives -1), while
// two-byte ones stay within 0 to 65535.
long long be(const std::string& b, size_t at, int n) {
  if (at + static_cast<size_t>(n) > b.size()) abort();
  unsigned long long v = 0;
  for (int i = 0; i < n; i++) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return n == 4 ? static_cast<int32_t>(v) : static_cast<long long>(v);
}

// Tells whether a line opens an entry. A bare "ID" at the very end of the text, with neither blank
// nor newline after it, does not count.
bool starts(int kind, const std::string& l) {
  if (kind == 0) return !l.empty() && l[0] == '>';
  if (kind == 1) return l.size() >= 3 && l[0] == 'I' && l[1] == 'D' && (l[2] == ' ' || l[2] == '\n');
  return l.compare(0, 17, "@<TRIPOS>MOLECULE") == 0;
}

// Finds the entries again from the text, independently of the writers, then walks the index with
// the single cursor `at`. Every skip must match the layout exactly, since all later reads depend
// on it.
void check(int kind, const std::string& data, const std::string& b) {
  std::vector<long long> st;
  for (size_t at = 0; at < data.size();) {
    size_t nl = data.find('\n', at);
    size_t end = nl == std::string::npos ? data.size() : nl + 1;
    // Twenty bytes of the line are enough, as the longest prefix compared has 17.
    if (starts(kind, data.substr(at, end - at < 20 ? end - at : 20))) st.push_back(static_cast<long long>(at));
    at = end;
  }
  // The text's end closes the last entry, so entry e spans st[e] to st[e + 1]. For ">a\nAC\n>b\n"
  // in FASTA, st is 0, 6, 9: two entries of 6 and 3 bytes. Text before the first start belongs to
  // no entry.
  if (!st.empty()) st.push_back(static_cast<long long>(data.size()));
  long long n = st.empty() ? 0 : static_cast<long long>(st.size()) - 1;
  size_t at = 0;
  long long magic = be(b, at, 4);
  at += 4;
  bool heavy = magic != 77887;
  if (magic == 77889) at += 4;
  if (be(b, at, 4) != n) abort();
  at += 4;
  for (int text = 0; text < 2; text++) at += 4 + static_cast<size_t>(be(b, at, 4));
  at += 4;
  // Skips a single file name, because the table made below lists just one file.
  at += 4 + static_cast<size_t>(be(b, at, 4));
  if (be(b, at, magic == 77889 ? 8 : 4) != static_cast<long long>(data.size())) abort();
  at += magic == 77889 ? 8 : 4;
  long long header = be(b, at, 4), record = be(b, at + 4, 4), fields = be(b, at + 8, 4);
  at += 12;
  struct Fd {
    std::string code;
    int width;
    long long pair, data;
  };
  std::vector<Fd> fd;
  // Data sections follow the records without gaps, in descriptor order. With header 100 and two
  // records of 16 bytes, the first starts at 132; if its width is 4, the next starts at 140.
  long long section = header + n * record;
  for (long long k = 0; k < fields; k++) {
    size_t len = static_cast<size_t>(be(b, at, 4));
    // The stored length counts the closing NUL, hence len - 1. Two single bytes follow the text,
    // and the second is the width: for "ID", len is 3 and the width is at at + 8.
    Fd d{b.substr(at + 4, len - 1), static_cast<unsigned char>(b[at + 5 + len]), 0, 0};
    at += 4 + len + 2;
    d.pair = be(b, at, 4);
    d.data = be(b, at + 4, 4);
    at += 8;
    if (d.data) {
      if (d.data != section) abort();
      section += n * d.width;
    }
    fd.push_back(d);
  }
  if (static_cast<long long>(at) != header || static_cast<long long>(b.size()) != section) abort();
  int w = heavy ? 4 : 2;
  for (long long e = 0; e < n; e++) {
    size_t r = static_cast<size_t>(header + e * record);
    long long len = st[e + 1] - st[e];
    // The light form has two bytes for a length, so an entry of 70000 bytes is recorded as 65535.
    // Pairs are held to this cut length as well.
    long long cut = !heavy && len > 65535 ? 65535 : len;
    if (be(b, r, heavy ? 8 : 4) != st[e] || be(b, r + (heavy ? 8 : 4), heavy ? 4 : 2) != cut) abort();
    for (const Fd& d : fd) {
      // Position 0 of a record holds the entry's offset, so a pair position of 0 can mean that the
      // field has no pair.
      if (!d.pair) continue;
      long long off = be(b, r + static_cast<size_t>(d.pair), w), plen = be(b, r + static_cast<size_t>(d.pair) + w, w);
      if (off < 0 || plen < 0 || off + plen > cut) abort();
      std::string text = data.substr(static_cast<size_t>(st[e] + off), static_cast<size_t>(plen));
      // slepok takes a C string and would stop at an embedded NUL, so such texts are not compared,
      // nor are those of 4000 bytes or more.
      bool plain = text.find('\0') == std::string::npos && plen < 4000;
      if (d.code == "ID" && d.data && plain) {
        if (kind == 2) {
          while (!text.empty() && std::strchr(" \t\n\r", text.back())) text.pop_back();
        }
        if (static_cast<unsigned>(be(b, static_cast<size_t>(d.data + 4 * e), 4)) != slepok(text.c_str())) abort();
      }
    }
  }
}

// The first n bytes of the file, or all of it when n is 0.
std::string cut(const char* path, size_t n) {
  std::string s;
  if (FILE* f = std::fopen(path, "rb")) {
    char b[65536];
    size_t got;
    while ((n == 0 || s.size() < n) && (got = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, got);
    std::fclose(f);
  }
  // Reading goes by whole blocks and can overshoot n, so the surplus is dropped here.
  return n && s.size() > n ? s.substr(0, n) : s;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  struct Seed {
    int control;
    const char* path;
    size_t bytes;
  } seeds[] = {{0x00 | 0x70, "/usr/share/doc/hmmer/examples/tutorial/globins45.fa", 3000},
               {0x01 | 0xf0, "/usr/share/EMBOSS/test/data/uniprotft.sw", 4000},
               {0x01 | 0x50, "/usr/share/EMBOSS/test/swiss/seq.dat", 5000},
               {0x02 | 0xf0, "/usr/share/doc/pdb2pqr/examples/ligands/LIG_1HPV.mol2", 3000}};
  for (const Seed& s : seeds) {
    std::string text = cut(s.path, s.bytes);
    // A file that cannot be opened reads as empty and gives no seed.
    if (!text.empty())
      out.add(std::string(std::strrchr(s.path, '/') + 1), std::string(1, static_cast<char>(s.control)) + text);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setUp();
  if (size < 1) return 0;
  // For example, 0x19 is 25: 25 % 3 picks SWISS-PROT, bit 3 asks for heavy mode and bit 4 selects
  // "ID" alone. Only the SWISS-PROT writer is handed the heavy flag; check reads the form from the
  // index's magic.
  int kind = data[0] % 3;
  bool heavy = data[0] & 0x08;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string dir = vkbfuzz::homeDir(), path = dir + "f" + kExt[kind];
  vkbfuzz::writeFile(path, data + 1, size - 1);
  std::remove("F.inx");
  KivStringVector codes, files;
  // Bits 4 to 7 choose the fields (codes beyond four ride on bit 7).
  for (int k = 0; k < kNCodes[kind]; k++)
    if (data[0] & (0x10 << (k < 4 ? k : 3))) codes.append(KivString(kCodes[kind][k]));
  files.append(KivString("f"));
  // The scratch state is noted before the table is made and restored after it is killed, so that
  // scratch memory does not pile up over many inputs.
  char* mark = sh->scratchTop;
  int chunks = sh->nScratchChunks;
  VekTable t;
  t.makeInShell(KivString("F_"), codes.size(), false);
  if (t.isNull()) abort();
  t.addSarrayColumn("fd", codes, -1, 0);
  // DIR, FI and EXT together must spell the path written above, or the writer would index some
  // other file than `text`.
  t.addSHeader("DIR", KivString(dir.c_str()), -1, 0);
  t.addSarrayHeader("FI", files, -1, 0);
  t.addSHeader("EXT", KivString(kExt[kind]), -1, 0);
  std::string index = dir + "F";
  int r = kind == 0   ? vkWrIndexFasta(t.record(), nullptr, index.c_str())
          : kind == 1 ? vkWrIndexSwiss(t.record(), nullptr, index.c_str(), heavy)
                      : vkWrIndexMol2(t.record());
  VekTable::killInShell(t);
  sh->scratchTop = mark;
  freeScratchChunks(chunks);
  // A writer may refuse an input by returning 0, and then no index is checked.
  if (r) check(kind, text, cut((index + ".inx").c_str(), 0));
  return 0;
}
