// The database text readers. One pass over the lines gathers the fields
// and the records (continuation lines and repeated field lines joined to
// their value with a line break); each field's kind is then the widest
// its values need (integer, real, string), so a field that turns to
// string late keeps every record's text as the file has it.
#include "engine/io/read/rddatabase.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/atomnames.h"  // inList
#include "engine/io/read/colshared.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/varcounts.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

namespace rddatabase {

const unsigned long long kCloseError = 1ULL << 61;
const int kSlot = 127;
const int kMostFields = 61;

// The messages that differ between the two readers.
struct S_DBMSG {
  const char* noName;
  const char* tooMany;
  const char* noRoom;
  const char* noArrays;
  const char* noMemory;
  const char* debugEmpty;
  const char* tooManyOf[3];
};

const S_DBMSG kArrayMsg = {"[3625] no field name in line #%d\n%s",
                           "[3626] too many arrays in read database  %s",
                           "[3627] out of buffer space in read database  %s",
                           "[3628] no arrays read",
                           "[2453] %s in read database",
                           " rdDb_debug_warn> empty field in line #%d: %s\n",
                           {"[2451] too many real arrays in the database",
                            "[2452] too many string arrays in the database",
                            "[2454] too many integer arrays in the database"}};
const S_DBMSG kTableMsg = {"[3621] no field name in line #%d\n%s",
                           "[3622] too many arrays in read database  %s",
                           "[3623] out of buffer space in read database  %s",
                           "[3624] no arrays read",
                           "[2449] %s in read database",
                           " rdTable_debug_warn> empty field in line #%d: %s\n",
                           {nullptr, nullptr, nullptr}};

// One value of a record: its text, or none when the record lacks the field.
struct S_DBVALUE {
  bool present = false;
  std::string text;
};

struct S_DBREAD {
  bool table;
  const S_DBMSG* msg;
  std::string file;
  const char* start = nullptr;                 // record-start field (field=), or none
  std::vector<std::string> keep;               // field= list, or empty
  const char* comment = nullptr;               // comment= list, or none
  std::vector<std::string> fields;
  std::vector<std::vector<S_DBVALUE>> records;  // record by record, field by field
  bool bug = false;
};

bool white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

long long scratchRoom() {
  if (!sh->scratch || !sh->scratchTop) return 0;
  return static_cast<long long>(sh->BufferSpace) - (sh->scratchTop - sh->scratch);
}

// The number of field name, added when new; -1 after the message.
int fieldOf(S_DBREAD* d, const std::string& name) {
  for (size_t i = 0; i < d->fields.size(); i++)
    if (d->fields[i] == name) return static_cast<int>(i);
  if (static_cast<int>(d->fields.size()) >= kMostFields)
    return bclose(kCloseError, d->msg->tooMany, d->file.c_str()), -1;
  if (static_cast<long long>(d->fields.size() + 1) * kSlot > scratchRoom())
    return bclose(kCloseError, d->msg->noRoom, d->file.c_str()), -1;
  d->fields.push_back(name);
  return static_cast<int>(d->fields.size()) - 1;
}

bool kept(const S_DBREAD& d, const std::string& name) {
  if (d.comment && inList(d.comment, name.c_str())) return false;
  if (d.keep.empty()) return true;
  for (const std::string& k : d.keep)
    if (k == name) return true;
  return false;
}

// Appends text to the field's value in the current record: a new value,
// or one more line of it.
void addValue(S_DBREAD* d, int field, const char* text, bool more) {
  if (d->records.empty()) return;  // lines before the first record
  std::vector<S_DBVALUE>& record = d->records.back();
  if (record.size() <= static_cast<size_t>(field)) record.resize(d->fields.size());
  S_DBVALUE& v = record[static_cast<size_t>(field)];
  if (more && v.present) {
    v.text += '\n';
    v.text += text;
  } else {
    v.present = true;
    v.text = text;
  }
}

// The pass over the lines: fields, records and their values.
bool gather(S_DBREAD* d) {
  brewind();
  // The field of the line before: a field number, kIgnored after a
  // dropped field line, kNone at the top and after an empty line.
  const int kNone = -1, kIgnored = -2;
  int before = kNone, lineNo = 0;
  int startField = -1;
  for (char* line = bgets(); line; line = bgets()) {
    lineNo++;
    if (!*line) {
      before = kNone;
      continue;
    }
    if (*line == '#') continue;
    if (white(*line)) {
      if (before == kNone) return bclose(kCloseError, d->msg->noName, lineNo, line);
      if (before == kIgnored) continue;
      const char* p = line;
      while (white(*p)) p++;
      addValue(d, before, p, true);
      continue;
    }
    const char* cut = line;
    while (*cut && !white(*cut)) cut++;
    std::string name(line, static_cast<size_t>(cut - line));
    if (!*cut) {
      // A name alone (the "//" that ends a record) is no field: it has no
      // value, and could not name a column.
      if (d->bug) wrou(d->msg->debugEmpty, lineNo, line);
      before = kIgnored;
      continue;
    }
    if (!kept(*d, name)) {
      before = kIgnored;
      continue;
    }
    const char* value = cut + 1;
    while (*value == ' ' || *value == '\t') value++;
    bool isStart = d->start ? name == d->start : (startField < 0 || d->fields[startField] == name);
    int field = fieldOf(d, name);
    if (field < 0) return false;
    if (isStart && startField < 0) startField = field;
    if (d->table && d->bug) {
      wrou(" %%%%%% %d", lineNo);
      for (const std::string& f : d->fields) wrou(" %s", f.c_str());
      wrou("\n");
    }
    if (isStart) {
      d->records.emplace_back();
      addValue(d, field, value, false);
    } else {
      addValue(d, field, value, field == before);
    }
    before = field;
  }
  if (d->fields.empty() || d->records.empty()) return bclose(kCloseError, "%s", d->msg->noArrays);
  return true;
}

// The widest kind the field's values need.
char kindOf(const S_DBREAD& d, size_t field) {
  char kind = 'i';
  for (const std::vector<S_DBVALUE>& record : d.records) {
    if (field >= record.size() || !record[field].present) continue;
    const std::string& t = record[field].text;
    const char* end = nullptr;
    double v = colNumber(t.c_str(), &end);
    if (t.empty() || *end) return 's';
    if (colNumberKind(t.c_str(), end, v) == 'r') kind = 'r';
  }
  return kind;
}

// A string value's copy: a quoted value loses its quotes.
char* valueText(const char* p, const void*) {
  size_t n = std::strlen(p);
  if (*p == '"') {
    const char* q = std::strchr(p + 1, '"');
    p++;
    n = q ? static_cast<size_t>(q - p) : std::strlen(p);
  }
  char* out = static_cast<char*>(std::malloc(n + 1));
  if (!out) return nullptr;
  std::memcpy(out, p, n);
  out[n] = 0;
  return out;
}

// The cells of one field, record by record.
std::vector<U_COLCELL> cellsOf(const S_DBREAD& d, size_t field, char kind) {
  std::vector<U_COLCELL> cells(d.records.size(), U_COLCELL{0});
  for (size_t r = 0; r < d.records.size(); r++) {
    const std::vector<S_DBVALUE>& record = d.records[r];
    bool present = field < record.size() && record[field].present;
    if (kind == 's') {
      cells[r].s = present ? record[field].text.c_str() : "";
    } else if (present) {
      const char* end;
      cells[r].x = colNumber(record[field].text.c_str(), &end);
    }
  }
  return cells;
}

// The options and the input; false after the message.
bool openInput(S_DBREAD* d, bool table) {
  d->table = table;
  d->msg = table ? &kTableMsg : &kArrayMsg;
  S_CMWD* list = geopar(cm_field, WD_SARRAYCONST);
  if (!list) list = geopar(cm_field, WD_SARRAY);
  if (list && list->value) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(list->value);
    for (int i = 0; a->pt && i < a->size; i++) d->keep.push_back(a->pt[i] ? a->pt[i] : "");
  } else {
    d->start = geopst(cm_field);
  }
  d->comment = geopst(cm_comment);
  d->bug = settingOn("l_bug");
  return true;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

std::string tableNameOf(const char* given) {
  if (given) return given;
  std::string name = sh->fina.base ? sh->fina.base : "";
  brewind();
  for (char* line = bgets(); line; line = bgets())
    for (const char* tag : {"#>T ", "#>db ", "#>col "}) {
      size_t n = std::strlen(tag);
      if (std::strncmp(line, tag, n) != 0) continue;
      const char* p = line + n;
      while (*p == ' ') p++;
      return *p ? std::string(p) : name;
    }
  return name;
}


int readArrays(S_DBREAD& d) {
  openInput(&d, false);
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".db", nullptr, "database")) return 0;
  d.file = sh->gbfina;
  if (!gather(&d)) return 0;
  if (!banew(d.fields.size() * kSlot)) return bclose(kCloseError, nullptr);
  std::vector<std::string> made;
  int rows = static_cast<int>(d.records.size());
  for (size_t f = 0; f < d.fields.size(); f++) {
    char kind = kindOf(d, f);
    std::string name = d.fields[f];
    std::vector<U_COLCELL> cells = cellsOf(d, f, kind);
    if (!colFreeName(&name, kind, d.msg->tooManyOf) ||
        !colMakeArray(name, kind, cells.data(), rows, nullptr, valueText, nullptr, d.msg->noMemory))
      return bclose(kCloseError, nullptr);
    made.push_back(name);
  }
  if (d.bug) {
    std::string kinds;
    for (size_t f = 0; f < d.fields.size(); f++) kinds += kindOf(d, f);
    wrou(" pty> %s\n", kinds.c_str());
  }
  std::string out = joined(made);
  if (!append2sout(nullptr) || !append2sout(out.c_str())) return bclose(kCloseError, nullptr);
  int n = static_cast<int>(made.size());
  return bclose(0, " Info> %d array%s[1:%d] read from  %s (see s_out): %s", n, n == 1 ? "" : "s", rows,
                d.file.c_str(), out.c_str());
}

