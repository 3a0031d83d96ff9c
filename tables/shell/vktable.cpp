// The table engine: entries and their cells, opening over a shell table,
// the table and column naming rules, row copies, numbers found in string
// columns, and the index comparisons behind the engine's sorts and
// searches.
#include "tables/shell/vktable.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

#include "base/values/extreal.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"
#include "tables/shell/pitem.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/rdots.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace {

// Handed to the allocator calls with the source line, and printed in the vek-absurd messages.
const char kEngineModule[] = "vktable";
// Longest full name of a table or column.
const int kNameRoom = 126;

// The result is just a label for the allocator calls in reserve; the real width of a cell comes
// from cellSize, so the two switches must cover the same types.
const char* cellTypeName(int type) {
  switch (type) {
    case WD_IARRAYCONST: return "int";
    case WD_RARRAYCONST: return "KivVariant";
    case WD_SARRAYCONST: return "char*";
    default: return "void*";
  }
}

// Null comes back both for a null text and for a failed allocation. Callers that must tell them
// apart look at the source too, as appendCopyOf does.
char* dupText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(vkNNew0(1, static_cast<long long>(n), "char", kEngineModule, __LINE__));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

// ---- entries

VKTableEntry::VKTableEntry(const KivString& n, const char* text)
    : name(n), type(WD_STRCONST), itemKind(0), count(0), position(-1), data(dupText(text)),
      spec(nullptr), capacity(0) {}

VKTableEntry::VKTableEntry(const KivString& n, char* const* cells, int k)
    : name(n), type(WD_SARRAYCONST), itemKind(0), count(0), position(-1), data(nullptr),
      spec(nullptr), capacity(0) {
  // When the buffer can't be had, count stays 0 while the caller asked for k. VKTable's
  // constructor finds the failure by that difference.
  if (!reserve(k)) return;
  // A null cells array, or a null cell in it, gives a null text, not an empty one.
  for (int i = 0; i < k; i++) texts()[i] = cells && cells[i] ? dupText(cells[i]) : nullptr;
  count = k;
}

VKTableEntry::VKTableEntry(const KivString& n, const int* values, int k)
    : name(n), type(WD_IARRAYCONST), itemKind(0), count(0), position(-1), data(nullptr),
      spec(nullptr), capacity(0) {
  if (!reserve(k)) return;
  // Without values the cells keep the zeros that reserve left in the new buffer.
  if (k > 0 && values) std::memcpy(data, values, sizeof(int) * static_cast<size_t>(k));
  count = k;
}

VKTableEntry::VKTableEntry(const KivString& n, const double* values, int k)
    : name(n), type(WD_RARRAYCONST), itemKind(0), count(0), position(-1), data(nullptr),
      spec(nullptr), capacity(0) {
  if (!reserve(k)) return;
  if (k > 0 && values) std::memcpy(data, values, sizeof(double) * static_cast<size_t>(k));
  count = k;
}

VKTableEntry::VKTableEntry(const KivString& n, void* const* cells, int kind, int k)
    : name(n), type(WD_PARRAYCONST), itemKind(kind), count(0), position(-1), data(nullptr),
      spec(nullptr), capacity(0) {
  if (!reserve(k)) return;
  // The items are deep copies made for their kind, so freeColumn can release them without touching
  // the source.
  for (int i = 0; i < k; i++) items()[i] = cells && cells[i] ? pitem_make_copy(kind, cells[i]) : nullptr;
  count = k;
}

// Makes a blank column of k cells: zero integers, null texts or items, and reals marked as having
// no data. A type that isn't one of the four array types leaves the entry without a buffer.
VKTableEntry::VKTableEntry(const KivString& n, int t, int k, int kind, int pos)
    : name(n), type(t), itemKind(kind), count(0), position(pos), data(nullptr), spec(nullptr),
      capacity(0) {
  if (t != WD_IARRAYCONST && t != WD_RARRAYCONST && t != WD_SARRAYCONST && t != WD_PARRAYCONST)
    return;
  if (!reserve(k)) return;
  count = k;
  // A zeroed real would read as the number 0, so every cell starts with the no-data mark. If this
  // buffer fails, spec stays null, and createColumn checks for that.
  if (t == WD_RARRAYCONST && k > 0) {
    spec = static_cast<unsigned char*>(vkNNew0(1, k, "unsigned char", kEngineModule, __LINE__));
    if (spec) std::memset(spec, DBSPEC_ND, static_cast<size_t>(k));
  }
}

VKTableEntry::~VKTableEntry() { freeColumn(); }

size_t VKTableEntry::cellSize() const {
  switch (type) {
    case WD_IARRAYCONST: return sizeof(int);
    case WD_RARRAYCONST: return sizeof(double);
    default: return sizeof(void*);
  }
}

