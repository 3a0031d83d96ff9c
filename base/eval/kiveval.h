// The expression language of the base library: the lexer Scaner with its
// tokens (Lexem) and operator codes (OpType, opStr), the shared node tree
// of a parsed expression (KivEvalNode), the evaluator KivEval that parses a
// text once and evaluates the tree as often as its user needs, and the
// value filters that select maps from a list by one entry.
#ifndef VKB_BASE_EVAL_KIVEVAL_H
#define VKB_BASE_EVAL_KIVEVAL_H

#include <cstdint>  // for the node's fields

#include "base/io/kivregex.h"          // for MatchFilter
#include "base/values/gvector.h"           // for the node's children
#include "base/values/kivpointer.h"        // for URefPointer
#include "base/values/kivstring.h"         // for names and texts
#include "base/values/kivvariant.h"        // for values
#include "base/values/kivvariantvector.h"  // for KivVariantVectorFilter

class KivStringVector;

// ==== lexer and operator texts (base/eval/kiveval_scan.cpp) ====

// Operator codes; the text of each is opStr[code]. Codes 15, 33, 34, 43,
// 44, 45 and 46 never come from the lexer: 33, 34, 43, 44 and 45 name
// nodes of the parse tree.
enum OpType : int {
  OpPlus = 0,          // +
  OpMinus = 1,         // - (also the prefix)
  OpMul = 2,           // *
  OpDiv = 3,           // /
  OpAnd = 4,           // &
  OpOr = 5,            // |
  OpAndAnd = 6,        // &&
  OpOrOr = 7,          // ||
  OpShl = 8,           // shl
  OpShr = 9,           // shr
  OpEq = 10,           // ==
  OpLs = 11,           // <
  OpGt = 12,           // >
  OpLse = 13,          // <=
  OpGte = 14,          // >=
  OpMinus2 = 15,       // -, used by no node
  OpNot = 16,          // !
  OpNotNot = 17,       // !!
  OpNeq = 18,          // !=
  OpIntDiv = 19,       // //
  OpDiv3 = 20,         // ///
  OpMatch = 21,        // ~
  OpNotMatch = 22,     // !~
  OpAssign = 23,       // =
  OpImply = 24,        // =>
  OpPower = 25,        // **
  OpIn = 26,           // in
  OpNotIn = 27,        // !in
  OpSwap = 28,         // <->
  OpKey = 29,          // -> (the node of value:key)
  OpShift = 30,        // >>
  OpMod = 31,          // %
  OpLeftShift = 32,    // <<
  OpIndex = 33,        // value[index]
  OpDollar = 34,       // $ inside an index
  OpPercent2 = 35,     // %%
  OpScope = 36,        // ::
  OpContains = 37,     // ~~
  OpNotContains = 38,  // !~~
  OpStarts = 39,       // ~^
  OpNotStarts = 40,    // !~^
  OpEnds = 41,         // ~$
  OpNotEnds = 42,      // !~$
  OpArray = 43,        // {...} or [...]
  OpConditional = 44,  // c ? a : b
  OpObject = 45,       // JSON object
  OpEmpty = 46,        // the empty text
  OpTypeCount = 47
};

// The operator texts, indexed by OpType; constant data, ready before any
// initialiser runs.
extern const char* const opStr[OpTypeCount];

// The OpType of an operator text of one to three characters; -1 otherwise.
int str2op(const char* text);
// Whether str2op knows the text; the code (or -1) goes to *op when given.
bool isOp(const char* text, int* op);
// Whether c is a regular-expression option letter: i, n or q OR 1, 2 or 8
// into flags.
bool parse_regex_flag(char c, int& flags);
// The text after its leading '0' characters.
const char* pfnz(const char* text);
// A letter followed only by letters and digits.
bool isIdent(const char* text);
// The part of the text before its first '|' (all of it without one).
KivString splitRword(const KivString& text);

enum class LexemKind : int { Value = 0, Char = 1, Identifier = 2, Operator = 3, End = 5 };

// 0: expressions ('#' and C block comments, identifiers of letters, digits
// and '_'); 1: markup ("<!-- -->" comments, identifiers with ':', '-', '.').
enum SyntaxStyle : int { ExpressionStyle = 0, MarkupStyle = 1 };

// One token. value: a literal, or an identifier's name as a String.
// op: the operator (Operator) or the character's code (Char). assignOp: for
// the compound form "op=", the operator before the '='; -1 otherwise.
struct Lexem {
  LexemKind kind = LexemKind::End;
  KivVariant value;
  int op = -1;
  int assignOp = -1;
};

