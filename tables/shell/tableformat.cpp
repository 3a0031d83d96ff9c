// How tables and their columns are shown and navigated: set format (width,
// format, display name, colour, filter and generating expression, and the
// visibility of columns), the 3D browse mode of a table (set property
// display), fixed rows and columns (set property fix), the group column
// (set group) and the link from a molecular object to a table row (set
// link). None of these handlers prints an information line.
#include <cstdlib>  // for free
#include <cstring>  // for strlen, strncmp

#include "base/values/kivvariant.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tablecols.h"  // columnIndexByName
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"  // dtAll
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/tablecmds.h"
#include "tables/shell/tableeval.h"
#include "tables/shell/vektable.h"

namespace tableformat {

// Carries out the set format, display, fix, link and group commands by reading the current
// command's words and changing the records they point at. vkSetFormat gathers its options once
// into a Format, which travels through formatTable, formatDescriptor and formatColumn to each
// target column. Browse mode and fixed rows are VekTable members and read no command words
// themselves. Where a handler loops over gecmar(-1), its options, texts and numbers are taken
// beforehand, because that loop accepts a word of any kind.
const char kFormatSyntax[] =
    "Syntax:\n set format <IRS_column>|<T_table> [i_width] [s_format] [function=s_formula] [name=s_displayName] "
    "[color=s_colorSpec] [show={table|form|grid}] [off]\n";
const char kDisplaySyntax[] =
    "\n set property display T_table [off] [simple] [s_cursorAction] [s_lockAction]\n";
const char kLinkSyntax[] = "\n    link table {s_tableName i_row|os_from} os_ \n";
const char kGroupSyntax[] = "\n  set group [column] <tableName.colName> [off]\n  ";

// Column flags of the display.
const unsigned int kGrid = 0x400;         // shown as a grid
const unsigned int kHiddenInView = 0x800;  // hidden in the form view
const unsigned int kHiddenInTable = 0x2000;
const unsigned int kLockColumn = 0x4000;
const unsigned int kNumbered = 0x8000;
const unsigned int kFixedColumn = 0x40000000;
// Row word bit of a fixed row.
const int kFixedRow = 0x4000000;

// Whether record is a header descriptor of one of the shell's tables.
bool isTableHeader(const void* record) {
  // Only pointers are compared and record is never read through, so a word's value can be tested
  // before it is known what it points at. Headers follow the columns in tb: with nCol 3 and
  // nHeader 2 they sit at 3 and 4.
  for (int i = 0; i < sh->nTables; i++) {
    const S_VATB& t = sh->vatb[i];
    for (int k = t.nCol; t.tb && k < t.nCol + t.nHeader; k++)
      if (t.tb[k] == record) return true;
  }
  return false;
}

// Word kinds come in pairs that differ in the lowest bit, so or-ing in 1 lets both codes of a pair
// meet one case.
bool isArrayWord(int type) {
  switch (type | 1) {
    case WD_IARRAY: case WD_RARRAY: case WD_SARRAY: case WD_PARRAY: return true;
    default: return false;
  }
}

bool isRamp(const KivString& spec) { return spec.startsWith("rainbow") || spec.startsWith("distrainbow"); }

// The table of a column record, -1 when it is none.
int tableOfColumn(const S_VAANY* column, int* index) {
  int c = -1;
  int t = vkfntbel(column->name, &c);
  if (t < 0 || c < 0 || c >= sh->vatb[t].nCol) return -1;
  if (index) *index = c;
  return t;
}

// What one set format command writes into each target column.
struct Format {
  KivString format;
  int width = 0;
  const char* name = nullptr;
  const char* color = nullptr;
  KivString colorSpec;  // grows by ";;column=" pieces under all
  const char* filter = nullptr;
  const char* function = nullptr;
  bool show = false;
  int showWhat = 0;  // 0 none, 1 table, 2 grid, 3 view
  bool off = false;
};

KivString orNull(const char* text) { return text && *text ? KivString(text) : KivString(); }

// The hidden flags mean the opposite of shown while the grid flag means shown, hence two masks:
// off sets hide and clears show, otherwise the reverse. With showWhat 1, off takes flags 0 to
// 0x2000, and the same call without off takes them back to 0.
void applyShow(S_VAANY* column, const Format& f) {
  unsigned int hide = 0, show = 0;
  switch (f.showWhat) {
    case 1: hide = kHiddenInTable; break;
    case 2: show = kGrid; break;
    case 3: hide = kHiddenInView; break;
    default: hide = kHiddenInTable | kHiddenInView; break;
  }
  if (f.off) column->flags = (column->flags | hide) & ~show;
  else column->flags = (column->flags | show) & ~hide;
}

// The settings of f written into one column; 0 after the colour-expression
// error (the column keeps what was written before the colour).
int formatColumn(S_VAANY* column, ArrayExtra* extra, const Format& f) {
  // The format is written even when empty, so a command without a format text resets it, while
  // width and display name change only when given.
  extra->format = f.format;
  if (f.width) extra->width = f.width;
  if (f.name && settingOn("TOOLS.useLongTableColumns")) extra->displayName = KivString(f.name);
  int table = f.color ? tableOfColumn(column, nullptr) : -1;
  if (table >= 0) {
    extra->clearColors();
    // A ramp or an empty text is stored unparsed; any other must first be accepted by the
    // evaluator of the column's own table. clearColors has already run by then, so a rejected
    // expression does not bring the old colours back.
    if (!f.colorSpec.isEmpty() && !isRamp(f.colorSpec)) {
      VekTableEval eval{VekTable(&sh->vatb[table])};
      if (!eval.setExpression(f.colorSpec.c_str()))
        return wrer("in color expression '%s'\n", eval.errorText.c_str());
    }
    extra->colorSpec = f.colorSpec.isEmpty() ? KivString() : f.colorSpec;
  }
  // A null pointer means the option was absent and keeps the stored expression; an empty text
  // replaces it with the null string.
  if (f.filter) extra->expressions.resizeSetAt(ArrayExtra::FILTER_EXPRESSION, orNull(f.filter));
  if (f.function) extra->expressions.resizeSetAt(ArrayExtra::GENERATING_EXPRESSION, orNull(f.function));
  if (f.show) applyShow(column, f);
  column->flags |= VA_MODIFIED;
  if (table >= 0 || (table = tableOfColumn(column, nullptr)) >= 0) sh->vatb[table].flags |= VA_MODIFIED;
  return 1;
}

template <class A>
int formatArray(A* array, const Format& f) {
  return formatColumn(array, demandArrayExtra(array), f);
}

// The cast follows type, which must therefore match the record. A kind that is no array changes
// nothing and counts as success, so formatTable goes on.
int formatDescriptor(S_VAANY* record, int type, const Format& f) {
  switch (type | 1) {
    case WD_IARRAY: return formatArray(static_cast<S_VAIIAY*>(record), f);
    case WD_RARRAY: return formatArray(static_cast<S_VADBAY*>(record), f);
    case WD_SARRAY: return formatArray(static_cast<S_VASTAY*>(record), f);
    case WD_PARRAY: return formatArray(static_cast<S_VAPTAY*>(record), f);
    default: return 1;
  }
}

int formatTable(S_VATB* t, const Format& f) {
  for (int c = 0; t->tb && c < t->nCol; c++)
    if (!formatDescriptor(static_cast<S_VAANY*>(t->tb[c]), t->tbty[c], f)) return 0;
  return 1;
}

// The selected object of a selection word; null when none is selected.
S_OB* firstSelected(const S_CMWD* w) {
  // The low five bits of the word's code choose the slot, and the first object in list order with
  // that bit wins.
  const uint32_t bit = slotBit(static_cast<int>(w->code) & 31);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit) return ob;
  return nullptr;
}

