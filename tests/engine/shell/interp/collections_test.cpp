// Tests of collections and variant arrays: the system collection, reading
// through index words (keys, positions, ranges, key lists), element
// assignment and deletion, joining, word conversions and array deletion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tests/engine/testshell.h"

namespace collections_test {

// A chain of command words built by hand, as the evaluator passes them.
class Words {
public:
  // The integer goes into code, and real stays 0. Chained calls return *this, so an index such as
  // ["a",5] is written as str("a").num(5).close().
  Words& num(long i) { return add(WD_INTCONST, i, nullptr); }
  Words& real(double r, bool nd = false) {
    add(WD_REALCONST, 0, nullptr);
    // add() has already zeroed and linked the word, so the real value and the not-determined mark
    // are filled in on the last element afterwards.
    words_.back().real = r;
    words_.back().notDetermined = nd;
    return *this;
  }
  Words& logical(bool v) { return add(WD_LOGCONST, v, nullptr); }
  Words& str(const char* text) {
    // The record is made without a text buffer because bstrdup supplies one holding a copy of the
    // text.
    S_VAST* s = mkbfst(-1);
    s->vu = bstrdup(text);
    return add(WD_STRCONST, 0, s);
  }
  Words& keys(std::vector<const char*> texts) {
    S_VASTAY* a = mkbfstay(static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); i++) a->pt[i] = bstrdup(texts[i]);
    return add(WD_SARRAYCONST, 0, a);
  }
  // Arithmetic word 12 separates the two ends of a range, and word 9 below ends the index. Without
  // the closing word collectionIndex reports that ']' is expected.
  Words& colon() { return add(WD_ARITH, 12, nullptr); }
  Words& close() { return add(WD_ARITH, 9, nullptr); }
  // The word points at the caller's parray and copies nothing, so both see the same items. The
  // item kind travels in code.
  Words& parray(S_VAPTAY* p) { return add(WD_PARRAYCONST, p->itemKind, p); }
  S_CMWD* first() { return words_.empty() ? nullptr : &words_.front(); }
  // Needs at least one word, unlike first(), which returns null for an empty chain.
  S_CMWD* last() { return &words_.back(); }

private:
  Words& add(int type, long code, void* value) {
    // Appending to a deque does not move the elements already in it, so the prev and next pointers
    // stay valid. A vector could reallocate and leave them dangling.
    words_.emplace_back();
    S_CMWD& w = words_.back();
    // Clearing the word gives the first one a null prev and the last one a null next, which is how
    // the chain ends.
    memset(&w, 0, sizeof w);
    w.type = type;
    w.code = code;
    w.value = value;
    if (words_.size() > 1) {
      S_CMWD& before = words_[words_.size() - 2];
      before.next = &w;
      w.prev = &before;
    }
    return *this;
  }
  // Owns the words that the links point into. A copied Words object would still link into the
  // original's storage.
  std::deque<S_CMWD> words_;
};

KivVariant collectionOf(std::vector<KivVariant> items) {
  KivVariantVector v;
  for (const KivVariant& x : items) v.append(x);
  return KivVariant(v);
}

class CollectionsTest : public testshell::ShellOutputTest {
protected:
  template <class F>
  std::string errors(F f) {
    // Joins the text caught while f runs with what has reached the err stream, so a test finds a
    // message whichever way it was reported. Draining also keeps it from showing up in the next
    // check.
    std::string e = testshell::errorsOf(f);
    return e + testshell::drain(err);
  }

  // A user collection variable with an empty map.
  S_VAPTAY* collection(const char* name) {
    int index = -1;
    // nwshva creates the variable and returns its position in sh->vaptay. The map is then attached
    // by hand, because a collection is a parray with one slot that holds a KivVariantMap.
    EXPECT_EQ(nwshva(name, WD_PARRAY, &index), 1);
    S_VAPTAY* p = &sh->vaptay[index];
    p->pt = NNEW0(void*, 1);
    p->pt[0] = new KivVariantMap();
    p->size = 1;
    p->itemKind = PT_COLLECTION;
    return p;
  }
  // A user variant array with copies of the items.
  S_VAPTAY* variants(const char* name, std::vector<KivVariant> items) {
    int index = -1;
    EXPECT_EQ(nwshva(name, WD_PARRAY, &index), 1);
    S_VAPTAY* p = &sh->vaptay[index];
    p->itemKind = PT_VARIANT;
    // The extra slot keeps the allocation from being empty when there are no items, as with ve1
    // and ve2 below.
    p->pt = NNEW0(void*, static_cast<long long>(items.size()) + 1);
    // size serves as the write position and grows with the items, which relies on the new variable
    // starting with size 0.
    for (const KivVariant& v : items) p->pt[p->size++] = new KivVariant(v);
    return p;
  }
  // Valid for a collection alone, where slot 0 holds the map. In a variant array the same slot
  // holds a KivVariant.
  static KivVariantMap& map(S_VAPTAY* p) { return *static_cast<KivVariantMap*>(p->pt[0]); }
  static KivVariant item(const S_VAPTAY* p, int i) {
    const KivVariant* v = static_cast<const KivVariant*>(p->pt[i]);
    // A null slot counts as a null item, so callers can test isNull() without looking at the
    // pointer.
    return v ? *v : KivVariant();
  }
  // collectionIndex with the result and the reported text.
  void* index(S_VAPTAY* p, Words& w, int* type, std::string* e) {
    void* r = nullptr;
    S_CMWD* close = nullptr;
    *e = errors([&] { r = collectionIndex(p, w.first(), type, &close); });
    // On success the parser must stop exactly at the closing word. After a failure close is not
    // examined.
    if (r) {
      EXPECT_EQ(close, w.last());
    }
    return r;
  }
  int assign(int op, S_VAPTAY* p, Words& index, S_CMWD* value, std::string* e) {
    // The start value -1 differs from the results 0 and 1, so an assignment that never returned a
    // result would fail the comparison.
    int r = -1;
    *e = errors([&] { r = collectionAssign(op, p, index.first(), value); });
    return r;
  }
};

