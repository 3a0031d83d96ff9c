// The SD-file index writer on the index writers' common course (entries
// ended by "$$$$" lines, fields named by the description table), and the
// pattern index writer over the pattern index of KivFindex.
#include "tables/indexed/inxwrite.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/io/kivdir.h"
#include "base/eval/kivfindex.h"
#include "base/values/kivstring.h"
#include "engine/projectfile/inxlayout.h"
#include "engine/projectfile/records.h"  // RecOut
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/filehelp.h"
#include "engine/util/rdots.h"

namespace inxwrite {

// Field kinds of the index file.
enum { ATOMS = 0, INTEGER = 2, REAL = 3, IDENT = 4, TEXT = 5 };

// The longest entry a normal index holds, and the largest file.
const long long kShortest = 65534, kSmallest = 2147483646LL;

const inx::Messages kSdMessages = {
    "[2914] DIR header string is not found in the table %s",
    "[2915] EXT header string is not found in the table %s",
    "[2916] FI  header string array is not found in the table %s",
    "[2917] fd  string array is not found in the table %s",
    "[2918] nfi>1 is not yet supported",
    "[2919] empty field name list \"%s.fd\" for indexing",
    "",
    "",
    "[2922] file \"%s\" not found",
    "[2924] too many entries (>%d) found in %s database.\n\tHint: increase buffer space",
    "[2925] couldnot open file \"%s\" for mode \"wb\"",
    "[2926] file %s was not found in %s"};
// Any names, "fd" required, heavy indexes versioned, 8-byte entry starts.
const inx::Writer kSd = {nullptr, 0, nullptr, 0, true, true, &kSdMessages, 8};

// The kind of a field name as given; the name loses a leading "i_", then
// a leading "f_".
int fieldKind(std::string* name) {
  bool integer = name->compare(0, 2, "i_") == 0;
  if (integer) name->erase(0, 2);
  bool real = name->compare(0, 2, "f_") == 0;
  if (real) name->erase(0, 2);
  if (*name == "ID") return IDENT;
  if (*name == "N") return ATOMS;
  return integer ? INTEGER : real ? REAL : TEXT;
}

// The job's fields from the names of "fd": "ID" first (the first field
// takes its place), each with its kind's element size; the identifier
// keeps its length in the records, a text its value's (offset, length).
void makeFields(inx::Job* job) {
  std::vector<int> kinds;
  for (std::string& name : job->names) kinds.push_back(fieldKind(&name));
  for (size_t k = 1; k < kinds.size(); k++) {
    if (kinds[k] != IDENT) continue;
    std::swap(job->names[0], job->names[k]);
    std::swap(kinds[0], kinds[k]);
    break;
  }
  for (size_t k = 0; k < kinds.size(); k++) {
    int kind = kinds[k];
    inx::Field f{job->names[k].c_str(), kind, kind == ATOMS ? 1 : kind == TEXT ? 8 : 4, kind == TEXT, true};
    f.lengthOnly = kind == IDENT;
    job->own.push_back(f);
    job->selected.push_back(static_cast<int>(k));
  }
}

bool isEnd(const inx::Line& l) { return l.n >= 4 && std::memcmp(l.t, "$$$$", 4) == 0; }

// A data header line of the field: it begins with ">" and holds "<",
// the name and ">".
bool isHeaderOf(const inx::Line& l, const char* name) {
  if (l.n == 0 || l.t[0] != '>') return false;
  size_t n = std::strlen(name);
  for (size_t at = 1; at + n + 2 <= l.n; at++)
    if (l.t[at] == '<' && std::memcmp(l.t + at + 1, name, n) == 0 && l.t[at + n + 1] == '>') return true;
  return false;
}

// The number in the first three characters of the counts line, low 8 bits.
unsigned char atomCount(const inx::Line& l) {
  char digits[4] = {0, 0, 0, 0};
  std::memcpy(digits, l.t, l.n < 3 ? l.n : 3);
  return static_cast<unsigned char>(std::atoi(digits) & 0xff);
}

// What the value line of field k gives: the text's place and signature,
// the integer or the real.
void takeValue(int kind, const inx::Line& l, long long at, int k, inx::Values* v) {
  if (kind == TEXT) {
    v->off[k] = at;
    v->len[k] = static_cast<long long>(inx::trimmed(l.t, l.n));
    unsigned w[2];
    inx::sig64(l.t, l.n, w);
    v->w0[k] = w[0];
    v->w1[k] = w[1];
  } else if (kind == INTEGER) {
    long long i = std::strtoll(l.t, nullptr, 10);
    i = i < INT_MIN ? INT_MIN : i > INT_MAX ? INT_MAX : i;
    v->w0[k] = static_cast<unsigned>(static_cast<int>(i));
  } else if (kind == REAL) {
    v->real[k] = std::strtof(l.t, nullptr);
  }
}

// The fields of entry e in one walk over its lines: the first line
// (identifier), the fourth (atom count) and the line after each field's
// first data header. A field without a header keeps its zeros.
void sdFields(inx::Job& job, inx::Reader& r, int e, long long cut, inx::Values* v) {
  long long base = job.starts[e];
  std::vector<char> state(job.nFields(), 0);  // 0 no header yet, 1 value next, 2 taken
  inx::Line l;
  for (int i = 0; r.next(&l, base + cut); i++) {
    for (int k : job.selected) {
      const inx::Field& f = job.field(k);
      if (f.type == IDENT) {
        if (i == 0) {
          v->len[k] = static_cast<long long>(inx::trimmed(l.t, l.n));
          v->w0[k] = inx::sig32(l.t, l.n);
        }
      } else if (f.type == ATOMS) {
        if (i == 3) v->byte[k] = atomCount(l);
      } else if (state[k] == 1) {
        state[k] = 2;
        takeValue(f.type, l, l.at - base, k, v);
      } else if (state[k] == 0 && isHeaderOf(l, f.code)) {
        state[k] = 1;
      }
    }
  }
}

}  // namespace inxwrite

