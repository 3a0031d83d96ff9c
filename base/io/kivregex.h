// KivRegex: the system's own regular-expression engine over 8-bit byte
// strings. A pattern is parsed into a tree of RegexNode records; the matcher
// walks the tree with continuations, each node yielding one length or failure.
// Errors are codes into the shared message table RegMessages.
#ifndef VKB_BASE_IO_KIVREGEX_H
#define VKB_BASE_IO_KIVREGEX_H

#include "base/io/kivregex_scan.h"  // for the start-position finders
#include "base/values/gvector.h"    // for the groups vector
#include "base/values/kivstring.h"  // for the pattern text

// Error codes of compiling and matching, indices into RegMessages.
enum RegexError {
  RegexNoError = 0,
  RegexInvalid = 1,            // unclosed set (also a pattern nested too deeply)
  RegexBadOperand = 2,         // quantifier without operand, bad count text
  RegexBadBackref = 3,         // back-reference to a group the pattern lacks
  RegexUnbalancedParens = 4,
  RegexUnbalancedBraces = 5,
  RegexBadRepeatCount = 6,     // maximum below minimum
  RegexBadRange = 7,           // set range upper bound below lower bound
  RegexBadLookAround = 8,      // (?< followed by neither = nor !
  RegexBadReplaceFunction = 9, // for callers
  RegexBadField = 10,          // requested group the pattern lacks
  RegexBadFlag = 11            // for callers
};
constexpr int RegexErrorCount = 12;

extern const char* const RegMessages[RegexErrorCount];

// Prints "error in regular expression: '<message>'" on the standard error stream.
void RegError(int code);

// Node kinds; values are the defining characters where a kind has one.
enum RegexNodeType {
  RxString = 1,
  RxStringNoCase = 2,
  RxSet = 3,
  RxRepeat = 5,
  RxSequence = 7,
  RxAlternative = 9,
  RxBackRef = 10,
  RxBackRefNoCase = 11,
  RxLiteral = 17,
  RxStar = 42,
  RxPlus = 43,
  RxAnyButNewline = 46,
  RxAnyChar = 47,
  RxOptional = 63,
  // Made by the matcher for the time of a repetition step: the repetition
  // (left) with count mandatory repetitions left and maxCount optional ones,
  // then its continuation (right).
  RxRest = 64
};

// Bits of RegexNode::marks.
enum RegexMark : unsigned int {
  RxMarkBackRef = 0x001,       // contains a back-reference
  RxMarkCanBeEmpty = 0x002,    // can match the empty string
  RxMarkNegative = 0x004,      // negative look-around
  RxMarkWordStart = 0x008,     // \b before the branch
  RxMarkWordEnd = 0x010,       // \b after the branch
  RxMarkLineStart = 0x020,     // \l before the branch
  RxMarkLineEnd = 0x040,       // \l after the branch
  RxMarkInWordBefore = 0x080,  // \B before the branch
  RxMarkInWordAfter = 0x100    // \B after the branch
};

// A set of byte values: byte c is bit (c mod 32) of word (c / 32).
struct CharSet {
  unsigned int bits[8];

  void Init();
  void Init(char c);
  void Init(char lo, char hi);
  void Init(const char* s);
  void Init(const CharSet& o);
  // Every value from lo to hi inclusive, compared as unsigned bytes.
  void addChar(char lo, char hi);
  void addChar(const char* s);
  void delChar(char c);
  void bor(const CharSet& o);
  void band(const CharSet& o);
  void nnot();
  bool has(unsigned char c) const { return (bits[c >> 5] >> (c & 31)) & 1u; }
  int memberCount() const;

  // The escape at text[pos] (a backslash) inside a set: a class is added and
  // gives 255, any other escape adds and gives its byte. pos moves past it.
  int process_escape(const char* text, int length, int& pos);
  // Reads a character-set text from text[pos] (optionally bracketed); returns
  // 0, RegexInvalid or RegexBadRange; on success pos moves past it.
  int processSet(const char* text, int length, int& pos);
  // Whether the ']' at text[pos] closes the set.
  static bool isCloseSet(const char* text, int length, int pos);
  // Members from 0 to 126 in increasing order.
  KivString asLatin1CharVector() const;
};