TEST_F(CollectionsTest, SystemCookieCollectionExistsAfterStartup) {
  int type = 0;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(fnimnaValue("HTTP.cookies", &type));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(type, WD_PARRAY);
  // The name lookup and the index stored in the shell must lead to the same record, since code may
  // reach the cookies either way.
  EXPECT_EQ(p, &sh->vaptay[sh->httpCookiesIndex]);
  EXPECT_EQ(p->itemKind, PT_COLLECTION);
  EXPECT_EQ(p->size, 1);
  EXPECT_TRUE(p->ptFlags & PT_SYSTEM_COLLECTION);
  EXPECT_EQ(collectionNof(p), 0);
  EXPECT_GT(sh->nSysParrays, sh->httpCookiesIndex);
  // The settings table HTTP has it as its column.
  int t = vkfntb("HTTP.cookies");
  ASSERT_GE(t, 0);
  ASSERT_EQ(sh->vatb[t].nCol, 1);
  // The table column is the variable itself and not a copy, so a change made through one name is
  // visible through the other.
  EXPECT_EQ(sh->vatb[t].tb[0], static_cast<void*>(p));
  EXPECT_GT(sh->vatb[t].nHeader, 5);
}

TEST_F(CollectionsTest, MissingKeyReadsNullAndAssignmentCreatesIt) {
  S_VAPTAY* c = collection("hc");
  Words key;
  key.str("name").close();
  int type = -1;
  std::string e;
  S_VAST* r = static_cast<S_VAST*>(index(c, key, &type, &e));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(e, "");
  EXPECT_EQ(type, WD_STRCONST);
  EXPECT_EQ(r->vu, nullptr);  // the null value, not an empty text
  // Reading a missing key must not insert it, so the collection is still empty.
  EXPECT_EQ(collectionNof(c), 0);

  Words value;
  value.num(7);
  EXPECT_EQ(assign(0, c, key, value.first(), &e), 1);
  EXPECT_EQ(e, "");
  EXPECT_EQ(collectionNof(c), 1);
  EXPECT_EQ(map(c)["name"].toInt(), 7);
  // Assigning to an element sets the changed flag on the variable as well as storing the value.
  EXPECT_TRUE(c->ptFlags & PT_ELEMENT_CHANGED);

  S_VAII* n = static_cast<S_VAII*>(index(c, key, &type, &e));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(type, WD_INTCONST);
  EXPECT_EQ(n->value, 7);
}

TEST_F(CollectionsTest, AssigningPastANestedArrayExtendsIt) {
  S_VAPTAY* c = collection("hc");
  map(c)["a"] = collectionOf({KivVariant(1), KivVariant(2)});
  Words w;
  // Index words are followed level by level: "a" selects the nested array, then position 5 counts
  // from 1. The array has 2 items, so positions 3 and 4 are filled with nulls and the text lands
  // at offset 4.
  w.str("a").num(5).close();
  Words value;
  value.str("five");
  std::string e;
  ASSERT_EQ(assign(0, c, w, value.first(), &e), 1) << e;
  const KivVariantVector& a = map(c)["a"].collectionRef();
  ASSERT_EQ(a.size(), 5);
  EXPECT_EQ(a[1].toInt(), 2);
  EXPECT_TRUE(a[2].isNull());
  EXPECT_TRUE(a[3].isNull());
  EXPECT_EQ(a[4].toString(), KivString("five"));
}

// One range to read from the five-item array, with the expected size or the expected message.
struct RangeCase {
  int from, to;  // to 0: open range
  int size;      // elements of the result; 0: failure
  const char* message;
};

