// KivStringHash: values found by KivString keys in a fixed number of buckets
// chosen by the creator. It never grows or rehashes; both the bucket vector
// and each bucket are copy-on-write vectors, so copies share until written.
#ifndef VKB_BASE_VALUES_KIVSTRINGHASH_H
#define VKB_BASE_VALUES_KIVSTRINGHASH_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"

namespace kivstringhash_h {
// Bucket of key among n > 0 buckets: h = (h * multiplier + c) mod n over the
// key's bytes read as signed chars, in unsigned 32-bit arithmetic.
int bucketOf(const KivString& key, int multiplier, int n);
}  // namespace kivstringhash_h

template <class T>
struct StringHashItem {
  KivString key;
  T value;
};

template <class T>
class KivStringHash {
public:
  typedef GVector<StringHashItem<T> > Bucket;

  // n buckets, all null; a negative n counts as 0.
  explicit KivStringHash(int n) : buckets(n > 0 ? n : 0), multiplier(37), itemCount(0) {}

  // The bucket of key goes to *bucket when given; the entry's index in it
  // to *slot (-1 when absent). A table without buckets stores nothing.
  bool find_h(const KivString& key, int* bucket, int* slot) const;
  // Copies the first entry's value for key to *value when given.
  bool find(const KivString& key, T* value = nullptr) const;
  // Appends (key, value) to key's bucket; with unique a present key makes
  // it return false and leaves the table as it was. A table without
  // buckets holds nothing: adding to it returns false.
  bool add(const KivString& key, const T& value, bool unique = true);
  // The stored value of key, or the value just added for an absent key
  // (value itself when the table has no buckets).
  const T& findOrAdd(const KivString& key, const T& value);
  // Removes the first entry for key, copying its value to *value when given.
  bool take(const KivString& key, T* value = nullptr);
  // Makes every bucket null; the number of buckets stays.
  void clear();
  int count() const { return itemCount; }
  // Calls f(key, value) for every entry, bucket by bucket, each bucket in
  // insertion order (the order stored forms keep).
  template <class F>
  void forEach(F f) const {
    for (int b = 0; b < buckets.size(); ++b)
      for (int i = 0; i < buckets[b].size(); ++i) f(buckets[b][i].key, buckets[b][i].value);
  }

private:
  GVector<Bucket> buckets;
  int multiplier;  // always 37
  int itemCount;   // entries in all buckets

  // Appends to bucket b, which the caller has found for key.
  void addAt(int b, const KivString& key, const T& value);
};

template <class T>
bool KivStringHash<T>::find_h(const KivString& key, int* bucket, int* slot) const {
  int n = buckets.size();
  if (n == 0) return false;
  int b = kivstringhash_h::bucketOf(key, multiplier, n);
  if (bucket) *bucket = b;
  const Bucket& items = buckets[b];
  for (int i = 0; i < items.size(); ++i) {
    if (items[i].key == key) {
      if (slot) *slot = i;
      return true;
    }
  }
  if (slot) *slot = -1;
  return false;
}

template <class T>
bool KivStringHash<T>::find(const KivString& key, T* value) const {
  int b, i;
  if (!find_h(key, &b, &i)) return false;
  if (value) *value = buckets[b][i].value;
  return true;
}

template <class T>
void KivStringHash<T>::addAt(int b, const KivString& key, const T& value) {
  Bucket& items = buckets.r(b);  // detaches the bucket vector
  if (items.isNull()) items.reserve(2);
  StringHashItem<T> item;
  item.key = key;
  item.value = value;
  items.append(item);
  ++itemCount;
}

template <class T>
bool KivStringHash<T>::add(const KivString& key, const T& value, bool unique) {
  if (buckets.isEmpty()) return false;
  int b = 0, i;
  if (find_h(key, &b, &i) && unique) return false;
  addAt(b, key, value);
  return true;
}

template <class T>
const T& KivStringHash<T>::findOrAdd(const KivString& key, const T& value) {
  if (buckets.isEmpty()) return value;
  int b = 0, i;
  if (!find_h(key, &b, &i)) {
    addAt(b, key, value);
    i = buckets[b].size() - 1;
  }
  // The stored entry, not the argument: a temporary argument would be gone
  // before the caller reads the reference.
  return buckets[b][i].value;
}

template <class T>
bool KivStringHash<T>::take(const KivString& key, T* value) {
  int b, i;
  if (!find_h(key, &b, &i)) return false;
  if (value) *value = buckets[b][i].value;
  buckets.r(b).remove(i);  // r detaches the bucket vector, remove the bucket
  --itemCount;
  return true;
}

template <class T>
void KivStringHash<T>::clear() {
  itemCount = 0;
  int n = buckets.size();
  for (int b = 0; b < n; ++b)
    if (!buckets[b].isNull()) buckets.r(b).destroy();
}

#endif
