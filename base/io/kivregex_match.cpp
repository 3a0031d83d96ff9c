// KivRegex matching: one node at a position with a continuation, the
// repetition step, the search over start positions with the quote and code
// scanners, replacement by template, and the C-string checks.
#include "base/io/kivregex.h"

#include <cstdint>        // for uintptr_t
#include <cstdlib>        // for calloc, malloc, free
#include <cstring>        // for memchr, memmem, memcmp, strlen
#include <new>            // for bad_alloc
#include <sys/mman.h>     // for madvise
#include <type_traits>    // for is_trivially_copyable
#include <unordered_map>  // for the ids of rest nodes

// The small helpers of the inner loops are inlined in every build: the
// sanitized build's optimiser leaves most of them as calls otherwise.
#define VKB_REGEX_INLINE __attribute__((always_inline)) inline

// A stack of plain records, for the cache's bookkeeping of the loops under
// way: a push and a pop are a few instructions in line, growing goes out of
// line. Pops only shrink it (truncate).
template <class T>
class RegexStack {
  static_assert(std::is_trivially_copyable<T>::value, "plain records only");

public:
  RegexStack() = default;
  ~RegexStack() { std::free(data_); }
  RegexStack(const RegexStack&) = delete;
  RegexStack& operator=(const RegexStack&) = delete;
  VKB_REGEX_INLINE size_t size() const { return size_; }
  VKB_REGEX_INLINE T* data() { return data_; }
  VKB_REGEX_INLINE T& operator[](size_t i) { return data_[i]; }
  VKB_REGEX_INLINE T& back() { return data_[size_ - 1]; }
  VKB_REGEX_INLINE void truncate(size_t n) { size_ = n; }
  // n more records, left for the caller to fill.
  VKB_REGEX_INLINE T* grab(size_t n) {
    if (size_ + n > capacity_) grow(size_ + n);
    T* at = data_ + size_;
    size_ += n;
    return at;
  }
  VKB_REGEX_INLINE void push_back(const T& v) { *grab(1) = v; }

private:
  __attribute__((noinline)) void grow(size_t need) {
    size_t capacity = capacity_ ? capacity_ * 2 : 64;
    while (capacity < need) capacity *= 2;
    void* block = std::realloc(data_, capacity * sizeof(T));
    if (!block) throw std::bad_alloc();
    data_ = static_cast<T*>(block);
    capacity_ = capacity;
  }
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Results cached by position once a search has done much work: node
// matches without continuation, and summaries of repetition loops from one
// of their boundaries on. A cached result depends on the position and the
// captures that the back-references inside read (part of the key) alone;
// what the match changes that anything outside reads is a short list of
// records (the node's own, the groups below, a continuation's). An entry
// keeps them and a hit restores them, so the cache never changes a result.
struct RegexMemo {
  struct Capture {
    int offset;  // from the text's first byte, -1 for none
    int length;
  };
  static constexpr int kReads = RegexNode::kReads;
  // One cache line; the captures an entry was made with are kept apart
  // (reads), since only patterns with back-references have any.
  struct alignas(64) Slot {
    unsigned long long key;   // search generation (32 bits), offset of the position; 0: empty
    unsigned long long id;    // the node's key, or a loop summary's
    unsigned long long cont;  // a loop summary's continuation
    unsigned long long keptAt;
    int value[5];             // node: result, recorded length; loop: see LoopLog
    unsigned int touched;     // bit i: the match changed record i of the list
    unsigned int kept;        // records of the list kept in the arena, one per touched bit
    unsigned int print;       // the rest of the key hashed, kept with the key in the tags
  };
  static_assert(sizeof(Slot) == 64, "a slot is one cache line");
  // One place of a repetition loop where the continuation is tested: the
  // snapshot from which the loop's summary from there on is stored.
  struct Boundary {
    int offset;
    int c;          // the continuation's length there, -1 when it failed
    bool terminal;  // the test after an empty repetition: no summary of its own
    bool summary;   // a summary is stored from it (snapshot and reads taken)
    size_t writesAt;  // its snapshot of write counts in writes
    Capture reads[kReads];
  };
  // The keys of a set's slots in the line before them: a lookup reads that
  // line and then only the slot whose key and print match, the next line
  // or a few beyond.
  static constexpr int kWays = 4;
  struct alignas(64) Set {
    unsigned long long key[kWays];
    unsigned int print[kWays];
    unsigned int unused[4];
    Slot slot[kWays];
  };
  // Sets by the searched text's length: a set for every 4 bytes, 2^14
  // (5.2 MB) to 2^16 (21 MB), 4 kept records for every slot (2 to 8 MB
  // more) and the captures read for every slot (2 to 8 MB, touched only by
  // patterns with back-references); only the memory of the entries made is
  // touched. Fewer slots than 2^16 make the nested rest-of-repetition
  // results evict each other, and recomputing them multiplies the work.
  static constexpr int kMinSetBits = 14;
  static constexpr int kMaxSetBits = 16;
  static int setBitsFor(long textLength) {
    int bits = kMinSetBits;
    while (bits < kMaxSetBits && (1L << bits) < textLength / 4) ++bits;
    return bits;
  }
  // Where an entry goes. On a long text, a set chosen from the whole
  // block for every entry made each new entry a miss to memory, while most
  // searches work a few dozen bytes past their start position: an entry's
  // set is its position modulo 2^regionBits plus up to 2^spreadBits sets
  // hashed from the rest of the key, so the entries near the start stay in
  // a few hundred kilobytes that the processor's caches hold, and those
  // behind the start, never read again, give their slots to those ahead.
  // A search that keeps more entries ahead than that holds evicts them;
  // counted over each kAdaptFills fills, more than one eviction in
  // kEvictionShare widens both by 4 times, up to the whole block, where
  // placement is by the hash alone (as on texts shorter than the block).
  static constexpr int kRegionBits = 10;
  static constexpr int kSpreadBits = 8;
  static constexpr unsigned int kAdaptFills = 4096;
  static constexpr unsigned int kEvictionShare = 16;
  int regionBits = kMaxSetBits;
  int spreadBits = kMaxSetBits;
  unsigned int placedFor = 0;  // the search generation the placement was chosen for
  unsigned int fills = 0, evictions = 0;

  // Called as a search starts caching; the placement holds for the search.
  void place(long textLength, unsigned int generation) {
    if (generation == placedFor) return;
    placedFor = generation;
    fills = evictions = 0;
    bool local = textLength > static_cast<long>(sets);
    regionBits = local && kRegionBits < setBits ? kRegionBits : setBits;
    spreadBits = local && kSpreadBits < setBits ? kSpreadBits : setBits;
  }
  static int widened(int bits, int setBits) { return bits + 2 < setBits ? bits + 2 : setBits; }
  // Before slot is overwritten with e: an eviction when it holds another
  // entry of this search ahead of its start.
  VKB_REGEX_INLINE void countFill(const Slot* slot, const Slot& e) {
    const Set& set = setOf(slot);
    unsigned long long old = set.key[slot - set.slot];
    if (old >> 32 == e.key >> 32 && old >= spent &&
        !(old == e.key && slot->id == e.id && slot->cont == e.cont))
      ++evictions;
    if (++fills < kAdaptFills) return;
    if (evictions * kEvictionShare > fills) {
      regionBits = widened(regionBits, setBits);
      spreadBits = widened(spreadBits, setBits);
    }
    fills = evictions = 0;
  }

  // The sets come as fresh zero pages (no entry), so a search that caches
  // little touches little of the memory. A slot and its kept records are
  // read only after the tags say they were filled.
  explicit RegexMemo(int bits)
      : setBits(bits),
        sets(static_cast<size_t>(1) << bits),
        arenaSize(static_cast<unsigned long long>(4 * kWays) << bits),
        setBlock(std::calloc(sets * sizeof(Set) + 64, 1)),
        readBlock(static_cast<Capture*>(std::malloc(sets * kWays * kReads * sizeof(Capture)))),
        arena(static_cast<Capture*>(std::malloc(static_cast<size_t>(arenaSize) * sizeof(Capture)))) {
    if (!setBlock || !readBlock || !arena) {
      release();
      throw std::bad_alloc();
    }
    uintptr_t at = (reinterpret_cast<uintptr_t>(setBlock) + 63) & ~uintptr_t(63);
    table = reinterpret_cast<Set*>(at);
    if (bits == kMaxSetBits) {
      adviseLargePages(setBlock, sets * sizeof(Set) + 64);
      adviseLargePages(arena, static_cast<size_t>(arenaSize) * sizeof(Capture));
    }
  }
  // Once a search's entries are spread over the whole of the largest cache
  // (29 MB, for texts of 256 KB or more), lookups land anywhere in it: in
  // pages of 2 MB where the system has them, they seldom miss the address
  // translation caches as well. Smaller caches keep touching only the small
  // pages of the entries made.
  static void adviseLargePages(void* block, size_t size) {
#ifdef MADV_HUGEPAGE
    const uintptr_t page = 4096;
    uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
  }
  ~RegexMemo() { release(); }
  RegexMemo(const RegexMemo&) = delete;
  RegexMemo& operator=(const RegexMemo&) = delete;
  void release() {
    std::free(setBlock);
    std::free(readBlock);
    std::free(arena);
  }