TEST_F(CollectionsTest, RangesOfAVariantArray) {
  S_VAPTAY* v = variants("va", {KivVariant(10), KivVariant(20), KivVariant(30), KivVariant(40),
                                KivVariant(50)});
  const RangeCase cases[] = {{2, 4, 3, nullptr},
                             {2, 0, 4, nullptr},
                             {0, 3, 0, "index 0 is out of range [1-5]"},
                             {2, 6, 0, "index 6 is out of range [1-5]"}};
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ":" + std::to_string(c.to));
    Words w;
    w.num(c.from).colon();
    // For an open range the closing word follows the colon directly, and the range runs to the
    // last item.
    if (c.to) w.num(c.to);
    w.close();
    int type = -1;
    std::string e;
    S_VAPTAY* r = static_cast<S_VAPTAY*>(index(v, w, &type, &e));
    if (!c.size) {
      EXPECT_EQ(r, nullptr);
      // A range is refused as a whole when one end lies outside. It is not cut down to the items
      // that exist.
      EXPECT_NE(e.find(c.message), std::string::npos) << e;
      continue;
    }
    ASSERT_NE(r, nullptr) << e;
    EXPECT_EQ(type, WD_PARRAYCONST);
    EXPECT_EQ(r->itemKind, PT_VARIANT);
    ASSERT_EQ(r->size, c.size);
    EXPECT_EQ(item(r, 0).toInt(), 20);
    // The successful ranges start at 2, so the last value follows from the size: 3 items end at 10
    // * (1 + 3) = 40, and 4 items end at 50.
    EXPECT_EQ(item(r, c.size - 1).toInt(), 10 * (1 + c.size));
  }
}

TEST_F(CollectionsTest, PositionsAndUnsupportedIndices) {
  S_VAPTAY* v = variants("va", {KivVariant(1), KivVariant(), KivVariant(3.5)});
  S_VAPTAY* c = collection("hc");
  int type = -1;
  std::string e;
  Words second;
  second.num(2).close();
  // A null item reads as the null value.
  S_VAST* n = static_cast<S_VAST*>(index(v, second, &type, &e));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(type, WD_STRCONST);
  // A null item and a missing key look alike to the caller: a string record whose text pointer is
  // null.
  EXPECT_EQ(n->vu, nullptr);
  Words third;
  third.num(3).close();
  S_VADB* d = static_cast<S_VADB*>(index(v, third, &type, &e));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(type, WD_REALCONST);
  EXPECT_EQ(d->value, 3.5);
  Words fourth;
  fourth.num(4).close();
  EXPECT_EQ(index(v, fourth, &type, &e), nullptr);
  EXPECT_NE(e.find("index 4 is out of range [1-3]"), std::string::npos) << e;
  // An integer on the map base: null without a message.
  EXPECT_EQ(index(c, second, &type, &e), nullptr);
  EXPECT_EQ(e, "");
  // A position inside a number.
  Words deeper;
  // The first position reaches the number 1, which has nothing inside to index, so the second
  // position is reported as an unsupported index type.
  deeper.num(1).num(1).close();
  EXPECT_EQ(index(v, deeper, &type, &e), nullptr);
  EXPECT_NE(e.find("unsupported index type"), std::string::npos) << e;
  Words open;
  open.num(1);
  EXPECT_EQ(index(v, open, &type, &e), nullptr);
  EXPECT_NE(e.find("']' is expected"), std::string::npos) << e;
  // Other parrays are no base at all.
  S_VAPTAY* other = mkbfptay(1, 3);
  EXPECT_EQ(index(other, second, &type, &e), nullptr);
  EXPECT_EQ(e, "");
}

TEST_F(CollectionsTest, KeyOverAnArrayOfMaps) {
  KivVariantMap m1, m2, m3;
  m1["x"] = KivVariant(1);
  m2["y"] = KivVariant(2);
  m3["x"] = KivVariant(3);
  m3["z"] = KivVariant(4);
  // A key applied to an array of maps is looked up in each map. The result keeps one item per map,
  // with a null where the key is missing, so its positions still match the source.
  S_VAPTAY* v = variants("va", {KivVariant(m1), KivVariant(m2), KivVariant(m3)});
  Words w;
  w.str("x").close();
  int type = -1;
  std::string e;
  S_VAPTAY* r = static_cast<S_VAPTAY*>(index(v, w, &type, &e));
  ASSERT_NE(r, nullptr) << e;
  EXPECT_EQ(type, WD_PARRAYCONST);
  ASSERT_EQ(r->size, 3);
  EXPECT_EQ(item(r, 0).toInt(), 1);
  EXPECT_TRUE(item(r, 1).isNull());
  EXPECT_EQ(item(r, 2).toInt(), 3);

  // A key list keeps each map's listed entries.
  Words list;
  // Position 3 selects the third map, and the key list then makes a new collection from it. "q" is
  // not in that map and is dropped rather than stored as null.
  list.num(3).keys({"z", "q"}).close();
  S_VAPTAY* sub = static_cast<S_VAPTAY*>(index(v, list, &type, &e));
  ASSERT_NE(sub, nullptr) << e;
  EXPECT_EQ(sub->itemKind, PT_COLLECTION);
  EXPECT_EQ(collectionNof(sub), 1);
  EXPECT_EQ(map(sub)["z"].toInt(), 4);
}

