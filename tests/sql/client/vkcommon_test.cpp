// The support namespace's root classes and containers: names and their
// checks, persistence status, the pointer list and set, structural
// comparison under a matching, union-find and the error classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql/client/vkcommon.h"
#include "tests/engine/testshell.h"

namespace {

using Virova_ri::DisjointSet;
using Virova_ri::Equiv;
using Virova_ri::List;
using Virova_ri::Named;
using Virova_ri::Root;
using Virova_ri::Savable;
using Virova_ri::Set;

// Takes the length from the string itself, so a zero byte inside it would not cut the text short
// in a comparison.
std::string text(const KivString& s) { return std::string(s.c_str(), s.length()); }

// An object that writes its tag into a shared log when it is destroyed.
struct Tracked : Root {
  Tracked(std::vector<int>* log, int tag) : log(log), tag(tag) {}
  ~Tracked() override { log->push_back(tag); }
  // Not owned. It must outlive the object, whose destructor still writes to it.
  std::vector<int>* log;
  int tag;
};

// One link of a chain or ring, equivalent when the successors are.
struct Link : Root {
  const Link* next = nullptr;
  bool equiv(const Root& other, Equiv& eq) const override {
    // The recursion goes back through equivPtr, which knows the pairs already assumed equal, and
    // that is what ends the comparison of a ring. The cast is unchecked and relies on links being
    // compared only with links.
    return equivPtr(next, static_cast<const Link&>(other).next, eq);
  }
};

// allowEmpty admits a null or empty name and relaxes nothing else: " a" is refused even when it is
// true. The message shows tab and newline as escapes, while the byte 0x7f and the blanks appear as
// they are.
TEST(NamedTest, ConstructionChecksTheName) {
  struct Case {
    KivString name;
    bool allowEmpty;
    const char* message;  // null when the name is accepted
  };
  const Case cases[] = {
      {KivString("abc"), false, nullptr},
      {KivString("a b"), false, nullptr},
      {KivString("\xc3\xa9t\xc3\xa9"), false, nullptr},
      {KivString(""), true, nullptr},
      {KivString(), true, nullptr},
      {KivString(""), false, "Non-printable name \"\""},
      {KivString(), false, "Non-printable name \"\""},
      {KivString("a "), false, "Non-printable name \"a \""},
      {KivString(" a"), true, "Non-printable name \" a\""},
      {KivString("a\tb"), false, "Non-printable name \"a\\tb\""},
      {KivString("a\x7f"), false, "Non-printable name \"a\x7f\""},
      {KivString("x\ny"), false, "Non-printable name \"x\\ny\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(c.name));
    if (!c.message) {
      Named n(c.name, c.allowEmpty);
      EXPECT_EQ(text(n.name), text(c.name));
      continue;
    }
    try {
      Named n(c.name, c.allowEmpty);
      ADD_FAILURE() << "accepted";
    } catch (const KivError& e) {
      EXPECT_EQ(e.code(), 4125);
      EXPECT_EQ(text(e.message()), c.message);
      EXPECT_TRUE(e.details().isNull());
    }
  }
}

class NamedPrintTest : public testshell::ShellOutputTest {};

// Only a name that is a token can be printed bare; a blank or a hyphen is enough to need quotes. A
// quote inside the name gets a backslash so that the end of the name stays recognisable.
TEST_F(NamedPrintTest, PrintsTokenPlainAndOtherNamesQuoted) {
  struct Case {
    const char* name;
    const char* printed;
  };
  const Case cases[] = {
      {"abc_1$#", "abc_1$#"},
      {"a b", "\"a b\""},
      {"a-b", "\"a-b\""},
      {"q\"x", "\"q\\\"x\""},
  };
  for (const Case& c : cases) {
    Named(KivString(c.name), false).print();
    EXPECT_EQ(testshell::drain(out), c.printed) << c.name;
  }
}

// The comparison is case-sensitive and treats a null name as equal to an empty one, in either
// order.
TEST(NamedTest, EquivalentWhenTheTextsAreEqual) {
  struct Case {
    KivString a, b;
    bool equal;
  };
  const Case cases[] = {
      {KivString("x"), KivString("x"), true},
      {KivString("x"), KivString("X"), false},
      {KivString("x"), KivString("xy"), false},
      {KivString(), KivString(""), true},
      {KivString(""), KivString(), true},
  };
  for (const Case& c : cases) {
    Named a(c.a, true), b(c.b, true);
    Equiv eq;
    EXPECT_EQ(Root::equivPtr(&a, &b, eq), c.equal) << text(c.a) << " / " << text(c.b);
    // A successful comparison keeps its pair in the matching, while a failed one has to take it
    // out again.
    EXPECT_EQ(eq.pairs.contains(&a), c.equal);
  }
}

// A Savable that notes how often it became created or changed.
struct Noting : Savable {
  Noting(bool temporary, unsigned id) : Savable(temporary, id) {}
  void setGlobalChanged() override { noted += 'g'; }
  std::string noted;
};

// Each row starts from a new object and applies its letters from left to right. A temporary object
// ignores saving and changing until setPermanent turns it into a created one, yet setChanged calls
// the hook even when the status stays the same. setPermanent does nothing to an object that is not
// temporary.
TEST(SavableTest, StatusFollowsTheOperations) {
  // Operations: s setSaved, c setChanged, n setCreated, p setPermanent,
  // r status2oldStatus, o oldStatus2status, x clearOldStatus, i setDbId(9).
  struct Case {
    bool temporary;
    // A non-zero id makes the object start as saved, status 3, even when it is also marked
    // temporary.
    unsigned id;
    // In "scrso" the status goes to 3, then 2; r keeps the 2, s moves the status to 3 again, and o
    // brings back 2. In "rxso" the kept value is cleared first, so o finds nothing to restore and
    // the status stays 3.
    const char* ops;
    // An oldStatus of 4 means that nothing is kept. Restoring puts it back to 4, so just the row
    // that ends right after r shows another value.
    int status, oldStatus;
    // Restoring undoes the id as well: in "risco" the object is given id 9 and saved, but after o
    // it is a created object with id 0 again.
    unsigned dbId;
    const char* noted;  // one 'g' per call of the change hook
  };
  const Case cases[] = {
      {false, 0, "", 1, 4, 0, ""},
      {true, 0, "", 0, 4, 0, ""},
      {true, 5, "", 3, 4, 5, ""},
      {false, 7, "", 3, 4, 7, ""},
      {false, 0, "s", 3, 4, 0, ""},
      {false, 0, "sc", 2, 4, 0, "g"},
      {false, 0, "c", 1, 4, 0, "g"},
      {false, 0, "scrso", 2, 4, 0, "g"},
      {true, 0, "s", 0, 4, 0, ""},
      {true, 0, "c", 0, 4, 0, "g"},
      {true, 0, "p", 1, 4, 0, "g"},
      {false, 0, "p", 1, 4, 0, ""},
      {false, 3, "p", 3, 4, 3, ""},
      {false, 0, "risco", 1, 4, 0, "g"},
      {true, 0, "rpiso", 0, 4, 0, "g"},
      {false, 4, "rcso", 3, 4, 4, "g"},
      {false, 4, "cro", 2, 4, 4, "g"},
      {false, 0, "rx", 1, 4, 0, ""},
      {false, 0, "rxso", 3, 4, 0, ""},
      {false, 0, "o", 1, 4, 0, ""},
      {false, 0, "r", 1, 1, 0, ""},
      {false, 0, "sn", 1, 4, 0, "g"},
  };
  for (const Case& c : cases) {
    Noting s(c.temporary, c.id);
    for (const char* p = c.ops; *p; ++p) {
      switch (*p) {
        case 's': s.setSaved(); break;
        case 'c': s.setChanged(); break;
        case 'n': s.setCreated(); break;
        case 'p': s.setPermanent(); break;
        case 'r': s.status2oldStatus(); break;
        case 'o': s.oldStatus2status(); break;
        case 'x': s.clearOldStatus(); break;
        // 9 differs from every starting id in the table, so an id that was not undone would be
        // noticed.
        case 'i': s.setDbId(9); break;
      }
    }
    SCOPED_TRACE(std::string(c.temporary ? "temporary " : "") + std::to_string(c.id) + " " +
                 c.ops);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.oldStatus, c.oldStatus);
    EXPECT_EQ(s.dbId, c.dbId);
    EXPECT_EQ(s.noted, c.noted);
  }
}

// The items from front to back, walking the nodes, with a check that the
// links agree in both directions and that every node names its list.
std::vector<const Root*> itemsOf(const List& l) {
  std::vector<const Root*> items;
  const List::Node* n = l.sentinel;
  // Starting at the sentinel and testing at the end checks the sentinel's own links too, and makes
  // the walk work for an empty list, where the sentinel is its own neighbour.
  do {
    EXPECT_EQ(n->next->prev, n);
    EXPECT_EQ(n->list, &l);
    if (n != l.sentinel) items.push_back(n->item);
    n = n->next;
  } while (n != l.sentinel);
  EXPECT_EQ(l.size(), static_cast<int64_t>(items.size()));
  // count includes the sentinel, so an empty list has a count of 1 and a size of 0.
  EXPECT_EQ(l.count, l.size() + 1);
  EXPECT_EQ(l.empty(), items.empty());
  return items;
}

TEST(ListTest, PushPopAndMove) {
  Root a, b, c;
  List l;
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(l.count, 1);
  EXPECT_EQ(l.sentinel->item, nullptr);
  List::Node* nb = l.push_back(&b);
  List::Node* na = l.push_front(&a);
  List::Node* nc = l.push_back(&c);
  EXPECT_EQ(itemsOf(l), (std::vector<const Root*>{&a, &b, &c}));
  EXPECT_EQ(l.front(), &a);
  EXPECT_EQ(l.back(), &c);

  // Moving the node that is already first must change nothing and return the same node.
  EXPECT_EQ(l.move_front(na), na);
  EXPECT_EQ(itemsOf(l), (std::vector<const Root*>{&a, &b, &c}));
  // From here on the test continues with the node each move returns and not with the one passed
  // in. Moving b to the back of a, b, c gives a, c, b, and moving it to the front then gives b, a,
  // c.
  List::Node* nc2 = l.move_back(nc);
  EXPECT_EQ(nc2->item, &c);
  EXPECT_EQ(itemsOf(l), (std::vector<const Root*>{&a, &b, &c}));
  List::Node* nb2 = l.move_back(nb);
  EXPECT_EQ(itemsOf(l), (std::vector<const Root*>{&a, &c, &b}));
  List::Node* nb3 = l.move_front(nb2);
  EXPECT_EQ(nb3->item, &b);
  EXPECT_EQ(itemsOf(l), (std::vector<const Root*>{&b, &a, &c}));

  EXPECT_EQ(l.pop_back(), &c);
  EXPECT_EQ(l.pop_front(), &b);
  EXPECT_EQ(itemsOf(l), (std::vector<const Root*>{&a}));
  EXPECT_EQ(l.pop_front(), &a);
  EXPECT_TRUE(itemsOf(l).empty());
  EXPECT_EQ(l.sentinel->next, l.sentinel);
}

TEST(ListTest, MergeMovesTheNodes) {
  // Five objects cover the largest row, 2 and 3. The right list starts at r[c.left], so the two
  // lists never share an object.
  Root r[5];
  struct Case {
    int left, right;  // items of each list, taken in order from r
  };
  const Case cases[] = {{2, 3}, {0, 2}, {2, 0}, {0, 0}};
  for (const Case& c : cases) {
    List left, right;
    std::vector<const Root*> expected;
    std::vector<List::Node*> rightNodes;
    for (int i = 0; i < c.left; ++i) expected.push_back(left.push_back(&r[i])->item);
    for (int i = 0; i < c.right; ++i) {
      rightNodes.push_back(right.push_back(&r[c.left + i]));
      expected.push_back(&r[c.left + i]);
    }
    // The nodes themselves change lists, so each one's list pointer must be updated. A stale
    // pointer would make a later move through an old handle work on the wrong list.
    left.merge(right);
    SCOPED_TRACE(std::to_string(c.left) + "+" + std::to_string(c.right));
    EXPECT_EQ(itemsOf(left), expected);
    EXPECT_TRUE(itemsOf(right).empty());
    for (List::Node* n : rightNodes) EXPECT_EQ(n->list, &left);
    // The merged nodes stay handles: moving one works on its new list.
    if (!rightNodes.empty()) {
      left.move_front(rightNodes.back());
      // The last item of the right list has index left + right - 1, which is r[4] for the row 2
      // and 3.
      EXPECT_EQ(left.front(), &r[c.left + c.right - 1]);
    }
  }
}

TEST(ListTest, ClearKeepsItemsAndDeleteAllDeletesThem) {
  std::vector<int> log;
  Tracked* t1 = new Tracked(&log, 1);
  Tracked* t2 = new Tracked(&log, 2);
  {
    List l;
    l.push_back(t1);
    l.push_back(t2);
    // clear drops the nodes and leaves the objects alive, so t1 and t2 can be added once more
    // below.
    l.clear();
    EXPECT_TRUE(itemsOf(l).empty());
    EXPECT_TRUE(log.empty());
    l.push_back(t2);
    // deleteAll has to cope with a null item. The objects around it are added in reverse, so the
    // log 2, 1 also shows that deletion runs from front to back.
    l.push_back(nullptr);
    l.push_back(t1);
    l.deleteAll();
    EXPECT_TRUE(itemsOf(l).empty());
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    // Declared after the list and so destroyed before it. The list then ends while holding a
    // pointer to a dead object, which is fine only because its destructor never touches the items.
    Tracked kept(&log, 3);
    l.push_back(&kept);
  }
  // The list's destructor left its last item alone; only its own end ran.
  EXPECT_EQ(log, (std::vector<int>{2, 1, 3}));
}

// A set over a few objects, from a pattern: 'u' universal, else the
// positions of the members among the objects.
struct SetCase {
  const char* left;
  const char* right;
  // Both are asked of the left set: whether it contains the whole right set, and whether the two
  // have something in common.
  bool containsSet, intersects;
  const char* merged;
  const char* intersected;
};

// One shared array, so that a digit in a pattern names the same object in every set and the
// addresses rise with the digits.
Root objects[4];

Set makeSet(const char* pattern) {
  Set s;
  if (pattern[0] == 'u') {
    s.universal = true;
    return s;
  }
  for (const char* p = pattern; *p; ++p) s.insert(&objects[*p - '0']);
  return s;
}

std::string patternOf(const Set& s) {
  // A universal set normally holds no members of its own. The "+members" mark reveals an operation
  // that set the flag but left members behind.
  if (s.universal) return "u" + std::string(s.empty() ? "" : "+members");
  std::string p;
  for (int i = 0; i < 4; ++i)
    if (s.contains(&objects[i])) p += static_cast<char>('0' + i);
  // Catches a member that is not one of the four objects, which the loop above could not see.
  EXPECT_EQ(static_cast<int>(p.size()), s.size());
  return p;
}

TEST(SetTest, SetOperations) {
  // A universal side makes intersects true even if the other side is empty, although the
  // intersection itself is then empty. Intersecting with a universal set leaves the other
  // operand's members, and merging with one leaves the flag alone, without members.
  const SetCase cases[] = {
      {"", "", true, false, "", ""},
      {"", "u", false, true, "u", ""},
      {"u", "", true, true, "u", ""},
      {"u", "u", true, true, "u", "u"},
      {"u", "1", true, true, "u", "1"},
      {"1", "u", false, true, "u", "1"},
      {"012", "1", true, true, "012", "1"},
      {"1", "012", false, true, "012", "1"},
      {"01", "23", false, false, "0123", ""},
      {"01", "12", false, true, "012", "1"},
      {"0", "", true, false, "0", ""},
      {"", "0", false, false, "0", ""},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " with " + c.right);
    Set l = makeSet(c.left), r = makeSet(c.right);
    EXPECT_EQ(l.containsSet(r), c.containsSet);
    EXPECT_EQ(l.intersects(r), c.intersects);
    // merge and intersect change the left set in place and return it, so each needs a newly built
    // one. The right set must come out unchanged.
    Set m = makeSet(c.left);
    EXPECT_EQ(&m.merge(r), &m);
    EXPECT_EQ(patternOf(m), c.merged);
    Set i = makeSet(c.left);
    EXPECT_EQ(&i.intersect(r), &i);
    EXPECT_EQ(patternOf(i), c.intersected);
    EXPECT_EQ(patternOf(r), patternOf(makeSet(c.right)));
  }
}

