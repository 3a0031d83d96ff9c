// The database search's scan frame: the hit list and its orders, the
// search state, the part reader over the sequence file, the per-entry
// checks, echo, progress line and interrupt stop shared by the scan
// routines.
#include "engine/sequence/analysis/dbscan.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/sequence/analysis/seqdbfile.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/lineedit.h"
#include "engine/util/lineedit_services.h"

S_DBHIT* hits = nullptr;
int mnhits = 0;
int nnhits = 0;
int ndbse = 0;
const int32_t* bfix = nullptr;
int lemx = 0;
const char* fbsq = "";
const char* fbsa = "";
unsigned char aa_btoa[256];
long long lgross = 0;
long long pafida_rep = 0;
S_VAANY** seli = nullptr;
int pafida_nse = 0;
char** pafida_se1 = nullptr;
int* pafida_l1 = nullptr;
int marginFiDa = 0;
int nmutatFiDa = 0;

namespace dbscan {

// Sign of b - a in single precision; not a number sorts b first.
int fdiff(float a, float b) {
  float d = b - a;
  if (d < 0) return -1;
  if (d == 0) return 0;
  return 1;
}

const char* plural(int n) { return n == 1 ? "" : "s"; }

// The progress line's own state.
struct Progress {
  double start = 0;
  double estimate = 86399;
};
Progress progress;

// The part buffer and the descriptor of one scan, released on every path.
struct Part {
  unsigned char* buffer = nullptr;
  int fd = -1;
  ~Part() {
    std::free(buffer);
    if (fd >= 0) close(fd);
  }
};

int openFailed(int routine) {
  switch (routine) {
    case DBSCAN_EXACT: return wrer("[1295] can not open file %s for mode \"rb\"", fbsq);
    case DBSCAN_PATTERN: return wrer("[1299] can not open file %s for mode \"rb\"", fbsq);
    default: return wrer("[1285] can not open file %s for mode \"rb\"", fbsq);
  }
}

int allocFailed(int routine, long long bytes) {
  double mb = static_cast<double>(bytes) / 1048576.0;
  switch (routine) {
    case DBSCAN_EXACT: return wrer("[1296] can not allocate %.3fMb memory to load file %s, part #%d", mb, fbsq, 0);
    case DBSCAN_PATTERN: return wrer("[1300] can not allocate %.3fMb memory to load file %s, part #%d", mb, fbsq, 0);
    default: return wrer("[1286] can not allocate %.3fMb memory to load file %s, part #%d", mb, fbsq, 0);
  }
}

int seekFailed(int routine) {
  switch (routine) {
    case DBSCAN_EXACT: return wrer("[1297] could not lseek in file %s", fbsq);
    case DBSCAN_PATTERN: return wrer("[1301] could not lseek in file %s", fbsq);
    default: return wrer("[1289] could not lseek in file %s", fbsq);
  }
}

int readShort(int routine, long long got, long long wanted) {
  int g = static_cast<int>(got), w = static_cast<int>(wanted);
  switch (routine) {
    case DBSCAN_EXACT: return wrer("[1298] could only read %d/%d bytes from file %s (proc.#%d)", g, w, fbsq, 0);
    case DBSCAN_PATTERN: return wrer("[1303] could only read %d/%d bytes from file %s (proc.#%d)", g, w, fbsq, 0);
    default: return wrer("[1293] could only read %d/%d bytes from file %s (proc.#%d)", g, w, fbsq, 0);
  }
}

int formatViolated(int routine, int j) {
  if (routine == DBSCAN_PATTERN) return wrer("[1304] .bsq/.ahd discrepancy!");
  return wrer("BLASTDB format violated. Rerun setdb (or formatdb)! "
              "(files %s and index do not correspond, sequence #%d)",
              fbsq, j);
}

// One line of the echo for hit k.
void echoLine(int routine, int k) {
  const S_DBHIT& h = hits[k];
  const char* name = h.query ? h.query->name : "";
  if (routine == DBSCAN_EXACT)
    wrou("%-15s %-7d %5d %5d %5d %5d %5d %6.3f %6.3f %7.1f\n", name, h.entry, h.QMI, h.QMX, h.MI, h.MX, h.LMIN,
         h.LN, h.H, h.Ident);
  else
    wrou("%-15s %-7d %5d %5d %5d %5d %5d %6.3f %6.3f %6.1f %7.2f %7.2f %d\n", name, h.entry, h.QMI, h.QMX, h.MI,
         h.MX, h.LMIN, h.LN, h.H, h.Ident, h.SC, h.pP, k + 1);
}

// The echo after entry j when the list grew from before records.
void echo(const S_DBSCANNER& s, int j, int before) {
  if (nnhits <= before || !settingOn("l_info") || !sh->isTerminal) return;
  if (s.echoCheck && settingReal("alignOldStatWeight", 1.0) < 0.9) return;
  vkcr();
  if (before == 0) {
    if (s.routine == DBSCAN_EXACT)
      wrou("#> NA1          NU2       QMI   QMX    MI    MX  LMIN    LN     H      Ident \n");
    else
      wrou("#> NA1          NU2       QMI   QMX    MI    MX  LMIN    LN     H      Ident  SC      pP   Rank \n");
  }
  for (int k = 0; k < nnhits; k++)
    if (hits[k].entry == j) echoLine(s.routine, k);
}

// The scan over the part of got bytes read, holding entries i .. end - 1.
// 1 to go on with the next part, 0 to stop (after its message), -1 on an
// interrupt; *at is the entry the scan stopped at.
int scanPart(const S_DBSCANNER& s, const unsigned char* buffer, long long got, int i, int end, int* at) {
  const bool report = settingOn("l_warn") && sh->isTerminal;
  const unsigned char separator = s.routine == DBSCAN_EXACT ? 0 : aa_btoa[0];
  long long from = 0;  // the entry's start in the part
  for (int j = i; j < end; j++) {
    *at = j;
    long long done = static_cast<long long>(bfix[j]) - bfix[0];
    if (report && done >= pafida_rep) progressReport(done);
    long long len = static_cast<long long>(bfix[j + 1]) - bfix[j] - 1;
    if (len < 0 || len > lemx) return formatViolated(s.routine, j);
    // A short read (reported) leaves the rest of the part unread.
    if (from + len >= got) return 0;
    if (buffer[from + len] != separator) return formatViolated(s.routine, j);
    if (sh->userInterrupt) return -1;
    int before = nnhits;
    if (!s.compare(buffer + from, static_cast<int>(len), j, s.data)) return 0;
    echo(s, j, before);
    from += len + 1;
  }
  *at = end;
  return 1;
}

}  // namespace dbscan