// Room for n cells; new cells zeroed. Grows at least to twice its size so
// row copies cost amortised constant time, to n exactly when more is asked
// at once (a size known in advance wastes no pages).
bool VKTableEntry::reserve(int n) {
  // Capacity alone isn't enough: with n = 0 and no buffer yet, the test on data fails and four
  // cells are allocated, so even a column of no rows gets a buffer.
  if (n <= capacity && data) return true;
  // Worked through: from no buffer, reserve(3) takes 4 cells; then reserve(5) takes 8; then
  // reserve(100) takes exactly 100, since twice 8 is less.
  long long want = capacity > 0 ? 2LL * capacity : 4;
  if (want < n) want = n;
  // Capacity is an int. Doubling 1,500,000,000 cells would give 3,000,000,000, so growth falls
  // back to the n asked for, which fits.
  if (want > 0x7fffffff) want = n;
  // A first buffer comes zeroed from the allocator: pages of cells never
  // written are never touched.
  void* block = data ? vkRenew(data, cellSize(), want, "data", cellTypeName(type), kEngineModule, __LINE__)
                     : vkNNew0(cellSize(), want, cellTypeName(type), kEngineModule, __LINE__);
  if (!block) return false;
  // A renewed block has no defined contents past the old cells. Clearing them makes new texts and
  // items null, so nothing later takes garbage for a pointer. Capacity still holds the old size
  // here.
  if (data)
    std::memset(static_cast<char*>(block) + cellSize() * static_cast<size_t>(capacity), 0,
                cellSize() * static_cast<size_t>(want - capacity));
  if (spec) {
    unsigned char* s = static_cast<unsigned char*>(
        vkRenew(spec, 1, want, "spec", "unsigned char", kEngineModule, __LINE__));
    if (!s) return false;
    std::memset(s + capacity, 0, static_cast<size_t>(want - capacity));
    spec = s;
  }
  data = block;
  // Set last, because the clearing steps above start from the old capacity.
  capacity = static_cast<int>(want);
  return true;
}

// Only ever raises count; a smaller n counts as success and leaves the column alone. Use resize to
// shorten it.
bool VKTableEntry::extend(int n) {
  if (n <= count) return true;
  if (!reserve(n)) return false;
  count = n;
  return true;
}

// Texts and items are owned one by one, so they go before the array that holds them. Pointers and
// counts are reset afterwards, which makes a second call, or the destructor after it, harmless.
void VKTableEntry::freeColumn() {
  if (type == WD_SARRAYCONST || type == WD_PARRAYCONST) {
    for (int i = 0; data && i < count; i++) {
      if (type == WD_SARRAYCONST) std::free(texts()[i]);
      else if (items()[i]) pitem_free(itemKind, items()[i]);
    }
  }
  std::free(data);
  std::free(spec);
  data = nullptr;
  spec = nullptr;
  count = 0;
  capacity = 0;
}

// Shortens a column and never lengthens it: n above count, or below 0, is refused. The buffer and
// capacity stay, so a row taken back can be appended again without allocating.
bool VKTableEntry::resize(int n) {
  if (n > count || n < 0) return false;
  if (type == WD_STRCONST) {
    count = n;
    return true;
  }
  for (int i = n; data && i < count; i++) {
    if (type == WD_SARRAYCONST) {
      // The slot is cleared after the free because it still lies within capacity, and a later
      // extend would bring it back into view.
      std::free(texts()[i]);
      texts()[i] = nullptr;
    } else if (type == WD_PARRAYCONST && items()[i]) {
      pitem_free(itemKind, items()[i]);
      items()[i] = nullptr;
    }
  }
  count = n;
  return true;
}

// Appends a copy of cell i to this column alone; cloneRow calls it on every column to keep them
// equally long. Count rises only at the end, so a failed copy isn't part of the column.
bool VKTableEntry::appendCopyOf(int i) {
  // Room is made before cell i is read, since growing may move the buffer; the accessors below
  // then work on the new one.
  if (i < 0 || i >= count || !reserve(count + 1)) return false;
  switch (type) {
    case WD_IARRAYCONST: ints()[count] = ints()[i]; break;
    case WD_RARRAYCONST:
      reals()[count] = reals()[i];
      if (spec) spec[count] = spec[i];
      break;
    case WD_SARRAYCONST:
      texts()[count] = texts()[i] ? dupText(texts()[i]) : nullptr;
      // A null source is copied as null and is fine; a null copy of a real text means that memory
      // ran out.
      if (texts()[i] && !texts()[count]) return false;
      break;
    case WD_PARRAYCONST:
      items()[count] = items()[i] ? pitem_make_copy(itemKind, items()[i]) : nullptr;
      break;
    default: return false;
  }
  count++;
  return true;
}

// Stores a real with its mark. The index isn't checked, so i must lie within capacity. The marks
// are allocated at the first value that isn't plain, so a column of plain numbers carries none.
bool VKTableEntry::setReal(int i, double value, int q) {
  reals()[i] = value;
  if (q != DBSPEC_PLAIN && !spec) {
    spec = static_cast<unsigned char*>(
        vkNNew0(1, capacity > 0 ? capacity : 1, "unsigned char", kEngineModule, __LINE__));
    if (!spec) return false;
  }
  // Once marks exist, a plain value writes its mark too; otherwise the cell would keep the mark of
  // the value it replaces.
  if (spec) spec[i] = static_cast<unsigned char>(q);
  return true;
}

// ---- opening

