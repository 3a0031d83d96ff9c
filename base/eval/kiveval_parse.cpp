// The parser of the expression language: a recursive descent over the
// tokens of Scaner into a tree of KivEvalNode, with names resolved in the
// registry of built-in functions and then through the concrete evaluator,
// constants folded while parsing, constant patterns compiled once and
// constant lists sorted for membership tests; the first error survives.
#include "base/eval/kiveval.h"

#include <cstdint>  // for INT64_MIN
#include <cstring>  // for strcmp

#include "base/eval/kivevalfuncs.h"     // for the registry
#include "base/values/kivsort.h"          // for sorting constant lists
#include "base/values/kivstringvector.h"  // for supportedFunctions

namespace kiveval_parse_h {

const char kSyntaxError[] = "Syntax error";
const char kTooDeep[] = "expression nested too deeply";

// All these operators share one level of precedence in E1.
bool isComparison(int op) {
  switch (op) {
    case OpEq:
    case OpLs:
    case OpGt:
    case OpLse:
    case OpGte:
    case OpNeq:
    case OpMatch:
    case OpNotMatch:
    case OpIn:
    case OpNotIn:
    case OpSwap:
    case OpContains:
    case OpNotContains:
    case OpStarts:
    case OpNotStarts:
    case OpEnds:
    case OpNotEnds: return true;
    default: return false;
  }
}

// The lowest value type the result type allows (1 to 30); 0 when none.
int typeHintOf(const TypeDesc& result) {
  // A result that allows kinds 2 and 5 gives 2. name() stores the hint as an empty value of that
  // type in the call node.
  for (int kind = 1; kind < KV_TypeCount; ++kind)
    if (result.allows(kind)) return kind;
  return KV_Null;
}

// The one signature of a registry function, or null when it has none or
// several (its own and alternatives count alike).
const FuncSignature* onlySignature(const FuncDesc* f) {
  int n = (f->hasSignature ? 1 : 0) + f->alternatives.size();
  if (n != 1) return nullptr;
  return f->hasSignature ? &f->signature : &f->alternatives[0]->signature;
}

// Whether a subtree can be evaluated while parsing without losing anything:
// no "$", no implicit argument, no call answered by the concrete evaluator
// (its columns and functions give Null while parsing).
bool contextFree(const KivEvalNode* node) {
  // Ask this before evaluating early: evalNode would record an error for a "$" without context,
  // and that would fail the whole parse. The test is strict, so even v[$] with a constant v waits
  // for evaluation.
  if (!node) return true;
  if (node->op == OpDollar) return false;
  if (node->isLeaf()) {
    int i = node->index;
    if (i == KivEval::ImplicitArgumentLeaf || i == KivEval::ByNameLeaf) return false;
    // Indexes from 0 up that lie outside the registry's range are the concrete evaluator's own
    // functions.
    if (i >= 0 && (i < KivEval::BuiltinBase || i > KivEval::BuiltinLast)) return false;
  }
  for (int k = 0; k < node->children.size(); ++k)
    if (!contextFree(node->children[k].get())) return false;
  return true;
}

// The leaf starts with a reference count of 0, and the first NodeRef or append that takes it
// becomes an owner.
KivEvalNode* constantLeaf(const KivVariant& value) {
  KivEvalNode* leaf = new KivEvalNode(-1, KivEval::ConstantLeaf);
  leaf->value = value;
  return leaf;
}

}  // namespace kiveval_parse_h

// ---- KivEvalNode ----

KivEvalNode::KivEvalNode(int op_, int index_) : refCount(0), index(index_), op(op_), height(1) {
  // An operator node carries no leaf index, whatever the caller passed.
  if (op >= 0) index = -1;
}

KivEvalNode::KivEvalNode(int op_, KivEvalNode* first, KivEvalNode* second, KivEvalNode* third)
    : KivEvalNode(op_) {
  // All three are appended even when null, so the node has exactly three children. That matters
  // because evalNode chooses some meanings by their number.
  append(first);
  append(second);
  append(third);
}

// Operands reads such a value straight from the tree. An Int or Logical with a qualifier, and
// types not listed here, go through evalNode instead.
bool KivEvalNode::isExactConstant() const {
  if (!isConstantLeaf()) return false;
  switch (value.type()) {
    case KV_Null:
    case KV_Real:
    case KV_String: return true;
    case KV_Int:
    case KV_Logical: return value.qualifier() == 0;
    default: return false;
  }
}

