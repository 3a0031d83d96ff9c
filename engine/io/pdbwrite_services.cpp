// Stand-in until the residue lines land: wtna and ceatna, the order of the
// atoms of one residue that the PDB writer sorts by.
#include "engine/io/pdbwrite_services.h"

#include <cstring>

#include "engine/objects/objtree.h"

namespace {

// A position letter as a sortable value: g sorts as c (between b and d),
// z as g (between e and h).
int greekValue(unsigned char c) {
  if (c == 'g') return 'c';
  if (c == 'z') return 'g';
  return c;
}

// The position key of a name: 0 for one character, else the second, third
// and fourth characters packed with the second most significant; a second
// character that is not a letter sorts after all letters.
int greekKey(const char* s) {
  size_t n = ::strnlen(s, 4);
  if (n <= 1) return 0;
  unsigned char second = static_cast<unsigned char>(s[1]);
  int key = greekValue(second) * 65536;
  if (n > 2) key += greekValue(static_cast<unsigned char>(s[2])) * 256;
  if (n > 3) key += greekValue(static_cast<unsigned char>(s[3]));
  bool letter = (second >= 'a' && second <= 'z') || (second >= 'A' && second <= 'Z');
  if (!letter) key += 8388608;
  return key;
}

}  // namespace

int wtna(const char* name) {
  if (!name) return 0;
  if (name[0] && !name[1]) {
    if (name[0] == 'n') return -255;
    if (name[0] == 'c') return -253;
    if (name[0] == 'o') return -252;
  }
  if (!std::strcmp(name, "ca")) return -254;
  return greekKey(name);
}

int ceatna(const void* a, const void* b) {
  const S_AT* x = *static_cast<const S_AT* const*>(a);
  const S_AT* y = *static_cast<const S_AT* const*>(b);
  return wtna(x->name) - wtna(y->name);
}
