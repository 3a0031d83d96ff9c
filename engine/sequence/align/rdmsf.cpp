// The MSF alignment reader: the "Name:" lines of the header give the
// sequences and their lengths, the block lines after "//" their residues
// and gaps, which become the alignment's column maps. Residue texts are
// sized by each header's length and the maps by the largest, both bounded
// by the bytes the file has left; block lines never write beyond them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/seqtype.h"
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/vars/sequence_services.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace rdmsf {

// One sequence of the header, with its write positions.
struct Member {
  S_VASE* s = nullptr;
  std::string given;   // the name as the header has it
  std::string legal;   // that name made legal, which block lines match
  bool firstOfName = false;  // no earlier member has the same header name
  char* text = nullptr;  // room for cap residues and a NUL (owned until stored)
  int cap = 0;
  int next = 0;    // next residue position
  int column = 0;  // next column
};

struct Reading {
  bool unique = false;  // a repeated legal name gets a unique one (an alignment is formed)
  std::vector<Member> members;
  // The first member of each header name: open addressing over member
  // indices plus one (0 is an empty slot) tagged with their hashes, one
  // block however many members there are, so that neither lookups nor its
  // release walk the heap.
  std::vector<size_t> byName;
  size_t last = 0;  // the member the previous block line named
  int** maps = nullptr;
  int width = 0;  // the largest length of the header
  ~Reading() {
    for (Member& m : members) std::free(m.text);
    free_mt(maps);
  }
};

size_t hashOf(const char* p, size_t n) {
  size_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; i++) h = (h ^ static_cast<unsigned char>(p[i])) * 1099511628211ull;
  return h;
}

// The member index of a full slot, and a full slot of a member.
size_t memberIn(size_t slot) { return (slot & 0xffffffffu) - 1; }
size_t slotFor(const char* word, size_t n, size_t k) { return (hashOf(word, n) >> 32 << 32) | (k + 1); }

// The slot of the name: the one holding a member of that header name, else
// the empty slot where it would go. A slot keeps the high half of its
// name's hash beside the member index plus one, so that a probe reads a
// member's name only when the two agree.
size_t slotOf(const Reading& r, const char* word, size_t n) {
  size_t mask = r.byName.size() - 1;
  size_t h = hashOf(word, n);
  size_t tag = h >> 32;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    size_t slot = r.byName[i];
    if (!slot) return i;
    if (slot >> 32 != tag) continue;
    const std::string& g = r.members[memberIn(slot)].given;
    if (g.size() == n && !std::memcmp(g.data(), word, n)) return i;
  }
}

// The table of the members' names, room for twice their number (a power
// of two), filled in one pass after the header so that its probes follow
// one another rather than each coming cold between two sequences made.
void tableNames(Reading* r) {
  size_t slots = 16;
  while (slots < 2 * r->members.size()) slots *= 2;
  r->byName.assign(slots, 0);
  for (size_t k = 0; k < r->members.size(); k++) {
    Member& m = r->members[k];
    size_t slot = slotOf(*r, m.given.data(), m.given.size());
    m.firstOfName = r->byName[slot] == 0;
    if (m.firstOfName) r->byName[slot] = slotFor(m.given.data(), m.given.size(), k);
  }
}

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(unsigned char c) { return isLetter(c) || (c >= '0' && c <= '9'); }

bool firstWordIsName(const char* line) { return std::strncmp(skipBlanks(line), "Name:", 5) == 0; }

int countHeaders() {
  int n = 0;
  brewind();
  for (char* line = bgets(); line && std::strncmp(line, "//", 2); line = bgets())
    if (firstWordIsName(line)) n++;
  brewind();
  return n;
}

// A header line "Name: <name> ... Len: <n>": the name and the length, which
// may follow flag words after the name. False when the line gives none.
bool parseHeader(const char* line, std::string* name, long* length) {
  const char* p = skipBlanks(line);
  if (std::strncmp(p, "Name:", 5)) return false;
  p = skipBlanks(p + 5);
  const char* e = p;
  while (*e && !blank(*e)) e++;
  if (e == p) return false;
  const char* len = std::strstr(e, "Len:");
  if (!len) return false;
  char* end = nullptr;
  long n = std::strtol(len + 4, &end, 10);
  if (end == len + 4) return false;
  name->assign(p, static_cast<size_t>(e - p));
  *length = n;
  return true;
}

// The bytes of the loaded text after line, which bound every count the
// file gives.
long bytesAfter(const char* line) {
  long used = static_cast<long>(line - sh->gbfibf) + static_cast<long>(std::strlen(line));
  long left = static_cast<long>(sh->gbfiln) - used;
  return left > 0 ? left : 0;
}

