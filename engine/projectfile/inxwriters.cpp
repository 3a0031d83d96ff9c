// The MOL2, FASTA and SWISS-PROT index writers: where each finds its
// entries and the texts of its fields, heavy mode and the messages. The
// layout and the course they share are in inxlayout.cpp.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/projectfile/inxlayout.h"
#include "engine/projectfile/textindex.h"
#include "engine/projectfile/wrindex.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "engine/util/rdots.h"

namespace inx {

namespace {

// Turns MOL2, FASTA and SWISS-PROT text files into indexes of entry positions, field positions and
// signatures. Each entry point fills a Job and takes it through describe, openData, scan and
// finish, in that order, since each step works on what the earlier ones left in the Job. The scan
// gets a predicate that recognises an entry's first line, and finish gets a function that fills a
// Values for an entry. Between scan and finish, entry lengths and offsets are tested: MOL2 and
// SWISS-PROT switch to heavy mode where FASTA gives an error. A stop between openData and finish
// has to call closeAll itself.
bool blank(char c) { return c == ' ' || c == '\t'; }
bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// The length is tested first so that memcmp stays inside a short line. n is counted by hand at
// each call and must match the literal.
bool begins(const Line& l, const char* text, size_t n) { return l.n >= n && std::memcmp(l.t, text, n) == 0; }

// ---- MOL2

const Field kMol2Fields[] = {
    {"ID", 4, 4, true, true}, {"NA", 5, 8, true, true}, {"N", 0, 1, false, true}, {"SY", 0, 1, false, true}};
// The texts go to the members of Messages by position, so adding or dropping one shifts all that
// follow. The three formats' lists must keep the same order.
const Messages kMol2Messages = {
    "[2901] DIR header string is not found in the table %s",
    "[2902] EXT header string is not found in the table %s",
    "[2903] FI  header string array is not found in the table %s",
    "[2904] fd  string array is not found in the table %s",
    "[2905] nfi>1 is not yet supported",
    "[2906] empty field name list \"%s.fd\" for indexing",
    "[2907] unrecognized field name for indexing: %s",
    "[2908] field name listed twice for indexing: %s",
    "[2909] file \"%s\" not found",
    "[2911] too many entries (>%d) found in %s database.\n\tHint: increase buffer space",
    "[2912] couldn't open file \"%s\" for mode \"wb\"",
    "[2913] file %s was not found in  write index"};
// The row positions in kMol2Fields are the subscripts mol2Fields uses in Values: 0 ID, 1 NA, 2 N,
// 3 SY. Reordering the rows means changing that function too, and the 4 here is the row count.
const Writer kMol2 = {kMol2Fields, 4, nullptr, 0, true, false, &kMol2Messages};

bool mol2Start(const Line& l) { return begins(l, "@<TRIPOS>MOLECULE", 17); }

// The entry's lines: the name line (ID), the counts line (N), the line
// after the first "****" line that follows the name (NA) and the line after
// the first CRYSIN line (SY). An entry without "****" has NA (0, 0).
void mol2Fields(Job& job, Reader& r, int e, long long cut, Values* v) {
  // Line positions come as file offsets, while the stored offsets are relative to the entry's
  // start. Lines from stop on are not read, so a field that lies beyond the cut keeps its initial
  // values.
  long long base = job.starts[e], stop = base + cut;
  bool stars = false, naNext = false, syNext = false, syDone = false;
  Line l;
  for (int i = 0; r.next(&l, stop); i++) {
    long long at = l.at - base;
    if (i == 1) {
      v->off[0] = at;
      v->len[0] = static_cast<long long>(trimmed(l.t, l.n));
      v->w0[0] = sig32(l.t, l.n);
    }
    if (i == 2) {
      int count = 0;
      // The first number is held in one byte, so it is capped: 300 is stored as 255, where a bare
      // cast would give 44. A missing, zero or negative count leaves the byte as it was.
      if (std::sscanf(l.t, "%d", &count) == 1 && count > 0)
        v->byte[2] = static_cast<unsigned char>(count > 255 ? 255 : count);
    }
    // This test comes before the search for "****", so the line after the stars is taken as NA
    // even if it starts with "****" itself. The search begins at i = 2 because the name line may
    // be "****" too.
    if (naNext) {
      naNext = false;
      v->len[1] = static_cast<long long>(trimmed(l.t, l.n));
      unsigned w[2];
      sig64(l.t, l.n, w);
      v->w0[1] = w[0];
      v->w1[1] = w[1];
    } else if (i >= 2 && !stars && begins(l, "****", 4)) {
      stars = naNext = true;
      // The offset is set from the end of the stars line, before the next line is read. If no line
      // follows, NA has this offset and its length is left unset.
      v->off[1] = at + l.len;
    }
    if (syNext) {
      syNext = false;
      int group = 0;
      // The six suppressed conversions skip the cell lengths and angles and are not counted by
      // sscanf, so a result of 1 means the seventh value, the space group number, was read. A
      // number outside 1 to 255 is not stored.
      if (std::sscanf(l.t, "%*f%*f%*f%*f%*f%*f%d", &group) == 1 && group >= 1 && group <= 255)
        v->byte[3] = static_cast<unsigned char>(group);
    } else if (!syDone && begins(l, "@<TRIPOS>CRYSIN", 15)) {
      syDone = syNext = true;
    }
  }
}

// ---- FASTA

const Field kFastaFields[] = {{"ID", 4, 4, true, true}, {"DE", 5, 8, true, true}, {"SQ", 5, 8, true, false}};
const char* const kFastaDefaults[] = {"ID", "DE", "SQ"};
const Messages kFastaMessages = {
    "[2888] DIR header string is not found in the table %s",
    "[2889] EXT header string is not found in the table %s",
    "[2890] FI  header string array is not found in the table %s",
    "",
    "[2892] nfi>1 is not yet supported",
    "",
    "[2894] unrecognized field name for indexing: %s",
    "[2895] field name listed twice for indexing: %s",
    "[2896] file \"%s\" not found",
    "[2898] too many entries (>%d) found in %s database.\n\tHint: increase buffer space",
    "[2899] couldn't open file \"%s\" for mode \"wb\"",
    "[2900] file %s was not found in  write index"};
// As with MOL2, the row positions in kFastaFields (0 ID, 1 DE, 2 SQ) are the subscripts used by
// fastaFields.
const Writer kFasta = {kFastaFields, 3, kFastaDefaults, 3, false, false, &kFastaMessages};

bool fastaStart(const Line& l) { return l.n > 0 && l.t[0] == '>'; }

// The number shown is one more than the starts recorded so far: with 4 recorded it prints #5.
void fastaLong(const Job& job, long long len) {
  if (settingOn("l_bug"))
    wrou(" debug> entry #%d: long string! length=%lld\n", static_cast<int>(job.starts.size()) + 1, len);
}

// The header line alone: the identifier (to the next "|" or blank after a
// first "|" within the first word, else the first word), the description
// (second word up to "gi|", else to the line's end) and the sequence (the
// rest of the entry).
void fastaFields(Job& job, Reader& r, int e, long long cut, Values* v) {
  Line l;
  if (!r.next(&l, job.starts[e] + cut)) return;
  const char* t = l.t;
  // id starts at 1 to step over the ">" that fastaStart matched.
  size_t n = l.n, id = 1;
  while (id < n && blank(t[id])) id++;
  size_t word = id;
  while (word < n && !white(t[word])) word++;
  size_t end = word;
  // For ">sp|P12345|ABC_HUMAN Some protein" the first bar is at 3 and the scan stops at the
  // second, at 10, so the ID is "sp|P12345" with offset 1 and length 9. The description still
  // starts after the whole first word, so "ABC_HUMAN" is in neither field.
  if (const char* bar = static_cast<const char*>(std::memchr(t + id, '|', word - id))) {
    end = static_cast<size_t>(bar - t) + 1;
    while (end < n && t[end] != '|' && !white(t[end])) end++;
  }
  v->off[0] = static_cast<long long>(id);
  v->len[0] = static_cast<long long>(end - id);
  v->w0[0] = slepok(std::string(t + id, end - id).c_str());
  size_t de = word;
  while (de < n && white(t[de])) de++;
  const char* gi = nullptr;
  for (size_t i = de; !gi && i + 3 <= n; i++)
    if (std::memcmp(t + i, "gi|", 3) == 0) gi = t + i;
  // With ">gi|1|a first gi|2|b second" the description is "first " and ends where the second "gi|"
  // begins. Without a "gi|" the length runs to the full line length in the file, while the
  // signature below covers only the n characters held in l.
  long long deEnd = gi ? static_cast<long long>(gi - t) : l.len;
  v->off[1] = static_cast<long long>(de);
  v->len[1] = deEnd - static_cast<long long>(de);
  unsigned w[2];
  sig64(t + de, (gi ? static_cast<size_t>(gi - t) : n) - de, w);
  v->w0[1] = w[0];
  v->w1[1] = w[1];
  v->off[2] = l.len;
  v->len[2] = cut - l.len;
}

// ---- SWISS-PROT

const Field kSwissFields[] = {
    {"ID", 4, 4, true, true}, {"AC", 5, 8, true, true}, {"CC", 5, 8, true, true}, {"DE", 5, 8, true, true},
    {"DR", 5, 8, true, true}, {"DT", 5, 8, true, true}, {"FT", 5, 8, true, true}, {"GN", 5, 8, true, true},
    {"KW", 5, 8, true, true}, {"OC", 5, 8, true, true}, {"OG", 5, 8, true, true}, {"OS", 5, 8, true, true},
    {"RA", 5, 8, true, true}, {"RC", 5, 8, true, true}, {"RL", 5, 8, true, true}, {"RN", 5, 8, true, true},
    {"RP", 5, 8, true, true}, {"RX", 5, 8, true, true}, {"SQ", 5, 8, true, false}};
// SWISS_FIELDS must equal the number of rows in kSwissFields, as it also sizes the run array in
// swissFields, and SWISS_SQ must be the position of the "SQ" row.
enum { SWISS_FIELDS = 19, SWISS_SQ = 18 };
const char* const kSwissDefaults[] = {"ID", "DE", "SQ"};
const Messages kSwissMessages = {
    "[2876] DIR header string is not found in the table %s",
    "[2877] EXT header string is not found in the table %s",
    "[2878] FI  header string array is not found in the table %s",
    "[2879] fd  string array is not found in the table %s",
    "[2880] nfi!=1 is not yet supported",
    "[2881] empty field name list \"%s.fd\" for indexing",
    "[2882] unrecognized field name for indexing: %s",
    "[2883] field name listed twice for indexing: %s",
    "[2884] file \"%s\" not found",
    "[2885] too many entries (>%d) found in %s database.\n\tHint: increase buffer space (BufferSpace in vek.cfg)",
    "[2886] couldn't open file \"%s\" for mode \"wb\"",
    "[2926] file %s was not found in %s"};
const Writer kSwiss = {kSwissFields, SWISS_FIELDS, kSwissDefaults, 3, true, true, &kSwissMessages};

// The third character keeps words that merely begin with "ID" from starting an entry.
bool swissStart(const Line& l) {
  return l.n >= 3 && l.t[0] == 'I' && l.t[1] == 'D' && (l.t[2] == ' ' || l.t[2] == '\n');
}

// Every field of the entry in one walk over its lines: the ID line's
// second word; per code the first run of lines beginning with it (from
// the text after the code to the run's end without its line feed, the
// signatures of the lines ORed); "SQ" from the first non-blank of the line
// after the "SQ" line to the end of the "//" line, or the entry's end. An
// entry without an "SQ" line has the pair (0, 0).
void swissFields(Job& job, Reader& r, int e, long long cut, Values* v) {
  long long base = job.starts[e];
  // State 2 is final, so a code that returns later in the entry is ignored: with RN, RP, RN only
  // the first RN line is indexed.
  int run[SWISS_FIELDS] = {0};  // 0 not met, 1 in the run, 2 past it
  int sq = 0;                   // 0 no SQ line, 1 next line starts, 2 in the sequence, 3 ended
  Line l;
  for (int i = 0; r.next(&l, base + cut); i++) {
    long long at = l.at - base;
    long long end = at + l.len - (l.lf ? 1 : 0);
    if (i == 0) {
      size_t a = 0;
      while (a < l.n && !white(l.t[a])) a++;
      while (a < l.n && blank(l.t[a])) a++;
      size_t b = a;
      while (b < l.n && !white(l.t[b])) b++;
      v->off[0] = at + static_cast<long long>(a);
      v->len[0] = static_cast<long long>(b - a);
      v->w0[0] = slepok(std::string(l.t + a, b - a).c_str());
    }
    // ID and SQ are skipped here because the code before and after this loop handles them, whether
    // selected or not.
    for (int k : job.selected) {
      if (k == 0 || k == SWISS_SQ || run[k] == 2) continue;
      bool mine = begins(l, kSwissFields[k].code, 2);
      unsigned w[2];
      if (run[k] == 0 && mine) {
        run[k] = 1;
        size_t a = 2;
        while (a < l.n && blank(l.t[a])) a++;
        v->off[k] = at + static_cast<long long>(a);
        v->len[k] = end - v->off[k] > 0 ? end - v->off[k] : 0;
        sig64(l.t + a, l.n - a, w);
      } else if (run[k] == 1 && mine) {
        // The field is one stretch of the file, so the codes of its later lines are inside it.
        // With "DE   Alpha" at 100 and "DE   beta" at 111 the offset is 105, the end 120 and the
        // length 15. The later lines are also signed with their code, unlike the first.
        v->len[k] = end - v->off[k];
        sig64(l.t, l.n, w);
      } else {
        if (run[k] == 1) run[k] = 2;
        continue;
      }
      v->w0[k] |= w[0];
      v->w1[k] |= w[1];
    }
    // This runs before the test for "//", so a "//" line directly after the "SQ" line both starts
    // and ends the sequence and gives a length that is not negative.
    if (sq == 1) {
      size_t a = 0;
      while (a < l.n && blank(l.t[a])) a++;
      v->off[SWISS_SQ] = at + static_cast<long long>(a);
      sq = 2;
    }
    if (sq == 2 && begins(l, "//", 2)) {
      v->len[SWISS_SQ] = at + l.len - v->off[SWISS_SQ];
      sq = 3;
    } else if (sq == 0 && l.n >= 3 && l.t[0] == 'S' && l.t[1] == 'Q' && (l.t[2] == ' ' || l.t[2] == '\n')) {
      sq = 1;
    }
  }
  // No "//" was met before the cut, so the sequence is closed at the cut.
  if (sq == 2) v->len[SWISS_SQ] = cut - v->off[SWISS_SQ];
  if (cut < job.length(e) && settingOn("l_warn")) {
    std::string name;
    // The walk has left the reader at the end of the entry, so it goes back to the first line to
    // fetch the name for the warning.
    if (r.seek(base) && r.next(&l, base + cut)) {
      size_t a = 0;
      while (a < l.n && !white(l.t[a])) a++;
      while (a < l.n && blank(l.t[a])) a++;
      size_t b = a;
      while (b < l.n && !white(l.t[b])) b++;
      name.assign(l.t + a, b - a);
    }
    wrwarn(" Warning> [348] entry %s is longer than 64Kb. Tail ignored\n", name.c_str());
  }
}

// A negative e draws nothing.
void swissProgress(int e, int n) {
  (void)n;
  if (e >= 0 && settingOn("l_info")) cdots(".", 1);
}

// The table's name less its last character (MOL3D_ gives MOL3D).
std::string tableStem(const Job& job) {
  return job.table.empty() ? std::string() : job.table.substr(0, job.table.size() - 1);
}

}  // namespace

}  // namespace inx

