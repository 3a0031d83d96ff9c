// The scrambler of enciphered scripts: key schedule, self-inverse byte
// transformation over the printable bytes 32-125 (and their high-bit
// twins), and the deciphering of script buffers that carry the signature.
#include "engine/shell/interp/encipher.h"

#include <cstring>

#include "base/values/kivstring.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

const unsigned char MCRYPT_SIGNATURE[4] = {0x45, 0xF6, 0x81, 0xEA};

namespace {

// Default of the s_scriptKey setting: nine lower-case letters.
const char* const kDefaultScriptKey = "qmwtrbzlx";

// HALF is 47, a prime, which the pairing in init_crypt depends on. The largest fold step, 1000002
// * 131 + 255, is about 131 million and fits a 32-bit long.
enum { FOLD_MODULUS = 1000003, FOLD_FACTOR = 131, HALF = CRYPT_PAIRS / 2 };

// Ranges: stride 1..46, offset 0..46, start 0..93, increment 1..93.
struct Params {
  int stride, offset, start, increment;
};

// Multiply-and-add fold of the key into the four small parameters; the
// stride stays within 1..46 so that it is prime to 47.
Params deriveParams(const char* key) {
  if (!key || !key[0]) return Params{17, 5, 29, 11};
  // Key "a" folds to h = 7 * 131 + 97 = 1014, which gives stride 3, offset 22, start 0 and
  // increment 52.
  long h = 7;
  for (const char* p = key; *p; ++p)
    h = (h * FOLD_FACTOR + static_cast<unsigned char>(*p)) % FOLD_MODULUS;
  Params r;
  r.stride = 1 + static_cast<int>(h % (HALF - 1));
  r.offset = static_cast<int>((h / 46) % HALF);
  r.start = static_cast<int>((h / 2162) % CRYPT_PAIRS);
  r.increment = 1 + static_cast<int>((h / 7) % (CRYPT_PAIRS - 1));
  return r;
}

}  // namespace

int init_crypt(const char* key, unsigned char* pairs, unsigned char* mask,
               int* start, int* increment) {
  Params p = deriveParams(key);
  std::memset(mask, 0, CRYPT_MASK);
  for (int c = 32; c <= 125; ++c) mask[c] = mask[c + 128] = 1;
  std::memset(pairs, 0, CRYPT_PAIRS);
  // Ties each even position to one odd position, in both directions. Because the stride is prime
  // to 47, the 47 even positions reach 47 different odd ones. With key "a", position 0 gets 2 * 22
  // + 1 = 45 and position 2 gets 51.
  for (int i = 0; i < CRYPT_PAIRS; i += 2) {
    int partner = 2 * ((p.offset + p.stride * (i / 2)) % HALF) + 1;
    // Entries are stored 94 too high: zero can then mean "no partner" in the check below, and
    // crypt_buffer can subtract a shift of up to 93 without going negative.
    pairs[i] = static_cast<unsigned char>(partner + CRYPT_PAIRS);
    pairs[partner] = static_cast<unsigned char>(i + CRYPT_PAIRS);
  }
  for (int i = 0; i < CRYPT_PAIRS; ++i)
    if (!pairs[i]) return 0;
  *start = p.start;
  *increment = p.increment;
  return 1;
}

// Running it twice from the same shift restores the text: an output byte stays inside the mask
// with its high bit kept, so the second pass skips the same bytes and sees the same shifts. With
// key "a", 'A' (x = 33) at shift 52 hits position 85, whose partner is 76; y = 76 - 52 = 24, which
// is '8'. '8' leads back to 85 and so to 'A'.
int crypt_buffer(char* text, long length, int shift, int increment,
                 const unsigned char* pairs, const unsigned char* mask) {
  for (long i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Bytes outside the mask, such as newline, tab and '~', pass unchanged and do not advance the
    // shift.
    if (!mask[c]) continue;
    shift = (shift + increment) % CRYPT_PAIRS;
    int x = (c & 0x7F) - 32;
    int y = (pairs[(shift + x) % CRYPT_PAIRS] - shift) % CRYPT_PAIRS;
    if (y < 0) y += CRYPT_PAIRS;
    text[i] = static_cast<char>((y + 32) | (c & 0x80));
  }
  return shift;
}

char* vekcrypt_inplace(char* text, const char* key) {
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start = 0, increment = 0;
  // The transformation never produces a NUL, so the text keeps its length. If the key schedule
  // fails, the text comes back unchanged.
  if (init_crypt(key, pairs, mask, &start, &increment))
    crypt_buffer(text, static_cast<long>(std::strlen(text)), start, increment, pairs, mask);
  return text;
}

KivString vekcrypt(const KivString& text, const char* key) {
  KivString copy = text;
  if (copy.isNull() || copy.isEmpty()) return copy;
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start = 0, increment = 0;
  if (init_crypt(key, pairs, mask, &start, &increment))
    crypt_buffer(copy.chars(), copy.length(), start, increment, pairs, mask);
  return copy;
}

const char* scriptCryptKey() {
  int type = 0;
  S_VAST* v = sh ? static_cast<S_VAST*>(fnimnaValue("s_scriptKey", &type)) : nullptr;
  // The result may point into the setting's own storage, so it must not be freed or kept across a
  // change of that setting.
  return (v && type == WD_STRING && v->vu) ? v->vu : kDefaultScriptKey;
}

int hasCryptSignature(const char* bytes, long n) {
  return (bytes && n >= 4 && std::memcmp(bytes, MCRYPT_SIGNATURE, 4) == 0) ? 1 : 0;
}

long decipherScript(char* buffer, long n, int force) {
  bool signed4 = hasCryptSignature(buffer, n);
  if (!signed4 && !force) return n;
  if (signed4) {
    // The signature has to go before the transformation, or those of its bytes that the mask
    // admits would advance the shift and spoil the rest. Source and target overlap, hence memmove.
    // A 100-byte buffer becomes 96 bytes with the NUL at index 96.
    std::memmove(buffer, buffer + 4, static_cast<size_t>(n - 4));
    n -= 4;
    buffer[n] = 0;  // the signature's room holds the terminator
  }
  unsigned char pairs[CRYPT_PAIRS], mask[CRYPT_MASK];
  int start = 0, increment = 0;
  if (init_crypt(scriptCryptKey(), pairs, mask, &start, &increment))
    crypt_buffer(buffer, n, start, increment, pairs, mask);
  return n;
}