VKTable::VKTable(S_VATB* r, bool wrap, bool appendMode, bool keep)
    : record(r), name(r ? KivString(r->name) : KivString()), nRow(r ? r->nRow : 0),
      flags(wrap ? 0u : (appendMode ? 6u : 4u)) {
  // Without wrap the record is just remembered and no entries are made. Wrapping goes on to build
  // an entry for each usable column and header.
  if (!wrap || !r) return;
  for (int i = 0; r->tb && i < r->nCol; i++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(r->tb[i]);
    const char* own = columnName(i);
    // A column without a dotted name, or whose size differs from the row count, gets no entry. The
    // two later loops over the columns repeat these tests exactly, because they pair entries with
    // shell columns by counting.
    if (!own || !a || a->size != nRow) continue;
    // Looks for clashes among the entries made so far. With an empty prefix, a name already taken
    // is replaced by an automatic one.
    KivString n = columnName(KivString(own), KivString(""));
    VKTableEntry* e = nullptr;
    switch (r->tbty[i]) {
      case WD_IARRAYCONST: e = new VKTableEntry(n, static_cast<const S_VAIIAY*>(r->tb[i])->pt, nRow); break;
      case WD_RARRAYCONST: e = new VKTableEntry(n, static_cast<const S_VADBAY*>(r->tb[i])->pt, nRow); break;
      // Texts are taken over, not copied, once every buffer is there: the
      // shell table goes anyway.
      case WD_SARRAYCONST: e = new VKTableEntry(n, WD_SARRAYCONST, nRow, 0, -1); break;
      // Items are copied even when the shell table is about to go; only the texts of columns are
      // moved.
      case WD_PARRAYCONST: {
        const S_VAPTAY* p = static_cast<const S_VAPTAY*>(r->tb[i]);
        e = new VKTableEntry(n, p->pt, p->itemKind, nRow);
        break;
      }
      default: break;
    }
    if (e) columns.push_back(e);
  }
  for (int j = 0; r->tb && j < r->nHeader; j++) {
    // Headers sit in the same arrays, directly after the nCol columns.
    int i = r->nCol + j;
    const char* own = columnName(i);
    if (!own) continue;
    const void* h = r->tb[i];
    const S_VAAY* a = static_cast<const S_VAAY*>(h);
    KivString n = columnName(KivString(own), KivString(""));
    // A header has its own length, unrelated to the row count, and counts as empty when it has no
    // buffer.
    int size = a->pt ? a->size : 0;
    switch (r->tbty[i]) {
      case WD_IARRAYCONST: headers.push_back(new VKTableEntry(n, static_cast<const S_VAIIAY*>(h)->pt, size)); break;
      case WD_RARRAYCONST: headers.push_back(new VKTableEntry(n, static_cast<const S_VADBAY*>(h)->pt, size)); break;
      case WD_SARRAYCONST: headers.push_back(new VKTableEntry(n, static_cast<const S_VASTAY*>(h)->pt, size)); break;
      default: break;
    }
  }
  // Every cell must have arrived before the table goes: a copy that ran
  // out of memory leaves the shell table as it was.
  auto complete = [](const VKTableEntry* e, const S_VAAY* a, bool copied) {
    // An entry whose buffer failed has count 0, so a column of 5 cells shows up as 0 against 5. A
    // column with rows but no buffer in the shell fails here too.
    if (e->count != (a && a->pt ? a->size : 0)) return false;
    if (e->count > 0 && !e->data) return false;
    // Checked for headers only: the texts of columns haven't been moved or copied yet, so their
    // null cells prove nothing.
    for (int k = 0; copied && e->type == WD_SARRAYCONST && k < e->count; k++)
      if (!e->texts()[k] && static_cast<const S_VASTAY*>(static_cast<const void*>(a))->pt[k]) return false;
    for (int k = 0; e->type == WD_PARRAYCONST && k < e->count; k++)
      if (!e->items()[k] && static_cast<const S_VAPTAY*>(static_cast<const void*>(a))->pt[k]) return false;
    return true;
  };
  // Counts the entries in step with the shell columns. If the second of three columns was skipped
  // above, the third must meet entry 1, which is why the skip tests have to agree.
  size_t c = 0;
  for (int i = 0; r->tb && i < r->nCol && !incomplete; i++) {
    const S_VAAY* a = static_cast<const S_VAAY*>(r->tb[i]);
    int type = r->tbty[i];
    if (!columnName(i) || !a || a->size != nRow) continue;
    if (type != WD_IARRAYCONST && type != WD_RARRAYCONST && type != WD_SARRAYCONST && type != WD_PARRAYCONST)
      continue;
    if (c >= columns.size() || !complete(columns[c], a, false)) incomplete = true;
    c++;
  }
  // Headers are copied; the texts of the columns move.
  size_t h = 0;
  for (int j = 0; r->tb && j < r->nHeader && !incomplete; j++) {
    int i = r->nCol + j;
    int type = r->tbty[i];
    if (!columnName(i) || (type != WD_IARRAYCONST && type != WD_RARRAYCONST && type != WD_SARRAYCONST))
      continue;
    if (h >= headers.size() || !complete(headers[h], static_cast<const S_VAAY*>(r->tb[i]), true)) incomplete = true;
    h++;
  }
  // Returning here leaves the record set and the shell table whole. The column entries hold no
  // texts yet, so deleting them can't free any of the table's.
  if (incomplete) return;
  int index = -1;
  bool named = fnimna(name.c_str(), &index) == WD_TABLE;
  // Texts may be moved only out of the very record that is deleted below. One that is kept, or
  // that isn't the stored table of this name, has its texts copied instead.
  bool goes = !keep && named && &sh->vatb[index] == r;
  c = 0;
  for (int i = 0; r->tb && i < r->nCol; i++) {
    S_VAAY* a = static_cast<S_VAAY*>(r->tb[i]);
    int type = r->tbty[i];
    if (!columnName(i) || !a || a->size != nRow) continue;
    if (type != WD_IARRAYCONST && type != WD_RARRAYCONST && type != WD_SARRAYCONST && type != WD_PARRAYCONST)
      continue;
    VKTableEntry* e = columns[c++];
    if (type != WD_SARRAYCONST || !a->pt || nRow <= 0) continue;
    char** from = static_cast<S_VASTAY*>(static_cast<void*>(a))->pt;
    if (goes) {
      std::memcpy(e->data, from, sizeof(char*) * static_cast<size_t>(nRow));
      // Clearing the source pointers leaves each text with one owner, the entry, before the table
      // is deleted.
      std::memset(from, 0, sizeof(char*) * static_cast<size_t>(nRow));
      continue;
    }
    // A record that stays (outside the store, or kept): its texts are
    // copied.
    for (int k = 0; k < nRow; k++) {
      e->texts()[k] = dupText(from[k]);
      if (from[k] && !e->texts()[k]) incomplete = true;
    }
    if (incomplete) return;
  }
  // The record is forgotten before the table may go, so nothing reads it afterwards. From here on
  // columnName(i) gives null and columnIndex gives -1.
  record = nullptr;
  // With keep, as splitColumn passes it, the shell table stands until the caller replaces it.
  if (named && !keep) dtTable(index, 1);
}

