// Table records. Reading runs twice over the body: a first pass walks the
// nested frames (members "<table>.<name>": columns of the array kinds,
// headers also of the plain values; their bodies measured by the reader's
// decoder, nothing stored) and decodes the table-level fields into
// a staged record; only a body that passes is then read through the frame
// reader, and a refusal there deletes what the record had made.
#include "engine/projectfile/rectable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/vektable.h"

namespace rectable {

int elements(const void* column) { return column ? static_cast<const S_VAAY*>(column)->size : 0; }

// The first column decides the number of rows; a table without columns has none.
int rows(const S_VATB* t) { return t->nCol > 0 && t->tb && t->tb[0] ? elements(t->tb[0]) : 0; }

}  // namespace rectable

int wrTableRecord(RecOut& o, S_VATB* t, int mode, unsigned* entryFlags) {
  using namespace rectable;
  // The bit is set in the table itself before its flags are written, because scan looks for it in
  // the stored flags to know that the column extras follow.
  t->flags |= TB_STORED;
  int n = t->nCol + t->nHeader;
  o.i4(t->flags);
  o.i4(t->nCol);
  o.i4(t->nHeader);
  // Columns come first and headers behind them in the same arrays: with 3 columns and 2 headers,
  // slots 3 and 4 are headers. The reader tells them apart by position alone.
  for (int i = 0; i < n; i++)
    if (!t->tb || !t->tbty || !nestedRecordBytes(o, t->tbty[i] | 1, t->tb[i], mode)) return 0;
  for (int i = 0; i < t->nCol; i++) {
    unsigned len = 0;
    // The returned bytes belong to this loop and are freed here. A column without an extra is
    // written as length 0.
    char* bytes = array_extra_as_bin(static_cast<const ArrayExtra*>(static_cast<S_VAAY*>(t->tb[i])->extra), &len);
    o.i4(bytes ? len : 0);
    if (bytes) o.b.append(bytes, len);
    std::free(bytes);
  }
  o.i2(t->taborder);
  o.i4(t->chemicalViewOptions);
  int r = rows(t);
  const S_ROW_EX* rx = static_cast<const S_ROW_EX*>(t->rowex);
  // The count written is r, the size of the first column, while the table may hold fewer entries.
  // With r 5 and nRow 3, entries 3 and 4 go out as zeros.
  int nx = rx ? (r < t->nRow ? r : t->nRow) : 0;
  o.i4(rx ? r : 0);
  for (int k = 0; rx && k < r; k++) {
    S_ROW_EX e = k < nx ? rx[k] : S_ROW_EX{};
    o.i4(e.mask);
    o.i2(e.height);
    o.u1(e.label);
    o.u1(e.reserved);
  }
  for (int i = 0; i < t->nCol; i++) {
    // Only real arrays get the byte that says whether element bytes follow; scan skips the same
    // columns, so both sides have to use the same test.
    if ((t->tbty[i] | 1) != WD_RARRAY) continue;
    const S_VADBAY* a = static_cast<const S_VADBAY*>(t->tb[i]);
    o.u1(a->spec ? 1 : 0);
    if (a->spec) o.b.append(reinterpret_cast<const char*>(a->spec), static_cast<size_t>(a->size));
  }
  // No count precedes the marks; the reader takes as many as the first column has elements. A row
  // without a mark is written as 1.
  for (int k = 0; k < r; k++) o.i4(t->ms && k < t->nRow ? t->ms[k] : 1);
  *entryFlags |= DE_EXT1 | DE_EXT2;
  return 1;
}

