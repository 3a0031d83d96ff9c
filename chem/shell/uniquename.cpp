// New atom names unique by their running number (see uniquename.h). One
// pass over the scanned atoms: the name is never tried and tried again.
#include "chem/shell/uniquename.h"

#include <cctype>   // for isalpha, isdigit
#include <climits>  // for INT_MAX
#include <cstdio>   // for snprintf
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"   // RETY_HETERO_CLASS
#include "engine/objects/model/selslots.h"  // obFirstAtom, residueAtoms

namespace uniquename_cpp {

// The number that starts at text, 0 when none can be read; at most
// INT_MAX - 1, so that one more still fits.
int leadingNumber(const char* text) {
  long long n = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); text++) {
    n = n * 10 + (*text - '0');
    if (n >= INT_MAX - 1) return INT_MAX - 1;
  }
  return static_cast<int>(n);
}

// The largest number after the prefix plus 1 among other atoms, at least b.
int nextNumber(const S_AT* atom, const std::string& prefix, const S_AT* a, int b) {
  if (a == atom) return b;
  const size_t n = prefix.size();
  const size_t length = strnlen(a->name, sizeof a->name);
  if (length <= n || std::strncmp(a->name, prefix.c_str(), n) != 0) return b;
  char rest[sizeof a->name + 1] = {};
  std::memcpy(rest, a->name + n, length - n);
  const int k = leadingNumber(rest) + 1;
  return k > b ? k : b;
}

}  // namespace uniquename_cpp

using namespace uniquename_cpp;

const char* atomUniqueName(const S_AT* atom, const char* name) {
  static char out[32];
  const char* text = name ? name : "";
  size_t n = 0;
  while (text[n] && std::isalpha(static_cast<unsigned char>(text[n])) && n < 16) n++;
  const std::string prefix(text, n);
  int b = 1;
  const S_RE* re = atom ? atom->re : nullptr;
  const S_OB* ob = re && re->ml ? re->ml->ob : nullptr;
  if (re && ob && re->rety && re->rety->classIndex == RETY_HETERO_CLASS) {
    for (const S_AT* a = obFirstAtom(ob); a; a = a->next) b = nextNumber(atom, prefix, a, b);
  } else if (re) {
    for (const S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) b = nextNumber(atom, prefix, a, b);
  }
  std::snprintf(out, sizeof out, "%s%d", prefix.c_str(), b);
  return out;
}
