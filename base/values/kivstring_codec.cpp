// KivString codecs: CRC-32 and MD5, base64, base32 and hex, URL escaping, C
// and SQL literals with their readers, CSV cells and records, HTML, TeX and
// Morse. Decoders never read past the length: views carry no terminator.
#include "base/values/kivstring.h"

#include <cstdint>  // for uint32_t, uint64_t
#include <cstring>  // for memcpy, strlen
#include <new>      // for std::bad_alloc

#include "base/values/gvector.h"
#include "base/values/kivctools.h"  // for bin2hex_, hex2bin_
#include "base/values/kivstringrep.h"

namespace {

const char kStandardBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// The system's base32 digits: 0-9 and the letters a to x without l and u.
const char kBase32Digits[] = "0123456789abcdefghijkmnopqrstvwx";

// White space of the C library in the C locale.

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// A fresh empty (not null) string that the builders below append to with
// quickAdd: non-null and unshared from the start.
KivString emptyBuilder() { return KivString(""); }

void add(KivString& out, char c) { out.quickAdd(&c, 1); }

// ---- CRC-32 (IEEE 802.3, reflected), as zlib computes it ----

struct CrcTable {
  uint32_t v[256];
};

constexpr CrcTable makeCrcTable() {
  CrcTable t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t.v[i] = c;
  }
  return t;
}

constexpr CrcTable kCrcTable = makeCrcTable();

// ---- MD5 (RFC 1321) ----

class Md5 {
public:
  void update(const unsigned char* p, size_t n);
  void finish(unsigned char digest[16]);

private:
  void block(const unsigned char* p);

  uint32_t state_[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
  uint64_t bytes_ = 0;        // message length so far
  unsigned char buf_[64] = {};
  size_t fill_ = 0;           // bytes waiting in buf_
};

// floor(abs(sin(i + 1)) * 2^32), RFC 1321 section 3.4.
const uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391};

