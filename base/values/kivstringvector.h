// KivStringVector: the copy-on-write list of KivString values used for
// string arrays, table cells, name lists and directory listings. Adds to
// GVector<KivString> joining, CSV records, pattern search, number
// conversion, unique names, sorting and the current and old binary forms.
#ifndef VKB_BASE_VALUES_KIVSTRINGVECTOR_H
#define VKB_BASE_VALUES_KIVSTRINGVECTOR_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"

class OBinStream;
class IBinStream;
class KivRegex;
enum E_DBSPEC : int;  // qualifier of an extended real (extreal.h)
template <class T> class NumVector;

class KivStringVector : public GVector<KivString> {
public:
  KivStringVector() {}
  explicit KivStringVector(int n) : GVector<KivString>(n) {}
  KivStringVector(int n, const KivString& text) : GVector<KivString>(n, text) {}
  KivStringVector(const GVector<KivString>& v) : GVector<KivString>(v) {}

  // Replacing the content.
  void list(const KivString& text);
  void copyFrom(int argc, const char* const* argv);
  void copyFromList(const char* const* list);
  void enumerate(const KivString& base, int n, int start);
  void clear();
  void resizeSetAt(int index, const KivString& text);
  KivString getIfExists(int index, const KivString& fallback) const;
  static KivStringVector fromNumVector(const NumVector<int>& v);
  static KivStringVector fromNumVector(const NumVector<double>& v);

  // Queries.
  int maxLength() const;
  int minLength() const;
  KivString maxCommonPrefix() const;
  int findRegex(const KivString& pattern, int* error = nullptr) const;
  NumVector<int> findRegexAll(const KivString& pattern, int* error = nullptr) const;
  KivStringVector grep(const KivRegex& regex, bool invert = false) const;
  NumVector<int> toIVector(bool* ok = nullptr) const;
  NumVector<double> toRVector(bool* ok = nullptr,
                              GVector<E_DBSPEC>* qualifiers = nullptr) const;
  KivString join(const KivString& prefix, const KivString& separator,
                 const KivString& suffix) const;
  KivString join(const KivString& separator) const;
  KivString join(char separator) const;
  GVector<KivString> dressed() const;
  GVector<KivString> dressedSingleQuote() const;
  void writeAsCsvTo(KivString& out, char separator) const;
  bool fromCsvString(const KivString& text, char separator);
  KivString getUniqueName(const KivString& base, int order) const;

  // Mutators; each detaches the payload first.
  void sort(int order);
  NumVector<int> sortTellOrder(int order);
  void unique();
  KivStringVector& operator+=(const KivStringVector& other);
  void makeAllLower();
  void removeFirst(int k);
  void appendToAll(const KivString& text);
  void prependToAll(const KivString& text);

  // Binary forms: packed count then strings; old: int32 count then old strings.
  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is);
  bool writeBinary_old(OBinStream* os) const;
  bool readBinary_old(IBinStream* is);

private:
  bool contains(const KivString& name, int order) const;
};

#endif
