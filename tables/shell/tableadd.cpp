// The add command: its dispatch over the forms, columns and headers added
// to tables from arguments or a column expression, rows inserted empty or
// copied from another table, rows appended to matrices and the link of
// two molecules; the replacement rule that the column and header forms
// share.
#include "tables/shell/tableadd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/eval/kivevalfuncs.h"  // kivEvalBuiltins
#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "base/values/numvector.h"
#include "chem/shell/tzview.h"  // tzview_addLinked
#include "engine/functions/objects/vekname.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/copyvar.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/numtext.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/columnkeys.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tableeval.h"
#include "tables/shell/vektable.h"

namespace {

const char kAddSyntax[] =
    "Syntax:\n add slide [gui] [i_posInSlideshow] [[name=]s_title] [comment=s_text]\n add <T> [T2] [<iRow>] "
    "[number=<i_emptyRows>]  # insert matching table T2 at position iRow\n add matrix <M> <R>|<M2>    # add row "
    "or matrix at the bottom\n add column <T> <IRSPirs> [<IRSPirs> ..] [name=s|S] [index=i_pos] "
    "[delete|append]\n add column <T> function=<s_expr> [name=s] [index=i_pos] [delete|append]\n add header <T> "
    "<anything> [<anything> ..] [name=s|S] [delete|append]\n add wire <grob> #build lines from triangles\n add "
    "dravex ...\n add molecule ms_model ms_ml1\n";

// The names asked for with name=: a string array gives the list and no
// base name, a string a list of one and the base name.
struct Names {
  KivStringVector list = KivStringVector(0);
  KivString base;
};

Names nameOption() {
  Names n;
  if (S_CMWD* w = geopar(cm_name, WD_SARRAYCONST)) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(w->value);
    for (int i = 0; a && a->pt && i < a->size; i++) n.list.append(KivString(a->pt[i] ? a->pt[i] : ""));
  } else if (const char* s = geopst(cm_name)) {
    n.base = KivString(s);
    n.list.append(n.base);
  }
  return n;
}

// One argument word as it was taken: scalars and texts are kept by value;
// a shell variable's record is found again by its name, since deleting a
// descriptor moves the records of its store.
struct Value {
  int type = WD_UNKNOWN;  // the word type (the constant code)
  void* record = nullptr;
  bool variable = false;
  KivString name;
  long long integer = 0;
  double real = 0;
  unsigned char qualifier = 0;
  KivString text;
};

Value takeValue(const S_CMWD* w) {
  Value v;
  v.type = w->type;
  v.record = w->value;
  v.variable = w->value && !isbfcm(w->value);
  if (v.variable) v.name = KivString(static_cast<const S_VAANY*>(w->value)->name);
  v.integer = w->code;
  v.real = w->real;
  v.qualifier = w->notDetermined;
  if (w->type == WD_STRCONST && w->value) {
    const char* s = static_cast<const S_VAST*>(w->value)->vu;
    v.text = KivString(s ? s : "");
  }
  return v;
}

// The argument's record now: a computed value where it was, a variable
// looked up again; null when the name no longer denotes a variable of the
// argument's kind.
const void* current(const Value& v) {
  if (!v.variable) return v.record;
  int type = WD_UNKNOWN;
  void* r = fnimnaValue(v.name.c_str(), &type);
  return type == (v.type | 1) ? r : nullptr;
}

bool isArrayWord(int type) {
  return type == WD_IARRAYCONST || type == WD_RARRAYCONST || type == WD_SARRAYCONST ||
         type == WD_PARRAYCONST;
}

// The column variable type that a word of this type fills; 0 for a word
// that makes no column.
int columnTypeFor(int type) {
  switch (type) {
    case WD_INTCONST: case WD_IARRAYCONST: return WD_IARRAY;
    case WD_REALCONST: case WD_RARRAYCONST: return WD_RARRAY;
    case WD_STRCONST: case WD_SARRAYCONST: return WD_SARRAY;
    case WD_PARRAYCONST: return WD_PARRAY;
    default: return 0;
  }
}

// The variable kinds a header can hold.
bool isHeaderKind(int kind) {
  switch (kind) {
    case WD_INTEGER: case WD_REAL: case WD_STRING: case WD_IARRAY: case WD_RARRAY: case WD_SARRAY:
    case WD_LOGICAL: case WD_MATRIX: case WD_PARRAY: return true;
    default: return false;
  }
}

