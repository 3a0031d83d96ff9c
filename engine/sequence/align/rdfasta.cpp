// The FASTA and PIR reader over the loaded file (lines ended by NULs):
// entries counted first so that the store grows once, residues gathered
// in one reused buffer, the engine's annotation blocks (secondary
// structure, feature mask, accessibility) laid over the sequence lines,
// and the alignment formed from equally long gapped entries. Also the
// FASTA header writer and the Orig.name of a renamed sequence.
#include "engine/sequence/align/rdfasta.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/objects/vekname.h"
#include "engine/objects/commands/seqtype.h"  // vkSetSeqType_
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/sequence/align/seqdistance.h"  // al2WLdimt
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/varcounts.h"  // append2sout
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace rdfasta {

const char kOrigMarker[] = " Orig.name: ";

// Free room the gathered residues must leave in the text buffer before a
// line is taken, and after the last one.
enum { LINE_ROOM = 1025, END_ROOM = 2 };

// The residue translation: letters to upper case, '-' and '.' to a gap,
// '*' kept; 0 drops the byte.
struct Translation {
  char to[256];
  Translation() {
    std::memset(to, 0, sizeof to);
    for (int c = 'A'; c <= 'Z'; c++) to[c] = to[c + 32] = static_cast<char>(c);
    to[static_cast<unsigned char>('-')] = to[static_cast<unsigned char>('.')] = '-';
    to[static_cast<unsigned char>('*')] = '*';
  }
};
const Translation kTranslation;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// What the three annotation blocks are called in their messages.
struct Block {
  const char* mark;       // the line that opens it
  const char* tooLong;    // error when it holds more characters than residues
  const char* misaligned; // warning for a line that does not match its sequence line
};
const Block kBlocks[3] = {
    {">", "[2547] too long annotation for sequence  %s",
     " Warning> [300] format misalignment in annotation for sequence  %s\n"},
    {">>", "[2548] too long feature annotation for sequence  %s",
     " Warning> [301] format misalignment in feature annotation for sequence  %s\n"},
    {">#", "[2549] too long accessibility annotation for sequence  %s",
     " Warning> [302] format misalignment in accessibility annotation for sequence  %s\n"},
};

struct Reader {
  bool pir, alignment, group, automatic, select, comment;
  char* end;                 // one past the loaded text (its spare byte holds a NUL)
  long long room;            // the text buffer's size
  std::string residues;      // the entry being gathered
  std::string name, description;
  int first = 0;             // L: length of the first non-empty entry
  int autoState = 0;         // with auto: 1 equal lengths so far, -1 lengths differ
  bool gaps = false;
  long entries = 0;
  int previousLength = 0;
  std::string previousName;
};

char* nextLine(const Reader& r, char* line) {
  if (line >= r.end) return r.end;
  char* nul = static_cast<char*>(std::memchr(line, 0, static_cast<size_t>(r.end - line)));
  return nul ? nul + 1 : r.end;
}

bool ignored(const Reader& r, const char* line) { return r.comment && *line == '#'; }

// The next line at or after line that is not ignored.
char* usable(const Reader& r, char* line) {
  while (line < r.end && ignored(r, line)) line = nextLine(r, line);
  return line;
}

// Headers counted once per run of '>' lines.
long countEntries(const Reader& r, char* text) {
  long n = 0;
  bool previous = false;
  for (char* line = text; line < r.end; line = nextLine(r, line)) {
    if (ignored(r, line)) continue;
    bool header = *line == '>';
    if (header && !previous) n++;
    previous = header;
  }
  return n;
}

// The name (first word of the name field) and the description (from the
// next word to the end of the line) of a header.
void parseHeader(Reader& r, const char* line) {
  size_t n = std::strlen(line);
  const char* p = line + (r.pir ? (n < 4 ? n : 4) : 1);
  while (isBlank(*p)) p++;
  const char* e = p;
  while (*e && !isBlank(*e)) e++;
  r.name.assign(p, static_cast<size_t>(e - p));
  while (isBlank(*e)) e++;
  const char* d = e + std::strlen(e);
  while (d > e && isBlank(d[-1])) d--;
  r.description.assign(e, static_cast<size_t>(d - e));
}

// Translates one sequence line onto the gathered residues. *stop becomes 1
// when a '*' ends the sequence, 2 when a leading '*' drops the entry.
void translate(Reader& r, const char* line, int* stop) {
  const bool keepStars = r.alignment || r.automatic;
  for (const char* p = line; *p; p++) {
    char t = kTranslation.to[static_cast<unsigned char>(*p)];
    if (!t) continue;
    if (t == '*') {
      if (r.residues.empty()) {
        *stop = 2;
        return;
      }
      if (!(keepStars && isLetter(p[1]))) {
        *stop = 1;
        return;
      }
    } else if (t == '-') {
      r.gaps = true;
    }
    r.residues += t;
  }
}

// One annotation block that starts at its mark line: its lines laid over
// the entry's sequence lines from the first one. Returns the line after
// the block (the next line beginning with '>'), null after the error.
char* readBlock(Reader& r, S_VASE* s, int kind, char* mark, char* sequenceLines) {
  const Block& b = kBlocks[kind];
  const int u = s->length;
  std::string text(static_cast<size_t>(u), ' ');
  int at = 0;
  bool warn = settingOn("l_warn");
  char* seq = usable(r, sequenceLines);
  char* line = usable(r, nextLine(r, mark));
  for (; line < r.end && *line != '>'; line = usable(r, nextLine(r, line))) {
    // Block line n lies beside the n-th line from the first sequence line,
    // whatever that line is: a block longer than its entry meets letters
    // of the lines after it and ends in the too-long error.
    const char* sl = seq < r.end ? seq : "";
    size_t sn = std::strlen(sl), bn = std::strlen(line);
    for (size_t i = 0; i < sn && i < bn; i++) {
      if (!isLetter(sl[i])) continue;
      if (at >= u) return wrer(b.tooLong, s->name), nullptr;
      text[static_cast<size_t>(at++)] = line[i];
    }
    if (bn != sn && warn) wrwarn(b.misaligned, s->name);
    if (seq < r.end) seq = usable(r, nextLine(r, seq));
  }
  S_SEEX* x = ownSeex(s);
  if (!x) return nullptr;
  char* copy = msncpy(text.c_str(), -1);
  if (!copy) return nullptr;
  char** slot = kind == 0 ? &x->ss : kind == 1 ? &x->ftmask : &x->ac;
  std::free(*slot);
  *slot = copy;
  return line;
}

// The annotation blocks after an entry, in their order, each optional;
// the line after them, null after an error.
char* readBlocks(Reader& r, S_VASE* s, char* line, char* sequenceLines) {
  for (int kind = 0; kind < 3 && line; kind++)
    if (line < r.end && !std::strcmp(line, kBlocks[kind].mark)) line = readBlock(r, s, kind, line, sequenceLines);
  return line;
}

// A usable alignment name, not the name of a variable of another kind
// nor of a sequence this read made; empty when the name can not be used.
bool usableAlignmentName(const std::string& name) {
  if (name.empty()) return false;
  int type = fnimna(name.c_str(), nullptr);
  if (type != WD_UNKNOWN && type != WD_ALIGNMENT) return false;
  for (int i = 0; i < npseli; i++)
    if (!std::strcmp(pseli[i]->name, name.c_str())) return false;
  return true;
}

// The alignment's variable: the name asked for, made legal and unique, or
// the file's base name cut by one character with a digit 1 to 9. Its
// store index, or -1 after [2551].
int alignmentVariable(const char* asked) {
  std::string name = makeVekName(asked && *asked ? asked : "ali", -1, MKNAME_VALID | MKNAME_UNIQUE);
  int index = -1;
  if (usableAlignmentName(name) && mkshva(name.c_str(), WD_ALIGNMENT, &index) && index >= 0) return index;
  std::string base = sh->fina.base ? sh->fina.base : "";
  size_t keep = name.size() > 0 ? name.size() - 1 : 0;
  if (keep > 125) keep = 125;
  base = base.substr(0, keep);
  for (char digit = '1'; digit <= '9'; digit++) {
    std::string candidate = base + digit;
    if (usableAlignmentName(candidate) && mkshva(candidate.c_str(), WD_ALIGNMENT, &index) && index >= 0) return index;
  }
  wrer("[2551] can not create alignment");
  return -1;
}

// Deletes the alignment made by this read: its name entry was appended
// unsorted, where a lookup would miss it, so the read is reconciled first.
int dropAlignment(int index) {
  std::string name = sh->vaal[index].name;
  seqReadReconcile();
  // Found again by name: the reconciliation may have moved it.
  if (fnimna(name.c_str(), &index) == WD_ALIGNMENT) dtAlignment(index);
  cual = nullptr;
  return 0;
}

// Gap positions leave the residues. The texts of one character per
// residue (structure, feature mask, accessibility) that the annotation
// blocks laid under the letters alone already run in residue order, padded
// to the gapped length: they end where the residues now end, so that every
// text keeps one character per residue. step(c, kept) moves position c of
// the residues to kept.
struct GapRemoval {
  S_VASE* s;
  char* texts[3] = {nullptr, nullptr, nullptr};
  explicit GapRemoval(S_VASE* seq) : s(seq) {
    if (S_SEEX* x = s->seex) {
      char* t[3] = {x->ss, x->ftmask, x->ac};
      for (int k = 0; k < 3; k++)
        if (t[k] && std::strlen(t[k]) == static_cast<size_t>(s->length)) texts[k] = t[k];
    }
  }
  void step(int c, int kept) { s->se[kept] = s->se[c]; }
  void end(int kept) {
    s->se[kept] = 0;
    for (char* t : texts)
      if (t) t[kept] = 0;
    s->length = kept;
  }
};

// The alignment of the sequences read: gaps leave the residue texts and go
// to the column maps. 1, or 0 after the message (the alignment deleted).
int formAlignment(const char* asked, S_VAAL** out) {
  int index = alignmentVariable(asked);
  if (index < 0) return 0;
  S_VAAL* a = &sh->vaal[index];
  const int n = npseli;
  const int width = pseli[n - 1]->length;
  a->se = NNEW(S_VASE*, n);
  a->al = reinterpret_cast<int**>(new_mt(n, width, sizeof(int)));
  if (!a->se || !a->al) return dropAlignment(index);
  std::memcpy(a->se, pseli, sizeof(S_VASE*) * static_cast<size_t>(n));
  a->nseq = n;
  a->length = width;
  for (int k = 0; k < n; k++) {
    S_VASE* s = pseli[k];
    int* row = a->al[k];
    GapRemoval gaps(s);
    int kept = 0, c = 0;
    for (; c < width && c < s->length; c++) {
      if (s->se[c] == '-') {
        row[c] = -1;
      } else {
        gaps.step(c, kept);
        row[c] = kept++;
      }
    }
    for (; c < width; c++) row[c] = -1;
    gaps.end(kept);
    if (!kept) {
      wrer("[2552] sequence %s has zero length in alignment file %s", s->name, sh->gbfina);
      return dropAlignment(index);
    }
  }
  if (!markDistancesDue(a)) return dropAlignment(index);
  if (!append2sout(nullptr) || !append2sout(a->name)) return dropAlignment(index);
  cual = a;
  if (out) *out = a;
  return 1;
}

// Removes the gaps of the sequences read; 0 after [2553] for one left
// empty.
int removeGaps() {
  for (int k = 0; k < npseli; k++) {
    S_VASE* s = pseli[k];
    GapRemoval gaps(s);
    int kept = 0;
    for (int c = 0; c < s->length; c++)
      if (s->se[c] != '-') gaps.step(c, kept++);
    gaps.end(kept);
    if (!kept) return wrer("[2553] sequence %s has zero length in alignment file %s", s->name, sh->gbfina);
  }
  return 1;
}

// One entry whose residues are gathered: checked, made and stored. 1, or
// 0 after the message.
int makeEntry(Reader& r, S_VASE** made) {
  *made = nullptr;
  if (static_cast<long long>(r.residues.size()) + END_ROOM > r.room) return wrer("[2546] out of buffer space");
  if (r.residues.empty()) {
    if (settingOn("l_warn")) wrwarn(" Warning> [299] skipped empty sequence %s\n", r.name.c_str());
    return 1;
  }
  const int u = static_cast<int>(r.residues.size());
  if (r.automatic) {
    if (r.first && u == r.first && r.autoState >= 0) r.autoState = 1;
    else if (r.first && u != r.first) r.autoState = -1;
  } else if (r.alignment && r.first && !r.group && u != r.first) {
    return wrer("invalid alignment file.\n %s has different length: %d != %d Try read sequence fasta..", r.name.c_str(),
                u, r.first);
  }
  if (!r.first) r.first = u;
  // A name repeated in a file that forms an alignment gets a name of its
  // own: both rows stay members instead of one deleting the other.
  const bool forming = !r.group && (r.automatic ? r.autoState >= 0 : r.alignment);
  bool renamed = false;
  S_VASE* s = seqReadVariable(r.name.c_str(), &renamed, forming);
  if (!s) return 0;
  if (r.select) s->flags |= VA_SELECTED;
  if (!seqReadStore(s, r.residues.data(), u, r.description.c_str(), r.name.c_str(), renamed)) return 0;
  if (r.alignment && npseli > 1 && r.pir && r.previousLength != u)
    wrou(" WARNING> not a valid PIR alignment file (%s and %s entries have dif.lengths: %d!=%d)\n",
         r.previousName.c_str(), r.name.c_str(), r.previousLength, u);
  r.previousLength = u;
  r.previousName = r.name;
  seqReadProgress(npseli, r.entries);
  *made = s;
  return 1;
}

// The entries of the file, from the first header on. 1, or 0 after the
// message.
int readEntries(Reader& r, char* text) {
  char* line = usable(r, text);
  while (line < r.end && *line != '>') line = usable(r, nextLine(r, line));
  bool full = false;
  while (line < r.end) {
    parseHeader(r, line);
    char* body = nextLine(r, line);
    if (r.pir) {
      body = usable(r, body);
      if (body >= r.end) return wrer("[2544] wrong pir file");
      body = nextLine(r, body);
    }
    r.residues.clear();
    int stop = 0;
    line = usable(r, body);
    for (; line < r.end && *line != '>'; line = usable(r, nextLine(r, line))) {
      if (stop) continue;
      if (static_cast<long long>(r.residues.size()) + LINE_ROOM > r.room) {
        // Reported once per entry: the lines after it would repeat it.
        if (!full) wrer("[2545] out of buffer space");
        full = true;
        continue;
      }
      translate(r, line, &stop);
    }
    full = false;
    if (stop == 2) continue;  // a leading '*': nothing is made of the entry
    S_VASE* s = nullptr;
    if (!makeEntry(r, &s)) return 0;
    if (s && !stop && line < r.end) {
      line = readBlocks(r, s, line, body);
      if (!line) return 0;
    }
  }
  return 1;
}

// After the last line: the alignment or the gaps removed, residue kinds,
// s_out; 1, or 0 after the message.
int finish(Reader& r, const char* alignmentName, S_VAAL** out) {
  bool alignment = r.automatic ? r.autoState > 0 : r.alignment;
  if (npseli < 2) alignment = false;
  if (!npseli) return wrer("[2550] wrong fasta file");
  if (alignment && !r.group) {
    if (!formAlignment(alignmentName, out)) return 0;
  } else if (r.gaps && !removeGaps()) {
    return 0;
  }
  for (int k = 0; k < npseli; k++)
    if (!vkSetSeqType_(pseli[k], -1)) return 0;
  if (npseli == 1 && (!append2sout(nullptr) || !append2sout(pseli[0]->name))) return 0;
  return 1;
}

// The Orig.name and where its marker begins, or false without one.
bool origName(const S_VASE* s, std::string* name, size_t* at) {
  if (!s || !s->de) return false;
  const char* m = std::strstr(s->de, kOrigMarker);
  if (!m) return false;
  const char* p = m + sizeof kOrigMarker - 1;
  while (*p == ' ') p++;
  size_t n = std::strcspn(p, " \t\r\n");
  if (n == 0) return false;
  name->assign(p, n);
  *at = static_cast<size_t>(m - s->de);
  return true;
}

}  // namespace rdfasta

