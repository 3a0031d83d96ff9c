// Named views of a table: texts of the columns' display state (hidden and
// fixed flags, filter texts) kept in the string-array header "VIEWS", made
// from the present state, applied back to the columns, listed, renamed and
// removed; and the matrix headers kept with a table's rows.
//
// View texts travel in project files, so they are read as literals only:
// strings, numbers, braces and commas. A text holding a name or a call is
// refused like one that does not parse, before the evaluator sees it. A
// renamed view is written in the evaluator's text form, or double-quoted
// when that form would not read back (a line feed inside single quotes).
#include <cmath>

#include "base/eval/kiveval.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/tablevariant.h"
#include "tables/shell/vektable.h"

namespace tableviews {

const char kViews[] = "VIEWS";
const unsigned int kHidden = 0x2000;
const unsigned int kFixed = 0x40000000;
const unsigned int kDistance = 0x1000;

// The views header when it is a string array, else null.
S_VASTAY* viewsHeader(const S_VATB* t) {
  int h = columnIndexByName(t, kViews, true, true, false);
  if (h < 0 || t->tbty[h] != WD_SARRAYCONST) return nullptr;
  return static_cast<S_VASTAY*>(t->tb[h]);
}

// The views as a vector, the null vector when there are none.
KivStringVector views(const S_VATB* t) {
  const S_VASTAY* h = viewsHeader(t);
  if (!h) return KivStringVector();
  KivVariant v = item2variant(WD_SARRAYCONST, h);
  return v.type() == KV_SVector ? v.sVectorRef() : KivStringVector(0);
}

// Whether every token of text is a string or number literal, a brace, a
// comma, or a minus that opens an element before a number (a minus after
// a value would subtract).
bool literalsOnly(const char* text) {
  Scaner scan(text, true, ExpressionStyle);
  bool opening = true;  // at the start, after '{' or ','
  for (;;) {
    Lexem lx = scan.getLexem(false);
    if (lx.kind == LexemKind::End) return scan.pos >= scan.length;
    if (lx.kind == LexemKind::Value) {
      int type = lx.value.type();
      if (type != KV_String && type != KV_Int && type != KV_Real) return false;
      opening = false;
    } else if (lx.kind == LexemKind::Char) {
      if (lx.op != '{' && lx.op != '}' && lx.op != ',') return false;
      opening = lx.op != '}';
    } else if (lx.kind == LexemKind::Operator && lx.op == OpMinus && opening) {
      Lexem number = scan.getLexem(false);
      int type = number.value.type();
      if (number.kind != LexemKind::Value || (type != KV_Int && type != KV_Real)) return false;
      opening = false;
    } else {
      return false;
    }
  }
}

// Whether a value is made of strings, integers, finite plain reals and
// collections of them: the values whose evaluator text reads back as
// literals.
bool literalValue(const KivVariant& v) {
  switch (v.type()) {
    case KV_String:
    case KV_Int: return true;
    case KV_Real: return v.qualifier() == 0 && std::isfinite(v.toReal());
    case KV_Collection: {
      const KivVariantVector& list = v.collectionRef();
      for (int k = 0; k < list.size(); k++)
        if (!literalValue(list[k])) return false;
      return true;
    }
    default: return false;
  }
}

// The value of a view text; Null when it is empty, holds more than
// literals or does not read.
KivVariant readView(const KivString& text) {
  if (text.isEmpty() || !literalsOnly(text.c_str())) return KivVariant();
  KivEval eval(0);
  if (!eval.setExpression(text.c_str())) return KivVariant();
  KivVariant value;
  if (!eval.eval(value, nullptr) || !literalValue(value)) return KivVariant();
  return value;
}

// A view text's collection when it has at least one element, else null.
bool readViewCollection(const KivString& text, KivVariantVector* out) {
  KivVariant v = readView(text);
  if (v.type() != KV_Collection || v.collectionRef().size() < 1) return false;
  *out = v.collectionRef();
  return true;
}

KivString quoted(const char* text) { return KivString::dress(text ? text : "", true); }

// A literal value as text with its strings quoted as currentView quotes
// them, which reads back whatever the strings hold.
KivString dressedText(const KivVariant& v) {
  if (v.type() == KV_String) return quoted(v.stringRef().c_str());
  if (v.type() != KV_Collection) return v.toEvalString();
  const KivVariantVector& list = v.collectionRef();
  KivString out("{");
  for (int k = 0; k < list.size(); k++) {
    if (k) out += ",";
    out += dressedText(list[k]);
  }
  return out + "}";
}

// The filter text of a column, empty without one.
const char* filterOf(const S_VAANY* column) {
  const ArrayExtra* x = static_cast<const ArrayExtra*>(static_cast<const S_VAAY*>(column)->extra);
  if (!x || x->expressions.size() <= ArrayExtra::FILTER_EXPRESSION) return "";
  const KivString& f = x->expressions[ArrayExtra::FILTER_EXPRESSION];
  return f.isNull() ? "" : f.c_str();
}

// The matrix headers of t with nRow rows, square ones only when square,
// and those with the distance flag only when distanceOnly.
GVector<S_VAMT*> matrices(const S_VATB* t, bool square, bool distanceOnly) {
  GVector<S_VAMT*> out(0);
  for (int i = t->nCol; t->tb && i < t->nCol + t->nHeader; i++) {
    if (t->tbty[i] != WD_MATRIXCONST || !t->tb[i]) continue;
    S_VAMT* m = static_cast<S_VAMT*>(t->tb[i]);
    if (m->rows != t->nRow || (square && m->cols != t->nRow)) continue;
    if (distanceOnly && !(m->flags & kDistance)) continue;
    out.append(m);
  }
  return out;
}

}  // namespace tableviews

