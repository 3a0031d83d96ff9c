// Fuzz harness of the protein database reader. An input is one byte of
// flags (bit 0: the own layout), the big-endian lengths of the index and
// the header file, then the index, header and sequence bytes (lengths
// clipped to what is there). The three files are opened as a search opens
// them and, once opened, every entry's header and residues must stay inside
// the checked offsets; the search's scans read them by command; the
// listing reads the same index; the header
// cleaning, parse_ASN_naively and fixUglySeqName run on the header bytes
// alone.
#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sequence/analysis/seqdbfile.h"
#include "engine/sequence/analysis/seqdbhead.h"
#include "engine/sequence/analysis/seqdblist.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzhome.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tests/engine/sequence/analysis/seqdbwriter.h"

int winErrorMessagePopup(const char*, va_list) { return 1; }

namespace {

std::string dir() { return vkbfuzz::homeDir() + "db/"; }

void start() {
  if (!vkbfuzz::startQuietShell()) return;
  mkdir(dir().c_str(), 0700);
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue("s_blastdbDir", &type));
  if (!s || type != WD_STRING) abort();
  free(s->vu);
  s->vu = strdup(dir().c_str());
  setSettingLogical("l_info", 1);
  setSettingLogical("l_warn", 1);
  // The searches' queries and matrix, made once: a short sequence (the
  // profile scan's cost grows with its length) and a pattern.
  static bool queries = false;
  if (queries) return;
  queries = true;
  if (!seqdbwriter::writeBytes(dir() + "q.fa", ">q\nKVFGRCELAA\n")) abort();
  vkbfuzz::runLine("read comp_matrix\nread sequence \"" + dir() + "q.fa\"\ns_p = \"G?[DE]\"\n");
}

// The three scans of the search over the opened files: their frame reads
// the sequence file in parts by the checked offsets.
void searchAll(const std::string& path) {
  setSettingLogical("l_info", 0);
  for (const char* form : {"find database q", "find database q exact", "find database q fast",
                           "find database pattern=s_p"})
    vkbfuzz::runLine(std::string(form) + " \"" + path + "\" delete\n");
  setSettingLogical("l_info", 1);
}

// One input from the three files.
std::string pack(bool own, const std::string& index, const std::string& headers, const std::string& sequences) {
  std::string b(1, own ? '\1' : '\0');
  seqdbwriter::be32(b, static_cast<uint32_t>(index.size()));
  seqdbwriter::be32(b, static_cast<uint32_t>(headers.size()));
  return b + index + headers + sequences;
}

// The header bytes through the cleaning and the two routines alone; the
// parse writes nothing past the record and its spare byte.
void headerAlone(const std::string& record) {
  std::string buffer = record + '\0' + "guard";
  parse_ASN_naively(&buffer[0], static_cast<int>(record.size()));
  if (buffer.compare(record.size() + 1, std::string::npos, "guard") != 0) abort();
  if (std::strlen(buffer.c_str()) > record.size()) abort();
  std::string text = record + '\0';
  fixUglySeqName(&text[0]);
  if (std::strlen(text.c_str()) > record.size()) abort();
  for (int ber : {0, 1}) {
    std::string t = record, id, de;
    cleanSeqdbHeader(&t, ber);
    splitSeqdbHeader(t, &id, &de);
    if (id.size() + de.size() > t.size()) abort();
  }
}

// Once open, the offsets hold what their check promised.
void readAll(S_SQDB& db) {
  if (static_cast<int>(db.soff.size()) != db.nse + 1 || db.hoff.size() != db.soff.size()) abort();
  if (db.soff[static_cast<size_t>(db.nse)] > db.seqSize || db.hoff[static_cast<size_t>(db.nse)] > db.hdrSize) abort();
  int n = db.nse < 5000 ? db.nse : 5000;
  for (int i = 0; i < n; i++) {
    std::string letters, id, de;
    if (!sqdbResidues(db, i, &letters) || static_cast<long long>(letters.size()) > db.lemx) abort();
    if (!sqdbHeader(db, i, &id, &de)) abort();
  }
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  std::vector<seqdbwriter::Entry> entries = {
      {"MYG_ESCGI", "", "VLSDAEWQLVLNIWAKVEADVAGHGQDILIRLFKGHPETLEKFDKFKHLK"},
      {"1abc", "Chain B, Lysozyme", "KVFGRCELAAAMKRHGLDNYRGYSLGNWVCAAKFESNFNTQATNRNTDGSTDYGILQINSRWWCNDGRTP"},
      {"sp|Q00001|ABC_HUMAN", "Some protein", "MKT"},
      {"gi|5|ref|NP_000001.1|", "x", std::string(300, 'A')},
  };
  std::vector<seqdbwriter::Entry> globins = seqdbwriter::readFasta(seqdbwriter::kGlobins);
  if (globins.size() > 8) globins.resize(8);
  for (bool own : {false, true})
    for (int version : {3, 4})
      for (bool ordinal : {false, true}) {
        seqdbwriter::Options o;
        o.own = own;
        o.version = version;
        o.ordinalIds = ordinal;
        o.title = ordinal ? "t" : std::string(301, 'T');
        seqdbwriter::Db d = seqdbwriter::build(ordinal && !globins.empty() ? globins : entries, o);
        std::string name = std::string(own ? "own" : "formatdb") + std::to_string(version) + (ordinal ? "_ordinal" : "");
        out.add(name, pack(own, d.index, d.headers, d.sequences));
      }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  start();
  vkbfuzz::Reader r{data, size};
  bool own = r.byte() & 1;
  uint32_t a = r.word(), b = r.word();
  size_t indexSize = a < r.n ? a : r.n;
  std::string index(reinterpret_cast<const char*>(r.p), indexSize);
  r.p += indexSize, r.n -= indexSize;
  size_t headerSize = b < r.n ? b : r.n;
  std::string headers(reinterpret_cast<const char*>(r.p), headerSize);
  std::string sequences(reinterpret_cast<const char*>(r.p + headerSize), r.n - headerSize);

  const std::string path = dir() + "in";
  for (const char* ext : {".pin", ".psq", ".phr", ".atb", ".bsq", ".ahd"}) std::remove((path + ext).c_str());
  if (!seqdbwriter::writeBytes(path + (own ? ".atb" : ".pin"), index) ||
      !seqdbwriter::writeBytes(path + (own ? ".ahd" : ".phr"), headers) ||
      !seqdbwriter::writeBytes(path + (own ? ".bsq" : ".psq"), sequences))
    abort();
  {
    S_SQDB db;
    if (sqdbOpen(db, path.c_str()) == 1) readAll(db);
  }
  searchAll(path);
  lsDatabase(0);
  headerAlone(headers);
  return 0;
}