S_CMWD* selectionWord() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  return w ? w : gecmar(WD_ASELECTION);
}

S_CMWD* integerWord() {
  S_CMWD* w = gecmar(WD_INTCONST);
  return w ? w : gecmar(WD_INTEGER);
}

}  // namespace tableformat

// ---- the table members

bool VekTable::setBrowseMode(bool off, bool notSimple, const KivString& lockAction,
                             const KivString& cursorAction) {
  using namespace tableformat;
  if (!t) return false;
  // Off deletes the integer columns L and O and empties both action headers. It comes before the
  // mol check, so browse mode can be left even when that column is gone.
  if (off) {
    if (S_VAIIAY* lock = findIarrayColumnByName("L")) dtAll(lock, WD_IARRAY);
    if (S_VAIIAY* order = findIarrayColumnByName("O")) dtAll(order, WD_IARRAY);
    setHeader("lockAction", KivVariant(""));
    setHeader("cursor", KivVariant(""));
    return true;
  }
  int mol = -1;
  if (!findParrayColumnByName("mol", 1, &mol)) {
    wrer("Table %s has no 'mol' column", t->name);
    return false;
  }
  S_VAIIAY* lock = browseColumn("L", mol + 1);
  if (!lock) return false;
  lock->flags |= kLockColumn;
  S_VAIIAY* order = browseColumn("O", -1);
  if (!order) return false;
  order->flags |= kNumbered | kHiddenInTable;
  for (int i = 0; order->pt && i < order->size && i < t->nRow; i++) order->pt[i] = i + 1;
  // Each action header is a template ending in this word. With lockAction dsChemLock_new and
  // notSimple true, the lock header becomes dsChemLock_new "%@" "%@" %# yes. An empty action
  // leaves its header as it was.
  const char* yes = notSimple ? "yes" : "no";
  if (!lockAction.isEmpty())
    setHeader("lockAction", KivVariant(lockAction + " \"%@\" \"%@\" %# " + yes));
  if (!cursorAction.isEmpty()) setHeader("cursor", KivVariant(cursorAction + " \"%@\" %# " + yes));
  t->flags |= VA_MODIFIED;
  return true;
}

