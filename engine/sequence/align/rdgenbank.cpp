// The GenBank flat-file reader: every entry with an ORIGIN section becomes
// a sequence variable named by its accession (else its locus), described
// by its definition; with the option strip a sequence ends before its
// poly-A signal.
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/commands/seqtype.h"
#include "engine/sequence/align/seqread.h"
#include "engine/sequence/align/seqreaders.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"

namespace rdgenbank {

const char kLocus[] = "LOCUS       ";
const char kDefinition[] = "DEFINITION  ";
const char kAccession[] = "ACCESSION   ";
const char kPolyA[] = "     polyA_signal    ";

bool begins(const char* line, const char* key) { return std::strncmp(line, key, std::strlen(key)) == 0; }

// The first word from column 13 of a line that begins with a 12-character
// key; empty when there is none.
std::string wordAt13(const char* line) {
  const char* p = line + 12;
  while (*p == ' ' || *p == '\t') p++;
  const char* e = p;
  while (*e && *e != ' ' && *e != '\t') e++;
  return std::string(p, static_cast<size_t>(e - p));
}

// The bytes the shell's text buffer (the free part of the scratch area)
// offers to the residues of one entry.
long textRoom() {
  if (!sh->scratch || !sh->scratchTop) return sh->BufferSpace;
  long left = static_cast<long>(sh->BufferSpace - (sh->scratchTop - sh->scratch));
  return left > 0 ? left : 0;
}

int countOrigins() {
  int n = 0;
  for (char* p = bstrb(sh->gbfibf, "ORIGIN"); p; p = bstrb(p + 1, "ORIGIN")) n++;
  return n;
}

// The state of one read.
struct Reading {
  bool strip = false;
  std::string name, description, residues;
  long polyA = 0;
  long room = 0;
  int entries = 0, count = 0;
};

// Reads the sequence lines after ORIGIN into r->residues: letters in upper
// case, everything else dropped. 0 after [2542].
int readResidues(Reading* r) {
  r->residues.clear();
  for (char* line = bgets(); line && !begins(line, "//"); line = bgets()) {
    if (r->room - static_cast<long>(r->residues.size()) < 1025) {
      wrer("[2541] out of buffer space");
      continue;
    }
    for (const char* p = line; *p; p++) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 'a' && c <= 'z') r->residues += static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z') r->residues += static_cast<char>(c);
    }
  }
  if (r->room - static_cast<long>(r->residues.size()) < 2) return wrer("[2542] out of buffer space");
  return 1;
}

// Makes the sequence of the entry just read. 1 (also for an empty entry,
// which is skipped), 0 when the reading ends with failure.
int storeEntry(Reading* r) {
  long n = static_cast<long>(r->residues.size());
  if (n == 0) {
    if (settingOn("l_warn")) wrwarn(" Warning> [297] skipped empty sequence %s\n", r->name.c_str());
    r->description.clear();
    return 1;
  }
  if (r->polyA > 0) {
    if (n < r->polyA) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> [298] polyA_signal is not within sequence (%ld > len=%ld)\n", r->polyA, n);
    } else {
      if (settingOn("l_bug")) wrou("xxx %-32s %8ld %8ld\n", r->name.c_str(), r->polyA, n);
      n = r->polyA;
    }
  }
  std::string name = r->name.substr(0, r->name.find(' '));
  if (name.empty()) return 0;
  bool renamed = false;
  S_VASE* s = seqReadVariable(name.c_str(), &renamed);
  if (!s) return 0;
  if (!seqReadStore(s, r->residues.data(), static_cast<int>(n), r->description.c_str(), name.c_str(), renamed))
    return 0;
  r->count++;
  seqReadProgress(r->count, r->entries);
  r->description.clear();
  return 1;
}

// The description from column 13 and its continuation lines (those that
// begin with a blank); returns the first line after them, or null.
char* readDefinition(Reading* r, const char* line) {
  r->description = std::strlen(line) > 12 ? line + 12 : "";
  char* next = bgets();
  for (; next && next[0] == ' '; next = bgets()) {
    const char* p = next;
    while (*p == ' ') p++;
    if (r->description.empty() || r->description.back() != ' ') r->description += ' ';
    r->description += p;
  }
  return next;
}

// Failure after the reading began: the name table sorted again for the
// sequences made so far.
int fail() {
  seqReadEnd();
  soimshob();
  return 0;
}

}  // namespace rdgenbank

int rd_gb() {
  rdgenbank::Reading r;
  r.strip = gecmop(cm_strip) != 0;
  if (!sh->gbfibf) return wrer("[2540] wrong GenBank file");
  r.entries = rdgenbank::countOrigins();
  if (r.entries == 0) return wrer("[2540] wrong GenBank file");
  if (!seqReadBegin(r.entries)) return rdgenbank::fail();
  brewind();
  r.room = rdgenbank::textRoom();
  char* line = bgets();
  while (line) {
    if (rdgenbank::begins(line, rdgenbank::kLocus)) {
      r.name = rdgenbank::wordAt13(line);
      r.polyA = 0;
      if (settingOn("l_bug")) wrou(" %s \n", r.name.c_str());
    } else if (rdgenbank::begins(line, rdgenbank::kDefinition)) {
      line = rdgenbank::readDefinition(&r, line);
      continue;
    } else if (rdgenbank::begins(line, rdgenbank::kAccession)) {
      r.name = rdgenbank::wordAt13(line);
    } else if (r.strip && rdgenbank::begins(line, rdgenbank::kPolyA)) {
      const char* p = line + 21;
      if (*p == '<') p++;
      long at = std::strtol(p, nullptr, 10);
      r.polyA = at > 0 ? at - 1 : 0;  // only a position past the first counts
    } else if (rdgenbank::begins(line, "ORIGIN")) {
      if (!rdgenbank::readResidues(&r) || !rdgenbank::storeEntry(&r)) return rdgenbank::fail();
    }
    line = bgets();
  }
  if (r.count == 0) {
    rdgenbank::fail();
    return wrer("[2543] wrong GenBank file");
  }
  for (int i = 0; i < npseli; i++) vkSetSeqType_(pseli[i], -1);
  int replaced = seqReadReconcile();  // clears the reading flag
  // s_out names the one sequence left, also when entries of one name
  // replaced each other.
  if (r.count - replaced == 1 && npseli == 1) {
    append2sout(nullptr);
    append2sout(pseli[0]->name);
  }
  return r.count - replaced;
}