VKTable::VKTable(int rows) : record(nullptr), nRow(rows), flags(0) {}

VKTable::~VKTable() {
  for (VKTableEntry* e : headers) delete e;
  for (VKTableEntry* e : columns) delete e;
}

// ---- names

bool VKTable::setName(const KivString& text) {
  if (!acceptName(text)) return false;
  int index = -1;
  if (fnimna(name.c_str(), &index) == WD_TABLE) {
    flags |= 4;
    if (!(flags & 2)) dtTable(index, 1);
  }
  return true;
}

// Checks a name without deleting anything, so a caller can refuse it before doing work. An
// existing table doesn't count as busy; setName or takePlace deals with it.
bool VKTable::acceptName(const KivString& text) {
  const char* given = text.c_str() ? text.c_str() : "";
  if (std::strlen(given) > static_cast<size_t>(kNameRoom)) {
    wrer("[3813] table name '%s' is too long\n", given);
    return false;
  }
  const char* legal = legalName(given);
  // The member is overwritten before the comparison, so after a refusal here it holds the
  // legalised form, not the former name. A name that is too long returns earlier and changes
  // nothing.
  name = KivString(legal ? legal : "");
  if (std::strcmp(name.c_str() ? name.c_str() : "", given) != 0) {
    wrer("[3860] invalid table name '%s'\n", given);
    return false;
  }
  switch (fnimna(name.c_str(), nullptr)) {
    case WD_TABLE:
    case WD_UNKNOWN: return true;
    default:
      wrer("[3812] table name '%s' is busy\n", name.c_str());
      return false;
  }
}

KivString VKTable::autoColumnName(int start, bool unique) const {
  int n = start < 0 ? 0 : start;
  // Standard names are tried upwards from n until one is free among the columns. Without unique,
  // the first is returned even if it is taken.
  KivString s = KivString::stdColumnName(n);
  while (unique && name2index(s) >= 0) s = KivString::stdColumnName(++n);
  return s;
}