// A leaf has height 1, and children of heights 1 and 3 give a node of height 4. A child must be
// complete before it is appended, since growth below it later doesn't reach the parent. A null
// child counts as a child but adds no height.
void KivEvalNode::append(KivEvalNode* child) {
  children.append(URefPointer<KivEvalNode>(child));
  if (child && child->height >= height) height = child->height + 1;
}

// In a comparison with a constant on the left and a call on the right, the call's type hint takes
// the constant's type: a Real constant turns an Int hint into a Real one. Only the hint changes,
// as evalLeaf doesn't read the value of a call.
void castRightByLeft(const URefPointer<KivEvalNode>& left, const URefPointer<KivEvalNode>& right) {
  if (!left || !right || !right->isLeaf() || !left->isConstantLeaf()) return;
  if (right->index < 0 && right->index != KivEval::ByNameLeaf) return;
  const KivVariant& constant = left->value;
  if (constant.isNull() || constant.type() == right->value.type()) return;
  right->value = right->value.convertTo(constant.type());
}

// ---- KivEval: set-up and errors ----

bool (*KivEval::substructureMatch)(const KivVariant&, const KivVariant&) = nullptr;

// Without a flag word, folding of the concrete evaluator's calls is on.
KivEval::KivEval() : KivEval(FoldFlag) {}

KivEval::KivEval(int flagWord)
    : scanner(nullptr), flags(flagWord), errorKind(EvalNoError), errorPosition(0), nesting_(0) {}

KivEval::~KivEval() { delete scanner; }

// Null means that a name without parentheses gets no implicit argument. The defaults here suit an
// evaluator that has no names of its own.
KivVariant KivEval::defaultArgument() const { return KivVariant(); }

KivStringVector KivEval::supportedFunctions() const { return KivStringVector(); }

// Null also tells name() that a call can't be folded.
KivVariant KivEval::funcI(int, const KivVariantVector&) const { return KivVariant(); }

int KivEval::funcHash(const KivString&, int, KivVariantType& type) {
  type = KV_Null;
  return UnknownName;
}

// Later errors are dropped, so callers may set a general message after a failed step without
// hiding a more precise one. The position is where the scanner stands, which is already past the
// current token.
void KivEval::setError(int kind, const KivString& text) {
  if (errorKind != EvalNoError) return;
  errorKind = kind;
  errorText = text;
  errorPosition = scanner ? scanner->pos : 0;
}

// The parser looks one token ahead: lexem is the next token not yet taken, and each rule that
// succeeds leaves it on the first token after its own text.
const Lexem& KivEval::getLexem() {
  lexem = scanner->getLexem(true);
  return lexem;
}

bool KivEval::atChar(char c) const {
  return lexem.kind == LexemKind::Char && lexem.op == static_cast<unsigned char>(c);
}

// Each success must be paired with one leave() on every path, while a failure needs none. The
// count limits recursion of the parser itself, before any node exists.
bool KivEval::enter() {
  if (nesting_ >= MaxNesting) {
    setError(EvalSyntaxError, kiveval_parse_h::kTooDeep);
    return false;
  }
  ++nesting_;
  return true;
}

// This limits the tree, which enter() can't do alone: 1+1+1+... is read in a loop without nesting,
// yet each operator adds a level that evalNode and contextFree later walk by recursion.
bool KivEval::tooHigh(const KivEvalNode* node) {
  if (node->height <= MaxHeight) return false;
  setError(EvalSyntaxError, kiveval_parse_h::kTooDeep);
  return true;
}

bool KivEval::setExpression(const char* text) {
  delete scanner;
  // Cleared before the new scanner is made, so that a failure there doesn't leave a pointer for
  // the destructor to delete again.
  scanner = nullptr;
  scanner = new Scaner(text, true, ExpressionStyle);
  errorKind = EvalNoError;
  return parse();
}

bool KivEval::parse() {
  if (!scanner) return false;
  scanner->Reset(scanner->source, true);
  // An error recorded before the call is kept and makes the parse return false; setExpression
  // clears it first.
  if (errorKind == EvalNoError) {
    errorText = KivString();
    errorPosition = 0;
  }
  nesting_ = 0;
  getLexem();
  // While this flag is set, evalLeaf gives Null instead of calling funcI, so early evaluations
  // don't reach the concrete evaluator's data.
  flags |= ParsingFlag;
  bool empty = false;
  root = expression(&empty);
  flags &= ~ParsingFlag;
  if (errorKind != EvalNoError) return false;
  if (root && !empty && lexem.kind == LexemKind::End) return true;
  // Also trailing tokens that no rule takes.
  setError(EvalSyntaxError, kiveval_parse_h::kSyntaxError);
  return false;
}

