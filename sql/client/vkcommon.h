// The SQL layer's support namespace: the root classes (Root, UnCopiable,
// Named, Savable), the containers of object pointers (List, Set), the
// matching of structural comparisons (Equiv), union-find elements
// (DisjointSet), the check guard (Qc) and the two error classes of
// operations that a class does not provide (NeverCall, NotImplemented).
#ifndef VKB_SQL_CLIENT_VKCOMMON_H
#define VKB_SQL_CLIENT_VKCOMMON_H

#include <cstdint>

#include "base/io/kiverror.h"  // NeverCall and NotImplemented derive from it
#include "base/values/kivmap.h"    // Set and Equiv hold their members in maps
#include "base/values/kivstring.h"

namespace Virova_ri {

class Equiv;

// The empty mapped type of a map used as a set of keys.
struct Notype {};

// Thrown by operations that their class must never receive.
class NeverCall : public KivError {
public:
  explicit NeverCall(unsigned short code);
};

// Thrown by operations that a class or back-end does not provide.
class NotImplemented : public KivError {
public:
  explicit NotImplemented(unsigned short code);
};

// The polymorphic root of every framework object.
class Root {
public:
  virtual ~Root();
  virtual void qc() const;
  virtual void print() const;
  virtual Root* clone() const;  // the root throws NotImplemented 4621
  virtual bool equiv(const Root& other, Equiv& eq) const;  // NotImplemented 4891

  // Whether two possibly null pointers denote equivalent structures; the
  // matching is recorded in eq, so shared and cyclic parts compare once.
  static bool equivPtr(const Root* a, const Root* b, Equiv& eq);
};

// A base that forbids copying of the classes deriving from it.
class UnCopiable {
public:
  UnCopiable() = default;
  UnCopiable(const UnCopiable&) = delete;
  UnCopiable& operator=(const UnCopiable&) = delete;
};

// An object with a printable name.
class Named : public Root {
public:
  // Throws KivError 4125 when the name is not printable.
  Named(const KivString& name, bool allowEmpty);
  void print() const override;
  bool equiv(const Root& other, Equiv& eq) const override;

  KivString name;
};

// The persistence status of an object stored in a database.
class Savable : public Root, public UnCopiable {
public:
  enum { Temporary = 0, Created = 1, Changed = 2, Saved = 3, NoOldStatus = 4 };

  Savable(bool temporary, unsigned dbId);
  void qc() const override;
  virtual void setGlobalChanged();  // called whenever the object becomes created or changed
  virtual void setPermanent();

  void setDbId(unsigned id);
  void setSaved();
  void setCreated();
  void setChanged();
  void status2oldStatus();
  void clearOldStatus();
  void oldStatus2status();

  uint32_t dbId;
  int status;
  int oldStatus;
};

// A circular doubly linked list of object pointers with one sentinel node.
// The list owns its nodes, not its items.
class List : public Root {
public:
  struct Node {
    // Links the node before `before`; a null `before` makes a ring of one.
    Node(List* list, Node* before, const Root* item);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    List* list;
    Node* next;
    Node* prev;
    const Root* item;
  };

  List();
  ~List() override;
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  int64_t size() const { return count - 1; }
  bool empty() const { return sentinel->next == sentinel; }
  const Root* front() const { return sentinel->next->item; }
  const Root* back() const { return sentinel->prev->item; }

  Node* push_back(const Root* item);
  Node* push_front(const Root* item);
  const Root* pop_back();   // the list must not be empty
  const Root* pop_front();  // the list must not be empty
  Node* move_front(Node* node);
  Node* move_back(Node* node);
  void clear();
  void deleteAll();
  void merge(List& other);

  int64_t count;  // nodes including the sentinel
  Node* sentinel;
};

// A set of object pointers ordered by address; a universal set stands for
// all objects. The set owns its members only through deleteAll.
class Set {
public:
  typedef KivMap<const Root*, Notype> Map;

  Set();
  Set(const Set& other);
  Set& operator=(const Set& other);
  ~Set();

  bool insert(const Root* p);
  bool remove(const Root* p);
  bool contains(const Root* p) const;
  int size() const { return map.count(); }
  bool empty() const { return map.count() == 0; }
  const Root* first() const;  // the set must not be empty
  bool containsSet(const Set& other) const;
  bool intersects(const Set& other) const;
  Set& merge(const Set& other);
  Set& intersect(const Set& other);
  void deleteAll();

  Map map;
  bool universal;
};

// The matching built while two object structures are compared.
class Equiv {
public:
  Equiv();
  bool insert(const Root* left, const Root* right);
  void remove(const Root* left, const Root* right);

  KivMap<const Root*, const Root*> pairs;
  Set rightObjects;
};

// One element of a union-find forest.
class DisjointSet {
public:
  DisjointSet();
  DisjointSet* getCluster();
  DisjointSet* setSameCluster(DisjointSet* other);

  DisjointSet* parent;
  uint64_t size;
};

// A guard built only for its check: throws KivError 4124 "QC failed" when
// ok is false; the first argument is not examined.
class Qc {
public:
  Qc(bool unused, bool ok);
};

// Text checks and output of the support namespace, defined with its
// message functions (vkcommon_msg.cpp).
bool printable(const KivString& s, bool allowEmpty);
bool isToken(const KivString& s);
void wrOut(const KivString& text);

}  // namespace Virova_ri

#endif