  int setBits;
  size_t sets;
  unsigned long long arenaSize;
  void* setBlock;
  Set* table = nullptr;
  Capture* readBlock;  // kReads for every slot, in the order of the slots
  Capture* arena;  // a ring: the oldest records are overwritten
  unsigned long long arenaHead = 0;
  // Keys below this one (this search, before its current start position)
  // are never looked up again: their slots are taken first.
  unsigned long long spent = 0;
  RegexStack<unsigned int> writes;  // snapshots of write counts, innermost last
  RegexStack<Boundary> boundaries;  // of the loops under way, innermost last
  RegexStack<RegexNode*> tracked;   // the records of the loops under way

  // Ids of rest nodes by what they stand for: repetition, mandatory
  // repetitions left and continuation, so that their results are shared
  // by the searches from every start position.
  struct RestWhat {
    unsigned long long rep, cont;
    int count;
    bool operator==(const RestWhat& o) const {
      return rep == o.rep && cont == o.cont && count == o.count;
    }
  };
  struct RestHash {
    size_t operator()(const RestWhat& w) const {
      return static_cast<size_t>((w.rep * 0x9E3779B97F4A7C15ull ^ w.cont) * 0xC2B2AE3D27D4EB4Full ^
                                 static_cast<unsigned long long>(w.count));
    }
  };
  std::unordered_map<RestWhat, unsigned long long, RestHash> restIds;

  // The arena's size is a power of two: a place in the ring is a mask of
  // the count, not a division.
  static_assert(((4 * kWays) & (4 * kWays - 1)) == 0, "the arena's size is a power of two");
  VKB_REGEX_INLINE void keep(const Capture& c) { arena[arenaHead++ & (arenaSize - 1)] = c; }
  VKB_REGEX_INLINE bool keptIntact(const Slot& s) const { return arenaHead - s.keptAt <= arenaSize; }
  VKB_REGEX_INLINE const Capture& kept(const Slot& s, unsigned int i) const {
    return arena[(s.keptAt + i) & (arenaSize - 1)];
  }

  // The set of a slot and its way in it.
  VKB_REGEX_INLINE Set& setOf(const Slot* s) const {
    uintptr_t at = reinterpret_cast<uintptr_t>(s) - reinterpret_cast<uintptr_t>(table);
    return table[at / sizeof(Set)];
  }
  VKB_REGEX_INLINE Capture* readsOf(const Slot* s) const {
    const Set& set = setOf(s);
    size_t way = static_cast<size_t>(s - set.slot);
    return readBlock + ((static_cast<size_t>(&set - table) * kWays + way) * kReads);
  }

  VKB_REGEX_INLINE static unsigned long long mix(unsigned long long h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }

  // The slot holding the entry, or null with victim set to the slot to fill
  // and print to what the entry's print is. Short captures read compare by
  // their bytes (first is the text's first byte), since a back-reference
  // sees nothing else of them; longer ones by their place, which keeps a
  // lookup cheap.
  Slot* find(unsigned long long key, unsigned long long id, unsigned long long cont,
             const Capture* reads, int readCount, const char* first, Slot*& victim,
             unsigned int& print) {
    unsigned int offset = static_cast<unsigned int>(key);
    unsigned long long h = id * 0xC2B2AE3D27D4EB4Full ^ cont * 0x165667B19E3779F9ull ^
                           offset * 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < readCount; ++i) h = (h ^ readHash(reads[i], first)) * 0x9E3779B97F4A7C15ull;
    h = mix(h);
    size_t setIndex = static_cast<size_t>((offset & ((1u << regionBits) - 1)) +
                                          (h >> (64 - spreadBits))) &
                      (sets - 1);
    Set& set = table[setIndex];
    print = static_cast<unsigned int>(h);
    unsigned long long generation = key >> 32;
    victim = set.slot + ((h >> 20) & (kWays - 1));
    // The tags first, each way's key and print compared as one word; the
    // victim is chosen only on a miss (a hit leaves it unused).
    for (int w = 0; w < kWays; ++w) {
      if (((set.key[w] ^ key) | (set.print[w] ^ print)) != 0) continue;
      Slot& s = set.slot[w];
      if (((s.id ^ id) | (s.cont ^ cont)) == 0 && sameReads(readsOf(&s), reads, readCount, first))
        return &s;
    }
    for (int w = 0; w < kWays; ++w) {
      unsigned long long k = set.key[w];
      if (k >> 32 != generation || k < spent) {
        victim = set.slot + w;  // empty, from an older search or behind its start
        break;
      }
    }
    return nullptr;
  }

  // Writes the entry, the captures it read and its tags into its slot.
  VKB_REGEX_INLINE void fill(Slot* slot, const Slot& e, const Capture* reads, int readCount) {
    countFill(slot, e);
    *slot = e;
    Capture* to = readsOf(slot);
    for (int i = 0; i < readCount; ++i) to[i] = reads[i];
    Set& set = setOf(slot);
    size_t way = static_cast<size_t>(slot - set.slot);
    set.key[way] = e.key;
    set.print[way] = e.print;
  }

  static constexpr int kByBytes = 32;  // longest capture compared by its bytes

  VKB_REGEX_INLINE static unsigned long long readHash(const Capture& c, const char* first) {
    unsigned long long h = 0xCBF29CE484222325ull ^ static_cast<unsigned int>(c.length);
    if (c.length > kByBytes) return (h ^ static_cast<unsigned int>(c.offset)) * 0x100000001B3ull;
    for (int i = 0; i < c.length; ++i)
      h = (h ^ static_cast<unsigned char>(first[c.offset + i])) * 0x100000001B3ull;
    return h;
  }

  VKB_REGEX_INLINE static bool sameReads(const Capture* kept, const Capture* reads, int n, const char* first) {
    for (int i = 0; i < n; ++i) {
      const Capture &a = kept[i], &b = reads[i];
      if (a.length != b.length) return false;
      if (a.length > kByBytes) {
        if (a.offset != b.offset) return false;
      } else if (a.length > 0 && std::memcmp(first + a.offset, first + b.offset,
                                             static_cast<size_t>(a.length)) != 0) {
        return false;
      }
    }
    return true;
  }
};

// The repetition step's parts and the cached path of match_node are kept out
// of matchBody's frame, which every level of the recursion holds.
#define VKB_REGEX_NOINLINE __attribute__((noinline))