// ---- the binary levels ----

KivEval::NodeRef KivEval::binary(int op, const NodeRef& left, const NodeRef& right) {
  // Callers get null both for a failure below and for a tree that is too high; only the second has
  // always recorded its error.
  NodeRef node(new KivEvalNode(op));
  node->append(left.get());
  node->append(right.get());
  if (tooHigh(node)) return NodeRef();
  return node;
}

// The lowest level of precedence. Below it E0 takes "and", E1 comparisons, E sums, T products and
// F one prefixed primary. The empty flag tells a caller that the text ended, as opposed to an
// expression that failed.
KivEval::NodeRef KivEval::expression(bool* empty) {
  if (empty) *empty = lexem.kind == LexemKind::End;
  if (lexem.kind == LexemKind::End) return NodeRef();
  NodeRef left = E0();
  while (left && lexem.kind == LexemKind::Operator && (lexem.op == OpOr || lexem.op == OpOrOr)) {
    int op = lexem.op;
    if (getLexem().kind == LexemKind::End) return NodeRef();
    NodeRef right = E0();
    if (!right) return NodeRef();
    left = binary(op, left, right);
  }
  // The test comes after the loop, so the whole "or" expression is the condition: a or b ? c : d
  // tests a or b.
  if (left && atChar('?')) return testExpr(left);
  return left;
}

KivEval::NodeRef KivEval::E0() {
  NodeRef left = E1();
  while (left && lexem.kind == LexemKind::Operator && (lexem.op == OpAnd || lexem.op == OpAndAnd)) {
    int op = lexem.op;
    if (getLexem().kind == LexemKind::End) return NodeRef();
    NodeRef right = E1();
    if (!right) return NodeRef();
    left = binary(op, left, right);
  }
  return left;
}

KivEval::NodeRef KivEval::E1() {
  NodeRef left = E();
  // Comparisons group from the left: a < b < c compares the logical result of a < b with c.
  while (left && lexem.kind == LexemKind::Operator && kiveval_parse_h::isComparison(lexem.op)) {
    int op = lexem.op;
    if (getLexem().kind == LexemKind::End) return NodeRef();
    NodeRef right = E();
    if (!right) return NodeRef();
    left = comparison(op, left, right);
  }
  return left;
}

KivEval::NodeRef KivEval::E() {
  NodeRef left = T();
  while (
      left && lexem.kind == LexemKind::Operator &&
      (lexem.op == OpPlus || lexem.op == OpMinus || lexem.op == OpIntDiv || lexem.op == OpDiv3)) {
    int op = lexem.op;
    if (getLexem().kind == LexemKind::End) return NodeRef();
    NodeRef right = T();
    if (!right) return NodeRef();
    // The loop makes the operators group from the left, so 10 - 4 - 3 is (10 - 4) - 3 = 3.
    left = binary(op, left, right);
  }
  return left;
}

KivEval::NodeRef KivEval::T() {
  NodeRef left = F();
  while (left && lexem.kind == LexemKind::Operator &&
         (lexem.op == OpMul || lexem.op == OpDiv || lexem.op == OpShl || lexem.op == OpShr ||
          lexem.op == OpPower || lexem.op == OpMod)) {
    int op = lexem.op;
    if (getLexem().kind == LexemKind::End) return NodeRef();
    NodeRef right = F();
    if (!right) return NodeRef();
    left = binary(op, left, right);
  }
  return left;
}

