// The group command: the dispatcher on its first word (sequence, table, or a
// table column that groups its table) and the table form, which gathers
// array variables as columns and other variables as header entries into a
// new, replaced or extended shell table. The table form reads every word
// and checks every column length before it deletes, renames or copies
// anything, so that a refused command leaves the user's variables as they
// were.
#include "engine/objects/commands/groupcmd.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/groupseq.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/delete.h"  // delcmd::storedKind
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"  // mkshva
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/tablecmds.h"

namespace grouptable {

const char kSyntax[] =
    "\n Syntax: group table [ copy ] [ <u_name> ] [<array> [<s_name>]  .. ] header [<sh_obj> <s_name> .. ]\n";

// How an entry becomes an element: an element of the extended table stays,
// a variable is renamed into the table, anything else is copied into a new
// variable named after the element.
enum Mode { kKeep = 0, kMove = 1, kCopy = 2 };

struct Entry {
  void* record;      // the element (keep, move) or the value copied
  S_CMWD word;       // the word that gave it (copies of constants read it)
  int kind;          // even word type
  int mode;
  bool header;
  std::string name;  // element name
};

// One table form: the target and the entries in element order.
struct Build {
  std::string table;
  S_VATB* extended = nullptr;  // append/add: its elements are kept
  S_VATB* replaced = nullptr;  // deleted before the new table is made
  bool copyAll = false;        // copy, or an extended table of an outer level
  bool systemTable = false;
  std::vector<Entry> entries;
  std::vector<std::string> oldHeaders;  // of the extended table, placed later
  int headerAt = -1;                    // entry index of the header keyword
};

bool isArrayKind(int kind) {
  return kind == WD_IARRAYCONST || kind == WD_RARRAYCONST || kind == WD_SARRAYCONST ||
         kind == WD_PARRAYCONST;
}

bool isValueType(int type) { return type >= WD_INTCONST && type <= WD_PARRAY; }

// The text of a string word.
const char* stringOf(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s && s->vu ? s->vu : "";
}

// The element count of an array record.
int lengthOf(const void* record) { return record ? static_cast<const S_VAAY*>(record)->size : 0; }

void unlinkWord(S_CMWD* w) {
  if (w->prev) w->prev->next = w->next;
  if (w->next) w->next->prev = w->prev;
}

// Whether the word's record is a stored variable; *system tells a system one.
bool storedVariable(const S_CMWD* w, bool* system) {
  int index = -1;
  *system = false;
  if ((delcmd::storedKind(w, &index) & 1) == 0 || index < 0) return false;
  int isSystem = 0;
  getVarByType(index, w->type, &isSystem);
  *system = isSystem || (static_cast<const S_VAANY*>(w->value)->flags & VA_PROTECTED);
  return true;
}

// The stored table record a word names, or null.
S_VATB* storedTable(const S_CMWD* w) {
  bool system = false;
  if ((w->type | 1) != WD_TABLE || !storedVariable(w, &system)) return nullptr;
  return static_cast<S_VATB*>(w->value);
}

// A variable of an enclosing macro level: renaming it into a table of this
// level would let the macro's end delete it with the table.
bool outerLevel(const S_VAANY* record) {
  return sh->macroLevel > 0 && record->level > 0 && record->level <= sh->macroLevel;
}

// The word belongs to the table that the command deletes first: deleting the
// table takes the word out of the command.
bool goesWithReplaced(const Build& b, const S_CMWD* w) {
  if (!b.replaced || !w->value) return false;
  if (w->value == b.replaced) return true;
  const int n = b.replaced->tb ? b.replaced->nCol + b.replaced->nHeader : 0;
  for (int i = 0; i < n; i++)
    if (b.replaced->tb[i] == w->value) return true;
  return false;
}

// A unique element name from proposed (a variable name, a given name or "").
std::string elementName(const Build& b, const char* proposed) {
  std::vector<const char*> names;
  for (const Entry& e : b.entries) names.push_back(e.name.c_str());
  for (const std::string& h : b.oldHeaders) names.push_back(h.c_str());
  return s_uqtbelna(b.table.c_str(), proposed, names.data(), static_cast<int>(names.size()));
}

int modeOf(const Build& b, const S_CMWD* w) {
  bool system = false;
  if (b.copyAll || !storedVariable(w, &system) || system) return kCopy;
  const S_VAANY* record = static_cast<const S_VAANY*>(w->value);
  if (vkfntbhdel(record->name, nullptr) >= 0 || outerLevel(record)) return kCopy;
  for (const Entry& e : b.entries)
    if (e.record == w->value) return kCopy;
  return kMove;
}

// A new entry from the word w (its value), named from proposed or, for a
// variable, from its own name.
void addEntry(Build& b, const S_CMWD* w, bool header, const char* proposed) {
  Entry e;
  e.record = w->value;
  e.word = *w;
  e.kind = w->type & ~1;
  e.mode = modeOf(b, w);
  e.header = header;
  bool system = false;
  if (!proposed) proposed = storedVariable(w, &system) ? static_cast<const S_VAANY*>(w->value)->name : "";
  e.name = elementName(b, proposed);
  b.entries.push_back(e);
}

// The columns of the extended table named again in the list: copies under
// generated names.
void addTableCopies(Build& b, const S_VATB* t) {
  for (int c = 0; t->tb && c < t->nCol; c++) {
    if (!t->tb[c]) continue;
    S_CMWD w{};
    w.type = t->tbty[c] & ~1;
    w.value = t->tb[c];
    Entry e;
    e.record = t->tb[c];
    e.word = w;
    e.kind = w.type;
    e.mode = kCopy;
    e.header = false;
    e.name = elementName(b, static_cast<const S_VAANY*>(t->tb[c])->name);
    b.entries.push_back(e);
  }
}

int wrongSyntax() {
  return wrer("[939] wrong syntax. Use:\n %s %s [s_tableName] [array1 [s_name1] [array2 ..]] [%s var1 var2 ...]",
              "group", "table", "header");
}

// A column word. *w may advance over the name that follows it.
int takeColumn(Build& b, S_CMWD** at) {
  S_CMWD* w = *at;
  const int kind = w->type & ~1;
  if (w->type == WD_UNKNOWN)
    return wrer("[934] unknown variable (%s) in the list of table arrays",
                w->value ? static_cast<const char*>(w->value) : "");
  if (isValueType(w->type) && kind == WD_TABLECONST) {
    S_VATB* t = storedTable(w);
    if (t && t == b.extended) {
      addTableCopies(b, t);
      return 1;
    }
    if (settingOn("l_warn"))
      wrwarn(" Warning> this mode is obsolete. Please use the 'add column' command to append a table\n");
    return wrongSyntax();
  }
  if (!isValueType(w->type) || !isArrayKind(kind) || !w->value)
    return wrer("[935] non-array (%s type) in the list of table arrays", ic2name(w->type));
  if (b.systemTable) return wrer("[932] only header arrays may be appended to the system table %s", b.table.c_str());
  const char* given = nullptr;
  if (w->next && w->next->type == WD_STRCONST) {
    given = stringOf(w->next);
    *at = w->next;
  }
  addEntry(b, w, false, given);
  return 1;
}

int takeHeader(Build& b, const S_CMWD* w) {
  const int kind = w->type & ~1;
  if (!isValueType(w->type) || kind == WD_TABLECONST || !w->value)
    return wrer("[936] illegal VEK-shell object \"%s\" in the header list", ic2name(w->type));
  addEntry(b, w, true, nullptr);
  return 1;
}

// Reads the entry words after the table's name. In the dry run the words
// that the deletion of a replaced table will take away are passed over.
int readEntries(Build& b, bool dry) {
  bool headers = false;
  for (S_CMWD* w = sh->command->next; w; w = w->next) {
    if (!headers && isKeyword(w, cm_header)) {
      headers = true;
      b.headerAt = static_cast<int>(b.entries.size());
      continue;
    }
    if (dry && goesWithReplaced(b, w)) continue;
    if (!(headers ? takeHeader(b, w) : takeColumn(b, &w))) return 0;
  }
  return 1;
}

// Element c of the extended table t, kept where it is.
Entry keptElement(const S_VATB* t, int c, bool header) {
  Entry e;
  e.record = t->tb[c];
  e.word = S_CMWD{};
  e.kind = t->tbty[c] & ~1;
  e.mode = kKeep;
  e.header = header;
  e.name = static_cast<const S_VAANY*>(t->tb[c])->name;
  return e;
}

// The kept elements of the extended table come first; its headers go where
// the header keyword stood, or after the new columns.
void keepExtended(Build& b) {
  const S_VATB* t = b.extended;
  for (int c = 0; t && t->tb && c < t->nCol + t->nHeader; c++) {
    if (!t->tb[c]) continue;
    const S_VAANY* r = static_cast<const S_VAANY*>(t->tb[c]);
    if (c >= t->nCol) {
      b.oldHeaders.push_back(r->name);
      continue;
    }
    b.entries.push_back(keptElement(t, c, false));
  }
}

void placeOldHeaders(Build& b) {
  const S_VATB* t = b.extended;
  if (!t) return;
  std::vector<Entry> kept;
  for (int c = t->nCol; t->tb && c < t->nCol + t->nHeader; c++) {
    if (!t->tb[c]) continue;
    kept.push_back(keptElement(t, c, true));
  }
  size_t at = b.headerAt >= 0 ? static_cast<size_t>(b.headerAt) : b.entries.size();
  if (at > b.entries.size()) at = b.entries.size();
  b.entries.insert(b.entries.begin() + static_cast<long>(at), kept.begin(), kept.end());
  b.oldHeaders.clear();
}

// Every column as long as the first, and every new name within the limit.
int checkEntries(const Build& b) {
  const Entry* first = nullptr;
  for (const Entry& e : b.entries) {
    // An empty name: the letter names ran out (reported by s_uqtbelna).
    if (e.mode != kKeep && e.name.empty()) return 0;
    if (e.mode != kKeep && e.name.size() > VA_NAME_MAX) return wrer("[937] name  %s  is too long", e.name.c_str());
    if (e.header) continue;
    if (!first) {
      first = &e;
      continue;
    }
    if (lengthOf(e.record) != lengthOf(first->record)) {
      wrer("wrong size=%d for column %s of table %s. Expected size = %d", lengthOf(e.record), e.name.c_str(),
           b.table.c_str(), lengthOf(first->record));
      return wrongSyntax();
    }
  }
  return 1;
}

void listEntries(const Build& b) {
  if (!settingOn("l_bug")) return;
  int i = 0;
  for (const Entry& e : b.entries)
    wrou(e.header ? "hd %d %d %d %s\n" : "tb %d %d %d %s\n", i++, e.mode, e.kind, e.name.c_str());
}

// The copy of a constant or variable as the new variable name; its record,
// or null after the message.
void* copyInto(const Entry& e) {
  const int type = e.kind | 1;
  int index = -1;
  if (!mkshva(e.name.c_str(), type, &index)) return nullptr;
  void* target = nu2pva(index, type);
  if (!target) return nullptr;
  bool system = false;
  const bool stored = storedVariable(&e.word, &system);
  // Scalar constants carry their value in the word itself.
  switch (e.kind) {
    case WD_INTCONST:
      static_cast<S_VAII*>(target)->value = stored ? static_cast<const S_VAII*>(e.record)->value : e.word.code;
      return target;
    case WD_REALCONST: {
      S_VADB* r = static_cast<S_VADB*>(target);
      r->value = stored ? static_cast<const S_VADB*>(e.record)->value : e.word.real;
      r->qualifier = stored ? static_cast<const S_VADB*>(e.record)->qualifier : e.word.notDetermined;
      return target;
    }
    case WD_LOGCONST:
      static_cast<S_VALO*>(target)->value =
          static_cast<unsigned char>(stored ? static_cast<const S_VALO*>(e.record)->value : e.word.code != 0);
      return target;
    default:
      return e.record && copyVar(type, target, e.record, 0) ? target : nullptr;
  }
}

// The element arrays of the table for n entries; 0 after the message.
int newElementArrays(S_VATB* t, int n) {
  if (t->tb || t->tbty || t->ms || t->rowex) {
    std::free(t->tb);
    std::free(t->tbty);
    std::free(t->ms);
    std::free(t->rowex);
  }
  t->tb = nullptr;
  t->tbty = nullptr;
  t->ms = nullptr;
  t->rowex = nullptr;
  t->nCol = t->nHeader = t->nRow = 0;
  if (n == 0) return 1;
  t->tb = static_cast<void**>(vkNNew(sizeof(void*), n, "void *", __FILE__, __LINE__));
  t->tbty = static_cast<int*>(vkNNew(sizeof(int), n, "enum E_VKWDTY", __FILE__, __LINE__));
  return t->tb && t->tbty;
}

// Rows and the all-1 row mask from the columns placed; 0 after the message.
int giveRows(S_VATB* t) {
  int rows = 0;
  for (int c = 0; c < t->nCol; c++)
    if (lengthOf(t->tb[c]) > rows) rows = lengthOf(t->tb[c]);
  t->nRow = rows;
  if (rows == 0) return 1;
  t->ms = static_cast<int*>(vkNNew(sizeof(int), rows, "Sl_mask", __FILE__, __LINE__));
  if (!t->ms) return 0;
  for (int i = 0; i < rows; i++) t->ms[i] = 1;
  return 1;
}

// Puts every entry in place. A failure keeps the entries placed before it
// as a consistent table.
int placeEntries(S_VATB* t, const Build& b) {
  const int n = static_cast<int>(b.entries.size());
  if (!newElementArrays(t, n)) return 0;
  int ok = 1;
  for (int i = 0; i < n && ok; i++) {
    const Entry& e = b.entries[static_cast<size_t>(i)];
    void* element = e.record;
    if (e.mode == kMove) {
      ok = mvimshob(static_cast<S_VAANY*>(e.record)->name, e.name.c_str());
    } else if (e.mode == kCopy) {
      element = copyInto(e);
      if (!element) ok = wrer("[938] vek-absurd in group table");
    }
    if (!ok) break;
    t->tb[i] = element;
    t->tbty[i] = e.kind;
    if (e.header) t->nHeader++;
    else t->nCol++;
  }
  t->flags |= VA_MODIFIED;
  return giveRows(t) && ok;
}

void report(const S_VATB* t) {
  std::string text = " Info> table  " + std::string(t->name) + "  (" + std::to_string(t->nHeader) + " header" +
                     (t->nHeader == 1 ? " " : "s") + ", " + std::to_string(t->nCol) + " array" +
                     (t->nCol == 1 ? " " : "s") + ") has been created\n  Headers:";
  for (int i = t->nCol; i < t->nCol + t->nHeader; i++) text += std::string(" ") + static_cast<const S_VAANY*>(t->tb[i])->name;
  text += "\n  Arrays :";
  for (int i = 0; i < t->nCol; i++) text += std::string(" ") + static_cast<const S_VAANY*>(t->tb[i])->name;
  wrou("%s\n", text.c_str());
}

// The table's name from the first word (taken out of the command
// when it is the name). 0 after the message.
int nameTable(Build& b, bool append) {
  S_CMWD* w = sh->command->next;
  if (!w) return wrongSyntax();
  S_VATB* t = storedTable(w);
  if (w->type == WD_UNKNOWN || w->type == WD_STRCONST) {
    const char* text = w->type == WD_UNKNOWN ? (w->value ? static_cast<const char*>(w->value) : "") : stringOf(w);
    // A string that names a table stands for the table.
    int index = -1;
    if (fnimna(text, &index) == WD_TABLE && index >= 0 && index < sh->nTables) t = &sh->vatb[index];
    b.table = text;
    unlinkWord(w);
  } else if (t) {
    b.table = t->name;
    unlinkWord(w);
  } else {
    b.table = s_uqtbna();
  }
  if (!b.table.empty() && b.table[0] >= '0' && b.table[0] <= '9')
    return wrer("[931] %s is an illegal name for a new table (only sequence name may start with a digit)",
                b.table.c_str());
  if (!t) return 1;
  const int index = static_cast<int>(t - sh->vatb);
  b.systemTable = index < sh->nSysTables || (t->flags & VA_PROTECTED);
  if (b.systemTable && !fncmop(cm_header))
    return wrer("[932] only header arrays may be appended to the system table %s", t->name);
  if (append) {
    b.extended = t;
    b.copyAll = b.copyAll || outerLevel(t);
    keepExtended(b);
  } else {
    b.replaced = t;
  }
  return 1;
}

// Deletes the replaced table; 0 when the deletion failed or was refused.
int deleteReplaced(const Build& b) {
  if (!b.replaced) return 1;
  const int before = sh->nTables;
  if (!dtTable(static_cast<int>(b.replaced - sh->vatb), 1)) return 0;
  return sh->nTables < before;
}

}  // namespace grouptable