int readTable(S_DBREAD& d) {
  openInput(&d, true);
  const char* given = geopst(cm_name);
  unsigned long long system = gecmo_(cm_system);
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".db", nullptr, "database")) return 0;
  d.file = sh->gbfina;
  std::string table = tableNameOf(given);
  int index = -1;
  int type = fnimna(table.c_str(), &index);
  if (type == WD_TABLE) {
    if (!system || index >= sh->nSysTables) dtTable(index, 1);
  } else if (type != WD_UNKNOWN) {
    return bclose(kCloseError, "[2445] name '%s' is busy", table.c_str());
  }
  if (table.size() >= 124) return bclose(kCloseError, "[2446] name '%s' is too long", table.c_str());
  if (!gather(&d)) return 0;
  if (!banew(d.fields.size() * kSlot)) return bclose(kCloseError, nullptr);
  int rows = static_cast<int>(d.records.size());
  for (size_t f = 0; f < d.fields.size(); f++) {
    char kind = kindOf(d, f);
    std::string name = table + "." + d.fields[f];
    if (name.size() > 125) return bclose(kCloseError, "[2448] name '%s' is too long", name.c_str());
    std::vector<U_COLCELL> cells = cellsOf(d, f, kind);
    if (!colMakeArray(name, kind, cells.data(), rows, nullptr, valueText, nullptr, d.msg->noMemory))
      return bclose(kCloseError, nullptr);
  }
  // The table's columns: the list's order when field= lists them.
  std::vector<std::string> columns, missing;
  if (d.keep.empty()) {
    columns = d.fields;
  } else {
    for (const std::string& k : d.keep) {
      bool found = false;
      for (const std::string& f : d.fields) found = found || f == k;
      (found ? columns : missing).push_back(k);
    }
  }
  if (!missing.empty() && settingOn("l_warn")) {
    std::string line = std::string(" Warning> [288] field") + (missing.size() == 1 ? "" : "s");
    for (const std::string& m : missing) line += "  " + m;
    wrwarn("%s  not found in the database %s\n", line.c_str(), d.file.c_str());
  }
  std::string out = joined(columns);
  if (!append2sout(nullptr) || !append2sout(out.c_str())) return bclose(kCloseError, nullptr);
  int n = static_cast<int>(columns.size());
  bclose(0, " Info> %d array%s[1:%d] read from  %s (see s_out): %s", n, n == 1 ? "" : "s", rows,
         d.file.c_str(), out.c_str());
  std::vector<const char*> descriptions;
  for (const std::string& c : columns) descriptions.push_back(c.c_str());
  return mkSortTable(rows, n, descriptions.data(), table.c_str(), nullptr, system);
}

}  // namespace rddatabase

namespace rddatabase {

// A reader run with the values' memory running out reported as the
// reader's out-of-memory message.
int guarded(int (*reader)(S_DBREAD&), bool table) {
  S_DBREAD d;
  try {
    return reader(d);
  } catch (const std::bad_alloc&) {
    return bclose(kCloseError, (table ? kTableMsg : kArrayMsg).noMemory, NOMORE_MESSAGE[0]);
  }
}

}  // namespace rddatabase

int rdDatabase() { return rddatabase::guarded(rddatabase::readArrays, false); }

int vkRdTableDatabase() { return rddatabase::guarded(rddatabase::readTable, true); }