TEST(SetTest, InsertFirstAndSharing) {
  Set s;
  EXPECT_TRUE(s.insert(&objects[2]));
  EXPECT_FALSE(s.insert(&objects[2]));
  EXPECT_TRUE(s.insert(&objects[0]));
  EXPECT_TRUE(s.insert(&objects[3]));
  // Object 2 was inserted before object 0, so the order follows the addresses and not the
  // insertions.
  EXPECT_EQ(s.first(), &objects[0]);
  s.universal = true;
  EXPECT_FALSE(s.insert(&objects[3]));  // the flag is not consulted

  Set copy;
  copy = s;
  EXPECT_TRUE(copy.universal);
  // Assignment shares the map between both sets and copies the flag separately. The insert into
  // the copy must first give it a map of its own; otherwise s would gain object 1 as well.
  EXPECT_EQ(copy.map.refCount(), 2);
  copy.insert(&objects[1]);
  EXPECT_EQ(patternOf(s), "u+members");
  // The flags hide the members from patternOf, so they are cleared before the two maps are
  // compared.
  s.universal = false;
  copy.universal = false;
  EXPECT_EQ(patternOf(s), "023");
  EXPECT_EQ(patternOf(copy), "0123");
  Set self = makeSet("01");
  // Here the argument is the set being changed, so the loop over one must not be upset by changes
  // to the other.
  self.intersect(self);
  self.merge(self);
  EXPECT_EQ(patternOf(self), "01");
}

