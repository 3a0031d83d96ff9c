// The SWISS-PROT flat-file reader: a table of line codes (first byte x 256
// + second byte) from the field list, a counting pass, then one sequence
// variable per entry with its description, its features as sites (painted
// into the feature mask; secondary structure into ss and off the list) and
// the kept line codes as extra records.
#include "engine/sequence/align/rdswiss.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/sequence/align/featurekeys.h"
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/sitelist.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/seqextras.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace rdswiss {

// Meanings of a line code.
enum { CODE_SKIP, CODE_ID, CODE_SQ, CODE_DE, CODE_DR, CODE_FT, CODE_KEEP };

// Key columns at or past this one continue the description above.
const int kKeyColumns = 34;

unsigned char codes[65536];

inline int codeIndex(const char* line) {
  return static_cast<unsigned char>(line[0]) * 256 + static_cast<unsigned char>(line[1]);
}

int meaning(const char* line) { return line[0] ? codes[codeIndex(line)] : static_cast<unsigned char>(CODE_SKIP); }

// The table from the field list; the five codes of the reader's own keep
// their meanings whatever the list says.
void fillCodes(int nFields, const char* const* fields) {
  std::memset(codes, CODE_SKIP, sizeof codes);
  for (int i = 0; fields && i < nFields; i++) {
    const unsigned char* f = reinterpret_cast<const unsigned char*>(fields[i]);
    if (!f) continue;
    if (f[0] == '*') {
      std::memset(codes, CODE_KEEP, sizeof codes);
      break;
    }
    if (!f[0] || !f[1]) continue;
    if (f[1] == '?' || f[1] == '*') {
      std::memset(codes + f[0] * 256, CODE_KEEP, 256);
    } else if (f[0] == '?') {
      for (int c = 0; c < 256; c++) codes[c * 256 + f[1]] = CODE_KEEP;
    } else {
      codes[f[0] * 256 + f[1]] = CODE_KEEP;
    }
  }
  codes[codeIndex("ID")] = CODE_ID;
  codes[codeIndex("SQ")] = CODE_SQ;
  codes[codeIndex("DE")] = CODE_DE;
  codes[codeIndex("DR")] = CODE_DR;
  codes[codeIndex("FT")] = CODE_FT;
}

// A line of the same code as first whose third character is a blank.
bool continues(const char* line, const char* first) {
  return line && line[0] == first[0] && line[1] == first[1] && line[0] && line[2] == ' ';
}

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

// The text from p with trailing blanks (and a carriage return) removed.
std::string trimmed(const char* p) {
  size_t n = std::strlen(p);
  while (n && (p[n - 1] == ' ' || p[n - 1] == '\t' || p[n - 1] == '\r')) n--;
  return std::string(p, n);
}

// The text after a line's two-letter code, blanks around it removed.
std::string afterCode(const char* line) { return trimmed(skipBlanks(line + 2)); }

// The gathered parts of the entry being read, freed unless handed over.
struct Entry {
  S_VASE* seq = nullptr;
  S_SWFT* sites = nullptr;
  S_SWFT** siteTail = &sites;
  S_SWFT* last = nullptr;  // the feature a continuation line extends
  S_SEFD* extra = nullptr;
  S_SEFD** extraTail = &extra;
  bool xref = false;

  void reset() {
    siteDeleteAll(&sites);
    siteTail = &sites;
    last = nullptr;
    for (S_SEFD* e = extra; e;) {
      S_SEFD* next = e->next;
      std::free(e->text);
      std::free(e);
      e = next;
    }
    extra = nullptr;
    extraTail = &extra;
    xref = false;
    seq = nullptr;
  }
  ~Entry() { reset(); }
};

// The state of one reading.
struct Reading {
  int nFields = 0;
  const char* const* fields = nullptr;
  int entries = 0;  // ID lines counted by the first pass
  bool warn = false, bug = false;
  std::string residues;
  Entry entry;
};

// Pass 1: ID lines and SQ lines with a blank third character.
void countEntries(int* ids, int* sqs) {
  *ids = *sqs = 0;
  brewind();
  for (char* line = bgets(); line; line = bgets()) {
    if (line[0] == 'I' && line[1] == 'D' && line[2]) (*ids)++;
    else if (line[0] == 'S' && line[1] == 'Q' && line[2] == ' ') (*sqs)++;
  }
}

// ID: the entry's sequence variable, made or taken over under the legal
// name; its extension starts as the shared amino-acid one. False when the
// variable can not be made.
bool startEntry(Reading* r, const char* line) {
  r->entry.reset();
  const char* p = skipBlanks(line + 2);
  const char* e = p;
  while (*e && *e != ' ' && *e != '\t' && *e != '\r') e++;
  std::string name(p, static_cast<size_t>(e - p));
  // a_ and v_ begin selections in the command language.
  if (name.size() >= 2 && name[1] == '_' && std::strchr("AaVv", name[0])) {
    std::string legal = "s" + name;
    if (r->warn)
      wrwarn(" Warning> illegal sequence name starting from '%c%c' changed to '%s'\n", name[0], name[1],
             legal.c_str());
    name = legal;
  }
  if (name.empty()) name = "s";
  bool renamed = false;
  S_VASE* s = seqReadVariable(name.c_str(), &renamed);
  if (!s) return false;
  freeSeexRecord(s->seex);
  s->seex = nullptr;
  r->entry.seq = s;
  return true;
}

// DE and its continuation lines joined by single blanks; the first line
// after them.
char* readDescription(Reading* r, char* line) {
  std::string d = afterCode(line);
  char* next = bgets();
  for (; continues(next, line); next = bgets()) {
    std::string more = afterCode(next);
    if (more.empty()) continue;
    if (!d.empty()) d += ' ';
    d += more;
  }
  S_VASE* s = r->entry.seq;
  std::free(s->de);
  s->de = d.empty() ? nullptr : msncpy(d.c_str(), -1);
  return next;
}

// A kept line code and its continuation lines as one extra record, their
// texts joined by newlines; the first line after them (null with *ok false
// when memory ran out).
char* readExtra(Reading* r, char* line, bool* ok) {
  std::string text = afterCode(line);
  char* next = bgets();
  for (; continues(next, line); next = bgets()) text += "\n" + afterCode(next);
  S_SEFD* e = NEW0(S_SEFD);
  if (!e || !(e->text = msncpy(text.c_str(), -1))) {
    std::free(e);
    *ok = false;
    return nullptr;
  }
  e->code[0] = line[0];
  e->code[1] = line[1];
  *r->entry.extraTail = e;
  r->entry.extraTail = &e->next;
  return next;
}

// The next blank-separated word from *p, which moves past it.
std::string word(const char** p) {
  const char* s = skipBlanks(*p);
  const char* e = s;
  while (*e && *e != ' ' && *e != '\t' && *e != '\r') e++;
  *p = e;
  return std::string(s, static_cast<size_t>(e - s));
}

// A residue number: the word with its leading mark (< or >) skipped, read
// as a real number and truncated. False when it is none or does not fit.
bool residueNumber(const std::string& w, char mark, int* value, bool* open) {
  const char* s = w.c_str();
  *open = *s == mark;
  if (*open) s++;
  char* end = nullptr;
  double v = std::strtod(s, &end);
  if (end == s || !std::isfinite(v) || v < -2147483647.0 || v > 2147483647.0) return false;
  *value = static_cast<int>(v);
  return true;
}

void echoFeature(const char* line, const S_SWFT* s) {
  wrou("%s\n", line);
  if (s->de)
    wrou(" %c %1d %-8s  %5d  %5d       %s\n", s->kind, s->ftclass & 15, s->key, s->from, s->to, s->de);
  else
    wrou(" %c %1d %-8s  %5d  %5d\n", s->kind, s->ftclass & 15, s->key, s->from, s->to);
}

// One FT line: a new feature, or words continuing the last one's
// description. False when memory ran out.
bool featureLine(Reading* r, const char* line) {
  const char* p = skipBlanks(line + 2);
  const char* keyStart = p;
  std::string key = word(&p);
  if (key.empty() || excludeField(key.c_str(), r->nFields, r->fields)) {
    // The lines continuing a dropped feature are dropped with it.
    if (!key.empty() && keyStart - line < kKeyColumns) r->entry.last = nullptr;
    return true;
  }
  Entry& e = r->entry;
  if (keyStart - line >= kKeyColumns) {
    std::string more = trimmed(keyStart);
    if (!e.last || !e.last->de || more.empty()) return true;
    std::string d = std::string(e.last->de) + " " + more;
    char* joined = msncpy(d.c_str(), -1);
    if (!joined) return false;
    std::free(e.last->de);
    e.last->de = joined;
    if (r->bug) echoFeature(line, e.last);
    return true;
  }
  e.last = nullptr;
  int from = 0, to = 0;
  bool openStart = false, openEnd = false;
  if (!residueNumber(word(&p), '<', &from, &openStart) || from <= 0) return true;
  if (!residueNumber(word(&p), '>', &to, &openEnd) || to < from) return true;
  S_SWFT* s = NEW0(S_SWFT);
  if (!s) return false;
  std::string d = trimmed(skipBlanks(p));
  if (!d.empty() && !(s->de = msncpy(d.c_str(), -1))) {
    std::free(s);
    return false;
  }
  int cls = 8;
  s->kind = trSwissTo1(key.c_str(), &cls, to - from);
  s->ftclass = static_cast<unsigned char>(cls & 15);
  s->from = from;
  s->to = to;
  if (s->kind == 's') setSitePoints(s, 2);
  if (openStart) s->flags |= SITE_OPEN_START;
  if (openEnd) s->flags |= SITE_OPEN_END;
  std::strncpy(s->key, key.c_str(), 8);
  s->key[8] = 0;
  s->labelOffset[0] = SITE_OFFSET_ANEW;
  *e.siteTail = s;
  e.siteTail = &s->next;
  e.last = s;
  if (r->bug) echoFeature(line, s);
  return true;
}

// FT and the FT lines after it; the first line after them.
char* readFeatures(Reading* r, char* line, bool* ok) {
  char* next = line;
  do {
    if (!featureLine(r, next)) {
      *ok = false;
      return nullptr;
    }
    next = bgets();
  } while (continues(next, "FT"));
  return next;
}

// Deletes the sequence variables this reading made.
void deleteRead() {
  seqReadEnd();
  for (int i = 0; i < npseli; i++) {
    long k = pseli[i] - sh->vase;
    if (k >= 0 && k < sh->nSequences && pseli[i]->name[0]) dtSequence(static_cast<int>(k));
  }
  npseli = 0;
}

// Deletes the entry's variable and takes it off the list of this read.
void dropEntry(S_VASE* s) {
  seqReadEnd();
  int n = 0;
  for (int i = 0; i < npseli; i++)
    if (pseli[i] != s) pseli[n++] = pseli[i];
  npseli = n;
  long k = s - sh->vase;
  if (k >= 0 && k < sh->nSequences && s->name[0]) dtSequence(static_cast<int>(k));
}

// The gathered sites and records handed to the entry's own extension; the
// sites painted, the secondary-structure ones then taken off the list.
bool finishExtension(Reading* r) {
  Entry& e = r->entry;
  if (!e.sites && !e.extra) return true;
  S_SEEX* x = NEW0(S_SEEX);
  if (!x) return false;
  x->reso = 0;  // amino acids
  x->sites = e.sites;
  x->extra = e.extra;
  x->xref = e.xref ? 1 : 0;
  e.sites = nullptr;
  e.extra = nullptr;
  e.siteTail = &e.sites;
  e.extraTail = &e.extra;
  e.last = nullptr;
  e.seq->seex = x;
  if (!x->sites) return true;
  if (!swft2ft(e.seq, true)) return false;
  for (S_SWFT** link = &x->sites; *link;) {
    if (((*link)->ftclass & 15) == 0) siteDeleteByLinkTo(link);
    else link = siteLinkToNext(*link);
  }
  return true;
}

// SQ: the residues of the lines beginning with a blank, up to "//".
// Returns 1 with the line after them in *next, 0 when the reading ends
// (*result is what rdSwiss returns).
int readResidues(Reading* r, int* result, char** next) {
  std::string& res = r->residues;
  res.clear();
  char* line = bgets();
  for (; line && line[0] == ' '; line = bgets())
    for (const char* p = line; *p; p++) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 'a' && c <= 'z') res += static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z') res += static_cast<char>(c);
    }
  S_VASE* s = r->entry.seq;
  if (line && !(line[0] == '/' && line[1] == '/')) {
    r->entry.reset();
    dropEntry(s);
    *result = r->entries - 1;
    return 0;
  }
  if (res.empty()) {
    r->entry.reset();
    deleteRead();
    *result = 0;
    return 0;
  }
  char* text = msncpy(res.data(), static_cast<int>(res.size()));
  if (!text) return *result = 0, 0;
  std::free(s->se);
  s->se = text;
  s->length = static_cast<int>(res.size());
  if (!finishExtension(r)) return *result = 0, 0;
  r->entry.reset();
  *next = line ? bgets() : nullptr;
  return 1;
}

