// The reader of the engine's own alignment text ("#>ali"): a first pass
// finds the blocks, the number of sequences and the width and takes the
// name, title and "#MATGAP" lines; a second pass fills the column maps,
// the residue texts, the secondary-structure texts and the comment and
// mask lines. Residues go to private texts first and reach the shell's
// sequences only after the whole text was read, so a failed reading
// leaves the sequences it found in the shell as they were; every write is
// bounded by the width and by the text it goes to.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"
#include "engine/objects/commands/seqtype.h"
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace rdalitext {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAlnum(unsigned char c) { return isLetter(c) || (c >= '0' && c <= '9'); }
bool isGap(char c) { return c == '-' || c == '.'; }

// The four annotation lines: comment lines 1 to 3 and the mask line.
enum { kComment1 = 0, kMask = 3, kAnnotations = 4 };

// Kinds of lines.
enum LineKind { kBlank, kMatgap, kTitle, kName, kAnnotation, kHash, kSequence };

// A line without content: empty or blanks only.
bool blankLine(const char* line) {
  while (blank(*line)) line++;
  return *line == '\0';
}

// The kind of a line; for annotation lines *which gets the line (0 to 3,
// -1 for a comment number outside 1 to 3).
LineKind kindOf(const char* line, int* which) {
  if (blankLine(line)) return kBlank;
  if (line[0] != '#') return kSequence;
  if (!std::strncmp(line, "#MATGAP", 7)) return kMatgap;
  if (!std::strncmp(line, "# Title: ", 9)) return kTitle;
  if (!std::strncmp(line, "#>ali ", 6)) return kName;
  if (!std::strncmp(line, "# Mask:", 7)) {
    *which = kMask;
    return kAnnotation;
  }
  if (!std::strncmp(line, "# Comment", 9) && line[9] >= '0' && line[9] <= '9' && line[10] == ':') {
    long n = std::strtol(line + 9, nullptr, 10);
    *which = n >= 1 && n <= 3 ? static_cast<int>(n) - 1 : -1;
    return kAnnotation;
  }
  return kHash;
}

// The first word of a line (after leading blanks) and its length.
const char* firstWord(const char* line, size_t* n) {
  while (blank(*line)) line++;
  size_t k = 0;
  while (line[k] && !blank(line[k])) k++;
  *n = k;
  return line;
}

// The residue text of a sequence line: after the name and its blanks.
const char* residueText(const char* word, size_t n) {
  const char* p = word + n;
  while (blank(*p)) p++;
  return p;
}

// The columns of a residue text: its letters and gap characters (blanks
// between groups and position numbers are not columns).
int columnsOf(const char* text) {
  int n = 0;
  for (; *text; text++)
    if (isLetter(static_cast<unsigned char>(*text)) || isGap(*text)) n++;
  return n;
}

// What the comment lines of the text give the alignment.
struct Header {
  bool matgap = false;
  char matrix[11] = "";
  double open = 0, extension = 0;
  bool hasTitle = false;
  std::string title;
  std::string name;  // of the "#>ali" line, made legal, or empty
};

void takeMatgap(const char* line, Header* h) {
  const char* p = line + 7;
  while (blank(*p)) p++;
  size_t n = 0;
  while (p[n] && !blank(p[n])) n++;
  double open = 0, extension = 0;
  if (std::sscanf(p + n, "%lf %lf", &open, &extension) != 2) return;
  size_t keep = n < 10 ? n : 10;
  std::memcpy(h->matrix, p, keep);
  h->matrix[keep] = '\0';
  h->open = open;
  h->extension = extension;
  h->matgap = true;
}

void takeTitle(const char* line, Header* h) {
  const char* p = line + 9;
  while (*p == ' ' || *p == '\t') p++;
  std::string t = p;
  while (!t.empty() && t.back() == '\r') t.pop_back();
  h->title = t;
  h->hasTitle = true;
}

void takeName(const char* line, Header* h) {
  const char* p = line + 6;
  size_t n = 0;
  while (p[n] && !blank(p[n])) n++;
  if (n < 1 || n > VA_NAME_MAX) return;
  h->name = legalName(std::string(p, n).c_str());
}

// The shape of the text: sequences, width, blocks.
struct Shape {
  int nse = 0;
  long long width = 0;
  int secondBlock = 0;  // line number of the second block's first line, 0 for one block
  std::string firstName;
};

// Pass 1. False after [2534] or [2535]; shape->nse 0 when the text holds no
// sequence line.
bool readShape(Shape* shape, Header* header) {
  int number = 0, blocks = 0, blockStart = 0, blockColumns = 0, lines = 0;
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    number++;
    int which = 0;
    switch (kindOf(line, &which)) {
      case kMatgap: takeMatgap(line, header); continue;
      case kTitle: takeTitle(line, header); continue;
      case kName: takeName(line, header); continue;
      case kSequence: break;
      default: continue;
    }
    size_t n = 0;
    const char* word = firstWord(line, &n);
    int columns = columnsOf(residueText(word, n));
    bool starts = blocks == 0 || (n == shape->firstName.size() && !std::strncmp(word, shape->firstName.c_str(), n));
    if (!starts) {
      lines++;
      if (columns != blockColumns)
        return wrer("[2535] seq.lengths not equal within alignment fragment (lines %d and %d, %d vs.%d)", number,
                    blockStart, columns, blockColumns);
      continue;
    }
    if (blocks == 0) {
      shape->firstName.assign(word, n);
    } else if (blocks == 1) {
      shape->nse = lines;
      shape->secondBlock = number;
    } else if (lines != shape->nse) {
      return wrer("[2534] missing (or extra) sequences in lines %d:%d", blockStart, number - 1);
    }
    blocks++;
    blockStart = number;
    blockColumns = columns;
    lines = 1;
    shape->width += columns;
  }
  if (blocks == 1) shape->nse = lines;
  else if (blocks > 1 && lines != shape->nse)
    return wrer("[2534] missing (or extra) sequences in lines %d:%d", blockStart, number);
  brewind();
  return true;
}