namespace {

// Work after which a search starts caching results, and the window of
// lookups after which a cache that hardly ever hits is paused for as long.
// The window spans several passes over the text: a loop's first pass only
// fills the cache for the passes from later start positions.
constexpr long kMemoBaseSteps = 4096;
constexpr long kMemoStepsPerByte = 16;
constexpr long kMemoWindow = 1 << 18;
constexpr long kMemoWindowPerByte = 16;

// Identities in the cache beside the node keys (node indices).
constexpr unsigned long long kSummaryTag = 1ull << 62;
constexpr unsigned long long kRestTag = 1ull << 63;
// Boundaries of one repetition loop kept for its summaries.
constexpr int kMaxBoundaries = 1 << 15;
// Rest nodes with shared ids; beyond, ids are those of one repetition step.
constexpr size_t kMaxRestIds = 1 << 16;
constexpr unsigned long long kSharedRestTag = kRestTag | (1ull << 62);

constexpr unsigned int kBeforeMarks = RxMarkWordStart | RxMarkInWordBefore | RxMarkLineStart;
constexpr unsigned int kAfterMarks = RxMarkWordEnd | RxMarkInWordAfter | RxMarkLineEnd;

VKB_REGEX_INLINE bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

VKB_REGEX_INLINE char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool equalNoCase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

VKB_REGEX_INLINE int remaining(const KivRegexMatchingState& st, const char* p) { return int(st.end - p); }

// Every change of a node's record goes through here: the cache tells from
// the count whether a match changed a record.
VKB_REGEX_INLINE void setRecord(RegexNode* n, const char* start, int length) {
  n->lastStart = start;
  n->lastLength = length;
  ++n->writes;
}

// Anchors of an alternative's branch matched at p with length a.
VKB_REGEX_INLINE bool anchorsHold(const KivRegexMatchingState& st, const RegexNode* b, const char* p, int a) {
  if (b->anchoredStart && p != st.first) return false;
  if (b->anchoredEnd && p + a != st.end && p[a] != 0) return false;
  return true;
}

VKB_REGEX_INLINE bool beforeMarksHold(const KivRegexMatchingState& st, unsigned int marks, const char* p) {
  bool atStart = p == st.first;
  if ((marks & RxMarkWordStart) && !(atStart || !isWordByte(p[-1]))) return false;
  if ((marks & RxMarkInWordBefore) && (atStart || !isWordByte(p[-1]))) return false;
  if ((marks & RxMarkLineStart) && !(atStart || p[-1] == '\r' || p[-1] == '\n')) return false;
  return true;
}

VKB_REGEX_INLINE bool afterMarksHold(const KivRegexMatchingState& st, unsigned int marks, const char* p) {
  bool atEnd = p == st.end;
  if ((marks & RxMarkWordEnd) && !(atEnd || !isWordByte(*p))) return false;
  if ((marks & RxMarkInWordAfter) && (atEnd || !isWordByte(*p))) return false;
  if ((marks & RxMarkLineEnd) && !(atEnd || *p == '\r' || *p == '\n')) return false;
  return true;
}

// The bytes at p against n literal bytes, within the range.
VKB_REGEX_INLINE bool literalAt(const KivRegexMatchingState& st, const char* p, const char* lit, int n,
               bool noCase) {
  if (n > remaining(st, p)) return false;
  if (noCase) return equalNoCase(p, lit, n);
  if (n == 0) return true;
  return *p == *lit && regexSameBytes(p + 1, lit + 1, n - 1);
}

// A leaf that matches exactly one byte and ignores continuations; the
// repetition step tests it inline instead of through match_node.
VKB_REGEX_INLINE bool isByteLeaf(const RegexNode* e) {
  if (e->lookAhead || e->lookBehind || (e->marks & (kBeforeMarks | kAfterMarks))) return false;
  switch (e->kind) {
    case RxSet:
    case RxAnyButNewline:
    case RxAnyChar:
      return true;
    case RxString:
    case RxStringNoCase:
      return e->count == 1;
    default:
      return false;
  }
}

VKB_REGEX_INLINE bool byteLeafMatches(const RegexNode* e, char c) {
  switch (e->kind) {
    case RxSet: return e->set.has(static_cast<unsigned char>(c));
    case RxAnyButNewline: return c != '\r' && c != '\n';
    case RxAnyChar: return true;
    case RxString: return c == e->bytes[0];
    default: return lowerAscii(c) == lowerAscii(e->bytes[0]);
  }
}

// The first byte from r on that the one-byte leaf e does not match, or end.
VKB_REGEX_INLINE const char* leafRunStop(const RegexNode* e, const char* r, const char* end) {
  switch (e->kind) {
    case RxSet:
      while (r < end && e->set.has(static_cast<unsigned char>(*r))) ++r;
      return r;
    case RxAnyButNewline:
      while (r < end && *r != '\r' && *r != '\n') ++r;
      return r;
    case RxAnyChar:
      return end;
    default:
      while (r < end && byteLeafMatches(e, *r)) ++r;
      return r;
  }
}

// The end of the run of bytes that the one-byte leaf e matches from q. The
// last run found is kept in the leaf, so the starts inside one run share
// a single scan.
VKB_REGEX_INLINE const char* leafRunEnd(const KivRegexMatchingState& st, RegexNode* e, const char* q) {
  if (e->runSearch == st.serial && q >= e->runFrom && q <= e->runTo) return e->runTo;
  const char* r = leafRunStop(e, q, st.end);
  e->runFrom = q;
  e->runTo = r;
  e->runSearch = st.serial;
  return r;
}

// A literal that looks at nothing around it.
VKB_REGEX_INLINE bool isPlainLiteral(const RegexNode* c) {
  return c && c->kind == RxString && c->count > 0 && !c->lookAhead && !c->lookBehind &&
         !(c->marks & (kBeforeMarks | kAfterMarks));
}

// From at on, the first place y where the literal c stands with every byte
// of [at, y) matched by the one-byte leaf e: y, or null with stop on the
// first byte from at that e does not match (the end when every byte does).
// The dot's run ends at a line end, so one scan for the literal's first
// byte or a line end finds either.
inline const char* literalInRun(const KivRegexMatchingState& st, const RegexNode* e,
                                const char* at, const RegexNode* c, const char*& stop) {
  const char* end = st.end;
  if (e->kind == RxAnyButNewline) {
    const char* y;
    if (regexLiteralInLine(at, end, c->bytes, c->count, y)) return y;
    stop = y;
    return nullptr;
  }
  for (;;) {
    const void* f = std::memchr(at, c->bytes[0], static_cast<size_t>(end - at));
    const char* y = f ? static_cast<const char*>(f) : end;
    const char* run = leafRunStop(e, at, y);
    if (run == y && y < end && literalAt(st, y, c->bytes, c->count, false)) return y;
    if (run < y || y == end || !byteLeafMatches(e, *y)) {
      stop = run;
      return nullptr;
    }
    at = y + 1;
  }
}

// A lazy unbounded repetition of the one-byte leaf e from p (len bytes of
// mandatory repetitions matched) before the literal c: the count is the first
// after which c follows, so the literal is searched for in the run of e's
// bytes rather than tested after every repetition. Leaves the records the
// loop leaves: e's at its last repetition, c's at its match.
inline int lazyRunToLiteral(KivRegexMatchingState& st, RegexNode* e, const char* p, int len,
                            RegexNode* c) {
  const char* q = p + len;
  const char* stop = nullptr;
  const char* y = literalInRun(st, e, q, c, stop);
  if (!y) {
    if (stop > q) setRecord(e, stop - 1, 1);
    return -1;
  }
  if (y > q) setRecord(e, y - 1, 1);
  setRecord(c, y, c->count);
  return int(y - p);
}

// A continuation that is a literal followed by more, and looks at nothing
// around it: it fails wherever the literal does not stand.
VKB_REGEX_INLINE bool startsWithLiteral(const RegexNode* c) {
  return c && c->kind == RxSequence && !c->lookAhead && !c->lookBehind &&
         !(c->marks & (kBeforeMarks | kAfterMarks | RxMarkBackRef)) && isPlainLiteral(c->left);
}

// Scanner state of the quote and code modes at position q, before trying it.
void scanPosition(KivRegexMatchingState& st, const char* q, bool codeMode) {
  char c = *q;
  char prev = q > st.first ? q[-1] : 0;
  if (!codeMode) {
    if (c == '"') st.inQuotes = !st.inQuotes;
    return;
  }
  if (st.inBlockComment) {
    if (c == '/' && prev == '*') st.inBlockComment = false;
    return;
  }
  if (st.inLineComment) {
    if (c == '\n') st.inLineComment = false;
    return;
  }
  if (!st.inQuotes && c == '*' && prev == '/') {
    st.inBlockComment = true;
    return;
  }
  if (!st.inQuotes && c == '/' && prev == '/') {
    st.inLineComment = true;
    return;
  }
  if (c != '"') return;
  long backslashes = 0;
  while (backslashes < q - st.first && q[-1 - backslashes] == '\\') ++backslashes;
  if (backslashes & 1) return;
  if (!st.inQuotes && prev == '\'') return;  // a double quote as a character constant
  st.inQuotes = !st.inQuotes;
}

// ---- Cache entries ------------------------------------------------------

using Capture = RegexMemo::Capture;

VKB_REGEX_INLINE unsigned long long cacheKey(const KivRegexMatchingState& st, const char* p) {
  return (static_cast<unsigned long long>(st.generation) << 32) |
         static_cast<unsigned long long>(static_cast<unsigned int>(p - st.first));
}

// A group's capture as the key sees it: every capture that a back-reference
// cannot use is the same "none" (length -1).
VKB_REGEX_INLINE Capture captureOf(const KivRegexMatchingState& st, const RegexNode* g) {
  if (!g->lastStart || g->lastLength < 0) return {-1, -1};
  return {int(g->lastStart - st.first), g->lastLength};
}

VKB_REGEX_INLINE void readCaptures(const KivRegexMatchingState& st, const GVector<RegexNode*>& groups,
                  const unsigned char* reads, int count, Capture* out) {
  for (int i = 0; i < count; ++i) out[i] = captureOf(st, groups[reads[i] - 1]);
}

// Marks in the slot the records of the list changed since the write counts
// in before, and keeps them in the arena.
VKB_REGEX_INLINE void keepRecords(const KivRegexMatchingState& st, RegexMemo& memo, RegexNode* const* list,
                 int count, const unsigned int* before, RegexMemo::Slot& e) {
  e.touched = 0;
  e.kept = 0;
  e.keptAt = memo.arenaHead;
  for (int i = 0; i < count; ++i) {
    const RegexNode* g = list[i];
    if (g->writes == before[i]) continue;
    e.touched |= 1u << i;
    ++e.kept;
    memo.keep({g->lastStart ? int(g->lastStart - st.first) : -1, g->lastLength});
  }
}

VKB_REGEX_INLINE void restoreRecords(const KivRegexMatchingState& st, const RegexMemo& memo,
                    RegexNode* const* list, int count, const RegexMemo::Slot& e) {
  unsigned int k = 0;
  for (int i = 0; i < count; ++i) {
    if (!(e.touched & (1u << i))) continue;
    const Capture& c = memo.kept(e, k++);
    setRecord(list[i], c.offset < 0 ? nullptr : st.first + c.offset, c.length);
  }
}

// Pushes the write counts of the list onto the memo's snapshots; returns
// where they start.
VKB_REGEX_INLINE size_t snapshotWrites(RegexMemo& memo, RegexNode* const* list, int count) {
  size_t at = memo.writes.size();
  unsigned int* to = memo.writes.grab(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) to[i] = list[i]->writes;
  return at;
}

// A continuation's identity in the cache: rest nodes have ids of their own.
VKB_REGEX_INLINE unsigned long long contKeyOf(const RegexNode* cont) {
  return !cont ? 0 : cont->kind == RxRest ? cont->key : cont->key + 1;
}

// What a repetition loop with its continuation changes and reads, for the
// summaries of the loop and for the rest-of-repetition nodes.
struct RepContext {
  RegexNode* tracked[RegexNode::kTracked];
  int trackedCount = 0;
  unsigned char reads[RegexNode::kReads];
  int readCount = 0;
  unsigned long long contKey = 0;  // 0: no continuation