// One comparison; list:key on the left makes the node (list, right, key).
KivEval::NodeRef KivEval::comparison(int op, const NodeRef& left, const NodeRef& right) {
  // The OpKey node is dropped and its two children are used directly. Their places must match
  // those that evalListFilter, evalPattern and evalTextTest read: list 0, right side 1, key 2.
  bool keyForm = left->op == OpKey && left->children.size() == 2;
  NodeRef node;
  if (keyForm)
    node = new KivEvalNode(op, left->children[0].get(), right.get(), left->children[1].get());
  else
    node = binary(op, left, right);
  if (!node || tooHigh(node)) return NodeRef();
  if (op == OpMatch || op == OpNotMatch) {
    // A constant pattern is compiled once here; one that does not compile
    // stays text (and matches nothing).
    if (right->isConstantLeaf() && right->value.type() != KV_Regexp) {
      bool ok = true;
      KivVariant r = right->value.convertTo(KV_Regexp, &ok);
      // The leaf is changed in place; the new node already refers to it and so sees the compiled
      // pattern.
      if (ok) right->value = r;
    }
  } else if (!keyForm) {
    castRightByLeft(left, right);
  }
  // The sort is done in place on the leaf's own list, which evalMembership then searches by
  // halves. A list of one element or none needs no sorting.
  if ((op == OpIn || op == OpNotIn) && right->isConstantLeaf() &&
      right->value.type() == KV_Collection && right->value.vectorSize() > 1)
    kivSort(right->value.collectionRef(), 0);  // searched by halves
  return node;
}

KivEval::NodeRef KivEval::testExpr(const NodeRef& condition) {
  if (!enter()) return NodeRef();
  int saved = flags & ConditionalFlag;
  // In a ? b : c the flag stops postfixes() from reading b:c as key access. The earlier state is
  // saved because conditionals nest.
  flags |= ConditionalFlag;
  getLexem();  // past '?'
  NodeRef yes = expression();
  NodeRef no;
  if (yes) {
    if (atChar(':')) {
      getLexem();
      // The second branch is a full expression, so a ? b : c ? d : e groups as a ? b : (c ? d :
      // e).
      no = expression();
    } else {
      setError(EvalBracketError, "':' exptected");
    }
  }
  flags = (flags & ~ConditionalFlag) | saved;
  leave();
  if (!no) return NodeRef();
  NodeRef node(new KivEvalNode(OpConditional, condition.get(), yes.get(), no.get()));
  if (tooHigh(node)) return NodeRef();
  return node;
}

// ---- primaries ----

KivEval::NodeRef KivEval::F() {
  int prefix = -1;
  if (lexem.kind == LexemKind::Operator) {
    // No other operator can start an operand. Null without a message lets the caller decide, and
    // parse() ends with the general syntax error.
    if (lexem.op != OpMinus && lexem.op != OpNot) return NodeRef();
    prefix = lexem.op;
    getLexem();
    // The one Int whose digits have no Int of their own: 2**63 after a
    // minus, so that the smallest Int that toString writes reads back.
    if (prefix == OpMinus && lexem.kind == LexemKind::Value && scanner->numberKind == 2) {
      const char* digits = scanner->buffer;
      while (digits[0] == '0' && digits[1]) digits++;
      if (std::strcmp(digits, "9223372036854775808") == 0) {
        lexem.value = KivVariant(static_cast<int64_t>(INT64_MIN));
        // The value already carries its sign, and negating it again would overflow.
        prefix = -1;
      }
    }
  }
  NodeRef node = primary();  // a second prefix fails there
  if (node) node = postfixes(node);
  if (!node || prefix < 0) return node;
  // The prefix is applied after the postfixes, so -v[2] negates the element, but before the binary
  // operators, so -a * b is (-a) * b.
  NodeRef wrapped(new KivEvalNode(prefix));
  wrapped->append(node.get());
  if (tooHigh(wrapped)) return NodeRef();
  return wrapped;
}

KivEval::NodeRef KivEval::primary() {
  switch (lexem.kind) {
    case LexemKind::Value: {
      NodeRef leaf(kiveval_parse_h::constantLeaf(lexem.value));
      getLexem();
      return leaf;
    }
    case LexemKind::Identifier: return name();
    case LexemKind::Char: break;
    default: return NodeRef();
  }
  if (atChar('$')) {
    getLexem();
    return NodeRef(new KivEvalNode(OpDollar));
  }
  if (atChar('(')) return parenthesised();
  NodeRef array;
  if (atChar('[')) {
    // With JsonFlag "[" opens a list and "{" an object; without it lists are written in "{}", and
    // "[" serves only as an index after a value.
    if (!(flags & JsonFlag)) return NodeRef();
    array = constArrayI(']');
  } else if (atChar('{')) {
    array = (flags & JsonFlag) ? jsonArrayI() : constArrayI('}');
  } else {
    return NodeRef();
  }
  // A more precise error recorded further down survives, since setError keeps the first.
  if (!array) setError(EvalSyntaxError, kiveval_parse_h::kSyntaxError);
  return array;
}

