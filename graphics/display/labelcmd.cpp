// The set label and set font commands and the routine that makes or edits
// one graphic string. Their words come from pages and scripts: indexes,
// sizes, families and shifts are checked before anything changes.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/io/kivimage.h"
#include "chem/shell/chemlabels.h"  // vkSetLabelChemical
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/fontreg.h"
#include "graphics/display/labelcmd.h"
#include "graphics/display/labels_services.h"
#include "graphics/display/paircmd.h"
#include "graphics/display/strings.h"
#include "graphics/render/fonts.h"
#include "graphics/render/glsetup.h"
#include "tables/shell/pitem.h"
#include "tables/shell/tablecmds.h"

namespace labelcmd {

const char kSyntax[] =
    " Syntax:\n  set label distance [M_xyz|R_xyz] <rs> # set to position or reset label shifts to {0. 0. 0.} \n"
    "  set label <as> # reset residue labels to selected atoms\n  set label <os> \n"
    "  set label <pairDist> [selection] [<s_newtext>] [<color_spec>] [<font_spec>] \n";

const int kObjectLabel = 48;  // bytes of an object label, its end included

bool warnOn() { return settingOn("l_warn"); }

// The next real (or integer) argument.
bool nextReal(double* v) {
  S_CMWD* w = gecmnu();
  if (!w) return false;
  *v = w->real;
  return true;
}

// A shift in hundredths of an Angstrom, truncated toward zero and held in
// the 16-bit field.
int16_t shiftOf(double angstrom) {
  double h = std::trunc(angstrom * 100);
  if (!(h == h)) return 0;
  return static_cast<int16_t>(h > 32767 ? 32767 : h < -32768 ? -32768 : h);
}

template <class Fn>
void eachResidue(int slot, Fn fn) {
  const uint32_t bit = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & bit)
      for (S_ML* m = ob->firstMol; m; m = m->next)
        if (m->selMask & bit)
          for (S_RE* r = m->firstRes; r; r = r->next)
            if (r->selMask & bit) fn(r);
}

int selectedAtoms(int slot) {
  int n = 0;
  eachResidue(slot, [&](S_RE* r) {
    for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next)
      if (a->selMask & slotBit(slot)) n++;
  });
  return n;
}

int labelDistance(int slot) {
  int n = 0;
  eachResidue(slot, [&](S_RE*) { n++; });
  S_CMWD* mw = gecmar(WD_MATRIX);
  if (!mw) mw = gecmar(WD_MATRIXCONST);
  if (mw) {
    const S_VAMT* m = static_cast<const S_VAMT*>(mw->value);
    if (!m || m->rows != n || m->cols != 3) return wrer("[2583] wrong coordinate matrix. %s", kSyntax);
    int i = 0;
    eachResidue(slot, [&](S_RE* r) {
      for (int k = 0; k < 3; k++) r->labelShift[k] = shiftOf(m->mt[i][k]);
      i++;
    });
    return 1;
  }
  S_VADBAY* v = gecmdbay();
  if (v) {
    if (v->size != 3) return wrer("[2584] wrong relative displacement vector. %s", kSyntax);
    eachResidue(slot, [&](S_RE* r) {
      for (int k = 0; k < 3; k++) r->labelShift[k] = shiftOf(v->pt[k]);
    });
    return 1;
  }
  eachResidue(slot, [&](S_RE* r) { memset(r->labelShift, 0, sizeof r->labelShift); });
  return 1;
}

int labelAtoms(int slot) {
  int n = 0;
  eachResidue(slot, [&](S_RE* r) {
    for (S_AT* a = r->firstAtom; a && a->re == r; a = a->next)
      if (a->selMask & slotBit(slot)) {
        r->labelAtom = a;
        memset(r->labelShift, 0, sizeof r->labelShift);
        n++;
      }
  });
  if (!n && warnOn()) wrwarn(" Warning> [306] empty selection\n");
  return 1;
}