// The part limit in bytes: maxMemory megabytes in 64 bits (the product of
// 2048 and 1048576 does not fit 32), truncated, and at least one whole
// entry (the command keeps it at twice the longest; should it not, a part
// still holds one); 0 for a setting that is not a positive number.
long long dbscanPartLimit() {
  double bytes = settingReal("maxMemory", 8.0) * 1048576.0;
  if (!(bytes >= 1)) return 0;
  long long limit = bytes >= 9e18 ? static_cast<long long>(9e18) : static_cast<long long>(bytes);
  return limit < static_cast<long long>(lemx) + 1 ? static_cast<long long>(lemx) + 1 : limit;
}

// Reads up to n bytes into buffer: a read of a regular file returns less
// only at its end or above the kernel's per-call cap (2 GiB), which a
// large maxMemory reaches, so the rest is asked for again.
long long dbscanRead(int fd, unsigned char* buffer, long long n) {
  long long got = 0;
  while (got < n) {
    ssize_t r = read(fd, buffer + got, static_cast<size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += r;
  }
  return got;
}

int dbhitsNew(int capacity, float threshold) {
  if (capacity < 1) return 0;
  S_DBHIT* list = static_cast<S_DBHIT*>(banew0(static_cast<size_t>(capacity) * sizeof(S_DBHIT)));
  if (!list) return 0;
  hits = list;
  mnhits = capacity;
  nnhits = 0;
  hits[capacity - 1].pP = threshold;
  return 1;
}

void dbhitsFree() {
  for (int k = 0; hits && k < nnhits; k++) {
    std::free(hits[k].subsequence);
    std::free(hits[k].header);
    hits[k].subsequence = hits[k].header = nullptr;
  }
}

int cehi(const S_DBHIT* a, const S_DBHIT* b) {
  if (int c = dbscan::fdiff(a->pP, b->pP)) return c;
  if (int c = dbscan::fdiff(a->SC, b->SC)) return c;
  if (int c = dbscan::fdiff(a->Ident, b->Ident)) return c;
  return dbscan::fdiff(a->LN, b->LN);
}

int cehi1(const S_DBHIT* a, const S_DBHIT* b) {
  // The query records lie in the shell's sequence store, so their
  // addresses order them as their places do.
  uintptr_t qa = reinterpret_cast<uintptr_t>(a->query), qb = reinterpret_cast<uintptr_t>(b->query);
  if (qa != qb) return qa < qb ? -1 : 1;
  if (int c = dbscan::fdiff(a->Ident, b->Ident)) return c;
  return dbscan::fdiff(a->LN, b->LN);
}

int cehinu(const S_DBHIT* a, const S_DBHIT* b) {
  if (a->entry == b->entry) return 0;
  return a->entry < b->entry ? -1 : 1;
}

int dbhitInsert(const S_DBHIT& r, int (*cmp)(const S_DBHIT*, const S_DBHIT*)) {
  int count = nnhits;
  int p = 0;
  if (count > 0) {
    p = count;
    if (cmp(&hits[count - 1], &r) > 0) {
      if (cmp(&hits[0], &r) >= 0) {
        p = 0;
      } else {
        // Records 1 .. count - 2 are bisected; an equal pP ends the search
        // at its first probe that does not sort after r, which places the
        // hits of the exact scan (all pP 0) early.
        int lo = 1, hi = count - 1;
        while (lo < hi) {
          int mid = (lo + hi) / 2;
          if (cmp(&hits[mid], &r) >= 1) {
            hi = mid;
          } else {
            lo = mid + 1;
            if (hits[mid].pP == r.pP) break;
          }
        }
        p = lo;
      }
    }
  }
  if (count < mnhits) {
    nnhits++;
    std::memmove(&hits[p + 1], &hits[p], static_cast<size_t>(count - p) * sizeof(S_DBHIT));
  } else {
    if (p == count) {
      std::free(r.subsequence);
      std::free(r.header);
      return -1;
    }
    std::free(hits[count - 1].subsequence);
    std::free(hits[count - 1].header);
    std::memmove(&hits[p + 1], &hits[p], static_cast<size_t>(count - 1 - p) * sizeof(S_DBHIT));
  }
  hits[p] = r;
  return p;
}

int fnix(int first, int last, long long limit) {
  if (first >= last) return first;
  long long span = static_cast<long long>(bfix[last]) - bfix[first];
  if (span <= limit) return last;
  long long guess = first + limit * (last - first) / span;
  int k = static_cast<int>(guess < first ? first : guess > last ? last : guess);
  while (k > first && static_cast<long long>(bfix[k]) - bfix[first] > limit) k--;
  while (k < last && static_cast<long long>(bfix[k + 1]) - bfix[first] <= limit) k++;
  return k;
}

void progressReport(long long done) {
  dbscan::Progress& pr = dbscan::progress;
  if (done == 0) {
    pafida_rep = lgross > 299999 ? 3000 : lgross / 100;
    pr.start = ptime();
    pr.estimate = 86399;
    return;
  }
  double t = ptime() - pr.start;
  if (t < 0.5) {
    pafida_rep = static_cast<long long>(pafida_rep * 1.25);
    return;
  }
  double rate = static_cast<double>(done) / t;
  pafida_rep += static_cast<long long>(rate);
  double left = static_cast<double>(lgross - done) / rate;
  pr.estimate = left < pr.estimate ? left : pr.estimate + 0.25 * (left - pr.estimate);
  char clock[48];
  vkcr();
  wrou(" Searching : %d hit%s after %.1f%% done (%s left)    ", nnhits, dbscan::plural(nnhits),
       100.0 * static_cast<double>(done) / static_cast<double>(lgross),
       vk_s_time(clock, static_cast<long long>(pr.estimate)));
  vkflush();
}

int dbscanRun(const S_DBSCANNER& s) {
  lgross = static_cast<long long>(bfix[ndbse]) - bfix[0];
  long long limit = dbscanPartLimit();
  if (limit < 1 || lgross < 1) return lgross < 1;
  long long size = limit < lgross ? limit : lgross;

  dbscan::Part part;
  part.fd = sqdbOpenFile(fbsq);
  if (part.fd < 0) return dbscan::openFailed(s.routine);
  part.buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
  if (!part.buffer) return dbscan::allocFailed(s.routine, size);
  if (lseek(part.fd, bfix[0], SEEK_SET) != static_cast<off_t>(bfix[0])) return dbscan::seekFailed(s.routine);

  int i = 0, at = 0;
  int whole = 1, interrupted = 0;
  while (i < ndbse) {
    long long bytes = static_cast<long long>(bfix[ndbse]) - bfix[i];
    int end = ndbse;
    if (bytes > limit) {
      end = fnix(i, ndbse, limit);
      if (end == i) end = i + 1;  // an entry longer than the part: the checks stop it
      bytes = static_cast<long long>(bfix[end]) - bfix[i];
      if (bytes > size) bytes = size;
    }
    if (settingOn("l_bug")) wrou(" debug> reading %9d:%9d\n", bfix[i], bfix[end] - 1);
    long long got = dbscanRead(part.fd, part.buffer, bytes);
    if (got < bytes) dbscan::readShort(s.routine, got, bytes);
    if (got <= 0) {
      whole = 0;
      at = i;
      break;
    }
    if (s.routine != DBSCAN_EXACT)
      for (long long k = 0; k < got; k++) part.buffer[k] = aa_btoa[part.buffer[k]];
    int r = dbscan::scanPart(s, part.buffer, got, i, end, &at);
    if (r != 1) {
      whole = 0;
      interrupted = r < 0;
      break;
    }
    i = end;
  }
  if (whole && settingOn("l_warn") && sh->isTerminal) {
    vkcr();
    wrou(" Searching : %d hit%s         ... done!                      \n", nnhits, dbscan::plural(nnhits));
    vkflush();
  }
  if (interrupted) {
    double percent =
        static_cast<double>(static_cast<long long>(bfix[at]) - bfix[0]) * 100.0 / static_cast<double>(lgross);
    wrou("Interrupted: %d hit%s after %.1f%% done (%d entries)        \n", nnhits, dbscan::plural(nnhits), percent, at);
    vkflush();
    sh->userInterrupt = 0;
  }
  return whole;
}