TEST_F(CollectionsTest, DeletingKeysAndVectorElements) {
  S_VAPTAY* c = collection("hc");
  KivStringVector names;
  names.append(KivString("a"));
  names.append(KivString("b"));
  map(c)["s"] = KivVariant(names);
  map(c)["k"] = KivVariant(1);
  std::string e;
  Words absent;
  absent.str("nothing").close();
  // Deleting a key that does not exist succeeds without a message and changes nothing.
  EXPECT_EQ(assign(-1, c, absent, nullptr, &e), 1);
  EXPECT_EQ(e, "");
  EXPECT_EQ(collectionNof(c), 2);

  Words early;
  // The second position would reach inside a string, which deletion does not support. The vector
  // must still have both elements afterwards.
  early.str("s").num(1).num(1).close();
  EXPECT_EQ(assign(-1, c, early, nullptr, &e), 0);
  EXPECT_NE(e.find("unsupported index type for deletion"), std::string::npos) << e;
  EXPECT_EQ(map(c)["s"].vectorSize(), 2);

  Words element;
  element.str("s").num(1).close();
  EXPECT_EQ(assign(-1, c, element, nullptr, &e), 1) << e;
  ASSERT_EQ(map(c)["s"].vectorSize(), 1);
  // The remaining string moves down to offset 0.
  EXPECT_EQ(map(c)["s"].sVectorRef()[0], KivString("b"));

  // Through the pending index of the variable.
  Words key;
  key.str("k").close();
  // A pending index is used once: dtCollectionIndex deletes what it names and clears the pointer,
  // so the second call finds nothing to do and returns 0.
  c->pendingIndex = key.first();
  EXPECT_EQ(dtCollectionIndex(c), 1);
  EXPECT_EQ(c->pendingIndex, nullptr);
  EXPECT_FALSE(map(c).contains("k"));
  EXPECT_EQ(dtCollectionIndex(c), 0);

  Words list;
  // The list goes straight to deleteCollectionIndex, so it needs no closing word. The absent "zz"
  // does not stop "s" from being deleted, and since "k" is already gone the collection ends up
  // empty.
  list.keys({"s", "zz"});
  EXPECT_EQ(deleteCollectionIndex(c, nullptr, static_cast<S_VASTAY*>(list.first()->value)), 1);
  EXPECT_EQ(collectionNof(c), 0);
}

// One operation on the second element of a typed vector. The expected text is checked after
// refused operations too, where it shows that the element was not touched.
struct VectorOpCase {
  const char* key;
  int op;
  int value;              // applied as an integer word; strings get its text
  const char* expected;   // element 2 afterwards, as text
  int result;
  const char* message;
};

TEST_F(CollectionsTest, OperationsOnVectorElements) {
  // The element starts as 2 or "b". Op 1 adds (2 + 5 = 7) or joins text ("b" and "9" give "b9"),
  // op 2 subtracts, op 3 multiplies, op 4 divides and op 0 replaces. Appending, op 5, makes no
  // sense for a single number and is refused.
  const VectorOpCase cases[] = {
      {"i", 1, 5, "7", 1, nullptr},
      {"i", 3, 3, "6", 1, nullptr},
      {"i", 4, 0, "2", 1, nullptr},  // integer division by 0 leaves it
      {"r", 2, 1, "1", 1, nullptr},
      {"s", 1, 9, "b9", 1, nullptr},
      {"s", 0, 9, "9", 1, nullptr},
      {"s", 2, 9, "b", 0, "unsupported assign operation"},
      {"i", 5, 1, "2", 0, "unsupported assign operation"},
  };
  for (const VectorOpCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " op " + std::to_string(c.op));
    // The position of the case in the table makes the name unique, hc0 to hc7, so no case sees
    // values left by another.
    S_VAPTAY* col = collection(("hc" + std::to_string(&c - cases)).c_str());
    NumVector<int> iv(3);
    // r() counts from 0 while index words count from 1, so r(1) is the element that num(2)
    // addresses below.
    iv.r(1) = 2;
    NumVector<double> rv(3);
    rv.r(1) = 2;
    KivStringVector sv(3);
    sv.r(1) = KivString("b");
    map(col)["i"] = KivVariant(iv);
    map(col)["r"] = KivVariant(rv);
    map(col)["s"] = KivVariant(sv);
    Words w;
    w.str(c.key).num(2).close();
    Words value;
    value.num(c.value);
    std::string e;
    EXPECT_EQ(assign(c.op, col, w, value.first(), &e), c.result);
    if (c.message) {
      EXPECT_NE(e.find(c.message), std::string::npos) << e;
    } else {
      EXPECT_EQ(e, "");
    }
    EXPECT_EQ(map(col)[c.key].elementAt(1).toString(), KivString(c.expected));
  }
}

