// KivRegex matching: one node at a position with a continuation, the
// repetition step, the search over start positions with the quote and code
// scanners, replacement by template, and the C-string checks.
#include "base/kivregex.h"

#include <cstring>  // for memchr, memrchr, memmem, memcmp, strlen
#include <new>      // for nothrow

// Results of node matches without continuation, cached by (node, position)
// once a search has done much work. A cached node has no back-reference and
// at most RegexNode::kTracked groups below it, so its result depends on the
// position alone; what its match changes that anything outside it reads is
// its own record and the captures of those groups. An entry keeps both and
// a hit restores them, so the cache never changes a result.
struct RegexMemo {
  struct Capture {
    int offset;  // from the text's first byte, -1 for none
    int length;
  };
  // key: search generation (16 bits), node id (16 bits), offset of the
  // position from the text's first byte (32 bits); 0 is an empty slot.
  struct Slot {
    unsigned long long key;
    int result;
    int recorded;          // the node's recorded length, -1 when it recorded nothing
    unsigned int touched;  // bit i: the match changed the capture of tracked group i
    Capture capture[RegexNode::kTracked];
  };
  static constexpr int kSetBits = 14;
  static constexpr int kWays = 4;  // 2^14 sets of 4 slots of 56 bytes: 3.5 MB
  Slot slots[(1 << kSetBits) * kWays];

  // The slot holding key, or null with victim set to the slot to fill.
  Slot* find(unsigned long long key, Slot*& victim) {
    unsigned long long h = key * 0x9E3779B97F4A7C15ull;
    Slot* set = slots + (h >> (64 - kSetBits)) * kWays;
    unsigned long long generation = key >> 48;
    victim = set + ((h >> 20) & (kWays - 1));
    for (int w = 0; w < kWays; ++w) {
      if (set[w].key == key) return set + w;
      if (set[w].key >> 48 != generation) victim = set + w;  // empty or from an older search
    }
    return nullptr;
  }
};

