// KivString: the system's 8-bit byte string with value semantics, its bytes
// held in a shared, reference-counted StrData record copied on first write.
// Null (no record) is distinct from empty. Also the byte buffer of OBinStream.
#ifndef VKB_BASE_VALUES_KIVSTRING_H
#define VKB_BASE_VALUES_KIVSTRING_H

#include <cstdarg>  // va_list of KivString::vsprintf
#include <cstdio>   // FILE of the string file input and output

class OBinStream;
class IBinStream;
class UIStream;
class UOStream;
class KivStringVector;
template <class T> class GVector;
class KivRegex;

// Comparison mode of the string operations; ExactBytes is the default.
enum StringCmpMode { CaseInsensitive = 0, CaseSensitive = 1, ExactBytes = 2 };

// One payload record shared by all strings that copy each other. Records are
// allocated with new (freed with delete by the last string); own buffers with
// malloc. A view on foreign bytes: new StrData{p, 0, n, n, 0, mode} with mode
// BufferBorrowed (writable in place) or BufferBorrowed | BufferReadOnly,
// wrapped by KivString(StrData*), which takes the one use.
struct StrData {
  // Bits of bufferMode.
  enum : unsigned char {
    BufferBorrowed = 1,  // buffer belongs to someone else: never freed or reallocated
    BufferReadOnly = 2   // buffer must not be written in place: detach before any write
  };

  char* buffer;               // capacity bytes: length bytes and a NUL (own buffer); may be null
  int useCount;               // strings sharing this record
  int capacity;               // bytes allocated for buffer, the NUL included
  int length;                 // bytes of the string, the NUL excluded
  unsigned char optionByte;   // carried into every detached copy (regex option flags)
  unsigned char bufferMode;   // BufferBorrowed | BufferReadOnly
};

class KivString {
public:
  static const char* const emptyStr;  // "" read for null strings and records without buffer
  static constexpr int npos = -1;
  static const KivString newline;     // "\n"

  // Construction and release.
  KivString() : d_(nullptr) {}
  KivString(const char* s);
  KivString(const char* p, int n);
  KivString(int n, const char* p);
  KivString(int n, char c);
  KivString(const wchar_t* w, int n);
  KivString(const KivString& o);
  explicit KivString(StrData* d);
  ~KivString();

  KivString& operator=(const KivString& o);
  KivString& operator=(const char* s);

  static KivString fromChar(char c);

  // Inline reads; none of them detaches.
  int length() const { return d_ ? d_->length : 0; }
  bool isNull() const { return d_ == nullptr; }
  bool isEmpty() const { return length() == 0; }
  const char* c_str() const { return (d_ && d_->buffer) ? d_->buffer : emptyStr; }
  const char* data() const { return c_str(); }
  char operator[](int i) const { return c_str()[i]; }
  int capacity() const { return d_ ? d_->capacity : 0; }
  int useCount() const { return d_ ? d_->useCount : 0; }
  StrData* record() const { return d_; }
  unsigned char optionByte() const { return d_ ? d_->optionByte : 0; }
  void setOptionByte(unsigned char b) {
    unlink();
    d_->optionByte = b;
  }

  // Copy-on-write and storage.
  void unlink();
  char* chars();
  void qAllocate(int n, bool reserve);
  void squeeze();
  void nullify();
  void clear();

  // Editing primitives.
  KivString& operator+=(const char* s);
  KivString& operator+=(const KivString& o);
  KivString& append(char c) {
    // Inline fast path: a sole, own buffer with room for the byte and NUL.
    StrData* d = d_;
    if (d && d->useCount == 1 && d->bufferMode == 0 && d->length + 1 < d->capacity) {
      d->buffer[d->length] = c;
      d->buffer[++d->length] = 0;
      return *this;
    }
    return appendSlow(c);
  }
  KivString& append(const char* s);
  void quickAdd(const char* p, int n);
  void qAdd(const KivString& o);
  KivString& appendWithSep(int n, const char* sep, const KivString& t);
  KivString& appendWithSep(const KivString& sep, const KivString& t);
  KivString& insert(int pos, char c);
  KivString& insert(int pos, int n, const char* p);
  KivString& remove(int pos, int n);
  KivString& replace(int pos, int len, int n, const char* p);
  KivString& setAll(char c, int pos = 0, int n = -1);
  bool resize(int n);
  bool resize(int n, char fill);
  bool resizeDataSafe(int n, char fill);
  void expandedTo(int n, char fill);
  void setLength(int n);

  int count(char c) const;
  bool isAllSpace() const;

