// The column form ("#>col") of loose arrays side by side, and the record
// form ("#>db") of tables and of named arrays: one record per row, one
// "name value" line per field, a text of several lines repeating the name
// before each further line.
#include "engine/io/write/showcolumns.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/write/showtext.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/exprwords.h"  // unlinkWord
#include "engine/shell/vars/indexheader.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/vars/vsarray.h"  // vtOpenFile
#include "engine/util/byteorder.h"
#include "engine/util/numtext.h"

namespace showcolumns {

const unsigned int kHidden = 0x40000;

bool stopped() { return sh->pagerStop != 0; }

std::string realText(double v) {
  if (std::isnan(v)) return "ND";
  if (std::isinf(v)) return v > 0 ? "+INF" : "-INF";
  char b[400];
  return dtoa(b, sizeof b - 1, v);
}

void setOut(int value) {
  int type = 0;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = value;
}

// The argument words of the command, option words and their values aside.
std::vector<S_CMWD*> arguments() {
  std::vector<S_CMWD*> out;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type == WD_OPTION) {
      if (!w->next) break;
      w = w->next;
      continue;
    }
    out.push_back(w);
  }
  return out;
}

// Takes every word after the verb out of the command.
void consumeAll() {
  while (sh->command && sh->command->next) unlinkWord(sh->command->next);
}

bool isTable(const S_CMWD* w) { return (w->type | 1) == WD_TABLE && w->value; }

// One array of a listing: its kind letter, record and element count.
struct Column {
  int kind;  // WD_IARRAY, WD_RARRAY or WD_SARRAY
  const S_VAANY* record;
  int size;
  int position;  // 1-based, in argument order
  bool constant;
};

bool arrayColumn(const S_CMWD* w, int position, Column* c) {
  int kind = w->type | 1;
  if ((kind != WD_IARRAY && kind != WD_RARRAY && kind != WD_SARRAY) || !w->value) return false;
  const S_VAAY* a = static_cast<const S_VAAY*>(w->value);
  *c = {kind, a, a->size < 0 ? 0 : a->size, position, isbfcm(a) || !a->name[0]};
  return true;
}

char kindLetter(int kind) { return kind == WD_IARRAY ? 'I' : kind == WD_RARRAY ? 'R' : 'S'; }

// The 12-character field of the names line.
std::string nameField(const Column& c) {
  char b[32];
  if (c.constant) {
    std::snprintf(b, sizeof b, "-%c%d---------", kindLetter(c.kind), c.position);
    return b;
  }
  std::string name = c.record->name;
  if (name.size() < 12) {
    std::string f = "-" + name;
    f.resize(12, '-');
    return f;
  }
  return "-.." + name.substr(name.size() - 9);
}

const char* textAt(const Column& c, int row) {
  const char* s = static_cast<const S_VASTAY*>(c.record)->pt[row];
  return s ? s : "";
}

// A cell of the separated form: dtoa reals, texts as they are.
std::string plainCell(const Column& c, int row) {
  if (c.kind == WD_IARRAY) return std::to_string(static_cast<const S_VAIIAY*>(c.record)->pt[row]);
  if (c.kind == WD_RARRAY) return realText(static_cast<const S_VADBAY*>(c.record)->pt[row]);
  return textAt(c, row);
}

// A cell of the fixed-width form; a text with a blank goes in quotes.
void fieldCell(const Column& c, int row) {
  if (c.kind == WD_IARRAY) {
    wrou(" %-11d", static_cast<const S_VAIIAY*>(c.record)->pt[row]);
  } else if (c.kind == WD_RARRAY) {
    wrou(" %-11s", realText(static_cast<const S_VADBAY*>(c.record)->pt[row]).c_str());
  } else {
    std::string s = textAt(c, row);
    if (s.find(' ') == std::string::npos) wrou(" %-11s", s.c_str());
    else if (s.size() <= 10) wrou(" \"%-10s", (s + "\"").c_str());
    else wrou(" \"%s\"", s.c_str());
  }
}

void columnRows(const std::vector<Column>& cols, const char* separator, unsigned long long number) {
  int rows = 0;
  for (const Column& c : cols) rows = c.size > rows ? c.size : rows;
  for (int row = 0; row < rows && !stopped(); row++) {
    if (separator) {
      std::string line = number ? std::to_string(row + 1) : "";
      for (size_t k = 0; k < cols.size(); k++) {
        if (k || number) line += separator;
        if (row < cols[k].size) line += plainCell(cols[k], row);
      }
      wrou("%s\n", line.c_str());
      continue;
    }
    if (number) wrou("%4d", row + 1);
    for (const Column& c : cols) {
      if (row < c.size) fieldCell(c, row);
      else wrou("            ");
    }
    wrou("\n");
  }
}

// ---- the record form --------------------------------------------------------

