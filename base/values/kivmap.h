// Ordered map KivMap: a red-black tree of keyed nodes in a shared,
// reference-counted payload copied on the first write of a sharing holder.
// Also the value wrapper UInitialized, the set KivSet and the numbering
// index KivUniqueIndex built on the map.
#ifndef VKB_BASE_VALUES_KIVMAP_H
#define VKB_BASE_VALUES_KIVMAP_H

// Links of every tree node; the header of a tree is a node too.
struct KivMapNodeBase {
  enum { Red = 0, Black = 1 };

  KivMapNodeBase* left = nullptr;
  KivMapNodeBase* right = nullptr;
  KivMapNodeBase* parent = nullptr;  // the root's parent is the header
  int color = Red;
};

// A node: links, then the value, then the key.
template <class K, class V>
struct KivMapNode : KivMapNodeBase {
  V data;
  K key;

  KivMapNode() : data(), key() {}
  explicit KivMapNode(const K& k) : data(), key(k) {}
  KivMapNode(const K& k, const V& v) : data(v), key(k) {}
};

// The shared payload and the tree algorithms that need neither K nor V.
// header->parent is the root (null when empty), header->left the smallest
// and header->right the largest node; an empty tree points both at the
// header. The header is red, the root black, which tells them apart when
// stepping back from the end.
class KivMapPrivateBase {
 public:
  int refs = 1;       // KivMap objects sharing this payload
  int nodeCount = 0;  // entries
  KivMapNodeBase* header = nullptr;

  static KivMapNodeBase* minimum(KivMapNodeBase* x);
  static KivMapNodeBase* maximum(KivMapNodeBase* x);
  static KivMapNodeBase* successor(const KivMapNodeBase* x);
  static KivMapNodeBase* predecessor(const KivMapNodeBase* x);

  static void rotateLeft(KivMapNodeBase* x, KivMapNodeBase*& root);
  static void rotateRight(KivMapNodeBase* x, KivMapNodeBase*& root);
  static void rebalance(KivMapNodeBase* x, KivMapNodeBase*& root);
  static KivMapNodeBase* removeAndRebalance(KivMapNodeBase* z, KivMapNodeBase*& root,
                                            KivMapNodeBase*& leftmost,
                                            KivMapNodeBase*& rightmost);

  // Links the detached node z as the left or right child of y (y may be the
  // header of an empty tree), keeps the header's extremes, rebalances and
  // counts the node.
  void linkNode(KivMapNodeBase* z, KivMapNodeBase* y, bool toLeft);

  // Empties the header; the caller has freed the nodes.
  void resetHeader();

  // Red-black rules, parent links, header links, the node count and the
  // agreement of forward and backward stepping. Keys are not looked at.
  bool checkStructure() const;
};

// The typed payload: node creation, copy, deletion, lookup and insertion.
template <class K, class V>
class KivMapPrivate : public KivMapPrivateBase {
 public:
  typedef KivMapNode<K, V> Node;

  KivMapPrivate() {
    header = new Node;
    header->left = header->right = header;
  }
  ~KivMapPrivate() {
    clear(header->parent);
    delete static_cast<Node*>(header);
  }
  KivMapPrivate(const KivMapPrivate&) = delete;
  KivMapPrivate& operator=(const KivMapPrivate&) = delete;

  static const K& keyOf(const KivMapNodeBase* x) { return static_cast<const Node*>(x)->key; }
  static V& valueOf(KivMapNodeBase* x) { return static_cast<Node*>(x)->data; }

  // Lower-bound lookup: the node of key, or the header.
  KivMapNodeBase* find(const K& key) const {
    KivMapNodeBase* y = header;
    KivMapNodeBase* x = header->parent;
    while (x) {
      if (keyOf(x) < key) {
        x = x->right;
      } else {
        y = x;
        x = x->left;
      }
    }
    return (y == header || key < keyOf(y)) ? header : y;
  }

  // The node holding key, or null with y set to the node below which a new
  // node for key belongs.
  KivMapNodeBase* locate(const K& key, KivMapNodeBase*& y) const {
    y = header;
    KivMapNodeBase* x = header->parent;
    bool less = true;
    while (x) {
      y = x;
      less = key < keyOf(x);
      x = less ? x->left : x->right;
    }
    const KivMapNodeBase* j = y;
    if (less) {
      if (j == header->left) return nullptr;  // leftmost, or the empty header
      j = predecessor(j);
    }
    if (keyOf(j) < key) return nullptr;
    return const_cast<KivMapNodeBase*>(j);
  }

  // Whether a new node for key goes left of y, found by locate.
  bool goesLeft(const K& key, const KivMapNodeBase* y) const {
    return y == header || key < keyOf(y);
  }

  // Links a fully built node z below y; the side is chosen beforehand so
  // that nothing can throw between allocation and linking.
  Node* link(Node* z, KivMapNodeBase* y, bool toLeft) {
    linkNode(z, y, toLeft);
    return z;
  }