class Scaner {
public:
  // With noCopy the text is read in place and must outlive the lexer.
  Scaner(const char* text, bool noCopy, SyntaxStyle style = ExpressionStyle);
  ~Scaner();
  Scaner(const Scaner&) = delete;
  Scaner& operator=(const Scaner&) = delete;

  // Starts on another text (buffer and style stay); its length.
  int Reset(const char* text, bool noCopy);
  // Skips blanks, tabs, line feeds and carriage returns; whether any were.
  bool skipSpaces();
  // Skips one comment; *unterminated is set when a block comment runs to
  // the end of the text.
  bool skipComments(bool* unterminated);
  // The text of the next token in buffer; empty at the end or before an
  // unreadable character, null when a comment or quoted token cannot end.
  const char* getNext();
  // The next token (mark is set first). Without parseStrings string
  // literals carry a null string.
  Lexem getLexem(bool parseStrings);
  // From start (-1: from pos) up to the first of the stop characters or
  // the end; pos ends there.
  KivString getUntilChar(const char* stops, int start);
  // From pos up to the next line feed or carriage return.
  KivString getUnixBody();
  // From pos up to the next line end; a backslash before a line end joins
  // the next line with one line feed.
  KivString getAliasBody();

  // Fills singleDivsTab.
  static void initsingleDivsTab();
  // 1 for the characters that form a token of their own; indexed by
  // unsigned char. Zero-initialised static data, filled on first use.
  static unsigned char singleDivsTab[256];
  static bool initsingleDivsTabReady;

  int pos;                        // next character to read
  int mark;                       // pos when the last getLexem began
  const char* source;             // the text given
  const char* scanned;            // the text read: source or the copy
  KivString* ownedCopy;           // private copy, null with noCopy
  int length;                     // of the text, up to its NUL
  int numberKind;                 // last number: 2 integer, 3 real, 10 with L
  int line;                       // line feeds passed
  int column;                     // characters since the last line feed
  const char* lineStart;          // current line in source
  const char* previousLineStart;  // previous line in source
  char* buffer;                   // the current token, NUL-terminated
  int bufferCapacity;
  bool doubleGreaterAllowed;  // ">>" reads as one operator
  int quotedLength;           // last quoted token with its quotes
  SyntaxStyle style;

private:
  // What getNext read, for getLexem.
  enum TokenClass { NoToken, QuotedToken, WordToken, NumberToken, SingleToken };

  void takeText(const char* text, bool noCopy);
  char at(int i) const { return i < length ? scanned[i] : 0; }
  void pass();       // one character, counting lines
  void put(char c);  // appends to buffer
  void clearBuffer();
  bool readQuoted();  // false: unreadable
  void readWord();
  void readNumber();
  bool skipBlockComment(int openLength, const char* close, bool nested, bool* unterminated);
  void extendOperator();
  Lexem numberLexem() const;
  Lexem quotedLexem(bool parseStrings);
  Lexem operatorLexem();

  int bufferLength_;
  TokenClass tokenClass_;
};

// ==== end lexer and operator texts ====

// ==== parser and node tree (base/eval/kiveval_parse.cpp) ====

// One node of a parsed expression, shared through URefPointer. A leaf has
// op -1 and tells by index what it is (the marks of KivEval); an inner
// node has index -1 and the operator, its operands in children.
class KivEvalNode {
public:
  int32_t refCount;  // URefPointer holders
  int32_t index;     // leaf kind or call index; -1 for inner nodes
  int32_t op;        // OpType of an inner node; -1 for a leaf
  KivVariant value;  // a leaf's constant, or a call's type hint
  KivString name;    // of a call or named constant
  GVector<URefPointer<KivEvalNode> > children;
  // Levels of the subtree, this node included. The parser bounds it, so
  // that evaluating, copying and releasing a tree cannot recurse without
  // limit.
  int32_t height;

  explicit KivEvalNode(int op = -1, int index = -1);
  // A node of the operator with the three children, null ones included.
  KivEvalNode(int op, KivEvalNode* first, KivEvalNode* second, KivEvalNode* third);
  // A copy would carry the holder count of the original.
  KivEvalNode(const KivEvalNode&) = delete;
  KivEvalNode& operator=(const KivEvalNode&) = delete;