// One field: the name padded to width and a blank, then the value; each
// further line of a text repeats the padded name.
void recordField(const char* name, int width, int kind, const void* record, int row) {
  wrou("%-*s ", width, name);
  if (kind == WD_IARRAY) {
    wrou("%d\n", static_cast<const S_VAIIAY*>(record)->pt[row]);
  } else if (kind == WD_RARRAY) {
    wrou("%s\n", realText(static_cast<const S_VADBAY*>(record)->pt[row]).c_str());
  } else {
    const char* s = static_cast<const S_VASTAY*>(record)->pt[row];
    std::string text = s ? s : "";
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
      wrou("%s\n", text.substr(from, at - from).c_str());
      wrou("%-*s ", width, name);
    }
    wrou("%s\n", text.substr(from).c_str());
  }
}

const char* entryDelimiter() {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_entryDelimiter", &type));
  return type == WD_STRING && s && s->vu ? s->vu : "";
}

int columnSize(const S_VATB* t, int k) { return static_cast<const S_VAAY*>(t->tb[k])->size; }

bool recordKind(int type) {
  int kind = type | 1;
  return kind == WD_IARRAY || kind == WD_RARRAY || kind == WD_SARRAY;
}

int column(unsigned long long number) {
  std::vector<S_CMWD*> args = arguments();
  // No current structure-factor table is kept: without arguments the
  // listing is the empty column form.
  if (!args.empty() && isTable(args[0])) {
    S_CMWD* w = args[0];
    unlinkWord(w);
    int r = shTable(static_cast<const S_VATB*>(w->value), static_cast<int>(w->code & 31), 0, number);
    consumeAll();
    return r;
  }
  std::vector<Column> cols;
  for (size_t i = 0; i < args.size(); i++) {
    Column c;
    if (!arrayColumn(args[i], static_cast<int>(i) + 1, &c)) {
      consumeAll();
      return wrer("[2720] non-array in table");
    }
    cols.push_back(c);
  }
  const char* name = geopst(cm_name);
  std::string listName = name ? name : "def";
  const char* sep = geopst(cm_separator);
  std::string separator = sep ? sep : "";
  const char* comment = geopst(cm_comment);
  wrou("#>col %s\n", listName.c_str());
  if (comment) wrou("# %s\n", comment);
  std::string names = number ? "#>-i" : "#>";
  for (const Column& c : cols) names += nameField(c);
  wrou("%s\n", names.c_str());
  columnRows(cols, sep ? separator.c_str() : nullptr, number);
  consumeAll();
  return 1;
}

int tableDatabase(const S_VATB* t, int rowBit) {
  if (!t) return 1;
  if (!t->ms && settingOn("l_bug")) wrou("#debug: ptb->ms=NULL!\n");
  gecmop(cm_table);
  if (t->flags & kHidden) return 1;
  for (int k = t->nCol; k < t->nCol + t->nHeader; k++) shAll(t->tb[k], t->tbty[k] + 1, 0);
  setOut(0);
  if (t->nCol == 0) return 1;
  wrou("#>db %s\n", t->name);
  int width = 0;
  for (int k = 0; k < t->nCol; k++) {
    const char* dot = std::strchr(static_cast<const S_VAANY*>(t->tb[k])->name, '.');
    if (!dot) return wrer("[2714] absurd in shDatabase");
    int n = static_cast<int>(std::strlen(dot + 1));
    width = n > width ? n : width;
  }
  std::string delimiter = entryDelimiter();
  bool numbered = delimiter.size() > 2 && delimiter.compare(delimiter.size() - 2, 2, "%i") == 0;
  if (numbered) delimiter.resize(delimiter.size() - 2);
  // A delimiter without its own line end gets one: the first field of the
  // record would otherwise sit on the delimiter line and be lost to a reader.
  if (!numbered && (delimiter.empty() || delimiter.back() != '\n')) delimiter += '\n';
  int fields = 0;
  unsigned int bit = 1u << (rowBit & 31);
  for (int row = 0; t->ms && row < t->nRow && !stopped(); row++) {
    if (!(static_cast<unsigned int>(t->ms[row]) & bit)) continue;
    if (numbered) wrou("%s%d\n", delimiter.c_str(), row + 1);
    else wrou("%s", delimiter.c_str());
    for (int k = 0; k < t->nCol; k++) {
      if (row >= columnSize(t, k) || !recordKind(t->tbty[k])) continue;
      const char* dot = std::strchr(static_cast<const S_VAANY*>(t->tb[k])->name, '.');
      if (!dot) return wrer("[2715] absurd in shDatabase");
      recordField(dot + 1, width, t->tbty[k] | 1, t->tb[k], row);
      fields++;
    }
  }
  setOut(fields);
  return 1;
}