KivString VekTable::currentView(const KivString& name) const {
  if (!t) return KivString();
  KivString hidden, filters, fixed;
  for (int c = 0; t->tb && c < t->nCol; c++) {
    const S_VAANY* column = static_cast<const S_VAANY*>(t->tb[c]);
    if (!column) continue;
    const char* shortName = checkcolname(column->name);
    if (column->flags & tableviews::kHidden) {
      if (!hidden.isEmpty()) hidden += ",";
      hidden += tableviews::quoted(shortName);
    }
    const char* filter = tableviews::filterOf(column);
    if (*filter) filters += tableviews::quoted(shortName) + " " + tableviews::quoted(filter) + " ";
    if ((column->flags & tableviews::kFixed) && fixed.isNull()) fixed = tableviews::quoted(shortName);
  }
  if (fixed.isNull()) fixed = tableviews::quoted("");
  return KivString("{") + tableviews::quoted(name.c_str()) + ",{" + hidden + "},{" + filters + "}," + fixed +
         "}";
}

bool VekTable::storeCurrentView(const KivString& name) {
  if (!t) return false;
  KivString text = currentView(name);
  KivStringVector all(0);
  if (const S_VASTAY* h = tableviews::viewsHeader(t)) {
    KivVariant v = item2variant(WD_SARRAYCONST, h);
    if (v.type() == KV_SVector) all = v.sVectorRef();
  }
  all.append(text);
  setHeader(tableviews::kViews, KivVariant(all));
  return true;
}