int vkWrIndexMol2(S_VATB* table) {
  using namespace inx;
  Job job;
  job.w = &kMol2;
  job.heavy = gecmop(cm_heavy) != 0;
  const char* given = gecmst(nullptr);
  if (!describe(&job, table, nullptr) || !openData(&job)) return 0;
  int s = scan(&job, mol2Start, true);
  if (s <= 0) {
    // The interrupt flag is cleared as well, so an interrupt raised during the scan is not still
    // set when the command returns.
    closeAll(&job);
    sh->userInterrupt = 0;
    return 0;
  }
  bool warn = settingOn("l_warn");
  for (int e = 0; e < job.n(); e++) {
    if (job.length(e) < INX_SHORT) continue;
    // Heavy mode is tested before it is set below, so only the first long entry is reported, and
    // none when the option was given.
    if (!job.heavy && warn)
      wrwarn(" Warning> [2910] too long (le=%lld>%d) entry %d found in %s\n", job.length(e), INX_SHORT, e + 1,
             job.data.c_str());
    job.heavy = true;
  }
  // The last start is the largest entry offset, so testing it alone covers the others.
  long long size = job.starts.empty() ? 0 : job.starts.back();
  if (size >= 2147483647LL && !job.heavy) {
    if (warn) wrwarn(" Warning> [2923] database too large, switching to 'heavy' mode\n");
    job.heavy = true;
  }
  if (settingOn("l_info")) wrou(" Info> %d entries found in file  %s\n", job.n(), job.data.c_str());
  job.index = indexPath(given, tableStem(job));
  return finish(job, mol2Fields, true, nullptr, " Info> index file  %s  created, %d field%s indexed\n");
}