TEST(SetTest, DeleteAllDeletesTheMembers) {
  std::vector<int> log;
  Set s;
  s.insert(new Tracked(&log, 1));
  s.insert(new Tracked(&log, 2));
  s.universal = true;
  Set sharing = s;
  s.deleteAll();
  // Only the number of deletions is checked: the members are ordered by address, and the addresses
  // of two heap objects come in no fixed order.
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(s.empty());
  EXPECT_FALSE(s.universal);
  sharing.map.clear();  // its keys were deleted with the members
}

TEST(EquivTest, InsertKeepsTheFirstPartner) {
  Root a, b, c;
  Equiv eq;
  EXPECT_TRUE(eq.insert(&a, &b));
  // The result tells whether the right object was still free. b is taken, so this returns false,
  // yet c is recorded with b. Next, a with c returns true because c is new on the right side, but
  // a keeps its first partner b.
  EXPECT_FALSE(eq.insert(&c, &b));
  EXPECT_TRUE(eq.insert(&a, &c));
  EXPECT_EQ(eq.pairs.find(&a).value(), &b);
  EXPECT_EQ(eq.pairs.find(&c).value(), &b);
  eq.remove(&a, &b);
  eq.remove(&a, &b);  // absent keys are ignored
  EXPECT_FALSE(eq.pairs.contains(&a));
  // Right objects are held in a set without a count, so removing a frees b even though c is still
  // paired with it.
  EXPECT_FALSE(eq.rightObjects.contains(&b));
  EXPECT_TRUE(eq.rightObjects.contains(&c));
}

