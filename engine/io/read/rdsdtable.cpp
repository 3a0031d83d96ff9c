// The SD table reader: two passes of one line scanner over the whole text
// (line ends "\n", "\r\n" or a lone "\r" kept); the first counts records
// and the first record's items, the second collects the cells, writing
// NULs at the line breaks that end them. The table header item of the
// table's own making brings back the table's extra variables.
#include "engine/io/read/rdsdtable.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "chem/shell/chemtables.h"
#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdall.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"  // cm_keep
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/rdtablemol.h"
#include "tables/shell/rowpipe.h"
#include "tables/shell/sdtext.h"  // SD_TABLE_HEADER_ITEM
#include "tables/shell/tablecmds.h"  // setDisplayTableProperty

namespace rdsdtable {

const char kHeaderItem[] = "> <" SD_TABLE_HEADER_ITEM ">";
const unsigned long long kExact = 0x400, kIndex = 0x8000, kDisplay = 0x200, kDelete = 0x100,
                         kSystem = 0x10000000000000ULL;
const unsigned long long kError = 1ULL << 61;
// The table name and its dot leave this much for an item name.
const int kFullName = 1022;

bool startsWith(const char* line, const char* s) { return std::strncmp(line, s, std::strlen(s)) == 0; }

bool isBreak(char c) { return c == '\n' || c == '\r' || c == 0; }

// Where the line at p ends (its break or the text's end). The text has a
// NUL at n, and the NULs written into it end lines as breaks do, so the
// library's span search stops at the right place.
long long lineEnd(const char* text, long long n, long long p) {
  if (p >= n) return n;
  long long e = p + static_cast<long long>(std::strcspn(text + p, "\r\n"));
  return e < n ? e : n;
}

// The start of the line after the break at p.
long long afterBreak(const char* text, long long n, long long p) {
  if (p >= n) return n;
  if (text[p] == '\r' && p + 1 < n && text[p + 1] == '\n') return p + 2;
  return p + 1;
}

enum { RECORD_START, MOLFILE, BETWEEN, VALUE_FIRST, VALUE, HEADER_FIRST, HEADER_ITEM };

bool isItemHeader(const char* line) { return line[0] == '>' && line[1] == ' '; }

// The item name of a header line (the text after its '>') into out,
// cut so that the table name and a dot leave room for it.
std::string itemName(const char* header, const char* tableName) {
  const char* p = header;
  while (*p == ' ' || *p == '\t') p++;
  const char* end;
  if (*p == '<') {
    p++;
    end = p;
    while (!isBreak(*end) && *end != '>') end++;
  } else {
    end = p;
    while (!isBreak(*end)) end++;
  }
  long long room = kFullName - static_cast<long long>(std::strlen(tableName ? tableName : "")) - 1;
  long long n = end - p;
  if (room < 0) room = 0;
  if (n > room) n = room;
  return std::string(p, static_cast<size_t>(n));
}

// The name as the column lookup compares it: folded to lower case as the
// case-blind comparison of names folds it.
std::string folded(const std::string& name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace rdsdtable

struct S_TBMOLRD_NAMES {
  std::unordered_map<std::string, int> columns;
};

using namespace rdsdtable;

int rdTableMol_init(S_TBMOLRD* r, int records, int items, const char* tableName, unsigned long long) {
  std::memset(r, 0, sizeof *r);
  r->tableName = tableName;
  if (records < 1) return wrer("[3800] unrecognized sdf/mol file format");
  int c = items + 1;
  r->allocated = c + c / 2 < 40 ? 40 : c + c / 2;
  r->rows = records;
  r->columns = 1;
  r->names = NNEW0(char*, r->allocated);
  if (!r->names) return wrer("[3801] out of memory in read table mol");
  r->names[0] = msncpy("mol", -1);
  if (!r->names[0]) return wrer("[3802] out of memory in read table mol");
  r->kinds = NNEW(int, r->allocated);
  r->orders = NNEW0(int, r->allocated);
  if (!r->kinds || !r->orders) return wrer("[3803] out of memory in read table mol");
  for (int i = 0; i < r->allocated; i++) r->kinds[i] = 13;
  r->cells = NNEW0(char**, r->allocated);
  if (!r->cells) return wrer("[3804] out of memory in read table mol");
  for (int i = 0; i < r->allocated; i++)
    if (!(r->cells[i] = NNEW0(char*, records))) return wrer("[3805] out of memory in read table mol");
  if (settingOn("l_bug"))
    std::printf("\nTotal: rows=%d, columns=%d, columns allocated=%d\n", r->rows, r->columns, r->allocated);
  return 1;
}

int rmTableMol_extend(S_TBMOLRD* r) {
  int more = r->allocated / 2 > 0 ? r->allocated / 2 : 1;
  int n = r->allocated + more;
  if (!NRENEW(r->names, char*, n)) return wrer("[3806] out of memory in read table mol");
  for (int i = r->allocated; i < n; i++) r->names[i] = nullptr;
  if (!NRENEW(r->kinds, int, n) || !NRENEW(r->orders, int, n))
    return wrer("[3807] out of memory in read table mol");
  if (!NRENEW(r->cells, char**, n)) return wrer("[3808] out of memory in read table mol");
  for (int i = r->allocated; i < n; i++) {
    r->kinds[i] = 13;
    r->orders[i] = 0;
    r->cells[i] = nullptr;
  }
  int old = r->allocated;
  r->allocated = n;
  for (int i = old; i < n; i++)
    if (!(r->cells[i] = NNEW0(char*, r->rows))) return wrer("[3809] out of memory in read table mol");
  return 1;
}

void rdTableMol_finish(S_TBMOLRD* r) {
  for (int i = 0; i < r->allocated; i++) {
    if (r->names) std::free(r->names[i]);
    if (r->cells) std::free(r->cells[i]);
  }
  std::free(r->names);
  std::free(r->cells);
  std::free(r->kinds);
  std::free(r->orders);
  delete r->byName;
  r->byName = nullptr;
  r->names = nullptr;
  r->cells = nullptr;
  r->kinds = r->orders = nullptr;
  r->allocated = r->columns = 0;
}

int rdTableMol_propIndex(const char* header, S_TBMOLRD* r) {
  std::string name = itemName(header, r->tableName);
  if (!r->byName) r->byName = new (std::nothrow) S_TBMOLRD_NAMES;
  if (!r->byName) return wrer("[3801] out of memory in read table mol"), 0;
  std::unordered_map<std::string, int>& byName = r->byName->columns;
  if (byName.empty()) byName.reserve(static_cast<size_t>(r->allocated > 0 ? r->allocated : 1));
  // The names before the first empty slot are looked up. Only the last
  // column can be empty (a name without text, which the next new name
  // takes over), so that slot is the last column or the next one.
  int k = r->columns > 1 ? r->columns : 1;
  if (k > 1 && (!r->names[k - 1] || !r->names[k - 1][0])) k--;
  std::string key = folded(name);
  if (!key.empty()) {
    auto it = byName.find(key);
    if (it != byName.end() && it->second < k) return it->second;
  }
  // The first empty slot takes the name: a column after an item without a
  // name, or the next one.
  char* copy = msncpy(name.c_str(), -1);
  if (!copy) return 0;
  std::free(r->names[k]);
  r->names[k] = copy;
  if (!key.empty()) byName[key] = k;
  if (r->columns < k + 1) r->columns = k + 1;
  if (r->columns == r->allocated && !rmTableMol_extend(r))
    return wrer("[3811] Could not add more properties in string %d", r->line), 0;
  return k;
}

int sdScan(char* text, long long n, S_TBMOLRD* r, unsigned long long flags, char** header) {
  *header = nullptr;
  for (int pass = 1; pass <= 2; pass++) {
    int state = RECORD_START, records = 0, firstItems = 0, position = 0, column = 0;
    long long previousBreak = -1;  // the break that ends the line before
    r->line = 0;
    for (long long p = 0; p < n;) {
      char* line = text + p;
      long long end = lineEnd(text, n, p);
      long long next = afterBreak(text, n, end);
      r->line++;
      bool rows = pass == 2 && records - 1 < r->rows && records > 0;
      // The text kept before this line ends at its break (pass 2).
      auto endKept = [&]() {
        if (pass == 2 && previousBreak >= 0) text[previousBreak] = 0;
      };
      bool item = false;
      switch (state) {
        case RECORD_START:
          if (pass == 2 && records < r->rows) r->cells[0][records] = line;
          position = 0;
          state = MOLFILE;
          break;
        case MOLFILE:
          if (startsWith(line, "$$$$")) {
            records++;
            endKept();
            state = RECORD_START;
          } else if (startsWith(line, "M  END")) {
            records++;
            if (pass == 2) text[end < n ? end : n] = 0;
            state = BETWEEN;
          } else if (isItemHeader(line)) {
            records++;
            endKept();
            item = true;
          }
          break;
        case VALUE_FIRST:
          if (rows && column > 0 && !r->cells[column][records - 1]) {
            r->cells[column][records - 1] = line;
            if (r->orders[column] < position) r->orders[column] = position;
          }
          state = VALUE;
          break;
        case HEADER_FIRST:
          if (pass == 2 && !*header) *header = line;
          state = HEADER_ITEM;
          break;
        default:  // BETWEEN, VALUE, HEADER_ITEM
          if (startsWith(line, "$$$$")) {
            if (state != BETWEEN) endKept();
            state = RECORD_START;
          } else if (isItemHeader(line)) {
            if (state != BETWEEN) endKept();
            item = true;
          }
          break;
      }
      if (item) {
        rows = pass == 2 && records - 1 < r->rows && records > 0;
        if (startsWith(line, kHeaderItem)) {
          state = HEADER_FIRST;
        } else {
          position++;
          column = 0;
          if (pass == 1 && records == 1) firstItems++;
          if (pass == 2 && !(column = rdTableMol_propIndex(line + 1, r))) return 0;
          state = VALUE_FIRST;
        }
      }
      previousBreak = end < n ? end : -1;
      p = next;
    }
    if (pass == 1 && !rdTableMol_init(r, records, firstItems, r->tableName, flags)) return 0;
  }
  return 1;
}

namespace rdsdtable {

// The header item's text with every "#>tag old.suffix" line made
// "#>tag new.suffix", lines ended by NULs, trailing NULs dropped.
std::string rewriteHeader(const char* text, const char* table) {
  std::string out;
  const char* p = text;
  while (*p) {
    const char* e = p;
    while (*e && *e != '\n' && *e != '\r') e++;
    std::string line(p, static_cast<size_t>(e - p));
    size_t blank = line.find(' ');
    size_t dot = blank == std::string::npos ? std::string::npos : line.find('.', blank);
    if (line.compare(0, 2, "#>") == 0 && dot != std::string::npos)
      line = line.substr(0, blank) + " " + table + line.substr(dot);
    out += line;
    out += '\0';
    p = e;
    if (*p == '\r' && p[1] == '\n') p += 2;
    else if (*p) p++;
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}

// Reads the header item's sections as an all-file of the current buffer,
// the caller's input put back afterwards.
void readHeaderItem(const char* text, const char* table) {
  std::string body = rewriteHeader(text, table);
  if (body.empty()) return;
  char* copy = NNEW(char, body.size() + 1);
  if (!copy) return;
  std::memcpy(copy, body.data(), body.size());
  copy[body.size()] = 0;
  char* buffer = sh->gbfibf;
  char* position = sh->gbfipo;
  long long length = sh->gbfiln, lines = sh->gbfinl;
  sh->gbfibf = sh->gbfipo = copy;
  sh->gbfiln = static_cast<long long>(body.size()) + 1;
  sh->gbfinl = 0;
  for (char c : body) sh->gbfinl += c == 0;
  rdAll(nullptr, RDALL_BUFFER);
  std::free(sh->gbfibf);
  sh->gbfibf = buffer;
  sh->gbfipo = position;
  sh->gbfiln = length;
  sh->gbfinl = lines;
}

bool endsWithRdf(const char* name) {
  size_t n = name ? std::strlen(name) : 0;
  return n >= 4 && strcasecmp(name + n - 4, ".rdf") == 0;
}

// The cells of text made into the table name.
int tableOfText(char* text, long long n, const char* name, unsigned long long flags,
                const std::vector<int>* rowNumbers, const S_VASTAY* columns) {
  S_TBMOLRD r;
  std::memset(&r, 0, sizeof r);
  r.tableName = name;
  char* header = nullptr;
  std::string table = name;
  r.tableName = table.c_str();
  int ok = sdScan(text, n, &r, flags, &header);
  if (ok) {
    rdTableMol_guessTypes(&r, (flags & kExact) != 0);
    if (header && !(flags & kSystem)) readHeaderItem(header, table.c_str());
    if (columns && columns->pt && r.columns >= 2)
      for (int k = 1; k < r.columns; k++) {
        bool keep = false;
        for (int i = 0; i < columns->size && !keep; i++)
          keep = columns->pt[i] && r.names[k] && std::strcmp(columns->pt[i], r.names[k]) == 0;
        if (!keep && r.names[k]) r.names[k][0] = 0;
      }
    r.orders[0] = -1;
    ok = mkShellTable(table.c_str(), r.rows, r.columns, r.names, r.kinds, r.cells, (flags & kIndex) != 0,
                      rowNumbers, r.orders, flags);
  }
  if (ok) {
    int type = 0, index = -1;
    type = fnimna(table.c_str(), &index);
    S_VATB* t = type == WD_TABLE ? &sh->vatb[index] : nullptr;
    for (int i = 0; t && t->ms && i < t->nRow; i++) t->ms[i] |= 1;
    if (t && (flags & kDisplay) && !setDisplayTableProperty(t, 0, 1)) ok = 0;
  }
  rdTableMol_finish(&r);
  return ok;
}

}  // namespace rdsdtable

int rdTableMol(const char* file, const char* name, bool inMemory, unsigned long long flags,
               const std::vector<int>* rowNumbers, const S_VASTAY* columns) {
  if (!sh) return 0;
  if (inMemory) {
    const char* table = file && *file ? file : "chem";
    if (!sh->gbfibf) return wrer("[3800] unrecognized sdf/mol file format");
    return tableOfText(sh->gbfibf, sh->gbfiln, table, flags, rowNumbers, columns);
  }
  // The engine's own data files are read for another command: its input
  // options (input=, stdin, keep) are not theirs.
  bool own = (flags & 0x40000000) != 0;
  unsigned long long open = 0x4000000000000410ULL |
                            (own ? static_cast<unsigned long long>(UOPEN_NO_OPTIONS)
                                 : gecmop(cm_keep) ? static_cast<unsigned long long>(UOPEN_KEEP) : 0ULL);
  bool mute = (flags & 0x40000) != 0;
  char* text = vkuopen(open, file, nullptr, ".sdf", nullptr, mute ? nullptr : "table");
  if (text == UOPEN_END) return 1;
  if (!text) return 0;
  std::string source = sh->gbfina;
  std::string stem = sh->fina.base ? sh->fina.base : "chem";
  std::string ext = sh->fina.ext ? sh->fina.ext : "";
  std::string table;
  if (name) {
    table = makeVekName(name, -1, MKNAME_VALID);
  } else {
    E_MKNAME o = MKNAME_VALID | ((flags & kDelete) ? 0ULL : static_cast<unsigned long long>(MKNAME_UNIQUE));
    table = makeVekName(stem.c_str(), -1, o);
  }
  // Row pipe records become the table of the same name as SD text would.
  if (sh->rowPipe) return rdTableMolBinPipe(table.c_str(), nullptr, flags) ? 1 : 0;
  // The made name, not name itself: without name= the table is named
  // after the file as on the SD road.
  if (endsWithRdf(ext.c_str()) || endsWithRdf(source.c_str())) {
    S_VATB* t = reactiontable_from_rdfile(sh->gbfibf, sh->gbfiln, table.c_str());
    const char* shown = file ? file : source.c_str();
    if (!t) return bclose(rdsdtable::kError, "can not read reactions from '%s'", shown);
    if (settingOn("l_info") && !mute)
      wrou(" Info> %d reactions read from '%s' into '%s'\n", t->nRow, shown, t->name);
    return bclose(0, nullptr);
  }
  int ok = tableOfText(sh->gbfibf, sh->gbfiln, table.c_str(), flags, rowNumbers, columns);
  return bclose(ok ? 0 : rdsdtable::kError, nullptr);
}
