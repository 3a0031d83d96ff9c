// The conformation-stack form: the conditions block, the best
// conformation, the plain and compressed writers, and the stack record,
// which reads through rdStack (engine/maps/rdstack.cpp).
#include "engine/projectfile/recstack.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>  // for offsetof
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/maps/rdstack.h"
#include "engine/projectfile/bincursor.h"
#include "engine/objects/model/confstack.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/numtext.h"

namespace recstack {

const int kTextMax = 1023;  // each text is built in a 1024-byte buffer

// The count takes in the NUL: "abc" goes out as count 4 and four bytes, an empty string as count 1
// and a single NUL. The cut to 1023 characters keeps the largest count at 1024.
void text(RecOut& o, std::string s) {
  if (s.size() > static_cast<size_t>(kTextMax)) s.resize(kTextMax);
  o.i4(static_cast<long long>(s.size() + 1));
  o.b.append(s.c_str(), s.size() + 1);
}

std::string realText(double v) {
  char b[64];
  return dtoa(b, 63, v);
}

// A linear search by exact name. Null means that no such variable exists, which termsEtcBytes
// turns into the value 0.
const S_VADB* realVar(const char* name) {
  for (int i = 0; i < sh->nReals; i++)
    if (!std::strcmp(sh->vadb[i].name, name)) return &sh->vadb[i];
  return nullptr;
}

bool termOn(int k) { return sh->terms && sh->terms[k].active; }

// Conformations lie back to back, each blocks * CF_BLOCK bytes long. The index is widened before
// the multiplication, so the offset of a large stack does not overflow an int.
char* conf(const S_AK* s, int i) {
  return static_cast<char*>(s->data) + static_cast<long long>(i) * s->blocks * CF_BLOCK;
}

// Value k of the 3 * nAtoms doubles that follow the header. The copy through memcpy puts no
// alignment demand on the data block.
double coord(const char* cf, int k) {
  double v;
  std::memcpy(&v, cf + CF_HEADER + 8 * static_cast<long long>(k), 8);
  return v;
}

// There is one byte more than needed when nat is a multiple of 8: 7 atoms take 1 byte, 8 atoms
// take 2.
long long maskBytes(int nat) { return nat / 8 + 1; }

}  // namespace recstack

void termsEtcBytes(RecOut& o) {
  using recstack::text;
  std::string codes;
  for (int k = 0; sh->terms && k < VK_N_TERMS; k++)
    if (sh->terms[k].active && sh->terms[k].code) {
      if (!codes.empty()) codes += ",";
      codes += sh->terms[k].code;
    }
  // Written even when no term is active, so the first text is always the code list.
  text(o, codes);
  char b[1024];
  for (int i = 0; i < sh->nIntegers; i++)
    if (!std::strncmp(sh->vaii[i].name, "mn", 2)) {
      std::snprintf(b, sizeof b, "%s=%d", sh->vaii[i].name, static_cast<int>(sh->vaii[i].value));
      text(o, b);
    }
  for (int i = 0; i < sh->nPreferences; i++) {
    const S_VAPREF& p = sh->vapref[i];
    if (!std::strstr(p.name, "Method") && !std::strstr(p.name, "Action")) continue;
    // A current choice outside the item list, or a null item, is written as an empty choice,
    // name="".
    const char* choice = p.current >= 0 && p.current < p.nItems && p.items[p.current] ? p.items[p.current] : "";
    std::snprintf(b, sizeof b, "%s=\"%s\"", p.name, choice);
    text(o, b);
  }
  for (int i = 0; i < sh->nReals; i++)
    if (std::strstr(sh->vadb[i].name, "Weight"))
      text(o, std::string(sh->vadb[i].name) + "=" + recstack::realText(sh->vadb[i].value));
  // These three are always written, in this order; a name the shell does not hold gets the value
  // 0.
  for (const char* name : {"temperature", "tempLocal", "vicinity"}) {
    const S_VADB* r = recstack::realVar(name);
    text(o, std::string(name) + "=" + recstack::realText(r ? r->value : 0));
  }
  // The end mark has the same bytes as an empty code list, so a reader has to take the first text
  // before it starts looking for the end.
  text(o, "");
}

void wrTermsEtc(int fd) {
  RecOut o;
  termsEtcBytes(o);
  // The block writers do not look at the results of their writes.
  if (write(fd, o.b.data(), o.b.size()) < 0) return;
}

int bestConformation(const S_AK* s) {
  // The start value is the largest float. With energies 5, -2, -2 the result is 1, since an equal
  // energy does not replace the earlier one.
  double low = 3.4028234663852886e38;
  int best = 0;
  for (int i = 0; s && s->data && i < s->count; i++) {
    double e;
    std::memcpy(&e, recstack::conf(s, i) + offsetof(S_CF, energy), 8);
    if (e < low) low = e, best = i;  // NaN never compares lower
  }
  return best;
}

