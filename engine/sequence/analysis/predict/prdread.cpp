// The predictor's input files: whole-line reading, the file kind, the
// readers of FASTA, CLUSTAL, MSF, STRIDE and DSSP files (and the kinds
// without a reader), the choice of the sequences to predict and the
// observed states taken from a structure file.
#include "engine/sequence/analysis/predict/prdread.h"

#include <cctype>
#include <cstring>

#include "engine/sequence/analysis/predict/prddriver.h"
#include "engine/sequence/analysis/predict/prdmem.h"
#include "engine/sequence/analysis/predict/prdrecords.h"
#include "engine/sequence/analysis/predict/prdtrain.h"
#include "engine/shell/interp/vkshell.h"

const char ALNSYMBOLS[] = "ARNDCQEGHILKMFPSTWYVXZB-.";

namespace prdread {

enum {
  KIND_LINE = 1024,      // line buffer of the kind test: 1023 characters
  KIND_LINES = 10,       // lines looked at by the kind test
  HEADER_FIELDS = 100,   // fields of a FASTA header line
  DSSP_RESIDUES = 10000  // residues kept of one DSSP chain
};

// One physical line at a time, whole however long: the text ends in a line
// feed (added to a last line without one; a carriage return before it is
// dropped), and a NUL byte in the file ends the text early.
struct LineReader {
  explicit LineReader(FILE* in) : f(in) {}
  ~LineReader() { prdFree(buf); }
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  int next() {
    len = 0;
    int c = std::getc(f);
    if (c == EOF) return 0;
    while (c != EOF && c != '\n') {
      put(static_cast<char>(c));
      c = std::getc(f);
    }
    if (len > 0 && buf[len - 1] == '\r') len--;
    put('\n');
    put(0);
    len = std::strlen(buf);
    return 1;
  }
  // The character at a column counted from 1; a blank past the line's text.
  char col(size_t c) const {
    size_t text = len > 0 && buf[len - 1] == '\n' ? len - 1 : len;
    return c >= 1 && c <= text ? buf[c - 1] : ' ';
  }
  // Characters before the line feed.
  size_t textLength() const { return len > 0 && buf[len - 1] == '\n' ? len - 1 : len; }
  bool startsWith(const char* word) const { return !std::strncmp(buf, word, std::strlen(word)); }

  FILE* f;
  char* buf = nullptr;
  size_t room = 0;
  size_t len = 0;

private:
  void put(char c) {
    if (len + 1 > room) {
      room = room ? room * 2 : 256;
      buf = static_cast<char*>(myrealloc(buf, room));
    }
    buf[len++] = c;
  }
};

// A new record named name in the next slot of seqs.
PrdSequence* newRecord(PrdSequence** seqs, int* n, const char* name) {
  if (*n >= PRD_MAX_SEQUENCES) die("More than %d sequences in input file\n", PRD_MAX_SEQUENCES);
  PrdSequence* s = Init1Seq(name);
  seqs[(*n)++] = s;
  return s;
}

void setDescription(PrdSequence* s, const char* text) {
  prdFree(s->description);
  s->description = prdStrdup(text, -1);
}

// Appends a constant text (Add upper-cases its source in place).
void addText(char** text, const char* source) {
  char copy[8];
  std::snprintf(copy, sizeof copy, "%s", source);
  Add(text, copy, "");
}

// Fields of line up to max, the line unchanged.
int countFields(const char* line, int max) {
  int count = 0;
  for (const char* p = line; *p && count < max;) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) p++;
    if (!*p) break;
    count++;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
  }
  return count;
}

// The block layout shared by CLUSTAL and MSF alignments: the first block
// makes the records, later blocks fill them by line position; a block
// ends at a line of at most one character (empty blocks do not count).
struct Blocks {
  int first = 0;   // lines of the first block
  int prev = 0;    // lines of the last block that ended
  int blocks = 0;  // blocks begun
  int lines = 0;   // lines of the current block

  void end() {
    if (!lines) return;
    if (blocks == 1) first = lines;
    prev = lines;
    lines = 0;
  }
  // The record of the next line of a block, made in the first block.
  PrdSequence* line(PrdSequence** seqs, int* n, const char* name) {
    if (!lines) {
      blocks++;
      if (blocks >= 3 && prev != first) die("Inconsistent number of sequences in alignment blocks\n");
    }
    PrdSequence* s;
    if (blocks == 1) {
      s = newRecord(seqs, n, name);
    } else {
      // A later block longer than the first has no record for this line.
      if (lines >= first) die("Inconsistent number of sequences in alignment blocks\n");
      s = seqs[lines];
    }
    lines++;
    return s;
  }
};

}  // namespace prdread