// One node of a compiled pattern, owned by its parent (the root by KivRegex).
struct RegexNode {
  explicit RegexNode(RegexNodeType k);
  ~RegexNode();
  RegexNode(const RegexNode&) = delete;
  RegexNode& operator=(const RegexNode&) = delete;

  RegexNodeType kind;
  int count;  // bytes of a literal run
  union {
    char bytes[52];  // RxString, RxStringNoCase
    CharSet set;     // RxSet; RxAlternative with leftByFirstByte: the left's first bytes
  };
  KivString literal;  // RxLiteral: the whole pattern
  unsigned char greedy;
  short minCount, maxCount;  // RxRepeat; maxCount 30000 is unbounded
  short restChain;           // RxRepeat, RxPlus: the last mandatory repetitions that
                             // choose by the rest of the repetition
  unsigned char group;       // back-reference group number, 1 to 9
  unsigned char anchoredStart, anchoredEnd;
  RegexNode* left;  // operand of a quantifier, left part of a sequence or alternative
  RegexNode* right;
  RegexNode* lookAhead;   // tested after the branch
  RegexNode* lookBehind;  // matched before the branch
  const char* lastStart;  // most recent match: the capture of a group
  int lastLength;         // -1 when none
  unsigned int marks;     // RegexMark bits
  int minLength;

  // Bookkeeping of the engine.
  static constexpr int kTracked = 32;
  static constexpr int kReads = 4;
  int depth;                     // levels of the subtree, this node included
  int id;                        // index among the tree's nodes
  unsigned long long key;        // identity in the result cache
  unsigned long long restBase;   // RxRest: the ids of its repetition's rest nodes
  unsigned int writes;           // count of changes of the record
  RegexNode** tracked;           // the records its match may change: groups below it
  int trackedCount;              // kTracked + 1 (and no list) when there are more
  unsigned char reads[kReads];   // the groups its back-references read
  int readCount;                 // kReads + 1 when there are more
  bool badRef;                   // a back-reference to a group the pattern lacks
  bool isGroup;                  // a capturing group's node
  bool consults;                 // its match depends on its continuation
  bool memoizable;               // results may be cached by position and captures read
  bool inLookBehind;             // its look-behind is being matched
  bool aroundChecks;             // a look-around, or a mark before or after the branch
  bool leftByFirstByte;          // RxAlternative: its left operand fails at a byte
                                 // outside set without leaving any record read elsewhere
  // The last run of bytes a one-byte operand was found to match: every byte
  // in [runFrom, runTo) matches and runTo is the end or a byte that does not.
  const char* runFrom;
  const char* runTo;
  unsigned long long runSearch;  // the search it belongs to
};

// Per-search record: the searched text and the scanner state of the option
// bits 0x08 and 0x20, all false at the start of a search.
struct KivRegexMatchingState {
  const char* first = nullptr;  // start of the text (for ^, marks, look-behind)
  const char* end = nullptr;    // end of the searched range
  bool inQuotes = false;
  bool inBlockComment = false;
  bool inLineComment = false;
  // Bookkeeping: searches sharing one record share cached results.
  unsigned int generation = 0;  // 0 until the first search with this record
  unsigned long long serial = 0;      // unique among all searches of the expression
  unsigned long long restSerial = 0;  // blocks of ids given to RxRest nodes
  long steps = 0;               // node matches so far
  long memoFrom = 0;            // step count from which results are cached (0: not set)
  bool memoOn = false;          // results are being cached
  long memoLookups = 0;         // in the current window of lookups
  long memoHits = 0;
};

struct RegexMemo;

class KivRegex {
public:
  // Option flags.
  enum : unsigned int {
    IgnoreCase = 0x01,     // inline letter i
    DotMatchesAll = 0x02,  // inline letter n
    SkipQuoted = 0x08,     // inline letter q
    LiteralPattern = 0x10,
    CodeMode = 0x20        // inline letter c
  };

