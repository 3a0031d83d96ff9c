// The dump of a whole protein database as FASTA text (the write option of
// the database search).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/projectfile/outfile.h"
#include "engine/sequence/analysis/seqdbfile.h"
#include "engine/sequence/analysis/seqdbhead.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/byteorder.h"

namespace seqdbdump {

// Each record is read as the scratch area would hold it: it must fit there
// with its terminating byte.
bool fits(long long n) {
  return sh && sh->scratch && n + 1 <= sh->BufferSpace - (sh->scratchTop - sh->scratch);
}

int failed(const S_SQDB& db) {
  return wrer("[1337] while searching BLASTDB-formatted database %s (code %d)", db.sequences.c_str(), 1);
}

// The header line of entry i: a text record up to its first NUL; a BER
// record (version 4) becomes its "identifier title" text (or its bytes when
// it does not parse) with unprintable bytes as '_', after the '>' of a
// FASTA header.
int header(const S_SQDB& db, int i, std::string* line) {
  size_t from = static_cast<size_t>(db.hoff[static_cast<size_t>(i)]);
  long long n = db.hoff[static_cast<size_t>(i) + 1] - db.hoff[static_cast<size_t>(i)];
  if (!fits(n)) return wrer("[1328] out of buffer space");
  std::string rec(static_cast<size_t>(n) + 1, '\0');
  if (n && readAt(db.fdHeader, &rec[0], n, static_cast<long long>(from)) != n) return 0;
  if (db.version == 4) {
    // A record that does not parse ([1216]) is written as it stands, its
    // unprintable bytes as '_', rather than lost.
    parse_ASN_naively(&rec[0], static_cast<int>(n));
    line->assign(">");
    for (const char* c = rec.c_str(); *c; c++) line->push_back(std::isprint(static_cast<unsigned char>(*c)) ? *c : '_');
  } else {
    line->assign(rec.c_str());
  }
  return 1;
}

}  // namespace seqdbdump

int sqdbDump(S_SQDB& db, const char* output) {
  using namespace seqdbdump;
  if (db.soff.empty() || db.fdHeader < 0) return failed(db);
  FILE* in = pageMayRead(db.sequences.c_str()) ? std::fopen(db.sequences.c_str(), "rb") : nullptr;
  if (!in) {
    wrer("[1327] can not open file %s for mode \"rb\"", db.sequences.c_str());
    return failed(db);
  }
  std::fclose(in);
  if (!wr(WR_OPEN, output, ".seq")) return 0;
  int ok = 1;
  for (int i = 0; i < db.nse && ok; i++) {
    std::string line, letters;
    long long n = db.soff[static_cast<size_t>(i) + 1] - db.soff[static_cast<size_t>(i)];
    if (!header(db, i, &line)) {
      ok = 0;
    } else if (!fits(n)) {
      ok = wrer("[1330] out of buffer space");
    } else if (!sqdbResidues(db, i, &letters)) {
      ok = 0;
    } else {
      wrou("%s\n", line.c_str());
      for (size_t at = 0; at < letters.size(); at += 60) wrou("%s\n", letters.substr(at, 60).c_str());
    }
  }
  if (!ok) {
    wr(WR_CLOSE_FAILED, nullptr, nullptr);
    return failed(db);
  }
  std::string count = std::to_string(db.nse);
  return wr(WR_CLOSE, db.nse == 1 ? "database fasta sequence" : "database fasta sequences", count.c_str()) ? 1 : 0;
}