int database() {
  std::vector<S_CMWD*> args = arguments();
  if (!args.empty() && isTable(args[0])) {
    S_CMWD* w = args[0];
    unlinkWord(w);
    int r = shTableDatabase(static_cast<const S_VATB*>(w->value), static_cast<int>(w->code & 31));
    consumeAll();
    return r;
  }
  std::vector<Column> cols;
  for (size_t i = 0; i < args.size(); i++) {
    Column c;
    if (!arrayColumn(args[i], static_cast<int>(i) + 1, &c) || c.constant) {
      consumeAll();
      return wrer("[2734] show database  deals with VEK-shell arrays only");
    }
    cols.push_back(c);
  }
  const char* name = geopst(cm_name);
  wrou("#>db %s\n", name ? name : "def");
  int width = 0, records = 0;
  for (const Column& c : cols) {
    int n = static_cast<int>(std::strlen(c.record->name));
    width = n > width ? n : width;
    records = c.size > records ? c.size : records;
  }
  for (int row = 0; row < records && !stopped(); row++) {
    if (row) wrou("#\n");
    for (const Column& c : cols)
      if (row < c.size) recordField(c.record->name, width, c.kind, c.record, row);
  }
  consumeAll();
  return 1;
}

// ---- entries of an index table ---------------------------------------------

// Room for one entry's text; a longer stored length is refused.
const long long kLineBuffer = 1 << 20;

const char* orEmpty(const char* s) { return s ? s : ""; }

int indexFault(const S_IXHD* x) { return wrer("[2478] while reading index file \"%s\" ", x->indexPath); }

// The index file and database files an index table's rows point into.
const S_IXHD* databaseLink(const S_VATB* t) { return (t->flags & TB_OWNS_INDEX) ? t->indexHeader : nullptr; }

// Prints the entries of the rows in bit. An entry's record holds its
// position (file number and byte offset) and length, both from outside:
// a length past the buffer, a record or text past its file's end ends the
// listing with the message. 1, or 0 after the message.
int indexEntries(const S_VATB* t, const S_IXHD* x, unsigned int bit, std::vector<std::string>* out) {
  bool wide = x->wide != 0;
  int positionBytes = wide ? 8 : 4, lengthBytes = wide ? 4 : 2;
  if (x->nFiles <= 0 || x->tableOffset < 0 || x->entrySize < positionBytes + lengthBytes) return indexFault(x);
  int index = vtOpenFile(x->indexPath, "index file \"%s\" not found");
  if (index < 0) return 0;
  int data = -1, dataNo = -1, r = 1;
  std::vector<char> text;
  for (int row = 0; t->ms && row < t->nRow && !stopped(); row++) {
    if (!(static_cast<unsigned int>(t->ms[row]) & bit)) continue;
    unsigned char head[12];
    long long at = x->tableOffset + static_cast<long long>(row) * x->entrySize;
    if (readAt(index, reinterpret_cast<char*>(head), positionBytes + lengthBytes, at) != positionBytes + lengthBytes) {
      r = indexFault(x);
      break;
    }
    long long position = wide ? static_cast<long long>(bigEndian(head, 8)) : static_cast<int32_t>(bigEndian(head, 4));
    long long length = static_cast<long long>(bigEndian(head + positionBytes, lengthBytes));
    if (position < 0) {
      r = indexFault(x);
      break;
    }
    int file = static_cast<int>(position % x->nFiles);
    if (file != dataNo) {
      if (data >= 0) close(data);
      const char* name = x->fileNames ? x->fileNames[file] : nullptr;
      std::string path = std::string(x->directory) + orEmpty(name) + x->extension;
      dataNo = file;
      if ((data = vtOpenFile(path.c_str(), "database file \"%s\" not found")) < 0) {
        r = 0;
        break;
      }
    }
    if (length + 1 > kLineBuffer) {
      r = wrer("[2717] out of buffer space (need %d bytes) in shTable()", static_cast<int>(length + 1));
      break;
    }
    text.assign(static_cast<size_t>(length) + 1, 0);
    if (readAt(data, text.data(), length, position / x->nFiles) != length) {
      r = indexFault(x);
      break;
    }
    if (out) out->push_back(text.data());
    else wrou("%s\n", text.data());
  }
  if (data >= 0) close(data);
  close(index);
  return r;
}

}  // namespace showcolumns

int shColumn(unsigned long long number) { return showcolumns::column(number); }

int shTableDatabase(const S_VATB* t, int rowBit) { return showcolumns::tableDatabase(t, rowBit); }

int shDatabase() { return showcolumns::database(); }

bool hasIndexEntries(const S_VATB* t) { return t && showcolumns::databaseLink(t); }

int getIndexEntries(const S_VATB* t, int rowBit) {
  const S_IXHD* x = t ? showcolumns::databaseLink(t) : nullptr;
  return x ? showcolumns::indexEntries(t, x, 1u << (rowBit & 31), nullptr) : 1;
}

int getIndexEntries(const S_VATB* t, int rowBit, std::vector<std::string>* out) {
  const S_IXHD* x = t ? showcolumns::databaseLink(t) : nullptr;
  return x ? showcolumns::indexEntries(t, x, 1u << (rowBit & 31), out) : 1;
}
