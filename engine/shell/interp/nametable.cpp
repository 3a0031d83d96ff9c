// The shell's name table. Entries are sorted by strcmp of their names,
// equal names by level with the innermost first; buckets[c] is the first
// entry whose first byte is at least c, so the names that begin with c are
// [buckets[c], buckets[c+1]) and every lookup is a binary search in there.
#include "engine/shell/interp/nametable.h"

#include <algorithm>  // for std::is_sorted, std::sort, std::stable_sort
#include <cerrno>     // for errno, ERANGE
#include <climits>    // for INT_MAX, LONG_MAX, LONG_MIN
#include <cstddef>    // for offsetof
#include <cstdint>    // for uint64_t
#include <cstdlib>    // for free, strtol, strtod
#include <cstring>    // for memmove, memcpy, strcmp, strncmp, strlen
#include <new>        // for std::nothrow

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vardelete.h"  // dtAll for the temporaries of a level
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "engine/util/strhelp.h"

// The level of a record is the byte after its 127-byte name.
static_assert(offsetof(S_VAANY, level) == VA_NAME_SIZE, "level after name");
static_assert(offsetof(S_MACRO, level) == VA_NAME_SIZE, "level after name");

namespace {

const char* const kNameTableModule = "../vkfnwd";  // module named in growth messages
const int kFirstCapacity = 256;           // entries of a first allocation

// ---- stores by word type

struct StoreRef {
  char* base;         // first record, null when the store is missing
  size_t recordSize;
  int* count;         // records in use
  int* nSys;          // system records at the front, null for macros
  int capacity;
};

template <class T>
StoreRef store(T* base, int* count, int* nSys, int capacity) {
  return {reinterpret_cast<char*>(base), sizeof(T), count, nSys, capacity};
}

// The store of a variable kind (constant or variable code 6-41) or of the
// macros (4); a null base for any other type.
StoreRef storeOf(int type) {
  S_VKSHELL_& s = *sh;
  if (type == WD_MACRO) return store(s.macros, &s.nMacros, nullptr, s.MnMacros);
  if (type < WD_INTCONST || type > WD_PARRAY) return {};
  switch (type | 1) {
    case WD_INTEGER: return store(s.vaii, &s.nIntegers, &s.nSysIntegers, VK_SCALAR_STORE);
    case WD_REAL: return store(s.vadb, &s.nReals, &s.nSysReals, VK_SCALAR_STORE);
    case WD_STRING: return store(s.vast, &s.nStrings, &s.nSysStrings, VK_SCALAR_STORE);
    case WD_IARRAY: return store(s.vaiiay, &s.nIarrays, &s.nSysIarrays, s.MnArrays);
    case WD_RARRAY: return store(s.vadbay, &s.nRarrays, &s.nSysRarrays, s.MnArrays);
    case WD_SARRAY: return store(s.vastay, &s.nSarrays, &s.nSysSarrays, s.MnArrays);
    case WD_LOGICAL: return store(s.valo, &s.nLogicals, &s.nSysLogicals, VK_SCALAR_STORE);
    case WD_MATRIX: return store(s.vamt, &s.nMatrices, &s.nSysMatrices, VK_SCALAR_STORE);
    case WD_SEQUENCE: return store(s.vase, &s.nSequences, &s.nSysSequences, s.MnSequences);
    case WD_ALIGNMENT: return store(s.vaal, &s.nAlignments, &s.nSysAlignments, s.MnAlignments);
    case WD_PROFILE: return store(s.vapf, &s.nProfiles, &s.nSysProfiles, s.MnProfiles);
    case WD_MAP: return store(s.vamp, &s.nMaps, &s.nSysMaps, s.MnMaps);
    case WD_GROB: return store(s.vagrob, &s.nGrobs, &s.nSysGrobs, s.MnGrobs);
    case WD_TABLE: return store(s.vatb, &s.nTables, &s.nSysTables, s.MnTables);
    case WD_PREFERENCE: return store(s.vapref, &s.nPreferences, &s.nSysPreferences, VK_SCALAR_STORE);
    case WD_ASELECTION: return store(s.vaslat, &s.nAtomSelections, &s.nSysAtomSelections, VK_SELECTION_STORE);
    case WD_VSELECTION: return store(s.vaslva, &s.nVarSelections, &s.nSysVarSelections, VK_SELECTION_STORE);
    case WD_PARRAY: return store(s.vaptay, &s.nParrays, &s.nSysParrays, VK_SCALAR_STORE);
  }
  return {};
}

// Entries of these types point at a record with a level byte; the others
// at a vocabulary text.
bool hasRecord(int type) {
  return type == WD_MACRO ||
         (type >= WD_INTEGER && type <= WD_PARRAY && (type & 1));
}

int levelOf(const S_VKSHOB& e) {
  return hasRecord(e.type) ? static_cast<signed char>(e.name[VA_NAME_SIZE]) : 0;
}

void setLevel(const S_VKSHOB& e, int level) {
  if (hasRecord(e.type)) e.name[VA_NAME_SIZE] = static_cast<char>(level);
}

bool logicalOn(const char* name) {
  int type = WD_UNKNOWN;
  const S_VALO* lo = static_cast<const S_VALO*>(fnimnaValue(name, &type));
  return lo && type == WD_LOGICAL && lo->value;
}

// ---- runs and searches

int clampPos(int p) { return p < 0 ? 0 : (p > sh->nNames ? sh->nNames : p); }

unsigned char firstByte(const char* name) {
  return static_cast<unsigned char>(name[0]);
}

// The run of entries whose names begin with the byte c.
void runOf(unsigned char c, int* lo, int* hi) {
  *lo = clampPos(sh->buckets[c]);
  *hi = c == 255 ? sh->nNames : clampPos(sh->buckets[c + 1]);
  if (*hi < *lo) *hi = *lo;
}

// First position in the run of name's first byte whose name is not below
// name; *found tells whether it is equal.
int lowerBound(const char* name, bool* found) {
  int lo, hi;
  runOf(firstByte(name), &lo, &hi);
  int end = hi;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (strcmp(sh->vkshob[mid].name, name) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  *found = lo < end && strcmp(sh->vkshob[lo].name, name) == 0;
  return lo;
}

// Position of the entry whose name is the record field `name` itself.
int positionOfRecord(const char* name) {
  bool found;
  int p = lowerBound(name, &found);
  for (; found && p < sh->nNames && strcmp(sh->vkshob[p].name, name) == 0; p++)
    if (sh->vkshob[p].name == name) return p;
  return -1;
}

// A name of at most VA_NAME_MAX characters, cut there, in buf.
const char* cutName(const char* name, size_t length, char* buf) {
  if (length > VA_NAME_MAX) length = VA_NAME_MAX;
  memcpy(buf, name, length);
  buf[length] = 0;
  return buf;
}

// ---- raw insertion and removal with the bucket bookkeeping

void insertAt(int position, const S_VKSHOB& e) {
  S_VKSHOB* t = sh->vkshob;
  memmove(t + position + 1, t + position,
          (sh->nNames - position) * sizeof(S_VKSHOB));
  t[position] = e;
  sh->nNames++;
  for (int c = firstByte(e.name) + 1; c < 256; c++) sh->buckets[c]++;
}

// The first byte of the entry at position, read from the buckets: the run
// that holds it is the last one starting at or before it. The name text
// cannot tell, since a deleted record has already been overwritten.
int runAt(int position) {
  int c = 255;
  while (c > 0 && sh->buckets[c] > position) c--;
  return c;
}

S_VKSHOB removeAt(int position) {
  S_VKSHOB* t = sh->vkshob;
  S_VKSHOB e = t[position];
  for (int c = runAt(position) + 1; c < 256; c++) sh->buckets[c]--;
  memmove(t + position, t + position + 1,
          (sh->nNames - position - 1) * sizeof(S_VKSHOB));
  sh->nNames--;
  return e;
}

// Room for one more entry: doubles a full array.
bool roomForOne() {
  if (sh->nNames < sh->capNames) return true;
  if (sh->capNames > INT_MAX / 2) {
    sh->noMemory = 1;
    return wrer(NOMORE_MESSAGE[5], "sh->vkshob", "S_VKSHOB", sh->capNames,
                kNameTableModule, __LINE__);
  }
  int capacity = sh->capNames > 0 ? 2 * sh->capNames : kFirstCapacity;
  void* grown = vkRenew(sh->vkshob, sizeof(S_VKSHOB), capacity, "sh->vkshob",
                        "S_VKSHOB", kNameTableModule, __LINE__);
  if (!grown) return false;
  sh->vkshob = static_cast<S_VKSHOB*>(grown);
  sh->capNames = capacity;
  return true;
}

void rebuildBuckets() {
  int i = 0;
  for (int c = 0; c < 256; c++) {
    while (i < sh->nNames && firstByte(sh->vkshob[i].name) < c) i++;
    sh->buckets[c] = i;
  }
}

void printTable() {
  for (int i = 0; i < sh->nNames; i++) {
    const S_VKSHOB& e = sh->vkshob[i];
    wrou(" %-20s ty=%d \ti=%d\tlv=%d\n", e.name, e.type, e.index, levelOf(e));
  }
  for (int c = 0; c < 256; c++)
    wrou((c + 1) % 16 == 0 ? "%4d\n" : "%4d", sh->buckets[c]);
  wrou("\n Info> %d VEK-shell entities sorted in hash-table\n", sh->nNames);
}

// ---- start-up filling

int countTexts(char* const* texts) {
  int n = 0;
  while (texts && texts[n] && texts[n][0]) n++;
  return n;
}

int countTexts(const char* const* texts) {
  return countTexts(const_cast<char* const*>(texts));
}

// The order in which start-up enters the variable kinds.
const int kKindOrder[] = {WD_INTEGER,   WD_REAL,     WD_IARRAY,     WD_RARRAY,
                          WD_SARRAY,    WD_PARRAY,   WD_MATRIX,     WD_ALIGNMENT,
                          WD_PROFILE,   WD_TABLE,    WD_MAP,        WD_GROB,
                          WD_LOGICAL,   WD_STRING,   WD_SEQUENCE,   WD_ASELECTION,
                          WD_VSELECTION, WD_PREFERENCE};

int storeCount(int type) {
  StoreRef s = storeOf(type);
  return s.base ? *s.count : 0;
}

class Filler {
public:
  explicit Filler(int capacity) : capacity_(capacity) {}
  void add(const char* name, int type, int index) {
    if (filled_ < capacity_ && name && name[0])
      sh->vkshob[filled_++] = {const_cast<char*>(name), type, index};
  }
  void addTexts(const char* const* texts, int n, int type) {
    for (int i = 0; i < n; i++) add(texts[i], type, i);
  }
  void addStore(int type) {
    StoreRef s = storeOf(type);
    if (!s.base) return;
    for (int i = 0; i < *s.count; i++) add(s.base + i * s.recordSize, type, i);
  }
  int filled() const { return filled_; }

private:
  int capacity_;
  int filled_ = 0;
};

// ---- number texts

bool allDigits(const char* p) {
  if (!*p) return false;
  for (; *p; p++)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool isNameLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Digits, a point and digits; either part may be empty.
bool pointNumber(const char* p) {
  while (isDigit(*p)) p++;
  if (*p++ != '.') return false;
  while (isDigit(*p)) p++;
  return *p == 0;
}

// Fills the word for a token that is no name. Returns 1 for a number.
int classifyNumber(S_CMWD* w, const char* s, size_t length) {
  char* end;
  errno = 0;
  long n = strtol(s, &end, 10);
  bool integer = end != s && *end == 0 && errno != ERANGE;
  double r = static_cast<double>(n);
  if (!integer) {
    r = strtod(s, &end);
    if (end == s || *end) {
      w->type = WD_UNKNOWN;
      w->code = static_cast<long>(length);
      return 0;
    }
  }
  w->real = r;
  w->code = r >= static_cast<double>(LONG_MAX) ? LONG_MAX
            : r <= static_cast<double>(LONG_MIN) ? LONG_MIN
            : r == r ? static_cast<long>(r) : 0;
  const char* p = s + (*s == '-');
  if (integer && allDigits(p)) {
    w->type = WD_INTCONST;
    w->code = n;
    return 1;
  }
  const char* q = p;
  while (isDigit(*q)) q++;
  // Digits followed by a letter ("1e5", "0x1f"), and the words strtod
  // knows ("inf", "nan"), are no numbers of the command language.
  if ((q != p && isNameLetter(*q)) || isNameLetter(*p)) {
    w->type = WD_UNKNOWN;
    w->code = static_cast<long>(length);
    return 0;
  }
  w->type = WD_REALCONST;
  w->notDetermined = 0;
  return 1;
}

// ---- tables

S_VATB* tableAt(int index) {
  return index >= 0 && sh->vatb ? &sh->vatb[index] : nullptr;
}

int findElement(const char* element, int* column, bool withHeaders) {
  if (column) *column = -1;
  int t = vkfntb(element);
  const S_VATB* tb = tableAt(t);
  if (!tb || !tb->tb) return -1;
  int n = tb->nCol + (withHeaders ? tb->nHeader : 0);
  for (int i = 0; i < n; i++)
    if (tb->tb[i] == element) {
      if (column) *column = i;
      return t;
    }
  return -1;
}

bool amongSuffixes(const char* suffix, int n, const char* const* suffixes) {
  for (int i = 0; i < n; i++)
    if (suffixes[i] && strcmp(suffixes[i], suffix) == 0) return true;
  return false;
}

// ---- sorting

// An entry's sort key: the first eight bytes of its name packed big-endian,
// so that comparing the numbers compares those bytes as strcmp does, then
// the rest of the name when both fill all eight, its level and its place
// before the sort (equal entries keep their order, as a stable sort keeps
// them). Most comparisons end at the packed bytes.
struct SortKey {
  uint64_t prefix;
  const char* name;
  bool tail;  // the name has eight bytes before its end
  int level;
  int position;
};

SortKey sortKey(const S_VKSHOB& e, int position) {
  uint64_t p = 0;
  int k = 0;
  for (; k < 8 && e.name[k]; k++) p = p << 8 | static_cast<unsigned char>(e.name[k]);
  if (k > 0 && k < 8) p <<= 8 * (8 - k);
  return {p, e.name, k == 8, levelOf(e), position};
}

bool keyBefore(const SortKey& a, const SortKey& b) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix;
  if (a.tail && b.tail) {
    int c = strcmp(a.name + 8, b.name + 8);
    if (c) return c < 0;
  }
  if (a.level != b.level) return a.level > b.level;
  return a.position < b.position;
}

// The order of ceimshob with equal entries in their order; false when the
// work space could not be had (the table is then as it was).
bool sortByKeys() {
  int n = sh->nNames;
  SortKey* keys = new (std::nothrow) SortKey[n];
  S_VKSHOB* was = new (std::nothrow) S_VKSHOB[n];
  bool ok = keys && was;
  if (ok) {
    for (int i = 0; i < n; i++) {
      was[i] = sh->vkshob[i];
      keys[i] = sortKey(was[i], i);
    }
    std::sort(keys, keys + n, [](const SortKey& a, const SortKey& b) { return keyBefore(a, b); });
    for (int i = 0; i < n; i++) sh->vkshob[i] = was[keys[i].position];
  }
  delete[] keys;
  delete[] was;
  return ok;
}

}  // namespace


int ceimshob(const void* a, const void* b) {
  const S_VKSHOB& x = *static_cast<const S_VKSHOB*>(a);
  const S_VKSHOB& y = *static_cast<const S_VKSHOB*>(b);
  int c = strcmp(x.name, y.name);
  return c ? c : levelOf(y) - levelOf(x);
}

namespace {

// Where a name was last found in the name table. An entry is used only
// while the table still holds the very same entry there and it is the first
// of that name (the one a search answers), so any insertion, removal,
// renaming or move in between only costs a search.
struct RecentName {
  int position = INT_MAX;
  const char* entryName = nullptr;
  int type = WD_UNKNOWN;
  int index = -1;
};
const int kRecentNames = 256;
RecentName recentNames[kRecentNames];

int recentSlot(const char* name) {
  const uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
  return static_cast<int>((a * 0x9E3779B97F4A7C15ull) >> 56);
}

bool isFirstOf(int position, const char* name) {
  if (strcmp(sh->vkshob[position].name, name) != 0) return false;
  return position == 0 || strcmp(sh->vkshob[position - 1].name, name) != 0;
}

}  // namespace

int fnimshob(const char* name) {
  bool found;
  int p = lowerBound(name, &found);
  return found ? ~p : p;
}

int fnimna(const char* name, int* index) {
  if (!sh || !name || !name[0]) return WD_UNKNOWN;
  // A name asked for again (a setting read on every statement, a variable
  // of a loop's line) is tried first where it was last found.
  RecentName& recent = recentNames[recentSlot(name)];
  if (!sh->appendMode && recent.position < sh->nNames) {
    const S_VKSHOB& e = sh->vkshob[recent.position];
    if (e.name == recent.entryName && e.type == recent.type && e.index == recent.index && isFirstOf(recent.position, name)) {
      if (index) *index = e.index;
      return e.type;
    }
  }
  if (strnlen(name, VA_NAME_SIZE) < VA_NAME_SIZE) {
    bool found;
    int p = lowerBound(name, &found);
    if (found) {
      const S_VKSHOB& e = sh->vkshob[p];
      recent = {p, e.name, e.type, e.index};
      if (index) *index = e.index;
      return e.type;
    }
  }
  if (allDigits(name)) return WD_INTCONST;
  if (pointNumber(name)) return WD_REALCONST;
  return WD_UNKNOWN;
}

void* fnimnaValue(const char* name, int* type) {
  int index = -1;
  int t = fnimna(name, &index);
  if (type) *type = t;
  switch (t) {
    case WD_INTEGER: case WD_REAL: case WD_STRING: case WD_IARRAY:
    case WD_RARRAY: case WD_SARRAY: case WD_LOGICAL: case WD_MATRIX:
    case WD_SEQUENCE: case WD_ALIGNMENT: case WD_PROFILE: case WD_MAP:
    case WD_TABLE: case WD_PREFERENCE: case WD_PARRAY:
      return getVarByType(index, t, nullptr);
  }
  return nullptr;
}

void* settingRecord(const char* name, int type) {
  if (!sh) return nullptr;
  int found = WD_UNKNOWN;
  void* record = fnimnaValue(name, &found);
  return record && found == type ? record : nullptr;
}

bool settingOn(const char* name) {
  const S_VALO* lo = static_cast<const S_VALO*>(settingRecord(name, WD_LOGICAL));
  return lo && lo->value;
}

long long settingInteger(const char* name, long long fallback) {
  const S_VAII* v = static_cast<const S_VAII*>(settingRecord(name, WD_INTEGER));
  return v ? v->value : fallback;
}

double settingReal(const char* name, double fallback) {
  const S_VADB* v = static_cast<const S_VADB*>(settingRecord(name, WD_REAL));
  return v ? v->value : fallback;
}

int settingChoice(const char* name, int fallback) {
  const S_VAPREF* v = static_cast<const S_VAPREF*>(settingRecord(name, WD_PREFERENCE));
  return v ? v->current : fallback;
}

const char* settingWord(const char* name, const char* fallback) {
  const S_VAPREF* p = static_cast<const S_VAPREF*>(settingRecord(name, WD_PREFERENCE));
  if (!p || p->current < 0 || p->current >= p->nItems || p->current >= PREF_MAX_ITEMS || !p->items[p->current])
    return fallback;
  return p->items[p->current];
}

const char* settingText(const char* name) {
  const S_VAST* v = static_cast<const S_VAST*>(settingRecord(name, WD_STRING));
  return v && v->vu ? v->vu : "";
}

void setSettingInteger(const char* name, long long value) {
  if (S_VAII* v = static_cast<S_VAII*>(settingRecord(name, WD_INTEGER))) v->value = value;
}

void setSettingReal(const char* name, double value) {
  if (S_VADB* v = static_cast<S_VADB*>(settingRecord(name, WD_REAL))) v->value = value;
}

void setSettingLogical(const char* name, int value) {
  if (S_VALO* v = static_cast<S_VALO*>(settingRecord(name, WD_LOGICAL))) v->value = value ? 1 : 0;
}

int setSettingText(const char* name, const char* text) {
  S_VAST* s = static_cast<S_VAST*>(settingRecord(name, WD_STRING));
  if (!s) return 1;
  if (!text) text = "";
  const size_t n = std::strlen(text);
  char* copy = static_cast<char*>(vkNNew(1, static_cast<long long>(n) + 1, name, __FILE__, __LINE__));
  if (!copy) return 0;
  std::memcpy(copy, text, n + 1);
  if (s->vu && s->vu != sh->emptyText) std::free(s->vu);
  s->vu = copy;
  return 1;
}

void* getVarByType(int index, int type, int* isSystem) {
  if (isSystem) *isSystem = 0;
  if (type < WD_INTCONST || type > WD_PARRAY) return nullptr;
  StoreRef s = storeOf(type);
  if (!s.base || index < 0 || index >= s.capacity) return nullptr;
  if (isSystem) *isSystem = index < *s.nSys ? 1 : 0;
  return s.base + index * s.recordSize;
}

int ieimshob(int position, char* name, int type, int index) {
  if (position < 0 || position > sh->nNames || !name)
    return wrer("[1356] vek-absurd in ieimshob()");
  if (!roomForOne()) return 0;
  if (sh->appendMode)
    sh->vkshob[sh->nNames++] = {name, type, index};
  else
    insertAt(position, {name, type, index});
  sh->nameTableChanged = 1;
  return 1;
}

int dtimshob(int position) {
  if (position < 0 || position >= sh->nNames)
    return wrer("[1355] vek-absurd in dtimshob()");
  S_VKSHOB gone = removeAt(position);
  sh->nameTableChanged = 1;
  if (gone.type == WD_SEQCONST || gone.type == WD_SEQUENCE || !hasRecord(gone.type))
    return 1;
  // The caller (kmvali) closes the gap in the store right after, before the
  // count drops: later records of the kind move down by one. The store's
  // last record has none after it, which spares the scan when a store is
  // emptied from its end.
  StoreRef kind = storeOf(gone.type);
  if (kind.count && gone.index >= *kind.count - 1) return 1;
  size_t size = kind.recordSize;
  for (int i = 0; i < sh->nNames; i++) {
    S_VKSHOB& e = sh->vkshob[i];
    if (e.type == gone.type && e.index > gone.index) {
      e.name -= size;
      e.index--;
    }
  }
  return 1;
}

int mvimshob(char* oldName, const char* newName) {
  int position = positionOfRecord(oldName);
  if (position < 0 || !hasRecord(sh->vkshob[position].type))
    return wrer("[1358] vek-absurd in mvimshob(): `%s' doesn't exist and can "
                "not be moved to '%s'", oldName, newName);
  char cut[VA_NAME_SIZE];
  newName = cutName(newName, strlen(newName), cut);
  bool taken;
  int p = lowerBound(newName, &taken);
  if (taken && levelOf(sh->vkshob[p]) > sh->macroLevel + 3)
    return wrer("[1359] cannot rename  %s  to  %s (already existent)", oldName,
                newName);
  S_VKSHOB e = removeAt(position);
  memcpy(e.name, newName, strlen(newName) + 1);  // byte 127, the level, stays
  int level = levelOf(e);
  bool same;
  p = lowerBound(e.name, &same);
  while (p < sh->nNames && strcmp(sh->vkshob[p].name, e.name) == 0 &&
         levelOf(sh->vkshob[p]) >= level)
    p++;
  insertAt(p, e);
  sh->nameTableChanged = 1;
  return 1;
}

int mximshob(const char* prefix) {
  size_t length = strlen(prefix);
  if (length == 0) return -1;
  int best = 0;
  int lo, hi;
  runOf(firstByte(prefix), &lo, &hi);
  for (int i = lo; i < hi; i++) {
    const char* name = sh->vkshob[i].name;
    if (strncmp(name, prefix, length) != 0) continue;
    long long n = 0;
    for (const char* p = name + length; isDigit(*p) && n <= INT_MAX; p++)
      n = n * 10 + (*p - '0');
    if (n > INT_MAX) n = INT_MAX;
    if (n > best) best = static_cast<int>(n);
  }
  return best;
}

int soimshob() {
  auto before = [](const S_VKSHOB& a, const S_VKSHOB& b) { return ceimshob(&a, &b) < 0; };
  // A table still in order (removals keep it so) is left as it is: the
  // merge sort would compare its whole length again in every pass.
  if (sh->nNames > 0 && !std::is_sorted(sh->vkshob, sh->vkshob + sh->nNames, before) && !sortByKeys())
    std::stable_sort(sh->vkshob, sh->vkshob + sh->nNames, before);
  rebuildBuckets();
  if (logicalOn("l_bug")) printTable();
  sh->nameTableChanged = 1;
  return 1;
}

int itimshob() {
  int nCommands = countTexts(sh->commandWords);
  int nFunctions = countTexts(sh->functionWords);
  int nControls = countTexts(sh->controlWords);
  int nArithms = countTexts(sh->arithWords);
  long long count = nCommands + nFunctions + nControls + nArithms + 2;
  count += storeCount(WD_MACRO);
  for (int kind : kKindOrder) count += storeCount(kind);
  if (count > INT_MAX / 2) count = INT_MAX / 2;  // cannot be; keeps 2 * count sound
  if (sh->capNames < count) {
    if (!NRENEW(sh->vkshob, S_VKSHOB, 2 * count)) return 0;
    sh->capNames = static_cast<int>(2 * count);
  }
  Filler fill(static_cast<int>(count));
  fill.addTexts(sh->commandWords, nCommands, WD_COMMAND);
  fill.addTexts(sh->functionWords, nFunctions, WD_FUNCTION);
  fill.addTexts(sh->controlWords, nControls, WD_CONTROL);
  fill.addTexts(sh->arithWords, nArithms, WD_ARITH);
  fill.addStore(WD_MACRO);
  for (int kind : kKindOrder) fill.addStore(kind);
  bool words = sh->boolWords && sh->boolWords[0] && sh->boolWords[1];
  fill.add(words ? sh->boolWords[1] : "yes", WD_LOGCONST, 1);
  fill.add(words ? sh->boolWords[0] : "no", WD_LOGCONST, 0);
  if (fill.filled() != count) wrer("[1354] vek-absurd in itimshob");
  sh->nNames = fill.filled();
  return soimshob();
}

int dtlvimshob(int level) {
  bool info = logicalOn("l_info");
  bool debug = logicalOn("l_bug");
  int deleted = 0;
  for (int i = sh->nNames - 1; i >= 0; i--) {
    if (i >= sh->nNames) continue;  // a deletion took more than one entry
    S_VKSHOB e = sh->vkshob[i];
    if (e.type <= WD_CONTROL || !hasRecord(e.type)) continue;
    int lv = levelOf(e);
    if (lv < level) {
      if (lv == level - 1) setLevel(e, level - 3);
      continue;
    }
    if (vkfntb(e.name) >= 0) {
      if (debug) wrou(" macro_ret> skipping %s\n", e.name);
      continue;
    }
    if (info) {
      wrou(deleted == 0 ? " Info> %s" : ",%s", e.name);
      if (lv > level + 1) wrou(" (lv=%d)", lv);
    }
    int lvType = WD_UNKNOWN;
    S_VALO* lInfo = static_cast<S_VALO*>(fnimnaValue("l_info", &lvType));
    if (lvType != WD_LOGICAL) lInfo = nullptr;
    unsigned char saved = lInfo ? lInfo->value : 0;
    if (lInfo) lInfo->value = 0;
    dtAll(e.name, e.type);  // the record's first bytes are its name
    if (lInfo) lInfo->value = saved;
    deleted++;
  }
  if (deleted > 0 && info)
    wrou(" temp.variable%s deleted\n", deleted == 1 ? "" : "s");
  return 1;
}

int vkfnty(int type, const char* name, int length) {
  if (!name || length < 0) return -1;
  if (type == WD_ALIAS) {
    for (int i = 0; sh->aliases && i < sh->nAliases; i++)
      if (sh->aliases[i].nameLength == length &&
          strncmp(sh->aliases[i].name, name, length) == 0)
        return i;
    return -1;
  }
  char buf[VA_NAME_SIZE];
  int index = -1;
  int t = fnimna(cutName(name, strnlen(name, length), buf), &index);
  return t == type ? index : -1;
}

int vkfnwd(const char* text, int length) {
  S_CMWD* w = sh->classifiedWord;
  if (!w || !text || length < 0) return 0;
  size_t n = strnlen(text, length);
  char* copy = bsnew(n);
  if (!copy) return 0;
  memcpy(copy, text, n);
  w->value = copy;
  w->real = 0;
  w->notDetermined = 0;
  char buf[VA_NAME_SIZE];
  const char* key = n > VA_NAME_MAX ? cutName(copy, n, buf) : copy;
  bool found;
  int p = key[0] ? lowerBound(key, &found) : 0;
  if (key[0] && found) {
    w->type = sh->vkshob[p].type;
    w->code = sh->vkshob[p].index;
    if (n > VA_NAME_MAX && logicalOn("l_warn"))
      wrwarn(" Warning> [146] token  %s  is too long, truncated to %d chars, "
             "variable found\n", copy, VA_NAME_MAX);
    return 1;
  }
  return classifyNumber(w, copy, n);
}

int vkfntb(const char* name) {
  const char* point = strchr(name, '.');
  if (!point || point == name || point - name > VA_NAME_MAX) return -1;
  char buf[VA_NAME_SIZE];
  int index = -1;
  int t = fnimna(cutName(name, point - name, buf), &index);
  return t == WD_TABLE ? index : -1;
}

int vkfntbel(const char* element, int* column) {
  return findElement(element, column, false);
}

int vkfntbhdel(const char* element, int* column) {
  return findElement(element, column, true);
}

int vkfntbelna(const char* name, int* column) {
  if (column) *column = -1;
  int t = vkfntb(name);
  const S_VATB* tb = tableAt(t);
  if (!tb) return -1;
  for (int i = 0; tb->tb && i < tb->nCol; i++)
    if (tb->tb[i] && strcmp(static_cast<const char*>(tb->tb[i]), name) == 0) {
      if (column) *column = i;
      break;
    }
  return t;
}

int fnPrefItem(const S_VAPREF* preference, const char* word) {
  int n = preference->nItems < PREF_MAX_ITEMS ? preference->nItems : PREF_MAX_ITEMS;
  for (int i = 0; i < n; i++)
    if (preference->items[i] && strcmp(preference->items[i], word) == 0) return i;
  return -1;
}

int mkTable(S_VATB* table, int nColumns, const char* const* columnSuffixes,
            unsigned int flags) {
  if (nColumns < 0 || (nColumns > 0 && !columnSuffixes)) nColumns = 0;
  char prefix[VA_NAME_SIZE + 1];
  size_t plen = strnlen(table->name, VA_NAME_MAX);
  memcpy(prefix, table->name, plen);
  prefix[plen++] = '.';
  prefix[plen] = 0;
  bool found;
  int first = lowerBound(prefix, &found);
  int last = first;
  while (last < sh->nNames && strncmp(sh->vkshob[last].name, prefix, plen) == 0)
    last++;
  int count = last - first;
  if (nColumns > count) count = nColumns;
  if (count == 0)
    return wrer("[1852] no elements found for assembling into the table %s",
                table->name);
  void** columns = NNEW(void*, count);
  int* types = columns ? NNEW(int, count) : nullptr;
  if (!types) {
    free(columns);
    return 0;
  }
  char element[VA_NAME_SIZE + 128];
  for (int k = 0; k < nColumns; k++) {
    const char* suffix = columnSuffixes[k] ? columnSuffixes[k] : "";
    memcpy(element, prefix, plen);
    size_t slen = strnlen(suffix, 127);
    memcpy(element + plen, suffix, slen);
    element[plen + slen] = 0;
    bool hit = strlen(element) <= VA_NAME_MAX;
    int p = hit ? lowerBound(element, &hit) : 0;
    if (!hit) {
      free(columns);
      free(types);
      return wrer("[1853] bad array %s [%s] in the table %s", element, suffix,
                  table->name);
    }
    columns[k] = sh->vkshob[p].name;
    types[k] = sh->vkshob[p].type - 1;
  }
  int filled = nColumns;
  for (int i = first; i < last && filled < count; i++) {
    const S_VKSHOB& e = sh->vkshob[i];
    if (amongSuffixes(e.name + plen, nColumns, columnSuffixes)) continue;
    columns[filled] = e.name;
    types[filled++] = e.type - 1;
  }
  free(table->tb);
  free(table->tbty);
  table->tb = columns;
  table->tbty = types;
  table->nCol = nColumns;
  table->nHeader = filled - nColumns;
  table->flags = flags;
  if (logicalOn("l_bug"))
    for (int k = 0; k < filled; k++)
      wrou(" TB> %s\n", static_cast<const char*>(columns[k]));
  return 1;
}

int selectAllTableRows(S_VATB* t, int rows) {
  int* mask = NNEW(int, rows > 0 ? rows : 1);
  if (!mask) return 0;
  for (int i = 0; i < rows; i++) mask[i] = -1;
  std::free(t->ms);
  t->ms = mask;
  t->nRow = rows;
  return 1;
}