namespace {

// Work after which a search starts caching results, and the window of
// lookups after which a cache that hardly ever hits is paused for as long.
constexpr long kMemoBaseSteps = 4096;
constexpr long kMemoStepsPerByte = 16;
constexpr int kMemoWindow = 1 << 18;
constexpr int kMemoMinHitsPerWindow = kMemoWindow / 16;

constexpr unsigned int kBeforeMarks = RxMarkWordStart | RxMarkInWordBefore | RxMarkLineStart;
constexpr unsigned int kAfterMarks = RxMarkWordEnd | RxMarkInWordAfter | RxMarkLineEnd;

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool equalNoCase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

int remaining(const KivRegexMatchingState& st, const char* p) { return int(st.end - p); }

// Every change of a node's record goes through here: the cache tells from
// the count whether a match changed a group's capture.
void setRecord(RegexNode* n, const char* start, int length) {
  n->lastStart = start;
  n->lastLength = length;
  ++n->writes;
}

// Anchors of an alternative's branch matched at p with length a.
bool anchorsHold(const KivRegexMatchingState& st, const RegexNode* b, const char* p, int a) {
  if (b->anchoredStart && p != st.first) return false;
  if (b->anchoredEnd && p + a != st.end && p[a] != 0) return false;
  return true;
}

bool beforeMarksHold(const KivRegexMatchingState& st, unsigned int marks, const char* p) {
  bool atStart = p == st.first;
  if ((marks & RxMarkWordStart) && !(atStart || !isWordByte(p[-1]))) return false;
  if ((marks & RxMarkInWordBefore) && (atStart || !isWordByte(p[-1]))) return false;
  if ((marks & RxMarkLineStart) && !(atStart || p[-1] == '\r' || p[-1] == '\n')) return false;
  return true;
}

bool afterMarksHold(const KivRegexMatchingState& st, unsigned int marks, const char* p) {
  bool atEnd = p == st.end;
  if ((marks & RxMarkWordEnd) && !(atEnd || !isWordByte(*p))) return false;
  if ((marks & RxMarkInWordAfter) && (atEnd || !isWordByte(*p))) return false;
  if ((marks & RxMarkLineEnd) && !(atEnd || *p == '\r' || *p == '\n')) return false;
  return true;
}

// The bytes at p against n literal bytes, within the range.
bool literalAt(const KivRegexMatchingState& st, const char* p, const char* lit, int n,
               bool noCase) {
  if (n > remaining(st, p)) return false;
  if (noCase) return equalNoCase(p, lit, n);
  if (n == 0) return true;
  return *p == *lit && (n == 1 || std::memcmp(p + 1, lit + 1, static_cast<size_t>(n - 1)) == 0);
}

// A leaf that matches exactly one byte and ignores continuations; the
// repetition step tests it inline instead of through match_node.
bool isByteLeaf(const RegexNode* e) {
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

bool byteLeafMatches(const RegexNode* e, char c) {
  switch (e->kind) {
    case RxSet: return e->set.has(static_cast<unsigned char>(c));
    case RxAnyButNewline: return c != '\r' && c != '\n';
    case RxAnyChar: return true;
    case RxString: return c == e->bytes[0];
    default: return lowerAscii(c) == lowerAscii(e->bytes[0]);
  }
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

}  // namespace

void KivRegex::freeMemo(RegexMemo* m) { delete m; }

// ---- One node -----------------------------------------------------------

int KivRegex::match_node(KivRegexMatchingState& st, RegexNode* n, const char* p, int& error,
                         RegexNode* cont) const {
  if (++st.steps > kMemoBaseSteps && !st.memoOn) {
    if (!st.memoFrom) st.memoFrom = kMemoBaseSteps + kMemoStepsPerByte * (st.end - st.first);
    if (st.steps > st.memoFrom) {
      if (!memo_) memo_ = new (std::nothrow) RegexMemo();
      st.memoOn = memo_ != nullptr;
    }
  }
  if (!st.memoOn || cont || !n->memoizable) {
    int recorded = -1;
    return matchBody(st, n, p, error, cont, recorded);
  }
  if (++st.memoLookups == kMemoWindow) {
    if (st.memoHits < kMemoMinHitsPerWindow) {  // results are not reused: pause
      st.memoOn = false;
      st.memoFrom = st.steps + kMemoBaseSteps + kMemoStepsPerByte * (st.end - st.first);
    }
    st.memoLookups = st.memoHits = 0;
  }
  unsigned long long key = (static_cast<unsigned long long>(st.generation) << 48) |
                           (static_cast<unsigned long long>(n->id) << 32) |
                           static_cast<unsigned long long>(p - st.first);
  RegexMemo::Slot* slot = nullptr;
  if (const RegexMemo::Slot* hit = memo_->find(key, slot)) {
    ++st.memoHits;
    if (hit->recorded >= 0) setRecord(n, p, hit->recorded);
    for (int i = 0; i < n->trackedCount; ++i) {
      if (!(hit->touched & (1u << i))) continue;
      const RegexMemo::Capture& c = hit->capture[i];
      setRecord(n->tracked[i], c.offset < 0 ? nullptr : st.first + c.offset, c.length);
    }
    return hit->result;
  }
  unsigned int writesBefore[RegexNode::kTracked];
  for (int i = 0; i < n->trackedCount; ++i) writesBefore[i] = n->tracked[i]->writes;
  int recorded = -1;
  int result = matchBody(st, n, p, error, cont, recorded);
  // The victim slot may have been filled by a nested match meanwhile: ours wins.
  RegexMemo::Slot e;
  e.key = key;
  e.result = result;
  e.recorded = recorded;
  e.touched = 0;
  for (int i = 0; i < n->trackedCount; ++i) {
    const RegexNode* g = n->tracked[i];
    if (g->writes != writesBefore[i]) e.touched |= 1u << i;
    e.capture[i].offset = g->lastStart ? int(g->lastStart - st.first) : -1;
    e.capture[i].length = g->lastLength;
  }
  *slot = e;
  return result;
}

// Steps 1 to 6 of matching node n at p: look-behind, before-marks, the kind,
// look-ahead, after-marks. recorded receives the length the node recorded.
int KivRegex::matchBody(KivRegexMatchingState& st, RegexNode* n, const char* p, int& error,
                        RegexNode* cont, int& recorded) const {
  int behind = 0;
  if (n->lookBehind && !n->inLookBehind) {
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
  if ((n->marks & kBeforeMarks) && !beforeMarksHold(st, n->marks, p)) return -1;

  const char* end = st.end;
  RegexNode* next = n->lookAhead ? n->lookAhead : cont;  // continuation of the operands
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
      int a = match_node(st, n->left, p, error, nullptr);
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
    recorded = len;
  }
  if (n->lookAhead) {
    int la = match_node(st, n->lookAhead, p + len, error, cont);
    bool negative = n->lookAhead->marks & RxMarkNegative;
    if (negative ? la >= 0 : la < 0) return -1;
  }
  if ((n->marks & kAfterMarks) && !afterMarksHold(st, n->marks, p + len)) return -1;
  return behind + len;
}

// ---- Repetition ---------------------------------------------------------

int KivRegex::testContinuation(KivRegexMatchingState& st, RegexNode* c, const char* p,
                               int& error) const {
  if (c->marks & RxMarkCanBeEmpty) return 0;
  return match_node(st, c, p, error, nullptr);
}

// The repetition step: minimum repetitions of the operand, then up to count
// more (-1 unbounded), the count chosen by where the continuation matches.
int KivRegex::match_up_to(KivRegexMatchingState& st, RegexNode* rep, const char* p, int count,
                          int& error, RegexNode* cont, int minimum) const {
  RegexNode* e = rep->left;
  const char* end = st.end;
  if (p == end) return minimum == 0 && count != 0 ? 0 : -1;
  bool leaf = isByteLeaf(e);
  // One more repetition at q (a leaf's record is that of its last match).
  auto operand = [&](const char* q, RegexNode* c) -> int {
    if (!leaf) return match_node(st, e, q, error, c);
    if (q == end || !byteLeafMatches(e, *q)) return -1;
    setRecord(e, q, 1);
    return 1;
  };
  int len = 0;
  for (int i = 0; i < minimum; ++i) {
    int l = operand(p + len, nullptr);
    if (l < 0) return -1;
    len += l;
    if (l == 0) break;
  }
  if (count == 0) return len;
  if (!cont) {
    // Nothing follows: as many as match, lazy or not.
    if (leaf) {
      const char* q = p + len;
      const char* stop = count < 0 || count >= end - q ? end : q + count;
      while (q < stop && byteLeafMatches(e, *q)) ++q;
      if (q > p + len) setRecord(e, q - 1, 1);
      return int(q - p);
    }
    for (int i = 0; count < 0 || i < count; ++i) {
      int l = match_node(st, e, p + len, error, nullptr);
      if (l < 0) break;
      len += l;
      if (l == 0) break;
    }
    return len;
  }
  bool contEmpty = cont->marks & RxMarkCanBeEmpty;
  bool lazy = !rep->greedy;
  bool contAhead = cont->lookAhead != nullptr;
  const char* best = nullptr;  // end of the continuation's match after the best count
  int g = 0;                   // that continuation match's length
  int c = testContinuation(st, cont, p + len, error);
  if (c >= 0) {
    if (lazy || contAhead) return len;
    best = p + len + c;
    g = c;
  }
  bool operandFailed = false;
  for (int i = 1;; ++i) {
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
    c = testContinuation(st, cont, p + len, error);
    if (c >= 0 && (!best || p + len + c >= best)) {
      if (lazy) return len;
      best = p + len + c;
      g = c;
      if (contAhead) return len;
    }
    if (l == 0) break;
  }
  // The continuation once more at the final count. When nothing has been
  // matched since its last test there, that test's result stands.
  if ((operandFailed && !leaf) || (cont->marks & RxMarkBackRef))
    c = testContinuation(st, cont, p + len, error);
  if (c >= 0 && c >= g) {
    best = p + len + c;
    g = c;
  }
  if (!best) return -1;
  return int(best - g - p);
}

// ---- Search -------------------------------------------------------------

// The next position from q where a match may start (end when none).
const char* KivRegex::nextCandidate(const char* q, const char* end) const {
  size_t left = static_cast<size_t>(end - q);
  switch (accel_) {
    case AccelByte: {
      unsigned char b = 0;
      while (!firstBytes_.has(b)) ++b;
      const void* f = std::memchr(q, b, left);
      return f ? static_cast<const char*>(f) : end;
    }
    case AccelPrefix: {
      const void* f = memmem(q, left, prefix_, static_cast<size_t>(prefixLength_));
      return f ? static_cast<const char*>(f) : end;
    }
    case AccelSet:
      while (q < end && !firstBytes_.has(static_cast<unsigned char>(*q))) ++q;
      return q;
    case AccelEnd:
      return end;
    default:
      return q;
  }
}

// A search keeps its cached results and captures for every search made with
// the same state record; a fresh record starts with no group matched.
void KivRegex::beginSearch(KivRegexMatchingState& st) const {
  if (st.generation) return;
  if (++generation_ > 0xFFFF) {  // 16 bits in the cache keys: forget every cached result
    generation_ = 1;
    if (memo_)
      for (RegexMemo::Slot& slot : memo_->slots) slot.key = 0;
  }
  st.generation = generation_;
  for (int i = 0; i < groups_.size(); ++i) {
    groups_[i]->lastStart = nullptr;
    groups_[i]->lastLength = -1;
  }
}

// The first match starting in [from, st.end): its start (the whole match,
// look-behind included) and length, or null.
const char* KivRegex::search(KivRegexMatchingState& st, const char* from, int& length,
                             int& error) const {
  const char* end = st.end;
  const char* lastStart = end;  // the last position worth trying
  if (requiredByte_ >= 0) {
    // No start beyond the last byte that every match needs can match.
    const void* last = memrchr(from, requiredByte_, static_cast<size_t>(end - from));
    if (!last) return nullptr;
    lastStart = static_cast<const char*>(last);
  }
  bool scanning = options_ & (SkipQuoted | CodeMode);
  bool codeMode = options_ & CodeMode;
  bool anchoredStart = root_->anchoredStart;
  bool anchoredEnd = root_->anchoredEnd;
  for (const char* q = from; q <= lastStart; ++q) {
    if (scanning) {
      if (q < end) scanPosition(st, q, codeMode);
      if (st.inQuotes || (codeMode && st.inBlockComment)) {
        if (anchoredStart) return nullptr;
        continue;
      }
    } else if (accel_ != AccelNone && q < end) {
      q = nextCandidate(q, end);
      if (q > lastStart) return nullptr;
    }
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