TEST(EquivTest, NullPointersAndKnownPartners) {
  // All three have the same name, so every refusal below comes from the matching and not from the
  // contents.
  Named x(KivString("x"), false), y(KivString("x"), false), z(KivString("x"), false);
  Equiv eq;
  EXPECT_TRUE(Root::equivPtr(nullptr, nullptr, eq));
  // Two null pointers are equal without being recorded as a pair.
  EXPECT_EQ(eq.pairs.count(), 0);
  EXPECT_EQ(eq.rightObjects.size(), 0);
  EXPECT_FALSE(Root::equivPtr(&x, nullptr, eq));
  EXPECT_FALSE(Root::equivPtr(nullptr, &x, eq));
  EXPECT_TRUE(Root::equivPtr(&x, &y, eq));
  EXPECT_FALSE(Root::equivPtr(&x, &z, eq));  // x is matched with y
  EXPECT_TRUE(Root::equivPtr(&x, &y, eq));
  EXPECT_FALSE(Root::equivPtr(&z, &y, eq));  // y is taken
  // z has no partner on either side yet, since its failed comparisons left nothing behind, so it
  // can be matched with itself.
  EXPECT_TRUE(Root::equivPtr(&z, &z, eq));
}

// Rings and chains of links: lengths and where the last link points.
TEST(EquivTest, CyclicStructuresTerminate) {
  struct Case {
    int leftLength, leftBack;  // the last link points at this position, -1 none
    int rightLength, rightBack;
    bool equivalent;
  };
  const Case cases[] = {
      {1, 0, 1, 0, true},   {2, 0, 2, 0, true},   {1, 0, 2, 0, false},
      {3, 0, 3, 1, false},  {3, -1, 3, -1, true}, {3, -1, 2, -1, false},
      {2, 1, 2, 1, true},   {3, 2, 3, 0, false},  {4, 1, 4, 1, true},
  };
  for (const Case& c : cases) {
    // Sized once and never grown, because the links point into the vectors and a reallocation
    // would leave them dangling.
    std::vector<Link> left(c.leftLength), right(c.rightLength);
    auto build = [](std::vector<Link>& v, int back) {
      for (size_t i = 0; i + 1 < v.size(); ++i) v[i].next = &v[i + 1];
      v.back().next = back < 0 ? nullptr : &v[back];
    };
    build(left, c.leftBack);
    build(right, c.rightBack);
    Equiv eq;
    SCOPED_TRACE(std::to_string(c.leftLength) + "/" + std::to_string(c.leftBack) + " vs " +
                 std::to_string(c.rightLength) + "/" + std::to_string(c.rightBack));
    EXPECT_EQ(Root::equivPtr(&left[0], &right[0], eq), c.equivalent);
    // A failed comparison leaves no tentative pair behind.
    if (!c.equivalent) {
      EXPECT_EQ(eq.pairs.count(), 0);
      EXPECT_EQ(eq.rightObjects.size(), 0);
    } else {
      // Every link is reachable from the first one and is recorded once, however often the ring
      // comes back to it.
      EXPECT_EQ(eq.pairs.count(), c.leftLength);
    }
  }
}