// One sequence of the text while it is read.
struct Member {
  std::string word;     // its name in the first block
  std::string key;      // that name made legal
  S_VASE* s = nullptr;  // the shell's sequence (reused or made by this reading)
  bool made = false;    // made by this reading
  bool differs = false; // reused, but the file's residues are not its own
  bool served = false;  // has had its line in the current block
  char* text = nullptr; // room for width residues and a NUL
  int next = 0;         // residues written
  int column = 0;       // columns written
  bool hasSs = false;   // the file gave a secondary-structure line
  std::string ss;       // what those lines gave
};

struct Reading {
  Shape shape;
  int width = 0;
  std::vector<Member> members;
  int** maps = nullptr;
  char* notes[kAnnotations] = {};  // the annotation lines, width characters each, or null
  // The last sequence line: where its residue text stands in it, the
  // positions of its columns in that text and the column it started at.
  std::vector<int> lastColumns;
  long lastOffset = -1;
  int lastStart = 0;
  ~Reading() {
    for (Member& m : members) std::free(m.text);
    free_mt(maps);
    for (char* t : notes) std::free(t);
  }
};

// True when the word names the member: the name of its first-block line,
// or the legal name whose '_' also stands for any character of the word
// that is neither a letter nor a digit.
bool names(const Member& m, const char* word, size_t n) {
  if (m.word.size() == n && !std::memcmp(m.word.data(), word, n)) return true;
  if (m.key.size() != n) return false;
  for (size_t i = 0; i < n; i++) {
    unsigned char w = static_cast<unsigned char>(word[i]);
    if (m.key[i] != static_cast<char>(w) && !(m.key[i] == '_' && !isAlnum(w))) return false;
  }
  return true;
}

// The member a later block's line names that has not had its line in this
// block; members.size() for none.
size_t memberOf(const Reading& r, const char* word, size_t n) {
  size_t k = 0;
  while (k < r.members.size() && (r.members[k].served || !names(r.members[k], word, n))) k++;
  return k;
}