  VKB_REGEX_INLINE bool track(RegexNode* n) {
    for (int i = 0; i < trackedCount; ++i)
      if (tracked[i] == n) return true;
    if (trackedCount == RegexNode::kTracked) return false;
    tracked[trackedCount++] = n;
    return true;
  }
  bool take(const RegexNode* n) {
    if (n->trackedCount > RegexNode::kTracked || n->readCount > RegexNode::kReads || n->badRef)
      return false;
    if (trackedCount == 0 && readCount == 0) {
      // The first node taken: its lists hold no record twice (the groups of
      // disjoint subtrees, or a context's), so they are copied as they are.
      for (int i = 0; i < n->trackedCount; ++i) tracked[i] = n->tracked[i];
      trackedCount = n->trackedCount;
      for (int i = 0; i < n->readCount; ++i) reads[i] = n->reads[i];
      readCount = n->readCount;
      return true;
    }
    for (int i = 0; i < n->trackedCount; ++i)
      if (!track(n->tracked[i])) return false;
    for (int i = 0; i < n->readCount; ++i) {
      bool known = false;
      for (int j = 0; j < readCount; ++j) known |= reads[j] == n->reads[i];
      if (known) continue;
      if (readCount == RegexNode::kReads) return false;
      reads[readCount++] = n->reads[i];
    }
    return true;
  }
};

// The context of repetition rep matched with continuation cont; false when
// it does not fit the cache. A continuation with a look-behind is left out:
// its match differs while its own look-behind is being matched.
bool makeContext(RegexNode* rep, RegexNode* cont, RepContext& ctx) {
  if (!ctx.take(rep)) return false;
  if (!cont) return true;
  if (cont->lookBehind || !ctx.take(cont)) return false;
  if (cont->kind != RxRest && !ctx.track(cont)) return false;  // its record, read by a sequence
  ctx.contKey = contKeyOf(cont);
  return true;
}

// The id of the rest node for count mandatory repetitions of rep left, then
// cont: shared once the cache exists, else base + count (base is unique to
// one repetition step).
unsigned long long restId(RegexMemo* memo, const RegexNode* rep, int count,
                          const RegexNode* cont, unsigned long long base) {
  if (!memo) return base + static_cast<unsigned long long>(count);
  RegexMemo::RestWhat what{rep->key, contKeyOf(cont), count};
  auto it = memo->restIds.find(what);
  if (it != memo->restIds.end()) return it->second;
  if (memo->restIds.size() >= kMaxRestIds) return base + static_cast<unsigned long long>(count);
  unsigned long long id = kSharedRestTag | memo->restIds.size();
  memo->restIds.emplace(what, id);
  return id;
}

// An RxRest node on the stack: the remaining mandatory repetitions of rep
// (count of them) and its optional part (extra repetitions, -1 unbounded),
// then cont. It borrows rep, cont and the context's list of records and
// gives them back when destroyed.
class RestNode {
public:
  RestNode(RegexMemo* memo, RegexNode* rep, RegexNode* cont, int count, int extra,
           unsigned long long base, const RepContext& ctx)
      : node_(RxRest) {
    node_.left = rep;
    node_.right = cont;
    node_.count = count;
    node_.maxCount = static_cast<short>(extra);
    node_.restBase = base;
    node_.key = restId(memo, rep, count, cont, base);
    node_.tracked = const_cast<RegexNode**>(ctx.tracked);
    node_.trackedCount = ctx.trackedCount;
    for (int i = 0; i < ctx.readCount; ++i) node_.reads[i] = ctx.reads[i];
    node_.readCount = ctx.readCount;
    if ((rep->marks | (cont ? cont->marks : 0)) & RxMarkBackRef) node_.marks |= RxMarkBackRef;
    node_.consults = node_.memoizable = true;
  }
  // The same rest with one mandatory repetition less.
  RestNode(RegexMemo* memo, const RegexNode& more) : node_(RxRest) {
    node_.left = more.left;
    node_.right = more.right;
    node_.count = more.count - 1;
    node_.maxCount = more.maxCount;
    node_.restBase = more.restBase;
    node_.key = restId(memo, more.left, node_.count, more.right, more.restBase);
    node_.tracked = more.tracked;
    node_.trackedCount = more.trackedCount;
    for (int i = 0; i < more.readCount; ++i) node_.reads[i] = more.reads[i];
    node_.readCount = more.readCount;
    node_.marks = more.marks;
    node_.consults = node_.memoizable = true;
  }
  ~RestNode() {
    node_.left = node_.right = nullptr;
    node_.tracked = nullptr;
  }
  RestNode(const RestNode&) = delete;
  RestNode& operator=(const RestNode&) = delete;
  RegexNode* get() { return &node_; }

private:
  RegexNode node_;
};

}  // namespace

void KivRegex::freeMemo(RegexMemo* m) { delete m; }