  void append(KivEvalNode* child);
  bool isLeaf() const { return op < 0; }
  // A literal, folded value or named constant (index -1 or -10).
  bool isConstantLeaf() const { return op < 0 && (index == -1 || index == -10); }
  // A constant leaf whose evaluated copy is bit for bit its value (a copy
  // of an Int or Logical drops the qualifier): it may be read in place.
  bool isExactConstant() const;
  const KivEvalNode* child(int i) const {
    return i < children.size() ? children[i].get() : nullptr;
  }
};

// Codes of the first error (errorKind); users test only for non-zero.
enum EvalError : int {
  EvalNoError = 0,
  EvalSyntaxError = 1,   // every message but the following
  EvalBracketError = 4,  // "Syntax error" inside ( ) or [ ], "']' expected", "':' exptected"
  EvalParenError = 13    // "')' expected"
};

// The evaluator. Concrete evaluators derive from it and override, in this
// order, defaultArgument, supportedFunctions, funcI and funcHash: their own
// functions and columns have indexes below 0x100000; the registry's
// functions (kivEvalBuiltins) are 0x100000 + their index.
class KivEval {
public:
  // Bits of flags.
  enum : int {
    ParsingFlag = 2,      // a parse runs: own functions and columns give Null
    FoldFlag = 4,         // fold calls of constants while parsing
    JsonFlag = 8,         // [ ] arrays, { "key": value } objects, typed arrays
    ConditionalFlag = 16,  // inside a conditional: no key access, no range
    OwnNamesFirst = 32     // funcHash is asked before the registry: own
                           // functions hide registry functions of their name
  };
  // Leaf marks and index ranges of KivEvalNode::index; answers of funcHash.
  enum : int {
    ConstantLeaf = -1,
    NamedConstantLeaf = -10,
    ByNameLeaf = -11,
    ImplicitArgumentLeaf = -12,
    UnknownName = -2,
    BadArgumentCount = -3,
    IndexTooLarge = -4,
    BuiltinBase = 0x100000,
    BuiltinLast = 0x1FFFFF
  };
  // Limits on hostile texts: parentheses, brackets, braces and
  // conditionals open at once, and the height of the tree.
  enum : int { MaxNesting = 256, MaxHeight = 2000 };

  // Folding only (flags 4).
  KivEval();
  explicit KivEval(int flags);
  virtual ~KivEval();
  KivEval(const KivEval&) = delete;
  KivEval& operator=(const KivEval&) = delete;

  // The implicit argument of a name written without parentheses; Null: none.
  virtual KivVariant defaultArgument() const;
  // The names the evaluator knows, listed when a name is unknown.
  virtual KivStringVector supportedFunctions() const;
  // The value of own function or column index.
  virtual KivVariant funcI(int index, const KivVariantVector& args) const;
  // The index of a name the registry does not know, with its result type;
  // or UnknownName, BadArgumentCount, IndexTooLarge. The base knows none.
  virtual int funcHash(const KivString& name, int nofArgs, KivVariantType& type);

  // Parses the text (read in place during the call) into root; clears the
  // error first. False with errorText set when it does not parse.
  bool setExpression(const char* text);
  bool parse();
  const Lexem& getLexem();
  // Records the error unless one is recorded since the last setExpression.
  void setError(int kind, const KivString& text);

  // Clears flags and evaluates root.
  KivVariant eval();
  // eval () into result; false (errorText into *error when given) when an
  // error has been recorded since the last setExpression.
  bool eval(KivVariant& result, KivString* error);
  // The value of one node; context is the value being indexed, if any.
  KivVariant evalNode(const KivEvalNode* node, const KivVariant* context);
  // Leaves resolved by name (-11): "unknown identifier" here.
  KivVariant funcIByName(const KivString& name, const KivVariantVector& args);
  int evalType() const { return 1; }

  // The registry's message sink: errorFn and fresh counters.
  static void resetErrorCount(int (*errorFn)(const char*));
  static KivString opAsString(int op);

  // The substructure test of pattern ~ and ~~ on chemicals, installed by
  // the chemistry layer (base cannot reach chemicals); without it no
  // chemical matches. Constant-initialised.
  static bool (*substructureMatch)(const KivVariant& chemical, const KivVariant& pattern);

  Scaner* scanner;
  Lexem lexem;
  URefPointer<KivEvalNode> root;
  int flags;
  KivString errorText;
  int errorKind;  // EvalError
  int errorPosition;

protected:
  typedef URefPointer<KivEvalNode> NodeRef;

