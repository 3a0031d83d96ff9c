// Reading a conformation stack: rdStackBytes decodes the whole file into a
// new conformation block before the stack takes it (replacing its own or
// appended behind them), so that a damaged file or a refused append leaves
// the stack as it was.
#include "engine/maps/rdstack.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/maps/trajterms.h"
#include "engine/objects/model/confstack.h"
#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/recstack.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/util/vkalloc.h"

namespace rdstack {

using recstack::maskBytes;

// Kinds by magic: 66667 adds differential records, 66668 the grid layer,
// 66669 atom masks, 66670 the stack flags in the header.
enum { kFirst = 66666, kDifferential = 66667, kLayer = 66668, kMasks = 66669, kFlags = 66670 };

const long long kMaxStackBytes = 1LL << 30;
const int kTextMax = 1024;  // the reading buffer of one conditions text

// One conditions text; false when it is longer than the buffer or runs
// past the bytes.
bool item(BinCursor& c, std::string* text, int* length) {
  int n = c.i4();
  if (!c.ok || n < 0 || n > kTextMax || !c.need(n)) return false;
  text->assign(reinterpret_cast<const char*>(c.p), static_cast<size_t>(n));
  c.p += n;
  size_t nul = text->find('\0');
  if (nul != std::string::npos) text->resize(nul);
  *length = n;
  return true;
}

// The conditions block: the term list (checked and made active), then the
// settings lines up to the empty one, printed unless quiet. carried marks
// the terms whose energies every record holds.
bool conditions(BinCursor& c, const char* file, bool quiet, bool* carried) {
  std::string list;
  int n = 0;
  if (!item(c, &list, &n)) return false;
  if (!checkTrajectoryTerms(file, list.c_str())) return false;
  for (int k = 0; k < CF_TERMS; k++) carried[k] = sh->terms[k].active != 0;
  bool show = !quiet && settingOn("l_info");
  if (show) wrou(" Info> simulation used the following values:\n");
  for (;;) {
    std::string line;
    if (!item(c, &line, &n)) return false;
    if (show) wrou("%s\n", line.c_str());
    if (n <= 1) return true;
  }
}

// A stack that holds conformations to append to.
bool holds(const S_AK* s) { return s->data && s->count > 0; }

// Decodes the file into stack; 1, -1 for a bad magic (stack untouched), 0
// for any other failure after its own message if it has one.
int decode(S_AK* stack, BinCursor& c, unsigned long long flags, const char* file) {
  int magic = c.i4();
  if (!c.ok || magic < kFirst || magic > kFlags) return -1;
  bool differential = magic >= kDifferential, layered = magic >= kLayer, masks = magic >= kMasks;
  bool append = (flags & RS_APPEND) && holds(stack);
  long long stackFlags = stack->flags;
  if (magic == kFlags) {
    long long f = static_cast<long long>(c.be(8));
    if (!c.ok) return 0;
    if (append && f != stack->flags) return wrer("[2410] this stack is incompatible with the existing one");
    stackFlags = f;
  }
  int current = c.i4();
  c.i4();  // the lowest-energy conformation serves read conf only
  int count = c.i4();
  int first = c.i4();
  int signedAtoms = c.i4();
  // No atoms: no slot size and no values to read (and the sign that tells
  // whether texts follow is lost).
  if (!c.ok || count < 0 || signedAtoms == 0 || signedAtoms == -2147483647 - 1) return 0;
  int a = signedAtoms < 0 ? -signedAtoms : signedAtoms;
  if (append && (a != stack->nAtoms || masks != ((stack->flags & AK_MASKS) != 0)))
    return wrer("[2410] this stack is incompatible with the existing one");
  if (!append) stackFlags = masks ? (stackFlags | static_cast<long long>(AK_MASKS)) : (stackFlags & ~static_cast<long long>(AK_MASKS));
  bool carried[CF_TERMS] = {};
  if (signedAtoms < 0 && !conditions(c, file, (flags & RS_QUIET) != 0, carried)) return 0;
  int stored = c.i4();
  if (!c.ok) return 0;
  int blocks = confStride(a, static_cast<unsigned long long>(stackFlags));
  // The old slots are copied with the new slot size: a stack laid out
  // otherwise cannot take them.
  if (append && stack->blocks != blocks) return wrer("[2410] this stack is incompatible with the existing one");
  if (stored != blocks && settingOn("l_warn")) wrwarn(" Warning> stack might be old AKSZ %d != %d\n", stored, blocks);
  int nTerms = 0;
  for (bool t : carried) nTerms += t;
  long long values = 3LL * a;
  // The fewest bytes a record takes: counters, energies, then a whole
  // record's values or a reference and a count of pairs, then the mask.
  long long least = 4 + (layered ? 2 : 0) + 8 * (2LL + nTerms) + (differential ? 8 : 8 * values) + (masks ? maskBytes(a) : 0);
  if (count > 0 && count > c.left() / least) return 0;
  long long blockBytes = static_cast<long long>(blocks) * CF_BLOCK;
  int old = append ? stack->count : 0;
  long long total = static_cast<long long>(old) + count;
  // Differential records expand to whole slots: a stack beyond
  // kMaxStackBytes is refused rather than tried.
  if (total > 0 && blockBytes > kMaxStackBytes / total) return 0;
  char* data = nullptr;
  if (total > 0) {
    data = static_cast<char*>(vkNNew0(static_cast<size_t>(blockBytes), total, "S_CF", __FILE__, __LINE__));
    if (!data) return 0;
    if (old) std::memcpy(data, stack->data, static_cast<size_t>(old * blockBytes));
  }
  auto failed = [&]() {
    std::free(data);
    return 0;
  };
  for (int i = 0; i < count; i++) {
    char* p = data + (old + i) * blockBytes;
    S_CF h{};
    h.counter2 = static_cast<int16_t>(c.s2());
    h.counter1 = static_cast<int16_t>(c.s2());
    h.integer = layered ? static_cast<int32_t>(c.be(2)) : (flags & RS_APPEND) ? 1 : 0;
    h.energy = c.f8();
    for (int k = 0; k < CF_TERMS; k++)
      if (carried[k]) h.terms[k] = c.f8();
    h.further = c.f8();
    std::memcpy(p, &h, sizeof h);
    int ref = differential ? c.i4() : -1;
    if (!c.ok) return failed();
    if (ref == -1) {
      if (!c.need(8 * values)) return failed();
      for (long long k = 0; k < values; k++) {
        double v = c.f8();
        std::memcpy(p + CF_HEADER + 8 * k, &v, 8);
      }
    } else {
      // Changes to an earlier conformation of the same file.
      int d = c.i4();
      if (!c.ok || ref < 0 || ref >= i || d < 0 || d > values || !c.need(12LL * d)) return failed();
      std::memcpy(p + CF_HEADER, data + (old + ref) * blockBytes + CF_HEADER, static_cast<size_t>(8 * values));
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
  stack->current = current;
  stack->count = static_cast<int>(total);
  stack->reserved = first;
  stack->nAtoms = a;
  stack->blocks = blocks;
  stack->flags = stackFlags;
  stack->data = data;
  return 1;
}

}  // namespace rdstack

int rdStackBytes(S_AK* stack, const char* bytes, long long n, unsigned long long flags, const char* file) {
  if (!stack || !bytes || n < 0) return 0;
  BinCursor c{reinterpret_cast<const unsigned char*>(bytes), reinterpret_cast<const unsigned char*>(bytes) + n};
  int ok = rdstack::decode(stack, c, flags, file);
  if (ok > 0) return 1;
  if (ok < 0) {
    if (file) return wrer("[3608] file %s does not contain VEK conformational stack", file);
    return wrer("wrong stack format");
  }
  if (file) wrer("[3609] while reading stack from file %s", file);
  return 0;
}

int rdStack(S_AK* stack, unsigned long long flags) {
  if (!sh->gbfibf || !sh->gbfipo) return 0;
  long long at = sh->gbfipo - sh->gbfibf;
  if (at < 0 || at > sh->gbfiln) return 0;
  return rdStackBytes(stack, sh->gbfipo, sh->gbfiln - at, flags);
}

int rdStackFile(S_AK* stack, const char* file, unsigned long long flags) {
  if (!vkuopen(UOPEN_BINARY, file, nullptr, ".cnf", nullptr, "stack file")) return 0;
  long long at = sh->gbfipo - sh->gbfibf;
  int before = (flags & RS_APPEND) && stack->data ? stack->count : 0;
  if (!rdStackBytes(stack, sh->gbfipo, sh->gbfiln - at, flags, file)) {
    bclose(0, nullptr);  // the reader gave the messages
    return 0;
  }
  int n = stack->count - before;
  return bclose(0, " Info> %d stack conformation%s loaded from %s", n, n == 1 ? "" : "s", file);
}
