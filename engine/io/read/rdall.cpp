// The all-file reader. The file's lines are held aside while each section
// in turn becomes the whole input buffer of the reader of its kind, in
// section mode, so that one reader serves a file and a section alike.
// Dotted names (T.c) are columns of the table T: its name is cleared
// before its first column is read, and with the table flag the tables met
// are assembled from their arrays at the end.
#include "engine/io/read/rdall.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/energy/restraints.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/vrestraints.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdcolumns.h"   // vkRdTableColumn
#include "engine/io/read/rddatabase.h"  // vkRdTableDatabase
#include "engine/io/read/rdmatrix.h"    // rdMatrix, rdProfile, rdMacro
#include "engine/io/read/rdscalars.h"   // rdInteger … rdPref
#include "engine/io/read/rdpdb.h"
#include "graphics/grob/rdgrob.h"  // rdGrob; without the display library, vkread.cpp's stand-in
#include "engine/shell/interp/cmwords.h"
#include "engine/maps/rdvariable.h"
#include "engine/sequence/align/seqreaders.h"  // rdSequence
#include "engine/shell/interp/interp_pending.h"  // vkBuild
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"  // rdSarray
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"

namespace rdall {

// The shell's short names of word types (code = index) and its file
// extensions without their dot (code = 1000 + index); the kind word of a
// header is looked up in this order, first exact match.
const char* const kTypeWords[] = {
    "c",   "ar",  "fu",  "al",  "mac", "ctr", "i", "i", "r", "r", "s",   "s",   "I",   "I",  "R",
    "R",   "S",   "S",   "l",   "l",   "M",   "M", "seq", "seq", "ali", "ali", "prf", "prf", "m", "m",
    "g",   "g",   "T",   "T",   "pre", "pre", "as", "as", "vs", "vs", "P",   "P",   "u"};
const char* const kExtensions[] = {
    "cod", "bbt", "bst", "cnf", "cnt", "cn",  "hbt", "hdt", "txt", "hea", "hlp",  "igt", "clr", "trj",
    "ob",  "res", "var", "cmp", "rst", "rs",  "tot", "vwt", "pmf", "pdb", "seq",  "ali", "se",  "prf",
    "mat", "cfg", "map", "obj", "rgb", "hkl", "iar", "rar", "sar", "seg", "tab",  "col", "db",  "tif",
    "eps", "mol", "ml2", "inx", "men", "html", "gif", "png", "tga", "pov", "prj", "vkb"};

enum {
  K_MACRO = 4, K_INTEGER = 6, K_REAL = 8, K_STRING = 10, K_IARRAY = 12, K_RARRAY = 14,
  K_SARRAY = 16, K_LOGICAL = 18, K_MATRIX = 20, K_SEQUENCE = 22, K_ALIGNMENT = 24,
  K_PROFILE = 26, K_GROB = 30, K_TABLE = 32, K_PREFERENCE = 34,
  K_DRESTRAINT_TYPES = 1004, K_DRESTRAINTS = 1005, K_VARIABLES = 1016,
  K_VRESTRAINT_TYPES = 1018, K_VRESTRAINTS = 1019, K_PDB = 1023, K_BUILD = 1026,
  K_COLUMNS = 1039, K_DATABASE = 1040
};

// The file kinds of the sequence reader: sequences, alignments.
const int kSequenceFile = 24, kAlignmentFile = 25;

// The opener's flag that keeps the force-field readers off the command's words.
const unsigned long long kNoOptions = 0x40000000ULL;

int kindCode(const std::string& word) {
  for (size_t i = 0; i < sizeof kTypeWords / sizeof *kTypeWords; i++)
    if (word == kTypeWords[i]) return static_cast<int>(i);
  for (size_t i = 0; i < sizeof kExtensions / sizeof *kExtensions; i++)
    if (word == kExtensions[i]) return 1000 + static_cast<int>(i);
  return -1;
}

bool isHeader(const char* line) {
  return line[0] == '#' && line[1] == '>' &&
         ((line[2] >= 'a' && line[2] <= 'z') || (line[2] >= 'A' && line[2] <= 'Z'));
}

void trimRight(std::string* s) {
  while (!s->empty() && std::strchr(" \t\r\n\v\f", s->back())) s->pop_back();
}

// The kind word runs to the first blank; one character follows it and the
// rest is the name, "def" when nothing is left.
void parseHeader(const char* line, std::string* kind, std::string* name) {
  const char* blank = std::strchr(line + 2, ' ');
  *kind = blank ? std::string(line + 2, blank) : std::string(line + 2);
  *name = blank && blank[1] ? std::string(blank + 1) : "";
  trimRight(name);
  if (name->empty()) *name = "def";
}

bool isTableKind(int code) { return code == K_TABLE || code == K_COLUMNS || code == K_DATABASE; }

// What the walk needs besides the section: the options taken from the
// command once, and the file's own name.
struct Context {
  unsigned long long flags;
  const char* nameOption;
  unsigned long long deleteFlag;
  std::string file;
};

// The reader of the kind over the section that is the input buffer now;
// name is the section's current name. The readers of one variable are
// given it, so that a dotted column name is never taken for a file name
// with an extension nor made unique.
int readSection(int code, const std::string& name, const Context& c) {
  switch (code) {
    case K_MACRO: return rdMacro();
    case K_INTEGER: return rdInteger(name.c_str());
    case K_REAL: return rdReal(name.c_str());
    case K_STRING: return rdStr(name.c_str());
    case K_IARRAY: return rdIarray(name.c_str());
    case K_RARRAY: return rdRarray(name.c_str());
    case K_SARRAY: return rdSarray(name.c_str());
    case K_LOGICAL: return rdLogical(name.c_str());
    case K_MATRIX: return rdMatrix(name.c_str());
    case K_PROFILE: return rdProfile();
    case K_TABLE:
    case K_COLUMNS: return vkRdTableColumn(c.nameOption ? c.nameOption : name.c_str(), c.flags);
    case K_PREFERENCE: return rdPref();
    case K_DRESTRAINT_TYPES: return rd_cnty(nullptr, kNoOptions);
    case K_DRESTRAINTS: return rd_cn(nullptr, 0);
    case K_VRESTRAINT_TYPES: return rd_rsty(nullptr, kNoOptions);
    case K_VRESTRAINTS: return rd_rs(nullptr, 0);
    case K_PDB: return rd_pdb(name.c_str(), 0, c.nameOption, c.deleteFlag, nullptr);
    case K_DATABASE: return vkRdTableDatabase();
    case K_BUILD: {
      // The builder names its input file itself: the all-file's name is
      // put back afterwards.
      char kept[sizeof sh->gbfina];
      std::memcpy(kept, sh->gbfina, sizeof kept);
      int ok = vkBuild();
      std::memcpy(sh->gbfina, kept, sizeof kept);
      return ok;
    }
    case K_SEQUENCE: return rdSequence(kSequenceFile);
    case K_ALIGNMENT: return rdSequence(kAlignmentFile);
    case K_GROB: return rdGrob(name.c_str(), nullptr);
    case K_VARIABLES: return rdVariable();
    default: return wrer("[2321] can't read this");
  }
}

// The lines [from, to) of the held text, NUL-separated, as a new input
// buffer named after the file.
bool openSection(const char* from, const char* to, const std::string& file) {
  long long n = to - from;
  char* copy = NNEW(char, n + 1);
  if (!copy) return false;
  std::memcpy(copy, from, static_cast<size_t>(n));
  copy[n] = 0;
  long long lines = 0;
  for (long long i = 0; i < n; i++) lines += copy[i] == 0;
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = n;
  sh->gbfinl = lines;
  std::snprintf(sh->gbfina, sizeof sh->gbfina, "%s", file.c_str());
  return true;
}

// Frees what a reader left of its section.
void closeSection() {
  std::free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = nullptr;
}

// Before the first column of table: a user table of that name goes with
// its columns, a system table stays; a name in use for anything else is busy.
bool clearTableName(const std::string& table) {
  int index = -1;
  int type = fnimna(table.c_str(), &index);
  if (type == WD_TABLE) {
    if (index >= sh->nSysTables) dtTable(index, 1);
    return true;
  }
  if (type < 0 || type == WD_UNKNOWN || type == WD_INTCONST || type == WD_REALCONST) return true;
  wrer("[2324] name '%s' is busy", table.c_str());
  return false;
}

bool isColumnType(int tbty) {
  return tbty == WD_IARRAYCONST || tbty == WD_RARRAYCONST || tbty == WD_SARRAYCONST ||
         tbty == WD_PARRAYCONST;
}

int elementSize(const S_VATB* t, int k) { return static_cast<const S_VAAY*>(t->tb[k])->size; }

// The table from the variables named table.x: the arrays are its columns,
// in name order, and must have one length, its row count (every row
// selected); the other variables are its headers.
bool assembleTable(S_VATB* t) {
  if (!mkTable(t, 0, nullptr, 0)) return false;
  size_t prefix = std::strlen(t->name) + 1;
  std::vector<std::string> suffixes;
  int rows = -1;
  for (int k = 0; k < t->nHeader; k++) {
    if (!isColumnType(t->tbty[k])) continue;
    int size = elementSize(t, k);
    if (rows >= 0 && size != rows) return false;
    rows = size;
    suffixes.push_back(static_cast<const char*>(t->tb[k]) + prefix);
  }
  std::vector<const char*> names;
  for (const std::string& s : suffixes) names.push_back(s.c_str());
  if (!names.empty() && !mkTable(t, static_cast<int>(names.size()), names.data(), 0)) return false;
  if (rows < 0) rows = 0;
  int* mask = NNEW(int, rows ? rows : 1);
  if (!mask) return false;
  for (int i = 0; i < rows; i++) mask[i] = 1;
  std::free(t->ms);
  t->ms = mask;
  t->nRow = rows;
  return true;
}

int buildTables(const std::vector<std::string>& tables, const std::string& file) {
  for (const std::string& name : tables) {
    int index = -1;
    if (!mkshva(name.c_str(), WD_TABLE, &index)) return 0;
    S_VATB* t = &sh->vatb[index];
    if (!t->sourceFile) t->sourceFile = msncpy(file.c_str(), -1);
    if (!assembleTable(t)) return wrer("[2325] can not create table  %s \n", name.c_str());
  }
  return 1;
}

bool seen(const std::vector<std::string>& tables, const std::string& name) {
  for (const std::string& t : tables)
    if (t == name) return true;
  return false;
}

// The file's text held aside: its own (freed at the end) or the caller's
// buffer (put back at the end). Section mode lasts for the read.
struct Held {
  char* text = nullptr;
  char* position = nullptr;  // the caller's read position
  long long length = 0, lines = 0;
  bool callers = false;
  std::string current;  // the section's name, the opener's base name
  ~Held() {
    closeSection();
    if (callers) {
      sh->gbfibf = text;
      sh->gbfipo = position;
      sh->gbfiln = length;
      sh->gbfinl = lines;
    } else {
      std::free(text);
    }
    sh->sectionMode = 0;
    sh->sectionName = nullptr;
  }
};

// The section's name under the name option: a column keeps its own name
// after the table's new one.
std::string currentName(const std::string& name, const char* option) {
  size_t dot = name.find('.');
  std::string s = option && dot != std::string::npos ? option + name.substr(dot) : name;
  trimRight(&s);
  return s;
}

}  // namespace rdall