int vkGroupTable() {
  using namespace grouptable;
  if (gecmop(cm_help)) {
    wrou("%s", kSyntax);
    return 1;
  }
  Build b;
  b.copyAll = gecmop(cm_copy) != 0;
  const bool append = (gecmop(cm_append) | gecmop(cm_add)) != 0;
  const bool mute = gecmop(cm_mute) != 0;
  if (!sh->command || !sh->command->next) return wrongSyntax();
  if (!nameTable(b, append)) return 0;

  // Everything is read and checked first: nothing changes before the
  // command is known to succeed.
  Build dry = b;
  if (!readEntries(dry, true)) return 0;
  placeOldHeaders(dry);
  if (!checkEntries(dry)) return 0;

  if (!deleteReplaced(b)) return 0;
  b.replaced = nullptr;
  if (!readEntries(b, false)) return 0;
  placeOldHeaders(b);
  if (!checkEntries(b)) return 0;
  listEntries(b);

  S_VATB* t = b.extended;
  if (!t) {
    int index = -1;
    if (!mkshva(b.table.c_str(), WD_TABLE, &index)) return 0;
    t = &sh->vatb[index];
  }
  const int ok = placeEntries(t, b);
  sh->command->next = nullptr;  // every word was read
  if (!ok) return 0;
  if (!mute && settingOn("l_info")) report(t);
  return 1;
}

int vkGroup() {
  static const char kUse[] = " Syntax:\n  group sequence ...\n  group table ...\n";
  S_CMWD* w = gecmar(-1);
  // An option word is no argument.
  if (!w || w->type == WD_OPTION) return wrer("[915]  use: %s", kUse);
  if (w->type == WD_COMMAND) {
    if (w->code == cm_sequence) return vkGroupSequences();
    if (w->code == cm_table) return vkGroupTable();
    return wrer("[917] nonsense");
  }
  int col = -1;
  int table = tableColumnOfWord(w, &col);
  if (table >= 0) return groupTableColumn(table, col);
  return wrer("[918]  use: %s", kUse);
}
