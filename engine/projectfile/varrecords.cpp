// Shell-variable records: the frame (directory entry or nested frame), the
// binding of a name read from a file to a shell variable, and the bodies of
// the plain kinds (integer, real, string, the three arrays, logical,
// matrix, preference, named selections, parray) with their writers. A body
// is decoded in full before anything in the shell changes, so a damaged
// record leaves the shell as it was.
#include <immintrin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/projectfile/bincursor.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"
#include "engine/projectfile/recali.h"
#include "engine/projectfile/recgrob.h"
#include "engine/projectfile/recmap.h"
#include "engine/projectfile/recseq.h"
#include "engine/projectfile/recstack.h"
#include "engine/projectfile/rectable.h"
#include "engine/projectfile/rectether.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

void RecOut::f4(float v) {
  unsigned int bits;
  std::memcpy(&bits, &v, 4);
  be(bits, 4);
}

void RecOut::f8(double v) {
  unsigned long long bits;
  std::memcpy(&bits, &v, 8);
  be(bits, 8);
}

namespace varrecords {

// Array elements between big-endian bytes and host order, n elements of
// width bytes. Projects hold arrays of millions of elements: AVX2 reverses
// 32 bytes a step where the processor has it.
template <int width>
__attribute__((target("avx2"))) size_t reverseAvx2(unsigned char* to, const unsigned char* from, size_t n) {
  const __m256i order = width == 4 ? _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                                      3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                   : _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                                      7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
  const size_t step = 32 / width;
  size_t k = 0;
  for (; k + step <= n; k += step) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k * width));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k * width), _mm256_shuffle_epi8(v, order));
  }
  return k;
}

template <int width>
void reverseElements(void* out, const void* in, size_t n) {
  static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  unsigned char* to = static_cast<unsigned char*>(out);
  const unsigned char* from = static_cast<const unsigned char*>(in);
  size_t k = avx2 ? reverseAvx2<width>(to, from, n) : 0;
  for (; k < n; k++) {
    if (width == 4) {
      uint32_t v;
      std::memcpy(&v, from + 4 * k, 4);
      v = __builtin_bswap32(v);
      std::memcpy(to + 4 * k, &v, 4);
    } else {
      uint64_t v;
      std::memcpy(&v, from + 8 * k, 8);
      v = __builtin_bswap64(v);
      std::memcpy(to + 8 * k, &v, 8);
    }
  }
}

}  // namespace varrecords

// The elements of a big integer or real array read from a descriptor piece
// by piece straight into the block the variable will own, each piece
// reversed while it is in cache: the record is not copied whole first.
struct PlacedElements {
  void* block = nullptr;
  long long count = 0;
  PlacedElements() = default;
  PlacedElements(const PlacedElements&) = delete;
  PlacedElements& operator=(const PlacedElements&) = delete;
  ~PlacedElements() { std::free(block); }
};

namespace varrecords {

// Blocks of array elements: room made once, the elements reversed a
// piece at a time into a buffer in cache and appended from there (a
// resize would clear the whole block first).
template <int width>
void appendElements(std::string& b, const void* p, int n) {
  const size_t piece = 2048;  // 16 KB of reals on the stack at most
  unsigned char buffer[piece * width];
  b.reserve(b.size() + width * static_cast<size_t>(n));
  const unsigned char* from = static_cast<const unsigned char*>(p);
  for (size_t k = 0; k < static_cast<size_t>(n); k += piece) {
    size_t m = static_cast<size_t>(n) - k < piece ? static_cast<size_t>(n) - k : piece;
    reverseElements<width>(buffer, from + k * width, m);
    b.append(reinterpret_cast<const char*>(buffer), m * width);
  }
}

}  // namespace varrecords

void RecOut::i4s(const int* p, int n) { varrecords::appendElements<4>(b, p, n); }

void RecOut::f8s(const double* p, int n) { varrecords::appendElements<8>(b, p, n); }

void RecOut::text(const char* s) {
  if (!s) return i4(0);
  size_t n = std::strlen(s);
  i4(static_cast<long long>(n + 1));
  b.append(s, n + 1);
}

bool readText(BinCursor& c, std::string* out) {
  int n = c.i4();
  out->clear();
  if (!c.ok || n == 0) return false;
  if (!c.need(n)) return false;
  out->assign(reinterpret_cast<const char*>(c.p), static_cast<size_t>(n));
  c.p += n;
  size_t nul = out->find('\0');
  if (nul != std::string::npos) out->resize(nul);
  return true;
}

int writerAtLeast(const S_VKBNFILE* f, const char* v) { return std::strcmp(f->vekVersion, v) >= 0; }