// The table of the column and header forms: the first table argument,
// else a new shell table named by the next unknown word; null after the
// message.
S_VATB* targetTable(bool header, const char* syntax) {
  if (S_CMWD* w = gecmar(WD_TABLECONST)) return static_cast<S_VATB*>(w->value);
  S_CMWD* u = gecmar(WD_UNKNOWN);
  if (!u) {
    if (header) wrer("[3971] no table specified %s", syntax);
    else wrer("[3929] no table specified %s", syntax);
    return nullptr;
  }
  const char* name = u->value ? static_cast<const char*>(u->value) : "";
  VekTable t;
  t.makeInShell(KivString(name), 0, false);
  if (t.isNull()) wrer("[3972] unable to create table '%s'", name);
  return t.record();
}

// The changed flag and the information line of the column and header forms.
void reportAdded(S_VATB* t, const KivStringVector& added, bool mute, bool header) {
  t->flags |= VA_MODIFIED;
  if (mute || !settingOn("l_info")) return;
  int n = added.size();
  KivString names = added.join(",");
  if (header)
    wrou(" Info> %d header%c '%s' added to table '%s'\n", n, n == 1 ? ' ' : 's', names.c_str(), t->name);
  else
    wrou(" Info> %d column%c '%s' added to table '%s'\n", n, n == 1 ? ' ' : 's', names.c_str(), t->name);
}

// ---- columns

// The element type of a column expression's values, as the column that
// holds them sees it.
int valueElementType(const KivVariant& values) {
  if (values.type() != KV_Collection) return values.elementType();
  switch (values.toVVector().guessSimpleArrayType()) {
    case KV_SVector: return KV_String;
    case KV_IVector: return KV_Int;
    case KV_RVector: return KV_Real;
    default: return KV_Variant;
  }
}

bool addExpressionColumn(VekTable& table, const char* expression, const KivString& base, int index,
                         bool overwrite, bool append, bool only, KivStringVector& added) {
  S_VATB* t = table.record();
  VekTableEval eval(table, 1);
  if (!eval.setExpression(expression))
    return wrer("in column function expression: %s", eval.errorText.c_str()) != 0;
  // A function that cannot run on the cells says so once, through the
  // built-ins' sink, and no column of its empty answers is made.
  KivEval::resetErrorCount(wrer_strz);
  KivVariant values = eval.evalEachRow();
  const bool refused = kivEvalBuiltins().io.messages.size() > 0;
  // The sink is shared: later evaluations choose their own.
  KivEval::resetErrorCount(nullptr);
  if (refused) return false;
  // Values the column cannot take leave the column it would replace.
  if (!KivVariant::isVectorType(values.type()) || values.vectorSize() != t->nRow) return false;
  int replaced = -1;
  if (!base.isEmpty() && !append) {
    int type = VekTable::columnVekType(valueElementType(values));
    if (type != WD_UNKNOWN &&
        !deleteByName(table, base, static_cast<E_VKWDTY>(type + 1), overwrite, replaced))
      return false;
  }
  KivString name = table.validNewColumnName(base, WD_UNKNOWN, nullptr);
  int pos = replaced >= 0 ? std::min(replaced, t->nCol) : index > 0 ? index - 1 : -1;
  if (!table.addVariantColumn(name, values, pos)) return false;
  int col = table.columnIndex(name);
  if (!only && !overwrite && col >= 0) {
    ArrayExtra* extra = demandArrayExtraField(static_cast<S_VAAY*>(t->tb[col])->extra);
    if (extra) extra->expressions.resizeSetAt(ArrayExtra::GENERATING_EXPRESSION, KivString(expression));
    // build column passes over it while its chemicals and values stay.
    if (extra) noteColumnValues(table, col, KivString(expression), 1, eval.inputsKey);
  }
  added.append(name);
  return true;
}