TEST(RootTest, DefaultBodies) {
  Root r;
  // The default qc and print simply return. clone and equiv have no usable default and throw, each
  // with its own code.
  r.qc();
  r.print();
  try {
    r.clone();
    ADD_FAILURE() << "clone answered";
  } catch (const Virova_ri::NotImplemented& e) {
    EXPECT_EQ(e.code(), 4621);
    EXPECT_EQ(text(e.message()), "Not implemented");
  }
  Equiv eq;
  try {
    r.equiv(r, eq);
    ADD_FAILURE() << "equiv answered";
  } catch (const Virova_ri::NotImplemented& e) {
    EXPECT_EQ(e.code(), 4891);
  }
  // equivPtr lets the error through.
  Root other;
  EXPECT_THROW(Root::equivPtr(&r, &other, eq), KivError);
}

TEST(ErrorTest, CodesMessagesAndNullDetails) {
  struct Case {
    // Held by value as the base type, so the code and the message must be stored in KivError
    // itself to survive the copy.
    KivError error;
    unsigned short code;
    const char* message;
  };
  const Case cases[] = {
      {Virova_ri::NeverCall(1234), 1234, "Function must be never called"},
      {Virova_ri::NotImplemented(42), 42, "Not implemented"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.code(), c.code);
    EXPECT_EQ(text(c.error.message()), c.message);
    EXPECT_TRUE(c.error.details().isNull());
  }
  try {
    throw Virova_ri::NeverCall(7);
  } catch (const KivError& e) {
    EXPECT_EQ(e.code(), 7);
  }
}