// A sequence of the first block: the shell's sequence of that name, or a
// new one. A name met before in this block gets a name of its own, so that
// no two rows share a sequence. 1, or 0 after the message.
int registerMember(Reading* r, const char* word, size_t n) {
  if (static_cast<int>(r->members.size()) >= r->shape.nse) return 0;
  Member m;
  m.word.assign(word, n);
  m.key = legalSeqName(m.word.c_str(), static_cast<int>(n), nullptr);
  std::string name = m.key;
  bool repeated = false;
  for (const Member& o : r->members) repeated = repeated || o.key == m.key;
  if (repeated) {
    name = makeVekName(m.key.c_str(), -1, MKNAME_VALID | MKNAME_UNIQUE);
    if (settingOn("l_info"))
      wrou(" Info> sequence %s occurs again in file %s and is read as %s\n", m.key.c_str(), sh->gbfina, name.c_str());
  }
  int index = -1;
  bool reuse = !repeated && fnimna(name.c_str(), &index) == WD_SEQUENCE && index >= 0 && index < sh->nSequences;
  // A sequence this reading already holds (one it made under a unique
  // name that a later row names) is not shared by two rows.
  for (const Member& o : r->members) reuse = reuse && o.s != &sh->vase[index];
  if (!reuse && !repeated && index >= 0 && fnimna(name.c_str(), nullptr) == WD_SEQUENCE)
    name = makeVekName(m.key.c_str(), -1, MKNAME_VALID | MKNAME_UNIQUE);
  if (reuse) {
    m.s = &sh->vase[index];
  } else {
    if (!mkshva(name.c_str(), WD_SEQUENCE, &index) || index < 0 || index >= sh->nSequences) return 0;
    m.s = &sh->vase[index];
    m.made = true;
  }
  m.text = msnew(r->width);
  if (!m.text) return 0;
  m.served = true;
  pseli[npseli++] = m.s;
  r->members.push_back(std::move(m));
  return 1;
}

// The residue text of a sequence line goes to member k: letters to its
// next residue and column, gap characters to gap columns, up to the width.
void walkResidues(Reading* r, size_t k, const char* line, const char* text) {
  Member& m = r->members[k];
  int* row = r->maps[k];
  r->lastOffset = static_cast<long>(text - line);
  r->lastStart = m.column;
  r->lastColumns.clear();
  for (const char* p = text; *p; p++) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool letter = isLetter(c);
    if (!letter && !isGap(*p)) continue;
    r->lastColumns.push_back(static_cast<int>(p - text));
    if (m.column >= r->width) continue;
    if (!letter) {
      row[m.column++] = -1;
      continue;
    }
    if (!m.made && !m.differs && (m.next >= m.s->length || !m.s->se || m.s->se[m.next] != static_cast<char>(c)))
      m.differs = true;
    m.text[m.next] = static_cast<char>(c);
    row[m.column++] = m.next++;
  }
}

// An annotation line under a block: its characters in the columns of the
// last sequence line go to the same columns of that annotation. The block's
// first column is the row's, not a count of earlier lines of that kind: the
// writer leaves out a mask line over blank columns. False when memory ran
// out.
bool takeAnnotation(Reading* r, int which, const char* line) {
  if (which < 0 || r->lastOffset < 0) return true;
  if (!r->notes[which]) {
    r->notes[which] = msnew(r->width);
    if (!r->notes[which]) return false;
    std::memset(r->notes[which], ' ', static_cast<size_t>(r->width));
  }
  long length = static_cast<long>(std::strlen(line));
  int at = r->lastStart;
  for (int p : r->lastColumns) {
    if (at >= r->width) break;
    long i = r->lastOffset + p;
    if (i < length && line[i] != '\r') r->notes[which][at] = line[i];
    at++;
  }
  return true;
}

// A "#name" line of a member: its non-blank characters continue the
// member's secondary structure, at most width of them.
void takeStructure(Reading* r, const char* line) {
  size_t n = 0;
  const char* word = line + 1;
  while (word[n] && !blank(word[n])) n++;
  if (!n || !word[n]) return;
  size_t k = 0;
  while (k < r->members.size() && !names(r->members[k], word, n)) k++;
  if (k == r->members.size()) return;
  Member& m = r->members[k];
  m.hasSs = true;
  for (const char* p = word + n; *p; p++)
    if (!blank(*p) && static_cast<int>(m.ss.size()) < r->width) m.ss += *p;
}

// Deletes the sequences this reading made; reused ones are untouched.
void deleteMade(Reading* r) {
  std::vector<long> made;
  for (const Member& m : r->members)
    if (m.made) made.push_back(m.s - sh->vase);
  // Highest first: a deletion moves only the records after it.
  for (size_t i = made.size(); i-- > 0;) {
    long index = made[i];
    if (index >= 0 && index < sh->nSequences && sh->vase[index].name[0]) dtSequence(static_cast<int>(index));
  }
  for (Member& m : r->members) m.s = nullptr;
  npseli = 0;
}