void Add(char** text, char* source, const char* alphabet) {
  size_t have = *text ? std::strlen(*text) : 0;
  size_t more = std::strlen(source);
  char* out = static_cast<char*>(myrealloc(*text, have + more + 1));
  for (size_t i = 0; i < more; i++) {
    source[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(source[i])));
    if (!*alphabet || std::strchr(alphabet, source[i])) out[have++] = source[i];
  }
  out[have] = 0;
  *text = out;
}

int PrdGetFileType(FILE* f, const char* path) {
  char lines[prdread::KIND_LINES][prdread::KIND_LINE];
  int n = 0;
  while (n < prdread::KIND_LINES && std::fgets(lines[n], prdread::KIND_LINE, f)) {
    size_t len = std::strlen(lines[n]);
    // The rest of a longer line is not a line of its own.
    if (len + 1 == prdread::KIND_LINE && lines[n][len - 1] != '\n') {
      int c;
      while ((c = std::getc(f)) != EOF && c != '\n') {
      }
    }
    for (char* p = lines[n]; *p; p++) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    n++;
  }
  if (!n) die("Empty file %s\n", path);
  if (lines[0][0] == '>') return PRD_FASTA;
  if (lines[0][0] == '%') return PRD_GDE;
  if (!std::strncmp(lines[0], "rem", 3)) return PRD_STRIDE;
  if (std::strstr(lines[0], "sander") || (n >= 2 && std::strstr(lines[1], "sander"))) return PRD_DSSP;
  if (std::strstr(lines[0], "clustal")) return PRD_CLUSTAL;
  for (int i = 0; i < n; i++)
    if (std::strstr(lines[i], "msf") && std::strstr(lines[i], "..")) return PRD_MSF;
  die("Unknown file type %s\n", path);
}

int ReadFasta(FILE* f, PrdSequence** seqs) {
  prdread::LineReader in(f);
  int n = 0;
  PrdSequence* s = nullptr;
  while (in.next()) {
    if (in.buf[0] == '#') continue;
    if (in.buf[0] == '>') {
      char* fields[prdread::HEADER_FIELDS];
      int k = SplitString(in.buf + 1, fields, prdread::HEADER_FIELDS);
      s = prdread::newRecord(seqs, &n, k > 0 ? fields[0] : "");
      if (k > 1) prdread::setDescription(s, fields[1]);
      for (int i = 2; i < k; i++) {
        prdread::addText(&s->description, " ");
        Add(&s->description, fields[i], "");
      }
      continue;
    }
    // Sequence lines before the first header belong to no record.
    if (s) Add(&s->residues, in.buf, ALNSYMBOLS);
  }
  return n;
}

// Recognised kinds whose sequences are not read.
int ReadGCG(FILE*, PrdSequence**) { return 0; }
int ReadEMBL(FILE*, PrdSequence**) { return 0; }
int ReadPIR(FILE*, PrdSequence**) { return 0; }
int ReadGDE(FILE*, PrdSequence**) { return 0; }
int ReadHSSP(FILE*, PrdSequence**) { return 0; }

int ReadClustal(FILE* f, PrdSequence** seqs) {
  prdread::LineReader in(f);
  prdread::Blocks blocks;
  int n = 0;
  if (!in.next()) return 0;  // the title line
  while (in.next()) {
    if (in.len <= 1) {
      blocks.end();
      continue;
    }
    if (in.buf[0] == ' ') continue;
    in.buf[in.textLength()] = 0;
    if (prdread::countFields(in.buf, 3) != 2) die("Strange line %s in input file\n", in.buf);
    char* fields[2];
    prdSplitInPlace(in.buf, fields, 2);
    PrdSequence* s = blocks.line(seqs, &n, fields[0]);
    Add(&s->residues, fields[1], ALNSYMBOLS);
  }
  return n;
}