// Every column of source copied whole to the end of the table.
bool addTableColumns(VekTable& table, const S_VATB* source, KivStringVector& added) {
  S_VATB* t = table.record();
  if (t->nRow == 0 && t->nCol == 0) table.resizeEmptyTable(source->nRow);
  if (source->nRow != t->nRow)
    return wrer("[3932] size of table %s (%d) does not match the size of the table %s (%d)", source->name,
                source->nRow, t->name, t->nRow) != 0;
  // The table may be its own argument: only the columns it had are copied.
  int n = source->nCol;
  VekTable from(const_cast<S_VATB*>(source));
  for (int c = 0; c < n; c++) {
    void* made = table.addArrayFromTable(from, c, NumVector<int>(), -1);
    if (made) added.append(KivString(checkcolname(static_cast<const S_VAANY*>(made)->name)));
  }
  return true;
}

// The display extras and the flags above the lowest four (less those of
// dropped) of an array argument, for its new column.
template <class A>
void copyArrayHead(A* column, const A* source, unsigned int dropped) {
  if (source->extra && !column->extra)
    column->extra = copyArrayExtra(static_cast<const ArrayExtra*>(source->extra));
  column->flags |= source->flags & ~(0xfu | dropped);
}

// The cells of a new column of nRow rows from the argument; false when the
// argument's variable is gone.
bool fillColumn(void* column, const Value& v, int nRow, bool inBuffer) {
  switch (v.type) {
    case WD_INTCONST: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(column);
      for (int i = 0; a->pt && i < nRow; i++) a->pt[i] = static_cast<int>(v.integer);
      return true;
    }
    case WD_REALCONST: {
      S_VADBAY* a = static_cast<S_VADBAY*>(column);
      for (int i = 0; a->pt && i < nRow; i++) a->pt[i] = v.real;
      if (v.qualifier && nRow > 0 && demandArraySpec(a, inBuffer))
        std::memset(a->spec, v.qualifier, static_cast<size_t>(nRow));
      return true;
    }
    case WD_STRCONST: {
      KivVariant text(v.text);
      for (int i = 0; i < nRow; i++)
        if (!VekTable::setVariantElement(WD_SARRAYCONST, column, i, text, inBuffer)) return false;
      return true;
    }
    default: break;
  }
  const void* source = current(v);
  if (!source) return false;
  switch (v.type) {
    case WD_IARRAYCONST: {
      S_VAIIAY* a = static_cast<S_VAIIAY*>(column);
      const S_VAIIAY* s = static_cast<const S_VAIIAY*>(source);
      if (s->size != nRow) return false;
      if (nRow > 0) std::memcpy(a->pt, s->pt, sizeof(int) * static_cast<size_t>(nRow));
      copyArrayHead(a, s, 0);
      return true;
    }
    case WD_RARRAYCONST: {
      S_VADBAY* a = static_cast<S_VADBAY*>(column);
      const S_VADBAY* s = static_cast<const S_VADBAY*>(source);
      if (s->size != nRow) return false;
      if (nRow > 0) std::memcpy(a->pt, s->pt, sizeof(double) * static_cast<size_t>(nRow));
      if (s->spec && nRow > 0 && !copyArraySpec(a, s->spec, inBuffer)) return false;
      copyArrayHead(a, s, 0);
      return true;
    }
    case WD_SARRAYCONST: {
      const S_VASTAY* s = static_cast<const S_VASTAY*>(source);
      if (s->size != nRow) return false;
      for (int i = 0; i < nRow; i++) {
        const char* text = s->pt ? s->pt[i] : nullptr;
        if (!VekTable::setVariantElement(WD_SARRAYCONST, column, i, KivVariant(KivString(text ? text : "")),
                                         inBuffer))
          return false;
      }
      copyArrayHead(static_cast<S_VASTAY*>(column), s, 0);
      return true;
    }
    case WD_PARRAYCONST: {
      S_VAPTAY* a = static_cast<S_VAPTAY*>(column);
      const S_VAPTAY* s = static_cast<const S_VAPTAY*>(source);
      if (s->size != nRow) return false;
      a->itemKind = s->itemKind;
      for (int i = 0; a->pt && s->pt && i < nRow; i++) a->pt[i] = s->pt[i] ? copyParrayItem(s, i) : nullptr;
      copyArrayHead(a, s, 0x100u);
      return true;
    }
    default: return false;
  }
}