// Compares exactly, letter case included, and searches the columns only, not the headers. A null
// name matches nothing but another null name.
int VKTable::name2index(const KivString& text) const {
  for (size_t i = 0; i < columns.size(); i++) {
    const KivString& n = columns[i]->name;
    if (n.isNull() || text.isNull()) {
      if (n.isNull() && text.isNull()) return static_cast<int>(i);
      continue;
    }
    if (std::strcmp(n.c_str(), text.c_str()) == 0) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// Clamps n to the length at both ends, so the callers' length sums may come out negative and still
// give an empty string.
KivString prefixOf(const KivString& s, int n) {
  int len = s.length();
  if (n > len) n = len;
  if (n < 0) n = 0;
  return KivString(s.c_str() ? s.c_str() : "", n);
}

}  // namespace

// Gives a column name that no column has yet, trying in turn the legal form of the request, a
// prefixed form, and an automatic name. It adds no column, so two calls in a row can return the
// same name.
KivString VKTable::columnName(const KivString& requested, const KivString& prefix) const {
  int L = name.isNull() ? 0 : name.length();
  KivString asked = requested.isNull() ? KivString("") : requested;
  auto warn = [&](const char* format, const KivString& chosen) {
    if (!settingOn("l_warn")) return;
    KivString a = name.isNull() ? KivString("") : name;
    KivString b = a;
    a += ".";
    a += asked;
    b += ".";
    b += chosen;
    wrwarn(format, a.c_str(), b.c_str());
  };
  // The limit covers table name, dot and column name together. With a table name of 100
  // characters, a request of 25 makes 126 and passes; one of 26 gets an automatic name.
  if (L + 1 + asked.length() > kNameRoom) {
    KivString c = autoColumnName(0, true);
    warn(" Warning [3815] name_ '%s' is too long. Will use \"%s\" instead.\n", c);
    return c;
  }
  const char* l = legalNameEx(asked.c_str(), L, nullptr);
  KivString legal(l ? l : "");
  if (name2index(legal) < 0) return legal;
  const char* used = " Warning [3815] name_ '%s' was already used. Will use \"%s\" instead.\n";
  if (prefix.isNull() || prefix.isEmpty()) {
    KivString c = autoColumnName(0, true);
    warn(used, c);
    return c;
  }
  // The two cuts share what the table name leaves. For L = 20 they are 52 and 52, so 52 + 1 + 52 =
  // 105, and with the table name and its dot exactly 126.
  KivString w = prefixOf(prefix, (125 - L) / 2);
  w += "_";
  w += prefixOf(legal, (126 - L) / 2 - 1);
  if (name2index(w) < 0) return w;
  KivString c = autoColumnName(0, true);
  KivString v = c;
  // The automatic name comes first and the legal name fills the rest: at most 125 - L characters,
  // again 126 with table name and dot. If that is taken as well, the automatic name alone is used,
  // which is known to be free.
  v += prefixOf(legal, 125 - L - c.length());
  KivString chosen = name2index(v) < 0 ? v : c;
  warn(used, chosen);
  return chosen;
}

// The result points into the shell record's full name, so it is good only while that record
// stands. A name without a dot gives null, and the wrapping constructor then skips the column.
const char* VKTable::columnName(int i) const {
  if (!record || !record->tb || i < 0 || i >= record->nCol + record->nHeader) return nullptr;
  switch (record->tbty[i]) {
    case WD_IARRAYCONST: case WD_RARRAYCONST: case WD_SARRAYCONST: case WD_PARRAYCONST: {
      const char* dot = std::strchr(static_cast<const S_VAANY*>(record->tb[i])->name, '.');
      return dot ? dot + 1 : nullptr;
    }
    default: return nullptr;
  }
}

// Expects the full name with the table part, as the record stores it, not the part after the dot.
int VKTable::columnIndex(const char* fullName) const {
  if (!record || !fullName) return -1;
  for (int i = 0; record->tb && i < record->nCol; i++) {
    switch (record->tbty[i]) {
      case WD_IARRAYCONST: case WD_RARRAYCONST: case WD_SARRAYCONST: case WD_PARRAYCONST: break;
      default:
        wrer("[3850] vek-absurd in %s:%d\n", kEngineModule, __LINE__);
        return 0;
    }
    if (std::strcmp(static_cast<const S_VAANY*>(record->tb[i])->name, fullName) == 0) return i;
  }
  return -1;
}

bool VKTable::exists(const char* text) { return text && fnimna(text, nullptr) == WD_TABLE; }

// Adds a blank column with a cell for each current row. The name is taken as given, so a caller
// that needs it unique gets it from columnName first.
bool VKTable::createColumn(const KivString& text, int type, int kind, int position) {
  if (type != WD_IARRAYCONST && type != WD_RARRAYCONST && type != WD_SARRAYCONST &&
      type != WD_PARRAYCONST)
    return false;
  VKTableEntry* e = new VKTableEntry(text, type, nRow, kind, position);
  // With no rows the missing buffers don't matter. Otherwise a real column needs its marks too, or
  // its blank cells would read as zeros.
  if (nRow > 0 && (!e->data || (type == WD_RARRAYCONST && !e->spec))) {
    delete e;
    return false;
  }
  columns.push_back(e);
  return true;
}

// Copies row i to the end of every column and returns the new row's index: with 10 rows,
// cloneRow(2) returns 10. It relies on all columns having the same number of cells. On failure it
// returns -1 with the row count restored.
int VKTable::cloneRow(int i) {
  nRow++;
  if (columns.empty()) return 0;
  for (size_t c = 0; c < columns.size(); c++) {
    if (columns[c]->appendCopyOf(i)) continue;
    // The columns that grew give their new cell back: every column keeps
    // the same number of cells.
    for (size_t k = 0; k < c; k++) columns[k]->resize(columns[k]->count - 1);
    nRow--;
    return -1;
  }
  return nRow - 1;
}

// ---- numbers in string columns

namespace {

// Undecided means that no cell with text was met. Integer may still turn into real; real stays
// until a text that isn't a number makes the column a string one.
enum { kUndecided, kInteger, kReal, kString };

bool wholeInteger(const char* s) {
  char* end = nullptr;
  // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would turn a
  // good number away.
  errno = 0;
  long v = std::strtol(s, &end, 10);
  // A cell is 32 bits: a number beyond them is read as a real.
  return end != s && *end == '\0' && errno != ERANGE && v >= INT32_MIN && v <= INT32_MAX;
}

// Accepts whatever strtod reads to the end, so "1e5", "inf" and "nan" count as reals, while "1.5x"
// and a text without digits such as "-" don't.
bool wholeReal(const char* s) {
  char* end = nullptr;
  std::strtod(s, &end);
  return end != s && *end == '\0';
}

// Finds the narrowest type that fits every text. The cells "1", "2.5", "3" go integer, real, real;
// "1", "", "x" end as string at the last one.
int scanColumn(VKTableEntry* e, int n, int strictEmpty) {
  int state = kUndecided;
  for (int i = 0; i < n; i++) {
    char* s = e->texts()[i];
    if (!s) continue;
    if (*s) stzctl(s);
    // Tested again after stzctl, which was given the cell's own buffer. Null cells were skipped
    // above, so strictEmpty concerns empty texts only.
    if (!*s) {
      if (strictEmpty) return kString;
      continue;
    }
    if (state != kReal && wholeInteger(s)) state = kInteger;
    else if (wholeReal(s)) state = kReal;
    else return kString;
  }
  return state;
}

}  // namespace

// Turns string columns into numeric ones in place, each judged by itself. A column with no text in
// any cell stays a string column, since nothing in it says that it is numeric.
void VKTable::convertColumns(int strictEmpty) {
  int S = 0;
  for (VKTableEntry* e : columns)
    if (e->type == WD_SARRAYCONST) S++;
  bool info = S > 0 && settingOn("l_info");
  if (info) cdots(" Info> Converting columns with merged numerical cells to sarrays", S);
  for (VKTableEntry* e : columns) {
    if (e->type != WD_SARRAYCONST) continue;
    if (info) cdots(".", 1);
    int n = nRow < e->count ? nRow : e->count;
    int state = scanColumn(e, n, strictEmpty);
    if (state != kInteger && state != kReal) continue;
    char** texts = e->texts();
    if (state == kInteger) {
      // The new array has room for capacity cells, not just count, so the entry's capacity stays
      // true and later row copies can use the spare room.
      int* cells = static_cast<int*>(vkNNew0(sizeof(int), e->capacity > 0 ? e->capacity : 1, "int",
                                            kEngineModule, __LINE__));
      // The texts haven't been touched yet, so this column stays a valid string column; those
      // converted earlier keep their new type.
      if (!cells) return;
      // Integer cells carry no marks, so a null or empty text becomes 0: "7", "" and null give 7,
      // 0, 0. In a real column they get the no-data mark instead.
      for (int i = 0; i < e->count; i++) cells[i] = texts[i] ? static_cast<int>(std::strtol(texts[i], nullptr, 10)) : 0;
      for (int i = 0; i < e->count; i++) std::free(texts[i]);
      std::free(texts);
      e->data = cells;
      e->type = WD_IARRAYCONST;
    } else {
      double* cells = static_cast<double*>(vkNNew0(sizeof(double), e->capacity > 0 ? e->capacity : 1,
                                                  "double", kEngineModule, __LINE__));
      if (!cells) return;
      // Data and type change before the loop because setReal writes through the entry. The old
      // array remains reachable through texts until it is freed below.
      e->data = cells;
      e->type = WD_RARRAYCONST;
      for (int i = 0; i < e->count; i++) {
        E_DBSPEC q = DBSPEC_ND;
        double v = 0;
        if (texts[i] && *texts[i]) v = atodspec(texts[i], &q, false);
        e->setReal(i, v, q);
      }
      for (int i = 0; i < e->count; i++) std::free(texts[i]);
      std::free(texts);
    }
  }
  if (info) done("done\n");
}

// ---- comparisons

int VKTableCompareColunmType = WD_UNKNOWN;
int VKTableCompareColunmType2 = WD_UNKNOWN;
// Points to the shell array record, not to its cells. The comparison functions read the column
// from here because their callbacks have no argument for it, so it must be set together with the
// type and left alone while a sort or search runs.
const void* VKTableCompareColunmPtr = nullptr;
// Optional rank of each row, used to decide ties in VKTableCompareIdx; null leaves ties as equal.
const int* VKTableCompareColunmOrder = nullptr;
// Optional. When it is set, PT_MOL items are ordered by the texts it returns. compareItems still
// reads the first text after asking for the second, so the function mustn't reuse one buffer for
// both.
const char* (*VKTableCompareSmilesFunc)(const void* item) = nullptr;

namespace {

// Reals ascending with NaN after every number (two NaNs tie): a total
// order, so sorts and searches stay defined.
inline int compareReals(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Makes a null text equal to an empty one in every comparison that uses it.
inline const char* textOr(const char* s) { return s ? s : ""; }

int compareItems(const void* a, const void* b, int kind) {
  if (kind == PT_MOL && VKTableCompareSmilesFunc) {
    const char* x = a ? VKTableCompareSmilesFunc(a) : "";
    const char* y = b ? VKTableCompareSmilesFunc(b) : "";
    return std::strcmp(textOr(x), textOr(y));
  }
  return pitem_compare(kind, a, b);
}

}  // namespace

// Both arguments point to row numbers, and the values come from the shared column. The row numbers
// aren't checked against its size.
int VKTableCompareIdx(const void* pa, const void* pb) {
  int a = *static_cast<const int*>(pa), b = *static_cast<const int*>(pb);
  int r = 0;
  switch (VKTableCompareColunmType) {
    case WD_IARRAYCONST: {
      const int* c = static_cast<const S_VAIIAY*>(VKTableCompareColunmPtr)->pt;
      r = c[a] < c[b] ? -1 : (c[a] > c[b] ? 1 : 0);
      break;
    }
    case WD_RARRAYCONST: {
      const double* c = static_cast<const S_VADBAY*>(VKTableCompareColunmPtr)->pt;
      r = compareReals(c[a], c[b]);
      break;
    }
    case WD_SARRAYCONST: {
      char* const* c = static_cast<const S_VASTAY*>(VKTableCompareColunmPtr)->pt;
      r = std::strcmp(textOr(c[a]), textOr(c[b]));
      break;
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(VKTableCompareColunmPtr);
      r = compareItems(p->pt[a], p->pt[b], p->itemKind);
      break;
    }
    default:
      wrer("[3855] vek-absurd in %s:%d\n", kEngineModule, __LINE__);
      return 0;
  }
  if (r == 0 && VKTableCompareColunmOrder)
    r = VKTableCompareColunmOrder[a] - VKTableCompareColunmOrder[b];
  // strcmp may return any size of number, so the result is reduced to its sign.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares a key value with the cell of a row. Integer and real keys are pointers to the value; a
// string key is the text itself, and an item key the item itself. The order must match
// VKTableCompareIdx, or searches over rows sorted by it go astray.
int VKTableSortCompare(const void* key, const void* pc) {
  int c = *static_cast<const int*>(pc);
  switch (VKTableCompareColunmType) {
    case WD_IARRAYCONST: {
      int k = *static_cast<const int*>(key);
      int v = static_cast<const S_VAIIAY*>(VKTableCompareColunmPtr)->pt[c];
      return k == v ? 0 : (k < v ? -1 : 1);
    }
    case WD_RARRAYCONST: {
      double k = *static_cast<const double*>(key);
      double v = static_cast<const S_VADBAY*>(VKTableCompareColunmPtr)->pt[c];
      // A NaN key equals nothing but still has its place after the numbers.
      if (std::isnan(k)) return 1;
      return compareReals(k, v);
    }
    case WD_SARRAYCONST:
      return std::strcmp(textOr(static_cast<const char*>(key)),
                         textOr(static_cast<const S_VASTAY*>(VKTableCompareColunmPtr)->pt[c]));
    case WD_PARRAYCONST: {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(VKTableCompareColunmPtr);
      return compareItems(key, p->pt[c], p->itemKind);
    }
    default:
      wrer("[3856] vek-absurd in %s:%d\n", kEngineModule, __LINE__);
      return 0;
  }
}

namespace {

// Tables below this many rows sort their keys by comparison: the radix
// sort's counters would cost more than the sort.
const int kRadixRows = 1024;
const int kDigitBits = 11;
const int kDigits = 1 << kDigitBits;

// Integer keys as unsigned numbers of the same order.
inline uint32_t intKey(int v) { return static_cast<uint32_t>(v) ^ 0x80000000u; }

// Real keys as unsigned numbers in the order of compareReals: -0 as +0
// and every NaN as one value above +INF, so ties stay ties.
const uint64_t kNaNKey = ~0ull;
inline uint64_t realKey(double v) {
  if (std::isnan(v)) return kNaNKey;
  // True for -0 as well, so its sign is dropped. Otherwise -0 would get the key 0x7FFF... and +0
  // the key 0x8000..., and they would no longer tie.
  if (v == 0) v = 0;
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Negative numbers grow in bits as they fall in value, so all their bits are flipped; the others
  // just get the top bit. The keys of -2, -1 and 1 begin 0x3FFF, 0x400F and 0xBFF0, in ascending
  // order.
  return bits >> 63 ? ~bits : bits | (1ull << 63);
}

// The n keys keyOf(0..n-1) in ascending order into keys, their rows into
// rows, ties by row: a least-significant-digit radix sort (a stable
// counting sort per digit) that skips the digits every key shares and
// reads its first pass from the column itself, so that a key of a few
// distinct values costs one pass and no more memory than its result;
// small inputs by comparison.
template <class K, class KeyOf>
void sortKeys(size_t n, KeyOf keyOf, std::vector<K>* keys, std::vector<int>* rows) {
  keys->resize(n);
  rows->resize(n);
  if (n < static_cast<size_t>(kRadixRows)) {
    std::vector<std::pair<K, int>> keyed(n);
    for (size_t i = 0; i < n; i++) keyed[i] = {keyOf(i), static_cast<int>(i)};
    // Pairs compare by key and then by row, which settles ties by row although std::sort isn't
    // stable.
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < n; i++) {
      (*keys)[i] = keyed[i].first;
      (*rows)[i] = keyed[i].second;
    }
    return;
  }
  // Rounded up: 32-bit keys take (32 + 10) / 11 = 3 passes, 64-bit keys (64 + 10) / 11 = 6.
  const int passes = (static_cast<int>(sizeof(K)) * 8 + kDigitBits - 1) / kDigitBits;
  auto digit = [](K k, int d) { return static_cast<size_t>((k >> (d * kDigitBits)) & (kDigits - 1)); };
  // All digits are counted in one reading. The counts hold for every pass, since moving keys
  // around doesn't change how often a digit occurs.
  std::vector<size_t> count(static_cast<size_t>(passes) * kDigits, 0);
  for (size_t i = 0; i < n; i++) {
    K k = keyOf(i);
    for (int d = 0; d < passes; d++) count[static_cast<size_t>(d) * kDigits + digit(k, d)]++;
  }
  K k0 = keyOf(0);
  bool first = true;  // no pass yet: the keys are still the column's
  std::vector<K> keys2;
  std::vector<int> rows2;
  for (int d = 0; d < passes; d++) {
    size_t* c = &count[static_cast<size_t>(d) * kDigits];
    // If the first key's digit occurs n times, the pass would move nothing. Integers between 0 and
    // 2000 differ only in their lowest 11 bits, so two of the three passes are skipped.
    if (c[digit(k0, d)] == n) continue;  // one digit for all
    // Turns counts into the first position of each digit: 3, 0, 2 becomes 0, 3, 3.
    size_t start = 0;
    for (int b = 0; b < kDigits; b++) {
      size_t m = c[b];
      c[b] = start;
      start += m;
    }
    if (first) {
      for (size_t i = 0; i < n; i++) {
        K k = keyOf(i);
        // Keys are placed in reading order, so equal digits keep the order of the earlier passes.
        // The whole sort, and the rule of ties by row, depend on that.
        size_t to = c[digit(k, d)]++;
        (*keys)[to] = k;
        (*rows)[to] = static_cast<int>(i);
      }
      first = false;
      continue;
    }
    if (keys2.empty()) {
      keys2.resize(n);
      rows2.resize(n);
    }
    const K* k = keys->data();
    const int* r = rows->data();
    for (size_t i = 0; i < n; i++) {
      size_t to = c[digit(k[i], d)]++;
      keys2[to] = k[i];
      rows2[to] = r[i];
    }
    // After each pass the result is back in keys and rows, and the former arrays serve as scratch
    // for the next one.
    keys->swap(keys2);
    rows->swap(rows2);
  }
  if (first)  // every key equal
    for (size_t i = 0; i < n; i++) {
      (*keys)[i] = keyOf(i);
      (*rows)[i] = static_cast<int>(i);
    }
}

}  // namespace

// Sorts the row numbers of a shell column. Integer and real columns also keep their sorted keys;
// other types go back to the cells, so the array must outlive this object.
VKTableKeyOrder::VKTableKeyOrder(const void* a, int t, int n)
    : array(a), type(t) {
  // The shared comparison state is set for the sort of strings and items below. The order is
  // cleared because ties are decided by row number there.
  VKTableCompareColunmType = type;
  VKTableCompareColunmPtr = array;
  VKTableCompareColunmOrder = nullptr;
  size_t m = static_cast<size_t>(n > 0 ? n : 0);
  if (type == WD_IARRAYCONST) {
    const int* c = static_cast<const S_VAIIAY*>(array)->pt;
    sortKeys(m, [c](size_t i) { return intKey(c[i]); }, &keys32, &rows);
    return;
  }
  if (type == WD_RARRAYCONST) {
    const double* c = static_cast<const S_VADBAY*>(array)->pt;
    sortKeys(m, [c](size_t i) { return realKey(c[i]); }, &keys64, &rows);
    return;
  }
  rows.resize(m);
  for (size_t i = 0; i < m; i++) rows[i] = static_cast<int>(i);
  std::sort(rows.begin(), rows.end(), [](int x, int y) {
    int r = VKTableCompareIdx(&x, &y);
    // Breaking ties by row gives the same order of equal cells as sortKeys does for numbers.
    return r != 0 ? r < 0 : x < y;
  });
}

// Positions p and p + 1 in the sorted order must both exist, so p may be at most the number of
// rows less 2.
bool VKTableKeyOrder::sameAsNext(int p) const {
  size_t i = static_cast<size_t>(p);
  switch (type) {
    case WD_IARRAYCONST: return keys32[i] == keys32[i + 1];
    // NaNs share one key and stand together, but are never reported as equal, in line with search.
    case WD_RARRAYCONST: return keys64[i] == keys64[i + 1] && keys64[i] != kNaNKey;
    case WD_SARRAYCONST: {
      char* const* c = static_cast<const S_VASTAY*>(array)->pt;
      return std::strcmp(textOr(c[rows[i]]), textOr(c[rows[i + 1]])) == 0;
    }
    case WD_PARRAYCONST: {
      const S_VAPTAY* a = static_cast<const S_VAPTAY*>(array);
      return pitem_compare(a->itemKind, a->pt[rows[i]], a->pt[rows[i + 1]]) == 0;
    }
    default: return false;
  }
}

namespace {

// The bsearch probe over sorted keys: the row of the first probe equal to
// k, or -1.
template <class K>
int probe(const std::vector<K>& keys, const std::vector<int>& rows, K k) {
  // Among equal keys the first one hit wins, not the lowest row: for keys 5, 5, 5 with rows 0, 1,
  // 2 the middle is 1, so row 1 is returned. The middle is computed as in vkTableSearch, so both
  // choose the same row.
  int lower = 0, upper = static_cast<int>(keys.size());
  while (lower < upper) {
    int at = (lower + upper) / 2;
    K v = keys[static_cast<size_t>(at)];
    if (k < v) upper = at;
    else if (k > v) lower = at + 1;
    else return rows[static_cast<size_t>(at)];
  }
  return -1;
}

}  // namespace

int VKTableKeyOrder::search(const void* key) const {
  if (type == WD_IARRAYCONST) return probe(keys32, rows, intKey(*static_cast<const int*>(key)));
  if (type == WD_RARRAYCONST) {
    double k = *static_cast<const double*>(key);
    return std::isnan(k) ? -1 : probe(keys64, rows, realKey(k));  // a NaN equals nothing
  }
  // Another sort or search may have changed the shared state since the constructor ran, so it is
  // set again before the comparison function needs it.
  VKTableCompareColunmType = type;
  VKTableCompareColunmPtr = array;
  return vkTableSearch(key, rows.data(), static_cast<int>(rows.size()));
}

// Looks up every key of another order at once. Element i of the result belongs to row i of that
// other column and holds a row of this one, or -1. It works when both are integer or both real
// columns; otherwise the result is empty.
std::vector<int> VKTableKeyOrder::searchAll(const VKTableKeyOrder& keys) const {
  std::vector<int> found(keys.rows.size(), -1);
  bool ints = type == WD_IARRAYCONST && keys.type == type, reals = type == WD_RARRAYCONST && keys.type == type;
  int last = -1;
  for (size_t p = 0; p < keys.rows.size(); p++) {
    // Equal keys stand together and find the same row.
    if (ints) {
      if (p == 0 || keys.keys32[p] != keys.keys32[p - 1]) last = probe(keys32, rows, keys.keys32[p]);
    } else if (reals) {
      uint64_t k = keys.keys64[p];
      if (p == 0 || k != keys.keys64[p - 1]) last = k == kNaNKey ? -1 : probe(keys64, rows, k);
    } else {
      return std::vector<int>();
    }
    // p is a place in the sorted order; rows[p] leads back to the row the key came from.
    found[static_cast<size_t>(keys.rows[p])] = last;
  }
  return found;
}

// Binary search through order, which must list rows ascending by the column set in the shared
// comparison state. Returns the row found, not its place in order, or -1. A NaN key compares above
// every cell and so ends at -1.
int vkTableSearch(const void* key, const int* order, int n) {
  int lower = 0, upper = n;
  while (lower < upper) {
    int probe = (lower + upper) / 2;
    int r = VKTableSortCompare(key, &order[probe]);
    if (r < 0) upper = probe;
    else if (r > 0) lower = probe + 1;
    else return order[probe];
  }
  return -1;
}

// splitColumn asks this of every column before wrapping the table, because the wrapping
// constructor passes over columns whose size doesn't match without a message. Bad arguments give 0
// silently; a column without its cells is reported.
int checkTableColumnCells(const S_VATB* table, int column) {
  if (!table || column < 0 || column >= table->nCol || !table->tb) return 0;
  const S_VAAY* a = static_cast<const S_VAAY*>(table->tb[column]);
  // A table of no rows needs no buffer, so a null pt is accepted there.
  if (a && (a->size == table->nRow && (a->pt || table->nRow == 0))) return 1;
  wrer("[3857] column '%s' holds no cells of its table", a ? a->name : "");
  return 0;
}

const char* ownColumnName(const S_VATB* t, int col) {
  const char* full = static_cast<const S_VAANY*>(t->tb[col])->name;
  const char* dot = std::strchr(full, '.');
  // Falls back to the full name when there is no dot, where VKTable::columnName gives null.
  return dot ? dot + 1 : full;
}