// Null when there is no memory for it: the search goes on without a cache.
RegexMemo* KivRegex::newMemo(int setBits) {
  try {
    return new RegexMemo(setBits);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---- One node -----------------------------------------------------------

// Once a search has done enough work without the cache: the cache is
// turned on (made or enlarged first when needed). Out of line, so that the
// frame of match_node, which every step enters, stays small.
VKB_REGEX_NOINLINE void KivRegex::startCaching(KivRegexMatchingState& st) const {
  if (!st.memoFrom) st.memoFrom = kMemoBaseSteps + kMemoStepsPerByte * (st.end - st.first);
  if (st.steps > st.memoFrom) {
    int bits = RegexMemo::setBitsFor(st.end - st.first);
    if (memo_ && memo_->setBits < bits) {  // too small for this text: a larger one
      freeMemo(memo_);
      memo_ = nullptr;
    }
    if (!memo_) memo_ = newMemo(bits);
    st.memoOn = memo_ != nullptr;
    if (memo_) memo_->place(st.end - st.first, st.generation);
  }
}

int KivRegex::match_node(KivRegexMatchingState& st, RegexNode* n, const char* p, int& error,
                         RegexNode* cont) const {
  if (++st.steps > kMemoBaseSteps && !st.memoOn && (!st.memoFrom || st.steps > st.memoFrom))
    startCaching(st);
  if (!st.memoOn || cont || !n->memoizable) return matchBody(st, n, p, error, cont, nullptr);
  return cachedMatch(st, n, p, error);
}

// match_node of a node whose result may be cached, without continuation:
// out of line, so that the frames of the recursion through match_node stay
// small when nothing is cached.
VKB_REGEX_NOINLINE int KivRegex::cachedMatch(KivRegexMatchingState& st, RegexNode* n,
                                             const char* p, int& error) const {
  long window = kMemoWindow + kMemoWindowPerByte * (st.end - st.first);
  if (++st.memoLookups >= window) {
    if (st.memoHits < window / 16) {  // results are not reused: pause
      st.memoOn = false;
      st.memoFrom = st.steps + kMemoBaseSteps + kMemoStepsPerByte * (st.end - st.first);
    }
    st.memoLookups = st.memoHits = 0;
  }
  Capture reads[RegexNode::kReads];
  readCaptures(st, groups_, n->reads, n->readCount, reads);
  unsigned long long key = cacheKey(st, p);
  RegexMemo::Slot* slot = nullptr;
  unsigned int print = 0;
  RegexMemo::Slot* hit =
      memo_->find(key, n->key, 0, reads, n->readCount, st.first, slot, print);
  if (hit && memo_->keptIntact(*hit)) {
    ++st.memoHits;
    if (hit->value[1] >= 0) setRecord(n, p, hit->value[1]);
    restoreRecords(st, *memo_, n->tracked, n->trackedCount, *hit);
    return hit->value[0];
  }
  if (hit) slot = hit;  // its records are gone from the arena
  size_t before = snapshotWrites(*memo_, n->tracked, n->trackedCount);
  int recorded = -1;
  int result = matchBody(st, n, p, error, nullptr, &recorded);
  // The victim slot may have been filled by a nested match meanwhile: ours wins.
  RegexMemo::Slot e;
  e.key = key;
  e.print = print;
  e.id = n->key;
  e.cont = 0;
  e.value[0] = result;
  e.value[1] = recorded;
  keepRecords(st, *memo_, n->tracked, n->trackedCount, memo_->writes.data() + before, e);
  memo_->writes.truncate(before);
  memo_->fill(slot, e, reads, n->readCount);
  return result;
}

// Steps 1 to 6 of matching node n at p: look-behind, before-marks, the kind,
// look-ahead, after-marks. recorded (when not null) receives the length the
// node recorded.
int KivRegex::matchBody(KivRegexMatchingState& st, RegexNode* n, const char* p, int& error,
                        RegexNode* cont, int* recorded) const {
  int behind = 0;
  bool around = n->aroundChecks;  // else none of the look-arounds and marks below
  if (around && n->lookBehind && !n->inLookBehind) {
    // Matched forwards from p; its continuation is this node's own body.
    RegexNode* lb = n->lookBehind;
    n->inLookBehind = true;
    int l = match_node(st, lb, p, error, n);
    n->inLookBehind = false;
    if (lb->marks & RxMarkNegative) {
      if (l >= 0) return -1;
      behind = lb->minLength;
      if (behind > remaining(st, p)) return -1;
    } else {
      if (l < 0) return -1;
      behind = l;
    }
    setRecord(lb, p, behind);
    p += behind;
  }
  if (around && (n->marks & kBeforeMarks) && !beforeMarksHold(st, n->marks, p)) return -1;

  const char* end = st.end;
  // The continuation of the operands.
  RegexNode* next = around && n->lookAhead ? n->lookAhead : cont;
  int len = 0;
  bool record = true;
  switch (n->kind) {
    case RxString:
    case RxStringNoCase:
      if (p == end) {
        if (n->count) return -1;
        record = false;
      } else if (n->count == 0) {
        if (n->kind == RxString && (n->marks & RxMarkLineStart) && p != st.first) len = 1;
      } else {
        if (!literalAt(st, p, n->bytes, n->count, n->kind == RxStringNoCase)) return -1;
        len = n->count;
      }
      break;
    case RxSet:
      if (p == end || !n->set.has(static_cast<unsigned char>(*p))) return -1;
      len = 1;
      break;
    case RxAnyButNewline:
      if (p == end || *p == '\r' || *p == '\n') return -1;
      len = 1;
      break;
    case RxAnyChar:
      if (p == end) return -1;
      len = 1;
      break;
    case RxLiteral:
      if (!literalAt(st, p, n->literal.data(), n->literal.length(), false)) return -1;
      len = n->literal.length();
      break;
    case RxBackRef:
    case RxBackRefNoCase: {
      record = false;
      if (n->group > groups_.size()) {
        error = RegexBadBackref;
        return -1;
      }
      const RegexNode* g = groups_[n->group - 1];
      if (!g->lastStart || g->lastLength < 0) return -1;
      if (!literalAt(st, p, g->lastStart, g->lastLength, n->kind == RxBackRefNoCase)) return -1;
      len = g->lastLength;
      break;
    }
    case RxSequence: {
      RegexNode* r = n->right;
      setRecord(r, r->lastStart, -1);
      int a = match_node(st, n->left, p, error, r);
      if (a < 0) return -1;
      int b;
      // The right operand, already matched at p + a as the left operand's
      // continuation, is not matched again. A record left at another
      // position (a test that failed after recording, say) is not taken:
      // its length could run past the end of the range.
      if (!cont && !(r->marks & RxMarkBackRef) && a > 0 && r->lastLength > 0 &&
          r->lastStart == p + a) {
        b = r->lastLength;
      } else {
        b = match_node(st, r, p + a, error, next);
        if (b < 0) return -1;
      }
      len = a + b;
      break;
    }
    case RxAlternative: {
      bool skipLeft =
          n->leftByFirstByte && (p == end || !n->set.has(static_cast<unsigned char>(*p)));
      int a = skipLeft ? -1 : match_node(st, n->left, p, error, nullptr);
      if (a >= 0 && anchorsHold(st, n->left, p, a) &&
          (!cont || match_node(st, cont, p + a, error, nullptr) >= 0)) {
        len = a;
      } else {
        int b = match_node(st, n->right, p, error, next);
        if (b < 0 || !anchorsHold(st, n->right, p, b)) return -1;
        len = b;
      }
      break;
    }
    case RxStar:
    case RxOptional:
      if (p != end) {
        len = match_up_to(st, n, p, n->kind == RxStar ? -1 : 1, error, next, 0);
        if (len < 0) return -1;
      }
      break;
    case RxPlus:
      len = match_up_to(st, n, p, -1, error, next, 1);
      if (len < 0) return -1;
      break;
    case RxRest:
      record = false;
      len = matchRest(st, n, p, error);
      if (len < 0) return -1;
      break;
    case RxRepeat: {
      int mn = n->minCount, mx = n->maxCount;
      if (p == end && mn > 0) return -1;
      if (mx == 0 && mn == 0) break;
      int extra = mx - mn;
      len = match_up_to(st, n, p, extra < 0 ? 0 : extra, error, next, mn < 0 ? 0 : mn);
      if (len < 0) return -1;
      break;
    }
  }
  if (record) {
    setRecord(n, p, len);
    if (recorded) *recorded = len;
  }
  if (!around) return len;
  if (n->lookAhead) {
    int la = match_node(st, n->lookAhead, p + len, error, cont);
    bool negative = n->lookAhead->marks & RxMarkNegative;
    if (negative ? la >= 0 : la < 0) return -1;
  }
  if ((n->marks & kAfterMarks) && !afterMarksHold(st, n->marks, p + len)) return -1;
  return behind + len;
}

// ---- Repetition ---------------------------------------------------------

namespace {

// The choice of a loop over a run of its boundaries. A greedy loop takes
// the first one whose continuation reaches the end of the range (the loop
// stops there), else the one whose continuation ends furthest to the right,
// the later one on ties; a lazy loop, or one whose continuation looks ahead,
// takes the first one where the continuation matches.
struct Fold {
  const char* endAt = nullptr;
  const char* best = nullptr;
  int bestC = -1;
  const char* first = nullptr;

  // A boundary after the others.
  VKB_REGEX_INLINE void add(const char* end, const char* b, int c) {
    if (c < 0 || endAt) return;
    if (!first) first = b;
    if (b + c == end)
      endAt = b;
    else if (!best || b + c >= best + bestC)
      best = b, bestC = c;
  }
  // A boundary before the others.
  VKB_REGEX_INLINE void prepend(const char* end, const char* b, int c) {
    if (c < 0) return;
    first = b;
    if (b + c == end)
      endAt = b;
    else if (!best || b + c > best + bestC)
      best = b, bestC = c;
  }
};

// Values of a loop summary's slot; a loop that takes the first match keeps
// it in kEndAt.
enum { kStop, kEndAt, kBest, kBestC, kFinalC, kLoopValues };

// The values of a loop summary found.
struct LoopHit {
  int value[kLoopValues];
};

// The boundaries of one unbounded repetition loop, and the summaries stored
// from them when it ends: from a boundary on, where the loop stops, the
// fold of the boundaries after it and the continuation's final test. A later loop of the same repetition and continuation that reaches
// a summarised boundary with the same captures read takes the rest from
// the summary, so the loops from neighbouring start positions, which
// mostly join after a repetition or two, cost one loop between them.
class LoopLog {
public:
  LoopLog(KivRegexMatchingState& st, RegexMemo* memo, const GVector<RegexNode*>& groups,
          RegexNode* rep, RegexNode* cont, bool wanted, bool firstMatch)
      : st_(st), memo_(memo), groups_(groups), firstMatch_(firstMatch) {
    mode_ = wanted && memo && takeContext(rep, cont) ? kLogging : kOff;
    if (!mode_) return;
    id_ = kSummaryTag | rep->key;
    base_ = memo->boundaries.size();
    writesBase_ = memo->writes.size();
  }
  ~LoopLog() {
    if (!mode_) return;
    memo_->boundaries.truncate(base_);
    memo_->writes.truncate(writesBase_);
    memo_->tracked.truncate(trackedAt_);
  }
  LoopLog(const LoopLog&) = delete;
  LoopLog& operator=(const LoopLog&) = delete;

  // The summary from boundary b (its values in hit), its records restored;
  // false when none. Most boundaries have no summary to look up: they are
  // told apart in line, without a call.
  VKB_REGEX_INLINE bool lookup(const char* b, LoopHit& hit) {
    if (mode_ != kLogging || (!sampled(b) && memo_->boundaries.size() > base_)) return false;
    return findSummary(b, hit);
  }
  // A boundary, before the continuation is tested there; terminal for the
  // test after an empty repetition, which ends the loop. Its record is
  // written in place on the memo's stack; the snapshot of write counts and
  // the captures read are taken only where finish stores a summary.
  VKB_REGEX_INLINE void mark(const char* b, bool terminal) {
    if (!mode_) return;
    if (mode_ == kCapped ||
        memo_->boundaries.size() - base_ >= static_cast<size_t>(kMaxBoundaries)) {
      mode_ = kCapped;
      pending_ = b;
      return;
    }
    bool summary = !terminal && (memo_->boundaries.size() == base_ || sampled(b));
    size_t writesAt = summary ? snapshotWrites(*memo_, list(), trackedCount_) : 0;
    RegexMemo::Boundary& B = *memo_->boundaries.grab(1);
    B.offset = int(b - st_.first);
    B.c = -1;
    B.terminal = terminal;
    B.summary = summary;
    B.writesAt = writesAt;
    if (summary) readCaptures(st_, groups_, reads_, readCount_, B.reads);
  }
  // The continuation's length at the last boundary.
  VKB_REGEX_INLINE void setC(int c) {
    if (!mode_) return;
    if (mode_ == kCapped)
      overflow_.add(st_.end, pending_, c);
    else
      memo_->boundaries.back().c = c;
  }
  // Stores the summaries; tail is the fold of a summary that ended the loop.
  void finish(const char* stop, int finalC, const Fold* tail) {
    if (!mode_) return;
    RegexStack<RegexMemo::Boundary>& bs = memo_->boundaries;
    Fold f = tail ? *tail : mode_ == kCapped ? overflow_ : Fold();
    auto offset = [this](const char* q) { return q ? int(q - st_.first) : -1; };
    RegexMemo::Slot e;  // every field set for each summary (one frame slot for all)
    for (size_t k = bs.size(); k-- > base_;) {
      const RegexMemo::Boundary& B = bs[k];
      f.prepend(st_.end, st_.first + B.offset, B.c);
      if (!B.summary) continue;
      e.key = cacheKey(st_, st_.first + B.offset);
      e.id = id_;
      e.cont = contKey_;
      e.value[kStop] = offset(stop);
      e.value[kEndAt] = offset(firstMatch_ ? f.first : f.endAt);
      e.value[kBest] = offset(f.best);
      e.value[kBestC] = f.bestC;
      e.value[kFinalC] = finalC;
      keepRecords(st_, *memo_, list(), trackedCount_, memo_->writes.data() + B.writesAt, e);
      RegexMemo::Slot* victim = nullptr;
      RegexMemo::Slot* same = memo_->find(e.key, e.id, e.cont, B.reads, readCount_, st_.first,
                                          victim, e.print);
      memo_->fill(same ? same : victim, e, B.reads, readCount_);
    }
  }

private:
  VKB_REGEX_NOINLINE bool findSummary(const char* b, LoopHit& hit) {
    Capture reads[RegexNode::kReads];
    readCaptures(st_, groups_, reads_, readCount_, reads);
    RegexMemo::Slot* victim = nullptr;
    unsigned int print = 0;
    ++st_.memoLookups;
    const RegexMemo::Slot* s = memo_->find(cacheKey(st_, b), id_, contKey_, reads, readCount_,
                                           st_.first, victim, print);
    if (!s || !memo_->keptIntact(*s)) return false;
    ++st_.memoHits;
    for (int i = 0; i < kLoopValues; ++i) hit.value[i] = s->value[i];
    restoreRecords(st_, *memo_, list(), trackedCount_, *s);
    return true;
  }

  // Summaries are kept at a loop's first boundary, where the same loop is
  // often started again, and at one position in 8 beyond, picked by a hash
  // of the position so that loops from any start agree on them: a loop that
  // joins another's boundaries meets a summary a few repetitions later, and
  // a run of one-byte repetitions costs a lookup and a summary per 8 bytes.
  VKB_REGEX_INLINE bool sampled(const char* b) const {
    unsigned int x = static_cast<unsigned int>(b - st_.first) * 0x9E3779B1u;
    return (x >> 29) == 0;  // one in 8
  }

  // The context's records, kept in the memo's list while the loop runs.
  bool takeContext(RegexNode* rep, RegexNode* cont) {
    RepContext ctx;
    if (!makeContext(rep, cont, ctx)) return false;
    trackedAt_ = memo_->tracked.size();
    RegexNode** to = memo_->tracked.grab(static_cast<size_t>(ctx.trackedCount));
    for (int i = 0; i < ctx.trackedCount; ++i) to[i] = ctx.tracked[i];
    trackedCount_ = ctx.trackedCount;
    readCount_ = ctx.readCount;
    for (int i = 0; i < readCount_; ++i) reads_[i] = ctx.reads[i];
    contKey_ = ctx.contKey;
    return true;
  }
  VKB_REGEX_INLINE RegexNode* const* list() const { return memo_->tracked.data() + trackedAt_; }

  KivRegexMatchingState& st_;
  RegexMemo* memo_;
  const GVector<RegexNode*>& groups_;
  bool firstMatch_;
  // Off (no summaries), logging, or capped: too many boundaries, the rest
  // only folded. One byte tested for all three.
  enum : unsigned char { kOff, kLogging, kCapped };
  unsigned char mode_ = kOff;
  // Set as logging starts (pending_ as the cap is reached) and read only
  // while it goes on: a loop without a log does not clear them.
  size_t trackedAt_;
  int trackedCount_;
  unsigned char reads_[RegexNode::kReads];
  int readCount_;
  unsigned long long contKey_;
  unsigned long long id_;
  size_t base_;
  size_t writesBase_;
  const char* pending_;
  Fold overflow_;  // the boundaries after the cap
};

}  // namespace

// In line: called at every boundary of a repetition loop.
VKB_REGEX_INLINE int KivRegex::testContinuation(KivRegexMatchingState& st, RegexNode* c,
                                                const char* p, int& error) const {
  if (c->marks & RxMarkCanBeEmpty) return 0;
  return match_node(st, c, p, error, nullptr);
}

// The repetition step: minimum repetitions of the operand, then up to count
// more (-1 unbounded), the count chosen by where the continuation matches.
// In line: its parts are out of line.
VKB_REGEX_INLINE int KivRegex::match_up_to(KivRegexMatchingState& st, RegexNode* rep,
                                           const char* p, int count, int& error,
                                           RegexNode* cont, int minimum) const {
  if (p == st.end) return minimum == 0 && count != 0 ? 0 : -1;
  int len = 0;
  if (minimum > 0) {
    len = mandatoryPart(st, rep, p, count, error, cont, minimum);
    if (len < 0) return -1;
  }
  return optionalPart(st, rep, p, len, count, error, cont);
}

// The minimum repetitions, one after another. An operand whose match
// depends on its continuation gets the rest of the repetition as its one:
// the remaining mandatory repetitions, the optional part and what follows,
// so that {n} chooses as n copies of the operand written in a row would.
// That holds for the last rep->restChain of them (each opens a level of
// recursion, see the compiler) when the repetition's records fit the cache
// (the rest is cached by position, which keeps the work polynomial); the
// others are matched on their own, and an empty one ends them.
VKB_REGEX_NOINLINE int KivRegex::mandatoryPart(KivRegexMatchingState& st, RegexNode* rep,
                                               const char* p, int count, int& error,
                                               RegexNode* cont, int minimum) const {
  RegexNode* e = rep->left;
  if (isByteLeaf(e)) {
    const char* run = leafRunEnd(st, e, p);
    bool enough = run - p >= minimum;
    const char* last = enough ? p + minimum - 1 : run - 1;
    if (last >= p) setRecord(e, last, 1);
    return enough ? minimum : -1;
  }
  RepContext ctx;
  int chain = rep->restChain < minimum ? rep->restChain : minimum;
  bool rest = chain > 0 && makeContext(rep, cont, ctx);
  int plain = rest ? minimum - chain : minimum;
  int len = 0;
  for (int i = 0; i < plain; ++i) {
    int l = match_node(st, e, p + len, error, nullptr);
    if (l < 0) return -1;
    len += l;
    if (l == 0) return len;
  }
  if (!rest) return len;
  unsigned long long base = kRestTag | (++st.restSerial << 8);
  for (int i = plain; i < minimum; ++i) {
    int after = minimum - 1 - i;  // mandatory repetitions after this one
    RestNode r(memo_, rep, cont, after, count, base, ctx);
    RegexNode* c = after == 0 && count == 0 ? cont : r.get();
    int l = match_node(st, e, p + len, error, c);
    if (l < 0) return -1;
    len += l;
  }
  return len;
}

// An RxRest node at p: its mandatory repetitions chosen as above, then the
// optional part with the continuation, then the continuation itself.
VKB_REGEX_NOINLINE int KivRegex::matchRest(KivRegexMatchingState& st, RegexNode* rest,
                                           const char* p, int& error) const {
  RegexNode* rep = rest->left;
  RegexNode* cont = rest->right;
  int extra = rest->maxCount;
  if (rest->count == 0) {
    int e = match_up_to(st, rep, p, extra, error, cont, 0);
    if (e < 0 || !cont) return e;
    int c = match_node(st, cont, p + e, error, nullptr);
    return c < 0 ? -1 : e + c;
  }
  RestNode fewer(memo_, *rest);
  RegexNode* next = rest->count == 1 && extra == 0 ? cont : fewer.get();
  int a = match_node(st, rep->left, p, error, next);
  if (a < 0 || !next) return a;
  int b = match_node(st, next, p + a, error, nullptr);
  return b < 0 ? -1 : a + b;
}

// A lazy unbounded repetition of the one-byte leaf e (len bytes of mandatory
// repetitions from p) before a continuation that starts with a literal: the
// continuation is tested only where its literal stands in the run of e's
// bytes. Elsewhere its test would fail at the literal, having cleared only
// the record of the part after it, which is cleared here once instead.
VKB_REGEX_NOINLINE int KivRegex::lazyRunToSequence(KivRegexMatchingState& st, RegexNode* e,
                                                   const char* p, int len, RegexNode* cont,
                                                   int& error) const {
  RegexNode* lit = cont->left;
  RegexNode* after = cont->right;
  setRecord(after, after->lastStart, -1);
  const char* q = p + len;
  for (const char* at = q;;) {
    const char* stop = nullptr;
    const char* y = literalInRun(st, e, at, lit, stop);
    if (!y) {
      if (stop > q) setRecord(e, stop - 1, 1);
      return -1;
    }
    if (y > q) setRecord(e, y - 1, 1);
    if (match_node(st, cont, y, error, nullptr) >= 0) return int(y - p);
    if (y == st.end || !byteLeafMatches(e, *y)) return -1;
    at = y + 1;
  }
}

// Up to count repetitions after the mandatory ones (which took len bytes).
VKB_REGEX_NOINLINE int KivRegex::optionalPart(KivRegexMatchingState& st, RegexNode* rep,
                                              const char* p, int len, int count, int& error,
                                              RegexNode* cont) const {
  if (count == 0) return len;
  RegexNode* e = rep->left;
  const char* end = st.end;
  bool leaf = isByteLeaf(e);
  // One more repetition at q (a leaf's record is that of its last match).
  auto operand = [&](const char* q, RegexNode* c) -> int {
    if (!leaf) return match_node(st, e, q, error, c);
    if (q == end || !byteLeafMatches(e, *q)) return -1;
    setRecord(e, q, 1);
    return 1;
  };
  if (!cont && leaf) {
    // Nothing follows: as many as match, lazy or not.
    const char* q = p + len;
    const char* stop = count < 0 || count >= end - q ? end : q + count;
    const char* r = q < stop ? leafRunEnd(st, e, q) : q;
    if (r > stop) r = stop;
    if (r > q) setRecord(e, r - 1, 1);
    return int(r - p);
  }
  bool lazy = !rep->greedy;
  bool contAhead = cont && cont->lookAhead;
  // A lazy loop, or one whose continuation looks ahead, ends at the first
  // count after which the continuation matches.
  bool firstMatch = lazy || contAhead;
  if (lazy && leaf && count < 0 && isPlainLiteral(cont))
    return lazyRunToLiteral(st, e, p, len, cont);
  if (lazy && leaf && count < 0 && startsWithLiteral(cont))
    return lazyRunToSequence(st, e, p, len, cont, error);
  LoopLog log(st, memo_, groups_, rep, cont, count < 0 && st.memoOn, firstMatch);
  LoopHit hit;
  if (!cont) {
    // Nothing follows: as many as match, lazy or not.
    for (int i = 0; count < 0 || i < count; ++i) {
      if (log.lookup(p + len, hit)) {
        len = int(st.first + hit.value[kStop] - p);
        break;
      }
      log.mark(p + len, false);
      int l = match_node(st, e, p + len, error, nullptr);
      if (l < 0) break;
      len += l;
      if (l == 0) break;
    }
    log.finish(p + len, -1, nullptr);
    return len;
  }
  bool contEmpty = cont->marks & RxMarkCanBeEmpty;
  const char* best = nullptr;  // end of the continuation's match after the best count
  int g = 0;                   // that continuation match's length
  bool summarised = log.lookup(p + len, hit);
  int c = -1;
  if (!summarised) {
    log.mark(p + len, false);
    c = testContinuation(st, cont, p + len, error);
    log.setC(c);
    if (c >= 0) {
      if (firstMatch) {
        log.finish(p + len, c, nullptr);
        return len;
      }
      best = p + len + c;
      g = c;
    }
  }
  bool operandFailed = false;
  for (int i = 1; !summarised; ++i) {
    if (best == end) break;
    if (count >= 0 && i > count) break;
    // With the continuation, and failing that without it (a leaf ignores it).
    int l = operand(p + len, contEmpty ? nullptr : cont);
    if (l < 0 && !contEmpty && !leaf) l = match_node(st, e, p + len, error, nullptr);
    if (l < 0) {
      operandFailed = true;
      break;
    }
    len += l;
    if (l > 0 && log.lookup(p + len, hit)) {
      summarised = true;
      break;
    }
    log.mark(p + len, l == 0);
    c = testContinuation(st, cont, p + len, error);
    log.setC(c);
    if (c >= 0 && (!best || p + len + c >= best)) {
      if (firstMatch) {
        log.finish(p + len, c, nullptr);
        return len;
      }
      best = p + len + c;
      g = c;
    }
    if (l == 0) break;
  }
  Fold tail;
  if (summarised) {
    // The rest of the loop as it went before from this boundary.
    int at = hit.value[kEndAt];
    if (firstMatch && at >= 0) {
      tail.first = st.first + at;
      log.finish(st.first + hit.value[kStop], hit.value[kFinalC], &tail);
      return int(tail.first - p);
    }
    len = int(st.first + hit.value[kStop] - p);
    tail.endAt = at < 0 ? nullptr : st.first + at;
    tail.best = hit.value[kBest] < 0 ? nullptr : st.first + hit.value[kBest];
    tail.bestC = hit.value[kBestC];
    if (firstMatch) {
      tail.first = tail.endAt;
      tail.endAt = nullptr;
    } else if (tail.endAt) {
      best = end;
      g = int(end - tail.endAt);
    } else if (tail.best && (!best || tail.best + tail.bestC >= best)) {
      best = tail.best + tail.bestC;
      g = tail.bestC;
    }
    c = hit.value[kFinalC];
  } else if ((operandFailed && !leaf) || (cont->marks & RxMarkBackRef)) {
    // The continuation once more at the final count. When nothing has been
    // matched since its last test there, that test's result stands.
    c = testContinuation(st, cont, p + len, error);
  }
  if (c >= 0 && c >= g) {
    best = p + len + c;
    g = c;
  }
  log.finish(p + len, c, summarised ? &tail : nullptr);
  if (!best) return -1;
  return int(best - g - p);
}

// ---- Search -------------------------------------------------------------

// The next position from q where a match may start (end when none).
const char* KivRegex::nextCandidate(const char* q, const char* end) const {
  switch (accel_) {
    case AccelByte:
    case AccelSet:
      return startBytes_.find(q, end);
    case AccelPrefix:
      return startLiteral_.find(q, end);
    case AccelEnd:
      return end;
    default:
      return q;
  }
}

// The match of a root of known shape at a candidate position before the end:
// the records it leaves are those the tree's match leaves.
int KivRegex::matchShape(KivRegexMatchingState& st, const char* q) const {
  if (shape_ == ShapeLiteral) {
    int n = root_->kind == RxString ? root_->count : root_->literal.length();
    setRecord(root_, q, n);
    return n;
  }
  if (shape_ == ShapeBranches) return matchBranches(st, q);
  if (shape_ == ShapeSpan) return matchSpan(st, q);
  RegexNode* e = root_->left;
  const char* r = leafRunEnd(st, e, q);
  setRecord(e, r - 1, 1);
  setRecord(root_, q, int(r - q));
  return int(r - q);
}

// The first branch of a root alternation of literals that matches at q. The
// alternatives down to that branch record the match, as the tree's would.
// Only the branches starting with q's byte are compared, in their order;
// up to eight bytes as one word when eight bytes of text remain.
int KivRegex::matchBranches(KivRegexMatchingState& st, const char* q) const {
  const long room = st.end - q;
  unsigned long long text = 0;
  if (room >= 8) std::memcpy(&text, q, 8);
  for (int i = branchByFirst_[static_cast<unsigned char>(*q)]; i != kNoBranch;
       i = nextSameFirst_[i]) {
    RegexNode* b = branches_[i];
    int n = b->count;
    if (n > room) continue;
    if (room >= 8 && n <= 8 ? ((text ^ branchWord_[i]) & branchMask_[i]) != 0
                            : !regexSameBytes(q, b->bytes, n))
      continue;
    RegexNode* a = root_;
    for (int j = 0; j < i && a->kind == RxAlternative; ++j) {
      setRecord(a, q, n);
      a = a->right;
    }
    if (a->kind == RxAlternative) setRecord(a, q, n);
    setRecord(b, q, n);
    return n;
  }
  return -1;
}

// The root sequence of a literal, a lazy run and a literal at q, where the
// first literal stands: the records are those the tree's sequences leave,
// each clearing its right operand's record first.
inline int KivRegex::matchSpan(KivRegexMatchingState& st, const char* q) const {
  RegexNode* open = root_->left;
  RegexNode* rest = root_->right;
  RegexNode* star = rest->left;
  RegexNode* close = rest->right;
  setRecord(rest, rest->lastStart, -1);
  setRecord(open, q, open->count);
  setRecord(close, close->lastStart, -1);
  const char* p = q + open->count;
  if (p == st.end) {  // an empty repetition, and the closing literal fails
    setRecord(star, p, 0);
    return -1;
  }
  int span = lazyRunToLiteral(st, star->left, p, 0, close);
  if (span < 0) return -1;
  setRecord(star, p, span);
  setRecord(rest, p, span + close->count);
  int n = open->count + span + close->count;
  setRecord(root_, q, n);
  return n;
}

// A search keeps its cached results and captures for every search made with
// the same state record; a fresh record starts with no group matched.
namespace {

// After 2^32 searches (32 bits of generation in the cache keys): every
// cached result is forgotten.
VKB_REGEX_NOINLINE void forgetResults(RegexMemo* memo) {
  if (!memo) return;
  for (size_t i = 0; i < memo->sets; ++i)
    for (unsigned long long& k : memo->table[i].key) k = 0;
  memo->placedFor = 0;
}

}  // namespace

inline void KivRegex::beginSearch(KivRegexMatchingState& st) const {
  if (st.generation) return;
  if (++generation_ == 0) {
    generation_ = 1;
    forgetResults(memo_);
  }
  st.generation = generation_;
  st.serial = ++serial_;
  for (int i = 0; i < groups_.size(); ++i) {
    groups_[i]->lastStart = nullptr;
    groups_[i]->lastLength = -1;
  }
}

// The search of a root of known shape: candidates only, each matched
// directly; none matches at the end of the range. The needed byte is not
// looked up: a literal's or a run's first candidate is its match, and the
// other shapes hold no group whose capture a futile attempt could change.
// One loop for each shape and finder, so a candidate costs one call.
const char* KivRegex::searchShape(KivRegexMatchingState& st, const char* from,
                                  int& length) const {
  const char* end = st.end;
  auto scan = [&](const auto& finder, auto matchAt) -> const char* {
    for (const char* q = finder.find(from, end); q < end; q = finder.find(q + 1, end)) {
      int l = matchAt(q);
      if (l > 0) {
        length = l;
        return q;
      }
    }
    return nullptr;
  };
  bool byBytes = accel_ == AccelByte || accel_ == AccelSet;
  switch (shape_) {
    case ShapeBranches:  // always found by their first bytes
      return scan(startBytes_, [&](const char* q) { return matchBranches(st, q); });
    case ShapeSpan:
      if (accel_ == AccelPrefix)
        return scan(startLiteral_, [&](const char* q) { return matchSpan(st, q); });
      break;
    case ShapeLiteral:
      if (accel_ == AccelPrefix)
        return scan(startLiteral_, [&](const char* q) { return matchShape(st, q); });
      break;
    default:
      break;
  }
  if (byBytes) return scan(startBytes_, [&](const char* q) { return matchShape(st, q); });
  for (const char* q = nextCandidate(from, end); q < end; q = nextCandidate(q + 1, end)) {
    int l = matchShape(st, q);
    if (l > 0) {
      length = l;
      return q;
    }
  }
  return nullptr;
}

// The first match starting in [from, st.end): its start (the whole match,
// look-behind included) and length, or null.
const char* KivRegex::search(KivRegexMatchingState& st, const char* from, int& length,
                             int& error) const {
  if (shape_ != ShapeNone) return searchShape(st, from, length);
  const char* end = st.end;
  // No start after the last byte that every match needs can match: the
  // next such byte is looked up as the start passes the one found before,
  // so a search reads the bytes up to its match once.
  const char* needed = nullptr;
  bool scanning = options_ & (SkipQuoted | CodeMode);
  bool codeMode = options_ & CodeMode;
  bool anchoredStart = root_->anchoredStart;
  bool anchoredEnd = root_->anchoredEnd;
  for (const char* q = from; q <= end; ++q) {
    if (scanning) {
      if (q < end) scanPosition(st, q, codeMode);
      if (st.inQuotes || (codeMode && st.inBlockComment)) {
        if (anchoredStart) return nullptr;
        continue;
      }
    } else if (accel_ != AccelNone && q < end) {
      q = nextCandidate(q, end);
    }
    if (requiredByte_ >= 0 && (!needed || needed < q)) {
      const void* next = std::memchr(q, requiredByte_, static_cast<size_t>(end - q));
      if (!next) return nullptr;
      needed = static_cast<const char*>(next);
    }
    if (memo_ && st.memoOn) memo_->spent = cacheKey(st, q);
    int l = match_node(st, root_, q, error, nullptr);
    // An empty match counts only at the end of the range.
    if (l >= 0 && l <= end - q && (!anchoredEnd || q + l == end) && (l > 0 || q == end)) {
      length = l;
      return q;
    }
    if (anchoredStart) return nullptr;
  }
  return nullptr;
}

bool KivRegex::match_h(KivRegexMatchingState& st, const char* text, int& start, int& length,
                       int& wholeStart, int& wholeLength, int& error, int n, int group) const {
  error = RegexNoError;
  start = 0;
  wholeStart = 0;
  if (!root_) {
    length = wholeLength = 0;
    return false;
  }
  if (group > groups_.size()) {
    error = RegexBadField;
    length = wholeLength = -1;
    return false;
  }
  if (n < 0) n = static_cast<int>(std::strlen(text));
  if (!st.first || text < st.first || text + n > st.end) {
    // Not a part of the record's text: a search of its own.
    st = KivRegexMatchingState();
    st.first = text;
    st.end = text + n;
  }
  beginSearch(st);
  int l = 0;
  const char* at = search(st, text, l, error);
  if (!at) {
    length = wholeLength = -1;
    return false;
  }
  if (root_->lookBehind) {  // the look-behind's span is matched, not reported
    at += root_->lookBehind->lastLength;
    l -= root_->lookBehind->lastLength;
  }
  wholeStart = int(at - text);
  wholeLength = l;
  start = wholeStart;
  length = wholeLength;
  if (group > 0) {
    const RegexNode* g = groups_[group - 1];
    bool took = g->lastStart && g->lastLength >= 0;
    start = took ? int(g->lastStart - text) : -1;
    length = took ? g->lastLength : -1;
  }
  return true;
}

bool KivRegex::match(const char* text, int& start, int& length, int& wholeStart,
                     int& wholeLength, int& error, int n, int group) const {
  KivRegexMatchingState st;
  if (!text) {
    text = "";
    n = 0;
  }
  if (n < 0) n = static_cast<int>(std::strlen(text));
  st.first = text;
  st.end = text + n;
  if (shape_ != ShapeNone && group == 0) {
    // A root of known shape (placeless, so no look-behind to take off):
    // what match_h does for it, without its general set-up.
    beginSearch(st);
    error = RegexNoError;
    int l = 0;
    const char* at = searchShape(st, text, l);
    start = wholeStart = at ? int(at - text) : 0;
    length = wholeLength = at ? l : -1;
    return at != nullptr;
  }
  return match_h(st, text, start, length, wholeStart, wholeLength, error, n, group);
}

// ---- Replace ------------------------------------------------------------

namespace {

// Appends the template for one match; false (error 3) on a reference to a
// group the pattern lacks.
bool expandTemplate(KivString& out, const char* tpl, const GVector<RegexNode*>& groups,
                    int number) {
  for (const char* t = tpl; t && *t; ++t) {
    if (*t != '\\' || !t[1]) {
      out.append(*t);
      continue;
    }
    char c = t[1];
    if (c >= '0' && c <= '9') {
      int g = c - '0';
      if (g == 0 || g > groups.size()) return false;
      const RegexNode* node = groups[g - 1];
      if (node->lastStart && node->lastLength > 0) out.quickAdd(node->lastStart, node->lastLength);
      ++t;
    } else if (c == '#') {
      char digits[16];
      int k = 0;
      for (unsigned int v = static_cast<unsigned int>(number); k == 0 || v; v /= 10)
        digits[k++] = char('0' + v % 10);
      while (k) out.append(digits[--k]);
      ++t;
    } else if (c == '\\') {
      out.append('\\');
      ++t;
    } else {
      out.append('\\');  // kept; the next byte is read normally
    }
  }
  return true;
}

}  // namespace

KivString KivRegex::replace(const KivString& text, const char* replacement, int& error,
                            bool global, int group, int* count) const {
  error = RegexNoError;
  if (count) *count = 0;
  if (!root_) return text;
  const char* first = text.data();
  int len = text.length();
  KivRegexMatchingState st;
  st.first = first;
  st.end = first + len;
  KivString out("");
  int pos = 0, made = 0;
  bool any = false;
  for (;;) {
    int s, l, ws, wl, err;
    bool found = match_h(st, first + pos, s, l, ws, wl, err, len - pos, group);
    if (err) error = err;
    if (!found) break;
    any = true;
    const char* wholeBegin = first + pos + ws;
    const char* wholeEnd = wholeBegin + wl;
    const char* spanBegin = first + pos + s;
    // A group that took no part, or whose capture lies outside the match,
    // leaves the match as it is.
    bool usable = l >= 0 && spanBegin >= wholeBegin && spanBegin + l <= wholeEnd;
    if (usable) {
      KivString piece("");
      if (!expandTemplate(piece, replacement, groups_, made + 1)) {
        error = RegexBadBackref;
        if (count) *count = made;
        return out;
      }
      out.quickAdd(first + pos, int(spanBegin - (first + pos)));
      out += piece;
      out.quickAdd(spanBegin + l, int(wholeEnd - (spanBegin + l)));
      ++made;
    } else {
      out.quickAdd(first + pos, int(wholeEnd - (first + pos)));
    }
    int next = int(wholeEnd - first);
    bool nonEmpty = usable ? l > 0 : wl > 0;
    if (!global || !nonEmpty || root_->anchoredStart || next <= pos) {
      pos = next;
      break;
    }
    pos = next;
  }
  if (count) *count = made;
  if (!any) return text;
  out.quickAdd(first + pos, len - pos);
  return out;
}

// ---- C-string checks ----------------------------------------------------

bool check_match(const char* text, const char* pattern, int options) {
  KivRegex r(KivString(pattern ? pattern : ""));
  if (r.compile(options)) return false;
  int s, l, ws, wl, e;
  return r.match(text ? text : "", s, l, ws, wl, e) && e == 0;
}

bool check_n_match(const char* text, int n, const char* pattern, int patternLength,
                   int options) {
  KivRegex r(KivString(pattern ? pattern : "", pattern ? patternLength : 0));
  if (r.compile(options)) return false;
  int s, l, ws, wl, e;
  return r.match(text ? text : "", s, l, ws, wl, e, text ? n : 0) && e == 0;
}

bool check_wildcard(const char* text, const char* wildcard) {
  KivString pattern = KivRegex::fromWildcard(wildcard, true);
  return check_match(text, pattern.c_str(), 0);
}

bool inQuotesState(bool inside, const char* from, const char* to) {
  for (const char* p = from; p < to; ++p)
    if (*p == '"' && (p == from || p[-1] != '\\')) inside = !inside;
  return inside;
}

#undef VKB_REGEX_NOINLINE
#undef VKB_REGEX_INLINE