S_VAIIAY* VekTable::browseColumn(const char* name, int pos) {
  if (S_VAIIAY* column = findIarrayColumnByName(name)) return column;
  // A column of another kind may hold the name. It is renamed aside, which frees the name for
  // addIarrayColumn; if that fails, null is returned and nothing is added.
  int other = columnIndexByName(t, name, false, true, false);
  if (other >= 0) {
    // A name of no variable type: one that no variable holds yet.
    KivString moved = validNewColumnName(name, WD_UNKNOWN, nullptr);
    KivString full = KivString(t->name) + "." + moved;
    if (moved.isEmpty() || !mvimshob(static_cast<S_VAANY*>(t->tb[other])->name, full.c_str())) return nullptr;
  }
  return addIarrayColumn(name, pos);
}

void VekTable::setFixedRows(unsigned int rowMask, bool on) {
  using namespace tableformat;
  if (!t) return;
  for (int i = 0; t->ms && i < t->nRow; i++) {
    if (!(static_cast<unsigned int>(t->ms[i]) & rowMask)) continue;
    if (on) t->ms[i] |= kFixedRow;
    else t->ms[i] &= ~kFixedRow;
  }
  t->flags |= VA_MODIFIED;
}

// ---- the handlers

int vkSetFormat() {
  using namespace tableformat;
  Format f;
  f.format = KivString(gecmst(""));
  f.name = geopst(cm_name);
  f.color = geopst(cm_color);
  const bool all = f.color && gecmop(cm_all);
  f.colorSpec = orNull(f.color);
  f.filter = geopst(cm_filter);
  f.function = geopst(cm_function);
  // A bare show leaves showWhat at 0, which applyShow takes as table and view together. When
  // several places are named, the first one tested wins.
  if ((f.show = gecmop(cm_show) != 0)) {
    if (gecmop(cm_table)) f.showWhat = 1;
    else if (gecmop(cm_grid)) f.showWhat = 2;
    else if (gecmop(cm_view)) f.showWhat = 3;
  }
  f.off = gecmop(cm_off) != 0;
  f.width = gecmii(0);
  // Targets are changed as they are met, so an error at the third word leaves the first two
  // formatted.
  while (S_CMWD* w = gecmar(-1)) {
    if ((w->type | 1) == WD_TABLE && w->value) {
      if (!formatTable(static_cast<S_VATB*>(w->value), f)) return 0;
      continue;
    }
    if (!tableformat::isArrayWord(w->type) || !w->value) return wrer("%s", kFormatSyntax);
    S_VAANY* array = static_cast<S_VAANY*>(w->value);
    int column = -1;
    int table = all ? tableColumnOfWord(w, &column) : -1;
    if (table < 0) {
      if (!formatDescriptor(array, w->type, f)) return 0;
      continue;
    }
    // Sent to a whole table, a ramp must name the column whose values it follows: the spec rainbow
    // with the column A becomes rainbow;;column=A.
    if (isRamp(f.colorSpec)) f.colorSpec += KivString(";;column=") + checkcolname(array->name);
    if (!formatTable(&sh->vatb[table], f)) return 0;
  }
  return 1;
}

bool setDisplayTableProperty(S_VATB* table, bool off, bool notSimple) {
  const KivString lock(gecmst("dsChemLock_new"));
  const KivString cursor(gecmst("dsChemTemp_new"));
  return VekTable(table).setBrowseMode(off, notSimple, lock, cursor);
}