using namespace rdall;

int rdAll(const char* file, unsigned long long flags) {
  if (!sh) return 0;
  Context c;
  c.flags = flags;
  c.file = file ? file : "";
  Held held;
  if (flags & RDALL_BUFFER) {
    held.callers = true;
    c.file = sh->gbfina;
  } else if (!vkuopen(0, file, nullptr, flags & RDALL_TABLE ? ".tab" : nullptr, nullptr, "all-file")) {
    return 0;
  } else {
    c.file = sh->gbfina;
  }
  held.text = sh->gbfibf;
  held.position = sh->gbfipo;
  held.length = sh->gbfibf ? sh->gbfiln : 0;
  held.lines = sh->gbfinl;
  sh->gbfibf = sh->gbfipo = nullptr;
  c.nameOption = geopst(cm_name);
  c.deleteFlag = gecmop(cm_delete) ? 0x100 : 0;
  sh->sectionName = nullptr;
  sh->sectionMode = 1;

  std::vector<std::string> tables;
  const char* end = held.text + held.length;
  const char* body = nullptr;  // the open section's first line
  std::string name;            // and its name as written
  int code = -1;
  for (const char* line = held.text; line; ) {
    const char* next = nullptr;
    if (line < end) {
      const char* nul = static_cast<const char*>(std::memchr(line, 0, end - line));
      next = nul ? nul + 1 : end;
    }
    bool atEnd = line >= end;
    if (!atEnd && !isHeader(line)) {
      line = next;
      continue;
    }
    if (body) {
      if (!openSection(body, line, c.file)) return 0;
      sh->sectionName = held.current.c_str();
      int ok = readSection(code, held.current, c);
      closeSection();
      if (!ok) return 0;
      if (isTableKind(code) && !tables.empty() && tables.back() == held.current) tables.pop_back();
      size_t dot = held.current.find('.');
      if (dot != std::string::npos && !seen(tables, held.current.substr(0, dot)))
        tables.push_back(held.current.substr(0, dot));
    }
    if (atEnd) break;
    std::string header(line, strnlen(line, end - line));
    std::string kind;
    parseHeader(header.c_str(), &kind, &name);
    code = kindCode(kind);
    if (code < 0) return wrer("[2323] unrecognized section in %s of %s", header.c_str(), c.file.c_str());
    held.current = currentName(name, c.nameOption);
    size_t dot = held.current.find('.');
    if (dot != std::string::npos && !seen(tables, held.current.substr(0, dot)) &&
        !clearTableName(held.current.substr(0, dot)))
      return 0;
    body = next ? next : end;
    line = next ? next : end;
  }
  if ((flags & RDALL_TABLE) && !tables.empty()) return buildTables(tables, c.file);
  return 1;
}
