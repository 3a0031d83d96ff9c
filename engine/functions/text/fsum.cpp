// Sum: totals of numbers, arrays, matrix columns and vector parrays, sums
// over index vectors, joined texts (also one per table row, or labels
// picked by index vectors) and the set-bit counts of bit sets.
#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/numvector.h"
#include "engine/functions/objects/fnhandlers.h"
#include "base/io/kivimage.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"  // make_chemical_copy
#include "engine/io/write/imagevalues.h"  // imageGetRgb, imageSetPixels
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // bstrdup
#include "engine/functions/objects/fnresult.h"  // fnStringResult
#include "tables/shell/pitem.h"  // PT_MOL, PT_IMAGE
#include "tables/shell/sarraytable.h"

namespace fsum {

// Shown whenever no argument pattern of f_sUM fits, and also by columnSums for a matrix without
// rows or columns.
const char* const kSumSyntax =
    "Syntax:\n"
    " Sum( <R> ) => <r_sum>\n"
    " Sum( <r_x>  ) => <r_x>\n"
    " Sum( <I> ) => <i_sum>\n"
    " Sum( <M_nxm> ) => <R_m_col_Sums>\n"
    " Sum( <map> ) => <r_x>\n"
    " Sum( <S> [<s_separator=''] ) => <s_>\n"
    " Sum( <S_labels> <N_indices> s_separator) => <S_>\n"
    " Sum( <X_n> ) => <X_1>\n"
    " Sum( <T> <S_cols> <s_sep1> <s_sep2> ) => <S_>\n"
    " Sum( <bitvecArray> ) => <I_weights>\n"
    " Sum( <ivecArray> ) => <I>\n"
    " Sum( <rvecArray> ) => <R>\n"
    " Sum( <imgArray_a> <imgArray_b> [<r_bweight(0.5)>] ) => <imgArray_>\n";

typedef NumVector<double> RVector;
typedef NumVector<int> IVector;

int wrong() { return wrer("[1665] wrong arguments in function. %s", kSumSyntax); }

// Common exit of the handlers that return an array: a null record means its creation failed, so
// the result is 0 and w->value keeps what it held.
int out(S_CMWD* w, void* record) {
  if (!record) return 0;
  w->value = record;
  return 1;
}

// Besides the value, code and the notDetermined mark are reset, so nothing left in w from before
// can qualify the new real.
int realOut(S_CMWD* w, double v) {
  w->real = v;
  w->code = 0;
  w->notDetermined = 0;
  return 1;
}

// A parray without an item table counts as empty, so loops bounded by this count never index a
// null pt.
int itemCount(const S_VAPTAY* p) { return p->pt ? p->size : 0; }

// The cast is unchecked: V has to be the type that the matched argument letter in f_sUM stands
// for. The item itself may be null, and callers test for that.
template <class V>
const V* itemAt(const S_VAPTAY* p, int k) {
  return static_cast<const V*>(p->pt[k]);
}

// Sums of the elements of R listed (1-based) in each index vector.
int indexedSums(S_CMWD* w, const S_VADBAY* a, const S_VAPTAY* p) {
  // The sums are built with += straight into the new array, which relies on mkbfdbay handing out
  // zeroed elements.
  S_VADBAY* r = mkbfdbay(itemCount(p));
  if (!r) return 0;
  for (int k = 0; k < itemCount(p); k++) {
    const IVector* v = itemAt<IVector>(p, k);
    // A null vector ends the loop at once and leaves the sum at 0. Indices outside 1..size are
    // passed over: R = {10, 20, 30} with indices {1, 3, 5} gives 10 + 30 = 40.
    for (int i = 0; v && i < v->size(); i++)
      if ((*v)[i] >= 1 && (*v)[i] <= a->size) r->pt[k] += a->pt[(*v)[i] - 1];
  }
  return out(w, r);
}

int columnSums(S_CMWD* w, const S_VAMT* m) {
  // A matrix with no rows or no columns is refused as a wrong argument, whereas an empty array
  // simply sums to 0.
  if (m->rows < 1 || m->cols < 1) return wrong();
  // One total per column: the rows {1, 2, 3} and {4, 5, 6} give {5, 7, 9}.
  S_VADBAY* r = mkbfdbay(m->cols);
  if (!r) return 0;
  for (int i = 0; i < m->rows; i++)
    for (int c = 0; c < m->cols; c++) r->pt[c] += m->mt[i][c];
  return out(w, r);
}

// Null items count as empty texts but keep their separators: "a", null, "b" with "-" gives "a--b".
int joined(S_CMWD* w, const S_VASTAY* s, const char* sep) {
  std::string t;
  for (int i = 0; i < s->size; i++) {
    if (i) t += sep;
    t += s->pt[i] ? s->pt[i] : "";
  }
  return fnStringResult(w, t.c_str());
}

// One set-bit count per item; a null bit set keeps its place with the count 0, so result positions
// match the argument's.
int bitCounts(S_CMWD* w, const S_VAPTAY* p) {
  S_VAIIAY* r = mkbfiiay(itemCount(p));
  if (!r) return 0;
  for (int k = 0; k < itemCount(p); k++)
    if (const KivBitSet* b = itemAt<KivBitSet>(p, k)) r->pt[k] = b->weight();
  return out(w, r);
}

int intVectorSums(S_CMWD* w, const S_VAPTAY* p) {
  S_VAIIAY* r = mkbfiiay(itemCount(p));
  if (!r) return 0;
  for (int k = 0; k < itemCount(p); k++) {
    const IVector* v = itemAt<IVector>(p, k);
    // The test of v stands before the size check because a null item must give 0 rather than be
    // dereferenced.
    for (int i = 0; v && i < v->size(); i++) r->pt[k] += (*v)[i];
  }
  return out(w, r);
}

int realVectorSums(S_CMWD* w, const S_VAPTAY* p) {
  S_VADBAY* r = mkbfdbay(itemCount(p));
  if (!r) return 0;
  for (int k = 0; k < itemCount(p); k++) {
    const RVector* v = itemAt<RVector>(p, k);
    for (int i = 0; v && i < v->size(); i++) r->pt[k] += (*v)[i];
  }
  return out(w, r);
}

// Label lists: the separator goes between every two index positions, also
// beside an index that names no label.
int labelLists(S_CMWD* w, const S_VASTAY* labels, const S_VAPTAY* p, const char* sep) {
  // One text per index vector. With labels {"a", "b"}, indices {1, 5, 2} and the separator ",",
  // the text is "a,,b": index 5 adds no label, but its position still counts.
  S_VASTAY* r = mkbfstay(itemCount(p));
  if (!r) return 0;
  for (int k = 0; k < itemCount(p); k++) {
    const IVector* v = itemAt<IVector>(p, k);
    KivString t;
    for (int i = 0; v && i < v->size(); i++) {
      if (i) t += sep;
      const int j = (*v)[i];
      if (j >= 1 && j <= labels->size && labels->pt[j - 1]) t += labels->pt[j - 1];
    }
    // The text is duplicated because t ends with this pass of the loop, while the array has to
    // keep its strings.
    r->pt[k] = bstrdup(t.c_str());
    if (!r->pt[k]) return 0;
  }
  return out(w, r);
}

KivString textOf(const char* s) { return KivString(s ? s : ""); }

// The chemicals of the parray, in order, joined into one: each placed
// spacing to the right of the ones before (0: merged in place).
int joinedChemicals(S_CMWD* w, const S_VAPTAY* p, double spacing) {
  // Null items are left out, and the others enter the list as copies, so joining does not work on
  // the argument's own chemicals.
  GVector<Chemical> list(0);
  for (int i = 0; p->pt && i < p->size; i++)
    if (p->pt[i]) list.append(Chemical(make_chemical_copy(static_cast<const ChemicalData*>(p->pt[i]), 0)));
  Chemical joined;
  Chemical::concat(joined, list, spacing);
  // The result has exactly one item, however many chemicals went in.
  S_VAPTAY* r = mkbfptay(1, PT_MOL);
  if (!r) return 0;
  // joined is local to this function, so the result takes its own copy of the data.
  r->pt[0] = make_chemical_copy(joined.data(), 0);
  return out(w, r);
}

// Item i blends image i of a with image i of b by weight: each red, green
// and blue component a(1 - weight) + b weight, rounded. A pair of other
// sizes keeps the first image's pixels; a missing image leaves the item
// empty.
int blendedImages(S_CMWD* w, const S_VAPTAY* a, const S_VAPTAY* b, double weight) {
  const int n = a->pt ? a->size : 0;
  if (n != (b->pt ? b->size : 0)) return wrer("argument array size mismatch");
  // Written as a negated range test so that a NaN weight is refused too; weight < 0 || weight > 1
  // would let it through.
  if (!(weight >= 0 && weight <= 1)) return wrer("blending factor %f is outside of 0..1 range", weight);
  S_VAPTAY* r = mkbfptay(n, PT_IMAGE);
  if (!r) return wrer("unable to allocate images");
  for (int i = 0; i < n; i++) {
    const KivImage* x = static_cast<const KivImage*>(a->pt[i]);
    const KivImage* y = static_cast<const KivImage*>(b->pt[i]);
    if (!x || !y) continue;
    NumVector<unsigned char> pixels = imageGetRgb(*x, 0, false);
    const NumVector<unsigned char> other = imageGetRgb(*y, 0, false);
    // Width and height are read only when the field list reaches the height slot; otherwise both
    // count as 0. Two images without these fields therefore compare as equal in size.
    const int wx = x->intFields.size() > KivImage::HeightSlot ? x->intFields[KivImage::WidthSlot] : 0;
    const int hx = x->intFields.size() > KivImage::HeightSlot ? x->intFields[KivImage::HeightSlot] : 0;
    const int wy = y->intFields.size() > KivImage::HeightSlot ? y->intFields[KivImage::WidthSlot] : 0;
    const int hy = y->intFields.size() > KivImage::HeightSlot ? y->intFields[KivImage::HeightSlot] : 0;
    // Blending pairs components by position, which only makes sense for equal dimensions. With
    // weight 0.25, components 100 and 200 give 75 + 50 = 125.
    if (wx == wy && hx == hy) {
      KivImage::blend(pixels, PixelFormatRGB, other, PixelFormatRGB, weight);
    } else if (settingOn("l_warn")) {
      wrwarn(" Warning> size mismatch for image pair %d: %dx%d vs %dx%d. Skipping.\n", i + 1, wx, hx, wy, hy);
    }
    // The new image starts as a copy of the first one and then gets the blended pixels. It enters
    // the result only after that succeeds, so the failure branch must delete it itself.
    KivImage* blended = new KivImage(*x);
    if (!imageSetPixels(*blended, ImageTypePng, PixelFormatRGB, pixels, wx, hx)) {
      delete blended;
      return wrer("unable to assign image");
    }
    r->pt[i] = blended;
  }
  return out(w, r);
}

}  // namespace fsum