KivEval::NodeRef KivEval::parenthesised() {
  if (!enter()) return NodeRef();
  int saved = flags & ConditionalFlag;
  // Inside parentheses ":" can't belong to an outer conditional, so it means key access again, as
  // in a ? (b:c) : d.
  flags &= ~ConditionalFlag;
  NodeRef inner;
  if (getLexem().kind == LexemKind::End) {
    setError(EvalSyntaxError, kiveval_parse_h::kSyntaxError);
  } else {
    bool empty = false;
    inner = expression(&empty);
    if (!inner || empty) {
      setError(EvalBracketError, kiveval_parse_h::kSyntaxError);
      inner = NodeRef();
    } else if (!atChar(')')) {
      setError(EvalParenError, "')' expected");
      inner = NodeRef();
    } else {
      getLexem();
    }
  }
  flags = (flags & ~ConditionalFlag) | saved;
  leave();
  return inner;
}

KivEval::NodeRef KivEval::postfixes(NodeRef node) {
  // Each turn wraps the node read so far, so v[1].name first indexes v and then takes the entry
  // from that element.
  for (;;) {
    if (atChar('[')) {
      if (!enter()) return NodeRef();
      // ':' ends the first position; outside a conditional it starts the
      // last one.
      int saved = flags & ConditionalFlag;
      flags |= ConditionalFlag;
      getLexem();
      bool empty = false;
      NodeRef first = expression(&empty);
      // The flag is restored before the last position is read, so only the first one must stop at
      // ":".
      flags = (flags & ~ConditionalFlag) | saved;
      NodeRef last;
      bool good = first && !empty;
      // Inside a conditional the ":" is not taken as a range, and v[1:2] there needs parentheses
      // around it.
      if (good && !saved && atChar(':')) {
        getLexem();
        last = expression(&empty);
        good = last && !empty;
      }
      if (!good) {
        setError(EvalBracketError, kiveval_parse_h::kSyntaxError);
      } else if (!atChar(']')) {
        setError(EvalBracketError, "']' expected");
        good = false;
      }
      leave();
      if (!good) return NodeRef();
      getLexem();
      NodeRef index(new KivEvalNode(OpIndex));
      index->append(node.get());
      index->append(first.get());
      if (last) index->append(last.get());
      if (tooHigh(index)) return NodeRef();
      node = index;
      continue;
    }
    bool dot = atChar('.');
    // Within a conditional the ":" is left for testExpr or for the end of a first position.
    if (!dot && !(atChar(':') && !(flags & ConditionalFlag))) return node;
    // value.key indexes by the key's text; value:key is key access.
    getLexem();
    if (lexem.kind != LexemKind::Value && lexem.kind != LexemKind::Identifier) return NodeRef();
    // The key is stored as text even when it was written as a number, so list:3 looks for the key
    // "3".
    NodeRef key(kiveval_parse_h::constantLeaf(KivVariant(lexem.value.toString())));
    getLexem();
    NodeRef access(new KivEvalNode(dot ? OpIndex : OpKey));
    access->append(node.get());
    access->append(key.get());
    if (tooHigh(access)) return NodeRef();
    node = access;
  }
}

// ---- names and calls ----

KivVariant KivEval::parseTimeValue(const KivEvalNode* node) {
  if (!kiveval_parse_h::contextFree(node)) return KivVariant();
  return evalNode(node, nullptr);
}

// After '(': the arguments up to ')' (commas optional); each is evaluated
// at once for folding. False when an error was recorded.
bool KivEval::argumentList(KivEvalNode* call, bool* fold, KivVariantVector& values) {
  if (!enter()) return false;
  int saved = flags & ConditionalFlag;
  flags &= ~ConditionalFlag;
  getLexem();
  if (atChar(')')) {
    getLexem();
  } else {
    while (lexem.kind != LexemKind::End) {  // "f(" reads as "f()"
      bool empty = false;
      NodeRef arg = expression(&empty);
      if (!arg || empty) break;  // the list ends here, without a message
      call->append(arg.get());
      if (tooHigh(call)) break;
      KivVariant v = parseTimeValue(arg);
      if (errorKind != EvalNoError) break;
      // One unknown argument stops the folding of the whole call, but its Null is still appended
      // so that values and children keep the same places.
      if (v.isNull()) *fold = false;
      values.append(v);
      // Without the comma the loop simply goes on, so f(1 2) has two arguments.
      if (atChar(',')) getLexem();
      if (atChar(')')) {
        getLexem();
        break;
      }
    }
  }
  flags = (flags & ~ConditionalFlag) | saved;
  leave();
  return errorKind == EvalNoError;
}

