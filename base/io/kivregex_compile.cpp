// KivRegex construction and compilation: byte sets, the tokenizer and the
// recursive-descent parser that builds the RegexNode tree, the analysis of
// the tree for the search, the message table and the pattern helpers.
#include "base/io/kivregex.h"

#include <cstdio>   // for fprintf
#include <cstdlib>  // for strtol
#include <cstring>  // for memcpy
#include <vector>   // for the walk over dropped subtrees

#include "base/values/kivctools.h"  // for escape2special

namespace {

constexpr int kMaxRun = 50;        // bytes of one literal run
constexpr int kUnbounded = 30000;  // maximum count meaning "no limit"
// Limits that keep parser and matcher recursion within the stack on hostile
// patterns; deeper patterns fail with RegexInvalid.
constexpr int kMaxNesting = 400;  // parentheses and alternations inside each other
constexpr int kMaxDepth = 4000;   // levels of the node tree
// Mandatory repetitions that choose by the rest of their repetition: each
// opens a level of recursion while the rest is tried, so a repetition takes
// at most kRestChain of them and a pattern at most kRestBudget levels.
constexpr int kRestChain = 64;
constexpr int kRestBudget = 256;

const char kSpecials[] = ")(*+?{}[].|^$";
const char kSpecialEscapes[] = "123456789dwsblDWSB";

bool isSpecialChar(unsigned char c) { return c && std::strchr(kSpecials, c); }
bool isSpecialEscape(unsigned char c) { return c && std::strchr(kSpecialEscapes, c); }
bool isQuantifierChar(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// Option bit of an inline flag letter, 0 for any other byte.
unsigned int flagBit(char c) {
  switch (c) {
    case 'c': return KivRegex::CodeMode;
    case 'i': return KivRegex::IgnoreCase;
    case 'n': return KivRegex::DotMatchesAll;
    case 'q': return KivRegex::SkipQuoted;
    default: return 0;
  }
}

// escape2special on the bytes after a backslash at text[i], never reading
// past the end of the text (the bytes are copied into a terminated buffer).
int escapeAt(const char* text, int length, int i, int& consumed) {
  char buf[4] = {0, 0, 0, 0};
  for (int j = 0; j < 3 && i + j < length; ++j) buf[j] = text[i + j];
  return escape2special(buf, consumed);
}

// The classes \d, \w, \s and their complements; false for any other letter.
bool classSet(char letter, CharSet& s) {
  s.Init();
  switch (letter) {
    case 'd': case 'D':
      s.addChar('0', '9');
      break;
    case 'w': case 'W':
      s.addChar('0', '9');
      s.addChar('a', 'z');
      s.addChar('A', 'Z');
      s.addChar('_', '_');
      break;
    case 's': case 'S':
      s.addChar(" \r\t\n\f");
      break;
    default:
      return false;
  }
  if (letter == 'D' || letter == 'W' || letter == 'S') s.nnot();
  return true;
}

int maxDepth(const RegexNode* a, const RegexNode* b) {
  int da = a ? a->depth : 0, db = b ? b->depth : 0;
  return da > db ? da : db;
}

// Whether a node's own kind makes its match depend on its continuation:
// alternatives and repetitions consult it, a sequence passes it to its right
// operand, a counted repetition to its mandatory repetitions.
bool kindConsults(const RegexNode* n) {
  switch (n->kind) {
    case RxAlternative: case RxStar: case RxPlus: case RxOptional: case RxRest:
      return true;
    case RxRepeat:
      return n->maxCount != n->minCount || (n->minCount > 0 && n->left->consults);
    case RxSequence:
      return n->right->consults;
    default:
      return false;
  }
}

// Adds group g to the groups that n's back-references read.
void addRead(RegexNode* n, int g) {
  for (int i = 0; i < n->readCount && i < RegexNode::kReads; ++i)
    if (n->reads[i] == g) return;
  if (n->readCount < RegexNode::kReads)
    n->reads[n->readCount] = static_cast<unsigned char>(g);
  if (n->readCount <= RegexNode::kReads) ++n->readCount;
}

// Numbers the nodes, lists the groups below each and the groups their
// back-references read, and marks the nodes whose results may be cached:
// composite nodes without a look-behind, with at most kTracked groups below
// them and at most kReads groups read. Their outcome depends on the position
// and the captures they read alone, and what their match changes outside
// the cache is their own record and those of the groups below.
int assignIds(RegexNode* n, int next, int groupCount) {
  if (!n) return next;
  n->id = next++;
  n->key = static_cast<unsigned long long>(n->id);
  RegexNode* kids[4] = {n->left, n->right, n->lookAhead, n->lookBehind};
  n->readCount = 0;
  n->badRef = false;
  if (n->kind == RxBackRef || n->kind == RxBackRefNoCase) {
    if (n->group > groupCount) n->badRef = true;
    addRead(n, n->group);
  }
  int count = 0;
  for (RegexNode* k : kids) {
    if (!k) continue;
    next = assignIds(k, next, groupCount);
    count += (k->isGroup ? 1 : 0) + k->trackedCount;
    n->badRef |= k->badRef;
    if (k->readCount > RegexNode::kReads) n->readCount = RegexNode::kReads + 1;
    for (int i = 0; i < k->readCount && i < RegexNode::kReads; ++i) addRead(n, k->reads[i]);
  }
  bool over = count > RegexNode::kTracked;
  delete[] n->tracked;
  n->tracked = nullptr;
  n->trackedCount = over ? RegexNode::kTracked + 1 : count;
  if (!over && count) {
    n->tracked = new RegexNode*[count];
    int i = 0;
    for (RegexNode* k : kids) {
      if (!k) continue;
      if (k->isGroup) n->tracked[i++] = k;
      for (int j = 0; j < k->trackedCount; ++j) n->tracked[i++] = k->tracked[j];
    }
  }
  n->consults = n->lookAhead ? n->lookAhead->consults : kindConsults(n);
  const unsigned int aroundMarks = RxMarkWordStart | RxMarkInWordBefore | RxMarkLineStart |
                                   RxMarkWordEnd | RxMarkInWordAfter | RxMarkLineEnd;
  n->aroundChecks = n->lookAhead || n->lookBehind || (n->marks & aroundMarks);
  bool composite = n->kind == RxSequence || n->kind == RxAlternative || n->kind == RxStar ||
                   n->kind == RxPlus || n->kind == RxOptional || n->kind == RxRepeat;
  n->memoizable = composite && !over && n->readCount <= RegexNode::kReads && !n->badRef &&
                  !n->lookBehind;
  return next;
}

// Levels of recursion that the rest-of-repetition continuations of a match
// of n may open: one per chosen mandatory repetition, nested for what they
// contain, added up along sequences and around look-arounds.
int restLevels(const RegexNode* n) {
  if (!n) return 0;
  int l = restLevels(n->left), r = restLevels(n->right);
  int own = l > r ? l : r;
  if (n->kind == RxSequence) own = l + r;
  if (n->kind == RxPlus || n->kind == RxRepeat) own = n->restChain * (1 + l) + l;
  return own + restLevels(n->lookAhead) + restLevels(n->lookBehind);
}

void setRestChains(RegexNode* n, int divisor) {
  if (!n) return;
  if ((n->kind == RxPlus || n->kind == RxRepeat) && n->left->consults) {
    int m = n->kind == RxPlus ? 1 : n->minCount;
    int chain = m < kRestChain ? m : kRestChain;
    n->restChain = static_cast<short>(chain > 0 ? chain / divisor : 0);
  }
  setRestChains(n->left, divisor);
  setRestChains(n->right, divisor);
  setRestChains(n->lookAhead, divisor);
  setRestChains(n->lookBehind, divisor);
}

// The chains of every repetition, shortened alike until the pattern fits
// the budget.
void assignRestChains(RegexNode* root) {
  for (int divisor = 1;; divisor *= 2) {
    setRestChains(root, divisor);
    if (divisor > kRestChain || restLevels(root) <= kRestBudget) return;
  }
}

// Adds to s every byte a match of n can consume first; returns whether n can
// match without consuming. unknown is set where the first byte is not known.
bool firstBytes(const RegexNode* n, CharSet& s, bool& unknown) {
  if (n->lookBehind) {
    unknown = true;
    return true;
  }
  switch (n->kind) {
    case RxString:
      if (n->count == 0) {
        if (n->marks & RxMarkLineStart) unknown = true;  // may take one byte
        return true;
      }
      s.addChar(n->bytes[0], n->bytes[0]);
      return false;
    case RxStringNoCase: {
      if (n->count == 0) return true;
      unsigned char c = static_cast<unsigned char>(n->bytes[0]);
      s.addChar(c, c);
      if (c >= 'a' && c <= 'z') s.addChar(char(c - 32), char(c - 32));
      if (c >= 'A' && c <= 'Z') s.addChar(char(c + 32), char(c + 32));
      return false;
    }
    case RxSet:
      s.bor(n->set);
      return false;
    case RxAnyButNewline: {
      CharSet all;
      all.Init("\r\n");
      all.nnot();
      s.bor(all);
      return false;
    }
    case RxLiteral:
      if (n->literal.isEmpty()) return true;
      s.addChar(n->literal[0], n->literal[0]);
      return false;
    case RxSequence:
      return firstBytes(n->left, s, unknown) && firstBytes(n->right, s, unknown);
    case RxAlternative: {
      bool a = firstBytes(n->left, s, unknown);
      bool b = firstBytes(n->right, s, unknown);
      return a || b;
    }
    case RxStar:
    case RxOptional:
      firstBytes(n->left, s, unknown);
      return true;
    case RxPlus:
      return firstBytes(n->left, s, unknown);
    case RxRepeat: {
      bool e = firstBytes(n->left, s, unknown);
      return e || n->minCount <= 0 || n->maxCount == 0;
    }
    default:  // any byte, back-references
      unknown = true;
      return true;
  }
}

// The literal bytes every match of n starts with, through the left operands
// of sequences and the operands of one-or-more repetitions.
bool literalPrefix(const RegexNode* n, const char*& bytes, int& length) {
  if (n->lookBehind) return false;
  switch (n->kind) {
    case RxString:
      if (n->count == 0) return false;
      bytes = n->bytes;
      length = n->count;
      return true;
    case RxLiteral:
      if (n->literal.isEmpty()) return false;
      bytes = n->literal.data();
      length = n->literal.length();
      return true;
    case RxSequence:
    case RxPlus:
      return literalPrefix(n->left, bytes, length);
    case RxRepeat:
      return n->minCount >= 1 && literalPrefix(n->left, bytes, length);
    default:
      return false;
  }
}

// A byte that every match of n consumes, or -1: the last one that sequences,
// one-or-more repetitions and alternatives agreeing on it guarantee.
int requiredByte(const RegexNode* n) {
  switch (n->kind) {
    case RxString:
      return n->count ? static_cast<unsigned char>(n->bytes[n->count - 1]) : -1;
    case RxLiteral:
      return n->literal.isEmpty() ? -1 : static_cast<unsigned char>(n->literal[n->literal.length() - 1]);
    case RxSet: {
      if (n->set.memberCount() != 1) return -1;
      int b = 0;
      while (!n->set.has(static_cast<unsigned char>(b))) ++b;
      return b;
    }
    case RxSequence: {
      int r = requiredByte(n->right);
      return r >= 0 ? r : requiredByte(n->left);
    }
    case RxPlus:
      return requiredByte(n->left);
    case RxRepeat:
      return n->minCount >= 1 ? requiredByte(n->left) : -1;
    case RxAlternative: {
      int a = requiredByte(n->left);
      return a >= 0 && a == requiredByte(n->right) ? a : -1;
    }
    default:
      return -1;
  }
}

// A node whose match does not look at its surroundings: no look-around,
// no marks and no anchors.
bool placeless(const RegexNode* n) {
  constexpr unsigned int kPlaceMarks = RxMarkWordStart | RxMarkWordEnd | RxMarkLineStart |
                                       RxMarkLineEnd | RxMarkInWordBefore | RxMarkInWordAfter;
  return !n->lookAhead && !n->lookBehind && !(n->marks & kPlaceMarks) && !n->anchoredStart &&
         !n->anchoredEnd;
}

// A placeless leaf that matches exactly one byte.
bool oneByteOperand(const RegexNode* n) {
  if (!placeless(n)) return false;
  switch (n->kind) {
    case RxSet: case RxAnyButNewline: case RxAnyChar: return true;
    case RxString: case RxStringNoCase: return n->count == 1;
    default: return false;
  }
}

// Alternatives whose left operand cannot match without consuming a byte of
// a known set skip it at any other byte. Only where the skipped match could
// not have left a capture or reported an error: no groups and no
// back-references inside.
void setBranchDispatch(RegexNode* n) {
  if (!n) return;
  for (RegexNode* k : {n->left, n->right, n->lookAhead, n->lookBehind}) setBranchDispatch(k);
  if (n->kind != RxAlternative) return;
  const RegexNode* l = n->left;
  if (l->isGroup || l->trackedCount != 0 || (l->marks & RxMarkBackRef)) return;
  CharSet s;
  s.Init();
  bool unknown = false;
  if (firstBytes(l, s, unknown) || unknown) return;
  n->set.Init(s);
  n->leftByFirstByte = true;
}

bool plainLiteral(const RegexNode* n, int length) {
  return n->kind == RxString && n->count > 0 && (length < 0 || n->count == length) &&
         !n->isGroup && placeless(n);
}

// A sequence of a literal of the candidates' length, a lazy unbounded
// repetition of a one-byte operand and a literal, none a group.
bool lazySpan(const RegexNode* n, int candidateLength) {
  if (n->isGroup || n->trackedCount != 0 || !plainLiteral(n->left, candidateLength)) return false;
  const RegexNode* rest = n->right;
  if (rest->kind != RxSequence || !placeless(rest) || !plainLiteral(rest->right, -1)) return false;
  const RegexNode* star = rest->left;
  return star->kind == RxStar && !star->greedy && placeless(star) && !star->isGroup &&
         oneByteOperand(star->left) && !star->left->isGroup;
}

}  // namespace

// ---- Messages -----------------------------------------------------------

const char* const RegMessages[RegexErrorCount] = {
    "",
    "invalid regular expression",
    "?, *, or + operand invalid",
    "invalid backreference number",
    "parentheses ( ) not balanced",
    "braces { } not balanced",
    "invalid repetition count(s) in { }",
    "invalid character range in [ ]",
    "invalid look ahead in (?=pattern) or (?!pattern)",
    "error in Replace( ..., func)",
    "invalid field number",
    "invalid flag in (?)",
};

void RegError(int code) {
  const char* msg = code >= 0 && code < RegexErrorCount ? RegMessages[code] : "";
  std::fprintf(stderr, "error in regular expression: '%s'\n", msg);
}

// ---- CharSet ------------------------------------------------------------

void CharSet::Init() {
  for (unsigned int& w : bits) w = 0;
}

void CharSet::Init(char c) {
  Init();
  addChar(c, c);
}

void CharSet::Init(char lo, char hi) {
  Init();
  addChar(lo, hi);
}

void CharSet::Init(const char* s) {
  Init();
  addChar(s);
}

void CharSet::Init(const CharSet& o) {
  for (int i = 0; i < 8; ++i) bits[i] = o.bits[i];
}

void CharSet::addChar(char lo, char hi) {
  unsigned int a = static_cast<unsigned char>(lo), b = static_cast<unsigned char>(hi);
  for (unsigned int c = a; c <= b; ++c) bits[c >> 5] |= 1u << (c & 31);
}

void CharSet::addChar(const char* s) {
  for (; s && *s; ++s) addChar(*s, *s);
}

void CharSet::delChar(char c) {
  unsigned int v = static_cast<unsigned char>(c);
  bits[v >> 5] &= ~(1u << (v & 31));
}

void CharSet::bor(const CharSet& o) {
  for (int i = 0; i < 8; ++i) bits[i] |= o.bits[i];
}

void CharSet::band(const CharSet& o) {
  for (int i = 0; i < 8; ++i) bits[i] &= o.bits[i];
}

void CharSet::nnot() {
  for (unsigned int& w : bits) w = ~w;
}

int CharSet::memberCount() const {
  int n = 0;
  for (unsigned int w : bits) n += __builtin_popcount(w);
  return n;
}

int CharSet::process_escape(const char* text, int length, int& pos) {
  if (pos + 1 >= length) {  // a backslash ending the text is itself
    addChar('\\', '\\');
    ++pos;
    return '\\';
  }
  CharSet cls;
  if (classSet(text[pos + 1], cls)) {
    bor(cls);
    pos += 2;
    return 255;
  }
  int consumed = 1;
  char c = static_cast<char>(escapeAt(text, length, pos + 1, consumed));
  addChar(c, c);
  pos += 1 + consumed;
  return static_cast<unsigned char>(c);
}

bool CharSet::isCloseSet(const char* text, int length, int pos) {
  for (int j = pos + 1; j < length; ++j) {
    if (text[j - 1] == '\\') continue;
    if (text[j] == ']') return false;
    if (text[j] == '[') return true;
  }
  return true;
}

int CharSet::processSet(const char* text, int length, int& pos) {
  Init();
  int i = pos;
  bool bracketed = false, negated = false, closed = false;
  if (i < length && text[i] == '[') {
    bracketed = true;
    ++i;
    if (i < length && text[i] == '^') {
      negated = true;
      ++i;
    }
  }
  unsigned char previous = 0;
  while (i < length) {
    char c = text[i];
    if (c == ']' && isCloseSet(text, length, i)) {
      closed = true;
      ++i;
      break;
    }
    if (c == '-') {
      bool literal = i == pos || text[i - 1] == '[' || text[i - 1] == '^' || i + 1 >= length ||
                     text[i + 1] == ']';
      ++i;
      if (literal) {
        addChar('-', '-');
        continue;
      }
      unsigned char hi;
      if (text[i] == '\\' && i + 1 < length) {
        int consumed = 1;
        hi = static_cast<unsigned char>(escapeAt(text, length, i + 1, consumed));
        i += 1 + consumed;
      } else {
        hi = static_cast<unsigned char>(text[i++]);
      }
      // Bounds compare as signed bytes: ASCII to a byte above 127 is refused.
      if (static_cast<signed char>(hi) < static_cast<signed char>(previous)) return RegexBadRange;
      addChar(static_cast<char>(previous), static_cast<char>(hi));
      previous = hi;
      continue;
    }
    if (c == '\\') {
      previous = static_cast<unsigned char>(process_escape(text, length, i));
      continue;
    }
    addChar(c, c);
    previous = static_cast<unsigned char>(c);
    ++i;
  }
  if (bracketed && !closed) return RegexInvalid;
  if (negated) nnot();
  pos = i;
  return RegexNoError;
}

KivString CharSet::asLatin1CharVector() const {
  char out[127];
  int n = 0;
  for (int c = 0; c <= 126; ++c)
    if (has(static_cast<unsigned char>(c))) out[n++] = static_cast<char>(c);
  return KivString(out, n);
}

// ---- RegexNode ----------------------------------------------------------

RegexNode::RegexNode(RegexNodeType k)
    : kind(k),
      count(0),
      greedy(1),
      minCount(0),
      maxCount(0),
      restChain(0),
      group(0),
      anchoredStart(0),
      anchoredEnd(0),
      left(nullptr),
      right(nullptr),
      lookAhead(nullptr),
      lookBehind(nullptr),
      lastStart(nullptr),
      lastLength(-1),
      marks(0),
      minLength(0),
      depth(1),
      id(0),
      key(0),
      restBase(0),
      writes(0),
      tracked(nullptr),
      trackedCount(0),
      readCount(0),
      badRef(false),
      isGroup(false),
      consults(false),
      memoizable(false),
      inLookBehind(false),
      aroundChecks(false),
      leftByFirstByte(false),
      runFrom(nullptr),
      runTo(nullptr),
      runSearch(0) {
  set.Init();
  for (unsigned char& r : reads) r = 0;
}

RegexNode::~RegexNode() {
  delete[] tracked;
  delete lookAhead;
  delete lookBehind;
  delete left;
  delete right;
}

// ---- Construction -------------------------------------------------------

KivRegex::KivRegex()
    : root_(nullptr),
      pos_(0),
      special_(0),
      tokenLength_(0),
      lastBytePos_(0),
      error_(0),
      nesting_(0),
      sticky_(0),
      options_(0),
      nodeCount_(0),
      accel_(AccelNone),
      prefix_(nullptr),
      prefixLength_(0),
      shape_(ShapeNone),
      branchCount_(0),
      requiredByte_(-1),
      memo_(nullptr),
      generation_(0),
      serial_(0) {
  token_[0] = 0;
  firstBytes_.Init();
}

KivRegex::KivRegex(const KivString& pattern) : KivRegex() {
  pattern_ = pattern;
  options_ = pattern.optionByte();
}

KivRegex::KivRegex(const KivString& pattern, int options) : KivRegex(pattern) {
  compile(options);
}

KivRegex::KivRegex(const KivRegex& o) : KivRegex() {
  pattern_ = o.pattern_;
  options_ = o.options_;
  compile(static_cast<int>(options_));
}

KivRegex& KivRegex::operator=(const KivRegex& o) {
  if (this == &o) return *this;
  pattern_ = o.pattern_;
  options_ = o.options_;
  compile(static_cast<int>(options_));
  return *this;
}

KivRegex::~KivRegex() {
  destroyTree();
  freeMemo(memo_);
}

void KivRegex::destroyTree() {
  delete root_;
  root_ = nullptr;
  groups_ = GVector<RegexNode*>();
  for (int i = 0; i < dropped_.size(); ++i) delete dropped_[i];
  dropped_ = GVector<RegexNode*>();
  accel_ = AccelNone;
  prefix_ = nullptr;
  prefixLength_ = 0;
  requiredByte_ = -1;
  shape_ = ShapeNone;
}

void KivRegex::init() {
  destroyTree();
  pos_ = 0;
  options_ = 0;
}

int KivRegex::compile(int options) {
  destroyTree();
  if (options) options_ = static_cast<unsigned int>(options);
  if (options_ & LiteralPattern) {
    root_ = new RegexNode(RxLiteral);
    root_->literal = pattern_;
    nodeCount_ = assignIds(root_, 0, groups_.size());
    prepareSearch();
    return RegexNoError;
  }
  int err = parse();
  if (err) {
    destroyTree();
    return err;
  }
  nodeCount_ = assignIds(root_, 0, groups_.size());
  assignRestChains(root_);
  setBranchDispatch(root_);
  prepareSearch();
  return RegexNoError;
}

// The groups in a subtree about to be deleted keep their numbers: their
// places in the groups vector go to empty nodes of the expression's own,
// which never match, so the group reads as not matched.
void KivRegex::dropGroups(RegexNode* subtree) {
  std::vector<RegexNode*> work;
  if (subtree) work.push_back(subtree);
  while (!work.empty()) {
    RegexNode* n = work.back();
    work.pop_back();
    for (RegexNode* k : {n->left, n->right, n->lookAhead, n->lookBehind})
      if (k) work.push_back(k);
    if (!n->isGroup) continue;
    for (int i = 0; i < groups_.size(); ++i) {
      if (groups_[i] != n) continue;
      RegexNode* stand = new RegexNode(RxString);
      stand->isGroup = true;
      dropped_.append(stand);
      groups_.setAt(i, stand);
    }
  }
}

// ---- Tokenizer ----------------------------------------------------------

char KivRegex::peek(int offset) const {
  int i = pos_ + offset;
  return i < pattern_.length() ? pattern_.data()[i] : 0;
}

void KivRegex::setError(int code) {
  if (!error_) error_ = code;
}

// Reads the next token: one special character (or special escape letter or
// digit) or a literal run of at most kMaxRun bytes.
void KivRegex::get_tok() {
  const char* pat = pattern_.data();
  int len = pattern_.length();
  special_ = 0;
  tokenLength_ = 0;
  while (pos_ < len && tokenLength_ < kMaxRun) {
    unsigned char c = static_cast<unsigned char>(pat[pos_]);
    if (isSpecialChar(c)) {
      if (tokenLength_ == 0) {
        special_ = 1;
        token_[tokenLength_++] = static_cast<char>(c);
        ++pos_;
      }
      break;
    }
    if (c == '\\' && pos_ + 1 < len) {
      unsigned char e = static_cast<unsigned char>(pat[pos_ + 1]);
      if (isSpecialEscape(e)) {
        if (tokenLength_ == 0) {
          special_ = 1;
          token_[tokenLength_++] = static_cast<char>(e);
          pos_ += 2;
        }
        break;
      }
      int consumed = 1;
      int v = escapeAt(pat, len, pos_ + 1, consumed);
      lastBytePos_ = pos_;
      token_[tokenLength_++] = static_cast<char>(v);
      pos_ += 1 + consumed;
      continue;
    }
    lastBytePos_ = pos_;  // also a backslash ending the pattern, taken literally
    token_[tokenLength_++] = static_cast<char>(c);
    ++pos_;
  }
  token_[tokenLength_] = 0;
}

// ---- Parser -------------------------------------------------------------

int KivRegex::parse() {
  pos_ = 0;
  error_ = 0;
  nesting_ = 0;
  sticky_ = 0;
  get_tok();
  if (atEnd()) {
    root_ = new RegexNode(RxString);
    return RegexNoError;
  }
  RegexNode* r = kivregexp();
  if (!error_ && tokIs(')')) setError(RegexUnbalancedParens);
  if (error_) {
    delete r;
    return error_;
  }
  root_ = r;  // anything left over ends the pattern without error
  return RegexNoError;
}

// Sets marks, minimum length and depth of a node whose operands are in place.
RegexNode* KivRegex::finish(RegexNode* n) {
  RegexNode* kids[4] = {n->left, n->right, n->lookAhead, n->lookBehind};
  for (RegexNode* k : kids)
    if (k) n->marks |= k->marks & RxMarkBackRef;
  n->depth = 1 + (maxDepth(n->left, n->right) > maxDepth(n->lookAhead, n->lookBehind)
                      ? maxDepth(n->left, n->right)
                      : maxDepth(n->lookAhead, n->lookBehind));
  switch (n->kind) {
    case RxString: n->minLength = n->count; break;
    case RxSet: case RxAnyButNewline: case RxAnyChar: n->minLength = 1; break;
    case RxSequence: n->minLength = n->left->minLength + n->right->minLength; break;
    case RxPlus: n->minLength = n->left->minLength; break;
    default: n->minLength = 0; break;
  }
  if (n->kind == RxStar) n->marks |= RxMarkCanBeEmpty;
  if ((n->kind == RxSequence || n->kind == RxAlternative) &&
      (n->left->marks & n->right->marks & RxMarkCanBeEmpty))
    n->marks |= RxMarkCanBeEmpty;
  if (n->depth > kMaxDepth) setError(RegexInvalid);
  return n;
}

RegexNode* KivRegex::join(RegexNodeType kind, RegexNode* a, RegexNode* b) {
  RegexNode* n = new RegexNode(kind);
  n->left = a;
  n->right = b;
  return finish(n);
}

// Alternation: [^] flags branch [$] { | alternation }. Branches nest to the
// right; the flags return to their entry value at the end (q and c stick).
RegexNode* KivRegex::kivregexp() {
  if (++nesting_ > kMaxNesting) {
    setError(RegexInvalid);
    return nullptr;
  }
  unsigned int saved = options_;
  GVector<RegexNode*> branches(0);
  for (;;) {
    bool anchorStart = false, anchorEnd = false;
    if (tokIs('^')) {
      anchorStart = true;
      get_tok();
    }
    parse_flags();
    RegexNode* b = reg0();
    if (!error_ && tokIs('$')) {
      anchorEnd = true;
      get_tok();
    }
    if (!b && anchorStart && !error_) b = new RegexNode(RxString);
    if (b) {
      b->anchoredStart |= anchorStart;
      b->anchoredEnd |= anchorEnd;
    }
    branches.append(b);
    if (error_ || !tokIs('|')) break;
    get_tok();
  }
  RegexNode* result = nullptr;
  for (int i = branches.size() - 1; i >= 0; --i) {
    RegexNode* b = branches[i];
    if (error_) {
      delete b;
    } else if (b) {
      result = result ? join(RxAlternative, b, result) : b;
    }
  }
  if (error_) {
    delete result;
    result = nullptr;
  }
  options_ = saved | sticky_;
  --nesting_;
  return result;
}

// Branch: before-marks, look-behind, sequence, after-marks, look-ahead.
RegexNode* KivRegex::reg0() {
  unsigned int marks = 0;
  if (tokIs('b')) { marks |= RxMarkWordStart; get_tok(); }
  if (tokIs('B')) { marks |= RxMarkInWordBefore; get_tok(); }
  if (tokIs('l')) { marks |= RxMarkLineStart; get_tok(); }
  RegexNode* behind = nullptr;
  if (tokIs('(') && peek(0) == '?' && peek(1) == '<') {
    behind = lookAround(true);
    if (error_) return nullptr;
  }
  if (tokIs('(') && peek(0) == '?' && (peek(1) == '=' || peek(1) == '!')) {
    setError(RegexUnbalancedParens);  // a look-ahead before the sequence
    delete behind;
    return nullptr;
  }
  RegexNode* seq = regexp1();
  if (error_) {
    delete behind;
    return nullptr;
  }
  if (tokIs('b')) { marks |= RxMarkWordEnd; get_tok(); }
  if (tokIs('B')) { marks |= RxMarkInWordAfter; get_tok(); }
  if (tokIs('l')) { marks |= RxMarkLineEnd; get_tok(); }
  RegexNode* ahead = nullptr;
  if (tokIs('(') && peek(0) == '?') {
    if (peek(1) == '=' || peek(1) == '!')
      ahead = lookAround(false);
    else if (peek(1) == '<')
      setError(RegexUnbalancedParens);  // a look-behind after the sequence
  }
  if (error_ || (!seq && !(marks & RxMarkLineStart))) {
    if (!error_) {  // an empty branch drops its look-arounds, not their groups' numbers
      dropGroups(behind);
      dropGroups(ahead);
    }
    delete behind;
    delete ahead;
    delete seq;
    return nullptr;
  }
  if (!seq) seq = finish(new RegexNode(RxString));
  // A node that already carries look-arounds (a group's branch) is wrapped.
  if ((behind && seq->lookBehind) || (ahead && seq->lookAhead))
    seq = join(RxSequence, seq, finish(new RegexNode(RxString)));
  if (behind) seq->lookBehind = behind;
  if (ahead) seq->lookAhead = ahead;
  seq->marks |= marks;
  finish(seq);
  if (error_) {
    delete seq;
    return nullptr;
  }
  return seq;
}

// (?<=seq) (?<!seq) (?=seq) (?!seq); the current token is the '('.
RegexNode* KivRegex::lookAround(bool behind) {
  pos_ += behind ? 2 : 1;  // past "?<" or "?"
  char k = peek(0);
  if (k != '=' && k != '!') {
    setError(RegexBadLookAround);
    return nullptr;
  }
  ++pos_;
  get_tok();
  RegexNode* body = regexp1();
  if (error_) return nullptr;
  if (!tokIs(')')) {  // also a '|' inside
    setError(RegexUnbalancedParens);
    delete body;
    return nullptr;
  }
  get_tok();
  if (!body) body = finish(new RegexNode(RxString));
  if (k == '!') body->marks |= RxMarkNegative;
  return body;
}

// Inline flags (?cinq) with '-' clearing the next letter. Anything else after
// "(?" stops the scan; letters read before it keep their effect.
void KivRegex::parse_flags() {
  while (tokIs('(') && peek(0) == '?') {
    int i = 1;
    bool clear = false;
    for (;; ++i) {
      char c = peek(i);
      unsigned int bit = flagBit(c);
      if (c == '-') {
        clear = true;
      } else if (bit) {
        if (clear) {
          options_ &= ~bit;
        } else {
          options_ |= bit;
          sticky_ |= bit & (SkipQuoted | CodeMode);
        }
        clear = false;
      } else {
        break;
      }
    }
    if (peek(i) != ')') return;
    pos_ += i + 1;
    get_tok();
  }
}

// Sequence: quantified atoms, chained to the right.
RegexNode* KivRegex::regexp1() {
  unsigned int saved = options_;
  parse_flags();
  GVector<RegexNode*> atoms(0);
  if (tokIs('$')) {
    atoms.append(finish(new RegexNode(RxString)));  // the '$' stays for the anchor
  } else {
    while (!error_ && !tokIs('$') && !tokIs(')') && !tokIs('|')) {
      parse_flags();
      RegexNode* a = regexp();
      if (!a) break;
      atoms.append(a);
    }
  }
  RegexNode* result = nullptr;
  for (int i = atoms.size() - 1; i >= 0; --i) {
    RegexNode* a = atoms[i];
    if (error_) {
      delete a;
    } else {
      result = result ? join(RxSequence, a, result) : a;
    }
  }
  if (error_) {
    delete result;
    result = nullptr;
  }
  options_ = saved | sticky_;
  return result;
}

// Quantified atom: atom [* + ? {m,n}] [?].
RegexNode* KivRegex::regexp() {
  RegexNode* atom = reg1();
  if (error_) return nullptr;
  bool simple = tokIs('*') || tokIs('+') || tokIs('?');
  if (!simple && !tokIs('{')) return atom;
  if (!atom) {
    setError(RegexBadOperand);
    return nullptr;
  }
  if (!simple) return repeatCounts(atom);
  RegexNode* n = new RegexNode(tokIs('*') ? RxStar : tokIs('+') ? RxPlus : RxOptional);
  n->left = atom;
  finish(n);
  get_tok();
  if (tokIs('?')) {
    n->greedy = 0;
    get_tok();
  }
  return n;
}

// {m}, {m,}, {,n}, {m,n}; the current token is the '{'. Numbers are read by
// strtol with base 0 and kept in 16 bits.
RegexNode* KivRegex::repeatCounts(RegexNode* atom) {
  get_tok();
  int err = 0;
  long lo = 0, hi = 0;
  if (special_) {
    err = RegexBadOperand;
  } else {
    char* end = nullptr;
    lo = std::strtol(token_, &end, 0);
    if (*end == 0) {
      hi = lo;
    } else if (*end == ',') {
      const char* q = end + 1;
      if (*q == 0) {
        hi = kUnbounded;
      } else {
        char* e2 = nullptr;
        hi = std::strtol(q, &e2, 0);
        if (e2 == q || *e2 != 0) err = RegexBadOperand;
      }
    } else {
      err = RegexBadOperand;
    }
  }
  short mn = static_cast<short>(static_cast<unsigned short>(lo));
  short mx = static_cast<short>(static_cast<unsigned short>(hi));
  if (!err && mx < mn) err = RegexBadRepeatCount;
  if (!err && !atEnd()) get_tok();
  if (!err && !tokIs('}')) err = RegexUnbalancedBraces;
  if (err) {
    setError(err);
    delete atom;
    return nullptr;
  }
  RegexNode* n = new RegexNode(RxRepeat);
  n->left = atom;
  n->minCount = mn;
  n->maxCount = mx;
  finish(n);
  get_tok();
  if (tokIs('?')) {
    n->greedy = 0;
    get_tok();
  }
  return n;
}

// Atom: group, '.', back-reference, class, set, literal ']' or '^', literal run.
RegexNode* KivRegex::reg1() {
  if (!special_) return tokenLength_ ? literalRun() : nullptr;
  char c = token_[0];
  RegexNode* n = nullptr;
  switch (c) {
    case '(':
      return group();
    case '.':
      n = new RegexNode(options_ & DotMatchesAll ? RxAnyChar : RxAnyButNewline);
      break;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      n = new RegexNode(options_ & IgnoreCase ? RxBackRefNoCase : RxBackRef);
      n->group = static_cast<unsigned char>(c - '0');
      n->marks |= RxMarkBackRef;
      break;
    case 'd': case 's': case 'w': case 'D': case 'S': case 'W':
      n = new RegexNode(RxSet);
      classSet(c, n->set);
      break;
    case '[': {
      n = new RegexNode(RxSet);
      int p = pos_ - 1;
      int err = n->set.processSet(pattern_.data(), pattern_.length(), p);
      if (err) {
        setError(err);
        delete n;
        return nullptr;
      }
      pos_ = p;
      break;
    }
    case ']':
    case '^':
      n = new RegexNode(RxString);
      n->bytes[0] = c;
      n->count = 1;
      break;
    default:
      return nullptr;
  }
  finish(n);
  get_tok();
  return n;
}

// A literal run; before a quantifier a run of two or more bytes gives up its
// last byte, which is read again as an atom of its own.
RegexNode* KivRegex::literalRun() {
  RegexNode* n = new RegexNode(options_ & IgnoreCase ? RxStringNoCase : RxString);
  int count = tokenLength_;
  bool giveBack = count >= 2 && pos_ < pattern_.length() && isQuantifierChar(peek(0));
  if (giveBack) --count;
  std::memcpy(n->bytes, token_, static_cast<size_t>(count));
  n->count = count;
  finish(n);
  if (giveBack) pos_ = lastBytePos_;
  get_tok();
  return n;
}

// A capturing group, numbered by its opening parenthesis.
RegexNode* KivRegex::group() {
  if (peek(0) == '?') return nullptr;  // look-around or flags, handled by the branch
  if (pos_ >= pattern_.length()) {
    setError(RegexUnbalancedParens);
    return nullptr;
  }
  int index = groups_.size();
  get_tok();
  RegexNode* g = nullptr;
  if (!tokIs(')')) {
    g = kivregexp();
    if (error_) return nullptr;
    if (!tokIs(')')) {
      setError(RegexUnbalancedParens);
      delete g;
      return nullptr;
    }
  }
  if (!g) g = finish(new RegexNode(RxString));
  get_tok();
  g->isGroup = true;
  groups_.insertAt(index, g);
  return g;
}

// ---- Search analysis ----------------------------------------------------

// Chooses how the search skips start positions: positions whose byte cannot
// start a non-empty match can only give empty matches, which the search
// passes over anyway; after the last byte that every match needs, nothing
// can match. Not used with back-references (a skipped attempt could have
// read a capture or reported error 3) nor in the quote and code modes.
void KivRegex::prepareSearch() {
  accel_ = AccelNone;
  requiredByte_ = -1;
  shape_ = ShapeNone;
  if (!root_ || (root_->marks & RxMarkBackRef) || (options_ & (SkipQuoted | CodeMode))) return;
  // A search ends where no byte that every match needs is left.
  requiredByte_ = requiredByte(root_);
  if (root_->anchoredStart) return;
  bool unknown = false;
  firstBytes_.Init();
  firstBytes(root_, firstBytes_, unknown);
  if (unknown) return;
  int members = firstBytes_.memberCount();
  if (members == 0) {
    accel_ = AccelEnd;
  } else if (literalPrefix(root_, prefix_, prefixLength_) && prefixLength_ >= 2) {
    accel_ = AccelPrefix;
    startLiteral_.init(prefix_, prefixLength_);
  } else if (members < 256) {
    accel_ = members == 1 ? AccelByte : AccelSet;
    startBytes_.init(firstBytes_);
  }
  int candidateLength = accel_ == AccelPrefix ? prefixLength_ : accel_ == AccelByte ? 1 : 0;
  shape_ = rootShape(root_, candidateLength, accel_ == AccelByte || accel_ == AccelSet);
  if (shape_ == ShapeBranches) {
    indexBranches();
    pairBranchStarts();
  }
}

void KivRegex::indexBranches() {
  std::memset(branchByFirst_, kNoBranch, sizeof branchByFirst_);
  for (int i = branchCount_ - 1; i >= 0; --i) {  // backwards: each list in branch order
    const RegexNode* b = branches_[i];
    unsigned char& head = branchByFirst_[static_cast<unsigned char>(b->bytes[0])];
    nextSameFirst_[i] = head;
    head = static_cast<unsigned char>(i);
    unsigned char word[8] = {}, mask[8] = {};
    int n = b->count < 8 ? b->count : 8;
    std::memcpy(word, b->bytes, static_cast<size_t>(n));
    std::memset(mask, 0xFF, static_cast<size_t>(n));
    std::memcpy(&branchWord_[i], word, 8);
    std::memcpy(&branchMask_[i], mask, 8);
  }
}

// Candidates of an alternation of literals of two or more bytes each are
// also filtered by their second byte.
void KivRegex::pairBranchStarts() {
  unsigned char pairs[kMaxShapeBranches][2];
  for (int i = 0; i < branchCount_; ++i) {
    if (branches_[i]->count < 2) return;
    pairs[i][0] = static_cast<unsigned char>(branches_[i]->bytes[0]);
    pairs[i][1] = static_cast<unsigned char>(branches_[i]->bytes[1]);
  }
  startBytes_.initPairs(firstBytes_, pairs, branchCount_);
}

// The root's shape for the search: a literal whose candidates are whole
// occurrences (found by a literal of its length), or a one-or-more
// repetition of a one-byte operand whose candidates are its members.
KivRegex::RootShape KivRegex::rootShape(RegexNode* n, int candidateLength,
                                        bool byFirstByte) {
  if (!placeless(n)) return ShapeNone;
  if (n->kind == RxAlternative && byFirstByte && literalBranches(n)) return ShapeBranches;
  int length = n->kind == RxString ? n->count : n->kind == RxLiteral ? n->literal.length() : -1;
  if (length > 0 && candidateLength == length) return ShapeLiteral;
  if (n->kind == RxPlus && byFirstByte && oneByteOperand(n->left)) return ShapeRun;
  if (n->kind == RxSequence && lazySpan(n, candidateLength)) return ShapeSpan;
  return ShapeNone;
}

// Whether n is a right-nested alternation of at most kMaxShapeBranches
// case-sensitive literals, none a group, none looking at its surroundings;
// they go into branches_.
bool KivRegex::literalBranches(RegexNode* n) {
  branchCount_ = 0;
  for (;;) {
    if (n->isGroup || !placeless(n)) return false;
    RegexNode* leaf = n->kind == RxAlternative ? n->left : n;
    if (leaf->kind != RxString || leaf->count == 0 || leaf->isGroup || !placeless(leaf) ||
        branchCount_ == kMaxShapeBranches)
      return false;
    branches_[branchCount_++] = leaf;
    if (n->kind != RxAlternative) return true;
    n = n->right;
  }
}

// ---- Pattern helpers ----------------------------------------------------

KivString KivRegex::fromWildcard(const char* wildcard, bool anchored) {
  KivString out("");
  if (anchored) out.append('^');
  for (const char* w = wildcard; w && *w; ++w) {
    if (*w == '.')
      out += "\\.";
    else if (*w == '?')
      out.append('.');
    else if (*w == '*')
      out += ".*";
    else
      out.append(*w);
  }
  if (anchored) out.append('$');
  return out;
}

KivRegex* KivRegex::identifier() {
  static KivRegex r(KivString("^[a-zA-Z_][a-zA-Z0-9_]*$"), 0);
  return &r;
}

KivRegex* KivRegex::whitespace() {
  static KivRegex r(KivString("\\s+"), DotMatchesAll);
  return &r;
}

KivString KivRegex::parseLatin1CharSet(const KivString& spec, RegexError* error) {
  if (error) *error = RegexNoError;
  if (spec.isEmpty()) return KivString("");
  CharSet set;
  int pos = 0;
  int err = set.processSet(spec.data(), spec.length(), pos);
  if (err) {
    if (error) *error = static_cast<RegexError>(err);
    return KivString();
  }
  return set.asLatin1CharVector();
}