// One argument that is not a table as a new column; k names were added
// before it.
bool addArgumentColumn(VekTable& table, const S_CMWD* w, const Names& names, int index, bool overwrite,
                       bool append, const char* format, KivStringVector& added) {
  S_VATB* t = table.record();
  if (w->type == WD_TABLECONST && w->value)
    return addTableColumns(table, static_cast<const S_VATB*>(w->value), added);
  int columnType = columnTypeFor(w->type);
  if (!columnType || (isArrayWord(w->type) && !w->value))
    return wrer(" unsupported type for appending column.") != 0;
  Value v = takeValue(w);
  int k = added.size();
  bool listed = k < names.list.size();
  KivString requested = listed ? names.list[k] : names.base;
  if (requested.isEmpty() && names.base.isEmpty() && !listed && w->type == WD_PARRAYCONST) {
    int kind = static_cast<const S_VAPTAY*>(w->value)->itemKind;
    if (kind == PT_MOL) requested = KivString("mol");
    else if (kind == PT_REACTION) requested = KivString("rxn");
  }
  requested = KivString(checkcolname(requested.c_str()));
  const bool replacing = listed && !append;
  KivString name = replacing ? requested : table.validNewColumnName(requested, WD_UNKNOWN, nullptr);
  // The size is checked before a column of the name is replaced, so that a
  // refused argument costs no column.
  if (isArrayWord(w->type)) {
    int length = static_cast<const S_VAAY*>(w->value)->size;
    if (t->nRow == 0 && t->nCol == 0) table.resizeEmptyTable(length);
    if (length != t->nRow)
      return wrer("[3932] size of array %s (%d) does not match the size of the table %s (%d)", name.c_str(),
                  length, t->name, t->nRow) != 0;
  }
  // A column replaced by itself keeps its cells: deleting it first would
  // leave only the empty new column to copy from.
  if (replacing && isArrayWord(w->type) &&
      std::string(static_cast<const S_VAANY*>(w->value)->name) == std::string(t->name) + "." + name.c_str()) {
    added.append(name);
    return true;
  }
  int replaced = -1;
  if (replacing && !deleteByName(table, name, static_cast<E_VKWDTY>(columnType), overwrite, replaced))
    return false;
  int pos = -1;
  if (index > 0 && index - 1 + k <= t->nCol) pos = index - 1 + k;
  else if (replaced >= 0) pos = std::min(replaced, t->nCol);
  bool kept = true;
  void* column = addNewColumn(t, columnType, name, pos, &kept);
  if (!column) return false;
  const char* made = checkcolname(static_cast<const S_VAANY*>(column)->name);
  if (!kept && settingOn("l_warn"))
    wrwarn(" Warning> column name changed from '%s' to '%s'\n", VekEnv::smartTrunc(name, 40).c_str(), made);
  if (!fillColumn(column, v, t->nRow, isbfcm(t) != 0)) return false;
  if (format && *format) {
    ArrayExtra* extra = demandArrayExtraField(static_cast<S_VAAY*>(column)->extra);
    if (extra) extra->format = KivString(format);
  }
  added.append(KivString(made));
  return true;
}

// ---- headers

// The header's value from the argument; false when it cannot be stored.
bool storeHeader(S_VAANY* header, const Value& v, bool inBuffer) {
  switch (v.type) {
    case WD_INTCONST: static_cast<S_VAII*>(header)->value = v.integer; return true;
    // A logical word holds its value itself, as numbers do.
    case WD_LOGCONST: static_cast<S_VALO*>(header)->value = v.integer != 0; return true;
    case WD_REALCONST: {
      S_VADB* r = static_cast<S_VADB*>(header);
      r->value = v.real;
      r->qualifier = v.qualifier;
      return true;
    }
    case WD_STRCONST: {
      S_VAST* s = static_cast<S_VAST*>(header);
      s->vu = inBuffer ? bstrdup(v.text.c_str()) : msncpy(v.text.c_str(), -1);
      return s->vu != nullptr;
    }
    default: {
      const void* source = current(v);
      return source && copyVar(v.type | 1, header, source, 0);
    }
  }
}

// ---- rows and matrices