bool VekTable::setCurrentView(const KivString& text) {
  if (!t) return false;
  KivVariant v = tableviews::readView(text);
  if (v.type() != KV_Collection) return false;
  const KivVariantVector& view = v.collectionRef();
  for (int c = 0; t->tb && c < t->nCol; c++)
    if (t->tb[c]) static_cast<S_VAANY*>(t->tb[c])->flags &= ~(tableviews::kHidden | tableviews::kFixed);
  if (view.size() > 1 && view[1].type() == KV_Collection) {
    const KivVariantVector& hidden = view[1].collectionRef();
    for (int k = 0; k < hidden.size(); k++) {
      int c = columnIndexByName(t, hidden[k].toString().c_str(), false, true, false);
      if (c >= 0) static_cast<S_VAANY*>(t->tb[c])->flags |= tableviews::kHidden;
    }
  }
  // Extras are heap records that nothing frees with the result buffer: a
  // table there keeps filters only on columns that have extras already.
  const bool inBuffer = isInBuffer();
  for (int c = 0; t->tb && c < t->nCol; c++) {
    if (!t->tb[c]) continue;
    S_VAAY* a = static_cast<S_VAAY*>(t->tb[c]);
    ArrayExtra* x = inBuffer ? static_cast<ArrayExtra*>(a->extra) : demandArrayExtra(a);
    if (!x) continue;
    if (x->expressions.size() <= ArrayExtra::FILTER_EXPRESSION)
      x->expressions.resize(ArrayExtra::FILTER_EXPRESSION + 1, KivString(""));
    x->expressions.r(ArrayExtra::FILTER_EXPRESSION) = KivString("");
  }
  if (view.size() > 2 && view[2].type() == KV_Collection) {
    const KivVariantVector& filters = view[2].collectionRef();
    for (int k = 0; k + 1 < filters.size(); k += 2) {
      int c = columnIndexByName(t, filters[k].toString().c_str(), false, true, false);
      if (c < 0 || !t->tb[c]) continue;
      ArrayExtra* x = static_cast<ArrayExtra*>(static_cast<S_VAAY*>(t->tb[c])->extra);
      if (x) x->expressions.r(ArrayExtra::FILTER_EXPRESSION) = filters[k + 1].toString();
    }
  }
  if (view.size() > 3 && view[3].type() == KV_String) {
    int c = columnIndexByName(t, view[3].stringRef().c_str(), false, true, false);
    if (c >= 0) static_cast<S_VAANY*>(t->tb[c])->flags |= tableviews::kFixed;
  }
  return true;
}

KivString VekTable::viewAt(int index) const {
  const S_VASTAY* h = t ? tableviews::viewsHeader(t) : nullptr;
  if (!h || index < 0 || index >= h->size || !h->pt) return KivString();
  return KivString(h->pt[index]);
}

KivStringVector VekTable::getViews(KivStringVector* names) const {
  if (!t) return KivStringVector();
  KivStringVector all = tableviews::views(t);
  if (all.isNull() || !names) return all;
  if (names->isNull()) *names = KivStringVector(0);
  for (int i = 0; i < all.size(); i++) {
    if (names->size() <= i) names->resize(i + 1);
    KivVariantVector view;
    names->r(i) = tableviews::readViewCollection(all[i], &view) ? view[0].toString() : KivString();
  }
  return all;
}

void VekTable::renameView(int index, const KivString& name) {
  if (!t) return;
  KivStringVector all = tableviews::views(t);
  if (all.isNull() || index < 0 || index >= all.size()) return;
  KivVariantVector view;
  if (!tableviews::readViewCollection(all[index], &view)) return;
  view.r(0) = KivVariant(name);
  // The evaluator's text cannot hold a line feed inside single quotes: a
  // view whose texts have one keeps the double-quoted form.
  KivString renamed = view.toEvalString();
  if (tableviews::readView(renamed).type() != KV_Collection)
    renamed = tableviews::dressedText(KivVariant(view));
  all.r(index) = renamed;
  setHeader(tableviews::kViews, KivVariant(all));
}

void VekTable::removeView(int index) {
  if (!t) return;
  KivStringVector all = tableviews::views(t);
  if (all.isNull() || index < 0 || index >= all.size()) return;
  all.remove(index);
  setHeader(tableviews::kViews, KivVariant(all));
}

GVector<S_VAMT*> VekTable::listDistanceMatrices(bool all) const {
  return t ? tableviews::matrices(t, true, !all) : GVector<S_VAMT*>(0);
}

GVector<S_VAMT*> VekTable::listParallelMatrices() const {
  return t ? tableviews::matrices(t, false, false) : GVector<S_VAMT*>(0);
}
