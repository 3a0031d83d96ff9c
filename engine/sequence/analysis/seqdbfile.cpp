// Reading protein sequence databases of both layouts: index header fields,
// offset tables checked once, entries' headers and residues, and the
// search's opening with its messages.
#include "engine/sequence/analysis/seqdbfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/sequence/analysis/seqdbhead.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/byteorder.h"
#include "engine/util/filehelp.h"  // sizeofFile

namespace seqdbfile {

// The same four bytes in both orders: a first word equal to the second value shows an index
// written with the opposite byte order, which ownHead reports with a message of its own.
const uint32_t kOwnMagic = 0x78857A4F;
const uint32_t kOwnMagicSwapped = 0x4F7A8578;

// Turns a word read as big-endian into its little-endian value: the bytes 05 00 00 00 arrive as
// 0x05000000 and become 5.
uint32_t swapped(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

// Negative when indexSize is -1 because fstat failed; the bounds tests in bytes, skip and text
// then refuse even a request for 0 bytes.
long long left(const S_SQDB& db) { return db.indexSize - db.at; }

// n bytes of the index at the read position; 0 when the file ends first.
int bytes(S_SQDB& db, void* to, long long n) {
  if (n < 0 || n > left(db)) return 0;
  if (n && readAt(db.fdIndex, to, n, db.at) != n) return 0;
  // The position moves only after a full read, so a failed call leaves db.at where it was.
  db.at += n;
  return 1;
}

// On failure *v keeps its former value, so callers test the result before using the number.
int word(S_SQDB& db, uint32_t* v) {
  unsigned char b[4];
  if (!bytes(db, b, 4)) return 0;
  *v = static_cast<uint32_t>(bigEndian(b, 4));
  return 1;
}

int skip(S_SQDB& db, long long n) {
  if (n < 0 || n > left(db)) return 0;
  db.at += n;
  return 1;
}

// Free bytes of the shell's scratch area: a search reads titles only when
// they fit there with their terminating byte.
long long scratchRoom() {
  // Without a shell or scratch area the room is 0, and a search then steps over even an empty
  // text, which needs one byte for its NUL.
  if (!sh || !sh->scratch) return 0;
  return sh->BufferSpace - (sh->scratchTop - sh->scratch);
}

// A counted text of n bytes followed by pad fill bytes, bounded by the
// bytes left. The search keeps it only when it fits in the scratch area
// (else it is stepped over); the listing always keeps it. The stored
// text ends at its first NUL.
int text(S_SQDB& db, int mode, long long n, long long pad, std::string* to) {
  to->clear();
  if (n < 0 || n + pad > left(db)) return 0;
  // Stepping over still consumes n + pad bytes, since the fields behind the text are found by
  // position alone. The caller gets 1 with an empty text, not an error.
  if (mode == SQDB_SEARCH && n + 1 > scratchRoom()) return skip(db, n + pad);
  std::string t(static_cast<size_t>(n), '\0');
  if (!bytes(db, &t[0], n) || !skip(db, pad)) return 0;
  to->assign(t.c_str());
  return 1;
}

// The total of residues: four bytes, or eight little-endian ones in a
// version 4 database, whose high word must be 0.
int total(S_SQDB& db, int mode) {
  // Needs db.version set beforehand: it decides whether four or eight bytes are consumed, and a
  // wrong choice would shift the longest-entry field and both offset tables.
  uint32_t v = 0;
  if (!word(db, &v)) return 0;
  db.total = v;
  db.totalHigh = 0;
  if (db.version != 4) return 1;
  // The low word comes first in the eight little-endian bytes, so the word just read is
  // byte-swapped and the next one is the high half.
  db.total = swapped(v);
  if (!word(db, &db.totalHigh)) return 0;
  if (db.totalHigh) wrer(mode == SQDB_LIST ? "[1347] very big database indeed; cannot work over 4Gb"
                                           : "[1324] very big database indeed; cannot work over 4Gb");
  return 1;
}

// The last header fields, in file order: entries, residues, longest entry. Afterwards db.at stands
// at the first offset table, where sqdbReadOffsets goes on.
int counts(S_SQDB& db, int mode) {
  uint32_t n = 0, longest = 0;
  if (!word(db, &n) || !total(db, mode) || !word(db, &longest)) return 0;
  // A stored count with its top bit set turns negative here and is refused later by
  // sqdbReadOffsets, before any table is sized.
  db.nse = static_cast<int32_t>(n);
  db.lemx = static_cast<int32_t>(longest);
  return 1;
}

int ownHead(S_SQDB& db, int mode) {
  const char* name = mode == SQDB_LIST ? db.path.c_str() : db.headers.c_str();
  uint32_t magic = 0, v = 0, t = 0;
  if (!word(db, &magic)) return 0;
  if (magic != kOwnMagic) {
    bool other = magic == kOwnMagicSwapped;
    if (mode == SQDB_LIST) {
      if (other) wrer("[1344] %s is a Big-Endian protein sequence BLASTDB-database", name);
      else wrer("[1345] %s is not a protein sequence BLASTDB-database", name);
      wrer("[1346] cannot use index-file %s", name);
    } else {
      if (other) wrer("[1320] %s is a Big-Endian protein sequence BLASTDB-database", name);
      else wrer("[1321] %s is not a protein sequence BLASTDB-database", name);
      wrer("[1322] cannot use index-file %s", name);
    }
    // Kept apart from 0 so that sqdbOpen can pass it on without adding the general error [1337].
    return SQDB_MAGIC;
  }
  if (!word(db, &v)) return 0;
  db.version = static_cast<int32_t>(v);
  if (db.version < 3) {
    if (mode == SQDB_LIST) wrer("[1347] %s is not a recent protein sequence BLASTDB-database (ver=%d <3)", name, db.version);
    else wrer("[1323] %s is not a recent protein sequence BLASTDB-database (ver=%d <3)", name, db.version);
  }
  // The title fills whole words; one of 0 or 1 bytes holds no text.
  if (!word(db, &t)) return 0;
  long long n = static_cast<int32_t>(t);
  if (n < 0) return 0;
  // Rounds up to a multiple of four: a title of 5 bytes occupies 8, so text reads 5 and skips 3;
  // one of 1 byte occupies 4, all skipped.
  long long padded = (n + 3) / 4 * 4;
  if (n < 2) {
    db.title.clear();
    if (!skip(db, padded)) return 0;
  } else {
    if (!text(db, mode, n, padded - n, &db.title)) return 0;
    if (mode == SQDB_SEARCH && settingOn("l_info") && !db.title.empty()) wrou(" Info> %s\n", db.title.c_str());
  }
  return counts(db, mode);
}

// Unlike the own layout there is no magic word, so version and type are the only marks of the
// format. Title and date follow each other without fill bytes, hence a pad of 0.
int formatdbHead(S_SQDB& db, int mode) {
  const char* name = mode == SQDB_LIST ? db.path.c_str() : db.headers.c_str();
  uint32_t v = 0, type = 0, n = 0;
  if (!word(db, &v)) return 0;
  db.version = static_cast<int32_t>(v);
  // A newer version has other fields: reading on would give garbage.
  if (db.version > 4) {
    if (mode == SQDB_LIST) wrer("[1343] %s is not a sequence BLASTDB-database (ver=%d>4)", name, db.version);
    else wrer("[1324] %s is not a sequence BLASTDB-database (ver=%d>4)", name, db.version);
    return SQDB_NEWER;
  }
  if (!word(db, &type)) return 0;
  db.dbType = static_cast<int32_t>(type);
  if (db.dbType != 1) {
    if (mode == SQDB_LIST) wrer("[1343] %s is not a protein sequence BLASTDB-database (is_protein=%d !=1)", name, db.dbType);
    else wrer("[1325] %s is not a protein sequence BLASTDB-database (is_protein=%d !=1)", name, db.dbType);
  }
  bool info = mode == SQDB_SEARCH && settingOn("l_info");
  // The cast makes a length with its top bit set negative, which text refuses.
  if (!word(db, &n) || !text(db, mode, static_cast<int32_t>(n), 0, &db.title)) return 0;
  if (info && n) wrou(" Info> BLASTDB title: %s\n", db.title.c_str());
  if (!word(db, &n) || !text(db, mode, static_cast<int32_t>(n), 0, &db.date)) return 0;
  if (info && n) wrou(" Info> BLASTDB created: %s\n", db.date.c_str());
  return counts(db, mode);
}

// One table of nse + 1 big-endian offsets.
int table(S_SQDB& db, std::vector<int32_t>* to) {
  size_t n = static_cast<size_t>(db.nse) + 1;
  std::vector<unsigned char> raw(4 * n);
  if (!bytes(db, raw.data(), static_cast<long long>(raw.size()))) return 0;
  to->resize(n);
  for (size_t i = 0; i < n; i++) (*to)[i] = static_cast<int32_t>(bigEndian(&raw[4 * i], 4));
  return 1;
}

// Every entry has its separator byte, fits the longest and lies in the
// sequence file; headers ascend inside the header file.
bool sound(const S_SQDB& db) {
  // With the first offsets not negative, the steps ascending and the last ones inside the files,
  // all offsets between are in range too. sqdbHeader and sqdbResidues size their buffers on this
  // without checking again.
  if (db.soff[0] < 0 || db.hoff[0] < 0) return false;
  for (int i = 0; i < db.nse; i++) {
    // The 1 is the separator: offsets 1 and 5 give 3 residues. Two equal offsets give -1 and are
    // refused, while an empty entry gives 0 and passes. Widening first keeps the subtraction from
    // overflowing.
    long long length = static_cast<long long>(db.soff[i + 1]) - db.soff[i] - 1;
    if (length < 0 || length > db.lemx || db.hoff[i + 1] < db.hoff[i]) return false;
  }
  return db.soff[db.nse] <= db.seqSize && db.hoff[db.nse] <= db.hdrSize;
}

void closeFd(int* fd) {
  // Resetting to -1 makes a repeated close harmless; the destructor runs sqdbClose again after an
  // explicit one.
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

int failed(const S_SQDB& db, int code) {
  wrer("[1337] while searching BLASTDB-formatted database %s (code %d)", db.sequences.c_str(), code);
  return 0;
}

long long fdSize(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace seqdbfile

S_SQDB::~S_SQDB() { sqdbClose(*this); }

void sqdbClose(S_SQDB& db) {
  seqdbfile::closeFd(&db.fdIndex);
  seqdbfile::closeFd(&db.fdHeader);
  seqdbfile::closeFd(&db.fdSeq);
}

// A .psq file wins when both layouts exist under one path. Only the sequence file is looked at;
// index and header names are derived from the layout and may name files that do not exist.
int sqdbFiles(S_SQDB& db, const char* path) {
  db.path = path ? path : "";
  db.own = 0;
  db.alphabet = SQDB_FORMATDB_LETTERS;
  db.sequences = db.path + ".psq";
  db.seqSize = sizeofFile(db.sequences.c_str());
  if (db.seqSize < 0) {
    db.own = 1;
    db.alphabet = SQDB_OWN_LETTERS;
    db.sequences = db.path + ".bsq";
    db.seqSize = sizeofFile(db.sequences.c_str());
  }
  db.index = db.path + (db.own ? ".atb" : ".pin");
  db.headers = db.path + (db.own ? ".ahd" : ".phr");
  return db.seqSize < 0 ? SQDB_MISSING : 1;
}

int sqdbOpenFile(const std::string& file) {
  if (!pageMayRead(file.c_str())) return -1;
  // O_CLOEXEC keeps the descriptor from passing to programs the process starts.
  return open(file.c_str(), O_RDONLY | O_CLOEXEC);
}

int sqdbReadHead(S_SQDB& db, int mode) {
  db.at = 0;
  // Taken from the open descriptor, so fdIndex must be open and db.own set before the call.
  // Offsets of an earlier read are dropped below, as they would not match the new counts.
  db.indexSize = seqdbfile::fdSize(db.fdIndex);
  db.title.clear();
  db.date.clear();
  db.soff.clear();
  db.hoff.clear();
  return db.own ? seqdbfile::ownHead(db, mode) : seqdbfile::formatdbHead(db, mode);
}

int sqdbReadOffsets(S_SQDB& db) {
  using namespace seqdbfile;
  // Both tables must lie in the index before either is sized.
  if (db.nse < 0 || 8 * (static_cast<long long>(db.nse) + 1) > left(db)) return 0;
  // The own layout stores sequence offsets first, formatdb header offsets first.
  std::vector<int32_t>& first = db.own ? db.soff : db.hoff;
  std::vector<int32_t>& second = db.own ? db.hoff : db.soff;
  // sound must come last, as it indexes both tables up to nse. Emptying them on failure makes
  // sqdbHeader and sqdbResidues return 0.
  if (!table(db, &first) || !table(db, &second) || !sound(db)) {
    db.soff.clear();
    db.hoff.clear();
    return 0;
  }
  return 1;
}

int sqdbOpen(S_SQDB& db, const char* path) {
  using namespace seqdbfile;
  // Releases the descriptors of an earlier opening. Those opened below stay with db even when a
  // later step fails, until the next sqdbClose or the destructor.
  sqdbClose(db);
  if (sqdbFiles(db, path) != 1) return SQDB_MISSING;
  db.fdIndex = sqdbOpenFile(db.index);
  if (db.fdIndex < 0) return wrer("[1318] index-file %s not found", db.index.c_str());
  db.fdHeader = sqdbOpenFile(db.headers);
  if (db.fdHeader < 0) return wrer("[1319] index-file %s not found", db.headers.c_str());
  int r = sqdbReadHead(db, SQDB_SEARCH);
  if (r == SQDB_MAGIC) return r;
  if (r != 1) return failed(db, 2);
  db.fdSeq = sqdbOpenFile(db.sequences);
  if (db.fdSeq < 0) return failed(db, 2);
  // Replaces the size found by name with that of the descriptor actually read; sound compares the
  // offsets with these two sizes, so they must be set before sqdbReadOffsets.
  db.seqSize = fdSize(db.fdSeq);
  db.hdrSize = fdSize(db.fdHeader);
  if (!sqdbReadOffsets(db)) return failed(db, 3);
  if (settingOn("l_info"))
    wrou(" Info> %d sequences and %.3fM characters in database %s\n", db.nse, db.total / 1048576.0,
         db.headers.c_str());
  // Residues, one separator per entry and one leading byte: entries of 3 and 5 residues with
  // offsets 1, 5, 11 give 8 + 2 + 1 = 11, the last offset. A mismatch only warns.
  unsigned int expected = db.total + static_cast<unsigned int>(db.nse) + 1;
  unsigned int last = static_cast<unsigned int>(db.soff[static_cast<size_t>(db.nse)]);
  if (settingOn("l_warn") && expected != last)
    wrwarn(" Warning> [143] .bsq-file is %ser than reported in .atb-file (%d,%d)\n", expected < last ? "short" : "long",
           static_cast<int>(expected), static_cast<int>(last));
  return 1;
}

int sqdbHeader(S_SQDB& db, int i, std::string* id, std::string* de) {
  if (i < 0 || i >= db.nse || db.hoff.empty() || db.fdHeader < 0) return 0;
  // Header records have no separator, so the whole distance between two offsets is the record.
  long long n = static_cast<long long>(db.hoff[static_cast<size_t>(i) + 1]) - db.hoff[static_cast<size_t>(i)];
  std::string rec(static_cast<size_t>(n), '\0');
  if (n && readAt(db.fdHeader, &rec[0], n, db.hoff[static_cast<size_t>(i)]) != n) return 0;
  // The result is not tested: a BER record that cannot be parsed still yields its cleaned text and
  // 1.
  cleanSeqdbHeader(&rec, db.version == 4);
  splitSeqdbHeader(rec, id, de);
  return 1;
}

int sqdbResidues(S_SQDB& db, int i, std::string* letters) {
  letters->clear();
  if (i < 0 || i >= db.nse || db.soff.empty() || db.fdSeq < 0) return 0;
  long long from = db.soff[static_cast<size_t>(i)];
  long long n = db.soff[static_cast<size_t>(i) + 1] - from - 1;
  std::string codes(static_cast<size_t>(n), '\0');
  if (n && readAt(db.fdSeq, &codes[0], n, from) != n) return 0;
  const size_t k = std::strlen(db.alphabet);
  letters->reserve(codes.size());
  for (char c : codes) {
    unsigned char code = static_cast<unsigned char>(c);
    if (code == 0) break;
    // Codes count from 1: code 3 is 'C' in the formatdb alphabet of 25 letters and 'N' in the own
    // one; code 26 is past both and gives 'X'.
    letters->push_back(code <= k ? db.alphabet[code - 1] : 'X');
  }
  return 1;
}

std::string sqdbAccessFile(const S_SQDB& db) {
  for (const char* ext : {".psa", ".bsa"}) {
    if (db.own && std::strcmp(ext, ".psa") == 0) continue;
    std::string name = db.path + ext;
    long long size = sizeofFile(name.c_str());
    // The first file found decides: a .psa of the wrong size gives "" and .bsa is not tried.
    if (size >= 0) return size == db.seqSize ? name : std::string();
  }
  return std::string();
}