  // Comparison.
  int compare(const KivString& o, StringCmpMode m = ExactBytes) const;
  bool equals(const KivString& o, StringCmpMode m = ExactBytes) const;

  // Concatenation: always a new, unshared, non-null string.
  KivString operator+(const char* s) const;
  KivString operator+(char c) const;

  // Binary forms on the binary streams.
  bool writeBinary(OBinStream* os) const;
  bool readBinary(IBinStream* is);
  bool writeBinary_old(OBinStream* os) const;
  bool readBinary_old(IBinStream* is);
  int sizeBinary() const;

  // The bits of v as '0'/'1' characters, most significant first (int only).
  template <typename T>
  static KivString binary(const T& v);

  // Case folding of single bytes (ASCII letters and the Latin-1 range C0-FF).
  static char UpcaseChar(char c);
  static char LowcaseChar(char c);

  // Further operation families, one source file each.

  // ==== search and editing (base/values/kivstring_edit.cpp) ====
  // Empty-part rule of the splitters (also named at namespace scope below).
  enum SplitBehavior { KeepEmptyParts = 0, SkipEdgeEmptyParts = 1, SkipEmptyParts = 2 };

  // Search: positions are 0-based, -1 means not found; null reads as empty.
  int index(char c, int from = 0) const;
  int index(int n, const char* p, int from = 0, StringCmpMode m = ExactBytes) const;
  int index(const char* p, int from = 0, StringCmpMode m = ExactBytes) const;
  int find(const KivString& t, int from = 0) const;
  int rfind(char c, int from = -1) const;
  int rfind(const KivString& t, int from = -1) const;
  int findFirstOf2(char a, char b, int from = 0) const;
  int findFirstOf3(char a, char b, char c, int from = 0) const;
  int find_first_of(const KivString& set, int from = 0) const;
  int find_first_not_of(const KivString& set, int from = 0) const;
  int findWhite(int from = 0) const;
  int countSubstr(int n, const char* p, StringCmpMode m = ExactBytes) const;
  bool hasAt(int pos, int n, const char* p, StringCmpMode m = ExactBytes) const;
  bool hasAt(int pos, const char* p, StringCmpMode m = ExactBytes) const;
  bool startsWith(int n, const char* p, StringCmpMode m = ExactBytes) const;
  bool startsWith(const char* p, StringCmpMode m = ExactBytes) const;
  bool endsWith(int n, const char* p, StringCmpMode m = ExactBytes) const;
  bool endsWith(const char* p, StringCmpMode m = ExactBytes) const;
  bool matchText(int& pos, const KivString& t, StringCmpMode m = ExactBytes) const;

  // Cutting: new strings; a whole-string result shares the record.
  KivString mid(int pos, int n = -1) const;
  KivString at(int pos, int n) const;
  KivString substrFrTo(int from, int to) const;
  KivString substrSophisticated(int a, int b) const;
  KivString field(int k, char sep) const;
  KivString truncated(int max, const KivString& marker) const;
  int nextLine(int pos, int* lineLength) const;

  // Splitting.
  GVector<KivString> split(char sep, SplitBehavior b = KeepEmptyParts) const;
  GVector<KivString> split(const KivString& sep, SplitBehavior b = KeepEmptyParts) const;
  GVector<KivString> hierarchySplit(char sep, int minCount = 0) const;

  // Case and trimming.
  static void makeUpper(char* p, int n);
  static void makeLower(char* p, int n);
  KivString& makeLower();
  KivString asUpper() const;
  KivString asLower() const;
  KivString asCapitalized() const;
  KivString asDecapitalized() const;
  static void trimSpaces(char* p, int& n);
  KivString& trimSpaces();
  KivString trimmed() const;
  KivString& trimLeadingSpaces();
  KivString& trimTrailingSpaces();
  KivString& removeAllOf(char c);

  // Replacement; the byte-sequence forms return the number of replacements.
  int replace(int n, const char* from, int m, const char* to, bool all = true,
              bool wholeWords = false);
  int replace(const char* from, const char* to, bool all = true, bool wholeWords = false);
  int replace(char a, char b);
  KivString asReplaced(const char* from, const char* to) const;

  // Generators.
  KivString times(int n) const;
  KivString reversed() const;
  KivString& shuffle();
  static KivString randomBytes(int n);
  static KivString randomString(int n, const KivString& alphabet);

  // String kernel: strings compared as vectors of bytes.
  static double sqrNorm(const KivString& s);
  static double ip(const KivString& a, const KivString& b);
  static double sqrDist(const KivString& a, const KivString& b);
  // ==== end search and editing ====

