// The conformation-stack form: the conditions block, the best
// conformation, the plain and compressed writers, and rdStack, which
// decodes the whole form into a new conformation block before the stack
// takes it, so that a damaged form leaves the stack as it was.
#include "engine/projectfile/recstack.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/projectfile/bincursor.h"
#include "engine/objects/confstack.h"
#include "engine/projectfile/records.h"
#include "engine/shell/delparts.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vocabulary.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"

namespace recstack {

const int kTextMax = 1023;  // each text is built in a 1024-byte buffer
const long long kMaxStackBytes = 1LL << 30;

void text(RecOut& o, std::string s) {
  if (s.size() > static_cast<size_t>(kTextMax)) s.resize(kTextMax);
  o.i4(static_cast<long long>(s.size() + 1));
  o.b.append(s.c_str(), s.size() + 1);
}

std::string realText(double v) {
  char b[64];
  return dtoa(b, 63, v);
}

const S_VADB* realVar(const char* name) {
  for (int i = 0; i < sh->nReals; i++)
    if (!std::strcmp(sh->vadb[i].name, name)) return &sh->vadb[i];
  return nullptr;
}

bool termOn(int k) { return sh->terms && sh->terms[k].active; }

char* conf(const S_AK* s, int i) {
  return static_cast<char*>(s->data) + static_cast<long long>(i) * s->blocks * CF_BLOCK;
}

double coord(const char* cf, int k) {
  double v;
  std::memcpy(&v, cf + CF_HEADER + 8 * static_cast<long long>(k), 8);
  return v;
}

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
    const char* choice = p.current >= 0 && p.current < p.nItems && p.items[p.current] ? p.items[p.current] : "";
    std::snprintf(b, sizeof b, "%s=\"%s\"", p.name, choice);
    text(o, b);
  }
  for (int i = 0; i < sh->nReals; i++)
    if (std::strstr(sh->vadb[i].name, "Weight"))
      text(o, std::string(sh->vadb[i].name) + "=" + recstack::realText(sh->vadb[i].value));
  for (const char* name : {"temperature", "tempLocal", "vicinity"}) {
    const S_VADB* r = recstack::realVar(name);
    text(o, std::string(name) + "=" + recstack::realText(r ? r->value : 0));
  }
  text(o, "");
}

void wrTermsEtc(int fd) {
  RecOut o;
  termsEtcBytes(o);
  // The block writers do not look at the results of their writes.
  if (write(fd, o.b.data(), o.b.size()) < 0) return;
}

int bestConformation(const S_AK* s) {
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
  o.i4(-static_cast<long long>(a));
  termsEtcBytes(o);
  o.i4(s->blocks);
  int diffs = 0, ref = 0;
  long long values = 3LL * a;
  std::vector<int> changed;
  changed.reserve(static_cast<size_t>(values));
  for (int i = 0; i < n; i++) {
    const char* p = conf(s, i);
    S_CF h;
    std::memcpy(&h, p, sizeof h);
    o.i2(h.counter2);
    o.i2(h.counter1);
    if (compress) o.i2(h.integer & 0xffff);
    o.f8(h.energy);
    for (int k = 0; k < CF_TERMS; k++)
      if (termOn(k)) o.f8(h.terms[k]);
    o.f8(h.further);
    bool asDifferences = false;
    if (compress && i > 0 && !masks) {
      // Collect the changed values; stop as soon as there are more than a.
      changed.clear();
      const char* r = conf(s, ref);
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
      if (compress) o.i4(-1);
      for (long long k = 0; k < values; k++) o.f8(coord(p, static_cast<int>(k)));
      ref = i;
    }
    if (masks) o.b.append(p + CF_HEADER + 24LL * a, static_cast<size_t>(maskBytes(a)));
  }
  if (differences) *differences = diffs;
  return 1;
}

int wrStackBinary(int fd, int compress, int* differences) {
  if (!sh->ak) return 0;
  RecOut o;
  stackBytes(o, sh->ak, compress, differences);
  return write(fd, o.b.data(), o.b.size()) == static_cast<ssize_t>(o.b.size()) ? 1 : 0;
}