TEST_F(CollectionsTest, VectorIndexOutOfRangeAndTrailingWords) {
  S_VAPTAY* c = collection("hc");
  // Typed vectors do not grow on assignment, unlike the nested variant arrays above: position 3 of
  // 2 is an error here.
  map(c)["i"] = KivVariant(NumVector<int>(2, 0));
  Words value;
  value.num(1);
  std::string e;
  Words far;
  far.str("i").num(3).close();
  EXPECT_EQ(assign(0, c, far, value.first(), &e), 0);
  EXPECT_NE(e.find("index 3 is out of range [1-2]"), std::string::npos) << e;
  Words deeper;
  // A number has nothing below it, so the extra key makes the assignment fail. Element 0 must keep
  // its value, which shows that the words are checked before anything is written.
  deeper.str("i").num(1).str("x").close();
  EXPECT_EQ(assign(0, c, deeper, value.first(), &e), 0);
  EXPECT_EQ(map(c)["i"].elementAt(0).toInt(), 0);
}

TEST_F(CollectionsTest, AssignmentThroughATemporaryIsRefused) {
  // mkbfptay makes a temporary and not a variable. Indexing a collection yields such a temporary,
  // so a value written into it would be lost, which is why it is refused with a hint.
  S_VAPTAY* t = mkbfptay(1, PT_COLLECTION);
  t->pt[0] = new KivVariantMap();
  Words w;
  w.str("x").close();
  Words value;
  value.num(1);
  std::string e;
  EXPECT_EQ(assign(0, t, w, value.first(), &e), 0);
  EXPECT_NE(e.find("cannot assign to constant or to constant index expression.\n\tHint: use "
                   "col['name','profile'] instead of col['name']['profile']"),
            std::string::npos)
      << e;
  EXPECT_EQ(collectionNof(t), 0);
  // Deletion has its own guard and its own message for temporaries.
  std::string d = errors([&] { EXPECT_EQ(deleteCollectionIndex(t, "x", nullptr), 0); });
  EXPECT_NE(d.find("cannot delete from constant array"), std::string::npos) << d;
}

TEST_F(CollectionsTest, KeyListAssignmentAndArithmetic) {
  S_VAPTAY* c = collection("hc");
  S_VAPTAY* src = collection("hsrc");
  map(src)["a"] = KivVariant(1);
  map(src)["b"] = KivVariant(2);
  map(c)["b"] = KivVariant(9);
  map(c)["n"] = KivVariant(10);
  Words list;
  // The list picks the keys to copy from the source: "a" is created, "b" changes from 9 to 2, and
  // "missing", which the source lacks, is not created.
  list.keys({"a", "b", "missing"}).close();
  Words value;
  value.parray(src);
  std::string e;
  EXPECT_EQ(assign(0, c, list, value.first(), &e), 1) << e;
  EXPECT_EQ(map(c)["a"].toInt(), 1);
  EXPECT_EQ(map(c)["b"].toInt(), 2);
  EXPECT_FALSE(map(c).contains("missing"));
  Words number;
  number.num(3);
  // A key list needs a value that has keys itself, so a plain number is refused.
  EXPECT_EQ(assign(0, c, list, number.first(), &e), 0);
  EXPECT_NE(e.find("unsupported index type"), std::string::npos);

  Words n;
  n.str("n").close();
  // Op 1 works on the stored value: 10 + 3 = 13.
  EXPECT_EQ(assign(1, c, n, number.first(), &e), 1);
  EXPECT_EQ(map(c)["n"].toInt(), 13);
  Words lst;
  lst.str("list").close();
  EXPECT_EQ(assign(0, c, lst, nullptr, &e), 1);  // a missing value is null
  // The null stored just before is replaced by an empty array, because op 5 appends to an array.
  // One append makes its size 1.
  map(c)["list"] = collectionOf({});
  EXPECT_EQ(assign(5, c, lst, number.first(), &e), 1);
  EXPECT_EQ(map(c)["list"].vectorSize(), 1);
}

