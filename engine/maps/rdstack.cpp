// Reading a conformation stack: rdStackBytes decodes the whole form into a
// new conformation block before the stack takes it, so that a damaged form
// leaves the stack as it was.
#include "engine/maps/rdstack.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/fileopen.h"  // vkuopen
#include "engine/objects/confstack.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/recstack.h"
#include "engine/shell/cmwords.h"  // KF_error
#include "engine/shell/delparts.h"
#include "engine/shell/messages.h"  // bclose
#include "engine/shell/vkshell.h"
#include "engine/shell/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace rdstack {

using recstack::maskBytes;

const long long kMaxStackBytes = 1LL << 30;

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

}  // namespace rdstack

int rdStackBytes(S_AK* stack, const char* bytes, long long n, unsigned long long flags) {
  (void)flags;
  using namespace rdstack;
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

int rdStackFile(S_AK* stack, const char* file, unsigned long long flags) {
  if (!vkuopen(UOPEN_BINARY, file, nullptr, ".cnf", nullptr, "stack file")) return 0;
  if (!rdStack(stack, flags))
    return bclose(KF_error, "[3608] file %s does not contain VEK conformational stack", file);
  int n = stack->count;
  return bclose(0, " Info> %d stack conformation%s loaded from %s", n, n == 1 ? "" : "s", file);
}
