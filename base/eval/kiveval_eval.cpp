// Evaluation of a parsed expression: KivEval walks the tree of KivEvalNode
// into a KivVariant with the variant's own arithmetic and comparison, adds
// the logical operators, pattern and text tests, filters of lists of maps,
// membership, indexing with "$", arrays and objects, and calls of the
// concrete evaluator's functions and of the registry's built-ins. A failing
// node records the first error and gives Null; evaluation goes on.
#include "base/eval/kiveval.h"

#include "base/eval/kivevalfuncs.h"     // for the registry
#include "base/values/kivstringvector.h"  // for the joined messages
#include "base/values/numvector.h"        // for typed arrays

namespace kiveval_eval_h {

// Mixed is final: no later element leads out of it. The order of the elements counts, since 1 then
// 2.5 gives RealArray, while 2.5 then 1 gives Mixed.
enum ArrayState { Undecided, IntArray, RealArray, StringArray, Mixed };

// The element type that decides a typed array, one element at a time.
ArrayState nextArrayState(ArrayState state, KivVariantType t) {
  switch (state) {
    case Undecided:
      if (t == KV_Int) return IntArray;
      if (t == KV_Real) return RealArray;
      if (t == KV_String) return StringArray;
      return Undecided;
    case IntArray:
      if (t == KV_Int) return IntArray;
      return t == KV_Real ? RealArray : Mixed;
    case RealArray: return t == KV_Real ? RealArray : Mixed;
    case StringArray: return t == KV_String ? StringArray : Mixed;
    default: return Mixed;
  }
}

// Case is ignored when the pattern carries option i.
StringCmpMode patternMode(const KivString& p) {
  return (p.optionByte() & KivRegex::IgnoreCase) ? CaseInsensitive : ExactBytes;
}

// The three text tests by operator: contains, starts with, ends with.
bool textTest(int op, const KivString& s, const KivString& p) {
  StringCmpMode m = patternMode(p);
  switch (op) {
    case OpContains:
    case OpNotContains: return s.index(p.length(), p.data(), 0, m) >= 0;
    case OpStarts:
    case OpNotStarts: return s.startsWith(p.length(), p.data(), m);
    default: return s.endsWith(p.length(), p.data(), m);
  }
}

// Negated operators have no test of their own. The callers run the positive test and return found
// != negate, so a test that can't succeed makes the negated form true.
bool negatedOp(int op) {
  return op == OpNotMatch || op == OpNotContains || op == OpNotStarts || op == OpNotEnds ||
         op == OpNotIn;
}

// Search by halves in a list sorted by compareTo.
bool sortedContains(const KivVariantVector& list, const KivVariant& e) {
  // An empty list starts with hi = -1 and skips the loop. The order must be the one compareTo
  // gives, or a value that is present can be missed.
  int lo = 0, hi = list.size() - 1;
  while (lo <= hi) {
    // Taking half the distance keeps the sum within int, which lo + hi might not stay in.
    int mid = lo + (hi - lo) / 2;
    int c = list[mid].compareTo(e);
    if (c == 0) return true;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return false;
}

// Used for lists made during evaluation, whose order is unknown, so every element may have to be
// compared.
bool listContains(const KivVariantVector& list, const KivVariant& e) {
  for (const KivVariant& v : list)
    if (v.compareTo(e) == 0) return true;
  return false;
}

// substructureMatch is a hook that starts as null. Until a program sets it no chemical matches,
// and the negated operators give true.
bool chemicalMatches(const KivVariant& chemical, const KivVariant& pattern) {
  if (!chemical.defined() || !KivEval::substructureMatch) return false;
  return KivEval::substructureMatch(chemical, pattern);
}

// An integer position of a range, capped at the largest int.
int64_t rangePosition(const KivVariant& v, bool* ok) {
  // Only the upper end is capped: 2147483650 becomes 2147483647, while zero and negative positions
  // pass unchanged and are refused by evalRange.
  int64_t n = v.toInt(ok);
  return n > 2147483647 ? 2147483647 : n;
}

// A null child is not exact. It goes through evalNode, which gives Null for it.
bool exact(const KivEvalNode* n) { return n && n->isExactConstant(); }

// The two operands of a binary node, the right one evaluated first (the
// members are made in their order); an exact constant is read in place
// rather than copied.
struct Operands {
  const KivEvalNode* rn;
  const KivEvalNode* ln;
  // C++ initialises members in the order of declaration, not of the initialiser list. Declaring lv
  // before rv would evaluate the left side first, and with two failing operands the other error
  // would be the one recorded.
  const KivVariant rv, lv;
  Operands(KivEval& eval, const KivEvalNode* node, const KivVariant* context)
      : rn(node->child(1)), ln(node->child(0)),
        rv(exact(rn) ? KivVariant() : eval.evalNode(rn, context)),
        lv(exact(ln) ? KivVariant() : eval.evalNode(ln, context)) {}
  // The reference points into the tree or into this object, so the Operands must outlive each use
  // of it. The evaluators therefore keep it as a named local and not as a temporary.
  const KivVariant& r() const { return exact(rn) ? rn->value : rv; }
  const KivVariant& l() const { return exact(ln) ? ln->value : lv; }
};

}  // namespace kiveval_eval_h

// ---- entry points ----

KivVariant KivEval::eval() {
  // All flags are cleared, those given to the constructor included. With JsonFlag gone, evalArray
  // builds plain lists here and typed arrays arise only in evaluations made while parsing.
  flags = 0;
  return evalNode(root, nullptr);
}

// The recorded error is not reset before evaluating, so one left by the parse also gives false.
// The result is assigned in both cases, and the error string is touched only on failure.
bool KivEval::eval(KivVariant& result, KivString* error) {
  result = eval();
  if (errorKind == EvalNoError) return true;
  if (error) *error = errorText;
  return false;
}

KivVariant KivEval::funcIByName(const KivString& name, const KivVariantVector&) {
  setError(EvalSyntaxError, KivString("unknown identifier '") + name + "'");
  return KivVariant();
}

// The message sink belongs to the shared registry, so the new errorFn and the reset apply to every
// evaluator that calls built-ins, not to one object.
void KivEval::resetErrorCount(int (*errorFn)(const char*)) {
  FuncMessageIO& io = kivEvalBuiltins().io;
  io.errorFn = errorFn;
  io.resetErrorCounts();
}

// ---- nodes ----

const KivVariant& KivEval::valueOf(const KivEvalNode* node, const KivVariant* context,
                                   KivVariant& scratch) {
  // The result refers either to the value in the tree or to scratch. The caller must keep scratch
  // alive as long as it uses the reference.
  if (node && node->isConstantLeaf()) return node->value;
  scratch = evalNode(node, context);
  return scratch;
}

// The context is the value being indexed, and "$" is its size. It is passed down unchanged except
// by evalKey, evalIndex and evalRange, which put their own value in its place for the positions,
// and by the pattern and text tests, which evaluate a key without one.
KivVariant KivEval::evalNode(const KivEvalNode* node, const KivVariant* context) {
  if (!node) return KivVariant();
  if (node->isLeaf()) return evalLeaf(node, context);
  switch (node->op) {
    case OpMinus:
      // The number of children tells the sign from the subtraction: -a has one child and a - b has
      // two.
      if (node->children.size() == 1) return -evalNode(node->child(0), context);
      return evalArithmetic(node, context);
    case OpPlus:
    case OpMul:
    case OpDiv:
    case OpPower:
    case OpMod: return evalArithmetic(node, context);
    case OpAnd:
    case OpOr: {
      // Both sides are evaluated before they are combined, so an error in one is recorded even
      // when the other already decides the result.
      bool r = evalNode(node->child(1), context).toBool();
      bool l = evalNode(node->child(0), context).toBool();
      return KivVariant(node->op == OpAnd ? (l && r) : (l || r));
    }
    case OpNot: return KivVariant(!evalNode(node->child(0), context).toBool());
    case OpEq:
    case OpLs:
    case OpGt:
    case OpLse:
    case OpGte:
    case OpNeq:
      // Three children come from list:key on the left of the comparison; KivEval::comparison
      // builds them in the order list, right side, key.
      if (node->children.size() == 3) return evalListFilter(node, context);
      return evalComparison(node, context);
    case OpMatch:
    case OpNotMatch: return evalPattern(node, context);
    case OpContains:
    case OpNotContains:
    case OpStarts:
    case OpNotStarts:
    case OpEnds:
    case OpNotEnds: return evalTextTest(node, context);
    case OpIn:
    case OpNotIn: return evalMembership(node, context);
    case OpKey: return evalKey(node, context);
    case OpIndex:
      if (node->children.size() == 3) return evalRange(node, context);
      return evalIndex(node, context);
    case OpDollar:
      // In v[$-1:$] on five elements the positions become 4 and 5, the last two.
      if (context) return KivVariant(context->vectorSize());
      setError(EvalSyntaxError, "can not use '$' outside index [] expression\n");
      return KivVariant();
    case OpArray: return evalArray(node, context);
    case OpConditional:
      // Only the chosen branch is evaluated, so the other one can't record an error.
      if (evalNode(node->child(0), context).toBool()) return evalNode(node->child(1), context);
      return evalNode(node->child(2), context);
    case OpObject: return evalObject(node, context);
    // The parser also builds nodes for operators that have no rule here, such as OpShl, and these
    // fail only when they are evaluated.
    default:
      setError(EvalSyntaxError, KivString("'") + opAsString(node->op) + "' is not supported\n");
      return KivVariant();
  }
}

void KivEval::evalArguments(const KivEvalNode* node, const KivVariant* context,
                            KivVariantVector& args) {
  int n = node->children.size();
  if (n == 0) return;  // no list allocated
  args.reserve(n);
  // Arguments run from left to right, unlike the operands of arithmetic and comparison.
  for (int k = 0; k < n; ++k) args.append(evalNode(node->child(k), context));
}

KivVariant KivEval::evalLeaf(const KivEvalNode* node, const KivVariant* context) {
  int index = node->index;
  if (index == ConstantLeaf || index == NamedConstantLeaf) return node->value;
  if (index == ImplicitArgumentLeaf) return defaultArgument();
  KivVariantVector args;
  evalArguments(node, context, args);
  if (index == ByNameLeaf) return funcIByName(node->name, args);
  // Registry functions are stored as BuiltinBase plus their position, as name() sets them. Indexes
  // below that range belong to the concrete evaluator's funcI.
  if (index >= BuiltinBase && index <= BuiltinLast) {
    KivEvalFuncSearch& registry = kivEvalBuiltins();
    KivVariant v = registry.evalFunc(index - BuiltinBase, args);
    // The sink is shared and kept until resetErrorCount.
    if (!registry.io.messages.isEmpty() && errorKind == EvalNoError)
      setError(EvalSyntaxError, registry.io.messages.join("\n"));
    return v;
  }
  // While parsing, the concrete evaluator isn't asked from here. Null stands for a value not yet
  // known, and the parser doesn't fold on it.
  if (flags & ParsingFlag) return KivVariant();
  return funcI(index, args);
}

// ---- arithmetic and comparison: the right operand first ----

KivVariant KivEval::evalArithmetic(const KivEvalNode* node, const KivVariant* context) {
  const kiveval_eval_h::Operands operands(*this, node, context);
  const KivVariant& r = operands.r();
  const KivVariant& l = operands.l();
  switch (node->op) {
    case OpPower: return l.toPower(r);
    case OpMod: {
      // No signal from integers: % 0 has no value, % -1 is always 0.
      int64_t b = r.toInt();
      if (b == 0) return KivVariant();
      // The smallest int64_t divided by -1 doesn't fit in the type, and C++ leaves its remainder
      // undefined too. Answering 0 directly avoids the operation.
      if (b == -1) return KivVariant(static_cast<int64_t>(0));
      // The remainder takes the sign of the left operand: -7 % 3 is -1.
      return KivVariant(static_cast<int64_t>(l.toInt() % b));
    }
    default: break;
  }
  // The compound operators below change v. It has to be a variable of its own, because l may refer
  // to the constant stored in the tree.
  KivVariant v = l.numBinOpConvert(r);
  switch (node->op) {
    case OpPlus: v += r; break;
    case OpMinus: v -= r; break;
    case OpMul: v *= r; break;
    default: v /= r; break;
  }
  return v;
}

KivVariant KivEval::evalComparison(const KivEvalNode* node, const KivVariant* context) {
  const kiveval_eval_h::Operands operands(*this, node, context);
  const KivVariant& r = operands.r();
  const KivVariant& l = operands.l();
  int c = l.compareTo(r);
  // A qualified real whose order is open passes no comparison of order.
  bool ordered = l.ordered(c);
  switch (node->op) {
    // Equality and inequality look at c alone; the open order matters only to the four comparisons
    // between them.
    case OpEq: return KivVariant(c == 0);
    case OpLs: return KivVariant(ordered && c < 0);
    case OpGt: return KivVariant(ordered && c > 0);
    case OpLse: return KivVariant(ordered && c <= 0);
    case OpGte: return KivVariant(ordered && c >= 0);
    default: return KivVariant(c != 0);
  }
}

// list:key op value: the maps of the list whose entry passes the comparison.
KivVariant KivEval::evalListFilter(const KivEvalNode* node, const KivVariant* context) {
  // The value and the key are evaluated before the list, so their errors are recorded first.
  KivVariant value = evalNode(node->child(1), context);
  KivString key = evalNode(node->child(2), context).toString();
  KivVariantVector list = evalNode(node->child(0), context).toVVector();
  switch (node->op) {
    // The last argument is the negation, which stays false because != has a filter of its own.
    case OpEq: return KivVariant(list.filter(key, EqFilter(value), false));
    case OpLs: return KivVariant(list.filter(key, LsFilter(value), false));
    case OpGt: return KivVariant(list.filter(key, GtFilter(value), false));
    case OpLse: return KivVariant(list.filter(key, LseFilter(value), false));
    case OpGte: return KivVariant(list.filter(key, GteFilter(value), false));
    default: return KivVariant(list.filter(key, NeqFilter(value), false));
  }
}

// ---- patterns and text tests ----

KivVariant KivEval::evalPattern(const KivEvalNode* node, const KivVariant* context) {
  bool negate = kiveval_eval_h::negatedOp(node->op);
  KivVariant subject = evalNode(node->child(0), context);
  KivVariant scratch;
  // A constant pattern is read in place: it was compiled once while parsing.
  const KivVariant& pattern = valueOf(node->child(1), context, scratch);
  if (node->children.size() >= 3) {
    // The key is evaluated without a context, so "$" in it records an error. A text key filters a
    // list of maps, another key picks one element as the subject, and Null leaves the subject
    // whole.
    KivVariant key = evalNode(node->child(2), nullptr);
    if (key.type() == KV_String) {
      KivVariantVector list = subject.toVVector();
      // A pattern that is already compiled is handed over as it is; text is compiled once by the
      // constructor of MatchFilter and then used for all entries.
      if (pattern.type() == KV_Regexp && pattern.regexPtr())
        return KivVariant(list.filter(key.stringRef(), MatchFilter(*pattern.regexPtr()), negate));
      return KivVariant(list.filter(key.stringRef(), MatchFilter(pattern.toString()), negate));
    }
    if (!key.isNull()) {
      bool ok = true;
      subject = subject.indexAt(key, &ok);
      if (!ok) {
        setError(EvalSyntaxError, KivString("bad index '") + key.toString() + "'\n");
        return KivVariant();
      }
    }
  }
  bool found;
  // Chemicals are tested first because their pattern is matched by structure, whatever type it
  // has.
  if (subject.type() == KV_Chemical) {
    found = kiveval_eval_h::chemicalMatches(subject, pattern);
  } else if (pattern.type() == KV_Regexp) {
    found = pattern.regexPtr() && subject.toString().index(*pattern.regexPtr()) >= 0;
  } else {
    // A text pattern that gets here is compiled at each evaluation. If that fails, found is false
    // and the negated match gives true.
    KivRegex r(pattern.toString());
    found = r.compile(0) == RegexNoError && subject.toString().index(r) >= 0;
  }
  return KivVariant(found != negate);
}

KivVariant KivEval::evalTextTest(const KivEvalNode* node, const KivVariant* context) {
  int op = node->op;
  bool negate = kiveval_eval_h::negatedOp(op);
  KivVariant subject = evalNode(node->child(0), context);
  KivVariant scratch;
  const KivVariant& pattern = valueOf(node->child(1), context, scratch);
  if (node->children.size() >= 3) {
    KivVariant key = evalNode(node->child(2), nullptr);
    if (key.type() == KV_String) {
      KivVariantVector list = subject.toVVector();
      KivString p = pattern.toString();
      const KivString& k = key.stringRef();
      if (op == OpContains || op == OpNotContains)
        return KivVariant(list.filter(k, SubstrFilter(p), negate));
      if (op == OpStarts || op == OpNotStarts)
        return KivVariant(list.filter(k, StartsFilter(p), negate));
      return KivVariant(list.filter(k, EndsFilter(p), negate));
    }
  }
  // Only the contains operators match chemicals by structure; starts and ends compare the text
  // form.
  if ((op == OpContains || op == OpNotContains) && subject.type() == KV_Chemical)
    return KivVariant(kiveval_eval_h::chemicalMatches(subject, pattern) != negate);
  return KivVariant(kiveval_eval_h::textTest(op, subject.toString(), pattern.toString()) != negate);
}

// ---- membership, key access, indexes ----

KivVariant KivEval::evalMembership(const KivEvalNode* node, const KivVariant* context) {
  KivVariant e = evalNode(node->child(0), context);
  const KivEvalNode* list = node->child(1);
  bool found;
  // KivEval::comparison sorts under the same condition, a constant leaf holding a KV_Collection.
  // The two tests must change together, or the search by halves would run on an unsorted list.
  if (list && list->isConstantLeaf() && list->value.type() == KV_Collection) {
    found = kiveval_eval_h::sortedContains(list->value.collectionRef(), e);  // sorted while parsing
  } else {
    KivVariant v = evalNode(list, context);
    // A right side that is no collection contains nothing, so the negated form is true for it.
    found = v.type() == KV_Collection && kiveval_eval_h::listContains(v.collectionRef(), e);
  }
  return KivVariant(found != kiveval_eval_h::negatedOp(node->op));
}

KivVariant KivEval::evalKey(const KivEvalNode* node, const KivVariant* context) {
  KivVariant v = evalNode(node->child(0), context);
  KivVariant key = evalNode(node->child(1), &v);
  // No success flag is passed, so a key that isn't found records no error here, unlike in
  // evalIndex.
  KivVariant r = v.indexAt(key);
  // Key access always gives a vector.
  if (r.type() == KV_String || !KivVariant::isVectorType(r.type()))
    return KivVariant(KivVariantVector(1, r));
  return r;
}

KivVariant KivEval::evalIndex(const KivEvalNode* node, const KivVariant* context) {
  KivVariant v = evalNode(node->child(0), context);
  // The indexed value becomes the context, so in v[w[$]] the "$" is the size of w and not of v.
  KivVariant index = evalNode(node->child(1), &v);
  bool ok = true;
  KivVariant r = v.indexAt(index, &ok);
  if (ok) return r;
  setError(EvalSyntaxError, KivString("bad index '") + index.toString() + "'\n");
  return KivVariant();
}

KivVariant KivEval::evalRange(const KivEvalNode* node, const KivVariant* context) {
  KivVariant v = evalNode(node->child(0), context);
  bool firstOk = true, lastOk = true;
  int64_t first = kiveval_eval_h::rangePosition(evalNode(node->child(1), &v), &firstOk);
  int64_t last = kiveval_eval_h::rangePosition(evalNode(node->child(2), &v), &lastOk);
  // Positions count from 1 and both ends belong to the range: 2:4 on five elements becomes
  // vectorMid(1, 3). The bounds also make the casts to int lossless.
  if (lastOk && last >= first && first >= 1 && last <= v.vectorSize())
    return v.vectorMid(static_cast<int>(first - 1), static_cast<int>(last - first + 1));
  setError(EvalSyntaxError, KivString("bad index pair '") + i64toa(static_cast<long>(first)) + ":" +
                                i64toa(static_cast<long>(last)) + "'\n");
  return KivVariant();
}

// ---- arrays and objects ----

KivVariant KivEval::evalArray(const KivEvalNode* node, const KivVariant* context) {
  int n = node->children.size();
  if (n == 0) return KivVariant(KivVariantVector());
  KivVariantVector list;
  list.reserve(n);
  kiveval_eval_h::ArrayState state = kiveval_eval_h::Undecided;
  bool typed = (flags & JsonFlag) != 0;
  for (int k = 0; k < n; ++k) {
    list.append(evalNode(node->child(k), context));
    if (typed) state = kiveval_eval_h::nextArrayState(state, list[k].type());
  }
  // Undecided and Mixed arrays stay plain lists; only a decided state converts the elements.
  if (typed) {
    if (state == kiveval_eval_h::IntArray) return KivVariant(list.toIVector());
    if (state == kiveval_eval_h::RealArray) return KivVariant(list.toRVector());
    if (state == kiveval_eval_h::StringArray) return KivVariant(list.toSVector());
  }
  return KivVariant(list);
}

KivVariant KivEval::evalObject(const KivEvalNode* node, const KivVariant* context) {
  KivVariantMap map;
  // Keys stand at even places and values right after them. A last key without a value is not read.
  for (int k = 0; k + 1 < node->children.size(); k += 2) {
    KivVariant value = evalNode(node->child(k + 1), context);
    KivVariant key = evalNode(node->child(k), context);
    // Keys are text, so the number 1 and the string "1" name the same entry.
    map[key.toString()] = value;  // a later pair replaces an earlier one
  }
  return KivVariant(map);
}