namespace rectable {

struct Member {
  int kind;   // variable code
  int count;  // elements
};

// What the first pass found and the table-level fields it decoded.
struct Staged {
  std::vector<Member> members;
  int rows = 0;
  bool extras = false;
  std::vector<std::string> extra;  // per column; empty: none
  short taborder = 0;
  unsigned options32 = 0;
  bool rowex = false;
  std::vector<S_ROW_EX> rowEntries;
  // Entry j here belongs to spec[j]. Columns without element bytes have no entry, so the position
  // in these lists is not the column number.
  std::vector<int> specColumn;  // columns whose element bytes follow
  std::vector<std::string> spec;
  bool marks = false;
  std::vector<int> mark;
  unsigned flags = 0;
};

// Measures one nested frame: a member of owner of a table member kind
// (columns of the array kinds only).
bool scanMember(BinCursor& c, const S_VKBNFILE* f, const std::string& owner, bool column, Member* m) {
  int kind = c.i4();
  std::string name;
  // From version 16 on the name is a counted text. Before that it is a field of fixed width, which
  // may be full and lack a NUL, hence strnlen; the cursor passes the whole field however short the
  // name is.
  if (f->version >= 16) {
    readText(c, &name);
  } else if (c.need(VKB_ENTRY_NAME)) {
    name.assign(reinterpret_cast<const char*>(c.p), strnlen(reinterpret_cast<const char*>(c.p), VKB_ENTRY_NAME));
    c.p += VKB_ENTRY_NAME;
  }
  // For the table "t", "t.energy" is accepted, while "t." and "u.energy" are refused.
  std::string prefix = owner + ".";
  if (!c.ok || !tableMemberKind(kind, column) || name.size() <= prefix.size() ||
      name.compare(0, prefix.size(), prefix))
    return c.fail();
  // The two codes of a kind differ in the lowest bit; setting it lets one comparison cover both,
  // as 22 and 23 both become 23.
  m->kind = kind | 1;
  return measureNestedBody(c, f, kind, &m->count);
}

// The blocks are read in the order wrTableRecord writes them, each under its own flag or writer
// version. No block can be moved or left out, since the next one starts where it ends.
bool scan(BinCursor& c, const S_RECCTX& x, const std::string& name, int nCol, int nHeader, Staged& s) {
  const S_VKBNFILE* f = x.f;
  for (int i = 0; i < nCol + nHeader; i++) {
    Member m{};
    if (!scanMember(c, f, name, i < nCol, &m)) return false;
    s.members.push_back(m);
  }
  s.rows = nCol > 0 ? s.members[0].count : 0;
  // Every column has the table's rows.
  for (int i = 1; i < nCol; i++)
    if (s.members[static_cast<size_t>(i)].count != s.rows) return c.fail();
  if ((s.flags & TB_STORED) && writerAtLeast(f, "3.4-9")) {
    s.extras = true;
    for (int i = 0; i < nCol; i++) {
      int n = c.count(1);
      if (!c.ok) return false;
      s.extra.emplace_back(reinterpret_cast<const char*>(c.p), static_cast<size_t>(n));
      c.p += n;
    }
    s.taborder = static_cast<short>(c.s2());
    s.options32 = static_cast<unsigned>(c.i4());
    // The bit has served as a format marker and is dropped, so the flags handed to the table do
    // not carry it.
    s.flags &= ~static_cast<unsigned>(TB_STORED);
  }
  if (writerAtLeast(f, "3.4-9a")) {
    // An entry takes 4 + 2 + 1 + 1 = 8 bytes, the size given to count.
    int count = c.count(8);
    if (!c.ok) return false;
    s.rowex = count > 0;
    // At most R entries are kept; the others are read and dropped.
    for (int k = 0; k < count; k++) {
      S_ROW_EX e{};
      e.mask = static_cast<unsigned>(c.i4());
      e.height = static_cast<short>(c.s2());
      e.label = static_cast<unsigned char>(c.u1());
      e.reserved = static_cast<unsigned char>(c.u1());
      if (k < s.rows) s.rowEntries.push_back(e);
    }
  }
  if ((x.entryFlags & DE_EXT1) && writerAtLeast(f, "3.5-1q")) {
    for (int i = 0; i < nCol && c.ok; i++) {
      if (s.members[static_cast<size_t>(i)].kind != WD_RARRAY) continue;
      if (c.u1() != 1) continue;
      // There is one byte per element, so the element count measured for the column is also the
      // length; the file stores none.
      int n = s.members[static_cast<size_t>(i)].count;
      if (!c.need(n)) return false;
      s.specColumn.push_back(i);
      s.spec.emplace_back(reinterpret_cast<const char*>(c.p), static_cast<size_t>(n));
      c.p += n;
    }
  }
  if ((x.entryFlags & DE_EXT2) && writerAtLeast(f, "3.6-1d")) {
    // The whole block is checked before the loop, in 64-bit arithmetic so that a large row count
    // does not overflow.
    if (!c.need(4LL * s.rows)) return false;
    s.marks = true;
    for (int k = 0; k < s.rows; k++) s.mark.push_back(c.i4());
  }
  return c.ok;
}

// A table counts as a system table by its place among the first nSysTables of sh->vatb or by its
// protected flag. Such a table is filled in place and never deleted by rdTableRecord.
bool isSystemTable(const S_VATB* t) {
  return (t >= sh->vatb && t < sh->vatb + sh->nSysTables) || (t->flags & VA_PROTECTED);
}

// Applies the staged table-level fields to t, whose columns are read.
bool apply(S_VATB* t, Staged& s, int nCol) {
  if (s.extras) {
    // Both limits are needed: a system table may have fewer columns than the file.
    for (int i = 0; i < nCol && i < t->nCol; i++) {
      S_VAAY* a = static_cast<S_VAAY*>(t->tb[i]);
      freeArrayExtraField(a->extra);
      const std::string& b = s.extra[static_cast<size_t>(i)];
      if (!b.empty()) a->extra = array_extra_from_bin(b.data(), static_cast<unsigned>(b.size()));
    }
    t->taborder = s.taborder;
    t->chemicalViewOptions = s.options32;
  }
  if (s.rowex && t->nRow > 0) {
    // Zeroed, so rows beyond the staged entries get zeros. The old array is freed only once the
    // new one is complete, and a failed allocation leaves it in place.
    S_ROW_EX* rx = static_cast<S_ROW_EX*>(vkNNew0(sizeof(S_ROW_EX), t->nRow, "S_ROW_EX", __FILE__, __LINE__));
    if (!rx) return false;
    for (size_t k = 0; k < s.rowEntries.size() && static_cast<int>(k) < t->nRow; k++) rx[k] = s.rowEntries[k];
    std::free(t->rowex);
    t->rowex = rx;
  }
  for (size_t j = 0; j < s.specColumn.size(); j++) {
    int i = s.specColumn[j];
    // A system table may lack the column or hold another kind there. The size test that follows
    // also skips bytes that do not fit, such as 5 staged bytes for a column of 4 elements.
    if (i >= t->nCol || (t->tbty[i] | 1) != WD_RARRAY) continue;
    S_VADBAY* a = static_cast<S_VADBAY*>(t->tb[i]);
    if (a->size != static_cast<int>(s.spec[j].size()) || a->size <= 0) continue;
    unsigned char* spec = static_cast<unsigned char*>(vkNNew(1, a->size, "char", __FILE__, __LINE__));
    if (!spec) return false;
    std::memcpy(spec, s.spec[j].data(), s.spec[j].size());
    std::free(a->spec);
    a->spec = spec;
  }
  if (s.marks)
    for (int k = 0; k < t->nRow && k < static_cast<int>(s.mark.size()); k++) t->ms[k] = s.mark[static_cast<size_t>(k)];
  return true;
}

}  // namespace rectable

void* rdTableRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options) {
  using namespace rectable;
  Staged s;
  s.flags = static_cast<unsigned>(c.i4());
  // Both counts come straight from the file, so they are bounded before they size an array or run
  // a loop: 100 bytes left allow at most 8 members.
  int nCol = c.i4();
  int nHeader = c.i4();
  // A nested frame takes at least 12 bytes.
  if (!c.ok || nCol < 0 || nHeader < 0 || static_cast<long long>(nCol) + nHeader > c.left() / 12)
    return recordDamaged(name), nullptr;
  // A second cursor stays at the first member, while scan moves c past the whole record. The
  // second pass reads from this copy.
  BinCursor members = c;
  if (!scan(c, x, name, nCol, nHeader, s)) return recordDamaged(name), nullptr;
  int created = 0;
  S_VATB* t = static_cast<S_VATB*>(bindRecordVariable(name, WD_TABLE, options, &created));
  if (!t) return nullptr;
  bool system = isSystemTable(t);
  int ownCol = nCol, ownHeader = nHeader;
  if (system) {
    // A system table keeps its arrays: it takes file columns and headers
    // up to its own numbers.
    ownCol = nCol < t->nCol ? nCol : t->nCol;
    ownHeader = nHeader < t->nHeader ? nHeader : t->nHeader;
  } else {
    // The record itself stays and only its contents go, since t is filled again below.
    freeTable(t, 1);
    long long n = static_cast<long long>(nCol) + nHeader;
    if (n > 0) {
      t->tbty = static_cast<int*>(vkNNew0(sizeof(int), n, "enum E_VKWDTY", __FILE__, __LINE__));
      t->tb = static_cast<void**>(vkNNew0(sizeof(void*), n, "void*", __FILE__, __LINE__));
      if (!t->tbty || !t->tb) return dtAll(t, WD_TABLE), nullptr;
    }
  }
  bool failed = false;
  for (int i = 0; i < nCol + nHeader && !failed; i++) {
    bool header = i >= nCol;
    int slot = header ? (system ? t->nCol : nCol) + (i - nCol) : i;
    // With 5 columns in the file and 3 in a system table, columns 3 and 4 are dropped. Headers are
    // counted from their own start, so dropped columns do not shift them.
    bool keep = header ? i - nCol < ownHeader : i < ownCol;
    if (!keep) {
      Member m{};
      // The call is still needed to move the cursor past the dropped frame.
      scanMember(members, x.f, name, i < nCol, &m);  // measured in the first pass
      continue;
    }
    int kind = 0;
    void* r = rdNestedRecord(members, x.f, name, 0, system, options, &kind);
    if (!r) {
      failed = true;
      break;
    }
    if (!system) {
      t->tb[slot] = r;
      t->tbty[slot] = kind & ~1;  // the constant code of the kind
      // The counts grow with each stored member, so a table deleted after a failure shows only
      // slots that are filled.
      if (!header) t->nCol = i + 1;
      else t->nHeader = i - nCol + 1;
    }
  }
  if (failed) {
    // Only a table with its own arrays is deleted. A system table stays, with the members read up
    // to the failure.
    if (!system) dtAll(t, WD_TABLE);
    return recordDamaged(name), nullptr;
  }
  if (!system) {
    t->nCol = nCol;
    t->nHeader = nHeader;
    t->nRow = s.rows;
    if (s.rows > 0) {
      // This memory does not come zeroed, so each mark is set to 1. It has to exist before apply,
      // which overwrites the marks when the file has them; otherwise the 1s remain.
      t->ms = static_cast<int*>(vkNNew(sizeof(int), s.rows, "Sl_mask", __FILE__, __LINE__));
      if (!t->ms) return dtAll(t, WD_TABLE), nullptr;
      for (int k = 0; k < s.rows; k++) t->ms[k] = 1;
    }
    // Protection is taken from the table in the shell and never from the file; the other two bits
    // are dropped from the file's flags as well.
    t->flags = (s.flags & ~static_cast<unsigned>(VA_PROTECTED | TB_FREE_STANDING | TB_OWNS_INDEX)) |
               (t->flags & VA_PROTECTED);
  }
  // Runs last because it needs the columns, nRow and the marks in place.
  if (!apply(t, s, nCol)) {
    if (!system) dtAll(t, WD_TABLE);
    return nullptr;
  }
  return t;
}