  // ==== numbers (base/values/kivstring_number.cpp) ====
  // Readers at a position: on failure pos and *out stay untouched.
  bool readInt(int& pos, int* out) const;
  bool readLong(int& pos, long* out) const;
  bool readDouble(int& pos, double* out) const;
  bool eatWhite(int& pos) const;
  bool readUntilWhite(int& pos, KivString* out) const;
  bool parseFixedDecimal(long* mantissa, int* exponent) const;

  // Whole-string conversion; ok is true only when every byte was consumed.
  int toInt(bool* ok = nullptr, int base = 10) const;
  double toDouble(bool* ok = nullptr) const;
  bool toNumber(double& out) const;

  static KivString number(int v, const KivString& format);
  static KivString number(unsigned v, int base = 10);
  static KivString alignedIntFormat(int max, char flag);
  static KivString stdColumnName(int n, char first = 'A', int radix = 26);
  KivString& addIndex(unsigned k);
  static KivString engPlural(int n, const KivString& word, const KivString& pluralSuffix,
                             const KivString& separator);
  static KivString engPluralChoice(int n, const KivString& singular, const KivString& plural,
                                   const KivString& separator);

  // appendf formats with the C library; the others use the system's own
  // printf, which never writes through an argument (%n is skipped).
  bool appendf(int reserve, const char* format, ...) __attribute__((format(printf, 3, 4)));
  bool vsprintf(const char* format, va_list args);
  bool sprintf(const char* format, ...);
  static KivString printf(const char* format, ...);
  // ==== end numbers ====

  // ==== codecs (base/values/kivstring_codec.cpp) ====
  // Digests: zlib-compatible CRC-32 (0 for null/empty), raw 16-byte MD5.
  unsigned int CRC32() const;
  KivString MD5() const;

  // Base64 (null alphabet: the standard one), the system's base32, hex.
  KivString toBase64(const char* alphabet, int lineLength) const;
  KivString toBase32() const;
  unsigned int mid_int32(int bitPos, int count) const;
  KivString toHex() const;
  static KivString fromHexPairs(const KivString& text, int gap);

  // URL form: decodeURL works in place.
  KivString encodeURL() const;
  void decodeURL(bool twice);

  // C literals and single-quoted (SQL) literals with their readers.
  static KivString dress(const char* text, bool quoted);
  KivString dressed() const;
  KivString unescaped() const;
  bool readCString(int& pos, KivString* out) const;
  static KivString dressSingleQuote(const KivString& text, bool quoted);
  bool readSingleQuoteString(int& pos, KivString* out) const;

  // CSV cells and records; ok turns false when a field is malformed or lost.
  KivString escapedForCsv(char separator) const;
  bool readCsvField(int& pos, int sepLength, const char* separator, KivString* out,
                    bool* ok) const;
  GVector<KivString> parseCsv(int sepLength, const char* separator, int reserve,
                              bool* ok = nullptr) const;
  GVector<KivString> parseCsv(char separator, int reserve, bool* ok = nullptr) const;
  GVector<KivString> parseCsv(const KivString& separator, int reserve,
                              bool* ok = nullptr) const;
  // The same split at any one byte of separators (a field separator list
  // such as ";,"), not at their sequence.
  GVector<KivString> parseCsvAnyOf(const KivString& separators, int reserve,
                                   bool* ok = nullptr) const;

  // HTML, TeX and Morse.
  KivString asHtml() const;
  KivString asHtmlLink(const KivString& id, const KivString& href) const;
  KivString strippedOfHtml() const;
  KivString escapedForTex() const;
  KivString morseCode() const;
  // ==== end codecs ====

  // ==== file input and output (base/values/kivstring_file.cpp) ====
  // Reads from C streams; writeBytes(path) throws KivError 4676/4677.
  bool readBytesGreedy(FILE* f, int n);
  static KivString readBytes(FILE* f, int n);
  bool readMoreBytes(FILE* f, int n, bool* failed);
  static bool readString(FILE* f, KivString* line, bool* ok);
  bool writeBytes(FILE* f) const;
  int writeBytes(const KivString& path) const;
  // ==== end file input and output ====

  // ==== whole files (base/io/kivio.cpp) ====
  // The whole file at path (KivError on failure); the bytes written to a new
  // temporary file, whose path is returned.
  static KivString readBytes(const KivString& path);
  KivString writeBytes() const;
  // ==== end whole files ====

  // ==== string vectors (base/values/kivstringvector.cpp) ====
  KivString asReplaced(const KivStringVector& from, const KivStringVector& to) const;
  static KivString maxCommonPrefix(const KivString& a, const KivString& b);
  // ==== end string vectors ====