int addRows(const char* syntax) {
  const unsigned long long flags = gecmo_(cm_simple);
  const int count = geopii1(cm_number, 1);
  S_CMWD* first = gecmar(-1);
  if (!first || (first->type != WD_TABLECONST && first->type != WD_UNKNOWN) || !first->value)
    return wrer("[3879] wrong arguments. %s", syntax);
  const int row = gecmii(0);
  S_VATB* destination = nullptr;
  S_CMWD* source = nullptr;
  KivString newName;
  if (first->type == WD_UNKNOWN) {
    newName = KivString(makeVekName(static_cast<const char*>(first->value), 123, MKNAME_VALID | MKNAME_UNIQUE));
    source = gecmar(WD_TABLECONST);
  } else if (!isbfcm(first->value)) {
    destination = static_cast<S_VATB*>(first->value);
    source = gecmar(WD_TABLECONST);
  } else {
    // A computed table goes into the shell table that follows it.
    source = first;
    S_CMWD* next = gecmar(-1);
    if (!next || next->type != WD_TABLECONST || !next->value || isbfcm(next->value))
      return wrer("[3879] wrong arguments. %s", syntax);
    destination = static_cast<S_VATB*>(next->value);
  }
  if (n_cmar(-1) != 0 || (!source && !destination) || (source && !source->value))
    return wrer("[3879] wrong arguments. %s", syntax);
  if (destination) {
    int position = row == 0 ? destination->nRow : row - 1;
    if (position < 0 || position > destination->nRow)
      return wrer("insert index %d out of range [%d:%d]. %s", row, 1, destination->nRow + 1, syntax);
    S_VATB* from = source ? static_cast<S_VATB*>(source->value) : nullptr;
    if (!addRow2Table(destination, from, position, count, source ? static_cast<int>(source->code) : 0, flags))
      return wrer("[3879] wrong arguments. %s", syntax);
    setSettingInteger("i_out", position + 1);
    return 1;
  }
  const S_VATB* from = static_cast<const S_VATB*>(source->value);
  VekTable made;
  made.makeInShell(newName, 0, false);
  bool ok = !made.isNull();
  if (ok) {
    sh->tableRowBit = static_cast<int>(source->code);
    S_VATB* t = made.record();
    std::free(t->tb);
    std::free(t->tbty);
    std::free(t->ms);
    t->tb = nullptr;
    t->tbty = nullptr;
    t->ms = nullptr;
    ok = copyVar(WD_TABLE, t, from, 0) != 0;
  }
  if (!ok) return wrer("cannot create new table '%s'", from->name);
  setSettingInteger("i_out", 1);
  return 1;
}

int addMatrixRows() {
  S_VAMT* m = nullptr;
  if (S_CMWD* w = gecmar(WD_MATRIXCONST)) m = static_cast<S_VAMT*>(w->value);
  if (!m) {
    S_CMWD* u = gecmar(WD_UNKNOWN);
    bool automatic = !u || !u->value;
    KivString name(automatic ? makeVekName("M", -1, MKNAME_VALID | MKNAME_UNIQUE)
                             : static_cast<const char*>(u->value));
    int index = -1;
    if (!mkshva(name.c_str(), WD_MATRIX, &index) || index < 0)
      return wrer("[4009] unable to create matrix '%s'.", name.c_str());
    m = &sh->vamt[index];
    if (automatic) {
      if (settingOn("l_info")) wrou(" Info> matrix %s created.\n", name.c_str());
      setSettingText("s_out", name.c_str());
    }
  }
  // A computed matrix lives in the scratch buffer, which no resize may free.
  const bool fixed = isbfcm(m) != 0;
  if (S_VADBAY* r = gecmdbay()) {
    if (m->cols == 0) m->cols = r->size;
    if (r->size != m->cols) return wrer(" [4012] array-matrix size mismatch %d vs %d", r->size, m->cols);
    if (fixed || !resizeMatrixRows(m, m->rows + 1)) return wrer("[4011] matrix resize error");
    for (int j = 0; m->mt && r->pt && j < m->cols; j++) m->mt[m->rows - 1][j] = static_cast<float>(r->pt[j]);
    return 1;
  }
  S_CMWD* second = gecmar(WD_MATRIXCONST);
  const S_VAMT* m2 = second ? static_cast<const S_VAMT*>(second->value) : nullptr;
  if (!m2) return wrer("[4010] no rows specified for addition to %s", m->name);
  if (m->cols == 0) m->cols = m2->cols;
  if (m->cols != m2->cols) return wrer(" [4012] n_columns mismatch m= %d vs %d", m->cols, m2->cols);
  int old = m->rows;
  int n = m2->mt ? m2->rows : 0;
  if (fixed || !resizeMatrixRows(m, old + n)) return wrer("[4011] can not resize matrix");
  // m2 may be m itself: its first rows stay where they were.
  for (int i = 0; m->mt && m2->mt && i < n; i++)
    std::memcpy(m->mt[old + i], m2->mt[i], sizeof(float) * static_cast<size_t>(m->cols));
  return 1;
}