  // A new entry for key with a default value, below y.
  Node* insert(KivMapNodeBase* y, const K& key) {
    bool toLeft = goesLeft(key, y);
    return link(new Node(key), y, toLeft);
  }

  // A new entry for key with the given value, below y.
  Node* insert(KivMapNodeBase* y, const K& key, const V& value) {
    bool toLeft = goesLeft(key, y);
    return link(new Node(key, value), y, toLeft);
  }

  // The node of key, inserted with a default value when absent.
  KivMapNodeBase* insertSingle(const K& key) {
    KivMapNodeBase* y;
    KivMapNodeBase* j = locate(key, y);
    return j ? j : insert(y, key);
  }

  // Deep copy of the subtree at x, colours and shape included; the caller
  // sets the parent of the result. A failed copy frees what it made.
  static Node* copy(const KivMapNodeBase* x) {
    const Node* s = static_cast<const Node*>(x);
    Node* n = new Node(s->key, s->data);
    n->color = s->color;
    try {
      if (s->left) {
        n->left = copy(s->left);
        n->left->parent = n;
      }
      if (s->right) {
        n->right = copy(s->right);
        n->right->parent = n;
      }
    } catch (...) {
      clear(n);
      throw;
    }
    return n;
  }

  // Deletes every node of the subtree at p.
  static void clear(KivMapNodeBase* p) {
    while (p) {
      clear(p->right);
      KivMapNodeBase* l = p->left;
      delete static_cast<Node*>(p);
      p = l;
    }
  }

  // A new unshared payload holding a copy of this tree.
  KivMapPrivate* clone() const {
    KivMapPrivate* c = new KivMapPrivate;
    if (header->parent) {
      try {
        KivMapNodeBase* root = copy(header->parent);
        root->parent = c->header;
        c->header->parent = root;
        c->header->left = minimum(root);
        c->header->right = maximum(root);
        c->nodeCount = nodeCount;
      } catch (...) {
        delete c;
        throw;
      }
    }
    return c;
  }

  void clearAll() {
    clear(header->parent);
    resetHeader();
  }

  void eraseNode(KivMapNodeBase* z) {
    z = removeAndRebalance(z, header->parent, header->left, header->right);
    delete static_cast<Node*>(z);
    --nodeCount;
  }

  // Structure, then strictly ascending keys in order.
  bool check() const {
    if (!checkStructure()) return false;
    for (const KivMapNodeBase* p = header->left; p != header; p = successor(p)) {
      const KivMapNodeBase* next = successor(p);
      if (next != header && !(keyOf(p) < keyOf(next))) return false;
    }
    return true;
  }
};

// Ordered map from K to V, ordered by K's operator< alone. A null map (no
// payload) reads as empty; every write detaches first.
template <class K, class V>
class KivMap {
  typedef KivMapPrivate<K, V> Private;

 public:
  class ConstIterator;

  class Iterator {
   public:
    Iterator() = default;
    explicit Iterator(KivMapNodeBase* n) : n_(n) {}
    const K& key() const { return Private::keyOf(n_); }
    V& value() const { return Private::valueOf(n_); }
    V& operator*() const { return value(); }
    Iterator& operator++() {
      n_ = KivMapPrivateBase::successor(n_);
      return *this;
    }
    Iterator& operator--() {
      n_ = KivMapPrivateBase::predecessor(n_);
      return *this;
    }
    Iterator operator++(int) {
      Iterator t = *this;
      ++*this;
      return t;
    }
    Iterator operator--(int) {
      Iterator t = *this;
      --*this;
      return t;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.n_ == b.n_; }
    friend bool operator!=(const Iterator& a, const Iterator& b) { return a.n_ != b.n_; }

   private:
    friend class ConstIterator;
    KivMapNodeBase* n_ = nullptr;
  };

  class ConstIterator {
   public:
    ConstIterator() = default;
    explicit ConstIterator(const KivMapNodeBase* n) : n_(n) {}
    ConstIterator(const Iterator& i) : n_(i.n_) {}
    const K& key() const { return Private::keyOf(n_); }
    const V& value() const { return static_cast<const KivMapNode<K, V>*>(n_)->data; }
    const V& operator*() const { return value(); }
    ConstIterator& operator++() {
      n_ = KivMapPrivateBase::successor(n_);
      return *this;
    }
    ConstIterator& operator--() {
      n_ = KivMapPrivateBase::predecessor(n_);
      return *this;
    }
    ConstIterator operator++(int) {
      ConstIterator t = *this;
      ++*this;
      return t;
    }
    ConstIterator operator--(int) {
      ConstIterator t = *this;
      --*this;
      return t;
    }
    friend bool operator==(const ConstIterator& a, const ConstIterator& b) { return a.n_ == b.n_; }
    friend bool operator!=(const ConstIterator& a, const ConstIterator& b) { return a.n_ != b.n_; }

   private:
    const KivMapNodeBase* n_ = nullptr;
  };