int vkWrIndexMol(S_VATB* table) {
  using namespace inxwrite;
  inx::Job job;
  job.w = &kSd;
  job.heavy = gecmop(cm_heavy) != 0;
  const char* given = gecmst(nullptr);
  if (!inx::describe(&job, table, nullptr)) return 0;
  makeFields(&job);
  if (!inx::openData(&job)) return 0;
  if (!inx::scanEnds(&job, isEnd)) {
    inx::closeAll(&job);
    return 0;
  }
  bool warn = settingOn("l_warn");
  for (int e = 0; e < job.n(); e++) {
    if (job.length(e) <= kShortest) continue;
    if (!job.heavy && warn)
      wrwarn(" Warning> [2923] too long (le=%lld>%d) entry %d found in %s:%lld, switching to 'heavy' mode\n",
             job.length(e), INX_SHORT, e, job.data.c_str(), job.starts[e]);
    job.heavy = true;
  }
  if (job.starts.back() > kSmallest && !job.heavy) {
    if (warn) wrwarn(" Warning> [2923] database too large, switching to 'heavy' mode\n");
    job.heavy = true;
  }
  if (settingOn("l_info")) wrou(" Info> %d entries found in file  %s\n", job.n(), job.data.c_str());
  job.index = inx::indexPath(given, job.table);
  return inx::finish(job, sdFields, false, nullptr, " Info> index file  %s  created, %d field%s indexed\n");
}

int wrIndexPattern(const char* data, const char* index, const char* begin, const char* end) {
  if (!data || !data[0]) return wrer("file not specified"), 0;
  KivString path(data), dir, ext;
  KivString base = KivDir::fileNameSplit(path, &dir, &ext);
  KivString out = KivDir::setExtensionIfNone(index && index[0] ? KivString(index) : base, KivString(".inx"));
  if (!pageMayRead(data)) return 0;
  FILE* f = std::fopen(data, "rb");
  if (!f) return wrer("cannot open file %s for reading", data), 0;
  KivFindex entries;
  bool built = entries.makePatternIndex(f, KivString(begin ? begin : ""), KivString(end ? end : "\n"), rdots, -1,
                                        KivString(""));
  std::fclose(f);
  if (!built) return wrer("cannot build index of the file %s", data), 0;
  long long size = sizeofFile(data);
  if (size < 0) return 0;
  int n = entries.count();
  RecOut o;
  o.i4(INX_MAGIC_SWISS_HEAVY);
  o.i4(1);
  o.i4(n);
  o.text(dir.isNull() ? "" : dir.c_str());
  o.text(ext.isNull() ? "" : ext.c_str());
  o.i4(1);
  o.text(base.isNull() ? "" : base.c_str());
  o.i8(size);
  o.i4(static_cast<long long>(o.b.size()) + 12);
  o.i4(12);
  o.i4(0);
  rdots("Writing index", n);
  bool withLengths = entries.lengths.size() == n;
  for (int e = 0; e < n; e++) {
    long long at = entries.offsets[e];
    long long next = e + 1 < n ? entries.offsets[e + 1] : entries.fileEnd;
    long long length = withLengths ? entries.lengths[e] : next - at;
    // Records hold 32-bit lengths.
    if (length < 0 || length > INT_MAX) {
      rdots("\n", -1);
      return wrer("cannot build index of the file %s", data), 0;
    }
    o.i8(at);
    o.i4(length);
    rdots(".", e + 1);
  }
  rdots("\n", -1);
  // The gate speaks for a refused page write; a failed open has this
  // message alone, and a short write is a failure too.
  if (!pageMayWrite(out.c_str())) return 0;
  FILE* w = std::fopen(out.c_str(), "wb");
  if (!w) return wrer("cannot open file %s for writing", out.c_str()), 0;
  bool written = std::fwrite(o.b.data(), 1, o.b.size(), w) == o.b.size();
  if (std::fclose(w) != 0) written = false;
  if (!written) return wrer("cannot open file %s for writing", out.c_str()), 0;
  if (settingOn("l_info"))
    wrou(" Info> %ld records indexed in the file %s, index saved as %s.\n", static_cast<long>(n), data, out.c_str());
  return 1;
}