// The object label of the selected objects: a text, or one element of a
// string array each (the last one for the objects past its end).
int labelObjects(int slot, bool append) {
  const char* text = gecmst(nullptr);
  S_VASTAY* texts = text ? nullptr : gecmstay();
  int i = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & slotBit(slot))) continue;
    const char* t = text;
    if (texts && texts->size > 0) t = texts->pt[i < texts->size ? i : texts->size - 1];
    i++;
    if (!t || !*t) {
      ob->origName[0] = 0;
      continue;
    }
    size_t start = append ? strnlen(ob->origName, kObjectLabel - 1) : 0;
    size_t room = kObjectLabel - 1 - start;
    size_t n = strnlen(t, room);
    memcpy(ob->origName + start, t, n);
    ob->origName[start + n] = 0;
  }
  return 1;
}

int labelAtomTexts(int slot) {
  if (const char* t = gecmst(nullptr)) {
    set_atoms_label(slot, t);
    return 1;
  }
  if (S_VASTAY* texts = gecmstay()) {
    const int n = selectedAtoms(slot);
    if (texts->size != n)
      return wrer("non-matching atom count vs sarray dimension [%d vs %d]\n", n, texts->size);
    set_atoms_labels(slot, texts);
  }
  return 1;
}

int labelStrings() {
  const int count = stla_nof();
  const long long k = gecmii(0);
  if (k == 0) return wrer("[2585] use: %s %s <as_> . %s", "set", "label", kSyntax);
  if (k - 1 < 0 || k - 1 > count) return wrer("[2586] label index out of range %d:%d . %s", 1, count, kSyntax);
  const int color = geopRgbKr();
  const char* text = gecmst(nullptr);
  return vkSetLabel2D(static_cast<int>(k - 1), text, color);
}

}  // namespace labelcmd

using namespace labelcmd;

int geopFontParams(float* size, int* family) {
  int style = 0;
  if (gecmop(cm_bold)) style |= 1;
  if (gecmop(cm_italic)) style |= 2;
  if (gecmop(cm_underline)) style |= 4;
  if (size) *size = static_cast<float>(geopii1(cm_size, 0));
  if (family) {
    // A page may write the family bare (font=courier) as well as quoted.
    const char* word = geopst(cm_font);
    S_CMWD* bare = word ? nullptr : geopar(cm_font, WD_UNKNOWN);
    if (bare) word = static_cast<const char*>(bare->value);
    *family = font_parse_family(word);
  }
  return style;
}

namespace labelcmd {

// The forms of set label decided by the argument's kind: a table labels
// its rows, pair-distance sets their pairs, a chemical array its atoms.
// False for every other argument.
bool setLabelOtherForm(int* result) {
  if (fncmar(WD_TABLECONST, 0)) {
    unsigned int mask = 0;
    S_VATB* t = gecmtb(&mask);
    *result = vkSetLabelTable(t, mask);
    return true;
  }
  const S_CMWD* w = fncmay();
  if (w && (w->type == WD_PARRAYCONST || w->type == WD_PARRAY) && w->code == PT_LABEL3D) {
    gecmay();
    *result = vkSetLabelPairDist(static_cast<S_VAPTAY*>(w->value));
    return true;
  }
  if (w && (w->type == WD_PARRAYCONST || w->type == WD_PARRAY) && w->code == PT_MOL) {
    gecmay();
    *result = vkSetLabelChemical(static_cast<S_VAPTAY*>(w->value));
    return true;
  }
  return false;
}

}  // namespace labelcmd

int vkSetLabel() {
  int result = 0;
  if (setLabelOtherForm(&result)) return result;
  const bool append = gecmop(cm_append) != 0;
  gecmop(cm_residue);
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  const int slot = sel ? static_cast<int>(sel->code) & 31 : 0;
  const int level = sel ? sh->slotLevel[slot] : 0;
  int ok = 1;
  if (sel && gecmop(cm_atom)) ok = labelAtomTexts(slot);
  else if (gecmop(cm_distance)) ok = labelDistance(slot);
  else if (sel && (level == LEVEL_MOLECULE || level == LEVEL_RESIDUE))
    return wrer("[2587] use: %s %s {as_|rs_} . %s", "set", "label", kSyntax);
  else if (sel && level == LEVEL_ATOM) ok = labelAtoms(slot);
  else if (sel && level == LEVEL_OBJECT) ok = labelObjects(slot, append);
  else if (!sel) ok = labelStrings();
  if (!ok) return 0;
  if (sh->graphicsActive) {
    compileLists(0x40, 0);
    vkRedraw(0);
  }
  return 1;
}

