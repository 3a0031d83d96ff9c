// select chemical over the rows of a chemical array (all, or those of
// index=): the symmetry, filter and pattern modes mark atoms and bonds,
// off without a query removes the marks and colours, inverse flips the
// atom marks; a colour paints the marked atoms and takes their marks away
// so that painted atoms show by colour only.
#include "chem/shell/chemselect.h"

#include <cstring>
#include <vector>

#include "base/values/kivstring.h"
#include "chem/fingerprints/chemeval.h"  // AtomChemEval
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/shell/chemhandles.h"  // make_chemical_copy
#include "chem/shell/objsymmetry.h"  // countSymmerticalFragments
#include "chem/smiles/graphmatrix.h"  // S_BO_EX
#include "engine/forcefield/energy/colortable.h"  // fukrna, rd_krcd
#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/pitem.h"  // PT_MOL

namespace chemselect_cpp {

const char* const kSyntax =
    "Syntax:\nselect chemical <chemarray> [s_smarts|chemical|off] [all|rotate] [append] [color=s_color]";

// The temporary mark of one pattern match, and the distance bond of a 2D
// pharmacophore query.
const uint32_t kMatchMark = 0x100;
const int kDistanceBond = 9;

// The rows that take part: index= as one number or an array (from 1), else
// all; rows outside the array or without a chemical are left out.
std::vector<ChemicalData*> rowChemicals(const S_VAPTAY* a) {
  std::vector<int> rows;
  S_CMWD* w = geopar(cm_index, WD_INTCONST);
  if (w) {
    rows.push_back(int(w->code));
  } else {
    w = geopar(cm_index, WD_IARRAY);
    if (!w) w = geopar(cm_index, WD_IARRAYCONST);
    if (w && w->value) {
      const S_VAIIAY* ii = static_cast<const S_VAIIAY*>(w->value);
      for (int k = 0; k < ii->size; k++) rows.push_back(ii->pt[k]);
    } else {
      for (int r = 1; r <= a->size; r++) rows.push_back(r);
    }
  }
  std::vector<ChemicalData*> out;
  for (int r : rows)
    if (r >= 1 && r <= a->size && a->pt && a->pt[r - 1]) out.push_back(static_cast<ChemicalData*>(a->pt[r - 1]));
  return out;
}

void clearAtomMarks(ChemicalData* c, uint32_t bits) {
  for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags &= ~bits;
}

void clearBondMarks(ChemicalData* c, uint32_t bits) {
  for (int b = 0; b < c->nBonds(); b++) c->bond(b).flags &= ~bits;
}

// The colour of color=, components out of 1.
struct Paint {
  bool given = false;
  double rgb[3] = {0, 0, 0};
};

int hexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// "#rrggbb"; any other text after # (another length, a non-hex digit)
// leaves black.
void hexColor(const char* text, Paint& p) {
  if (std::strlen(text) != 7) return;
  for (int k = 0; k < 3; k++) {
    const int hi = hexDigit(text[1 + 2 * k]), lo = hexDigit(text[2 + 2 * k]);
    if (hi < 0 || lo < 0) {
      p.rgb[0] = p.rgb[1] = p.rgb[2] = 0;
      return;
    }
    p.rgb[k] = (hi * 16 + lo) / 255.0;
  }
}

void namedColor(const char* name, Paint& p) {
  if (nkr <= 0) rd_krcd(0);  // colour names need the palette
  const int slot = vkfnkr(name);
  const S_KRCD* k = slot >= 0 ? fukrna(slot) : nullptr;
  if (!k) return;
  p.rgb[0] = k->r, p.rgb[1] = k->g, p.rgb[2] = k->b;
}

Paint readPaint() {
  Paint p;
  S_CMWD* w = geopar(cm_color, WD_IARRAY);
  if (!w) w = geopar(cm_color, WD_IARRAYCONST);
  if (w && w->value) {
    const S_VAIIAY* ii = static_cast<const S_VAIIAY*>(w->value);
    p.given = true;
    for (int k = 0; k < 3 && k < ii->size; k++) p.rgb[k] = ii->pt[k] / 255.0;
    return p;
  }
  const char* text = geopst(cm_color);
  if (!text) {
    w = geopar(cm_color, WD_UNKNOWN);
    if (w && w->value) text = static_cast<const char*>(w->value);
  }
  if (!text) return p;
  p.given = true;
  if (text[0] == '#') hexColor(text, p);
  else namedColor(text, p);
  return p;
}

int component(double v) {
  if (v < 0) v = 0;
  if (v > 1) v = 1;
  return int(255 * v);
}

// The marked atoms take the colour and lose their marks.
void paint(ChemicalData* c, const Paint& p) {
  if (!p.given) return;
  S_KIV_AT_KR kr;
  for (int k = 0; k < 3; k++) kr.bytes[k] = uint8_t(component(p.rgb[k]));
  kr.bytes[3] = 1;
  for (int i = 0; i < c->nAtoms(); i++) {
    if (!(c->atom(i).flags & AT_MARKED)) continue;
    while (c->atomKr.size() <= i) c->atomKr.append(S_KIV_AT_KR());
    c->atomKr.r(i) = kr;
  }
  clearAtomMarks(c, AT_MARKED);
}

// Before a fresh selection: the colours go when painting, else the atom
// marks (bond marks stay).
void reset(ChemicalData* c, const Paint& p) {
  if (p.given) c->clearColors();
  else clearAtomMarks(c, AT_MARKED);
}

struct Words {
  bool append = false, off = false, align = false, all = false, rotate = false, inverse = false;
  Paint paint;
};

int filterMode(const std::vector<ChemicalData*>& rows, const char* expression, const Words& w) {
  AtomChemEval eval;
  if (!eval.setExpression(expression)) return wrer("in filter expression: %s", eval.errorText.c_str());
  for (ChemicalData* c : rows) {
    if (w.off) {
      c->clear_atms(AT_MARKED | AT_AVAILABLE, &eval);
    } else {
      if (!w.append) reset(c, w.paint);
      c->set_atms(AT_MARKED, &eval, true);
    }
    paint(c, w.paint);
  }
  return 1;
}

bool hasDistanceBond(const ChemicalData* q) {
  for (int b = 0; b < q->nBonds(); b++)
    if (q->bond(b).type == kDistanceBond) return true;
  return false;
}

int patternMode(const std::vector<ChemicalData*>& rows, Chemical& pattern, const Words& w) {
  unsigned options = 2;
  if (!w.align) {
    if (w.all) options = 18;
    else if (w.rotate) options = 514;
    if (w.append) options |= 8;
  }
  // An empty query item matches nothing: the rows are only reset.
  const bool usable = !pattern.isNull() && pattern->nAtoms() > 0;
  if (usable && hasDistanceBond(pattern.data())) {
    GVector<Chemical> points;
    GVector<S_BO_EX> pairs;
    pattern->splitFragmentsPh4_2D(points, pairs);
    for (ChemicalData* c : rows) c->pharmMatch2D(points, pairs, AT_MARKED);
    return 1;
  }
  for (ChemicalData* c : rows) {
    if (!w.append && !w.off) reset(c, w.paint);
    clearAtomMarks(c, kMatchMark);
    clearBondMarks(c, kMatchMark);
    if (usable && w.align) c->align(pattern.data());
    else if (usable) c->match(kMatchMark, pattern.data(), options, nullptr, nullptr);
    for (int i = 0; i < c->nAtoms(); i++) {
      uint32_t& f = c->atom(i).flags;
      if (!(f & kMatchMark)) continue;
      f = w.off ? f & ~uint32_t(AT_MARKED | AT_AVAILABLE) : f | AT_MARKED;
    }
    for (int b = 0; b < c->nBonds(); b++) {
      uint32_t& f = c->bond(b).flags;
      if (!(f & kMatchMark)) continue;
      f = w.off ? f & ~uint32_t(BO_MARKED | BO_AVAILABLE) : f | BO_MARKED;
    }
    paint(c, w.paint);
  }
  return 1;
}

}  // namespace chemselect_cpp