int vkSetDisplayTable() {
  using namespace tableformat;
  S_VATB* t = gecmtb(nullptr);
  if (!t) return wrer(" the table name was not specified. %s", kDisplaySyntax);
  const bool off = gecmop(cm_off) != 0;
  const bool simple = gecmop(cm_simple) != 0;
  if (!setDisplayTableProperty(t, off, !simple)) return wrer("cannot set 3D browse mode for table '%s'", t->name);
  return 1;
}

int vkFreezeRowCol() {
  using namespace tableformat;
  const bool off = gecmop(cm_off) != 0;
  unsigned int mask = 0;
  if (S_VATB* t = gecmtb(&mask)) {
    VekTable(t).setFixedRows(mask, !off);
    return 1;
  }
  while (S_CMWD* w = gecmar(-1)) {
    if (w->type < WD_INTCONST || w->type >= WD_UNKNOWN || !w->value) break;
    // A scalar word holds a header's record or its own literal text: only
    // a header of some table is read as a record; a literal ends the list.
    const bool scalar = w->type == WD_INTCONST || w->type == WD_REALCONST || w->type == WD_STRCONST ||
                        w->type == WD_LOGCONST;
    if (scalar && !isTableHeader(w->value)) break;
    S_VAANY* part = static_cast<S_VAANY*>(w->value);
    const int table = part->name[0] ? vkfntb(part->name) : -1;
    if (table < 0) break;
    if (!tableformat::isArrayWord(w->type)) {
      if (settingOn("l_warn")) wrwarn(" Warning> skipping non-array argument\n");
      continue;
    }
    // Fixing also hides the column through the flag that applyShow uses, and off clears both. A
    // column hidden earlier by set format is therefore shown again after being fixed and released.
    if (off) part->flags &= ~(kFixedColumn | kHiddenInTable);
    else part->flags |= kFixedColumn | kHiddenInTable;
    sh->vatb[table].flags |= VA_MODIFIED;
  }
  return 1;
}

// Three forms share the target step: off clears the link, a table name with a row number sets it,
// and a source selection copies the link of its first object.
int vkLinkTableObject() {
  using namespace tableformat;
  gecmop(cm_table);
  const bool off = gecmop(cm_off) != 0;
  bool linked = false;
  KivString name;
  int row = 0;
  S_OB* from = nullptr;
  if (!off) {
    if (const char* text = gecmst(nullptr)) {
      S_CMWD* number = integerWord();
      if (!number) return wrer("%s", kLinkSyntax);
      name = KivString(text);
      row = static_cast<int>(number->type == WD_INTCONST ? number->code : static_cast<long long>(number->real));
      linked = true;
    } else {
      S_CMWD* source = selectionWord();
      if (!source) return wrer("%s", kLinkSyntax);
      from = firstSelected(source);
      // A source object without a link leaves linked false, and the target then loses its own link
      // just as with off.
      if (from && from->tableName) {
        name = KivString(from->tableName);  // copied first: the target may be the source
        row = from->tableRow;
        linked = true;
      }
    }
  }
  S_CMWD* target = selectionWord();
  if (!target) return wrer("%s", kLinkSyntax);
  S_OB* to = firstSelected(target);
  if (!to) return 1;
  // The object owns its name text. Pointer and row are reset right after the free, so a failed
  // copy below leaves the object unlinked and not holding a freed name.
  free(to->tableName);
  to->tableName = nullptr;
  to->tableRow = 0;
  if (!linked) return 1;
  if (from) to->flags |= from->flags & 0x80;
  to->tableName = msncpy(name.c_str(), -1);
  if (!to->tableName) return 1;
  to->tableRow = row;
  return 1;
}

int vkSetGroupColumn() {
  using namespace tableformat;
  gecmop(cm_column);
  const bool off = gecmop(cm_off) != 0;
  // The four array kinds are tried in turn. A header or a free array is no table column for
  // tableOfColumn and ends in the syntax message.
  S_CMWD* w = gecmar(WD_IARRAYCONST);
  if (!w) w = gecmar(WD_SARRAYCONST);
  if (!w) w = gecmar(WD_RARRAYCONST);
  if (!w) w = gecmar(WD_PARRAYCONST);
  int column = -1;
  const int table = w && w->value ? tableOfColumn(static_cast<S_VAANY*>(w->value), &column) : -1;
  if (table < 0) return wrer("%s", kGroupSyntax);
  VekTable(&sh->vatb[table]).pivotColumn(column, !off);
  return 1;
}
