// Alignment records. The body is decoded into a staged record whose
// member sequences are read as they come (nested bodies, or named records
// of the same file's directory); positions are checked against the
// members' lengths. The variable is freed and takes the staged record only
// when the whole body was good. Fields this shell keeps no place for (the
// three reals, the row marks) are written empty and read over; the groups
// are the alignment's three column fields.
#include "engine/projectfile/recali.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/projectfile/bincursor.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/recseq.h"
#include "engine/projectfile/records.h"
#include "engine/sequence/align/seqdistance.h"
#include "engine/shell/interp/fieldcmds.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

namespace recali {

// File order of the eleven block values: F1-F4, F8-F10, F5-F7, F11.
const int kBlockOrder[11] = {0, 1, 2, 3, 7, 8, 9, 4, 5, 6, 10};
// Announces that a taborder value follows the consensus. wrAliRecord sets it in the live
// alignment's own flags before writing them; decode clears it once taborder has been read.
const unsigned kStoredFlag = 0x2000000;
// Makes wrAliRecord write the position table even for an alignment of one column or less, which
// otherwise goes out without one.
const unsigned kPositionFlag = 0x40000;

// The pair table's cells are single-precision distances stored as their
// 32-bit patterns.
int floatBits(float v) {
  // Copying the bytes keeps the exact bit pattern, where a cast would convert the number: 1.0f
  // becomes 0x3F800000, not 1.
  int b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
float bitsFloat(int b) {
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

}  // namespace recali

// decode reads these fields back in the same order with no tags between them, so a field added or
// moved here must change there too, under a version or flag test that still lets older records be
// read.
int wrAliRecord(RecOut& o, S_VAAL* a, int embed, unsigned* entryFlags) {
  using namespace recali;
  // The record holds the distances a read alignment has due.
  dueDistances(a);
  a->flags |= kStoredFlag;
  // Without a member array n is 0, so the member list and both tables come out empty, whatever
  // nseq says.
  int n = a->se ? a->nseq : 0, L = a->length;
  o.i4(a->flags);
  o.i4(n);
  o.i4(L);
  o.i4(a->nID);
  for (int i = 0; i < n; i++) {
    const S_VASE* s = a->se[i];
    if (embed && s) {
      o.u1(1);
      wrNestedSeq(o, s);
    } else {
      o.u1(0);
      o.text(s ? s->name : "");
    }
  }
  // With L = 120 the table is written. With L = 1 and no kPositionFlag only a 0 byte goes out, and
  // readTables then sets the length to 1 itself.
  bool positions = L > 1 || (a->flags & kPositionFlag);
  o.u1(positions ? 1 : 0);
  if (positions) {
    // Format 2 means four-byte positions; readPositions takes two-byte ones for any other format.
    o.u1(2);
    long long count = a->al ? static_cast<long long>(n) * L : 0;
    o.i4(count);
    for (int i = 0; count && i < n; i++)
      for (int j = 0; j < L; j++) o.i4(a->al[i][j]);
  }
  o.u1(a->m1 ? 1 : 0);
  if (a->m1) {
    o.i4(static_cast<long long>(n) * n);
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) o.i4(floatBits(a->m1[i][j]));
  }
  o.f8(a->score), o.f8(a->gapScore), o.f8(a->pP);
  std::vector<const S_ALKR*> blocks;
  // Blocks with flag bit 0 set are left out. The list is collected once because it is walked
  // twice, for the numbers here and for the texts near the end, and the reader pairs the two by
  // position alone.
  for (const S_ALKR* b = a->colors; b; b = b->next)
    if (!(b->flags & 1)) blocks.push_back(b);
  o.i4(static_cast<long long>(blocks.size()));
  for (const S_ALKR* b : blocks)
    for (int k : kBlockOrder) o.i4(b->f[k]);
  o.text(a->de);
  o.text(a->text1);
  o.text(a->text2);
  o.text(a->text3);
  o.i4(0);  // row marks
  if (a->consensus && L > 0) {
    o.i4(L);
    // The column bytes always fill L places: with L = 10 and a 7-character consensus, 7 characters
    // and 3 NULs are written. strnlen keeps the scan within L when there is no NUL.
    size_t have = strnlen(a->consensus, static_cast<size_t>(L));
    o.b.append(a->consensus, have);
    o.b.append(static_cast<size_t>(L) - have, '\0');
  } else {
    o.i4(0);
  }
  o.i2(a->taborder);
  // The three column fields: their values when they cover the columns.
  o.i4(3);
  for (int g = 0; g < 3; g++) {
    const S_ALFIELD* f = a->fields;
    // A group whose column count differs from L is written with 0 values, since the reader refuses
    // any other count than 0 or the length. Its name is kept either way.
    bool values = f && f->values[g] && f->columns[g] == L;
    o.i4(values ? L : 0);
    for (int k = 0; values && k < L; k++) o.f8(f->values[g][k]);
    o.text(f ? f->name[g] : nullptr);
  }
  for (const S_ALKR* b : blocks) {
    o.text(b->text1);
    o.i2(b->value);
    o.text(b->text2);
  }
  // Must stay last: the reader takes it after the groups and block texts, and only when the entry
  // flags have a bit of 0xff80 set.
  o.i2(a->setting);
  *entryFlags |= DE_EXT2 | DE_EXT3;
  return 1;
}

namespace recali {

// Owns all that decode allocates, so any early return frees it. Members are the exception: only
// the array of pointers is freed, because the sequences belong to the shell.
struct Staged {
  S_VAAL a{};
  std::string text[4];
  bool hasText[4] = {};
  ~Staged() {
    std::free(a.se);
    if (a.al) free_mt(a.al);
    if (a.m1) free_mt(a.m1);
    std::free(a.consensus);
    freeAlkrList(a.colors);
    freeAlignmentFields(&a);
  }
};

// Leaves the cursor good on purpose: rdAliRecord sees c.ok still true and does not add the
// damaged-record warning to this message.
void* absurd() {
  wrer("vek-absurd in readBinary alignment\n");
  return nullptr;
}

// A member named in the file: a sequence of the shell, or the record of
// that name in the same file's directory.
S_VASE* namedMember(const S_RECCTX& x, const std::string& name, unsigned long long options) {
  // The shell's own sequence wins over a record of the same name in the file. A name the shell
  // knows as another kind is refused, not looked up in the directory.
  int index = -1;
  int type = fnimna(name.c_str(), &index);
  if (type == WD_SEQUENCE) {
    int isSystem = 0;
    return static_cast<S_VASE*>(getVarByType(index, type, &isSystem));
  }
  if (type != WD_UNKNOWN) return static_cast<S_VASE*>(absurd());
  // The directory entries are the container's: reading one moves its
  // position, which the cursor over this record does not use.
  S_VKBNFILE* f = const_cast<S_VKBNFILE*>(x.f);
  S_VKDIRENTRY* e = dirByName(f, name.c_str());
  if (!e || e->kind != WD_SEQUENCE) return static_cast<S_VASE*>(absurd());
  return static_cast<S_VASE*>(rdBinaryVar(f, e, nullptr, options & ~(RB_HTML), nullptr));
}

bool readMembers(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options, S_VAAL& a) {
  for (int i = 0; i < a.nseq; i++) {
    int how = c.u1();
    if (!c.ok) return false;
    S_VASE* s = nullptr;
    if (how == 1) {
      // Only sequences are members: another kind is refused before its
      // frame binds anything.
      BinCursor peek = c;
      // The kind is read through a copy, so c still stands at the start of the frame when
      // rdNestedRecord reads it again.
      int kind = peek.i4();
      if (!peek.ok) return c.fail();
      // A kind has two codes that differ in the lowest bit; setting that bit lets either one pass.
      if ((kind | 1) != WD_SEQUENCE) return absurd(), false;
      unsigned long long nested = (options & (RB_APPEND | RB_WHOLE)) | RB_SYSTEM;
      s = static_cast<S_VASE*>(rdNestedRecord(c, x.f, name, 1, 0, nested, &kind));
      if (c.ok && (kind | 1) != WD_SEQUENCE) return absurd(), false;
    } else {
      std::string member;
      if (x.f->version < 16) {
        if (!c.need(VKB_ENTRY_NAME)) return false;
        // A name that fills the whole fixed-width field has no NUL, so the length is bounded by
        // the field.
        member.assign(reinterpret_cast<const char*>(c.p), strnlen(reinterpret_cast<const char*>(c.p), VKB_ENTRY_NAME));
        c.p += VKB_ENTRY_NAME;
      } else {
        readText(c, &member);
      }
      if (!c.ok || member.empty()) return c.fail();
      s = namedMember(x, member, options);
    }
    if (!s) return false;
    a.se[i] = s;
  }
  return true;
}

// The position table in either format, each value a residue of its row's
// member or -1.
bool readPositions(BinCursor& c, const S_RECCTX& x, S_VAAL& a) {
  // Files up to version 2 have no format byte and always hold two-byte positions.
  int format = x.f->version > 2 ? c.u1() : 1;
  int count = c.count(format == 2 ? 4 : 2);
  if (!c.ok) return false;
  if (!count) return true;
  long long n = static_cast<long long>(a.nseq) * a.length;
  if (count != n) return c.fail();
  a.al = reinterpret_cast<int**>(new_mt(a.nseq, a.length, 4));
  if (!a.al) return c.fail();
  for (int i = 0; i < a.nseq; i++)
    for (int j = 0; j < a.length; j++) {
      int v = format == 2 ? c.i4() : c.s2();
      // This needs the members read first. For a member of length 50, positions 0 to 49 and the
      // gap value -1 pass, and 50 fails the record.
      if (v < -1 || v >= a.se[i]->length) return c.fail();
      a.al[i][j] = v;
    }
  return c.ok;
}

bool readTables(BinCursor& c, const S_RECCTX& x, S_VAAL& a) {
  if (c.u1() == 1) {
    if (!readPositions(c, x, a)) return false;
  } else {
    a.length = 1;
  }
  if (c.u1() == 1) {
    int count = c.count(4);
    if (!c.ok || (count && count != static_cast<long long>(a.nseq) * a.nseq)) return c.fail();
    if (count) {
      a.m1 = reinterpret_cast<float**>(new_mt(a.nseq, a.nseq, 4));
      if (!a.m1) return c.fail();
      // The table is stored row by row: with 3 members, k = 5 goes to row 1, column 2.
      for (int k = 0; k < count; k++) a.m1[k / a.nseq][k % a.nseq] = bitsFloat(c.i4());
    }
  }
  a.score = c.f8(), a.gapScore = c.f8(), a.pP = c.f8();
  return c.ok;
}

bool decode(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options, Staged& d) {
  S_VAAL& a = d.a;
  const S_VKBNFILE* f = x.f;
  a.flags = static_cast<unsigned>(c.i4());
  a.nseq = c.count(5);
  a.length = c.i4();
  a.nID = c.i4();
  if (!c.ok || a.length < 0) return c.fail();
  if (a.nseq > 0) {
    a.se = static_cast<S_VASE**>(vkNNew0(sizeof(S_VASE*), a.nseq, "S_VASE*", __FILE__, __LINE__));
    if (!a.se) return c.fail();
  }
  if (!readMembers(c, x, name, options, a) || !readTables(c, x, a)) return false;
  std::vector<S_ALKR*> blocks;
  if (f->version > 1) {
    // One block is eleven four-byte values, hence 44 bytes.
    int nb = c.count(44);
    S_ALKR** tail = &a.colors;
    for (int k = 0; k < nb && c.ok; k++) {
      S_ALKR* b = static_cast<S_ALKR*>(vkNew0(sizeof(S_ALKR), "S_ALKR", __FILE__, __LINE__));
      if (!b) return c.fail();
      // The fifth value in the file goes to f[7] and the eighth to f[4]. The writer uses the same
      // table, so changing it would break existing files.
      for (int v : kBlockOrder) b->f[v] = c.i4();
      *tail = b;
      // Appending at the tail keeps the file's order, and linking each block at once lets Staged
      // free it if a later read fails.
      tail = &b->next;
      blocks.push_back(b);
    }
    if (f->version > 7) d.hasText[0] = readText(c, &d.text[0]);
    if (f->version > 14)
      for (int k = 1; k < 4; k++) d.hasText[k] = readText(c, &d.text[k]);
  }
  if (!c.ok) return false;
  if (f->version > 8) {
    int marks = c.count(4);
    c.skip(4LL * marks);  // no place for row marks here
    // A record may end after the row marks; it then has no consensus, and that is not damage.
    if (c.ok && c.left() > 0) {
      int bytes = c.count(1);
      if (!c.ok) return false;
      if (bytes) {
        a.consensus = static_cast<char*>(vkNNew(1, static_cast<long long>(bytes) + 1, "char", __FILE__, __LINE__));
        if (!a.consensus) return c.fail();
        std::memcpy(a.consensus, c.p, static_cast<size_t>(bytes));
        a.consensus[bytes] = '\0';
        c.p += bytes;
      }
    }
  }
  if ((a.flags & kStoredFlag) && writerAtLeast(f, "3.4-9")) {
    a.taborder = static_cast<short>(c.s2());
    a.flags &= ~kStoredFlag;
  }
  // Nested records carry no entry flags of their own, so they never have these fields.
  if (!x.nested && (x.entryFlags & DE_EXT2)) {
    int groups = c.i4();
    if (!c.ok || groups < 0) return c.fail();
    if (groups > 3) groups = 3;
    for (int g = 0; g < groups && c.ok; g++) {
      int n = c.count(8);
      if (!c.ok || (n && n != a.length)) return c.fail();
      std::string text;
      bool named = false;
      double* values = nullptr;
      if (n) {
        values = static_cast<double*>(vkNNew(sizeof(double), n, "double", __FILE__, __LINE__));
        if (!values) return c.fail();
        for (int k = 0; k < n; k++) values[k] = c.f8();
      }
      named = readText(c, &text);
      if ((values || named) && !a.fields && !(a.fields = static_cast<S_ALFIELD*>(
                                                 vkNew0(sizeof(S_ALFIELD), "S_ALFIELD", __FILE__, __LINE__)))) {
        // The values are not yet in the staged record here, so its destructor would miss them.
        std::free(values);
        return c.fail();
      }
      if (values) a.fields->values[g] = values, a.fields->columns[g] = n;
      if (named) a.fields->name[g] = msncpy(text.c_str(), -1);
    }
    for (S_ALKR* b : blocks) {
      std::string t1, t2;
      if (readText(c, &t1)) b->text1 = msncpy(t1.c_str(), -1);
      b->value = static_cast<short>(c.s2());
      if (readText(c, &t2)) b->text2 = msncpy(t2.c_str(), -1);
    }
  }
  // When the field is absent, the 8 that rdAliRecord put in beforehand stays.
  if (!x.nested && (x.entryFlags & 0xff80u)) a.setting = static_cast<short>(c.s2());
  return c.ok;
}

}  // namespace recali

void* rdAliRecord(BinCursor& c, const S_RECCTX& x, const char* name, unsigned long long options) {
  using namespace recali;
  Staged d;
  d.a.setting = 8;
  if (!decode(c, x, name, options, d)) {
    if (!c.ok) recordDamaged(name);
    return nullptr;
  }
  int created = 0;
  // Binding waits until decode has succeeded, so a bad body neither creates a variable nor touches
  // an existing one.
  S_VAAL* a = static_cast<S_VAAL*>(bindRecordVariable(name, WD_ALIGNMENT, options, &created));
  if (!a) return nullptr;
  char* texts[4] = {};
  // An absent text stays null, distinct from one that is present but empty.
  for (int k = 0; k < 4; k++)
    if (d.hasText[k]) texts[k] = msncpy(d.text[k].c_str(), -1);
  releaseVarContent(a, WD_ALIGNMENT);  // the record stays in its store
  // Protection belongs to the variable, not the file: the record's own bit is dropped and the
  // variable's current one kept.
  unsigned keep = a->flags & VA_PROTECTED;
  a->flags = (d.a.flags & ~static_cast<unsigned>(VA_PROTECTED)) | keep;
  a->nseq = d.a.nseq;
  a->length = d.a.length;
  a->nID = d.a.nID;
  // Each pointer handed over is nulled in the staged record; otherwise its destructor would free
  // memory the variable now uses.
  a->se = d.a.se, d.a.se = nullptr;
  a->al = d.a.al, d.a.al = nullptr;
  a->m1 = d.a.m1, d.a.m1 = nullptr;
  a->score = d.a.score, a->gapScore = d.a.gapScore, a->pP = d.a.pP;
  a->consensus = d.a.consensus, d.a.consensus = nullptr;
  a->colors = d.a.colors, d.a.colors = nullptr;
  a->fields = d.a.fields, d.a.fields = nullptr;
  a->de = texts[0], a->text1 = texts[1], a->text2 = texts[2], a->text3 = texts[3];
  a->taborder = d.a.taborder;
  a->setting = d.a.setting;
  return a;
}