TEST_F(CollectionsTest, JoiningCollectionsAndArrays) {
  S_VAPTAY* a = collection("ha");
  S_VAPTAY* b = collection("hb");
  map(a)["x"] = KivVariant(1);
  map(a)["y"] = KivVariant(2);
  map(b)["y"] = KivVariant(20);
  map(b)["z"] = KivVariant(30);
  EXPECT_EQ(collectionContact(a, b), a);
  EXPECT_EQ(collectionNof(a), 3);
  // Both maps have "y" and the right-hand one wins, so three keys remain and "y" is 20.
  EXPECT_EQ(map(a)["y"].toInt(), 20);
  S_VAPTAY* v = variants("va", {KivVariant(1)});
  EXPECT_EQ(collectionContact(a, v), nullptr);

  Words number;
  number.num(5);
  // A single value can be appended to a variant array but not to a collection, because it brings
  // no key.
  EXPECT_EQ(arrayContact(a, number.first()), nullptr);
  EXPECT_EQ(arrayContact(v, number.first()), v);
  ASSERT_EQ(v->size, 2);
  EXPECT_EQ(item(v, 1).toInt(), 5);
  Words self;
  self.parray(v);
  // The number of items to append must be fixed before copying starts, since the source grows
  // along with the target. Items 1 and 5 become 1, 5, 1, 5.
  EXPECT_EQ(arrayContact(v, self.first()), v);  // appends copies of itself
  ASSERT_EQ(v->size, 4);
  EXPECT_EQ(item(v, 3).toInt(), 5);

  Words other;
  other.parray(b);
  // arrayContact does not merge keys as collectionContact does. The collection turns into a
  // variant array whose items are its own former map and the other map.
  EXPECT_EQ(arrayContact(a, other.first()), a);
  EXPECT_EQ(a->itemKind, PT_VARIANT);
  ASSERT_EQ(a->size, 2);
  EXPECT_EQ(item(a, 0).type(), KV_Map);
  EXPECT_EQ(item(a, 1).mapRef().count(), 2);
}

TEST_F(CollectionsTest, AssigningItemsOfAVariantArray) {
  S_VAPTAY* v = variants("va", {KivVariant(1), KivVariant()});
  // The item is freed before its slot is cleared, as the array owns it. This produces a null
  // pointer slot, which variants() itself never makes.
  delete static_cast<KivVariant*>(v->pt[1]);
  v->pt[1] = nullptr;  // a null item
  Words value;
  value.num(5);
  std::string e;
  Words second;
  second.num(2).close();
  // Assigning to a null slot has to create the item first.
  EXPECT_EQ(assign(0, v, second, value.first(), &e), 1) << e;
  EXPECT_EQ(item(v, 1).toInt(), 5);
  Words third;
  third.num(3).close();
  // The top-level variant array does not grow on assignment, in contrast to an array nested in a
  // collection.
  EXPECT_EQ(assign(0, v, third, value.first(), &e), 0);
  EXPECT_NE(e.find("index 3 is out of range [1-2]"), std::string::npos) << e;
  Words first;
  first.num(1).close();
  EXPECT_EQ(assign(-1, v, first, nullptr, &e), 1) << e;
  ASSERT_EQ(v->size, 1);
  // Deletion closes the gap, so the former second item 5 is now the first.
  EXPECT_EQ(item(v, 0).toInt(), 5);
  // Integers do not index the map base of a collection.
  S_VAPTAY* c = collection("hc");
  EXPECT_EQ(assign(0, c, first, value.first(), &e), 0);
  EXPECT_EQ(e, "");
  // Joining two empty variant arrays leaves an empty one.
  S_VAPTAY* e1 = variants("ve1", {});
  S_VAPTAY* e2 = variants("ve2", {});
  Words other;
  other.parray(e2);
  EXPECT_EQ(arrayContact(e1, other.first()), e1);
  // No item may appear from joining two empty arrays, and the target itself is still returned.
  EXPECT_EQ(e1->size, 0);
}

TEST_F(CollectionsTest, SubsetKeepsListedKeysOnly) {
  KivVariantMap m;
  m["a"] = KivVariant(1);
  m["b"] = KivVariant(2);
  Words list;
  // "b" is listed twice but a map holds a key once, and "nope" is skipped, so the count is 1.
  list.keys({"b", "nope", "b"});
  KivVariantMap s = mapSubset(m, static_cast<S_VASTAY*>(list.first()->value));
  EXPECT_EQ(s.count(), 1);
  EXPECT_EQ(s["b"].toInt(), 2);
}