// Pass 2. 1, or 0 after the message (the sequences made are deleted).
int readRows(Reading* r) {
  int number = 0;
  size_t firstLength = r->shape.firstName.size();
  for (char* line = bgets(); line; line = bgets()) {
    number++;
    int which = -1;
    LineKind kind = kindOf(line, &which);
    if (kind == kAnnotation) {
      if (!takeAnnotation(r, which, line)) return 0;
      continue;
    }
    if (kind == kHash && line[1] != '#') takeStructure(r, line);
    if (kind != kSequence) continue;
    size_t n = 0;
    const char* word = firstWord(line, &n);
    const char* text = residueText(word, n);
    if (!r->shape.secondBlock || number < r->shape.secondBlock) {
      if (!registerMember(r, word, n)) return 0;
      walkResidues(r, r->members.size() - 1, line, text);
      continue;
    }
    if (n == firstLength && !std::strncmp(word, r->shape.firstName.c_str(), n))
      for (Member& m : r->members) m.served = false;
    size_t k = memberOf(*r, word, n);
    if (k == r->members.size())
      return wrer("[2536] unexpected new seq.name in line %d of file %s :\n%s", number, sh->gbfina, line);
    r->members[k].served = true;
    walkResidues(r, k, line, text);
  }
  return 1;
}

// Could an alignment variable of that name be made (no variable of another
// kind, no keyword holds it)?
bool freeForAlignment(const std::string& name) {
  if (name.empty()) return false;
  int type = fnimna(name.c_str(), nullptr);
  return type == WD_UNKNOWN || type == WD_ALIGNMENT;
}

bool makeNamed(const std::string& name, int* index) {
  return freeForAlignment(name) && mkshva(name.c_str(), WD_ALIGNMENT, index);
}

// The alignment variable: the name given, else that of the "#>ali" line or
// the file's base name; failing that, the latter with its last character
// replaced by a digit. Null after [2538].
S_VAAL* makeAlignment(const char* given, const Header& h) {
  std::string base = sh->fina.base ? sh->fina.base : "";
  std::string fallback = !h.name.empty() ? h.name : base.empty() ? std::string() : std::string(legalName(base.c_str()));
  std::string first = given && *given ? std::string(legalName(given)) : fallback;
  int index = -1;
  if (makeNamed(first, &index)) return &sh->vaal[index];
  for (char d = '0'; !fallback.empty() && d <= '9'; d++) {
    std::string name = fallback;
    name.back() = d;
    if (!makeNamed(name, &index)) continue;
    if (settingOn("l_warn"))
      wrwarn(" Warning> [3669] name of the alignment '%s' was changed to '%s'\n", fallback.c_str(), name.c_str());
    return &sh->vaal[index];
  }
  wrer("[2538] can not create alignment");
  return nullptr;
}

// A sequence whose residues differ from the file's loses its links and
// contents and takes the file's residues; its secondary structure stays
// for the length check.
void replaceSequence(Member* m) {
  S_VASE* s = m->s;
  if (settingOn("l_warn")) wrwarn(" Warning> [295] sequence  %s  is unlinked and replaced\n", s->name);
  if (!m->hasSs && s->seex && s->seex->ss) {
    m->ss = s->seex->ss;
    m->hasSs = true;
  }
  freeSequence(s);
  m->made = true;
}

// The member's secondary structure when the file gave one (or it came
// from a replaced sequence): kept when it has one character per residue,
// else disregarded with [296]. 1, or 0 when memory ran out.
int placeStructure(Member* m) {
  S_VASE* s = m->s;
  if (!m->hasSs) return 1;
  int n = static_cast<int>(m->ss.size());
  if (n != s->length) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [296] sec/structure string for  %s  disregarded: %ser than sequence\n", s->name,
             n < s->length ? "short" : "long");
    return 1;
  }
  char* text = msncpy(m->ss.c_str(), n);
  if (!text) return 0;
  S_SEEX* x = ownSeex(s);
  if (!x) return std::free(text), 0;
  std::free(x->ss);
  x->ss = text;
  return 1;
}

