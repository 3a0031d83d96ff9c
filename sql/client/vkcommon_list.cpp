// The containers of the support namespace: the linked list of object
// pointers, the pointer set, the matching of structural comparisons and
// the union-find element.
#include "base/values/gvector.h"
#include "sql/client/vkcommon.h"

namespace Virova_ri {

// Without a neighbour the node stays linked to itself, which is how the sentinel starts. The count
// rises in either case, so the sentinel counts as one.
List::Node::Node(List* owner, Node* before, const Root* p)
    : list(owner), next(this), prev(this), item(p) {
  if (before) {
    next = before;
    prev = before->prev;
    prev->next = this;
    before->prev = this;
  }
  ++list->count;
}

// The sentinel keeps the ring closed, so unlinking needs no special case at either end. The item
// is left alone.
List::Node::~Node() {
  prev->next = next;
  next->prev = prev;
  --list->count;
}

// The count must be 0 before the sentinel is made, because the node's constructor raises it to 1.
List::List() : count(0), sentinel(nullptr) { sentinel = new Node(this, nullptr, nullptr); }

List::~List() {
  clear();
  delete sentinel;
}

List::Node* List::push_back(const Root* item) { return new Node(this, sentinel, item); }

List::Node* List::push_front(const Root* item) { return new Node(this, sentinel->next, item); }

// On an empty list n would be the sentinel itself, and deleting it would break the list; hence the
// precondition.
const Root* List::pop_back() {
  Node* n = sentinel->prev;
  const Root* item = n->item;
  delete n;
  return item;
}

const Root* List::pop_front() {
  Node* n = sentinel->next;
  const Root* item = n->item;
  delete n;
  return item;
}

// Unless the node is already first, it is deleted and a new one made, so callers must go on with
// the returned pointer.
List::Node* List::move_front(Node* node) {
  if (node == sentinel->next) return node;
  const Root* item = node->item;
  delete node;
  return push_front(item);
}

List::Node* List::move_back(Node* node) {
  const Root* item = node->item;
  delete node;
  return push_back(item);
}

void List::clear() {
  while (sentinel->next != sentinel) delete sentinel->next;
}

void List::deleteAll() {
  for (Node* n = sentinel->next; n != sentinel; n = n->next) delete n->item;
  clear();
}

void List::merge(List& other) {
  if (&other == this || other.empty()) return;
  Node* first = other.sentinel->next;
  Node* last = other.sentinel->prev;
  // A node lowers the count of its own list when it dies, so each moved node must name its new
  // owner. The nodes are relinked, not copied: 2 items (count 3) merged with 3 (count 4) give
  // moved 3 and count 6.
  for (Node* n = first; n != other.sentinel; n = n->next) n->list = this;
  int64_t moved = other.count - 1;
  other.sentinel->next = other.sentinel;
  other.sentinel->prev = other.sentinel;
  other.count = 1;
  first->prev = sentinel->prev;
  sentinel->prev->next = first;
  last->next = sentinel;
  sentinel->prev = last;
  count += moved;
}

Set::Set() : universal(false) {}

Set::Set(const Set& other) : map(other.map), universal(other.universal) {}

Set& Set::operator=(const Set& other) {
  map = other.map;
  universal = other.universal;
  return *this;
}

Set::~Set() {}

bool Set::insert(const Root* p) {
  if (map.contains(p)) return false;
  map.insert(p, Notype());
  return true;
}

bool Set::remove(const Root* p) { return map.erase(p); }

bool Set::contains(const Root* p) const { return map.contains(p); }

const Root* Set::first() const { return map.begin().key(); }

bool Set::containsSet(const Set& other) const {
  if (universal) return true;
  if (other.universal) return false;
  for (auto it = other.map.begin(); it != other.map.end(); ++it)
    if (!map.contains(it.key())) return false;
  return true;
}

bool Set::intersects(const Set& other) const {
  if (universal || other.universal) return true;
  // Walks the smaller set and looks up in the larger, which needs fewer lookups.
  const Set& small = other.size() < size() ? other : *this;
  const Set& large = &small == this ? other : *this;
  for (auto it = small.map.begin(); it != small.map.end(); ++it)
    if (large.map.contains(it.key())) return true;
  return false;
}

Set& Set::merge(const Set& other) {
  if (universal || &other == this) return *this;
  // A universal set needs no members, so the map is emptied.
  if (other.universal) {
    map.clear();
    universal = true;
    return *this;
  }
  for (auto it = other.map.begin(); it != other.map.end(); ++it) insert(it.key());
  return *this;
}

Set& Set::intersect(const Set& other) {
  if (universal) return *this = other;
  if (other.universal || &other == this) return *this;
  // Collected first: removal detaches the map under a running walk.
  GVector<const Root*> gone;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (!other.map.contains(it.key())) gone.append(it.key());
  for (int i = 0; i < gone.size(); ++i) map.erase(gone[i]);
  return *this;
}

void Set::deleteAll() {
  for (auto it = map.begin(); it != map.end(); ++it) delete it.key();
  map.clear();
  universal = false;
}

Equiv::Equiv() {}

// A left object keeps its first partner. The answer is false when the right object was already
// matched.
bool Equiv::insert(const Root* left, const Root* right) {
  if (!pairs.contains(left)) pairs.insert(left, right);
  return rightObjects.insert(right);
}

void Equiv::remove(const Root* left, const Root* right) {
  pairs.erase(left);
  rightObjects.remove(right);
}

DisjointSet::DisjointSet() : parent(nullptr), size(1) {}

DisjointSet* DisjointSet::getCluster() {
  if (!parent) return this;
  // Path compression: in a chain c, b, root, c first has b find the root, then takes its own size
  // off b and hangs directly below the root. The root's size stays right, as c is still beneath
  // it.
  DisjointSet* root = parent->getCluster();
  if (root != parent) {
    // This subtree leaves its parent's subtree for the root's.
    parent->size -= size;
    parent = root;
  }
  return root;
}

DisjointSet* DisjointSet::setSameCluster(DisjointSet* other) {
  DisjointSet* a = getCluster();
  DisjointSet* b = other->getCluster();
  if (a == b) return b;
  // The smaller cluster goes below the larger, which keeps the trees shallow. Only the size of the
  // surviving root grows.
  if (b->size > a->size) {
    a->parent = b;
    b->size += a->size;
    return b;
  }
  b->parent = a;
  a->size += b->size;
  return a;
}

}  // namespace Virova_ri