// Ends a reading that stops early with result.
int stop(int result) {
  seqReadEnd();
  return result;
}

}  // namespace rdswiss

int rdSwiss(int nFields, const char* const* fields) {
  using namespace rdswiss;
  Reading r;
  r.nFields = fields ? nFields : 0;
  r.fields = fields;
  r.warn = settingOn("l_warn");
  r.bug = settingOn("l_bug");
  fillCodes(r.nFields, fields);
  int sqs = 0;
  if (sh->gbfibf) countEntries(&r.entries, &sqs);
  if (!sh->gbfibf || sqs == 0 || sqs != r.entries)
    return wrer("[2523] this file doesn't look like a SWISSPROT-formatted sequence file");
  if (!seqReadBegin(sqs)) return stop(0);
  brewind();
  char* line = bgets();
  while (line) {
    if (!line[0] || !line[1] || !line[2]) {
      line = bgets();
      continue;
    }
    bool ok = true;
    switch (meaning(line)) {
      case CODE_ID:
        if (!startEntry(&r, line)) return stop(npseli);
        line = bgets();
        break;
      case CODE_DE:
        if (!r.entry.seq) return stop(wrer("[2524] ID record is missing in read sequence swiss"));
        line = readDescription(&r, line);
        break;
      case CODE_DR:
      case CODE_KEEP: {
        if (!r.entry.seq) return stop(wrer("[2528] ID record is missing in read sequence swiss"));
        if (meaning(line) == CODE_DR) r.entry.xref = true;
        line = readExtra(&r, line, &ok);
        if (!ok) return stop(0);
        break;
      }
      case CODE_FT:
        if (!r.entry.seq) return stop(wrer("[2525] ID record is missing in read sequence swiss"));
        line = readFeatures(&r, line, &ok);
        if (!ok) return stop(0);
        break;
      case CODE_SQ: {
        if (!r.entry.seq) return stop(wrer("[2526] ID record is missing in read sequence swiss"));
        int result = 0;
        if (!readResidues(&r, &result, &line)) return stop(result);
        seqReadProgress(npseli, r.entries);
        break;
      }
      default: line = bgets();
    }
  }
  seqReadReconcile();
  if (r.entries == 1 && npseli >= 1) {
    append2sout(nullptr);
    append2sout(pseli[0]->name);
  }
  return r.entries;
}

int rd_swiss() {
  const S_VASTAY* f = static_cast<const S_VASTAY*>(settingRecord("swissFields", WD_SARRAY));
  return rdSwiss(f && f->pt ? f->size : 0, f ? f->pt : nullptr);
}