  // Grammar levels, loosest first; null on failure. empty, when given, is
  // set when the expression had no token at all.
  NodeRef expression(bool* empty = nullptr);
  NodeRef E0();
  NodeRef E1();
  NodeRef E();
  NodeRef T();
  NodeRef F();
  NodeRef testExpr(const NodeRef& condition);
  NodeRef constArrayI(char close);
  NodeRef jsonArrayI();

private:
  NodeRef primary();
  NodeRef postfixes(NodeRef node);
  NodeRef parenthesised();
  NodeRef name();
  bool argumentList(KivEvalNode* call, bool* fold, KivVariantVector& values);
  bool checkBuiltinCall(int builtin, KivEvalNode* call, KivVariantVector& values);
  NodeRef binary(int op, const NodeRef& left, const NodeRef& right);
  NodeRef comparison(int op, const NodeRef& left, const NodeRef& right);
  NodeRef foldConstant(const NodeRef& node, int wantedType);
  KivVariant parseTimeValue(const KivEvalNode* node);
  bool enter();
  void leave() { --nesting_; }
  bool atChar(char c) const;
  bool tooHigh(const KivEvalNode* node);

  // Evaluation by node kind (base/eval/kiveval_eval.cpp).
  KivVariant evalLeaf(const KivEvalNode* node, const KivVariant* context);
  void evalArguments(const KivEvalNode* node, const KivVariant* context, KivVariantVector& args);
  KivVariant evalArithmetic(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalComparison(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalListFilter(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalPattern(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalTextTest(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalMembership(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalKey(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalIndex(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalRange(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalArray(const KivEvalNode* node, const KivVariant* context);
  KivVariant evalObject(const KivEvalNode* node, const KivVariant* context);
  // A constant leaf's own value, or the node's value in scratch.
  const KivVariant& valueOf(const KivEvalNode* node, const KivVariant* context,
                            KivVariant& scratch);

  int nesting_;
};

// Used by the comparisons: a call on the right of a constant takes the
// constant's type as its type hint.
void castRightByLeft(const URefPointer<KivEvalNode>& left, const URefPointer<KivEvalNode>& right);

// ==== end parser and node tree ====

// ==== value filters (base/eval/kiveval_filter.cpp) ====
// Predicates on one value, for KivVariantVector::filter; made on the stack
// for one selection.

class EqFilter : public KivVariantVectorFilter {
public:
  explicit EqFilter(const KivVariant& value) : v(value) {}
  bool operator()(const KivVariant& x) const override;
  KivVariant v;
};

class NeqFilter : public KivVariantVectorFilter {
public:
  explicit NeqFilter(const KivVariant& value) : v(value) {}
  bool operator()(const KivVariant& x) const override;
  KivVariant v;
};

class LsFilter : public KivVariantVectorFilter {
public:
  explicit LsFilter(const KivVariant& value) : v(value) {}
  bool operator()(const KivVariant& x) const override;
  KivVariant v;
};

class GtFilter : public KivVariantVectorFilter {
public:
  explicit GtFilter(const KivVariant& value) : v(value) {}
  bool operator()(const KivVariant& x) const override;
  KivVariant v;
};

class LseFilter : public KivVariantVectorFilter {
public:
  explicit LseFilter(const KivVariant& value) : v(value) {}
  bool operator()(const KivVariant& x) const override;
  KivVariant v;
};

class GteFilter : public KivVariantVectorFilter {
public:
  explicit GteFilter(const KivVariant& value) : v(value) {}
  bool operator()(const KivVariant& x) const override;
  KivVariant v;
};

// A search of the regular expression, compiled once with the options the
// pattern text carries.
class MatchFilter : public KivVariantVectorFilter {
public:
  explicit MatchFilter(const KivString& pattern);
  // Searches with an expression compiled before, which outlives the filter.
  explicit MatchFilter(const KivRegex& compiled) : shared(&compiled) {}
  bool operator()(const KivVariant& x) const override;
  KivRegex r;
  const KivRegex* shared = nullptr;
};

// The three text tests ignore case when the pattern carries option i.
class SubstrFilter : public KivVariantVectorFilter {
public:
  explicit SubstrFilter(const KivString& pattern) : p(pattern) {}
  bool operator()(const KivVariant& x) const override;
  KivString p;
};

class StartsFilter : public KivVariantVectorFilter {
public:
  explicit StartsFilter(const KivString& pattern) : p(pattern) {}
  bool operator()(const KivVariant& x) const override;
  KivString p;
};

class EndsFilter : public KivVariantVectorFilter {
public:
  explicit EndsFilter(const KivString& pattern) : p(pattern) {}
  bool operator()(const KivVariant& x) const override;
  KivString p;
};

// ==== end value filters ====

#endif