const int kMd5Shifts[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

uint32_t rotateLeft(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

void Md5::block(const unsigned char* p) {
  uint32_t m[16];
  for (int i = 0; i < 16; ++i)
    m[i] = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
           uint32_t(p[4 * i + 3]) << 24;
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    switch (i / 16) {
      case 0: f = (b & c) | (~b & d); g = i; break;
      case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
      case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
      default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
    }
    uint32_t t = d;
    d = c;
    c = b;
    b = b + rotateLeft(a + f + kMd5Sines[i] + m[g], kMd5Shifts[(i / 16) * 4 + i % 4]);
    a = t;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::update(const unsigned char* p, size_t n) {
  bytes_ += n;
  while (n > 0) {
    size_t take = 64 - fill_ < n ? 64 - fill_ : n;
    std::memcpy(buf_ + fill_, p, take);
    fill_ += take;
    p += take;
    n -= take;
    if (fill_ == 64) {
      block(buf_);
      fill_ = 0;
    }
  }
}

void Md5::finish(unsigned char digest[16]) {
  uint64_t bits = bytes_ * 8;
  static const unsigned char kPad[64] = {0x80};
  size_t padLength = fill_ < 56 ? 56 - fill_ : 120 - fill_;
  update(kPad, padLength);
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
  update(length, 8);
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<unsigned char>(state_[i / 4] >> (8 * (i % 4)));
}

// ---- Bit streams ----

// count bits (at most 32) from bit bitPos of n bytes, least significant bit
// of each byte first; bits outside the bytes read as 0.
uint32_t bitsAt(const char* p, long long n, long long bitPos, int count) {
  if (count <= 0) return 0;
  if (count > 32) count = 32;
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) {
    long long bit = bitPos + i;
    if (bit < 0 || bit >= n * 8) continue;
    unsigned char byte = static_cast<unsigned char>(p[bit / 8]);
    if (byte & (1u << (bit % 8))) v |= 1u << i;
  }
  return v;
}

// A result length computed in 64 bits; longer than a string can hold is
// exhausted memory.
int checkedResultLength(long long n) {
  if (n < 0 || n >= 0x7FFFFFFF) throw std::bad_alloc();
  return static_cast<int>(n);
}

// ---- Base64 reading ----

// The byte at pos with runs of CR/LF skipped as get_char does; -1 when the
// text has ended (pos is then the length). A negative pos reads nothing.
int readBase64Char(const KivString& text, int& pos) {
  const char* p = text.data();
  int n = text.length();
  if (pos < 0 || pos >= n) return -1;
  char c = p[pos++];
  if (!isLineEnd(c)) return static_cast<unsigned char>(c);
  while (pos < n && isLineEnd(p[pos])) ++pos;
  if (pos >= n) return -1;
  return static_cast<unsigned char>(p[pos++]);
}

// True when only CR/LF bytes remain from pos on.
bool onlyLineEndsFrom(const KivString& text, int pos) {
  const char* p = text.data();
  for (int i = pos, n = text.length(); i < n; ++i)
    if (!isLineEnd(p[i])) return false;
  return true;
}

// ---- C literals ----

// The byte that a backslash escape stands for in C literals and texts;
// false for a letter that is not one of the recognised escapes.
bool cEscapeValue(char letter, char& value) {
  switch (letter) {
    case '"': value = '"'; return true;
    case '\\': value = '\\'; return true;
    case 'a': value = 7; return true;
    case 'b': value = 8; return true;
    case 'f': value = 12; return true;
    case 'n': value = 10; return true;
    case 'r': value = 13; return true;
    case 't': value = 9; return true;
    case 'v': value = 11; return true;
    default: return false;
  }
}

// The escape letter that dress writes for a byte, or 0 for a plain byte.
char cEscapeLetter(char c) {
  switch (c) {
    case 7: return 'a';
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 11: return 'v';
    case 12: return 'f';
    case 13: return 'r';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
  }
}

// C-literal form of the bytes up to the first NUL or n, whichever is first.
KivString dressBytes(const char* p, int n, bool quoted) {
  KivString out = emptyBuilder();
  if (quoted) add(out, '"');
  for (int i = 0; i < n && p[i]; ++i) {
    char letter = cEscapeLetter(p[i]);
    if (letter) {
      add(out, '\\');
      add(out, letter);
    } else {
      add(out, p[i]);
    }
  }
  if (quoted) add(out, '"');
  return out;
}

// ---- CSV ----

// A field separator: one byte sequence, or (anyOf) any one of its bytes.
struct CsvSeparator {
  int length;
  const char* bytes;
  bool anyOf;

  // The length of the separator starting at pos; 0 when none does.
  int at(const char* p, int n, int pos) const {
    if (length <= 0 || !bytes || pos >= n) return 0;
    if (anyOf) return std::memchr(bytes, p[pos], static_cast<size_t>(length)) ? 1 : 0;
    if (pos > n - length) return 0;
    return std::memcmp(p + pos, bytes, static_cast<size_t>(length)) == 0 ? length : 0;
  }
  // The first position from pos where a separator starts, or -1.
  int find(const char* p, int n, int pos) const {
    if (length <= 0 || !bytes) return -1;
    for (int i = pos; i < n; ++i)
      if (at(p, n, i)) return i;
    return -1;
  }
};

// Reads the quoted field whose opening quote is at pos into field; returns
// the position just after its closing quote, or -1 when there is none.
int readQuotedCsv(const char* p, int n, int pos, KivString& field) {
  int i = pos + 1;
  while (true) {
    int q = i;
    while (q < n && p[q] != '"') ++q;
    if (q >= n) return -1;
    field.quickAdd(p + i, q - i);
    if (q + 1 < n && p[q + 1] == '"') {
      add(field, '"');
      i = q + 2;
      continue;
    }
    return q + 1;
  }
}

// ---- Morse ----

// Codes of the bytes '!' (0x21) to 'Z' (0x5A); empty texts have no code.
const char* const kMorse['Z' - '!' + 1] = {
    "..-.",    ".-..-.",  "",        "",        "",        ".- -. -..", ".----.",
    "-.--.",   "-.--.-",  "",        ".-.-.",   "--..--",  "-....-",    ".-.-.-",
    "-..-.",   "-----",   ".----",   "..---",   "...--",   "....-",     ".....",
    "-....",   "--...",   "---..",   "----.",   "---...",  "-.-.-.",    "",
    "-...-",   "",        "..--..",  ".- -",    ".-",      "-...",      "-.-.",
    "-..",     ".",       "..-.",    "--.",     "....",    "..",        ".---",
    "-.-",     ".-..",    "--",      "-.",      "---",     ".--.",      "--.-",
    ".-.",     "...",     "-",       "..-",     "...-",    ".--",       "-..-",
    "-.--",    "--.."};

// ---- HTML ----

// The text of a named entity (already lower-cased), or null when unknown.
const char* entityText(const KivString& name) {
  static const char* const kEntities[][2] = {{"amp", "&"},   {"apos", "'"}, {"gt", ">"},
                                             {"lt", "<"},    {"nbsp", " "}, {"quot", "\""}};
  for (const auto& e : kEntities)
    if (name == e[0]) return e[1];
  return nullptr;
}

}  // namespace

// ---- Digests and checksums ----------------------------------------------

unsigned int KivString::CRC32() const {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data());
  uint32_t c = 0xFFFFFFFFu;
  for (int i = 0, n = length(); i < n; ++i) c = kCrcTable.v[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

KivString KivString::MD5() const {
  Md5 md5;
  md5.update(reinterpret_cast<const unsigned char*>(data()), static_cast<size_t>(length()));
  unsigned char digest[16];
  md5.finish(digest);
  return KivString(reinterpret_cast<const char*>(digest), 16);
}

// ---- Base64, base32 and hexadecimal -------------------------------------

int ConvertToBase64(const char* bytes, int n, KivString& out, const char* alphabet,
                    int lineLength) {
  const char* a = alphabet ? alphabet : kStandardBase64;
  KivString text = emptyBuilder();  // bytes may lie in out: assign at the end
  int chars = 0;  // characters written, line breaks not counted
  int line = 0;   // characters on the current line
  unsigned carry = 0;
  auto emit = [&](unsigned v) {
    add(text, a[v & 63]);
    ++chars;
    ++line;
  };
  for (int i = 0; i < n; ++i) {
    unsigned b = static_cast<unsigned char>(bytes[i]);
    switch (i % 3) {
      case 0: emit(b >> 2); carry = (b & 3) << 4; break;
      case 1: emit(carry | b >> 4); carry = (b & 15) << 2; break;
      default: emit(carry | b >> 6); emit(b); break;
    }
    if (line >= lineLength) {
      text.quickAdd("\r\n", 2);
      line = 0;
    }
  }
  if (n > 0 && n % 3 != 0) emit(carry);
  while (chars % 4 != 0) {
    add(text, '=');
    ++chars;
  }
  out = text;
  return chars;
}

KivString KivString::toBase64(const char* alphabet, int lineLength) const {
  KivString out;
  ConvertToBase64(data(), length(), out, alphabet, lineLength);
  return out;
}

int base64CharToInt(char c, const char* alphabet) {
  const char* a = alphabet ? alphabet : kStandardBase64;
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == a[62]) return 62;
  if (c == a[63]) return 63;
  return 0;
}

char get_char(const KivString& text, int& pos) {
  int c = readBase64Char(text, pos);
  return c < 0 ? 0 : static_cast<char>(c);
}

void Base64ToStr(const KivString& text, KivString& out, const char* alphabet) {
  KivString bytes = emptyBuilder();  // text may be out itself: assign at the end
  int pos = 0;
  while (true) {
    int c1 = readBase64Char(text, pos);
    // A lone last character holds fewer than 8 bits: nothing more to decode.
    if (c1 < 0 || c1 == '=' || onlyLineEndsFrom(text, pos)) break;
    int c[3];
    for (int& ci : c) {
      ci = readBase64Char(text, pos);
      if (ci < 0) ci = '=';
    }
    int s1 = base64CharToInt(static_cast<char>(c1), alphabet);
    int s2 = base64CharToInt(static_cast<char>(c[0]), alphabet);
    int s3 = base64CharToInt(static_cast<char>(c[1]), alphabet);
    int s4 = base64CharToInt(static_cast<char>(c[2]), alphabet);
    add(bytes, static_cast<char>((s1 << 2) | (s2 >> 4)));
    if (c[1] != '=') add(bytes, static_cast<char>((s2 << 4) | (s3 >> 2)));
    if (c[2] != '=') add(bytes, static_cast<char>((s3 << 6) | s4));
  }
  out = bytes;
}

unsigned int KivString::mid_int32(int bitPos, int count) const {
  return bitsAt(data(), length(), bitPos, count);
}

KivString KivString::toBase32() const {
  long long bits = static_cast<long long>(length()) * 8;
  int n = checkedResultLength((bits + 4) / 5);
  KivString out;
  out.resize(n);
  char* o = out.chars();
  const char* p = data();
  for (int k = 0; k < n; ++k) o[k] = kBase32Digits[bitsAt(p, length(), 5LL * k, 5)];
  return out;
}

KivString KivString::toHex() const {
  int n = length();
  KivString out;
  out.resize(checkedResultLength(2LL * n));
  char* o = out.chars();
  const char* p = data();
  for (int i = 0; i < n; ++i) bin2hex_(o + 2 * i, static_cast<unsigned char>(p[i]));
  return out;
}

KivString KivString::fromHexPairs(const KivString& text, int gap) {
  if (text.isNull()) return KivString("");
  if (gap < 0) return KivString();  // pairs would overlap or step backwards
  long long step = static_cast<long long>(gap) + 2;
  long long n = text.length();
  if (n % step == 1) return KivString();  // a lone digit at the end
  int count = static_cast<int>((n + step - 1) / step);
  KivString out;
  out.resize(count);
  char* o = out.chars();
  const char* p = text.data();
  for (int k = 0; k < count; ++k) o[k] = static_cast<char>(hex2bin_(p + k * step));
  return out;
}

// ---- URL form -----------------------------------------------------------

KivString KivString::encodeURL() const {
  KivString out = emptyBuilder();
  const char* p = data();
  for (int i = 0, n = length(); i < n; ++i) {
    char c = p[i];
    if (c == ' ') {
      add(out, '+');
    } else if (isAsciiAlnum(c)) {
      add(out, c);
    } else {
      char hex[3] = {'%', 0, 0};
      bin2hex_(hex + 1, static_cast<unsigned char>(c));
      out.quickAdd(hex, 3);
    }
  }
  return out;
}

// A "%" with fewer than two bytes after it is kept as it is: the pair would
// lie past the end of the text.
void KivString::decodeURL(bool twice) {
  unlink();
  for (int pass = twice ? 2 : 1; pass > 0; --pass) {
    char* b = d_->buffer;
    int n = d_->length;
    int w = 0;
    for (int r = 0; r < n; ++r) {
      char c = b[r];
      if (c == '%' && r + 2 < n) {
        c = static_cast<char>(hex2bin_(b + r + 1));
        r += 2;
      } else if (c == '+') {
        c = ' ';
      }
      b[w++] = c;
    }
    d_->length = w;
    terminate();
  }
}

// ---- C literals and quoted texts ----------------------------------------

KivString KivString::dress(const char* text, bool quoted) {
  int n = text ? checkedResultLength(static_cast<long long>(std::strlen(text))) : 0;
  return dressBytes(text, n, quoted);
}

KivString KivString::dressed() const { return dressBytes(data(), length(), true); }

KivString KivString::unescaped() const {
  KivString out = emptyBuilder();
  const char* p = data();
  int n = length();
  for (int i = 0; i < n; ++i) {
    if (p[i] != '\\') {
      add(out, p[i]);
      continue;
    }
    if (i + 1 >= n) return KivString();  // dangling backslash
    char value;
    if (cEscapeValue(p[++i], value)) add(out, value);
  }
  return out;
}

bool KivString::readCString(int& pos, KivString* out) const {
  const char* p = data();
  int n = length();
  if (pos < 0 || pos >= n || p[pos] != '"') return false;
  KivString text = emptyBuilder();
  for (int i = pos + 1; i < n; ++i) {
    char c = p[i];
    if (c == '"') {
      pos = i + 1;
      if (out) *out = text;
      return true;
    }
    if (c != '\\') {
      add(text, c);
      continue;
    }
    if (i + 1 >= n) break;  // backslash as the last byte
    char value;
    if (cEscapeValue(p[++i], value)) add(text, value);
  }
  pos = n;
  return false;
}

KivString KivString::dressSingleQuote(const KivString& text, bool quoted) {
  KivString out = emptyBuilder();
  if (quoted) add(out, '\'');
  const char* p = text.data();
  for (int i = 0, n = text.length(); i < n; ++i) {
    if (p[i] == '\'') add(out, '\'');
    add(out, p[i]);
  }
  if (quoted) add(out, '\'');
  return out;
}

bool KivString::readSingleQuoteString(int& pos, KivString* out) const {
  const char* p = data();
  int n = length();
  if (pos < 0 || pos >= n || p[pos] != '\'') return false;
  KivString text = emptyBuilder();
  int i = pos + 1;
  while (i < n) {
    int q = i;
    while (q < n && p[q] != '\'') ++q;
    if (q >= n) break;
    text.quickAdd(p + i, q - i);
    if (q + 1 < n && p[q + 1] == '\'') {
      add(text, '\'');
      i = q + 2;
      continue;
    }
    pos = q + 1;
    if (out) *out = text;
    return true;
  }
  pos = n;
  return false;
}

// ---- CSV ----------------------------------------------------------------

KivString KivString::escapedForCsv(char separator) const {
  const char* p = data();
  int n = length();
  if (n == 0) return *this;
  bool special = false;
  for (int i = 0; i < n && !special; ++i)
    special = p[i] == '\n' || p[i] == separator || p[i] == '"';
  if (!special && !isCSpace(p[0]) && !isCSpace(p[n - 1])) return *this;
  KivString out = emptyBuilder();
  add(out, '"');
  for (int i = 0; i < n; ++i) {
    if (p[i] == '"') add(out, '"');
    add(out, p[i]);
  }
  add(out, '"');
  return out;
}

namespace {

// One field from pos (see KivString::readCsvField).
bool readCsvFieldWith(const KivString& text, int& pos, const CsvSeparator& sep, KivString* out,
                      bool* ok) {
  const char* p = text.data();
  int n = text.length();
  if (pos < 0 || pos >= n) return false;
  if (ok) *ok = true;
  if (p[pos] == '"') {
    KivString field = emptyBuilder();
    int after = readQuotedCsv(p, n, pos, field);
    if (after < 0) {
      if (ok) *ok = false;
      pos = -1;
      return false;
    }
    bool complete = true;
    int sepLength = sep.at(p, n, after);
    if (after == n) {
      pos = n;
    } else if (sepLength > 0) {
      pos = after + sepLength;
    } else if (isLineEnd(p[after])) {
      while (after < n && isLineEnd(p[after])) ++after;
      pos = after;
    } else {
      complete = false;  // text after the closing quote: read it as plain
      if (ok) *ok = false;
    }
    if (complete) {
      if (out) *out = field;
      return true;
    }
  }
  int end = sep.find(p, n, pos);
  int next;
  if (end >= 0) {
    next = end + sep.at(p, n, end);
  } else {
    end = n;
    while (end > pos && isLineEnd(p[end - 1])) --end;
    next = n;
  }
  if (out) *out = KivString(p + pos, end - pos);
  pos = next;
  return true;
}

GVector<KivString> parseCsvWith(const KivString& text, const CsvSeparator& sep, int reserve,
                                bool* ok) {
  if (ok) *ok = true;
  GVector<KivString> fields;
  if (text.isNull()) return fields;
  // A text of n bytes holds at most n fields: a larger hint is not allocated.
  fields.reserve(reserve < 0 ? 0 : (reserve < text.length() ? reserve : text.length()));
  int pos = 0;
  while (true) {
    KivString field;
    bool fieldOk = true;
    bool got = readCsvFieldWith(text, pos, sep, &field, &fieldOk);
    // A quoted field without its closing quote is lost: that is a failure.
    if (!fieldOk && ok) *ok = false;
    if (!got) break;
    fields.append(field);
  }
  return fields;
}

}  // namespace

bool KivString::readCsvField(int& pos, int sepLength, const char* separator, KivString* out,
                             bool* ok) const {
  return readCsvFieldWith(*this, pos, CsvSeparator{sepLength, separator, false}, out, ok);
}

GVector<KivString> KivString::parseCsv(int sepLength, const char* separator, int reserve,
                                       bool* ok) const {
  return parseCsvWith(*this, CsvSeparator{sepLength, separator, false}, reserve, ok);
}

GVector<KivString> KivString::parseCsv(char separator, int reserve, bool* ok) const {
  return parseCsv(1, &separator, reserve, ok);
}

GVector<KivString> KivString::parseCsv(const KivString& separator, int reserve,
                                       bool* ok) const {
  return parseCsv(separator.length(), separator.data(), reserve, ok);
}

GVector<KivString> KivString::parseCsvAnyOf(const KivString& separators, int reserve,
                                            bool* ok) const {
  return parseCsvWith(*this, CsvSeparator{separators.length(), separators.data(), true}, reserve,
                      ok);
}

// ---- HTML, TeX and Morse ------------------------------------------------

KivString KivString::asHtml() const {
  if (isNull()) return *this;
  KivString out = emptyBuilder();
  const char* p = data();
  for (int i = 0, n = length(); i < n; ++i) {
    switch (p[i]) {
      case '>': out.quickAdd("&gt;", 4); break;
      case '<': out.quickAdd("&lt;", 4); break;
      case '\n': out.quickAdd("<br>", 4); break;
      default: add(out, p[i]); break;
    }
  }
  return out;
}

KivString KivString::asHtmlLink(const KivString& id, const KivString& href) const {
  KivString link = href.isEmpty() ? KivString("#dummy_") + *this : href;
  KivString format = KivString("<a id=\"%1\" href=\"%2\">") + *this + KivString("</a>");
  return KivStringRep(format).arg(id).arg(link);
}

KivString KivString::strippedOfHtml() const {
  const char* p = data();
  int n = length();
  KivString out = emptyBuilder();
  int i = 0;
  while (i < n && isCSpace(p[i])) ++i;
  while (i < n) {
    char c = p[i];
    if (c == '&') {
      int semi = i + 1;
      while (semi < n && p[semi] != ';') ++semi;
      if (semi >= n) break;  // no ";" (or "&" last): the rest is dropped
      if (semi == i + 1) {   // empty name: only the "&" goes
        ++i;
        continue;
      }
      KivString name(p + i + 1, semi - i - 1);
      char* lower = name.chars();
      for (int k = 0; k < name.length(); ++k) lower[k] = LowcaseChar(lower[k]);
      if (const char* text = entityText(name)) out.quickAdd(text, 1);
      i = semi + 1;
    } else if (c == '<') {
      while (i < n && p[i] != '>') ++i;
      ++i;  // past the ">" (or past the end)
    } else if (isCSpace(c)) {
      while (i < n && isCSpace(p[i])) ++i;
      add(out, ' ');
    } else {
      add(out, c);
      ++i;
    }
  }
  if (out.length() > 0 && out[out.length() - 1] == ' ') out.remove(out.length() - 1, 1);
  return out;
}

KivString KivString::escapedForTex() const {
  KivString out = emptyBuilder();
  const char* p = data();
  for (int i = 0, n = length(); i < n; ++i) {
    char c = p[i];
    if (c == '\\' || c == '^') continue;
    if (c == '_' || c == '$' || c == '%' || c == '{' || c == '}' || c == '#') add(out, '\\');
    add(out, c);
  }
  return out;
}

KivString KivString::morseCode() const {
  KivString out = emptyBuilder();
  const char* p = data();
  for (int i = 0, n = length(); i < n; ++i) {
    char c = p[i];
    if (isCSpace(c)) {
      out.quickAdd("  ", 2);
      continue;
    }
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < '!' || c > 'Z') continue;
    const char* code = kMorse[c - '!'];
    out.quickAdd(code, static_cast<int>(std::strlen(code)));
    add(out, ' ');
  }
  if (out.length() > 0) out.remove(out.length() - 1, 1);  // the space after the last code
  return out;
}