namespace varrecords {

// An element block decoded straight into the heap block the record will
// own, so that a big array is copied once.
template <typename T>
struct Block {
  T* p = nullptr;
  size_t n = 0;
  Block() = default;
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() { std::free(p); }
  bool alloc(size_t count, const char* type) {
    n = count;
    if (!count) return true;
    p = static_cast<T*>(vkNNew(sizeof(T), static_cast<long long>(count), type, __FILE__, __LINE__));
    return p != nullptr;
  }
  bool empty() const { return n == 0; }
  T* take() {
    T* q = p;
    p = nullptr;
    return q;
  }
};

// A value decoded from a body, before it is stored.
struct Decoded {
  unsigned flags = 0;
  bool hasFlags = false;
  long long i = 0;
  double d = 0;
  std::string s;
  int extra = 0;
  bool hasExtra = false;
  Block<int> ia;
  Block<double> da;
  std::vector<unsigned char> spec;
  bool hasSpec = false;
  std::vector<std::string> sa;
  int rows = 0, cols = 0;
  std::vector<float> mt;
  int slot = 0, level = 4;
  int itemKind = 0;
  std::vector<void*> items;
  ~Decoded() {
    for (void* item : items) pitem_free(itemKind, item);
  }
};

bool isVariableKind(int v) { return v >= 7 && v <= 41 && (v & 1); }

// The for loops that are running iterate over these integer records.
bool isLoopIterator(int index) {
  for (int i = 1; i <= sh->levelDepth && i < VK_FLOW_LEVELS; i++)
    if (sh->levels[i].kind == FLOW_FOR && sh->levels[i].iterator == index) return true;
  return false;
}

// Swaps angle and square brackets in place (both directions).
void swapBrackets(std::string& s) {
  for (char& ch : s) {
    if (ch == '<') ch = '[';
    else if (ch == '[') ch = '<';
    else if (ch == '>') ch = ']';
    else if (ch == ']') ch = '>';
  }
}

// ---- decoding --------------------------------------------------------------

// The body of the plain kind v (variable code) into d; the cursor fails for
// a damaged body. old: the existing record (flags of old string records).
// The count word of a record whose elements were placed: it must be the
// count they were read by; the block moves into the decoded value.
template <typename T>
bool takePlaced(BinCursor& c, PlacedElements* placed, Block<T>* to) {
  int n = c.i4();
  if (!c.ok || n != placed->count || !placed->block) return false;
  to->p = static_cast<T*>(placed->block);
  to->n = static_cast<size_t>(n);
  placed->block = nullptr;
  return true;
}

bool decode(BinCursor& c, const S_RECCTX& x, int v, unsigned long long options, Decoded& d,
            const S_VAANY* old, int* skipped) {
  const S_VKBNFILE* f = x.f;
  switch (v) {
    case WD_INTEGER: {
      d.i = c.i4();
      if (!x.nested && (x.entryFlags & DE_EXT1)) d.i = static_cast<long long>(c.be(8));
      break;
    }
    case WD_REAL: d.d = c.f8(); break;
    case WD_STRING: {
      if (f->version > 10) d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      // Without a flags field the variable keeps its flags, but not the
      // transport bits a writer left on it: they would ask for fields that
      // an old record does not have.
      else d.flags = old ? old->flags & ~(0x2000000u | 0x8000u) : 0;
      if ((options & RB_HTML) && !(d.flags & VA_HTML_TEXT)) return *skipped = 1, false;
      readText(c, &d.s);
      if ((d.flags & 0x1000) && (d.flags & 0x80)) d.flags |= 0x20000000;
      else d.flags &= ~0x20000000u;
      if ((d.flags & 0x2000000) && writerAtLeast(f, "3.4-9")) {
        d.extra = c.s2();
        d.hasExtra = true;
        d.flags &= ~0x2000000u;
      }
      if ((d.flags & 0x8000) && writerAtLeast(f, "3.5-0")) {
        swapBrackets(d.s);
        d.flags &= ~0x8000u;
      }
      break;
    }
    case WD_IARRAY: {
      d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      if (x.placed) {
        if (!takePlaced(c, x.placed, &d.ia)) return c.fail();
        break;
      }
      int n = c.count(4);
      if (!d.ia.alloc(static_cast<size_t>(n), "Int32")) return c.fail();
      reverseElements<4>(d.ia.p, c.p, static_cast<size_t>(n));
      c.p += 4 * static_cast<size_t>(n);
      break;
    }
    case WD_RARRAY: {
      d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      int n = 0;
      if (x.placed) {
        if (!takePlaced(c, x.placed, &d.da)) return c.fail();
        n = static_cast<int>(d.da.n);
      } else {
        n = c.count(8);
        if (!d.da.alloc(static_cast<size_t>(n), "double")) return c.fail();
        reverseElements<8>(d.da.p, c.p, static_cast<size_t>(n));
        c.p += 8 * static_cast<size_t>(n);
      }
      if (!x.nested && (x.entryFlags & DE_EXT1) && writerAtLeast(f, "3.5-1q")) {
        if (c.u1() == 1 && c.need(n)) {
          d.spec.assign(c.p, c.p + n);
          d.hasSpec = true;
          c.p += n;
        }
      }
      break;
    }
    case WD_SARRAY: {
      d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      int n = c.count(4);
      for (int k = 0; k < n && c.ok; k++) {
        std::string s;
        readText(c, &s);
        d.sa.push_back(s);
      }
      break;
    }
    case WD_LOGICAL: d.i = c.u1(); break;
    case WD_MATRIX: {
      d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      d.rows = c.i4();
      d.cols = c.i4();
      // Data only for exactly rows x columns elements; n = 0 keeps the
      // dimensions without data.
      int n = c.count(4);
      if (d.rows < 0 || d.cols < 0 || (n && static_cast<long long>(d.rows) * d.cols != n))
        return c.fail();
      for (int k = 0; k < n && c.ok; k++) d.mt.push_back(c.f4());
      break;
    }
    case WD_PREFERENCE: {
      if (f->version > 3) d.i = c.i4();
      break;
    }
    case WD_ASELECTION: {
      d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      d.slot = c.u1();
      d.level = (!x.nested && (x.entryFlags & DE_EXT1)) ? c.u1() : 4;
      if (d.slot >= 32) return c.fail();
      break;
    }
    case WD_VSELECTION: {
      d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      d.slot = c.u1();
      if (c.left() > 0) c.skip(1);
      if (d.slot >= 32) return c.fail();
      break;
    }
    case WD_PARRAY: {
      d.flags = static_cast<unsigned>(c.i4()), d.hasFlags = true;
      int n = c.count(4);
      d.itemKind = f->version > 9 ? c.i4() : PT_MOL;
      if (d.itemKind < 0 || d.itemKind > PT_AUDIO) return c.fail();
      for (int k = 0; k < n && c.ok; k++) {
        int len = c.i4();
        if (!c.need(len)) break;
        // An item that does not decode (a damaged slide, say) stays absent
        // in its place: the length frames it, so the items after it and
        // the rest of the record are read as they are.
        void* item = nullptr;
        if (len > 0) {
          unsigned used = 0;
          item = pitem_from_bin(d.itemKind, reinterpret_cast<const char*>(c.p),
                                static_cast<unsigned>(len), &used, f->vekVersion);
          // A sequence is data, not a picture: an array with one missing
          // would pass for another value, so the record fails.
          if (!item && d.itemKind == PT_SEQUENCE) return c.fail();
        }
        d.items.push_back(item);
        c.p += len;
      }
      break;
    }
    default: return c.fail();
  }
  return c.ok;
}

// ---- storing ---------------------------------------------------------------

// The flags a record brings, except the protection mark (also the in-use
// mark of the commands), which only the session itself gives: a file that
// set it would make its variables undeletable.
unsigned ownFlags(unsigned fromFile, unsigned old) { return (fromFile & ~VA_PROTECTED) | (old & VA_PROTECTED); }

char* copyText(const std::string& s) {
  char* t = static_cast<char*>(vkNNew(1, static_cast<long long>(s.size() + 1), "char", __FILE__, __LINE__));
  if (t) std::memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

template <typename T>
T* copyBlock(const std::vector<T>& v, const char* type) {
  if (v.empty()) return nullptr;
  T* p = static_cast<T*>(vkNNew(sizeof(T), static_cast<long long>(v.size()), type, __FILE__, __LINE__));
  if (p) std::memcpy(p, v.data(), v.size() * sizeof(T));
  return p;
}

// Stores d into the record of variable code v; 0 when memory ran out (the
// record keeps its old value).
int store(void* record, int v, Decoded& d, unsigned long long options, S_VAPTAY* target) {
  S_VAANY* head = static_cast<S_VAANY*>(record);
  switch (v) {
    case WD_INTEGER:
      static_cast<S_VAII*>(record)->value = d.i;
      head->flags |= VA_MODIFIED;
      return 1;
    case WD_REAL: {
      S_VADB* r = static_cast<S_VADB*>(record);
      r->value = d.d;
      r->qualifier = DB_PLAIN;
      head->flags |= VA_MODIFIED;
      return 1;
    }
    case WD_STRING: {
      S_VAST* r = static_cast<S_VAST*>(record);
      char* t = copyText(d.s);
      if (!t) return 0;
      if (r->vu && r->vu != sh->emptyText) std::free(r->vu);
      r->vu = t;
      if (d.hasExtra) r->taborder = static_cast<short>(d.extra);
      head->flags = ownFlags(d.flags, head->flags) | VA_MODIFIED;
      return 1;
    }
    case WD_IARRAY: {
      S_VAIIAY* r = static_cast<S_VAIIAY*>(record);
      std::free(r->pt);
      r->size = static_cast<int>(d.ia.n);
      r->pt = d.ia.take();
      break;
    }
    case WD_RARRAY: {
      S_VADBAY* r = static_cast<S_VADBAY*>(record);
      unsigned char* spec = d.hasSpec ? copyBlock(d.spec, "char") : nullptr;
      if (d.hasSpec && !d.spec.empty() && !spec) return 0;
      std::free(r->pt);
      std::free(r->spec);
      r->size = static_cast<int>(d.da.n);
      r->pt = d.da.take();
      r->spec = spec;
      break;
    }
    case WD_SARRAY: {
      S_VASTAY* r = static_cast<S_VASTAY*>(record);
      char** p = nullptr;
      if (!d.sa.empty()) {
        p = NNEW0(char*, static_cast<long long>(d.sa.size()));
        if (!p) return 0;
        for (size_t k = 0; k < d.sa.size(); k++)
          if (!(p[k] = copyText(d.sa[k]))) {
            for (size_t j = 0; j < k; j++) std::free(p[j]);
            std::free(p);
            return 0;
          }
      }
      for (int k = 0; r->pt && k < r->size; k++) std::free(r->pt[k]);
      std::free(r->pt);
      r->pt = p;
      r->size = static_cast<int>(d.sa.size());
      break;
    }
    case WD_LOGICAL: static_cast<S_VALO*>(record)->value = static_cast<unsigned char>(d.i); return 1;
    case WD_MATRIX: {
      S_VAMT* r = static_cast<S_VAMT*>(record);
      float** mt = nullptr;
      if (!d.mt.empty()) {
        mt = reinterpret_cast<float**>(new_mt(d.rows, d.cols, 4));
        if (!mt) return 0;
        std::memcpy(mt[0], d.mt.data(), d.mt.size() * 4);
      }
      if (r->mt) free_mt(r->mt);
      r->mt = mt;
      r->rows = d.rows;
      r->cols = d.cols;
      break;
    }
    case WD_PREFERENCE: {
      S_VAPREF* r = static_cast<S_VAPREF*>(record);
      if (d.i >= r->nItems) {
        if (settingOn("l_warn"))
          wrou(" Warning> preference value %d out of range [1:%d]. Reset to 0\n", static_cast<int>(d.i),
               r->nItems);
        d.i = 0;
      }
      if (d.i >= 0) r->current = static_cast<int>(d.i);
      return 1;
    }
    case WD_ASELECTION: {
      S_VASLAT* r = static_cast<S_VASLAT*>(record);
      r->slot = d.slot;
      sh->slotLevel[d.slot] = d.level;
      break;
    }
    case WD_VSELECTION: static_cast<S_VASLVA*>(record)->slot = d.slot; break;
    case WD_PARRAY: {
      S_VAPTAY* r = static_cast<S_VAPTAY*>(record);
      int n = static_cast<int>(d.items.size());
      bool append = (options & RB_APPEND) && !target && parray_is_system_default(r->name) &&
                    r->itemKind == d.itemKind;
      int first = append ? r->size : 0;
      void** pt = nullptr;
      if (first + n > 0) {
        pt = NNEW0(void*, first + n);
        if (!pt) return 0;
      }
      if (append) {
        for (int k = 0; k < first; k++) pt[k] = r->pt[k];
        std::free(r->pt);
      } else {
        freeParray(r);
      }
      for (int k = 0; k < n; k++) pt[first + k] = d.items[k];
      d.items.clear();
      r->pt = pt;
      r->size = first + n;
      r->itemKind = d.itemKind;
      if (append) return 1;
      break;
    }
    default: return 0;
  }
  if (d.hasFlags) head->flags = ownFlags(d.flags, head->flags);
  return 1;
}

// ---- binding ---------------------------------------------------------------

enum { BIND_FAIL, BIND_SKIP_TOKEN, BIND_EXISTING, BIND_CREATE };

bool keepsItsName(int type) {
  return type == WD_SEQUENCE || type == WD_ALIGNMENT || type == WD_MAP || type == WD_GROB;
}

// The name followed by the next number free after it ("%s%d"), within the
// length of a variable name: a cut name must not fall back on the variable
// that keeps it. False when no such name is free.
bool numberedName(const char* name, std::string* out) {
  std::string prefix(name, strnlen(name, VA_NAME_MAX));
  for (int tries = 0; tries < 2; tries++) {
    int highest = mximshob(prefix.c_str());
    if (highest < 0) return false;
    // A suffix past int range is clamped: the name made from it is taken.
    std::string number = std::to_string(static_cast<long long>(highest) + 1);
    if (prefix.size() + number.size() > VA_NAME_MAX) {
      prefix.resize(VA_NAME_MAX - number.size());
      continue;
    }
    std::string candidate = prefix + number;
    int index = -1;
    if (fnimna(candidate.c_str(), &index) != WD_UNKNOWN) return false;
    if (settingOn("l_info")) wrou(" Info> renaming '%s' to '%s'\n", name, candidate.c_str());
    *out = candidate;
    return true;
  }
  return false;
}

// Binds name to the record of variable code v: the existing record (in
// *record), a name to create (*create), a skip, or a failure.
int bind(const char* name, int v, unsigned long long options, S_VAPTAY* target, void** record,
         std::string* create) {
  int index = -1;
  int type = fnimna(name, &index);
  if (isVariableKind(type)) {
    int isSystem = 0;
    void* r = getVarByType(index, type, &isSystem);
    if (!r) return BIND_FAIL;
    // A project never sets the session's own variables (the editor command,
    // directories, switches): they stand below the store's system count or
    // carry the protection mark. Preferences are the settings a project
    // brings back, so their records bind.
    bool system = isSystem || (static_cast<S_VAANY*>(r)->flags & VA_PROTECTED);
    if (system && type != WD_PREFERENCE && !target && !(options & RB_SYSTEM)) {
      if (settingOn("l_warn")) wrou(" Warning> skipping protected variable '%s'\n", name);
      return BIND_FAIL;
    }
    // A project restores settings; the ones that name programs, filters,
    // directories or keys are refused for page content.
    if (isSystem && !pageMaySet(name)) return BIND_FAIL;
    if (target) return v == WD_PARRAY ? (*record = target, BIND_EXISTING) : BIND_FAIL;
    // A sequence, alignment, map or graphics object of that name stays; a
    // record of another kind, or any record read with "append", comes in
    // under a numbered name.
    if (keepsItsName(type) && !isSystem && (type != v || (options & RB_APPEND)))
      return numberedName(name, create) ? BIND_CREATE : BIND_FAIL;
    if (type == v) {
      if (v == WD_INTEGER && isLoopIterator(index)) {
        if (settingOn("l_warn")) wrou(" Warning> for-loop iterator '%s' skipped\n", name);
        *record = r;
        return BIND_SKIP_TOKEN;
      }
      *record = r;
      return BIND_EXISTING;
    }
    // A name held by a variable of another kind: the record is not stored
    // through that variable's index.
    if (settingOn("l_warn")) wrou(" Warning> '%s' names a variable of another kind: record skipped\n", name);
    return BIND_FAIL;
  }
  if (target) return v == WD_PARRAY ? (*record = target, BIND_EXISTING) : BIND_FAIL;
  if (type != WD_UNKNOWN) return BIND_FAIL;
  if (v == WD_PREFERENCE) {
    if (settingOn("l_warn")) wrou(" Warning> preference '%s' does not exists any more.\n", name);
    *record = sh;  // counts as read
    return BIND_SKIP_TOKEN;
  }
  *create = name;
  return BIND_CREATE;
}

void damaged(const char* name) {
  if (settingOn("l_warn")) wrou(" Warning> record '%s' is damaged: skipped\n", name);
}

// The record for a family reader (records.h).
void* bindFamily(const char* name, int v, unsigned long long options, int* created) {
  *created = 0;
  if (!name[0]) return damaged(name), nullptr;
  void* record = nullptr;
  std::string create;
  int how = bind(name, v, options, nullptr, &record, &create);
  if (how == BIND_EXISTING) return record;
  if (how != BIND_CREATE) return nullptr;
  int index = -1;
  if (!mkshva(create.c_str(), v, &index)) return nullptr;
  int isSystem = 0;
  record = getVarByType(index, v, &isSystem);
  if (record) *created = 1;
  return record;
}

// Reads the body of variable code v named name from the cursor and stores
// it; the record or null.
void* readVariable(BinCursor& c, const S_RECCTX& x, int v, const char* name, unsigned long long options,
                   S_VAPTAY* target) {
  // No variable is bound by the empty name: the shell would keep its
  // name-table entry past the deletion, and a later read would store
  // through it into a record outside the store's count (a lost block once
  // the next variable takes that record). A target binds without a name.
  if (!name[0] && !target) return damaged(name), nullptr;
  void* record = nullptr;
  std::string create;
  int how = bind(name, v, options, target, &record, &create);
  if (how == BIND_FAIL) return nullptr;
  if (settingOn("l_bug")) wrou("reading '%s'\n", name);
  Decoded d;
  int skipped = 0;
  const S_VAANY* old = how == BIND_EXISTING ? static_cast<S_VAANY*>(record) : nullptr;
  if (!decode(c, x, v, options, d, old, &skipped)) {
    if (!skipped) damaged(name);
    return nullptr;
  }
  if (how == BIND_SKIP_TOKEN) return record;
  if (v == WD_PARRAY && target) {
    if (target->itemKind != d.itemKind) return nullptr;
    if (target->flags == 0) return target;
  }
  if (how == BIND_CREATE) {
    int index = -1;
    if (!mkshva(create.c_str(), v, &index)) return nullptr;
    int isSystem = 0;
    record = getVarByType(index, v, &isSystem);
    if (!record) return nullptr;
    if (!store(record, v, d, options, target)) {
      dtAll(record, v);
      return nullptr;
    }
    return record;
  }
  return store(record, v, d, options, target) ? record : nullptr;
}

// A molecular-object record: the whole record is the object's bytes.
void* readObject(const RecordBytes& bytes, int size, const char* name, unsigned long long options) {
  BinCursor c{bytes.p, bytes.p + bytes.n};
  c.i4();
  c.u1();
  int length = c.i4();
  if (size < 9 || !c.ok || length != size) return damaged(name), nullptr;
  unsigned long long flags = 0;
  if (!(options & RB_SYSTEM)) flags |= KF_name;
  if (!(options & (RB_APPEND | RB_WHOLE))) flags |= KF_none;
  char* base = sh->gbfibf;
  char* po = sh->gbfipo;
  long long len = sh->gbfiln;
  int consumed = 0;
  bool read = false;
  S_OB* ob = object_from_bin(size, reinterpret_cast<const char*>(bytes.p), &consumed, nullptr,
                             static_cast<long>(flags), &read);
  sh->gbfibf = base;
  sh->gbfipo = po;
  sh->gbfiln = len;
  if (!ob) return nullptr;
  // Objects left without a name are dropped.
  for (S_OB* o = sh->firstObject; o;) {
    S_OB* next = o->next;
    if (!o->name[0] && o != ob) dtObject(o, 0);
    o = next;
  }
  return ob;
}

// The kind translation of the reader: 37 to 36, 50 to 37, 51 to 39.
int translate(int kind) { return kind == 37 ? 36 : kind == 50 ? 37 : kind == 51 ? 39 : kind; }

bool refused(int kind) {
  return kind == 26 || kind == 27 || kind == 38 || kind == 42 || kind < 6 || kind > 54;
}

// Kinds whose bodies belong to other families of records (sequences,
// alignments, maps, graphics objects, tables, stack, restraints).
bool otherFamily(int kind) { return (kind >= 22 && kind <= 33) || kind == 44 || kind == 45 || kind == 53; }

// The records of the other families.
void* readFamily(BinCursor& c, const S_RECCTX& x, int kind, const char* name, unsigned long long options) {
  switch (kind | (kind < 43 ? 1 : 0)) {
    case WD_SEQUENCE: return rdSeqRecord(c, x, name, options);
    case WD_ALIGNMENT: return rdAliRecord(c, x, name, options);
    case WD_MAP: return rdMapRecord(c, x, name, options);
    case WD_GROB: return rdGrobRecord(c, x, name, options);
    case WD_TABLE: return rdTableRecord(c, x, name, options);
    case 44: return rdStackRecord(c);
    case 45: return rdTetherRecord(c, 45);
    case 53: return rdTetherRecord(c, 53);
    default:
      if (settingOn("l_warn")) wrou(" Warning> [3934] unsupported object type id '%d'\n", kind);
      return nullptr;
  }
}

void* dispatch(BinCursor& c, const S_RECCTX& x, int kind, const char* name, unsigned long long options,
               S_VAPTAY* target) {
  if (refused(kind)) {
    if (settingOn("l_warn")) wrou(" Warning> [3934] unsupported object type id '%d'\n", kind);
    return nullptr;
  }
  if (kind == 49) return nullptr;
  if (target && kind != 40 && kind != 41) return nullptr;
  if (kind >= 43 && !otherFamily(kind)) {
    void* r = rdSessionRecord(c, x, kind, options);
    if (!r && !c.ok) damaged(name);
    return r;
  }
  if (otherFamily(kind)) return readFamily(c, x, kind, name, options);
  return readVariable(c, x, kind | 1, name, options, target);
}

// Array records from this size on are read and written with their
// elements placed.
const long long kPlacedMin = 1 << 20;
const long long kPiece = 1 << 18;  // bytes read or written and reversed at a time

// A big integer or real array record from a descriptor: the count word,
// the elements piece by piece into their block, then the rest of the body
// (flags, count and what follows the elements) through the one decoder.
// A count that does not fit the record goes the ordinary way, which
// reports it.
void* readPlacedArray(S_VKBNFILE* f, S_VKDIRENTRY* e, int kind, const char* name, unsigned long long options,
                      S_VAPTAY* target) {
  int width = (kind | 1) == WD_IARRAY ? 4 : 8;
  RecordBytes head;
  if (static_cast<long long>(e->offset) + e->size > recordLimit(f) || !rdRecordView(f, e->offset, 8, &head))
    return damaged(name), nullptr;
  BinCursor h{head.p + 4, head.p + 8};
  int n = h.i4();
  long long bytes = static_cast<long long>(n) * width;
  PlacedElements placed;
  if (n > 0 && 8 + bytes <= e->size) {
    placed.block = vkNNew(width, n, width == 4 ? "Int32" : "double", __FILE__, __LINE__);
    if (!placed.block) return damaged(name), nullptr;
    placed.count = n;
    char* to = static_cast<char*>(placed.block);
    if (lseekbin(f, e->offset + 8, 0) != e->offset + 8) return damaged(name), nullptr;
    // One piece buffer, in cache after the first piece.
    std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[kPiece]);
    if (!piece) return damaged(name), nullptr;
    for (long long at = 0; at < bytes; at += kPiece) {
      long long n = bytes - at < kPiece ? bytes - at : kPiece;
      if (rdbin(f, piece.get(), n) != n) return damaged(name), nullptr;
      if (width == 4) reverseElements<4>(to + at, piece.get(), static_cast<size_t>(n / 4));
      else reverseElements<8>(to + at, piece.get(), static_cast<size_t>(n / 8));
    }
  }
  RecordBytes rest;
  long long after = placed.block ? 8 + bytes : 0;
  if (!rdRecordView(f, e->offset + after, e->size - after, &rest)) return damaged(name), nullptr;
  std::string body;
  if (placed.block) body.assign(reinterpret_cast<const char*>(head.p), 8);
  body.append(reinterpret_cast<const char*>(rest.p), static_cast<size_t>(rest.n));
  BinCursor c{reinterpret_cast<const unsigned char*>(body.data()),
              reinterpret_cast<const unsigned char*>(body.data()) + body.size()};
  S_RECCTX x{f, e->flags, 0, placed.block ? &placed : nullptr};
  return dispatch(c, x, kind, name, options, target);
}

// ---- writing ---------------------------------------------------------------

// The elements of a big array left out of a top-level record's bytes:
// they belong at offset at of them and are written from the array itself,
// reversed a piece at a time, without a copy of the whole record.
struct PlacedOut {
  const void* p = nullptr;
  long long n = 0;
  int width = 0;
  size_t at = 0;
  long long bytes() const { return n * width; }
};

// Leaves n elements of width bytes out of o when they are many and a
// placed block is asked for; false when they go into o.
bool placeOut(const RecOut& o, PlacedOut* placed, const void* p, int n, int width) {
  if (!placed || !p || static_cast<long long>(n) * width < kPlacedMin) return false;
  placed->p = p;
  placed->n = n;
  placed->width = width;
  placed->at = o.b.size();
  return true;
}

// Writes bytes with the placed elements, if any, at their offset.
int writePlaced(S_VKBNFILE* f, const std::string& bytes, const PlacedOut& placed) {
  if (!placed.p) return wrbin(f, bytes.data(), static_cast<long long>(bytes.size()));
  if (!wrbin(f, bytes.data(), static_cast<long long>(placed.at))) return 0;
  std::unique_ptr<unsigned char[]> piece(new (std::nothrow) unsigned char[kPiece]);
  if (!piece) return 0;
  const unsigned char* from = static_cast<const unsigned char*>(placed.p);
  for (long long at = 0; at < placed.bytes(); at += kPiece) {
    long long n = placed.bytes() - at < kPiece ? placed.bytes() - at : kPiece;
    if (placed.width == 4) reverseElements<4>(piece.get(), from + at, static_cast<size_t>(n / 4));
    else reverseElements<8>(piece.get(), from + at, static_cast<size_t>(n / 8));
    if (!wrbin(f, piece.get(), n)) return 0;
  }
  return wrbin(f, bytes.data() + placed.at, static_cast<long long>(bytes.size() - placed.at));
}

// The body of the plain variable of code v; 0 for kinds without one here.
// With placed (top-level records only) big integer and real arrays leave
// their elements out (PlacedOut).
int writeBody(RecOut& o, int v, const void* record, int top, int mode, unsigned* entryFlags,
              PlacedOut* placed = nullptr) {
  const S_VAANY* head = static_cast<const S_VAANY*>(record);
  switch (v) {
    case WD_INTEGER: {
      long long value = static_cast<const S_VAII*>(record)->value;
      o.i4(value);
      // A nested record has no entry flags to announce the 64-bit value.
      if (top && (value < -2147483647LL || value > 2147483647LL)) {
        o.i8(value);
        *entryFlags |= DE_EXT1;
      }
      return 1;
    }
    case WD_REAL: o.f8(static_cast<const S_VADB*>(record)->value); return 1;
    case WD_STRING: {
      const S_VAST* r = static_cast<const S_VAST*>(record);
      unsigned flags = r->flags;
      std::string text = r->vu ? r->vu : "";
      if (flags & VA_HTML_TEXT) {
        flags |= 0x2000000;
        if (mode != 34) flags |= 0x8000;
      }
      if (flags & 0x8000) swapBrackets(text);
      o.i4(flags);
      o.text(text.c_str());
      if (flags & 0x2000000) o.i2(r->taborder);
      return 1;
    }
    case WD_IARRAY: {
      const S_VAIIAY* r = static_cast<const S_VAIIAY*>(record);
      o.i4(head->flags);
      int n = r->pt ? r->size : 0;
      o.i4(n);
      if (!placeOut(o, placed, r->pt, n, 4)) o.i4s(r->pt, n);
      return 1;
    }
    case WD_RARRAY: {
      const S_VADBAY* r = static_cast<const S_VADBAY*>(record);
      o.i4(head->flags);
      int n = r->pt ? r->size : 0;
      o.i4(n);
      if (!placeOut(o, placed, r->pt, n, 8)) o.f8s(r->pt, n);
      if (top) {
        *entryFlags |= DE_EXT1;
        o.u1(r->spec ? 1 : 0);
        if (r->spec) o.b.append(reinterpret_cast<const char*>(r->spec), static_cast<size_t>(n));
      }
      return 1;
    }
    case WD_SARRAY: {
      const S_VASTAY* r = static_cast<const S_VASTAY*>(record);
      o.i4(head->flags);
      int n = r->pt ? r->size : 0;
      o.i4(n);
      for (int k = 0; k < n; k++) o.text(r->pt[k]);
      return 1;
    }
    case WD_LOGICAL: o.u1(static_cast<const S_VALO*>(record)->value); return 1;
    case WD_MATRIX: {
      const S_VAMT* r = static_cast<const S_VAMT*>(record);
      o.i4(head->flags);
      o.i4(r->rows);
      o.i4(r->cols);
      long long n = r->mt ? static_cast<long long>(r->rows) * r->cols : 0;
      o.i4(n);
      for (long long k = 0; k < n; k++) o.f4(r->mt[0][k]);
      return 1;
    }
    case WD_PREFERENCE: o.i4(static_cast<const S_VAPREF*>(record)->current); return 1;
    case WD_ASELECTION: {
      const S_VASLAT* r = static_cast<const S_VASLAT*>(record);
      o.i4(head->flags);
      o.u1(r->slot);
      o.u1(r->slot >= 0 && r->slot < 32 ? sh->slotLevel[r->slot] : 4);
      *entryFlags |= DE_EXT1;
      return 1;
    }
    case WD_VSELECTION: {
      o.i4(head->flags);
      o.u1(static_cast<const S_VASLVA*>(record)->slot);
      o.u1(4);
      return 1;
    }
    case WD_PARRAY: {
      const S_VAPTAY* r = static_cast<const S_VAPTAY*>(record);
      o.i4(head->flags);
      int n = r->pt ? r->size : 0;
      o.i4(n);
      o.i4(r->itemKind);
      for (int k = 0; k < n; k++) {
        unsigned len = 0;
        char* bytes = pitem_as_bin(r->itemKind, r->pt[k], &len, mode);
        if (len == PITEM_BIN_FAILED) return 0;
        o.i4(len);
        if (bytes) o.b.append(bytes, len);
        std::free(bytes);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace varrecords

void* bindRecordVariable(const char* name, int v, unsigned long long options, int* created) {
  return varrecords::bindFamily(name, v, options, created);
}

void recordDamaged(const char* name) { varrecords::damaged(name); }

void* rdBinaryVar(S_VKBNFILE* f, S_VKDIRENTRY* e, int* kindOut, unsigned long long options,
                  S_VAPTAY* target) {
  (void)kindOut;
  if (!e) return nullptr;  // nested records come through rdNestedRecord
  std::string name = e->name;
  if (e->flags & DE_FULL_NAME) {
    std::string trailer;
    // The full name: a text field right after the body, inside the record area.
    long long at = static_cast<long long>(e->offset) + e->size;
    if (!rdRecordBytes(f, at, 4, &trailer)) return varrecords::damaged(e->name), nullptr;
    BinCursor h{reinterpret_cast<const unsigned char*>(trailer.data()),
                reinterpret_cast<const unsigned char*>(trailer.data()) + 4};
    int n = h.i4();
    if (n < 0 || !rdRecordBytes(f, at + 4, n, &trailer)) return varrecords::damaged(e->name), nullptr;
    name.assign(trailer.c_str());
    if (name.empty()) name = e->name;
  }
  int kind = varrecords::translate(e->kind);
  if (!f->buffer && ((kind | 1) == WD_IARRAY || (kind | 1) == WD_RARRAY) && e->size >= varrecords::kPlacedMin)
    return varrecords::readPlacedArray(f, e, kind, name.c_str(), options, target);
  RecordBytes body;
  if (!rdRecordView(f, e->offset, e->size, &body)) return varrecords::damaged(name.c_str()), nullptr;
  if (kind == 36) return varrecords::readObject(body, e->size, name.c_str(), options);
  BinCursor c{body.p, body.p + body.n};
  S_RECCTX x{f, e->flags, 0};
  return varrecords::dispatch(c, x, kind, name.c_str(), options, target);
}

void* rdNestedRecord(BinCursor& c, const S_VKBNFILE* f, const char* owner, int inAlignment,
                     int systemTable, unsigned long long options, int* kindOut) {
  int kind = c.i4();
  std::string name;
  if (f->version >= 16) {
    readText(c, &name);
  } else if (c.need(VKB_ENTRY_NAME)) {
    name.assign(reinterpret_cast<const char*>(c.p), strnlen(reinterpret_cast<const char*>(c.p), VKB_ENTRY_NAME));
    c.p += VKB_ENTRY_NAME;
  }
  if (kindOut) *kindOut = kind;
  if (!c.ok) return nullptr;
  // Only members of the owner, of the member kinds; nothing nested deeper.
  std::string prefix = std::string(owner ? owner : "") + ".";
  bool member = name.size() > prefix.size() && !name.compare(0, prefix.size(), prefix);
  int t = varrecords::translate(kind);
  bool sequence = inAlignment && (t == 22 || t == 23);
  bool allowed = inAlignment ? (t >= 12 && t <= 17) || sequence : tableMemberKind(t, 0);
  // An alignment's members are sequences under their own names.
  if (sequence) member = !name.empty();
  if (!member || !allowed) {
    c.fail();
    return nullptr;
  }
  int index = -1;
  int type = fnimna(name.c_str(), &index);
  if (varrecords::isVariableKind(type)) {
    int isSystem = 0;
    void* r = getVarByType(index, type, &isSystem);
    if ((isSystem || (r && (static_cast<S_VAANY*>(r)->flags & VA_PROTECTED))) && !systemTable) {
      c.fail();
      return nullptr;
    }
  }
  S_RECCTX x{f, 0, 1};
  unsigned long long nestedOptions = (options & (RB_APPEND | RB_WHOLE)) | RB_SYSTEM;
  if (sequence) return rdSeqRecord(c, x, name.c_str(), nestedOptions);
  return varrecords::readVariable(c, x, t | 1, name.c_str(), nestedOptions, nullptr);
}

int tableMemberKind(int kind, int column) {
  switch (kind | 1) {
    case WD_IARRAY:
    case WD_RARRAY:
    case WD_SARRAY:
    case WD_PARRAY: return 1;
    case WD_INTEGER:
    case WD_REAL:
    case WD_STRING:
    case WD_LOGICAL:
    case WD_MATRIX: return !column;
    default: return 0;
  }
}

int measureNestedBody(BinCursor& c, const S_VKBNFILE* f, int kind, int* count) {
  *count = 0;
  if (!tableMemberKind(kind, 0)) return c.fail();
  // The reader's own decoder, so that what passes here reads there.
  S_RECCTX x{f, 0, 1};
  varrecords::Decoded d;
  int skipped = 0;
  if (!varrecords::decode(c, x, kind | 1, 0, d, nullptr, &skipped)) return c.fail();
  switch (kind | 1) {
    case WD_IARRAY: *count = static_cast<int>(d.ia.n); break;
    case WD_RARRAY: *count = static_cast<int>(d.da.n); break;
    case WD_SARRAY: *count = static_cast<int>(d.sa.size()); break;
    case WD_PARRAY: *count = static_cast<int>(d.items.size()); break;
    default: break;
  }
  return c.ok;
}

int nestedRecordBytes(RecOut& o, int kind, const void* variable, int mode) {
  if (!variable) return 0;
  RecOut body;
  unsigned flags = 0;
  if (!varrecords::writeBody(body, kind | 1, variable, 0, mode, &flags)) return 0;
  o.i4(kind);
  o.text(static_cast<const S_VAANY*>(variable)->name);
  o.b += body.b;
  return 1;
}

long wrBinaryVar(int kind, void* variable, S_VKBNFILE* f, int top, S_OB_* object, int embed,
                 S_OB_** objects, int mode, unsigned long long objectFlags) {
  (void)object, (void)objectFlags;
  if (kind == 26 || kind == 27) {
    wrer("binary write is not implemented for '%s'\n", kindWord(kind));
    return 0;
  }
  if (kind == 37 || kind == 39) return wrObjectRecords(kind, variable, f, object, mode, objectFlags);
  RecOut o;
  varrecords::PlacedOut placed;
  unsigned flags = 0;
  const char* entryName = nullptr;
  int fileKind = kind;
  int family = 1;
  switch (kind | (kind < 43 ? 1 : 0)) {
    case WD_SEQUENCE: family = variable && wrSeqRecord(o, static_cast<S_VASE*>(variable)); break;
    case WD_ALIGNMENT: family = variable && wrAliRecord(o, static_cast<S_VAAL*>(variable), embed, &flags); break;
    case WD_MAP: family = variable && wrMapRecord(o, static_cast<S_VAMP*>(variable)); break;
    case WD_GROB: family = variable && wrGrobRecord(o, static_cast<S_VAGROB*>(variable), &flags); break;
    case WD_TABLE: family = variable && wrTableRecord(o, static_cast<S_VATB*>(variable), mode, &flags); break;
    case 44: family = wrStackRecord(o, variable, &entryName); break;
    case 45: family = wrTetherRecord(o, 45, objects, &entryName); break;
    case 53: family = wrTetherRecord(o, 53, objects, &entryName); break;
    default: family = -1;
  }
  if (!family) return 0;
  // Kinds 50 and 51 are named selections: variables with a body of their own.
  bool session = kind >= 43 && kind <= 54 && kind != 50 && kind != 51;
  if (family < 0 && session) {
    if (!wrSessionRecord(o, kind, variable, embed, &flags, &entryName)) return 0;
  } else if (family < 0 || kind < 43) {
    int v = kind == 50 ? WD_ASELECTION : kind == 51 ? WD_VSELECTION : (kind | 1);
    if (family < 0 && (!variable || !varrecords::writeBody(o, v, variable, top, mode, &flags, top ? &placed : nullptr)))
      return 0;
    const S_VAANY* head = static_cast<const S_VAANY*>(variable);
    entryName = head->name;
    flags |= head->flags & DE_LOW_FLAGS;
    if (head->flags & 0x8000000) flags |= DE_FLAG8;
    if (std::strlen(head->name) > 30) flags |= DE_FULL_NAME;
  }
  long long at = f->position;
  RecOut frame;
  if (!top) {
    frame.i4(kind);
    frame.text(entryName ? entryName : "");
  }
  // Top-level records have no frame: their body is written as it is.
  if (!top) frame.b += o.b;
  const std::string& bytes = top ? o.b : frame.b;
  if (!varrecords::writePlaced(f, bytes, placed)) return 0;
  long long size = static_cast<long long>(bytes.size()) + placed.bytes();
  if (top) {
    if (!addDirEntry(fileKind, entryName, f, static_cast<int>(at), static_cast<int>(size), flags)) return 0;
    long long end = at + size;
    if (flags & DE_FULL_NAME) {
      RecOut trailer;
      trailer.text(entryName);
      if (!wrbin(f, trailer.b.data(), static_cast<long long>(trailer.b.size()))) return 0;
      end += static_cast<long long>(trailer.b.size());
    }
    f->dirOffset = static_cast<int>(end);
  }
  return static_cast<long>(size);
}