  KivRegex();
  // Takes the pattern and its option byte as the flags; does not compile.
  explicit KivRegex(const KivString& pattern);
  // The same, then compile(options); the result is not reported.
  KivRegex(const KivString& pattern, int options);
  KivRegex(const KivRegex& o);
  KivRegex& operator=(const KivRegex& o);
  ~KivRegex();

  // Clears the tree, the parse position and the option flags.
  void init();
  // Builds the tree; a non-zero options replaces the flags. Returns the
  // RegexError code, 0 on success.
  int compile(int options);

  const KivString& pattern() const { return pattern_; }
  unsigned int options() const { return options_; }
  int groupCount() const { return groups_.size(); }

  // Searches [text, text + n) (n = -1: to the NUL) for the first match.
  // start/length: the match, or group's capture (-1, -1 when the group took
  // no part); wholeStart/wholeLength: the whole match.
  bool match(const char* text, int& start, int& length, int& wholeStart, int& wholeLength,
             int& error, int n = -1, int group = 0) const;
  bool match(const KivString& text, int* error = nullptr) const {
    int s, l, ws, wl, e;
    bool found = match(text.data(), s, l, ws, wl, e, text.length(), 0);
    if (error) *error = e;
    return found;
  }
  // The search loop behind match and replace on the caller's state record:
  // searches [text, text + n), the record's first byte being the start of the
  // text (set to text when the record is fresh).
  bool match_h(KivRegexMatchingState& st, const char* text, int& start, int& length,
               int& wholeStart, int& wholeLength, int& error, int n, int group) const;
  // A copy of text with the first (or every) match replaced by the template.
  KivString replace(const KivString& text, const char* replacement, int& error,
                    bool global = true, int group = 0, int* count = nullptr) const;

  static KivString fromWildcard(const char* wildcard, bool anchored);
  static KivRegex* identifier();  // ^[a-zA-Z_][a-zA-Z0-9_]*$
  static KivRegex* whitespace();  // \s+ with option 0x02
  static KivString parseLatin1CharSet(const KivString& spec, RegexError* error);

private:
  // Parser (kivregex_compile.cpp).
  void destroyTree();
  void dropGroups(RegexNode* subtree);
  int parse();
  void get_tok();
  bool tokIs(char c) const { return special_ && token_[0] == c; }
  bool atEnd() const { return !special_ && tokenLength_ == 0; }
  char peek(int offset) const;
  void setError(int code);
  RegexNode* kivregexp();
  RegexNode* reg0();
  RegexNode* lookAround(bool behind);
  RegexNode* regexp1();
  RegexNode* regexp();
  RegexNode* repeatCounts(RegexNode* atom);
  RegexNode* reg1();
  RegexNode* literalRun();
  RegexNode* group();
  void parse_flags();
  RegexNode* join(RegexNodeType kind, RegexNode* a, RegexNode* b);
  RegexNode* finish(RegexNode* n);
  void prepareSearch();