int addMolecule(const char* syntax) {
  int first = gecmsl(-1);
  int second = gecmsl(-1);
  S_ML* model = first >= 0 ? fnFirstMol(first) : nullptr;
  S_ML* other = second >= 0 ? fnFirstMol(second) : nullptr;
  if (!model || !other) return wrer("%s", syntax);
  return tzview_addLinked(model, other);
}

}  // namespace

bool deleteByName(VekTable table, const KivString& name, E_VKWDTY type, bool overwrite, int& index) {
  S_VATB* t = table.record();
  if (!t) return true;
  KivString full(t->name);
  full += ".";
  full += name;
  int store = -1;
  int existing = fnimna(full.c_str(), &store);
  if (!(existing & 1) || existing < WD_INTEGER || existing > WD_PARRAY) return true;
  if (existing != type && !overwrite) return wrer("Unable to overwrite shell object '%s'.", full.c_str()) != 0;
  void* record = getVarByType(store, existing, nullptr);
  if (!record) return true;
  int at = table.descIndex(static_cast<const S_VAANY*>(record));
  // The last column takes the table's row words with it: they are kept for
  // the column that replaces it.
  std::vector<int> rows;
  if (at >= 0 && at < t->nCol && t->nCol == 1 && t->ms && t->nRow > 0) rows.assign(t->ms, t->ms + t->nRow);
  dtAll(record, existing);
  // A variable that may not go (a system one) is still in the way.
  if (fnimna(full.c_str(), nullptr) == existing) return false;
  if (!rows.empty() && t->nCol == 0 && t->nRow == 0 && table.resizeEmptyTable(static_cast<int>(rows.size())))
    std::copy(rows.begin(), rows.end(), t->ms);
  index = at;
  return true;
}

bool addRow2Table(S_VATB* destination, S_VATB* source, int position, int count, int rowBit,
                  unsigned long long flags) {
  VekTable d(destination);
  if (!source) return d.insertRows(position, count, true);
  NumVector<int> map;
  if (!(flags & KF_simple) && source != destination) {
    map = NumVector<int>(destination->nCol);
    for (int i = 0; i < destination->nCol; i++) {
      const S_VAANY* column = static_cast<const S_VAANY*>(destination->tb[i]);
      int c = column ? columnIndexByName(source, checkcolname(column->name), false, true, false) : -1;
      map.r(i) = c;
      if (c >= 0 && source->tbty[c] != destination->tbty[i] && settingOn("l_info"))
        wrou(" Info> Columns %s and %s have different types. Conversion will be applied\n", column->name,
             static_cast<const S_VAANY*>(source->tb[c])->name);
    }
  }
  NumVector<int> unconverted(0);
  bool ok = d.insertRowsFromTable(VekTable(source), position, 1u << (rowBit & 31), false, map, &unconverted);
  if (settingOn("l_warn"))
    for (int k = 0; k < unconverted.size(); k++) {
      int c = unconverted[k];
      if (c >= 0 && c < source->nCol && source->tb[c])
        wrwarn(" Warning> column '%s' was not converted\n", static_cast<const S_VAANY*>(source->tb[c])->name);
    }
  return ok;
}

bool vkAddColumn(const char* syntax) {
  const bool mute = gecmop(cm_mute) != 0;
  const Names names = nameOption();
  const int index = geopii1(cm_index, 0);
  const char* function = geopst(cm_function);
  const bool overwrite = gecmop(cm_delete) != 0;
  const bool append = gecmop(cm_append) != 0;
  const char* format = geopst(cm_format);
  const bool only = gecmop(cm_only) != 0;
  S_VATB* t = targetTable(false, syntax);
  if (!t) return false;
  VekTable table(t);
  KivStringVector added(0);
  if (function && *function) {
    if (!addExpressionColumn(table, function, names.base, index, overwrite, append, only, added)) return false;
  } else {
    for (S_CMWD* w = gecmar(-1); w; w = gecmar(-1))
      if (!addArgumentColumn(table, w, names, index, overwrite, append, format, added)) return false;
  }
  reportAdded(t, added, mute, false);
  return true;
}