  KivMap() = default;
  KivMap(const KivMap& o) : d_(o.d_) {
    if (d_) ++d_->refs;
  }
  KivMap& operator=(const KivMap& o) {
    Private* p = o.d_;  // taken first: o may be this map
    if (p) ++p->refs;
    killPriv();
    d_ = p;
    return *this;
  }
  ~KivMap() { killPriv(); }

  // Drops this holder's reference; the last one deletes the tree.
  void killPriv() {
    if (d_ && --d_->refs == 0) delete d_;
    d_ = nullptr;
  }

  // Copy-on-write step: a null map gets an empty payload, a shared one its
  // own copy of the tree.
  void detach() {
    if (!d_) {
      d_ = new Private;
      return;
    }
    unshare();
  }

  bool isNull() const { return d_ == nullptr; }
  int count() const { return d_ ? d_->nodeCount : 0; }
  int refCount() const { return d_ ? d_->refs : 0; }

  bool contains(const K& key) const { return d_ && d_->find(key) != d_->header; }

  ConstIterator find(const K& key) const { return ConstIterator(d_ ? d_->find(key) : nullptr); }
  Iterator find(const K& key) {
    unshare();
    return Iterator(d_ ? d_->find(key) : nullptr);
  }

  V& operator[](const K& key) {
    detach();
    return Private::valueOf(d_->insertSingle(key));
  }

  V& refValue(const K& key, const V& def) {
    detach();
    KivMapNodeBase* y;
    KivMapNodeBase* j = d_->locate(key, y);
    if (!j) j = d_->insert(y, key, def);
    return Private::valueOf(j);
  }

  Iterator insert(const K& key, const V& value) {
    detach();
    KivMapNodeBase* y;
    KivMapNodeBase* j = d_->locate(key, y);
    if (j)
      Private::valueOf(j) = value;
    else
      j = d_->insert(y, key, value);
    return Iterator(j);
  }

  bool erase(const K& key) {
    detach();
    KivMapNodeBase* z = d_->find(key);
    if (z == d_->header) return false;
    d_->eraseNode(z);
    return true;
  }
  void remove(const K& key) { erase(key); }

  void clear() {
    if (!d_) return;
    if (d_->refs == 1) {
      d_->clearAll();
      return;
    }
    Private* fresh = new Private;
    --d_->refs;
    d_ = fresh;
  }

  // Ascending key order; a null map gives equal null iterators. Non-const
  // iteration first takes a private copy of a shared tree.
  ConstIterator begin() const { return ConstIterator(d_ ? d_->header->left : nullptr); }
  ConstIterator end() const { return ConstIterator(d_ ? d_->header : nullptr); }
  Iterator begin() {
    unshare();
    return Iterator(d_ ? d_->header->left : nullptr);
  }
  Iterator end() {
    unshare();
    return Iterator(d_ ? d_->header : nullptr);
  }

  // Debugging aid: true when the tree keeps every invariant.
  bool checkTree() const { return !d_ || d_->check(); }

 private:
  // Copies a shared tree; a null or unshared payload is kept. The old
  // payload loses this holder only once the copy exists.
  void unshare() {
    if (!d_ || d_->refs <= 1) return;
    Private* c = d_->clone();
    --d_->refs;
    d_ = c;
  }

  Private* d_ = nullptr;
};

// A T whose default value is v: map values that start at 0 or -1.
template <class T, T v>
struct UInitialized {
  T x;

  UInitialized() : x(v) {}
  UInitialized(T t) : x(t) {}
  operator T&() { return x; }
  operator const T&() const { return x; }
};

// The empty value of KivSet.
struct NullType {};

// Ordered set of T: a map to NullType.
template <class T>
class KivSet {
 public:
  typedef typename KivMap<T, NullType>::ConstIterator ConstIterator;

  bool contains(const T& key) const { return map_.contains(key); }
  NullType& operator[](const T& key) { return map_[key]; }
  void insert(const T& key) { map_[key]; }
  bool erase(const T& key) { return map_.erase(key); }
  void remove(const T& key) { map_.erase(key); }
  void clear() { map_.clear(); }
  int count() const { return map_.count(); }
  bool isNull() const { return map_.isNull(); }
  bool checkTree() const { return map_.checkTree(); }

  // Members in ascending order, through key().
  ConstIterator begin() const { return map_.begin(); }
  ConstIterator end() const { return map_.end(); }

 private:
  KivMap<T, NullType> map_;
};

// Numbers distinct keys 0, 1, 2, ... in the order of their first addition.
template <class T>
class KivUniqueIndex {
 public:
  // The number of key, given to it on its first addition.
  int add(const T& key) { return map_.refValue(key, map_.count()); }

  bool contains(const T& key) const { return map_.contains(key); }
  int count() const { return map_.count(); }
  bool isNull() const { return map_.isNull(); }
  void clear() { map_.clear(); }
  const KivMap<T, int>& map() const { return map_; }

 private:
  KivMap<T, int> map_;
};

#endif  // VKB_BASE_VALUES_KIVMAP_H