int ReadMSF(FILE* f, PrdSequence** seqs) {
  prdread::LineReader in(f);
  prdread::Blocks blocks;
  int n = 0;
  while (in.next())
    if (in.startsWith("//")) break;
  while (in.next()) {
    if (in.len <= 1) {
      blocks.end();
      continue;
    }
    // Ruler lines of position numbers start with blanks and name nothing.
    if (in.buf[0] == ' ' || in.buf[0] == '\t') continue;
    char* p = in.buf;
    while (*p && !std::isspace(static_cast<unsigned char>(*p))) p++;
    char* residues = p;
    if (*p) {
      *p = 0;
      residues = p + 1;
      while (*residues && std::isspace(static_cast<unsigned char>(*residues))) residues++;
    }
    PrdSequence* s = blocks.line(seqs, &n, in.buf);
    Add(&s->residues, residues, ALNSYMBOLS);
  }
  return n;
}

int ReadStride(FILE* f, PrdSequence** seqs) {
  prdread::LineReader in(f);
  int n = 0;
  PrdSequence* s = nullptr;
  while (in.next()) {
    if (in.startsWith("LOC")) break;
    if (in.startsWith("CHN")) {
      char* fields[3];
      if (SplitString(in.buf + 1, fields, 3) < 3) die("Error in stride file\n");
      s = prdread::newRecord(seqs, &n, fields[1]);
      prdread::setDescription(s, fields[1]);
      s->chain = fields[2][0];
      continue;
    }
    if (!in.startsWith("SEQ")) continue;
    // Columns 11 to 60 of the SEQ line up to its first blank, and the
    // states of the same columns of the ST line that must follow.
    char residues[51], states[51];
    int k = 0;
    for (size_t c = 11; c <= 60 && in.col(c) != ' '; c++) residues[k++] = in.col(c);
    residues[k] = 0;
    if (!s || !in.next() || !in.startsWith("ST")) die("Error in stride file\n");
    for (int i = 0; i < k; i++) {
      char c = in.col(static_cast<size_t>(11 + i));
      states[i] = c == 'T' || c == 'B' || c == 'I' || c == 'G' || c == ' ' ? 'C' : c;
    }
    states[k] = 0;
    Add(&s->residues, residues, AMINOACIDS);
    Add(&s->observed, states, STRUCTURES);
  }
  return n;
}

namespace prdread {

// A DSSP chain being collected: residue letters and states in step.
struct DsspChain {
  char* residues = nullptr;
  char* states = nullptr;
  int n = 0;
  ~DsspChain() {
    prdFree(residues);
    prdFree(states);
  }
  void start() {
    if (!residues) {
      residues = static_cast<char*>(ckalloc(DSSP_RESIDUES + 1));
      states = static_cast<char*>(ckalloc(DSSP_RESIDUES + 1));
    }
    n = 0;
  }
  void put(char residue, char state) {
    if (n >= DSSP_RESIDUES) return;
    residues[n] = residue;
    states[n++] = state;
  }
  // The collected chain into the record s.
  void store(PrdSequence* s) {
    if (!s) return;
    s->residues = prdStrdup(residues, n);
    s->observed = prdStrdup(states, n);
  }
};


}  // namespace prdread

int ReadDssp(FILE* f, PrdSequence** seqs) {
  prdread::LineReader in(f);
  prdread::DsspChain chain;
  char name[5] = "";
  bool used[256] = {};
  bool body = false;
  int n = 0;
  PrdSequence* s = nullptr;
  while (in.next()) {
    if (!body) {
      if (in.startsWith("HEAD")) {
        int k = 0;
        for (size_t c = 63; c <= 66 && c <= in.textLength(); c++) name[k++] = in.col(c);
        name[k] = 0;
      }
      if (in.col(3) == '#') body = true;
      continue;
    }
    // Chain breaks, and lines too short to hold a residue letter.
    if (in.col(14) == '!' || in.textLength() < 14) continue;
    char id = in.col(12) == ' ' ? '-' : in.col(12);
    if (!s || id != s->chain) {
      chain.store(s);
      if (used[static_cast<unsigned char>(id)]) {
        s = nullptr;
        std::fputs("# Duplicate chain(s) in DSSP file\n", prdErrorStream());
        std::fflush(prdErrorStream());
        break;
      }
      used[static_cast<unsigned char>(id)] = true;
      s = prdread::newRecord(seqs, &n, name);
      s->chain = id;
      chain.start();
    }
    char residue = in.col(14);
    if (std::islower(static_cast<unsigned char>(residue))) residue = 'C';  // a cysteine of a disulphide bridge
    char state = in.col(17) == ' ' ? 'C' : in.col(17);
    chain.put(residue, state);
  }
  chain.store(s);
  return n;
}

