// Helpers of the expression evaluator tests: a concrete evaluator that
// knows a few names as columns (with values, a type hint, an implicit
// argument and a list of supported names set by the test), the prefix
// text of a parsed tree, and a compact text of a value with its type.
#ifndef VKB_TESTS_BASE_EVAL_TESTEVAL_H
#define VKB_TESTS_BASE_EVAL_TESTEVAL_H

#include <map>
#include <string>

#include "base/eval/kiveval.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "tests/base/values/testvalues.h"

namespace testeval {

using testvalues::str;

// Names a b c d m x y z are columns 0 to 7 (a has the type Int); k is
// function 8, which adds its arguments and folds while parsing; g takes no
// arguments (-3 otherwise); big answers an index beyond the limit.
class NamesEval : public KivEval {
public:
  explicit NamesEval(int flagWord = FoldFlag) : KivEval(flagWord) {}

  KivVariant defaultArgument() const override { return implicit; }
  KivStringVector supportedFunctions() const override { return supported; }
  KivVariant funcI(int index, const KivVariantVector& args) const override {
    ++calls;
    if (index == 8) {
      KivVariant sum(0);
      for (const KivVariant& v : args) sum += v;
      return sum;
    }
    if (flags & ParsingFlag) return KivVariant();
    auto it = values.find(index);
    return it == values.end() ? KivVariant() : it->second;
  }
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override {
    static const char* const columns[] = {"a", "b", "c", "d", "m", "x", "y", "z"};
    type = KV_Null;
    for (int i = 0; i < 8; ++i) {
      if (name != columns[i]) continue;
      if (i == 0) type = KV_Int;
      return i;
    }
    if (name == "k") return 8;
    if (name == "g") return nofArgs ? BadArgumentCount : 9;
    if (name == "big") return IndexTooLarge;
    return UnknownName;
  }

  // Column index -> value.
  std::map<int, KivVariant> values;
  KivVariant implicit;
  KivStringVector supported;
  mutable int calls = 0;
};

// Prefix text of a tree: constants as literals (a Regexp as /text/, an Enum
// as E<code>), named constants as #name, the implicit argument as @, calls
// as name(args), inner nodes as (op children).
inline std::string tree(const KivEvalNode* n) {
  if (!n) return "null";
  std::string inner;
  for (int i = 0; i < n->children.size(); ++i) inner += " " + tree(n->children[i].get());
  if (!n->isLeaf()) return "(" + std::string(opStr[n->op]) + inner + ")";
  switch (n->index) {
    case KivEval::ConstantLeaf:
      if (n->value.type() == KV_Regexp) return "/" + str(n->value.toString()) + "/";
      if (n->value.type() == KV_Enum) return "E" + std::to_string(n->value.rawInt());
      return str(n->value.toEvalString());
    case KivEval::NamedConstantLeaf: return "#" + str(n->name);
    case KivEval::ImplicitArgumentLeaf: return "@";
    default:
      if (inner.empty()) return str(n->name);
      return str(n->name) + "(" + inner.substr(1) + ")";
  }
}

// A value as <type>:<text>, lists and maps element by element:
// Collection{Int:1 Null:} and Map{n=Int:1}.
inline std::string describe(const KivVariant& v) {
  std::string type = str(KivVariant::typeName(v.type()));
  if (v.type() == KV_Collection) {
    std::string out = type + "{";
    const KivVariantVector& list = v.collectionRef();
    for (int i = 0; i < list.size(); ++i) out += (i ? " " : "") + describe(list[i]);
    return out + "}";
  }
  if (v.type() == KV_Map) {
    std::string out = type + "{";
    bool first = true;
    for (KivVariantMap::ConstIterator it = v.mapRef().begin(); it != v.mapRef().end(); ++it) {
      out += (first ? "" : " ") + str(it.key()) + "=" + describe(it.value());
      first = false;
    }
    return out + "}";
  }
  return type + ":" + str(v.toString());
}

// A map value of entries n = each number, and one String element x.
inline KivVariant mapsWithN(std::initializer_list<int> ns) {
  KivVariantVector list;
  for (int n : ns) {
    KivVariantMap m;
    m[KivString("n")] = KivVariant(n);
    list.append(KivVariant(m));
  }
  list.append(KivVariant("x"));
  return KivVariant(list);
}

}  // namespace testeval

#endif
