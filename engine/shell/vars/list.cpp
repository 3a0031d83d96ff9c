// The list command: the shell's names class by class under their headers,
// one line each, walking the sorted name table; names found by pattern;
// the summary written instead of a binary project to a pipe. Variables of
// level 0 (the settings) are listed with `system` only, columns of tables
// with `full` only.
#include "engine/shell/vars/list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/objloops.h"  // vknoob
#include "engine/io/write/showlines.h"  // shObject
#include "engine/objects/model/objtree.h"
#include "engine/shell/vars/delete.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/projectfile/comments.h"  // vkListBinaryComment
#include "engine/projectfile/projlist.h"  // vkListBinary
#include "engine/sequence/analysis/seqdblist.h"  // lsDatabase
#include "engine/shell/vars/list_services.h"
#include "engine/shell/vars/seqextras.h"  // S_SEEX
#include "sql/dravex/vksql_commands.h"  // vkListDravex
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/scratch.h"
#include "engine/util/lineedit.h"  // fnwwsz
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"  // shSpecCh
#include "engine/util/wildcard.h"

namespace listcmd {

// How a lister picks and writes its names.
struct ListMode {
  // Left false, it makes entriesOf drop level-0 entries of the variable types; macros pass at any
  // level. ls_find sets it, so a search reaches the settings as well.
  bool system = false;   // also the variables of level 0
  bool columns = false;  // also the columns of tables
  // Cleared by ls_find alone, so that a search doesn't report arrays with zero elements; a plain
  // class listing shows them as name[0].
  bool empties = true;   // also arrays without elements
  int width = 80;        // terminal columns
  // Borrowed, not copied: the text must outlive the mode. A pattern also changes two other rules:
  // table columns pass without `full`, and headers that otherwise come unconditionally are written
  // just when a line follows.
  const char* pattern = nullptr;  // case-insensitive wildcard, or null
};

const char* selectedMark(const S_VAANY* r) { return (r->flags & VA_SELECTED) ? "+" : ""; }

// A text escaped and cut to the width minus 24 columns.
std::string cutText(const char* text, const ListMode& m) {
  // Escaping comes first, so the limit counts characters as they are printed. With the default
  // width of 80 the limit is 56. The width has to be at least 24 or the limit turns negative;
  // modeOf sees to that.
  return stfxle2(shSpecCh(text ? text : ""), m.width - 24);
}

std::string listedReal(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%f", v);
  return b;
}

// The level is the byte right behind the VA_NAME_SIZE bytes of the name, so e.name must point into
// a full record. Only macros and the odd types from WD_INTEGER to WD_PARRAY, the stored variables,
// are read this way; any other type counts as level 0 and its name is not read past the end. The
// signed cast gives the same value whether or not plain char is signed.
int listedLevel(const S_VKSHOB& e) {
  return e.type == WD_MACRO || (e.type >= WD_INTEGER && e.type <= WD_PARRAY && (e.type & 1))
             ? static_cast<signed char>(e.name[VA_NAME_SIZE])
             : 0;
}

// The entries of one word type that the mode lets through, in table order.
std::vector<const S_VKSHOB*> entriesOf(int type, const ListMode& m, bool columnTest = true) {
  // The result points into the name table itself, so nothing may add, delete or move names while a
  // caller still walks it. Table order is kept, which gives the listings their sorting without a
  // sort here.
  std::vector<const S_VKSHOB*> v;
  for (int p = 0; p < sh->nNames; p++) {
    const S_VKSHOB& e = sh->vkshob[p];
    if (e.type != type) continue;
    if (m.pattern && !pn_ci_match(m.pattern, e.name)) continue;
    // Command and function words have no level, and the WD_CONTROL bound is there to keep such
    // word types from being taken for settings. Above that bound, a type for which listedLevel
    // reads no byte is treated as level 0 and hidden too.
    if (!m.system && type != WD_MACRO && type > WD_CONTROL && listedLevel(e) == 0) continue;
    // A column is a name with a dot for which vkfntb finds a table. The dot is looked for first,
    // so vkfntb is called just for candidates, and a dotted name that belongs to no table stays in
    // the list. Callers that want each entry pass columnTest as false.
    if (columnTest && !m.columns && !m.pattern && std::strchr(e.name, '.') && vkfntb(e.name) >= 0) continue;
    v.push_back(&e);
  }
  return v;
}

// Writes the header unless nothing follows and it is not always shown.
void classHeader(const char* text, bool any, bool always) {
  if (any || always) wrou("%s", text);
}

int lsAlias(const ListMode& m) {
  std::vector<const S_ALIAS*> v;
  for (int i = 0; sh->aliases && i < sh->nAliases; i++)
    if (!m.pattern || pn_ci_match(m.pattern, sh->aliases[i].name)) v.push_back(&sh->aliases[i]);
  // Aliases live in their own array and not in the name table, so they must be sorted here. strcmp
  // compares bytes: capitals come before small letters, although the pattern match above ignores
  // case.
  std::sort(v.begin(), v.end(), [](const S_ALIAS* a, const S_ALIAS* b) { return std::strcmp(a->name, b->name) < 0; });
  classHeader("--------------- aliases ---------------\n", !v.empty(), false);
  for (const S_ALIAS* a : v) wrou("  %-16s %s\n", a->name, a->text ? a->text : "");
  return 1;
}

// A macro's definition from its third word on.
std::string macroArguments(const S_MACRO* mc) {
  // Two rounds of skipping blanks and then a word pass over the command word and the macro's name.
  // "macro foo i_n (3)\n" leaves "i_n (3)" once the line end is cut. In "macro foo\n" the line end
  // belongs to the second word, so the result is empty. A missing definition or text also gives an
  // empty string.
  const char* p = mc->definition && mc->definition->text ? mc->definition->text : "";
  for (int skip = 0; skip < 2; skip++) {
    while (*p == ' ' || *p == '\t') p++;
    while (*p && *p != ' ' && *p != '\t') p++;
  }
  while (*p == ' ' || *p == '\t') p++;
  std::string s = p;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

void macroLine(const S_MACRO* mc) { wrou("  %-16s %s\n", mc->name, macroArguments(mc).c_str()); }

int lsMacro(const ListMode& m) {
  auto v = entriesOf(WD_MACRO, m, false);
  classHeader("---------------- macros ---------------\n", !v.empty(), false);
  // The name pointer of an entry is also the address of its record, which is why the cast works.
  // It relies on the name being the first member of each record type; the other listers cast in
  // the same way.
  for (const S_VKSHOB* e : v) macroLine(reinterpret_cast<const S_MACRO*>(e->name));
  return 1;
}

int lsWords(int type, const char* title, const ListMode& m) {
  auto v = entriesOf(type, m, false);
  // Without a pattern the title is written even if no word was found; a search leaves it out.
  classHeader(title, !v.empty(), !m.pattern);
  for (const S_VKSHOB* e : v) wrou("  %s\n", e->name);
  return 1;
}

void integerLine(const S_VAII* r) { wrou("  %-16s %lld\n", r->name, r->value); }
void realLine(const S_VADB* r) { wrou("  %-16s %s\n", r->name, listedReal(r->value).c_str()); }
void logicalLine(const S_VALO* r) { wrou("  %-16s %s\n", r->name, r->value ? "yes" : "no"); }
void stringLine(const S_VAST* r, const ListMode& m) {
  wrou("  %-16s \"%s\"\n", r->name, cutText(r->vu, m).c_str());
}

// The first element is read just after size and pointer were tested, so an array without storage
// is shown as name[0]. An array a of three elements starting with 7 prints as a[1:3] with { 7, ...
// }: indices are shown from 1, as the shell counts them, while pt counts from 0.
void iarrayLine(const S_VAIIAY* r) {
  if (r->size <= 0 || !r->pt) wrou("  %s[0] %s\n", r->name, selectedMark(r));
  else wrou("  %s[%d:%d] \t{ %d, ... } %s\n", r->name, 1, r->size, r->pt[0], selectedMark(r));
}
void rarrayLine(const S_VADBAY* r) {
  if (r->size <= 0 || !r->pt) wrou("  %s[0] \n", r->name);
  else wrou("  %s[%d:%d] \t{ %s, ... } %s\n", r->name, 1, r->size, listedReal(r->pt[0]).c_str(), selectedMark(r));
}
void sarrayLine(const S_VASTAY* r, const ListMode& m) {
  if (r->size <= 0 || !r->pt) wrou("  %s[0] \n", r->name);
  else wrou("  %s[%d:%d] \t{\"%s\",... } %s\n", r->name, 1, r->size, cutText(r->pt[0], m).c_str(), selectedMark(r));
}
// Shows the kind of the items and no first element, so pt is not touched and the size alone
// decides between the two forms.
void parrayLine(const S_VAPTAY* r) {
  const char* kind = pitemKindName(r->itemKind);
  if (r->size <= 0) wrou("  %s[0]  %s\n", r->name, kind);
  else wrou("  %s[%d:%d] \t %s %s\n", r->name, 1, r->size, kind, selectedMark(r));
}
void matrixLine(const S_VAMT* r) { wrou("  %s[%d,%d] %s\n", r->name, r->rows, r->cols, selectedMark(r)); }

// The residue class of a sequence's alphabet kind, kept in the sequence
// extras; the shared default extras are protein.
void sequenceLine(const S_VASE* r) {
  // The buffer has 32 bytes, which is 31 characters and the terminator, the same 31 as the field
  // width in the format below. Change the limit given to s_trim, the buffer and that width
  // together.
  char letters[29 + 3];
  s_trim(letters, r->se ? r->se : "", 29);
  // The range test protects the index into reso_. A sequence without extras, or with a kind
  // outside 0 to 13, falls back to entry 0: a stored 14 is shown like 0.
  const int kind = r->seex && r->seex->reso >= 0 && r->seex->reso < 14 ? r->seex->reso : 0;
  wrou("  %-16s length=%-5d %-7s %-31s  %s %s\n", r->name, r->length, reso_[kind], letters, r->de ? r->de : "",
       selectedMark(r));
}
void alignmentLine(const S_VAAL* r) {
  wrou("  %-16s length= %-4d  n_seq= %d %s\n", r->name, r->length, r->nseq, selectedMark(r));
}
void profileLine(const S_VAPF* r) { wrou("  %-16s length= %-4d %s\n", r->name, r->length, selectedMark(r)); }
// The current table is recognised by address and not by name, so r must be the stored record
// itself; a copy would lose the mark. mapLine does the same with the current map.
void tableLine(const S_VATB* r) {
  wrou("  %-16s %2d headers,%2d arrays[%d]%s %s\n", r->name, r->nHeader, r->nCol, r->nRow,
       r == sh->currentTable ? " <*** the current" : "", selectedMark(r));
}
void mapLine(const S_VAMP* r) {
  // Both pointers look at the same block: its first three words are read as integers for the
  // sizes, and words 19, 20, 21 and 54, counted from 0, as floats for the statistics. If the map
  // has no block, each of these numbers is printed as 0.
  const int* w = static_cast<const int*>(r->fi);
  const float* f = static_cast<const float*>(r->fi);
  int nx = w ? w[0] : 0, ny = w ? w[1] : 0, nz = w ? w[2] : 0;
  double mn = f ? f[19] : 0, mx = f ? f[20] : 0, mean = f ? f[21] : 0, rmsd = f ? f[54] : 0;
  // Whole kilobytes, rounded down: 2047 bytes are shown as 1 Kb and anything below 1024 as 0 Kb.
  int kb = static_cast<int>(r->bytes / 1024);
  const char* current = r == sh->currentMap ? " <*** the current map" : "";
  if (r->layers <= 1)
    wrou("  %-16s size= %d Kb; %d*(%d*%d); Min= %.2f Max= %.2f Mean= %.2f Rmsd= %.2f%s %s\n", r->name, kb, nz, ny,
         nx, mn, mx, mean, rmsd, current, selectedMark(r));
  else
    wrou("  %-16s size= %d Kb; %d*(%d*%d); Min= %.2f Max= %.2f Mean= %.2f Rmsd= %.2f 4Dlayers= %d %s %s\n", r->name,
         kb, nz, ny, nx, mn, mx, mean, rmsd, r->layers, current, selectedMark(r));
}
// Graphics objects carry no label record yet: the label is a blank.
void grobLine(const S_VAGROB* r) {
  wrou("  %-16s %d points, %d lines, %d triangles, %s %s %s %c\n", r->name, r->npoints, r->nll, r->ntr, " ",
       (r->display[0] & GROB_SHOWN) ? "*" : " ", selectedMark(r), (r->flags & 0x2000) ? 'C' : ' ');
}
void aselectionLine(const S_VASLAT* r) {
  // Two guards in a row: a slot outside 1 to 31 has no entry to look up and gives level 0, and a
  // level outside 0 to 4 is replaced by 0 before it indexes stslatty_. Slot 40, for example, ends
  // at the suffix stslatty_[0].
  int level = r->slot > 0 && r->slot < 32 ? sh->slotLevel[r->slot] : 0;
  wrou("  %-16s a_%s\n", r->name, stslatty_[level >= 0 && level <= 4 ? level : 0]);
}
void vselectionLine(const S_VASLVA* r) { wrou("  %-16s \n", r->name); }
void preferenceLine(const S_VAPREF* r) {
  // The index must lie below the item count and below the fixed size of the items array;
  // otherwise, or when the item is null, the preference is shown with an empty value.
  const char* item = r->current >= 0 && r->current < r->nItems && r->current < PREF_MAX_ITEMS ? r->items[r->current]
                                                                                            : nullptr;
  wrou("  %-16s = \"%s\"\n", r->name, item ? item : "");
}

// The line of any stored variable word type.
void variableLine(int type, const void* r, const ListMode& m) {
  // The casts are unchecked, so type must be the true type of the record at r. Constant types have
  // no case here and print nothing; listWord sets the low bit of the type first to get the stored
  // type.
  switch (type) {
    case WD_INTEGER: return integerLine(static_cast<const S_VAII*>(r));
    case WD_REAL: return realLine(static_cast<const S_VADB*>(r));
    case WD_STRING: return stringLine(static_cast<const S_VAST*>(r), m);
    case WD_LOGICAL: return logicalLine(static_cast<const S_VALO*>(r));
    case WD_IARRAY: return iarrayLine(static_cast<const S_VAIIAY*>(r));
    case WD_RARRAY: return rarrayLine(static_cast<const S_VADBAY*>(r));
    case WD_SARRAY: return sarrayLine(static_cast<const S_VASTAY*>(r), m);
    case WD_PARRAY: return parrayLine(static_cast<const S_VAPTAY*>(r));
    case WD_MATRIX: return matrixLine(static_cast<const S_VAMT*>(r));
    case WD_SEQUENCE: return sequenceLine(static_cast<const S_VASE*>(r));
    case WD_ALIGNMENT: return alignmentLine(static_cast<const S_VAAL*>(r));
    case WD_PROFILE: return profileLine(static_cast<const S_VAPF*>(r));
    case WD_TABLE: return tableLine(static_cast<const S_VATB*>(r));
    case WD_MAP: return mapLine(static_cast<const S_VAMP*>(r));
    case WD_GROB: return grobLine(static_cast<const S_VAGROB*>(r));
    case WD_ASELECTION: return aselectionLine(static_cast<const S_VASLAT*>(r));
    case WD_VSELECTION: return vselectionLine(static_cast<const S_VASLVA*>(r));
    case WD_PREFERENCE: return preferenceLine(static_cast<const S_VAPREF*>(r));
    default: return;
  }
}

// Element count of an array kind, -1 for the other kinds.
int elementsOf(int type, const void* r) {
  // The -1 matters to lsClass, which drops records whose count is exactly 0 when empties is off:
  // an integer or a map must not look like an empty array.
  switch (type) {
    case WD_IARRAY: return static_cast<const S_VAIIAY*>(r)->size;
    case WD_RARRAY: return static_cast<const S_VADBAY*>(r)->size;
    case WD_SARRAY: return static_cast<const S_VASTAY*>(r)->size;
    case WD_PARRAY: return static_cast<const S_VAPTAY*>(r)->size;
    default: return -1;
  }
}

// One row describes one listing: lsClass takes type, title and rules from it, and kFindClasses
// refers to the same rows, so a changed title shows up in both the class listing and the search.
struct VariableClass {
  int type;
  const char* header;
  // Holds for plain listings; with a pattern lsClass ignores it, so a search doesn't print titles
  // of classes without hits.
  bool always;      // the header comes without any line
  bool columnTest;  // table columns need `full`
};

const VariableClass kIntegers = {WD_INTEGER, "--------------- integers --------------\n", true, true};
const VariableClass kReals = {WD_REAL, "---------------- reals ----------------\n", true, true};
const VariableClass kStrings = {WD_STRING, "--------------- strings ---------------\n", false, true};
const VariableClass kLogicals = {WD_LOGICAL, "--------------- logicals --------------\n", true, true};
const VariableClass kIarrays = {WD_IARRAY, "--------------- iarrays ---------------\n", false, true};
const VariableClass kRarrays = {WD_RARRAY, "--------------- rarrays ---------------\n", false, true};
const VariableClass kSarrays = {WD_SARRAY, "--------------- sarrays ---------------\n", false, true};
const VariableClass kParrays = {WD_PARRAY, "--------------- parrays ---------------\n", false, true};
const VariableClass kMatrices = {WD_MATRIX, "--------------- matrices --------------\n", false, true};
const VariableClass kSequences = {WD_SEQUENCE, "-------------- sequences --------------\n", false, true};
const VariableClass kAlignments = {WD_ALIGNMENT, "---- alignments and sequence groups ---\n", false, true};
const VariableClass kProfiles = {WD_PROFILE, "--------------- profiles --------------\n", false, true};
const VariableClass kMaps = {WD_MAP, "----------------- maps ----------------\n", false, true};
// With the column test off, a grob whose name has a dot is listed even without `full`.
const VariableClass kGrobs = {WD_GROB, "------- grobs (graphic objects) -------\n", false, false};
const VariableClass kAselections = {WD_ASELECTION, "------------- aselections -------------\n", false, true};
const VariableClass kVselections = {WD_VSELECTION, "------------- vselections -------------\n", false, true};
const VariableClass kPreferences = {WD_PREFERENCE, "------------- preferences -------------\n", false, true};
const VariableClass kTables = {WD_TABLE, "---------------- tables ---------------\n", false, false};

// The entries are collected before anything is written because the title depends on what survives
// the filters. In a search, a class whose matches are all empty arrays therefore writes nothing.
// The result is 1 even when nothing was found.
int lsClass(const VariableClass& c, const ListMode& m) {
  std::vector<const S_VKSHOB*> v;
  for (const S_VKSHOB* e : entriesOf(c.type, m, c.columnTest))
    if (m.empties || elementsOf(c.type, e->name) != 0) v.push_back(e);
  classHeader(c.header, !v.empty(), c.always && !m.pattern);
  for (const S_VKSHOB* e : v) variableLine(c.type, e->name, m);
  return 1;
}

// Structure-factor tables carry 0x1000 without 0x40000.
bool isFactorTable(const S_VATB* t) { return (t->flags & 0x1000) && !(t->flags & 0x40000); }

int lsTable(bool factors, const ListMode& m) {
  std::vector<const S_VATB*> v;
  for (const S_VKSHOB* e : entriesOf(WD_TABLE, m, false)) {
    const S_VATB* t = reinterpret_cast<const S_VATB*>(e->name);
    // The two listings do not add up to all tables: one with both 0x1000 and 0x40000 is in
    // neither, since the plain listing requires 0x1000 to be clear. ls_find does not look at these
    // flags and shows such a table too.
    if (factors ? isFactorTable(t) : !(t->flags & 0x1000)) v.push_back(t);
  }
  classHeader(kTables.header, !v.empty(), false);
  for (const S_VATB* t : v) tableLine(t);
  return 1;
}

// Every parray that is no table column (with `full` also the columns that
// hold collections), under the header when some collection exists.
int lsHash(const ListMode& m) {
  bool any = false;
  // Looks at the stored parrays directly and not at the filtered names, so a collection that the
  // loop below leaves out, such as a column without `full`, is enough to bring the title.
  for (int i = 0; i < sh->nParrays; i++) any = any || sh->vaptay[i].itemKind == PT_COLLECTION;
  if (!any) return 1;
  wrou("--------------- hashes ----------------\n");
  // The mode is rebuilt with columns on and no pattern, so that entriesOf lets the columns through
  // and the loop itself can decide on them by item kind.
  for (const S_VKSHOB* e : entriesOf(WD_PARRAY, ListMode{m.system, true, true, m.width, nullptr})) {
    const S_VAPTAY* p = reinterpret_cast<const S_VAPTAY*>(e->name);
    bool column = std::strchr(p->name, '.') && vkfntb(p->name) >= 0;
    if (column && !(m.columns && p->itemKind == PT_COLLECTION)) continue;
    wrou("  %s[%d]\n", p->name, p->size);
  }
  return 1;
}

// The objects, or those marked in a slot of object level.
int lsObject(int slot) {
  // Slot 0 stands for all objects. Other slots must be 1 to 31, tested before slotLevel is
  // indexed; the same bound keeps the shift by slot below within 32 bits.
  if (slot && (slot < 0 || slot >= 32 || sh->slotLevel[slot] != LEVEL_OBJECT))
    return wrer("[1874] wrong LEVEL of selection");
  // No objects is a success without a title. When objects exist the title comes first, even if
  // none of them is marked in the slot.
  if (!sh->firstObject) return 1;
  wrou("--------------- objects  --------------\n");
  for (const S_OB* o = sh->firstObject; o; o = o->next)
    if (!slot || (o->selMask & (1u << slot)))
      if (!shObject(o)) return 0;
  return 1;
}

// Segment records of molecules are not kept yet: nothing to list.
int lsSegment() { return vknoob() ? 0 : 1; }

// The terminal's width, 80 off a terminal.
ListMode modeOf(unsigned long long options) {
  ListMode m;
  m.system = (options & KF_system) != 0;
  // Taken from the global vxfull and not from the options, so it also applies to lsKeywordClass,
  // which passes no options.
  m.columns = vxfull != 0;
  m.width = fnwwsz();
  // Keeps the limit in cutText from going negative: a width of 23 becomes 30 and leaves 6
  // characters, while 24 is kept and leaves 0.
  if (m.width < 24) m.width = 30;
  return m;
}

bool classGiven(int keyword) { return sh->keywordGiven[keyword] != 0; }

// The per-class listings in their order; the first failure ends them.
int lsSvariable(unsigned long long options) {
  // Several classes may be given at once; each is tested in this fixed order, whatever the order
  // in the command. If no class is given, nothing is written and the result is 1.
  ListMode m = modeOf(options);
  if (classGiven(cm_alias) && !lsAlias(m)) return 0;
  if (classGiven(cm_macro) && !lsMacro(m)) return 0;
  if (classGiven(cm_command) && !lsWords(WD_COMMAND, "------------ command words ------------\n", m)) return 0;
  if (classGiven(cm_function) && !lsWords(WD_FUNCTION, "-------------- functions --------------\n", m)) return 0;
  if (classGiven(cm_integer) && !lsClass(kIntegers, m)) return 0;
  if (classGiven(cm_real) && !lsClass(kReals, m)) return 0;
  if (classGiven(cm_string) && !lsClass(kStrings, m)) return 0;
  if (classGiven(cm_label) && !lsStringLabel()) return 0;
  if (classGiven(cm_logical) && !lsClass(kLogicals, m)) return 0;
  if (classGiven(cm_iarray) && !lsClass(kIarrays, m)) return 0;
  if (classGiven(cm_rarray) && !lsClass(kRarrays, m)) return 0;
  if (classGiven(cm_segment) && !lsSegment()) return 0;
  if (classGiven(cm_sarray) && !lsClass(kSarrays, m)) return 0;
  if (classGiven(cm_matrix) && !lsClass(kMatrices, m)) return 0;
  if (classGiven(cm_collection) && !lsHash(m)) return 0;
  if (classGiven(cm_sequence) && !lsClass(kSequences, m)) return 0;
  if (classGiven(cm_alignment) && !lsClass(kAlignments, m)) return 0;
  if (classGiven(cm_parray) && !lsClass(kParrays, m)) return 0;
  if (classGiven(cm_profile) && !lsClass(kProfiles, m)) return 0;
  if (classGiven(cm_factor) && !lsTable(true, m)) return 0;
  if (classGiven(cm_table) && !lsTable(false, m)) return 0;
  if (classGiven(cm_map) && !lsClass(kMaps, m)) return 0;
  if (classGiven(cm_grob) && !lsClass(kGrobs, m)) return 0;
  if (classGiven(cm_object) && !lsObject(0)) return 0;
  // A nonzero vknoob ends the whole listing with 0 before lsMolecules runs; the residue and
  // segment listings are held back in the same way.
  if (classGiven(cm_molecule) && (vknoob() || !lsMolecules())) return 0;
  if (classGiven(cm_residue) && (vknoob() || !lsResidues())) return 0;
  // Two words lead to one listing, joined in one condition so that giving both does not write it
  // twice. The next line does the same for variable and vselection.
  if ((classGiven(cm_aselection) || classGiven(cm_atom)) && !lsClass(kAselections, m)) return 0;
  if ((classGiven(cm_variable) || classGiven(cm_vselection)) && !lsClass(kVselections, m)) return 0;
  if (classGiven(cm_preference) && !lsClass(kPreferences, m)) return 0;
  // Fonts get the raw options; this is the one place here where the bit that vkList sets for
  // graphic is passed on, as modeOf looks at the system bit alone.
  if (classGiven(cm_font) && !listFonts(options)) return 0;
  return 1;
}

// The classes ls_find searches, in its order.
const VariableClass* const kFindClasses[] = {&kIntegers,   &kReals,     &kStrings,   &kLogicals,  &kIarrays,
                                             &kRarrays,    &kSarrays,   &kPreferences, &kMatrices, &kSequences,
                                             &kAlignments, &kProfiles,  &kTables,    &kMaps,      &kGrobs,
                                             &kAselections, &kVselections};

// A null mask means all classes; otherwise it is indexed by keyword code. A class added to
// kFindClasses needs a case here as well, or a search with a mask will pass over it.
bool findsClass(const VariableClass* c, const unsigned char* classes) {
  if (!classes) return true;
  switch (c->type) {
    case WD_ASELECTION: return classes[cm_aselection] || classes[cm_atom];
    case WD_VSELECTION: return classes[cm_variable] || classes[cm_vselection];
    case WD_INTEGER: return classes[cm_integer];
    case WD_REAL: return classes[cm_real];
    case WD_STRING: return classes[cm_string];
    case WD_LOGICAL: return classes[cm_logical];
    case WD_IARRAY: return classes[cm_iarray];
    case WD_RARRAY: return classes[cm_rarray];
    case WD_SARRAY: return classes[cm_sarray];
    case WD_PREFERENCE: return classes[cm_preference];
    case WD_MATRIX: return classes[cm_matrix];
    case WD_SEQUENCE: return classes[cm_sequence];
    case WD_ALIGNMENT: return classes[cm_alignment];
    case WD_PROFILE: return classes[cm_profile];
    case WD_TABLE: return classes[cm_table];
    case WD_MAP: return classes[cm_map];
    case WD_GROB: return classes[cm_grob];
    default: return false;
  }
}

// An argument word that is no stored value, for the messages.
int wrongArgument(const char* text) {
  // The syntax help depends on the l_warn setting, but the error follows either way. Outside
  // interactive input the error also quotes the command line the word came from.
  if (settingOn("l_warn"))
    wrwarn("Syntax: \n list <object_class_name>\n list binary <file.vkb>\n list find <word> # finds variables and "
           "macros\n");
  if (sh->interactiveInput) return wrer("[1855] wrong argument %s", text);
  return wrer("[1856] wrong argument %s in '%s'", text, sh->rawLine ? sh->rawLine : "");
}

// One argument word listed by itself.
int listWord(const S_CMWD* w, bool alone, const ListMode& m) {
  // alone is true when the word is the command's single argument: then it is reported as not
  // found, while among several words it is reported as a wrong argument.
  if (w->type == WD_UNKNOWN) {
    const char* text = w->value ? static_cast<const char*>(w->value) : "";
    if (alone) return wrer("word  \"%s\"  not found", text);
    return wrongArgument(text);
  }
  if (w->type == WD_FUNCTION) {
    wrou("  %s\n", static_cast<const char*>(w->value));
    return 1;
  }
  if (w->type == WD_MACRO) {
    macroLine(static_cast<const S_MACRO*>(w->value));
    return 1;
  }
  // Types outside the constants and variables are refused before value is cast to a variable
  // record below.
  if (w->type < WD_INTCONST || w->type > WD_PARRAY) return wrer("vek-absurd");
  bool stored = w->value && !isbfcm(w->value);
  // Constant and stored types differ in the low bit, so this takes both kinds of string, and the
  // test on stored leaves those that are no stored variable. Such a text is a search and not a
  // name: "abc" looks for *abc*, within the classes flagged in keywordGiven.
  if ((w->type | 1) == WD_STRING && !stored) {
    const S_VAST* s = static_cast<const S_VAST*>(w->value);
    std::string pattern = std::string("*") + (s && s->vu ? s->vu : "") + "*";
    return ls_find(pattern.c_str(), sh->keywordGiven);
  }
  if (!stored) return wrongArgument("");
  variableLine(w->type | 1, w->value, m);
  return 1;
}

}  // namespace listcmd

using namespace listcmd;

// The pattern is used as it stands, so a caller who wants a match inside names must add the stars.
// Results of the single listings are not looked at: the return is 1 even without a hit.
int ls_find(const char* pattern, const unsigned char* classes) {
  ListMode m;
  m.system = true;
  m.columns = true;
  m.empties = false;
  m.pattern = pattern;
  // Fixed and not asked from the terminal, so strings found by a search are cut at 56 characters
  // on a screen of any size.
  m.width = 80;
  if (!classes || classes[cm_alias]) lsAlias(m);
  if (!classes || classes[cm_macro]) lsMacro(m);
  if (!classes || classes[cm_command]) lsWords(WD_COMMAND, "------------ command words ------------\n", m);
  if (!classes || classes[cm_function]) lsWords(WD_FUNCTION, "-------------- functions --------------\n", m);
  for (const VariableClass* c : kFindClasses)
    if (findsClass(c, classes)) {
      // Tables are taken whatever their flags, so ordinary and structure-factor tables appear
      // together under one title.
      if (c->type == WD_TABLE) {
        auto v = entriesOf(WD_TABLE, m, false);
        classHeader(c->header, !v.empty(), false);
        for (const S_VKSHOB* e : v) tableLine(reinterpret_cast<const S_VATB*>(e->name));
      } else {
        lsClass(*c, m);
      }
    }
  return 1;
}

// The bound keys: name and command text; a line end that closes the text
// is shown as "\n" so that the line stays one line.
int lsKey() {
  for (int k = 0; k < S_VKSHELL_::VK_N_KEYS; k++) {
    const char* text = sh->keyText[k];
    // Skipping empty texts also makes the look at the last character below valid, as the length is
    // then at least 1.
    if (!text || !*text) continue;
    size_t n = std::strlen(text);
    // For the text "list\n" the length is 5: four characters are written, then a backslash and an
    // n, then the real line end. Line ends inside the text are written as they are.
    if (text[n - 1] == '\n')
      wrou(" %-8s %.*s\\n\n", sh->keyName[k], static_cast<int>(n - 1), text);
    else
      wrou(" %-8s %s\n", sh->keyName[k], text);
  }
  return 1;
}

int lsKeywordClass(int keyword) {
  // No options means settings stay hidden. A keyword without a case below returns 0 and writes no
  // message, so the caller has to report it.
  ListMode m = modeOf(0);
  switch (keyword) {
    case cm_alias: return lsAlias(m);
    case cm_macro: return lsMacro(m);
    case cm_integer: return lsClass(kIntegers, m);
    case cm_real: return lsClass(kReals, m);
    case cm_string: return lsClass(kStrings, m);
    case cm_label: return lsStringLabel();
    case cm_logical: return lsClass(kLogicals, m);
    case cm_iarray: return lsClass(kIarrays, m);
    case cm_rarray: return lsClass(kRarrays, m);
    case cm_sarray: return lsClass(kSarrays, m);
    case cm_matrix: return lsClass(kMatrices, m);
    case cm_map: return lsClass(kMaps, m);
    case cm_grob: return lsClass(kGrobs, m);
    case cm_key: return lsKey();
    default: return 0;
  }
}

int listBinaryStdout() {
  wrou(" .. VEK binary content. Pipe it further or redirect it to an .vkb file\n");
  ListMode m;
  // Objects are written only while sh->cuob is set, and a failure there ends the summary before
  // the other classes.
  if (sh->cuob && !lsObject(0)) return 0;
  const VariableClass* shown[] = {&kSequences, &kAlignments, &kMaps, &kGrobs};
  for (const VariableClass* c : shown)
    if (!entriesOf(c->type, m, false).empty()) lsClass(*c, m);
  // From here on the storage arrays are walked instead of the name table. Starting at the nSys
  // counts leaves out the system records at the front: with 3 system matrices out of 5, indices 3
  // and 4 are shown. Lines come in storage order without titles, and columns of tables are not
  // filtered out.
  for (int i = sh->nSysMatrices; i < sh->nMatrices; i++) matrixLine(&sh->vamt[i]);
  for (int i = sh->nSysTables; i < sh->nTables; i++) tableLine(&sh->vatb[i]);
  for (int i = sh->nSysSarrays; i < sh->nSarrays; i++) sarrayLine(&sh->vastay[i], m);
  for (int i = sh->nSysIarrays; i < sh->nIarrays; i++) iarrayLine(&sh->vaiiay[i]);
  for (int i = sh->nSysRarrays; i < sh->nRarrays; i++) rarrayLine(&sh->vadbay[i]);
  return 1;
}

int vkList() {
  if (gecmop(cm_movie)) return wrer("no video support.\n");
  if (gecmop(cm_dravex)) return vkListDravex();
  if (gecmop(cm_stdout)) return listBinaryStdout();
  const S_CMWD* first = sh->command ? sh->command->next : nullptr;
  // The word is looked at in place without taking it, so find starts a search just when it is the
  // first word after the command.
  if (first && first->type == WD_COMMAND && first->code == cm_find) {
    gecmop(cm_find);
    // Each further word is a search of its own over all classes; the classes are not narrowed here
    // as they are for a string in listWord.
    while (S_CMWD* w = gecmar(-1)) {
      const char* text = "";
      // These three kinds carry their text directly in value, while a string has it in the vu of
      // its record. So a word that is itself a command or function name can be searched for: `list
      // find map` looks for *map*.
      if (w->type == WD_UNKNOWN || w->type == WD_COMMAND || w->type == WD_FUNCTION)
        text = static_cast<const char*>(w->value);
      else if ((w->type | 1) == WD_STRING && w->value)
        text = static_cast<const S_VAST*>(w->value)->vu;
      std::string pattern = std::string("*") + (text ? text : "") + "*";
      ls_find(pattern.c_str(), nullptr);
    }
    return 1;
  }
  // system and graphic are options of the listing, not classes.
  unsigned char any = 0, all = 0;
  unsigned long long options = 0;
  if (gecmop(cm_system)) options |= KF_system;
  if (gecmop(cm_graphic)) options |= 512;
  fuClassMask(&any, &all);
  // Set before the ordinary listings; the dravex, stdout and find branches have returned by now
  // and leave it alone.
  sh->pageRequest = 1;
  if (classGiven(cm_binary)) return classGiven(cm_comment) ? vkListBinaryComment() : vkListBinary(0x1000000);
  if (classGiven(cm_database)) {
    // Both directories are listed even when the shared one fails.
    const int shared = lsDatabase(0), own = lsDatabase(1);
    return shared && own;
  }
  ListMode m = modeOf(options);
  // Counted before the first argument is taken, since the count decides both whether the class
  // listings run and whether a word is alone. Once there is an argument, lsSvariable is not called
  // and class words just narrow the search for strings.
  int n = n_cmar(-1);
  if (n == 0) return lsSvariable(options);
  S_CMWD* w = gecmar(-1);
  // A selection as the first argument turns the command into an object listing, and arguments
  // after it are not read. A selection without a record gives slot 0, which lists all objects.
  if (w->type == WD_ASELCONST || w->type == WD_ASELECTION) {
    const S_VASLAT* s = static_cast<const S_VASLAT*>(w->value);
    return lsObject(s ? s->slot : 0);
  }
  // The remaining words are listed even after one has failed; the AND keeps the failure in the
  // result.
  int ok = listWord(w, n == 1, m);
  while ((w = gecmar(-1))) ok &= listWord(w, false, m);
  return ok;
}