TEST(QcTest, ThrowsOnlyWhenTheCheckFails) {
  struct Case {
    bool first, ok;
  };
  const Case cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const Case& c : cases) {
    if (c.ok) {
      // The first argument has no influence on the outcome; the second alone decides whether it
      // throws.
      EXPECT_NO_THROW(Virova_ri::Qc(c.first, c.ok));
      continue;
    }
    try {
      Virova_ri::Qc(c.first, c.ok);
      ADD_FAILURE() << "passed";
    } catch (const KivError& e) {
      EXPECT_EQ(e.code(), 4124);
      EXPECT_EQ(text(e.message()), "QC failed");
      EXPECT_TRUE(e.details().isNull());
    }
  }
}

// The exact subtree sizes recomputed from the parent links.
std::vector<uint64_t> subtreeSizes(const std::vector<DisjointSet>& v) {
  // Each element counts itself, hence the initial 1. The index arithmetic below needs every parent
  // to lie inside this vector.
  std::vector<uint64_t> sizes(v.size(), 1);
  // Every element adds itself to each ancestor.
  for (size_t i = 0; i < v.size(); ++i)
    for (const DisjointSet* p = v[i].parent; p; p = p->parent) ++sizes[p - v.data()];
  return sizes;
}

TEST(DisjointSetTest, SingleElementsUnite) {
  DisjointSet x, y;
  EXPECT_EQ(x.getCluster(), &x);
  // Both trees have size 1, and on a tie the object the method is called on stays the root.
  // Joining them again from the other side returns that root and must not count y twice.
  EXPECT_EQ(x.setSameCluster(&y), &x);
  EXPECT_EQ(y.parent, &x);
  EXPECT_EQ(x.size, 2u);
  EXPECT_EQ(y.setSameCluster(&x), &x);
  EXPECT_EQ(x.size, 2u);
  DisjointSet z;
  EXPECT_EQ(z.setSameCluster(&y), &x);  // the larger root absorbs the smaller
  EXPECT_EQ(z.parent, &x);
  EXPECT_EQ(x.size, 3u);
}

