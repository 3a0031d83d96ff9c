// Pointer holders of the base library: URefPointer counts references in the
// object it points to, UPointer owns one object, Deleter is the deletion
// policy, and UExtPointer wraps a pointer it never frees.
#ifndef VKB_BASE_VALUES_KIVPOINTER_H
#define VKB_BASE_VALUES_KIVPOINTER_H

// Deletion policy: destroys and frees an object; null is ignored.
template <class T>
struct Deleter {
  static void del(T* p) {
    if (p) delete p;
  }
};

// Counted pointer to an object that carries its own plain int refCount
// (0 when made) and a virtual destructor; each holder accounts for one unit.
template <class T>
class URefPointer {
public:
  URefPointer() : p_(nullptr) {}
  URefPointer(T* p) : p_(p) { take(p_); }
  URefPointer(const URefPointer& o) : p_(o.p_) { take(p_); }
  ~URefPointer() { release(p_); }

  // The new object is taken before the old one is released, so assigning
  // the object already held cannot delete it.
  URefPointer& operator=(T* p) {
    take(p);
    release(p_);
    p_ = p;
    return *this;
  }
  URefPointer& operator=(const URefPointer& o) { return *this = o.p_; }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  operator T*() const { return p_; }

private:
  static void take(T* p) {
    if (p) ++p->refCount;
  }
  static void release(T* p) {
    if (p && --p->refCount == 0) delete p;
  }

  T* p_;
};

// Owns one object and deletes it (as a D) when destroyed. Not copyable.
template <class T, class D = T>
class UPointer {
public:
  explicit UPointer(T* p = nullptr) : p_(p) {}
  ~UPointer() { Deleter<D>::del(p_); }
  UPointer(const UPointer&) = delete;
  UPointer& operator=(const UPointer&) = delete;

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  // Gives up ownership without deleting.
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }

private:
  T* p_;
};

// A pointer whose object belongs to someone else: copying and destroying
// the holder never touch the object.
template <class T>
class UExtPointer {
public:
  UExtPointer() : p_(nullptr) {}
  UExtPointer(T* p) : p_(p) {}

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  operator T*() const { return p_; }

private:
  T* p_;
};

#endif