TEST_F(CollectionsTest, WordsAsVariants) {
  Words w;
  w.num(-3).real(2.5).real(0, true).logical(true).str("t");
  S_CMWD* x = w.first();
  EXPECT_EQ(wd2variant(x).type(), KV_Int);
  EXPECT_EQ(wd2variant(x).toInt(), -3);
  x = x->next;
  EXPECT_EQ(wd2variant(x).toReal(), 2.5);
  x = x->next;
  // The not-determined mark of the word has to survive as the qualifier of the variant. The stored
  // 0 alone would look like a real zero.
  EXPECT_EQ(wd2variant(x).qualifier(), DB_ND);
  x = x->next;
  EXPECT_EQ(wd2variant(x).type(), KV_Logical);
  x = x->next;
  EXPECT_EQ(wd2variant(x).toString(), KivString("t"));

  S_VAPTAY* c = collection("hc");
  map(c)["k"] = KivVariant(1);
  Words p;
  p.parray(c);
  KivVariant v = wd2variant(p.first());
  // A collection becomes one variant of map type, not an array of one item.
  ASSERT_EQ(v.type(), KV_Map);
  EXPECT_EQ(v.mapRef().count(), 1);

  KivVariant one(1);
  // Null sorts before a value and two nulls are equal, so items with null slots can be ordered
  // without a separate test.
  EXPECT_LT(variant_compare(nullptr, &one), 0);
  EXPECT_EQ(variant_compare(nullptr, nullptr), 0);
  // A null item matches no number, while the variant -3 matches the integer word -3.
  EXPECT_EQ(variantMatch(nullptr, w.first()), 0);
  KivVariant minus3(-3);
  EXPECT_EQ(variantMatch(&minus3, w.first()), 1);
}

TEST_F(CollectionsTest, ConvertingWordValues) {
  Words w;
  w.str("12").str("abc").num(4).real(3.75).num(0);
  S_CMWD* text = w.first();
  ASSERT_EQ(convertValueTo(text, WD_INTCONST), 1);
  EXPECT_EQ(text->type, WD_INTCONST);
  EXPECT_EQ(text->code, 12);
  // Both number fields are filled on conversion, so later code may read either code or real.
  EXPECT_EQ(text->real, 12.0);
  EXPECT_EQ(convertValueTo(text->next, WD_INTCONST), 0);
  S_CMWD* four = text->next->next;
  ASSERT_EQ(convertValueTo(four, WD_STRCONST), 1);
  EXPECT_EQ(four->type, WD_STRCONST);
  EXPECT_STREQ(static_cast<S_VAST*>(four->value)->vu, "4");
  S_CMWD* real = four->next;
  ASSERT_EQ(convertValueTo(real, WD_REALCONST), 1);
  // Converting to the type the word already has still brings the integer field up to date: 3.75 is
  // cut to 3, not rounded.
  EXPECT_EQ(real->code, 3);
  // A real has no logical value: the word stays as it was.
  EXPECT_EQ(convertValueTo(real, WD_LOGCONST), 0);
  EXPECT_EQ(real->type, WD_REALCONST);
  S_CMWD* zero = real->next;
  zero->code = 2;  // any integer but 0 is yes
  ASSERT_EQ(convertValueTo(zero, WD_LOGICAL), 1);
  // The target may be given as the variable type WD_LOGICAL, yet the word becomes a constant, and
  // the value 2 is stored as 1.
  EXPECT_EQ(zero->type, WD_LOGCONST);
  EXPECT_EQ(zero->code, 1);
  Words nothing;
  nothing.str("x");
  static_cast<S_VAST*>(nothing.first()->value)->vu = nullptr;
  // A string word with a null text has no value to convert, even to a string.
  EXPECT_EQ(convertValueTo(nothing.first(), WD_STRCONST), 0);
}

TEST_F(CollectionsTest, DeletingArrayElements) {
  int index = -1;
  ASSERT_EQ(nwshva("ai", WD_IARRAY, &index), 1);
  S_VAIIAY* a = &sh->vaiiay[index];
  a->pt = NNEW(int, 5);
  for (int i = 0; i < 5; i++) a->pt[i] = i + 1;
  a->size = 5;
  S_VAIIAY* which = mkbfiiay(3);
  which->pt[0] = 4;
  which->pt[1] = 2;
  which->pt[2] = 99;
  // One index outside: nothing goes.
  std::string e = errors([&] { EXPECT_EQ(deleteArrayIndex(WD_IARRAY, a, 0, which), 0); });
  EXPECT_NE(e.find("At least one element index is out of range [1-5]"), std::string::npos) << e;
  ASSERT_EQ(a->size, 5);
  which->size = 2;
  EXPECT_EQ(deleteArrayIndex(WD_IARRAY, a, 0, which), 1);
  ASSERT_EQ(a->size, 3);
  // Positions refer to the array as it was before the call, in whatever order they are listed: 4
  // and 2 remove the values 4 and 2 and leave 1, 3, 5. Removing them one after another from a
  // shrinking array would need care with the order.
  EXPECT_EQ(std::vector<int>(a->pt, a->pt + 3), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(deleteArrayIndex(WD_IARRAY, a, 1, nullptr), 1);
  EXPECT_EQ(a->size, 2);

  ASSERT_EQ(nwshva("as", WD_SARRAY, &index), 1);
  S_VASTAY* s = &sh->vastay[index];
  s->pt = NNEW0(char*, 2);
  // The array holds pointers to separately allocated strings, so deletion deals with the string as
  // well as the slot.
  s->pt[0] = msncpy("x", -1);
  s->pt[1] = msncpy("y", -1);
  s->size = 2;
  EXPECT_EQ(deleteArrayIndex(WD_SARRAY, s, 1, nullptr), 1);
  ASSERT_EQ(s->size, 1);
  EXPECT_STREQ(s->pt[0], "y");

  e = errors([&] { EXPECT_EQ(deleteArrayIndex(WD_IARRAYCONST, which, 1, nullptr), 0); });
  EXPECT_NE(e.find("cannot delete from constant array"), std::string::npos) << e;

  // The dot in the name marks a table column. Its rows must stay as long as those of the other
  // columns, so single elements are not deleted from it, and the message names the table taken
  // from before the dot.
  S_VAIIAY column{};
  strcpy(column.name, "HTTP.col");
  e = errors([&] { EXPECT_EQ(deleteArrayIndex(WD_IARRAY, &column, 0, which), 0); });
  EXPECT_NE(e.find("cannot delete elements from an table column. use 'delete HTTP[4,2]' instead"),
            std::string::npos)
      << e;
  // A type that is not handled gives 0.
  EXPECT_EQ(deleteArrayIndex(WD_MATRIX, a, 1, nullptr), 0);
}

}  // namespace collections_test