int rd_pirfasta(bool pir, bool alignment, bool group, const char* alignmentName, S_VAAL** out,
                unsigned long long flags) {
  rdfasta::Reader r;
  r.pir = pir;
  r.alignment = alignment;
  r.group = group;
  r.automatic = (flags & KF_auto) != 0;
  r.select = (flags & KF_select) != 0;
  r.comment = gecmop(cm_comment) != 0;
  r.room = sh->BufferSpace;
  cual = nullptr;
  npseli = 0;
  if (!sh->gbfibf || sh->gbfiln <= 0) return wrer("[2550] wrong fasta file");
  char* text = sh->gbfibf;
  // Text-mode loading ends every line with a NUL; a piece after the last
  // one (a buffer loaded otherwise) is left out rather than read past.
  r.end = text + sh->gbfiln;
  while (r.end > text && r.end[-1]) r.end--;
  if (r.end == text) return wrer("[2550] wrong fasta file");
  r.entries = rdfasta::countEntries(r, text);
  if (!seqReadBegin(static_cast<int>(r.entries < 0x7fffffff ? r.entries : 0x7fffffff))) return 0;
  sh->gbfipo = text;
  if (!rdfasta::readEntries(r, text) || !rdfasta::finish(r, alignmentName, out)) return seqReadEnd(), 0;
  // s_out names the one sequence left, also when entries of one name
  // replaced each other.
  if (seqReadReconcile() > 0 && npseli == 1 && (!append2sout(nullptr) || !append2sout(pseli[0]->name)))
    return seqReadEnd(), 0;
  seqReadEnd();
  return npseli;
}

std::string origSeqName(const S_VASE* s) {
  std::string name;
  size_t at = 0;
  if (rdfasta::origName(s, &name, &at)) return name;
  return s ? s->name : "";
}

void seqHeaderParts(const S_VASE* s, std::string* name, std::string* description, bool* has) {
  *name = s->name;
  description->clear();
  *has = s->de != nullptr;
  if (!s->de) return;
  *description = s->de;
  std::string orig;
  size_t at = 0;
  if (settingOn("SEQUENCE.restoreOrigNames") && rdfasta::origName(s, &orig, &at)) {
    *name = orig;
    description->resize(at);
  }
}

void wrsehd(const S_VASE* s) {
  if (!s) return;
  std::string name, description;
  bool has = false;
  seqHeaderParts(s, &name, &description, &has);
  if (has) wrou(">%s %s\n", name.c_str(), description.c_str());
  else wrou(">%s\n", name.c_str());
}