// Deletes the sequences this read made.
void deleteRead(const Reading& r) {
  for (const Member& m : r.members) {
    long index = m.s - sh->vase;
    if (index >= 0 && index < sh->nSequences && sh->vase[index].name[0]) dtSequence(static_cast<int>(index));
  }
}

// A header sequence: its variable (an empty sequence until the blocks are
// read) and its residue room. 0 after the message; *noMemory tells that
// the room could not be had.
int addMember(Reading* r, const std::string& given, long length, long remaining, bool* noMemory) {
  Member m;
  m.given = given;
  m.legal = legalSeqName(given.c_str(), static_cast<int>(given.size()), nullptr);
  bool renamed = false;
  m.s = seqReadVariable(given.c_str(), &renamed, r->unique);
  if (!m.s || !seqReadStore(m.s, "", 0, nullptr, nullptr, false)) return 0;
  if (length < 0) length = 0;
  if (length > remaining) length = remaining;
  if (length > 0x7ffffffe) length = 0x7ffffffe;
  m.cap = static_cast<int>(length);
  r->members.push_back(m);
  Member& added = r->members.back();
  added.text = msnew(added.cap);
  if (!added.text) {
    *noMemory = true;
    return 0;
  }
  if (added.cap > r->width) r->width = added.cap;
  return 1;
}

// True when the block line's word matches the member's legal name, whose
// '_' also stands for any character of the word that is neither a letter
// nor a digit (legal names replaced such characters by '_').
bool matchesLegal(const Member& m, const char* word, size_t n) {
  if (m.legal.size() != n) return false;
  for (size_t i = 0; i < n; i++) {
    char c = m.legal[i];
    unsigned char w = static_cast<unsigned char>(word[i]);
    if (c == w) continue;
    if (c == '_' && !isAlnum(w)) continue;
    return false;
  }
  return true;
}

// The member a block line's word names: the one whose header gave that
// very name, else the first whose legal name matches; members.size() for
// none. The header's own name comes first so that names whose legal forms
// coincide still find their rows, and a block costs no scan of the header.
// Block lines name the members in header order, so the one after the
// previous line's member is tried before the table.
size_t memberOf(const Reading& r, const char* word, size_t n) {
  size_t guess = r.last + 1 < r.members.size() ? r.last + 1 : 0;
  const Member& g = r.members[guess];
  if (g.firstOfName && g.given.size() == n && !std::memcmp(g.given.data(), word, n)) return guess;
  size_t hit = r.byName[slotOf(r, word, n)];
  if (hit) return memberIn(hit);
  size_t k = 0;
  while (k < r.members.size() && !matchesLegal(r.members[k], word, n)) k++;
  return k;
}

// A block line: its residues and gaps go to the member its first word
// names; a line that names none is skipped.
void readBlockLine(Reading* r, const char* line) {
  const char* word = skipBlanks(line);
  size_t n = 0;
  while (word[n] && !blank(word[n])) n++;
  if (!n) return;
  size_t k = memberOf(*r, word, n);
  if (k == r->members.size()) return;
  r->last = k;
  Member& m = r->members[k];
  int* row = r->maps[k];
  for (const char* p = word + n; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (isLetter(c)) {
      if (m.next >= m.cap || m.column >= r->width) continue;
      m.text[m.next] = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
      row[m.column++] = m.next++;
    } else if (c == '-' || c == '.' || c == '~') {
      // '~' marks end gaps in the files of some writers.
      if (m.column < r->width) row[m.column++] = -1;
    }
  }
}

// The maps: one row of the largest length per sequence, written column by
// column as block lines come; padGaps makes the columns no line reached
// gaps. False when memory ran out.
bool makeMaps(Reading* r) {
  int rows = static_cast<int>(r->members.size());
  r->maps = reinterpret_cast<int**>(new_mt(rows, r->width, static_cast<int>(sizeof(int))));
  return r->maps != nullptr;
}

// Every member's columns after its last written one are gaps. Rows are
// written in column order, so this is the whole of what no line reached,
// and the maps are touched once instead of being filled ahead.
void padGaps(Reading* r) {
  for (size_t k = 0; k < r->members.size(); k++)
    for (int c = r->members[k].column; c < r->width; c++) r->maps[k][c] = -1;
}

// Could an alignment variable of that name be made (no variable of another
// kind, no keyword holds it)?
bool freeForAlignment(const std::string& name) {
  if (name.empty()) return false;
  int type = fnimna(name.c_str(), nullptr);
  return type == WD_UNKNOWN || type == WD_ALIGNMENT;
}