namespace collections_test {

// Words converted to another word type: items are converted to the kind of
// the target parray, never stored as variants under another kind.
TEST_F(CollectionsTest, ValuesConvertedToOtherWordTypes) {
  S_VAIIAY* ints = mkbfiiay(2);
  ASSERT_NE(ints, nullptr);
  ints->pt[0] = 3;
  ints->pt[1] = 4;
  // Two parrays of real vectors: one with two items for the refused change of kind, and one with a
  // single item for the variant conversion at the end.
  S_VAPTAY* vectors = mkbfptay(2, PT_RVECTOR);
  S_VAPTAY* one = mkbfptay(1, PT_RVECTOR);
  ASSERT_TRUE(vectors && one);
  vectors->pt[0] = new NumVector<double>(2, 1.0);
  vectors->pt[1] = new NumVector<double>(3, 2.0);
  one->pt[0] = new NumVector<double>(2, 0.5);
  // For a parray target the item kind says what its items must become. resultKind matters just
  // where the result is a parray.
  struct {
    int type;
    void* value;
    int target, kind;
    int converted;
    int resultKind;  // item kind of a parray result
  } cases[] = {
      {WD_IARRAYCONST, ints, WD_RARRAY, 0, 1, 0},
      {WD_IARRAYCONST, ints, WD_SARRAYCONST, 0, 1, 0},
      {WD_IARRAYCONST, ints, WD_PARRAY, PT_VARIANT, 1, PT_VARIANT},
      {WD_PARRAYCONST, vectors, WD_PARRAYCONST, PT_IVECTOR, 0, 0},  // refused, never mis-stored
      {WD_IARRAYCONST, ints, WD_TABLECONST, 0, 0, 0},
  };
  for (const auto& c : cases) {
    S_CMWD w{};
    w.type = c.type;
    w.value = c.value;
    EXPECT_EQ(convertValueTo(&w, c.target, c.kind), c.converted) << c.target << " " << c.kind;
    if (!c.converted) {
      // A refused conversion leaves the word's type as it was, so the caller can go on using the
      // old value.
      EXPECT_EQ(w.type, c.type);
      continue;
    }
    // Clearing the lowest bit turns a variable type into its constant type and leaves a constant
    // type unchanged, because the two are neighbouring numbers with the constant one even. A
    // conversion thus yields a constant whichever of the two was asked for.
    EXPECT_EQ(w.type, c.target & ~1);
    if (w.type != WD_PARRAYCONST) {
      // S_VAAY is the view shared by the array records, which lets one check read the size of real
      // and string arrays alike.
      EXPECT_EQ(static_cast<S_VAAY*>(w.value)->size, 2);
      continue;
    }
    const S_VAPTAY* p = static_cast<const S_VAPTAY*>(w.value);
    EXPECT_EQ(p->itemKind, c.resultKind);
    ASSERT_EQ(p->size, 2);
    ASSERT_NE(p->pt[1], nullptr);
    // The second integer, 4, must arrive as a real KivVariant object, since the cast would misread
    // an item stored in another form.
    EXPECT_EQ(static_cast<const KivVariant*>(p->pt[1])->toInt(), 4);
  }
  S_CMWD word{};
  word.type = WD_PARRAYCONST;
  word.value = one;
  EXPECT_EQ(wd2variant(&word).type(), KV_Null);  // one heavy item: its own conversion
}

}  // namespace collections_test