namespace labelcmd {

// The picture asked for: image= with a parray of images and its scale,
// or the words image and clear.
struct PictureRequest {
  bool given = false;
  const KivImage* image = nullptr;
  double scale = 1;
};

PictureRequest readPicture() {
  PictureRequest p;
  if (S_VAPTAY* a = geopptay(cm_image, 8)) {
    p.given = true;
    p.image = a->size > 0 ? static_cast<const KivImage*>(a->pt[0]) : nullptr;
    p.scale = geopdb1(cm_size, 1);
  } else if (fncmop(cm_image) && fncmop(cm_clear)) {
    gecmop(cm_image);
    gecmop(cm_clear);
    p.given = true;
  }
  return p;
}

bool fontRequestFits(float size, int family) {
  if ((size > 0 && !fontSizeFits(size)) || family < 0 || family > FONT_FAMILY_SYMBOL) {
    wrer("[615] font not found");
    return false;
  }
  return true;
}

}  // namespace labelcmd

int vkSetLabel2D(int index, const char* text, int color) {
  S_STLA* l = stla_get(index);
  double x = 0, y = 0;
  bool placed = false;
  if (nextReal(&x)) placed = nextReal(&y);
  gecmop(cm_string);
  gecmop(cm_label);
  float size = 0;
  int family = 0;
  const unsigned style = static_cast<unsigned>(geopFontParams(&size, &family));
  const PictureRequest picture = readPicture();
  if (!sh->graphicsActive) ginit();
  if (!fontRequestFits(size, family)) return 0;
  if (l) {
    if (text) {
      char* t = msncpy(text, -1);
      if (!t) return 0;
      free(l->text);
      l->text = t;
    }
    if (color != -1) l->kr = color;
    if (size > 0 || family) {
      stla_free_fonts(l);
      if (size > 0) l->size = size;
      if (family) {
        l->family = family;
        l->style = (l->style & ~7u) | (style & 7u);
      }
      if (!stla_make_fonts(l)) return 0;
    }
    if (placed) {
      l->x = static_cast<float>(x);
      l->y = static_cast<float>(y);
    }
  } else {
    const int n = stla_nof();
    if (!placed) {
      x = 0.02 * n - 0.9;
      y = 0.9 - 0.02 * n;
    }
    l = stla_add(text, family, color, style, size, static_cast<float>(x), static_cast<float>(y));
    if (!l) return 0;
    index = n;
  }
  if (picture.given) {
    delete l->picture;
    l->picture = nullptr;
    l->pictureTexture = 0;  // the list rebuild below makes a new one
    if (picture.image) {
      KivImage* copy = new KivImage(*picture.image);
      if (copy->doubleFields.size() < 4) copy->doubleFields.resizeDataSafe(4, 0.0);
      copy->doubleFields.setAt(3, picture.scale);
      l->picture = copy;
    }
  }
  mkStringList(index);
  vkRedraw(0);
  return 1;
}