  // Matcher (kivregex_match.cpp).
  int match_node(KivRegexMatchingState& st, RegexNode* n, const char* p, int& error,
                 RegexNode* cont) const;
  int cachedMatch(KivRegexMatchingState& st, RegexNode* n, const char* p, int& error) const;
  void startCaching(KivRegexMatchingState& st) const;
  int matchBody(KivRegexMatchingState& st, RegexNode* n, const char* p, int& error,
                RegexNode* cont, int* recorded) const;
  inline int match_up_to(KivRegexMatchingState& st, RegexNode* rep, const char* p, int count,
                         int& error, RegexNode* cont, int minimum) const;
  int mandatoryPart(KivRegexMatchingState& st, RegexNode* rep, const char* p, int count,
                    int& error, RegexNode* cont, int minimum) const;
  int optionalPart(KivRegexMatchingState& st, RegexNode* rep, const char* p, int len,
                   int count, int& error, RegexNode* cont) const;
  int lazyRunToSequence(KivRegexMatchingState& st, RegexNode* e, const char* p, int len,
                        RegexNode* cont, int& error) const;
  int matchRest(KivRegexMatchingState& st, RegexNode* rest, const char* p, int& error) const;
  inline int testContinuation(KivRegexMatchingState& st, RegexNode* c, const char* p,
                              int& error) const;
  const char* search(KivRegexMatchingState& st, const char* from, int& length,
                     int& error) const;
  const char* nextCandidate(const char* q, const char* end) const;
  const char* searchShape(KivRegexMatchingState& st, const char* from, int& length) const;
  int matchShape(KivRegexMatchingState& st, const char* q) const;
  int matchBranches(KivRegexMatchingState& st, const char* q) const;
  int matchSpan(KivRegexMatchingState& st, const char* q) const;
  void beginSearch(KivRegexMatchingState& st) const;
  static void freeMemo(RegexMemo* m);
  static RegexMemo* newMemo(int setBits);

  KivString pattern_;
  RegexNode* root_;
  // Parser state.
  int pos_;
  unsigned char special_;
  char token_[503];
  int tokenLength_;
  int lastBytePos_;  // pattern position of the token's last byte
  int error_;
  int nesting_;
  unsigned int sticky_;  // bits 0x08 and 0x20 set by inline flags
  GVector<RegexNode*> groups_;
  GVector<RegexNode*> dropped_;  // stand for the groups of subtrees dropped without an error
  unsigned int options_;
  int nodeCount_;
  // Start-position shortcut of the search.
  enum { AccelNone, AccelByte, AccelSet, AccelPrefix, AccelEnd } accel_;
  CharSet firstBytes_;
  const char* prefix_;  // into the tree
  int prefixLength_;
  RegexByteFinder startBytes_;       // AccelByte, AccelSet: firstBytes_
  RegexLiteralFinder startLiteral_;  // AccelPrefix: the prefix
  // Roots whose match at a candidate position is known without the tree:
  // a literal (the candidate is an occurrence), one or more of a one-byte
  // operand (the candidate starts a run of it), an alternation of literals
  // (the first branch that matches), a literal, a lazy run of a one-byte
  // operand and a literal (the candidate is an occurrence of the first).
  enum RootShape { ShapeNone, ShapeLiteral, ShapeRun, ShapeBranches, ShapeSpan } shape_;
  static constexpr int kMaxShapeBranches = 8;
  RegexNode* branches_[kMaxShapeBranches];  // ShapeBranches: the literals in order
  int branchCount_;
  // ShapeBranches: the first branch starting with each byte (kNoBranch when
  // none) and after each branch the next with the same first byte, so a
  // candidate is compared only with the branches that can match there; the
  // first eight bytes of each branch and a mask of its length, compared as
  // one word where the text has room.
  static constexpr unsigned char kNoBranch = 0xFF;
  unsigned char branchByFirst_[256];
  unsigned char nextSameFirst_[kMaxShapeBranches];
  unsigned long long branchWord_[kMaxShapeBranches];
  unsigned long long branchMask_[kMaxShapeBranches];
  void indexBranches();
  RootShape rootShape(RegexNode* n, int candidateLength, bool byFirstByte);
  bool literalBranches(RegexNode* n);
  void pairBranchStarts();
  int requiredByte_;    // consumed by every match, -1 when none is known
  mutable RegexMemo* memo_;
  mutable unsigned int generation_;
  mutable unsigned long long serial_;
};

// Whole NUL-terminated text, first n bytes, and a file-name wildcard: true
// only when the pattern compiles, a match is found and no error is reported.
bool check_match(const char* text, const char* pattern, int options);
bool check_n_match(const char* text, int n, const char* pattern, int patternLength,
                   int options);
bool check_wildcard(const char* text, const char* wildcard);
// inside toggled once for every '"' in [from, to) not preceded by a backslash
// (the first byte of the range always counts).
bool inQuotesState(bool inside, const char* from, const char* to);

#endif