int vkWrIndexFasta(S_VATB* table, const char* data, const char* index) {
  using namespace inx;
  Job job;
  job.w = &kFasta;
  if (!describe(&job, table, data) || !openData(&job)) return 0;
  // Entry offsets are 32-bit: a larger file would be indexed with wrapped
  // offsets.
  long long size = sizeofFile(job.data.c_str());
  if (size >= 2147483647LL) {
    closeAll(&job);
    return wrer("[2897] database %s is too large (%lld bytes) for an index with 32-bit offsets", job.data.c_str(),
                size);
  }
  if (scan(&job, fastaStart, false, fastaLong) <= 0) {
    closeAll(&job);
    return 0;
  }
  for (int e = 0; e < job.n(); e++) {
    if (job.length(e) < INX_SHORT) continue;
    // The messages after closeAll still use the starts and the data path, so closeAll must leave
    // both in the Job.
    closeAll(&job);
    return wrer("[2897] too long (le=%lld>%d) entry found in %s database", job.length(e), INX_SHORT,
                job.data.c_str());
  }
  // The offsets the scan really found are tested too, so the limit holds even if the size read
  // earlier does not match the data scanned.
  if (!job.starts.empty() && job.starts.back() >= 2147483647LL) {
    closeAll(&job);
    return wrer("[2897] database %s is too large (%lld bytes) for an index with 32-bit offsets", job.data.c_str(),
                job.starts.back());
  }
  if (settingOn("l_info")) wrou(" Info> %d entries found in file  %s\n", job.n(), job.data.c_str());
  job.index = indexPath(index, job.fi);
  return finish(job, fastaFields, false, nullptr, " Info> index file  %s  is created, %d field%s indexed\n");
}