namespace labelcmd {

// The font's colour: rgb=, else the first name or text argument that
// names a palette colour (the others are consumed); -1 when none.
int fontColorArgument() {
  int c = geopRgbKr();
  if (c >= 0) return c;
  while (S_CMWD* w = gecmar(WD_UNKNOWN)) {
    const int k = w->value ? vkfnkr(static_cast<const char*>(w->value)) : -2;
    if (k >= 0) return k;
  }
  while (const char* name = gecmst(nullptr)) {
    const int k = vkfnkr(name);
    if (k >= 0) return k;
  }
  return -1;
}

// Size, family with the low style bits and colour into a font record,
// then its lists at listFont.
int applyFont(S_FONT* f, int listFont, float size, int family, unsigned style, int color) {
  if (size > 0) f->size = size;
  if (family) {
    f->family = family;
    f->style = static_cast<int>((static_cast<unsigned>(f->style) & ~7u) | (style & 7u));
  }
  if (color != -1) f->color = static_cast<unsigned char>(color);
  return makeRasterFont(f, listFont);
}

// The record of string-font slot s (0 main, 1 auxiliary, 2..15 copies).
S_FONT* slotFont(int s) { return stla_get_font(s); }

bool slotInUse(int s) {
  for (int k = 0; k < stla_nof(); k++) {
    const S_STLA* l = stla_get(k);
    if (l->font == s || l->altFont == s) return true;
  }
  return false;
}

// Keeps the look of the strings that use slot s: the slot's record with
// its lists moves to a new slot, and s takes a free list font number.
int preserveSlot(int s) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!slotInUse(s)) return 1;
  if (g->nStringFonts >= GF_STRING_SLOTS) return wrer("[603] too many fonts");
  const int n = g->nStringFonts++;
  S_FONT* from = slotFont(s);
  g->stringFonts[n - 2] = *from;
  for (int k = 0; k < stla_nof(); k++) {
    S_STLA* l = stla_get(k);
    if (l->font == s) l->font = n;
    if (l->altFont == s) l->altFont = n;
  }
  for (int list = 5; list <= 20; list++) {
    bool held = false;
    for (int t = 0; t < g->nStringFonts && !held; t++) held = t != s && slotFont(t) && slotFont(t)->slot == list;
    if (!held) {
      // The lists now belong to the copy: the changed slot starts empty.
      from->slot = static_cast<short>(list);
      from->valid = 0;
      return 1;
    }
  }
  return 1;
}

}  // namespace labelcmd

int vkSetFont() {
  // The window record is made at start-up and lives until the exit.
  if (!sh->ext) return wrer("[2593] vek-absurd in vkSetFont");
  if (!sh->graphicsActive) ginit();
  gecmop(cm_label);
  float size = 0;
  int family = 0;
  const unsigned style = static_cast<unsigned>(geopFontParams(&size, &family));
  if (size == 0) size = static_cast<float>(gecmii(0));
  const int color = fontColorArgument();
  if (!fontRequestFits(size, family)) return 0;
  if (S_VAGROB* grob = gecmgrob()) {
    if (!grob_set_font(grob, family, color, style, 0, size)) return 0;
    vkRedraw(0);
    return 1;
  }
  GF_WINDOW_DATA_EXT* g = sh->ext;
  struct Named {
    int word, font, list;
  } named[] = {{cm_atom, GF_ATOM_FONT, 0}, {cm_variable, GF_VAR_FONT, 1}, {cm_residue, GF_RESIDUE_FONT, 2},
               {cm_site, GF_SITE_FONT, 4}};
  for (const Named& n : named)
    if (gecmop(n.word)) {
      if (!applyFont(&g->labelFonts[n.font], n.list, size, family, style, color)) return 0;
      vkRedraw(0);
      return 1;
    }
  if (gecmop(cm_grob)) {
    if (!gecmop(cm_selection)) {
      if (!applyFont(&g->labelFonts[GF_GROB_FONT], 3, size, family, style, color)) return 0;
    } else {
      for (int i = 0; i < sh->nGrobs; i++) {
        S_VAGROB* v = &sh->vagrob[i];
        if (!(v->flags & 0x10)) continue;
        if (!grob_set_font(v, family, color, style, 0, size) && warnOn())
          wrwarn(" Warning> unable to change label font for %s", v->name);
      }
    }
    vkRedraw(0);
    return 1;
  }
  gecmop(cm_string);
  const int s = gecmop(cm_auxiliary) ? 1 : 0;
  if (!preserveSlot(s)) return 0;
  S_FONT* f = slotFont(s);
  if (!f || !applyFont(f, f->slot >= 0 ? f->slot : 5 + s, size, family, style, color)) return 0;
  vkRedraw(0);
  return 1;
}