// The argument count and keyword arguments of a registry function with a
// single signature.
bool KivEval::checkBuiltinCall(int builtin, KivEvalNode* call, KivVariantVector& values) {
  const FuncDesc* f = kivEvalBuiltins().functions[builtin];
  const FuncSignature* s = kiveval_parse_h::onlySignature(f);
  // With several signatures, or none, nothing is checked here.
  if (!s) return true;
  int n = call->children.size();
  // With three arguments of which one has a default, a call needs at least 3 - 1 = 2. Only a
  // shortage is refused; surplus arguments pass this test.
  if (s->nofArgs() - s->nofDefaults() > n) {
    setError(EvalSyntaxError, KivString("bad number of arguments: ") + itoa(n) +
                                  " in call to function '" + call->name + "'");
    return false;
  }
  for (int k = 0; k < f->localWords.size() && k < n; ++k) {
    const LocalPreference& words = f->localWords[k];
    KivEvalNode* arg = call->children[k].get();
    // Positions without a keyword table take any text.
    if (words.words.isEmpty() || !arg || arg->op >= 0 || arg->index != ConstantLeaf ||
        arg->value.type() != KV_String)
      continue;
    // A text constant in a keyword position is replaced in the tree by its code, so the spelling
    // is looked up once while parsing and not at each call.
    int code = 0;
    if (!words.valueByName(arg->value.stringRef(), &code)) {
      setError(EvalSyntaxError, KivString("unknown keyword '") + arg->value.stringRef() +
                                    "' in function '" + call->name + "'");
      return false;
    }
    arg->value = KivVariant::inlineValue(KV_Enum, code);
    // Keeps the early value in step with the changed argument.
    if (k < values.size()) values.r(k) = arg->value;
  }
  return true;
}

// Resolves a word in steps: the registry, then the concrete evaluator, which under OwnNamesFirst
// may also override a registry name. The arguments are read before funcHash is asked, because it
// needs their number.
KivEval::NodeRef KivEval::name() {
  KivString word = lexem.value.toString();
  int code = UnknownName;
  int hint = KV_Null;
  KivVariant constant;
  KivEvalFuncSearch& registry = kivEvalBuiltins();
  int i = -1;
  if (registry.nameIndex.find(word, &i) && i >= 0 && i < registry.functions.size() &&
      registry.functions[i]) {
    const FuncDesc* f = registry.functions[i];
    if (f->isEvalFunc()) {
      code = BuiltinBase + i;
      const FuncSignature* s = f->firstSignature();
      if (s) hint = kiveval_parse_h::typeHintOf(s->result);
    } else {
      code = NamedConstantLeaf;
      constant = f->constValue;
    }
  }
  getLexem();
  NodeRef call(new KivEvalNode(-1, code));
  call->name = word;
  bool fold = (flags & FoldFlag) != 0;
  KivVariantVector values;
  if (atChar('(')) {
    if (!argumentList(call, &fold, values)) return NodeRef();
  } else if (!defaultArgument().isNull()) {
    call->append(new KivEvalNode(-1, ImplicitArgumentLeaf));
    // The implicit argument is known only at evaluation, so such a call can't be folded.
    fold = false;
  }
  int n = call->children.size();
  if (code != UnknownName && (flags & OwnNamesFirst)) {
    KivVariantType type = KV_Null;
    int own = funcHash(word, n, type);
    // Only an index below the registry's range overrides; any other answer keeps the registry's
    // function or constant.
    if (own >= 0 && own < BuiltinBase) {
      code = own;
      hint = type;
    }
  }
  if (code == UnknownName) {
    KivVariantType type = KV_Null;
    code = funcHash(word, n, type);
    hint = type;
    // An index from the registry's range would call the wrong function.
    if (code >= BuiltinBase) code = IndexTooLarge;
    // Other negative codes are leaf kinds of the tree or unknown, and must not be stored as
    // function indexes.
    if (code < 0 && code != BadArgumentCount && code != IndexTooLarge) code = UnknownName;
  }
  if (code == BadArgumentCount) {
    setError(EvalSyntaxError, KivString("bad number of arguments: ") + itoa(n) +
                                  " in call to function '" + word + "'");
    return NodeRef();
  }
  if (code == IndexTooLarge) {
    setError(EvalSyntaxError,
             KivString("function index exceeds allowed limit: function '") + word + "'");
    return NodeRef();
  }
  if (code == UnknownName) {
    KivString message = KivString("unknown identifier '") + word + "'";
    KivStringVector names = supportedFunctions();
    if (!names.isEmpty()) message += KivString("\n\tSupported names: ") + names.join(",");
    setError(EvalSyntaxError, message);
    return NodeRef();
  }
  call->index = code;
  if (code == NamedConstantLeaf) {
    if (n > 0) {
      setError(EvalSyntaxError, KivString("constant '") + word + "' called as function");
      return NodeRef();
    }
    call->value = constant;
    return call;
  }
  if (code >= BuiltinBase && !checkBuiltinCall(code - BuiltinBase, call, values)) return NodeRef();
  if (hint != KV_Null) call->value = KivVariant::createEmpty(hint);
  // Only the concrete evaluator's own calls are asked: the registry's
  // indexes mean nothing to its funcI.
  if (fold && code < BuiltinBase) {
    // This runs while parsing, also for a call without arguments. A funcI whose answer depends on
    // data not yet present must return Null here, or its early answer is fixed in the tree.
    KivVariant folded = funcI(code, values);
    if (!folded.isNull()) return NodeRef(kiveval_parse_h::constantLeaf(folded));
  }
  return call;
}