bool gechempattern(Chemical& pattern, bool) {
  if (fncmar(WD_STRCONST, 0) || fncmar(WD_STRING, 0)) {
    const char* text = gecmst(nullptr);
    KivString error;
    Chemical q;
    if (!text || !q.fromSmarts(KivString(text), &error, 0)) {
      wrer("Error in smarts: '%s'", error.c_str() ? error.c_str() : "");
      return false;
    }
    q->nice_form(0, nullptr);
    pattern = q;
  } else {
    const S_VAPTAY* a = gecmptay(PT_MOL);
    if (!a || a->size < 1) return false;
    const ChemicalData* first = static_cast<const ChemicalData*>(a->pt ? a->pt[0] : nullptr);
    pattern = first ? Chemical(make_chemical_copy(first, 0)) : Chemical();
    if (pattern.isNull()) return true;
    pattern->removeHydrogens(true, true, false, nullptr);
  }
  if (pattern->nAtoms() == 0) return true;
  pattern->autoDegreeAsDrawn(true);
  pattern->convertExp2ImpHyd();
  return true;
}

int vkSelectChemical() {
  using namespace chemselect_cpp;
  const S_VAPTAY* array = gecmptay(PT_MOL);
  if (!array) return wrer("%s", kSyntax);
  const std::vector<ChemicalData*> rows = rowChemicals(array);
  Words w;
  w.append = gecmop(cm_append) != 0;
  w.off = gecmop(cm_off) != 0;
  const bool symmetry = gecmop(cm_symmetry) != 0;
  const int multiplicity = symmetry ? gecmii(-1) : -1;
  w.paint = readPaint();
  const char* filterText = geopst(cm_filter);
  const KivString filter = filterText ? KivString(filterText) : KivString();
  w.align = gecmop(cm_align) != 0;
  w.all = gecmop(cm_all) != 0;
  w.rotate = gecmop(cm_rotate) != 0;
  w.inverse = gecmop(cm_inverse) != 0;
  if (symmetry)
    for (ChemicalData* c : rows) {
      if (!w.append && !w.off) reset(c, w.paint);
      countSymmerticalFragments(c, AT_MARKED, multiplicity);
      paint(c, w.paint);
    }
  if (filterText) return filterMode(rows, filter.c_str(), w);
  const bool smarts = fncmar(WD_STRCONST, 0) || fncmar(WD_STRING, 0);
  Chemical pattern;
  if (gechempattern(pattern, false)) return patternMode(rows, pattern, w);
  if (smarts) return 0;
  if (w.off) {
    for (ChemicalData* c : rows) {
      clearAtomMarks(c, AT_MARKED | AT_AVAILABLE);
      clearBondMarks(c, BO_MARKED | BO_AVAILABLE);
      c->clearColors();
    }
    return 1;
  }
  if (w.inverse)
    for (ChemicalData* c : rows)
      for (int i = 0; i < c->nAtoms(); i++) c->atom(i).flags ^= AT_MARKED;
  return 1;
}