int vkWrIndexSwiss(S_VATB* table, const char* data, const char* index, int heavy) {
  using namespace inx;
  Job job;
  job.w = &kSwiss;
  job.heavy = heavy != 0;
  if (!describe(&job, table, data ? data : "/data/swissprot/sprot.dat") || !openData(&job)) return 0;
  bool on = settingOn("l_info");
  if (on) wrou(" Info> counting records in %s..\n", job.data.c_str());
  int s = scan(&job, swissStart, true);
  if (s <= 0) {
    closeAll(&job);
    sh->userInterrupt = 0;
    return 0;
  }
  // Every entry but the last is measured by the scan.
  for (int e = 0; e + 1 < job.n(); e++) {
    if (job.length(e) < INX_SHORT) continue;
    if (!job.heavy && on)
      wrwarn(" Info> entry %d of %s at offset %lld is too long (le=%lld>%d): switching to 'heavy' mode\n", e + 1,
             job.data.c_str(), job.starts[e], job.length(e), INX_SHORT);
    job.heavy = true;
  }
  long long size = job.starts.empty() ? 0 : job.starts.back();
  if (size >= 2147483647LL && !job.heavy) {
    if (on) wrwarn(" Info> database too large, switching to 'heavy' mode\n");
    job.heavy = true;
  }
  const char* inxDir = settingText("s_inxDir");
  // The directory and the stem are joined without a separator, so s_inxDir has to end in one:
  // "inx/" and "SWISS_" give "inx/SWISS". An unset directory becomes an empty string because
  // std::string cannot be built from null.
  std::string fallback = job.table.empty() ? job.fi : std::string(inxDir ? inxDir : "") + tableStem(job);
  job.index = indexPath(index, fallback);
  if (on) {
    // The longest title, with an 11-character number, takes 35 characters and the NUL, so 64 is
    // enough.
    char title[64];
    std::snprintf(title, sizeof title, " Info> Indexing %d records", job.n());
    cdots(title, job.n());
  }
  return finish(job, swissFields, true, swissProgress, " Info> index file  %s  is created, %d field%s indexed\n");
}