int stackBytes(RecOut& o, const S_AK* s, int compress, int* differences) {
  using namespace recstack;
  bool masks = (s->flags & AK_MASKS) != 0;
  if (masks) compress = 1;
  int n = s->data ? s->count : 0;
  int a = s->nAtoms;
  o.i4(masks ? STACK_MASKS : compress ? STACK_COMPRESSED : STACK_PLAIN);
  o.i4(s->current);
  o.i4(bestConformation(s));
  o.i4(n);
  o.i4(s->reserved);
  // The atom count goes out negated: 120 atoms are written as -120.
  o.i4(-static_cast<long long>(a));
  termsEtcBytes(o);
  o.i4(s->blocks);
  int diffs = 0, ref = 0;
  long long values = 3LL * a;
  // Only records use it: a stack without conformations may carry any
  // atom count its file gave.
  std::vector<int> changed;
  if (n > 0) changed.reserve(static_cast<size_t>(values));
  for (int i = 0; i < n; i++) {
    const char* p = conf(s, i);
    S_CF h;
    std::memcpy(&h, p, sizeof h);
    o.i2(h.counter2);
    o.i2(h.counter1);
    if (compress) o.i2(h.integer & 0xffff);
    o.f8(h.energy);
    // Only active terms are stored, so the length of a conformation depends on the terms active at
    // the time of writing.
    for (int k = 0; k < CF_TERMS; k++)
      if (termOn(k)) o.f8(h.terms[k]);
    o.f8(h.further);
    bool asDifferences = false;
    // The first conformation is always stored whole because later ones need something to refer to.
    // With bit sets every conformation is whole.
    if (compress && i > 0 && !masks) {
      // Collect the changed values; stop as soon as there are more than a.
      changed.clear();
      const char* r = conf(s, ref);
      // A difference costs 12 bytes and a plain value 8. For 100 atoms the limit of 100
      // differences comes to 1200 bytes against 2400 for all 300 values. The loop ends at a + 1
      // changes, which is enough to decide.
      for (long long k = 0; k < values && static_cast<long long>(changed.size()) <= a; k++)
        if (!(coord(p, static_cast<int>(k)) == coord(r, static_cast<int>(k)))) changed.push_back(static_cast<int>(k));
      asDifferences = static_cast<long long>(changed.size()) <= a;
    }
    if (asDifferences) {
      o.i4(ref);
      o.i4(static_cast<long long>(changed.size()));
      for (int k : changed) {
        o.i4(k);
        o.f8(coord(p, k));
      }
      diffs++;
    } else {
      // The -1 stands where the other form has the number of its reference, which tells the two
      // forms apart.
      if (compress) o.i4(-1);
      for (long long k = 0; k < values; k++) o.f8(coord(p, static_cast<int>(k)));
      // The reference moves only to conformations stored whole, so differences never build on
      // other differences.
      ref = i;
    }
    // The bit set lies behind the coordinates, which take three 8-byte values, 24 bytes, per atom.
    if (masks) o.b.append(p + CF_HEADER + 24LL * a, static_cast<size_t>(maskBytes(a)));
  }
  if (differences) *differences = diffs;
  return 1;
}

int wrStackBinary(int fd, int compress, int* differences) {
  if (!sh->ak) return 0;
  RecOut o;
  stackBytes(o, sh->ak, compress, differences);
  // A short write counts as a failure, too.
  return write(fd, o.b.data(), o.b.size()) == static_cast<ssize_t>(o.b.size()) ? 1 : 0;
}

// A null stack stands for the shell's own. The entry name is set even when there is nothing to
// write.
int wrStackRecord(RecOut& o, void* stack, const char** entryName) {
  S_AK* s = stack ? static_cast<S_AK*>(stack) : sh->ak;
  *entryName = "stack";
  if (!s) return 0;
  int differences = 0;
  return stackBytes(o, s, 1, &differences);
}

void* rdStackRecord(BinCursor& c) {
  if (!sh->ak || !c.ok) return nullptr;
  // The record goes through the shell's input buffer, as a stack file
  // would; the buffer the reader was using is put back afterwards.
  long long n = c.end - c.p;
  // The extra byte keeps the request above zero for an empty body, so null can only mean that
  // memory ran out.
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, c.p, static_cast<size_t>(n));
  char* base = sh->gbfibf;
  char* po = sh->gbfipo;
  long long len = sh->gbfiln;
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = n;
  int ok = rdStack(sh->ak, RS_QUIET);
  // Put back before the copy is freed, so the shell's buffer pointers never point at released
  // memory.
  sh->gbfibf = base;
  sh->gbfipo = po;
  sh->gbfiln = len;
  std::free(copy);
  // The record owns all bytes up to the cursor's end; they count as used whether or not the stack
  // was accepted.
  c.p = c.end;
  return ok ? sh->ak : nullptr;
}