// The alignment variable: the name asked for, else the base name with its
// last character replaced by a digit. Null after [2533].
S_VAAL* makeAlignment(const char* alignmentName) {
  std::string base = sh->fina.base ? sh->fina.base : "";
  std::string first = alignmentName && *alignmentName ? alignmentName : base;
  int index = -1;
  if (freeForAlignment(first) && mkshva(first.c_str(), WD_ALIGNMENT, &index)) return &sh->vaal[index];
  if (base.size() > 126) base.resize(126);
  for (char d = '0'; !base.empty() && d <= '9'; d++) {
    std::string name = base;
    name.back() = d;
    if (freeForAlignment(name) && mkshva(name.c_str(), WD_ALIGNMENT, &index)) return &sh->vaal[index];
  }
  wrer("[2533] can not create alignment");
  return nullptr;
}

// Forms the alignment of the members with the maps, which it takes over.
// 1, or 0 after the message.
int formAlignment(Reading* r, const char* alignmentName) {
  int n = static_cast<int>(r->members.size());
  S_VASE** list = NNEW(S_VASE*, n);
  if (!list) return 0;
  for (int k = 0; k < n; k++) list[k] = r->members[k].s;
  S_VAAL* a = makeAlignment(alignmentName);
  if (!a) {
    std::free(list);
    return 0;
  }
  a->nseq = n;
  a->length = r->width;
  a->se = list;
  a->al = r->maps;
  r->maps = nullptr;
  if (n == 1) {
    append2sout(nullptr);
    append2sout(list[0]->name);
  }
  if (markDistancesDue(a)) {
    cual = a;
    return 1;
  }
  dtAlignment(static_cast<int>(a - sh->vaal));
  return 0;
}

// Reads the header up to "//" into r; the line after it, or null at the
// end of the text. *ok false after a message (*noMemory when memory ran
// out).
char* readHeader(Reading* r, bool* ok, bool* noMemory) {
  *ok = true;
  char* line = bgets();
  for (; line && std::strncmp(line, "//", 2); line = bgets()) {
    std::string name;
    long length = 0;
    if (!parseHeader(line, &name, &length)) continue;
    if (!addMember(r, name, length, bytesAfter(line), noMemory)) {
      *ok = false;
      return nullptr;
    }
  }
  // The list follows the store should it have moved meanwhile.
  if (npseli == static_cast<int>(r->members.size()))
    for (int k = 0; k < npseli; k++) r->members[static_cast<size_t>(k)].s = pseli[k];
  return line;
}

}  // namespace rdmsf

int rd_msf(bool group, bool /*alignment*/, const char* alignmentName) {
  if (!sh->gbfibf) return 0;
  int headers = rdmsf::countHeaders();
  if (headers == 0) return wrer("[2529] missing sequence headers in the msf file %s", sh->gbfina);
  // The store grows once; the sequences then take over variables of their
  // names as plain creations do (a repeated name takes its own record
  // again and is left without residues), so the reading flag is cleared.
  if (!seqReadBegin(headers)) {
    seqReadEnd();
    return 0;
  }
  seqReadEnd();
  // The names this read made are let go while they are still warm, on
  // every way out, rather than by the next read.
  struct NamesGone {
    ~NamesGone() { seqReadEnd(); }
  } namesGone;
  rdmsf::Reading r;
  r.unique = !group;
  r.members.reserve(static_cast<size_t>(headers));
  bool ok = true, noMemory = false;
  char* line = rdmsf::readHeader(&r, &ok, &noMemory);
  if (!ok) {
    if (noMemory) rdmsf::deleteRead(r);
    return 0;
  }
  if (line) {
    if (r.members.empty()) return wrer("[2530] missing sequence headers in the msf file %s", sh->gbfina);
    rdmsf::tableNames(&r);
    if (r.width > 0 && !rdmsf::makeMaps(&r)) {
      rdmsf::deleteRead(r);
      return 0;
    }
    if (r.maps) {
      for (line = bgets(); line; line = bgets()) rdmsf::readBlockLine(&r, line);
      rdmsf::padGaps(&r);
    }
  }
  if (r.members.empty() || !r.maps) return wrer("[2531] can not identify legal sequences in a file");
  for (const rdmsf::Member& m : r.members)
    if (m.next == 0) {
      std::string name = m.s->name;
      rdmsf::deleteRead(r);
      return wrer("[2532] sequence %s has zero length in alignment file %s", name.c_str(), sh->gbfina);
    }
  // The texts go to their sequences, which now have their residues.
  for (rdmsf::Member& m : r.members) {
    m.text[m.next] = '\0';
    std::free(m.s->se);
    m.s->se = m.text;
    m.s->length = m.next;
    m.text = nullptr;
  }
  if (!group && !rdmsf::formAlignment(&r, alignmentName)) return 0;
  for (const rdmsf::Member& m : r.members) vkSetSeqType_(m.s, -1);
  return static_cast<int>(r.members.size());
}
