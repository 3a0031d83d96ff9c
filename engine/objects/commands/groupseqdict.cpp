// Group sequence, dictionary method: equal and junk sequences first, then
// reverse complements, then a hash of fixed-length words whose lists
// point at earlier sequences, so that only pairs that share two words on
// one diagonal are compared; containment, overlap merges and the filling
// of undetermined letters follow from that comparison. Also the progress
// line with its time estimate.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "engine/objects/commands/groupseqrun.h"
#include "engine/sequence/align/seqcomplement.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

// A word's hit: a sequence of the list and the position of the word's last
// letter (w - 2 - p for a reverse-complement hit).
struct S_DIHI {
  int seq;
  int pos;
  S_DIHI* next;
};
// A pool of hit nodes.
struct S_DIHC {
  int used;
  int cap;
  S_DIHI* nodes;
  S_DIHC* next;
  S_DIHC* prev;
};
// The diagonal memory of one earlier sequence slot: the current sequence
// that owns it (index + 1) and the diagonals (mod 32) seen. failE and
// failDiag name the last pair and exact diagonal whose comparison failed,
// so that the same comparison is not repeated for every further word
// that a point mutant shares.
struct HASHT {
  int owner;
  unsigned mask;
  int failE;
  int failDiag;
};

namespace groupseq {
namespace {

struct Dict {
  S_DIHI** heads = nullptr;
  long long nheads = 0;
  long long aw1 = 1;   // a^(w-1)
  long long rep = 1;   // (a^w - 1) / (a - 1): codes of one repeated letter are its multiples
  HASHT* hash = nullptr;
  int hs = 1;
  S_DIHC* pool = nullptr;  // the newest pool
  S_DIHI* spare = nullptr; // recycled nodes
  long long inUse = 0;
  bool noMemory = false;
};

Dict d;

bool unknownLetter(char c) {
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u == (run.nucl ? 'N' : 'X');
}

S_DIHI* newNode() {
  if (d.spare) {
    S_DIHI* n = d.spare;
    d.spare = n->next;
    d.inUse++;
    return n;
  }
  if (!d.pool || d.pool->used == d.pool->cap) {
    int cap = d.pool ? static_cast<int>(d.pool->cap * 1.25) : 1024;
    S_DIHC* p = NEW0(S_DIHC);
    if (!p) return d.noMemory = true, nullptr;
    p->nodes = NNEW(S_DIHI, cap);
    if (!p->nodes) {
      std::free(p);
      return d.noMemory = true, nullptr;
    }
    p->cap = cap;
    p->prev = d.pool;
    if (d.pool) d.pool->next = p;
    d.pool = p;
  }
  d.inUse++;
  return &d.pool->nodes[d.pool->used++];
}

void recycle(S_DIHI* n) {
  n->next = d.spare;
  d.spare = n;
  d.inUse--;
}

void freeDict() {
  for (S_DIHC* p = d.pool; p;) {
    S_DIHC* prev = p->prev;
    std::free(p->nodes);
    std::free(p);
    p = prev;
  }
  std::free(d.heads);
  std::free(d.hash);
  d = Dict();
}

int allowance(int length) { return run.nmut >= 0 ? run.nmut : (-run.nmut) * length / 1000; }

void trace(const char* word, int mism, const S_VASE* gone, const S_VASE* keeper, int ci) {
  if (!settingOn("l_warn")) return;
  if (mism) wrou("\r%s%d\t%s\t%s\t%d     \n", word, mism, gone->name, keeper->name, ci);
  else wrou("\r%s\t%s\t%s\t%d     \n", word, gone->name, keeper->name, ci);
}

// One absorption of the dictionary phase; 0 when memory ran out.
int hit(S_VASE* gone, S_VASE* keeper, int marker) {
  run.nhits++;
  return absorb(gone, keeper, marker);
}

// Unknown letters of to (from offset) filled from from's letters.
void fillUnknown(S_VASE* to, int at, const S_VASE* from) {
  for (int k = 0; k < from->length; k++)
    if (unknownLetter(to->se[k + at]) && !unknownLetter(from->se[k])) to->se[k + at] = from->se[k];
}

// The current sequence takes E's outer part. 1, or 0 when memory ran out.
int joinOuter(S_VASE* c, const S_VASE* e, int off) {
  int lc = c->length, le = e->length;
  int extra = off > 0 ? off : le - off - lc;
  char* se = msnew(lc + extra);
  if (!se) return 0;
  if (off > 0) {
    std::memcpy(se, e->se, static_cast<size_t>(off));
    std::memcpy(se + off, c->se, static_cast<size_t>(lc));
    for (int k = off; k < le; k++)
      if (unknownLetter(se[k])) se[k] = e->se[k];
    run.restart = 0;
  } else {
    std::memcpy(se, c->se, static_cast<size_t>(lc));
    std::memcpy(se + lc, e->se + (lc + off), static_cast<size_t>(extra));
    for (int k = -off; k < lc; k++)
      if (unknownLetter(se[k])) se[k] = e->se[k + off];
    run.restart = lc;
  }
  se[lc + extra] = '\0';
  std::free(c->se);
  c->se = se;
  c->length = lc + extra;
  // Earlier verdicts on this sequence no longer hold.
  for (int k = 0; k < d.hs; k++) d.hash[k].failE = -1;
  return 1;
}

// C (list[ci]) against E (list[ei]) on the diagonal of word positions p, e.
// 0 no match, 1 E absorbed, 2 C absorbed, -1 memory exhausted.
int testDirect(int ci, int p, int ei, int e) {
  S_VASE* c = run.list[ci];
  S_VASE* E = run.list[ei];
  int lc = c->length, le = E->length, off = e - p;
  int k0 = off < 0 ? -off : 0, k1 = lc < le - off ? lc : le - off;
  int allowed = allowance(lc), mism = 0;
  const unsigned char* cs = reinterpret_cast<const unsigned char*>(c->se);
  const unsigned char* es = reinterpret_cast<const unsigned char*>(E->se) + off;
  for (int k = k0; k < k1; k++)
    if (!same(es[k], cs[k]) && ++mism > allowed) return 0;
  if (off >= 0 && lc + off <= le) {
    if (!mism && !run.keepX) fillUnknown(E, off, c);
    trace(lc == le ? (mism ? "equal!" : "equal") : (mism ? "subse!" : "subseq."), mism, c, E, ci);
    return hit(c, E, mism ? MK_MUTANT : MK_SUBSEQ) ? 2 : -1;
  }
  if (off <= 0 && le - off <= lc) {
    if (!mism && !run.keepX) fillUnknown(c, -off, E);
    trace(mism ? "subseq!" : "subseq", mism, E, c, ci);
    return hit(E, c, mism ? MK_MUTANT : MK_SUBSEQ) ? 1 : -1;
  }
  if (run.minOverlap == 1 || k1 - k0 < run.minOverlap) return 0;
  // For proteins only a junction at an undetermined letter is trusted.
  char junction = off > 0 ? E->se[off - 1] : c->se[lc - 1];
  if (!run.nucl && std::toupper(static_cast<unsigned char>(junction)) != 'X') return 0;
  int lcOld = lc;
  if (!joinOuter(c, E, off)) return -1;
  run.nmerged++;
  if (settingOn("l_warn")) wrou("\rmerging %s\t%s\t%d\t%d\t%d     \n", E->name, c->name, ci, lcOld, le);
  return hit(E, c, MK_OVERLAP) ? 1 : -1;
}

// C against the reverse complement of the earlier E, whose word ends at
// le + e in it. 0 no match, 1 E absorbed, -1 memory exhausted.
int testComplem(int ci, int p, int ei, int e) {
  S_VASE* c = run.list[ci];
  S_VASE* E = run.list[ei];
  int lc = c->length, le = E->length, s = p - (le + e);
  if (lc < le || s < 0 || s + le > lc) return 0;
  int allowed = run.nmut > 0 ? run.nmut : 0, mism = 0;
  for (int j = 0; j < le; j++)
    if (!complementary(static_cast<unsigned char>(E->se[le - 1 - j]), static_cast<unsigned char>(c->se[s + j])) &&
        ++mism > allowed)
      return 0;
  if (!mism && !run.keepX)
    for (int j = 0; j < le; j++)
      if (unknownLetter(c->se[s + j])) c->se[s + j] = complementLetter(E->se[le - 1 - j]);
  trace(lc == le ? (mism ? "Compl" : "Complem") : (mism ? "Csubs" : "Csubseq"), mism, E, c, ci);
  return hit(E, c, MK_COMPLEM) ? 1 : -1;
}

// The pair test of a node on a diagonal seen before; 0 when the current
// sequence ended (absorbed or no memory), else 1 with *gone set when the
// node's sequence was absorbed.
int pairTest(int ci, int p, S_DIHI* n, bool* gone) {
  *gone = false;
  int ei = n->seq;
  if (ei >= ci) return 1;
  HASHT& h = d.hash[ei % d.hs];
  unsigned bit = 1u << (static_cast<unsigned>(n->pos - p) & 31u);
  if (h.owner != ci + 1) {
    h.owner = ci + 1;
    h.mask = bit;
    h.failE = -1;
    return 1;
  }
  if (!(h.mask & bit)) {
    h.mask |= bit;
    return 1;
  }
  int diag = n->pos - p;
  if (h.failE == ei && h.failDiag == diag) return 1;
  run.ntests++;
  int r = n->pos > 0 ? testDirect(ci, p, ei, n->pos) : testComplem(ci, p, ei, n->pos);
  if (r == 0) {
    h.failE = ei;
    h.failDiag = diag;
    return 1;
  }
  if (r == 1) {
    run.list[ei] = nullptr;
    *gone = true;
    return 1;
  }
  if (r == 2) run.list[ci] = nullptr;
  else d.noMemory = true;
  return 0;
}

// Walks the word's list for the current sequence; nodes of removed
// sequences and nodes beyond the depth leave the list. 1 to continue with
// the current sequence, 0 when it was removed or memory ran out.
int compareDirect(int ci, int p, long long head) {
  S_DIHI** link = &d.heads[head];
  int i = 1, alive = 1;
  while (*link && alive) {
    S_DIHI* n = *link;
    if (!run.list[n->seq]) {
      *link = n->next;
      recycle(n);
      continue;
    }
    if (i >= run.depth) {
      // The tail beyond the depth is tested once more, then dropped.
      *link = nullptr;
      for (S_DIHI* t = n; t;) {
        S_DIHI* next = t->next;
        bool gone = false;
        if (alive && run.list[t->seq] && run.restart < 0) alive = pairTest(ci, p, t, &gone);
        recycle(t);
        t = next;
      }
      break;
    }
    bool gone = false;
    alive = pairTest(ci, p, n, &gone);
    if (gone) {
      *link = n->next;
      recycle(n);
    } else {
      link = &n->next;
      i++;
    }
    if (run.restart >= 0) break;  // the current sequence changed: rescan it
  }
  return alive;
}

// The same walk for a word looked up with reverse complements in the
// list: direct and complement nodes both live there.
int compareDandC(int ci, int p, long long head) { return compareDirect(ci, p, head); }

int push(long long head, int seq, int pos) {
  S_DIHI* n = newNode();
  if (!n) return 0;
  n->seq = seq;
  n->pos = pos;
  n->next = d.heads[head];
  d.heads[head] = n;
  return 1;
}

// The list head of a word code; -1 for words never stored.
long long headOf(long long code) {
  if (code % d.rep == 0) return -1;
  if (run.nucl) return code;
  return code < d.aw1 ? -1 : code - d.aw1;
}

// Scans the current sequence's words. 0 when memory ran out.
int scanSequence(int ci) {
  const int a = run.alpha, w = run.wlen, junk = run.junkIndex;
  int p = 0, letters = 0;
  long long code = 0, rc = 0;
  // A comparison that absorbed a sequence asks to restart the words a word
  // before the place it names.
  auto restarted = [&] {
    if (run.restart < 0) return false;
    p = run.restart - w > 0 ? run.restart - w : 0;
    run.restart = -1;
    letters = 0, code = 0, rc = 0;
    return true;
  };
  while (run.list[ci] && p < run.list[ci]->length) {
    S_VASE* c = run.list[ci];
    int x = run.index[static_cast<unsigned char>(c->se[p])];
    if (x == junk) {
      letters = 0, code = 0, rc = 0, p++;
      continue;
    }
    code = (code % d.aw1) * a + x;
    if (run.complem) rc = rc / a + (3 - x) * d.aw1;
    if (++letters < w) {
      p++;
      continue;
    }
    long long h = headOf(code);
    if (h >= 0) {
      if (d.heads[h] && !compareDirect(ci, p, h)) return d.noMemory ? 0 : 1;
      if (restarted()) continue;
      if (!push(h, ci, p)) return 0;
      long long hc = run.complem ? headOf(rc) : -1;
      if (hc >= 0) {
        if (d.heads[hc] && !compareDandC(ci, p, hc)) return d.noMemory ? 0 : 1;
        if (restarted()) continue;
        if (!push(hc, ci, w - 2 - p)) return 0;
      }
    }
    p++;
  }
  return 1;
}

// Whether s holds a run of at least w letters that are not junk.
bool hasFingerprint(const S_VASE* s) {
  int k = 0;
  for (int i = 0; i < s->length; i++) {
    if (run.index[static_cast<unsigned char>(s->se[i])] == run.junkIndex) k = 0;
    else if (++k >= run.wlen) return true;
  }
  return false;
}

bool infoWarn() { return settingOn("l_info") && settingOn("l_warn"); }

// Drops the null entries of the list.
void compact() {
  int k = 0;
  for (int i = 0; i < run.n; i++)
    if (run.list[i]) run.list[k++] = run.list[i];
  run.n = k;
}

// Equal neighbours leave (the last of a run stays), then sequences without
// a fingerprint. 0 when memory ran out or nothing is left.
int equalAndJunk(bool stats) {
  int equal = 0, junk = 0;
  if (!stats)
    for (int i = 0; i + 1 < run.n; i++) {
      S_VASE* s = run.list[i];
      S_VASE* t = run.list[i + 1];
      if (s->length != t->length || std::memcmp(s->se, t->se, static_cast<size_t>(s->length))) continue;
      if (infoWarn()) wrou(" Info> Removing %s %s(equal to %s)\n", s->name, fromGroup(), t->name);
      if (!absorb(s, t, MK_EQUAL)) return 0;
      run.list[i] = nullptr;
      equal++;
    }
  for (int i = 0; i < run.n; i++) {
    S_VASE* s = run.list[i];
    if (!s || hasFingerprint(s)) continue;
    if (run.junk) {
      if (infoWarn()) wrwarn(" Warning> [89] Removing %s %s(junk, no fingerprint)\n", s->name, fromGroup());
      dropSeq(s);
      run.list[i] = nullptr;
      junk++;
    } else if (settingOn("l_warn")) {
      wrwarn(" Warning> [90] %s \tdoesn't have a fingerprint (length=%d)\n", s->name, s->length);
    }
  }
  compact();
  if (settingOn("l_info")) wrou(" Info> Removed %s%d equal and %d junk sequences\n", fromGroup(), equal, junk);
  if (run.n == 0) return wrer("[926] no sequences left in the group. %s", syntaxText());
  return 1;
}

// Each sequence whose reverse complement follows it among the sequences of
// its length leaves the group.
int complements() {
  int removed = 0;
  std::string rc;
  for (int i = 0; i < run.n; i++) {
    S_VASE* s = run.list[i];
    rc.assign(static_cast<size_t>(s->length), ' ');
    for (int k = 0; k < s->length; k++) rc[static_cast<size_t>(k)] = complementLetter(s->se[s->length - 1 - k]);
    for (int j = i + 1; j < run.n && run.list[j]->length == s->length; j++) {
      S_VASE* t = run.list[j];
      if (std::memcmp(t->se, rc.data(), rc.size())) continue;
      if (infoWarn()) wrou(" Info> Removing %s %s(complement to %s)\n", s->name, fromGroup(), t->name);
      if (!absorb(s, t, MK_COMPLEM)) return 0;
      std::memmove(run.list + i, run.list + i + 1, static_cast<size_t>(run.n - i - 1) * sizeof(S_VASE*));
      run.n--;
      i--;
      removed++;
      break;
    }
  }
  if (settingOn("l_info")) wrou(" Info> Removed %s%d reverse-complemented sequences\n", fromGroup(), removed);
  if (run.n == 0) return wrer("[927] no sequences left in the group. %s", syntaxText());
  return 1;
}

std::string wordLetters(long long code) {
  const char* alphabet = run.nucl ? "ACGT" : "XACDEFGHIKLMNPQRSTVWY";
  std::string s(static_cast<size_t>(run.wlen), ' ');
  for (int k = run.wlen - 1; k >= 0; k--, code /= run.alpha) s[static_cast<size_t>(k)] = alphabet[code % run.alpha];
  return s;
}

// Word statistics instead of grouping.
int wordStatistics() {
  std::vector<int> count(static_cast<size_t>(d.nheads), 0);
  const int a = run.alpha, w = run.wlen, junk = run.junkIndex;
  for (int i = 0; i < run.n; i++) {
    const S_VASE* s = run.list[i];
    long long code = 0;
    int letters = 0;
    for (int p = 0; p < s->length; p++) {
      int x = run.index[static_cast<unsigned char>(s->se[p])];
      if (x == junk) {
        letters = 0, code = 0;
        continue;
      }
      code = (code % d.aw1) * a + x;
      if (++letters < w) continue;
      long long h = headOf(code);
      if (h >= 0) count[static_cast<size_t>(h)]++;
    }
  }
  int top = 0;
  for (int c : count) top = c > top ? c : top;
  wrou("Max.hits=%d\n", top);
  int least = top - run.depth + 12;
  if (least < 1) least = 1;
  for (long long h = 0; h < d.nheads; h++)
    if (count[static_cast<size_t>(h)] >= least)
      wrou(" %s = %d\n", wordLetters(run.nucl ? h : h + d.aw1).c_str(), count[static_cast<size_t>(h)]);
  // Counts above 255 share the top bin.
  std::vector<long long> bins(256, 0);
  for (int c : count)
    if (c > 0) bins[static_cast<size_t>(c > 255 ? 255 : c)]++;
  long long total = 0;
  for (int c = 255; c >= 1; c--) {
    if (!bins[static_cast<size_t>(c)]) continue;
    total += bins[static_cast<size_t>(c)];
    wrou(" %3d %12lld %12lld\n", c, bins[static_cast<size_t>(c)], total);
  }
  wrou("\n");
  return 1;
}

int grouping() {
  double total = 0, done = 0, next = 0;
  for (int i = 0; i < run.n; i++) total += run.list[i]->length;
  bool progress = settingOn("l_info") && sh->isTerminal;
  run.restart = -1;
  for (int ci = 0; ci < run.n && !sh->interruptRequest; ci++) {
    if (progress && done >= next) progressReport2(run.nhits, done, total, &next);
    S_VASE* c = run.list[ci];
    done += c->length;
    if (c->length < run.wlen) continue;
    if (!scanSequence(ci)) return 0;
  }
  if (progress)
    wrou(" Searching : %d hit%s          ... %s!                                \n", run.nhits, run.nhits == 1 ? "" : "s",
         sh->interruptRequest ? "stopped" : "done");
  return 1;
}

// The dictionary, diagonal memory and first pool; 0 after the message.
int allocate() {
  long long aw = 1;
  for (int k = 0; k < run.wlen; k++) aw *= run.alpha;
  d.aw1 = aw / run.alpha;
  d.rep = (aw - 1) / (run.alpha - 1);
  d.nheads = run.nucl ? aw : aw - d.aw1;
  d.heads = NNEW0(S_DIHI*, d.nheads);
  if (!d.heads) return 0;
  d.hs = run.n < 512 ? run.n : 512;
  d.hash = NNEW0(HASHT, d.hs);
  if (!d.hash) return 0;
  for (int k = 0; k < d.hs; k++) d.hash[k].failE = -1;
  S_DIHI* first = newNode();
  if (!first) return 0;
  recycle(first);
  if (settingOn("l_bug")) wrou("...allocated %.1f Mb for dictionary\n", 8.0 * d.nheads / 1048576.0);
  return 1;
}

void memoryInfo() {
  double aw = std::pow(static_cast<double>(run.alpha), run.wlen), letters = 0;
  for (int i = 0; i < run.n; i++) letters += run.list[i]->length;
  double words = (run.complem ? 2.0 : 1.0) * (letters - (run.wlen - 1.0) * run.n);
  double lo = 8.0 * aw, hi = lo + 16.0 * std::fmin(run.depth * aw, words);
  double avail = Main_memory_size() - letters - 160.0 * run.n;
  const double mb = 1048576.0;
  wrou(" Info> using wordlen=%d with dictionary_depth=%d (and alphabet_size=%d)\n", run.wlen, run.depth, run.alpha);
  wrou(" Info> the procedure will use %.0f-%.0f Mb (out of %.0f Mb available). Use Ctrl-\\ to interrupt if computer "
       "starts swapping out\n",
       lo / mb, hi / mb, avail / mb);
}

void usageInfo() {
  long long used = 0;
  for (long long h = 0; h < d.nheads; h++)
    if (d.heads[h]) used++;
  double perHead = used ? static_cast<double>(d.inUse) / used : 0.0;
  wrou(" Info> Dictionary use: %lld/%lld/%d^%d = %.2f * %.2f%% Hits/tests=%d/%d Merged=%d\n", d.inUse, used,
       run.alpha, run.wlen, perHead, 100.0 * used / static_cast<double>(d.nheads), run.nhits, run.ntests,
       run.nmerged);
}

}  // namespace

int uniqueByDictionary(bool stats, bool simple) {
  if (!equalAndJunk(stats)) return 0;
  if (run.nucl && run.complem && !complements()) return 0;
  if (simple) return 1;
  if (settingOn("l_info")) memoryInfo();
  int longest = 0;
  for (int i = 0; i < run.n; i++) longest = run.list[i]->length > longest ? run.list[i]->length : longest;
  if (longest < run.wlen)
    return wrer("[928] all sequences are shorter than the word size (%d). %s", run.wlen, syntaxText());
  if (!allocate()) {
    freeDict();
    return 0;
  }
  int ok = stats ? wordStatistics() : grouping();
  if (settingOn("l_info") && !stats) usageInfo();
  freeDict();
  compact();
  return ok;
}

}  // namespace groupseq

void progressReport2(int hits, double done, double total, double* next) {
  static double start, smooth, x;
  if (done <= 0) {
    *next = std::fmin(total / 100, 100);
    start = static_cast<double>(std::time(nullptr));
    smooth = 86399;
    x = 0.0758 * std::log(total);
    if (x < 1) x = 1;
    wrou(" Info> time is estimated to be proportional to L^%.2f , where L=%.0f is the sum of sequence lengths\n", x,
         total);
    return;
  }
  double t = static_cast<double>(std::time(nullptr)) - start;
  if (t < 2) {
    *next *= 1.25;
    return;
  }
  double q = std::pow(total / done, x), left = (q - 1) * t;
  double step = done / t;
  *next += left > 120 ? 10 * step : step;
  smooth = left < smooth ? left : smooth + (left - smooth) / 3;
  long s = static_cast<long>(smooth);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
  if (text[0] == '0') text[0] = '~';
  wrou("\r Searching : %d hit%s after %.1f%% done (%s left)    ", hits, hits == 1 ? "" : "s", 100 / q, text);
}