// ---- arrays and objects ----

// A node of constants only becomes a constant leaf of its value when that
// value has the wanted type.
KivEval::NodeRef KivEval::foldConstant(const NodeRef& node, int wantedType) {
  // The check comes first because evalNode would record errors or give Null for parts known only
  // later. Folding gives comparison() the constant list it sorts for membership tests.
  if (!kiveval_parse_h::contextFree(node)) return node;
  KivVariant v = evalNode(node, nullptr);
  if (v.type() != wantedType) return node;
  return NodeRef(kiveval_parse_h::constantLeaf(v));
}

KivEval::NodeRef KivEval::constArrayI(char close) {
  if (!enter()) return NodeRef();
  NodeRef array(new KivEvalNode(OpArray));
  getLexem();  // past the opening character
  bool good = true;
  while (good && !atChar(close)) {
    bool empty = false;
    NodeRef element = expression(&empty);
    // At the end of the text expression() gives null, so a list that is never closed fails instead
    // of looping.
    good = element && !empty;
    if (!good) break;
    array->append(element.get());
    if (tooHigh(array)) good = false;
    // Commas are optional and one may follow the last element: {1 2} and {1,2,} are both read as
    // two elements.
    if (atChar(',')) getLexem();
  }
  leave();
  if (!good) return NodeRef();
  getLexem();
  return foldConstant(array, KV_Collection);
}

KivEval::NodeRef KivEval::jsonArrayI() {
  if (!enter()) return NodeRef();
  NodeRef object(new KivEvalNode(OpObject));
  getLexem();  // past '{'
  bool good = true;
  while (!atChar('}')) {
    // Stays false until the pair is complete, so each break on the way out reports failure.
    good = false;
    if (lexem.kind != LexemKind::Value || lexem.value.type() != KV_String) {
      setError(EvalSyntaxError, "String constant expected");
      break;
    }
    // The key is taken directly from the token. Read by expression(), it would swallow the ":" and
    // its value as key access.
    NodeRef key(kiveval_parse_h::constantLeaf(lexem.value));
    getLexem();
    if (!atChar(':')) {
      setError(EvalSyntaxError, "':' expected");
      break;
    }
    getLexem();
    NodeRef value = expression();
    if (!value) break;
    // Key and value are appended together, which keeps the alternating order that evalObject
    // reads.
    object->append(key.get());
    object->append(value.get());
    if (tooHigh(object)) break;
    good = true;
    if (atChar('}')) break;
    if (!atChar(',')) {
      setError(EvalSyntaxError, "',' expected");
      good = false;
      break;
    }
    // The loop tests for "}" again after the comma, so a comma after the last pair is accepted.
    getLexem();
  }
  leave();
  if (!good) return NodeRef();
  getLexem();
  return foldConstant(object, KV_Map);
}