namespace prdread {

typedef int (*Reader)(FILE*, PrdSequence**);

// The readers by source kind.
const Reader readers[] = {ReadFasta, ReadGCG, ReadEMBL, ReadPIR,    ReadGDE,
                          ReadClustal, ReadMSF, ReadHSSP, ReadStride, ReadDssp};

}  // namespace prdread

int ReadSeq(PrdSequence** seqs, const char* path) {
  FILE* f = std::fopen(path, "r");
  if (!f) die("Can not open input file %s\n", path);
  int kind = 0, n = 0;
  try {
    kind = PrdGetFileType(f, path);
    std::rewind(f);
    n = prdread::readers[kind](f, seqs);
    if (!n) die("No sequence in %s\n", path);
  } catch (const PrdFatal&) {
    std::fclose(f);
    throw;
  }
  std::fclose(f);
  for (int i = 0; i < n; i++) {
    PrdSequence* s = seqs[i];
    if (!s->residues) s->residues = prdStrdup("", 0);
    s->length = static_cast<int32_t>(std::strlen(s->residues));
    s->kind = kind;
    Init2Seq(s);
    raiseNameLength(s->name);
  }
  return n;
}

void SelectSequences(PrdSequence** seqs, int n, const PrdOptions* cmd) {
  if (n <= 0) return;
  if (n == 1 || cmd->allSeqs) {
    for (int i = 0; i < n; i++) seqs[i]->selected = 1;
    return;
  }
  if (!cmd->seqName[0]) {
    seqs[0]->selected = 1;
    return;
  }
  for (int i = 0; i < n; i++)
    if (!std::strcmp(seqs[i]->name, cmd->seqName)) {
      seqs[i]->selected = 1;
      return;
    }
  die("Sequence %s not found in file %s\n", cmd->seqName, cmd->inputPath);
}

void Concord(PrdSequence* s, PrdSequence* st) {
  if (st->length >= 6 && s->length >= 7 && !std::memcmp(st->residues, s->residues + 1, 6)) {
    std::memmove(s->residues, s->residues + 1, static_cast<size_t>(s->length - 1));
    s->length--;
  }
  PrdSequence* longer = s->length > st->length ? s : st;
  longer->length = s->length < st->length ? s->length : st->length;
  longer->residues[longer->length] = 0;
}

void Get3D(PrdSequence** seqs, int n, const PrdOptions* cmd) {
  for (int i = 0; i < n; i++) {
    PrdSequence* s = seqs[i];
    int len = s->length > 0 ? s->length : 0;
    prdFree(s->observed);
    s->observed = static_cast<char*>(ckalloc(static_cast<size_t>(len) + 1));
    std::memset(s->observed, '?', static_cast<size_t>(len));
    s->observed[len] = 0;
  }
  const char* path = cmd->dsspPath[0] ? cmd->dsspPath : cmd->stridePath[0] ? cmd->stridePath : nullptr;
  if (!path) return;
  PrdSequence** table = static_cast<PrdSequence**>(ckalloc(sizeof(PrdSequence*) * PRD_MAX_SEQUENCES));
  for (int i = 0; i < PRD_MAX_SEQUENCES; i++) table[i] = nullptr;
  int m = ReadSeq(table, path);
  PrdSequence* st = nullptr;
  // The chain option '$' stands for any chain.
  for (int k = 0; k < m && !st; k++)
    if (cmd->chain == '$' || table[k]->chain == cmd->chain) st = table[k];
  if (!st) die("PDB chain %c not found in %s\n", cmd->chain, path);
  int states = st->observed ? static_cast<int>(std::strlen(st->observed)) : 0;
  for (int i = 0; i < n; i++) {
    PrdSequence* s = seqs[i];
    if (!s->selected) continue;
    Concord(s, st);
    for (int r = 0; r < s->length; r++)
      if (s->residues[r] != st->residues[r]) die("Sequences %s and %s differ\n", s->name, st->name);
    for (int r = 0; r < s->length && r < states; r++) s->observed[r] = st->observed[r];
    s->observed[s->length] = 0;
  }
  for (int k = 0; k < m; k++) FreeSeq(table[k]);
  prdFree(table);
}