namespace recstack {

// The first text of the conditions block names the terms that every
// conformation carries; the other texts are skipped up to the empty one.
bool readConditions(BinCursor& c, bool* carried) {
  std::string codes = c.text();
  if (!c.ok) return false;
  for (int k = 0; k < CF_TERMS; k++) carried[k] = false;
  size_t at = 0;
  while (at <= codes.size()) {
    size_t comma = codes.find(',', at);
    std::string code = codes.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    for (int k = 0; k < CF_TERMS && !code.empty(); k++)
      if (terms_[k].code && code == terms_[k].code) carried[k] = true;
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  for (;;) {
    int n = c.i4();
    if (!c.ok || n < 0 || !c.skip(n)) return false;
    if (n <= 1) return true;
  }
}

}  // namespace recstack

int rdStackBytes(S_AK* stack, const char* bytes, long long n, unsigned long long flags) {
  (void)flags;
  using namespace recstack;
  if (!stack || !bytes || n < 0) return 0;
  BinCursor c{reinterpret_cast<const unsigned char*>(bytes), reinterpret_cast<const unsigned char*>(bytes) + n};
  int magic = c.i4();
  if (magic != STACK_PLAIN && magic != STACK_COMPRESSED && magic != STACK_MASKS) return 0;
  bool compressed = magic != STACK_PLAIN;
  bool masks = magic == STACK_MASKS;
  S_AK head{};
  head.current = c.i4();
  c.i4();  // the best conformation is the writer's note
  int count = c.i4();
  head.reserved = c.i4();
  int minusAtoms = c.i4();
  if (!c.ok || count < 0 || minusAtoms > 0 || minusAtoms == -2147483647 - 1) return 0;
  int a = -minusAtoms;
  bool carried[CF_TERMS];
  if (!readConditions(c, carried)) return 0;
  int stride = c.i4();
  head.flags = masks ? AK_MASKS : 0;
  // The stride must be the one the atom count gives: the blocks are laid
  // out with it.
  if (!c.ok || stride != confStride(a, head.flags)) return 0;
  int nTerms = 0;
  for (bool t : carried) nTerms += t;
  long long values = 3LL * a;
  // The fewest bytes a conformation takes: its header, then at least the
  // -1 marker of a whole one (a stack of no atoms has no coordinates).
  long long minimal = 2 + 2 + (compressed ? 2 : 0) + 8 * (2LL + nTerms) + (compressed ? 4 : 0) + (masks ? maskBytes(a) : 0);
  if (count > 0 && count > c.left() / minimal) return 0;
  // The first conformation is always whole.
  if (count > 0 && c.left() < 8 * values) return 0;
  long long blockBytes = static_cast<long long>(stride) * CF_BLOCK;
  // Conformations stored as differences expand to whole blocks: a stack
  // beyond kMaxStackBytes is refused rather than tried.
  if (count > 0 && blockBytes > kMaxStackBytes / count) return 0;
  char* data = nullptr;
  if (count > 0) {
    data = static_cast<char*>(vkNNew0(static_cast<size_t>(blockBytes), count, "S_CF", __FILE__, __LINE__));
    if (!data) return 0;
  }
  auto failed = [&]() {
    std::free(data);
    return 0;
  };
  std::vector<bool> whole(static_cast<size_t>(count), false);
  for (int i = 0; i < count; i++) {
    char* p = data + i * blockBytes;
    S_CF h{};
    h.counter2 = static_cast<int16_t>(c.s2());
    h.counter1 = static_cast<int16_t>(c.s2());
    if (compressed) h.integer = static_cast<int16_t>(c.s2());
    h.energy = c.f8();
    for (int k = 0; k < CF_TERMS; k++)
      if (carried[k]) h.terms[k] = c.f8();
    h.further = c.f8();
    std::memcpy(p, &h, sizeof h);
    int marker = compressed ? c.i4() : -1;
    if (!c.ok) return failed();
    if (marker == -1) {
      if (!c.need(8 * values)) return failed();
      for (long long k = 0; k < values; k++) {
        double v = c.f8();
        std::memcpy(p + CF_HEADER + 8 * k, &v, 8);
      }
      whole[static_cast<size_t>(i)] = true;
    } else {
      // Differences from an earlier conformation stored whole.
      int d = c.i4();
      if (!c.ok || marker < 0 || marker >= i || !whole[static_cast<size_t>(marker)] || d < 0 || d > values ||
          !c.need(12LL * d))
        return failed();
      std::memcpy(p + CF_HEADER, data + marker * blockBytes + CF_HEADER, static_cast<size_t>(8 * values));
      for (int k = 0; k < d; k++) {
        int index = c.i4();
        double v = c.f8();
        if (index < 0 || index >= values) return failed();
        std::memcpy(p + CF_HEADER + 8LL * index, &v, 8);
      }
    }
    if (masks) {
      if (!c.need(maskBytes(a))) return failed();
      std::memcpy(p + CF_HEADER + 24LL * a, c.p, static_cast<size_t>(maskBytes(a)));
      c.p += maskBytes(a);
    }
  }
  if (!c.ok) return failed();
  dtStack(stack);
  stack->current = head.current;
  stack->count = count;
  stack->reserved = head.reserved;
  stack->nAtoms = a;
  stack->blocks = stride;
  stack->flags = head.flags;
  stack->data = data;
  return 1;
}

int rdStack(S_AK* stack, unsigned long long flags) {
  if (!sh->gbfibf || !sh->gbfipo) return 0;
  long long at = sh->gbfipo - sh->gbfibf;
  if (at < 0 || at > sh->gbfiln) return 0;
  return rdStackBytes(stack, sh->gbfipo, sh->gbfiln - at, flags);
}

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
  char* copy = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, c.p, static_cast<size_t>(n));
  char* base = sh->gbfibf;
  char* po = sh->gbfipo;
  long long len = sh->gbfiln;
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = n;
  int ok = rdStack(sh->ak, RS_QUIET);
  sh->gbfibf = base;
  sh->gbfipo = po;
  sh->gbfiln = len;
  std::free(copy);
  c.p = c.end;
  return ok ? sh->ak : nullptr;
}