// The sequences get what the file gave them. 1, or 0 when memory ran out.
int placeSequences(Reading* r) {
  for (Member& m : r->members) {
    // A reused sequence must agree over its whole length, not only up to
    // the file's last residue.
    if (!m.made && !m.differs && m.next != m.s->length) m.differs = true;
    if (m.differs) replaceSequence(&m);
    if (m.made) {
      m.text[m.next] = '\0';
      std::free(m.s->se);
      m.s->se = m.text;
      m.s->length = m.next;
      m.text = nullptr;
    }
    if (!placeStructure(&m)) return 0;
    vkSetSeqType_(m.s, -1);
  }
  return 1;
}

// Fills the alignment with the members, maps, annotation lines and what the
// comment lines gave. 1, or 0 after the message (the alignment is deleted).
int fillAlignment(Reading* r, S_VAAL* a, const Header& h, bool group) {
  int n = static_cast<int>(r->members.size());
  S_VASE** list = NNEW(S_VASE*, static_cast<long long>(n) + 1);
  char* source = sh->gbfina[0] ? msncpy(sh->gbfina, -1) : nullptr;
  char* title = h.hasTitle ? msncpy(h.title.c_str(), -1) : nullptr;
  if (!list || (sh->gbfina[0] && !source) || (h.hasTitle && !title)) {
    std::free(list), std::free(source), std::free(title);
    dtAlignment(static_cast<int>(a - sh->vaal));
    return 0;
  }
  for (int k = 0; k < n; k++) list[k] = r->members[static_cast<size_t>(k)].s;
  list[n] = nullptr;
  a->nseq = n;
  a->length = r->width;
  a->se = list;
  a->al = r->maps;
  r->maps = nullptr;
  char** lines[kAnnotations] = {&a->text1, &a->text2, &a->text3, &a->mask};
  for (int i = 0; i < kAnnotations; i++) {
    *lines[i] = r->notes[i];
    r->notes[i] = nullptr;
  }
  a->sourceFile = source;
  a->de = title;
  if (h.matgap) {
    std::memcpy(a->type, h.matrix, sizeof a->type);
    a->gapOpen = h.open;
    a->gapExtension = h.extension;
  }
  if (!group && !markDistancesDue(a)) {
    dtAlignment(static_cast<int>(a - sh->vaal));
    return 0;
  }
  return 1;
}

// The maps: every column a gap until a line reaches it. False when memory
// ran out.
bool makeMaps(Reading* r) {
  int rows = r->shape.nse;
  r->maps = reinterpret_cast<int**>(new_mt(rows, r->width, static_cast<int>(sizeof(int))));
  if (!r->maps) return false;
  for (int k = 0; k < rows; k++)
    for (int c = 0; c < r->width; c++) r->maps[k][c] = -1;
  return true;
}

}  // namespace rdalitext

int rdVEKalignment(bool group, bool /*alignment*/, const char* alignmentName) {
  using namespace rdalitext;
  if (!sh->gbfibf) return 0;
  Reading r;
  Header h;
  if (!readShape(&r.shape, &h) || r.shape.nse < 1) return 0;
  if (r.shape.width < 1) {
    std::string name = legalSeqName(r.shape.firstName.c_str(), static_cast<int>(r.shape.firstName.size()), nullptr);
    return wrer("[2537] sequence %s has zero length in alignment file %s", name.c_str(), sh->gbfina);
  }
  if (r.shape.width > 0x7ffffffe) return wrer("%s", NOMORE_MESSAGE[0]);
  r.width = static_cast<int>(r.shape.width);
  // Room for the sequences this reading may make, then plain creations.
  if (!seqReadBegin(r.shape.nse)) {
    seqReadEnd();
    return 0;
  }
  seqReadEnd();
  if (!makeMaps(&r)) return 0;
  r.members.reserve(static_cast<size_t>(r.shape.nse));
  if (!readRows(&r)) {
    deleteMade(&r);
    return 0;
  }
  for (const Member& m : r.members)
    if (m.next == 0) {
      std::string name = m.s->name;
      deleteMade(&r);
      return wrer("[2537] sequence %s has zero length in alignment file %s", name.c_str(), sh->gbfina);
    }
  if (!placeSequences(&r)) return 0;
  int n = static_cast<int>(r.members.size());
  S_VAAL* a = makeAlignment(alignmentName, h);
  if (!a || !fillAlignment(&r, a, h, group)) return 0;
  cual = a;
  if (n == 1) {
    append2sout(nullptr);
    append2sout(a->se[0]->name);
  }
  return n;
}