bool vkAddHeader(const char* syntax) {
  const bool mute = gecmop(cm_mute) != 0;
  const Names names = nameOption();
  const bool overwrite = gecmop(cm_delete) != 0;
  const bool append = gecmop(cm_append) != 0;
  bool hidden = false;
  if (fncmop(cm_show) && fncmop(cm_off)) {
    gecmop(cm_show);
    gecmop(cm_off);
    hidden = true;
  }
  S_VATB* t = targetTable(true, syntax);
  if (!t) return false;
  VekTable table(t);
  const bool inBuffer = isbfcm(t) != 0;
  KivStringVector added(0);
  for (S_CMWD* w = gecmar(-1); w; w = gecmar(-1)) {
    if (w->type == WD_COMMAND || w->type == WD_OPTION) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> skipping wrong option '%s'\n",
               w->code >= 0 && w->code < VK_N_COMMANDS ? commands_[w->code] : "");
      if (w->type == WD_OPTION) gecmar(-1);  // its value goes with it
      continue;
    }
    const int kind = w->type | 1;
    if (!isHeaderKind(kind) || (kind != WD_INTEGER && kind != WD_REAL && kind != WD_LOGICAL && !w->value))
      return wrer("[3974] wrong argument found.") != 0;
    Value v = takeValue(w);
    int k = added.size();
    bool listed = k < names.list.size();
    KivString requested(checkcolname((listed ? names.list[k] : names.base).c_str()));
    int replaced = -1;
    KivString name = requested;
    if (!listed || append)
      name = table.validNewColumnName(requested, WD_UNKNOWN, nullptr);
    else if (!deleteByName(table, requested, static_cast<E_VKWDTY>(kind), overwrite, replaced))
      return false;
    int pos = replaced >= 0 ? std::max(replaced, t->nCol) : -1;
    GVector<int> types(0);
    types.append(kind);
    KivStringVector one(0);
    one.append(name);
    bool kept = true;
    GVector<void*> made = addNewColHdr(t, types, one, pos, true, &kept);
    if (made.size() != 1 || !made[0]) return wrer("[3974] wrong argument found.") != 0;
    S_VAANY* header = static_cast<S_VAANY*>(made[0]);
    const char* given = checkcolname(header->name);
    if (!kept && settingOn("l_warn"))
      wrwarn(" Warning> header name changed from '%s' to '%s'\n", name.c_str(), given);
    if (!storeHeader(header, v, inBuffer)) return wrer("[3973] something wrong.") != 0;
    // After the value: a copied value brings the flags of its source.
    header->flags |= VA_MODIFIED | (hidden ? 1u : 0u);
    added.append(KivString(given));
  }
  reportAdded(t, added, mute, true);
  return true;
}

int vkAdd() {
  if (gecmop(cm_dravex)) return vkAddDravex();
  if (gecmop(cm_column)) {
    if (!vkAddColumn(kAddSyntax)) return 0;
    return n_cmar(-1) ? wrer("%s", kAddSyntax) : 1;
  }
  if (gecmop(cm_header)) return vkAddHeader(kAddSyntax) && n_cmar(-1) == 0 ? 1 : wrer("%s", kAddSyntax);
  // The slide form reports its own errors; words it leaves are the
  // command loop's to warn about.
  if (gecmop(cm_slide)) return vkAddSlide(kAddSyntax);
  if (gecmop(cm_wire)) return vkAddGrobLines() && n_cmar(-1) == 0 ? 1 : wrer("%s", kAddSyntax);
  if (gecmop(cm_molecule)) return addMolecule(kAddSyntax);
  if (gecmop(cm_matrix) || (n_cmar(WD_MATRIXCONST) >= 1 && n_cmar(-1) == 2)) return addMatrixRows();
  return addRows(kAddSyntax);
}