// Tries the argument patterns in turn and acts on the first that fits. The letter before the
// parenthesis is the result type, those inside are the arguments, and gefuar fills the matching
// variables. The pattern also settles which item type a handler may cast to, so pattern and
// handler have to be changed together.
int f_sUM(S_CMWD* w) {
  namespace fs = fsum;
  double x = 0;
  S_VAIIAY* ia = nullptr;
  void* dm = nullptr;
  S_VADBAY* d = nullptr;
  S_VAPTAY* p = nullptr;
  S_VAPTAY* p2 = nullptr;
  S_VAMT* m = nullptr;
  S_VASTAY* s = nullptr;
  S_VASTAY* columns = nullptr;
  S_VATB* t = nullptr;
  const char* a = nullptr;
  const char* b = nullptr;
  if (gefuar(0, "d(d)", &x)) return fs::realOut(w, x);
  if (gefuar(0, "i(I)", &ia)) {
    unsigned int v = 0;  // wraps as the 32-bit arrays do
    for (int i = 0; i < ia->size; i++) v += static_cast<unsigned int>(ia->pt[i]);
    // The unsigned total is turned back to a signed one: 2147483647 + 1 comes out as -2147483648.
    const int sum = static_cast<int>(v);
    // An integer sum is stored in both code and real, unlike realOut, which sets code to 0.
    w->code = sum;
    w->real = sum;
    return 1;
  }
  if (gefuar(0, "d(D)", &d)) {
    double v = 0;
    for (int i = 0; i < d->size; i++) v += d->pt[i];
    return fs::realOut(w, v);
  }
  if (gefuar(0, "d(m)", &dm)) return wrer("[1664] vek-absurd in Sum");
  if (gefuar(0, "D(DN)", &d, &p)) return fs::indexedSums(w, d, p);
  if (gefuar(0, "D(M)", &m)) return fs::columnSums(w, m);
  // Without a separator argument the texts are joined with a single space.
  if (gefuar(0, "s(S)", &s)) return fs::joined(w, s, " ");
  if (gefuar(0, "I(L)", &p)) return fs::bitCounts(w, p);
  if (gefuar(0, "I(N)", &p)) return fs::intVectorSums(w, p);
  if (gefuar(0, "D(B)", &p)) return fs::realVectorSums(w, p);
  if (gefuar(0, "X(X)", &p)) return fs::joinedChemicals(w, p, 0.);
  if (gefuar(0, "X(Xd)", &p, &x)) return fs::joinedChemicals(w, p, x);
  if (gefuar(0, "s(Ss)", &s, &a)) return fs::joined(w, s, a ? a : "");
  // A null column list stands for a call that names no columns; the next pattern passes the given
  // ones.
  if (gefuar(0, "S(Tss)", &t, &a, &b)) return fs::out(w, sumSarrayTable(t, nullptr, fs::textOf(a), fs::textOf(b)));
  if (gefuar(0, "S(TSss)", &t, &columns, &a, &b))
    return fs::out(w, sumSarrayTable(t, columns, fs::textOf(a), fs::textOf(b)));
  if (gefuar(0, "S(SNs)", &s, &p, &a)) return fs::labelLists(w, s, p, a ? a : "");
  // The default weight mixes both images equally.
  if (gefuar(0, "w(ww)", &p, &p2)) return fs::blendedImages(w, p, p2, 0.5);
  if (gefuar(0, "w(wwd)", &p, &p2, &x)) return fs::blendedImages(w, p, p2, x);
  return fs::wrong();
}
