// Growable arrays and the pair: Array keeps default-constructed elements in
// a block of its own and doubles it when full; FastArray keeps plain records
// in zero-filled C-heap memory; KivPair holds two public values.
#ifndef VKB_BASE_VALUES_KIVARRAY_H
#define VKB_BASE_VALUES_KIVARRAY_H

#include <climits>  // for INT_MAX
#include <cstdlib>  // for calloc, realloc, free
#include <cstring>  // for memset
#include <new>      // for bad_alloc

namespace kivarray_h {

// Room for n elements (n >= 0 given): twice n, 10 when n is 0.
inline int initialCapacity(int n) {
  long long c = n == 0 ? 10 : 2LL * n;
  if (c > INT_MAX) throw std::bad_alloc();
  return static_cast<int>(c);
}

// The doubled capacity; an empty block grows to the initial 10 slots.
inline int doubledCapacity(int capacity) { return initialCapacity(capacity); }

}  // namespace kivarray_h

template <class T>
class Array {
public:
  // count n, capacity 2n (10 for 0). With n = -1 no block is made or owned:
  // the user fills count, capacity and block.
  explicit Array(int n = 0)
      : count(0), capacity(0), ownsBlock(false), block(nullptr) {
    if (n < 0) return;
    capacity = kivarray_h::initialCapacity(n);
    block = new T[capacity];
    count = n;
    ownsBlock = true;
  }
  Array(const Array& o)
      : count(o.count), capacity(o.capacity), ownsBlock(true),
        block(copyBlock(o)) {}
  Array& operator=(const Array& o) {
    if (this == &o) return *this;
    T* nb = copyBlock(o);
    freeBlock();
    block = nb;
    count = o.count;
    capacity = o.capacity;
    ownsBlock = true;
    return *this;
  }
  virtual ~Array() { freeBlock(); }

  // Doubles the capacity, copying the count elements into a new block.
  virtual void grow() {
    int newCap = kivarray_h::doubledCapacity(capacity);
    T* nb = new T[newCap];
    try {
      for (int i = 0; i < count; ++i) nb[i] = block[i];
    } catch (...) {
      delete[] nb;
      throw;
    }
    freeBlock();
    block = nb;
    capacity = newCap;
    ownsBlock = true;
  }

  // An index outside 0..count appends.
  virtual void insertAt(int index, const T& value) {
    T v(value);
    if (index < 0 || index > count) index = count;
    if (count == capacity) grow();
    for (int p = count - 1; p >= index; --p) block[p + 1] = block[p];
    block[index] = v;
    ++count;
  }

  // Removes n elements from index; false for an index outside the array.
  // n is clamped to the elements that follow the index.
  virtual bool Delete(int index, int n) {
    if (index < 0 || index >= count) return false;
    if (n > count - index) n = count - index;
    if (n <= 0) return true;
    for (int p = index + n; p < count; ++p) block[p - n] = block[p];
    count -= n;
    return true;
  }

  void append(const T& value) { insertAt(count, value); }

  T& operator[](int i) { return block[i]; }
  const T& operator[](int i) const { return block[i]; }

  int count;
  int capacity;
  bool ownsBlock;  // the block was made here and is freed here
  T* block;

private:
  static T* copyBlock(const Array& o) {
    if (o.capacity <= 0) return nullptr;
    T* nb = new T[o.capacity];
    try {
      for (int i = 0; i < o.count; ++i) nb[i] = o.block[i];
    } catch (...) {
      delete[] nb;
      throw;
    }
    return nb;
  }
  void freeBlock() {
    if (ownsBlock) delete[] block;
    block = nullptr;
  }
};

// Plain records in C-heap memory, zero-filled when obtained, so a record
// member holding a shared payload starts as a null handle and can be
// assigned into.
template <class T>
class FastArray {
public:
  // count n, capacity 2n (10 for 0).
  explicit FastArray(int n = 0)
      : count(0), capacity(kivarray_h::initialCapacity(n)),
        block(zeroBlock(capacity)) {
    count = n;
  }
  FastArray(const FastArray& o)
      : count(0), capacity(o.capacity), block(zeroBlock(o.capacity)) {
    for (; count < o.count; ++count) block[count] = o.block[count];
  }
  FastArray& operator=(const FastArray&) = delete;
  virtual ~FastArray() {
    for (int i = 0; i < count; ++i) block[i].~T();
    free(static_cast<void*>(block));
  }

  // Doubles a full block (the new half zero-filled), then assigns the record.
  void append(const T& value) {
    if (count == capacity) {
      int newCap = kivarray_h::doubledCapacity(capacity);
      void* nb = realloc(static_cast<void*>(block), sizeOf(newCap));
      if (!nb) throw std::bad_alloc();
      memset(static_cast<char*>(nb) + sizeOf(capacity), 0,
             sizeOf(newCap - capacity));
      block = static_cast<T*>(nb);
      capacity = newCap;
    }
    block[count] = value;
    ++count;
  }

  T& operator[](int i) { return block[i]; }
  const T& operator[](int i) const { return block[i]; }

  int count;
  int capacity;
  T* block;

private:
  static size_t sizeOf(int n) { return static_cast<size_t>(n) * sizeof(T); }
  static T* zeroBlock(int n) {
    void* p = calloc(static_cast<size_t>(n), sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
};

template <class T, class U>
struct KivPair {
  KivPair() : first(), second() {}
  KivPair(const T& a, const U& b) : first(a), second(b) {}

  T first;
  U second;
};

// Lexicographic: by first, then by second.
template <class T, class U>
bool operator<(const KivPair<T, U>& a, const KivPair<T, U>& b) {
  if (a.first < b.first) return true;
  if (b.first < a.first) return false;
  return a.second < b.second;
}

#endif