  // ==== text streams (base/io/ustream.cpp) ====
  bool readFrom(UIStream* s);
  bool printTo(UOStream* s, const char* = nullptr, const char* = nullptr) const;
  // ==== end text streams ====

  // ==== regular expressions (base/values/kivstring_regex.cpp) ====
  // Search by expression over the bytes from from to the end; -1 when none.
  int index(const KivRegex& r, int* length = nullptr, int from = 0, int group = 0,
            int* error = nullptr) const;
  // Compiles pattern with no flags (error: the compile result), then index.
  int match(const char* pattern, int& length, int& error, int from = 0) const;
  int count(const KivRegex& r) const;
  KivString substr(const KivRegex& r, int from = 0, int n = -1, int group = 0,
                   int* error = nullptr) const;
  KivString field(int k, const KivRegex& sep, const KivString& after = KivString()) const;
  KivString truncated(int max, const KivRegex& r, const KivString& marker) const;
  GVector<KivString> split(const KivRegex& r, SplitBehavior b = KeepEmptyParts,
                           int group = 0) const;
  GVector<KivString> splitRegex(const KivString& pattern, SplitBehavior b = KeepEmptyParts,
                                int group = 0, int* error = nullptr) const;
  // Every run of white space becomes one space; the ends are kept.
  KivString simplified() const;
  int replace(const KivRegex& r, const char* replacement, bool global = true, int group = 0,
              int* error = nullptr);
  KivString asReplaced(const KivRegex& r, const char* replacement, int group = 0,
                       int* error = nullptr) const;
  KivString asReplaced(const KivRegex& r, const KivString& replacement, int group = 0,
                       int* error = nullptr) const;
  // ==== end regular expressions ====


private:
  void release();
  KivString& appendSlow(char c);
  void ensureCapacity(long long newLength);
  void terminate();
  bool pointsIntoBuffer(const char* p) const;
  void appendBytes(const char* p, int n, bool writeNul, bool detach);
  bool readBytesOfLength(IBinStream* is, int n);

  StrData* d_;
};

template <>
KivString KivString::binary<int>(const int& v);

bool operator==(const KivString& a, const KivString& b);
bool operator!=(const KivString& a, const KivString& b);
bool operator==(const KivString& a, const char* t);
bool operator!=(const KivString& a, const char* t);
bool operator<(const KivString& a, const KivString& b);
KivString operator+(const KivString& a, const KivString& b);
KivString operator+(const char* s, const KivString& b);

// Free functions and types of the operation families.

// ==== search and editing: free declarations ====
// The splitters' empty-part rule under its namespace-scope names.
using SplitBehavior = KivString::SplitBehavior;
constexpr SplitBehavior KeepEmptyParts = KivString::KeepEmptyParts;
constexpr SplitBehavior SkipEdgeEmptyParts = KivString::SkipEdgeEmptyParts;
constexpr SplitBehavior SkipEmptyParts = KivString::SkipEmptyParts;

// First occurrence of the n needle bytes in the hayLength bytes at hay, or
// null; strnistr compares upper-cased bytes (ASCII letters).
const char* strnstr(const char* hay, int hayLength, const char* needle, int n);
const char* strnistr(const char* hay, int hayLength, const char* needle, int n);
// ==== end search and editing: free declarations ====

// ==== numbers: free declarations ====
// The numeric locale record in force, null while the numeric locale is "C";
// the engine sets and resets it, ftoa reads its decimal point.
struct lconv;
extern struct lconv* currentLconv;

KivString itoa(int v);
KivString itoa(int v, const char* format);
KivString ltoa(long v);
KivString i64toa(long v);
KivString ui64toa(unsigned long v);
int upboundFormattedIntWidth(const char* format, bool* ok);
KivString commaize(const KivString& digits);
// The system's text of a real number; a null or empty format gives the default form.
KivString ftoa(double x, const char* format = nullptr);
// ==== end numbers: free declarations ====

// ==== codecs: free declarations ====
// Base64 of n bytes into out; returns the text's length without line breaks.
int ConvertToBase64(const char* bytes, int n, KivString& out, const char* alphabet,
                    int lineLength);
void Base64ToStr(const KivString& text, KivString& out, const char* alphabet);
int base64CharToInt(char c, const char* alphabet);
// Next byte at pos, skipping runs of CR/LF; NUL at the end (pos stays there).
char get_char(const KivString& text, int& pos);
// ==== end codecs: free declarations ====

// ==== file input and output: free declarations ====
// ==== end file input and output: free declarations ====

// ==== regular expressions: free declarations ====
// ==== end regular expressions: free declarations ====


#endif