// Unions and cluster look-ups in an order that builds deep trees; after
// every step each size is the exact size of its subtree and the clusters
// are those of a plain reference labelling.
TEST(DisjointSetTest, PathCompressionKeepsSubtreeSizes) {
  const int n = 40;
  std::vector<DisjointSet> v(n);
  // The reference answer: two elements belong to the same cluster exactly when their labels are
  // equal.
  std::vector<int> label(n);
  for (int i = 0; i < n; ++i) label[i] = i;
  auto check = [&](const std::string& step) {
    SCOPED_TRACE(step);
    std::vector<uint64_t> sizes = subtreeSizes(v);
    for (int i = 0; i < n; ++i) EXPECT_EQ(v[i].size, sizes[i]) << i;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; j += 7)
        EXPECT_EQ(v[i].getCluster() == v[j].getCluster(), label[i] == label[j]) << i << " " << j;
    // The look-ups above may have shortened paths and so changed parents. The sizes are computed
    // anew, because a shortened path has to reduce the sizes of the elements it now bypasses.
    sizes = subtreeSizes(v);
    for (int i = 0; i < n; ++i) EXPECT_EQ(v[i].size, sizes[i]) << i;
  };
  // Pairs, then pairs of pairs and so on, always joining from a leaf.
  for (int width = 1; width < n; width *= 2) {
    for (int i = 0; i + width < n; i += 2 * width) {
      // a and b are the last elements of two neighbouring blocks, with b cut off at the end of the
      // vector. The elements 32 to 39 find no partner at widths 8 and 16; at width 32 they are
      // joined by a = 31 and b = 63, cut to 39.
      int a = i + width - 1, b = i + 2 * width - 1 < n ? i + 2 * width - 1 : n - 1;
      DisjointSet* r = v[a].setSameCluster(&v[b]);
      EXPECT_EQ(r->parent, nullptr);
      // Both labels are copied first, because the loop overwrites label[b] itself and a comparison
      // against it would change halfway.
      int from = label[b], to = label[a];
      for (int& l : label)
        if (l == from) l = to;
      uint64_t members = 0;
      for (int l : label) members += l == label[a];
      EXPECT_EQ(r->size, members);
    }
    check("width " + std::to_string(width));
  }
  // Deep elements are looked up from the back after everything is joined, and the final check
  // confirms that sizes and clusters still hold.
  for (int i = n - 1; i >= 0; i -= 3) EXPECT_EQ(v[i].getCluster(), v[0].getCluster());
  check("all joined");
}

}  // namespace
