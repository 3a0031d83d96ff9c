// Graphics settings and window layout kept in a slide: the representation
// sizes, label shifts, logical switches, style choices and clipping plane
// copied between the shell and a slide in both directions, the render
// byte, and the layout text of the desktop GUI that the slide carries.
#include <cstdint>

#include "base/io/ubinstream.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/lights.h"
#include "graphics/render/redraw.h"
#include "graphics/slides/slide.h"
#include "graphics/slides/slidesettings.h"
#include "graphics/slides/slideview.h"

namespace slidesettings {

// The real settings of graphicsParams' slots; slot 7 (stick radius times
// ball-stick ratio) is stored only.
const char* const kReals[VekView::GraphicsParamsSize] = {
    "GRAPHICS.rockingRange",        "GRAPHICS.rockingSpeed",        "GRAPHICS.dnaBallRadius",
    "GRAPHICS.dnaRibbonWidth",      "GRAPHICS.dnaRibbonRatio",      "GRAPHICS.dnaStickRadius",
    "GRAPHICS.dnaWormRadius",       nullptr,                        "GRAPHICS.ballStickRatio",
    "GRAPHICS.hetatmZoom",          "GRAPHICS.ribbonWidth",         "GRAPHICS.ribbonRatio",
    "GRAPHICS.stickRadius",         "GRAPHICS.wormRadius",          "GRAPHICS.wireWidth",
    "GRAPHICS.hbondWidth",          "GRAPHICS.clashWidth",          "GRAPHICS.grobLineWidth",
    "GRAPHICS.mapLineWidth",        "GRAPHICS.xstickHydrogenRatio", "GRAPHICS.xstickBackboneRatio",
    "GRAPHICS.xstickVwRatio"};
// The product has no setting of its own: capture works it out and restore passes over it, so the
// null name in kReals is never looked up.
const int kStickProduct = 7;

// The logicals packed into intParams[4], bit 0 first.
const char* const kLogicals[] = {"GRAPHICS.resLabelDrag",  "GRAPHICS.ribbonWorm",      "GRAPHICS.dnaRibbonWorm",
                                 "GRAPHICS.siteArrow",     "GRAPHICS.siteLabelDrag",   "GRAPHICS.displayLineLabels",
                                 "GRAPHICS.displayMapBox", "GRAPHICS.clipSkin",        "GRAPHICS.clipGrobs",
                                 "GRAPHICS.clipStatic"};
// Must equal the number of entries in kLogicals, since capture and restore index the table by it.
const int kLogicalCount = 10;
// Slots of intParams. kLogicalWord holds the values and kLogicalValid tells which of its bits may
// be read back. The four numbers have to stay adjacent because capture marks them as one run.
enum { kResShift = 2, kAtomShift = 3, kLogicalWord = 4, kLogicalValid = 5 };

// The style preferences and their displayBytes slot.
struct Style {
  const char* name;
  // The byte in this slot is the choice plus one, which leaves 0 to mean that the slide stores no
  // choice.
  int slot;
};
const Style kStyles[] = {{"GRAPHICS.rainbowBarStyle", 16}, {"GRAPHICS.bfactorOccDisplay", 17},
                         {"GRAPHICS.hydrogenDisplay", 18}, {"GRAPHICS.hbondStyle", 19},
                         {"GRAPHICS.clashStyle", 20},      {"ribbonStyle", 21},
                         {"ribbonColorStyle", 22},         {"GRAPHICS.xstickStyle", 24}};

// Returns the record behind a name only if it has the wanted type. The casts in the typed helpers
// below rest on this check, and their callers skip a setting whose record comes back null.
void* record(const char* name, int wanted) {
  int type = WD_UNKNOWN;
  void* r = fnimnaValue(name, &type);
  return type == wanted ? r : nullptr;
}

S_VADB* real(const char* name) { return static_cast<S_VADB*>(record(name, WD_REAL)); }
S_VAII* integer(const char* name) { return static_cast<S_VAII*>(record(name, WD_INTEGER)); }
S_VALO* logical(const char* name) { return static_cast<S_VALO*>(record(name, WD_LOGICAL)); }
S_VAPREF* preference(const char* name) { return static_cast<S_VAPREF*>(record(name, WD_PREFERENCE)); }
S_VADBAY* rarray(const char* name) { return static_cast<S_VADBAY*>(record(name, WD_RARRAY)); }

// An index past the end reads as false, so a slide with a shorter set counts as not having stored
// that setting.
bool bit(const KivBitSet& s, int i) { return i >= 0 && i < s.size() && s[i]; }

void mark(KivBitSet* s, int i) {
  // The set has to reach index i before the bit can be set.
  if (s->size() <= i) s->resizeDataSafe(i + 1, false);
  s->setBit(i);
}

// An index out of range yields T(), which is 0 for numbers; for a style byte that means no stored
// choice.
template <class T>
T at(const GVector<T>& v, int i) {
  return i >= 0 && i < v.size() ? v[i] : T();
}

template <class T>
void put(GVector<T>* v, int i, T x) {
  // Grows but never shrinks, so slots behind i that the slide already has are kept.
  if (v->size() <= i) v->resize(i + 1);
  v->r(i) = x;
}

// Copies the shell's settings into the slide and marks what was stored, since restore writes back
// nothing that lacks its mark. A real setting the shell does not have is still stored, as 0.
void capture(VekView* v) {
  for (int i = 0; i < VekView::GraphicsParamsSize; i++) {
    double x = 0;
    if (i == kStickProduct) {
      S_VADB* r = real("GRAPHICS.stickRadius");
      S_VADB* q = real("GRAPHICS.ballStickRatio");
      // A stick radius of 0.2 and a ratio of 1.5 store 0.3; if either record is missing the
      // product is 0.
      x = r && q ? r->value * q->value : 0;
    } else if (S_VADB* r = real(kReals[i])) {
      x = r->value;
    }
    put<double>(&v->graphicsParams, i, x);
    mark(&v->graphicsParamsSet, i);
  }
  S_VAII* resShift = integer("GRAPHICS.resLabelShift");
  S_VAII* atomShift = integer("GRAPHICS.atomLabelShift");
  put<int>(&v->intParams, kResShift, resShift ? static_cast<int>(resShift->value) : 0);
  put<int>(&v->intParams, kAtomShift, atomShift ? static_cast<int>(atomShift->value) : 0);
  int bits = 0;
  // With just GRAPHICS.ribbonWorm (bit 1) and GRAPHICS.clipSkin (bit 7) on, the word is 2 + 128 =
  // 130. A missing logical leaves its bit at 0.
  for (int b = 0; b < kLogicalCount; b++)
    if (S_VALO* l = logical(kLogicals[b])) bits |= l->value ? 1 << b : 0;
  put<int>(&v->intParams, kLogicalWord, bits);
  // Ten one bits, one for each entry of kLogicals. A longer table needs a larger value here, or
  // restore would skip the added logicals.
  put<int>(&v->intParams, kLogicalValid, 1023);
  for (int k = kResShift; k <= kLogicalValid; k++) mark(&v->intParamsSet, k);
  // Unlike put, this does not grow displayBytes: a style whose slot the slide lacks is not stored.
  // Choice 0 is written as 1.
  for (const Style& s : kStyles)
    if (S_VAPREF* p = preference(s.name))
      if (s.slot < v->displayBytes.size()) v->displayBytes.r(s.slot) = static_cast<unsigned char>(p->current + 1);
  if (S_VADBAY* plane = rarray("GRAPHICS.clippingPlane")) {
    // The whole plane goes into one element of arrayParams, so that restore can compare its length
    // with the shell's array.
    NumVector<double> values;
    for (int i = 0; i < plane->size; i++) values.append(plane->pt[i]);
    put<NumVector<double> >(&v->arrayParams, 0, values);
    mark(&v->arrayParamsSet, 0);
  }
}

// The way back from slide to shell. Settings the slide does not mark as stored, and names the
// shell does not know, keep the shell as it is.
void restore(const VekView& v) {
  for (int i = 0; i < VekView::GraphicsParamsSize; i++) {
    // The set and the vector have separate sizes, so a mark alone does not prove that the value is
    // there.
    if (i == kStickProduct || !bit(v.graphicsParamsSet, i) || i >= v.graphicsParams.size()) continue;
    if (S_VADB* r = real(kReals[i])) r->value = v.graphicsParams[i];
  }
  if (bit(v.intParamsSet, kResShift))
    if (S_VAII* r = integer("GRAPHICS.resLabelShift")) r->value = at(v.intParams, kResShift);
  if (bit(v.intParamsSet, kAtomShift))
    if (S_VAII* r = integer("GRAPHICS.atomLabelShift")) r->value = at(v.intParams, kAtomShift);
  if (bit(v.intParamsSet, kLogicalWord)) {
    // Only logicals with a valid bit are touched. With valid 3 and bits 2, GRAPHICS.resLabelDrag
    // goes off, GRAPHICS.ribbonWorm goes on and the other eight stay.
    const unsigned valid = static_cast<unsigned>(at(v.intParams, kLogicalValid)) & 0xffff;
    const unsigned bits = static_cast<unsigned>(at(v.intParams, kLogicalWord)) & 0xffff;
    for (int b = 0; b < kLogicalCount; b++)
      if (valid & (1u << b))
        if (S_VALO* l = logical(kLogicals[b])) l->value = (bits >> b) & 1;
  }
  for (const Style& s : kStyles) {
    const int byte = at(v.displayBytes, s.slot);
    S_VAPREF* p = preference(s.name);
    // Undoes the plus one of capture: byte 3 selects choice 2. A byte of 0 or one above nItems is
    // passed over, which keeps current below nItems.
    if (p && byte != 0 && byte <= p->nItems) p->current = byte - 1;
  }
  if (bit(v.arrayParamsSet, 0) && v.arrayParams.size() > 0) {
    S_VADBAY* plane = rarray("GRAPHICS.clippingPlane");
    const NumVector<double>& values = v.arrayParams[0];
    // The plane is taken whole or not at all; a different length leaves the shell's array
    // untouched.
    if (plane && values.size() == plane->size)
      for (int i = 0; i < plane->size; i++) plane->pt[i] = values[i];
  }
}

// The layout string of a layout text: version 1 (dock word, old string
// form, an optional trailing word) or 2 (string form); other versions
// carry none.
bool readLayout(IBinStream* s, int version, S_GUIPARAMS_* g, KivString* layout) {
  if (version == 1) {
    int word = 0;
    if (!s->read4(word)) return false;
    g->dockWord = word;
    if (!layout->readBinary_old(s)) return false;
    unsigned int dropped = 0;
    // A text may end after the string. If bytes do follow, the word must be readable, and its
    // value is dropped.
    if (s->bytesLeft() > 0 && !s->read4(dropped)) return false;
    return true;
  }
  if (version == 2) return layout->readBinary(s);
  // The layout stays empty here, so loadGuiParams goes on and clears the layout text of its
  // record.
  return true;
}

}  // namespace slidesettings

using namespace slidesettings;

int vxFull = 0;

// Mode 2 writes the slide into the shell; any other mode overwrites the slide from the shell.
void VekView::syncParams(int mode) {
  if (mode == 2) restore(*this);
  else capture(this);
}

// Fog and shadows on with the rest off give 1 + 4 = 5. gl_applyRenderBits reads the same bits
// back.
unsigned char VekView::packRenderBits() {
  unsigned char b = 0;
  if (vxFog) b |= 0x1;
  if (vxPerspect) b |= 0x2;
  if (vxShadows) b |= 0x4;
  if (vxFull) b |= 0x8;
  if (vxHdwStereo) b |= 0x10;
  if (vxSbsStereo) b |= 0x20;
  return b;
}

int VekView::gl_applyRenderBits(unsigned char bits) {
  S_VALO* ignore = logical("SLIDE.ignoreFog");
  if (!(bits & 0x1) && !(ignore && ignore->value)) vkFog(0);
  vxPerspect = (bits & 0x2) ? 1 : 0;
  vxShadows = (bits & 0x4) ? 1 : 0;
  // Full window and stereo are kept in the byte only.
  return 1;
}

KivString VekView::saveGuiParams(const S_GUIPARAMS_* g) {
  OBinStream os;
  // Without a GUI the text is the version word 0 alone, which loadGuiParams accepts as a record
  // without a layout of its own.
  if (!guiReady()) return os.write4(0) ? KivString(os) : KivString();
  if (!g) g = &guiParams;
  KivString layout(g->layout.c_str(), static_cast<int>(g->layout.size()));
  // The version has to come first, as loadGuiParams reads it before it picks the form of the rest.
  if (!os.write4(2) || !layout.writeBinary(&os)) return KivString();
  return KivString(os);
}

bool VekView::loadGuiParams(S_GUIPARAMS_* g, const KivString& text, const KivString& name) {
  // Success, with the record left entirely as it was, its name included.
  if (text.isEmpty()) return true;
  IBinStream s(text.c_str(), text.length());
  int version = 0;
  if (!s.read4(version)) return false;
  // Read into a copy: a text cut short leaves the record as it was.
  S_GUIPARAMS_ r = *g;
  r.name = name.c_str();
  r.kind = 2;
  // Stays -1 unless a version 1 text brings its own word.
  r.dockWord = -1;
  // The record gets the new name, kind and dock word but keeps its earlier layout text.
  if (version == 0) {
    *g = r;
    return true;
  }
  KivString layout;
  if (!readLayout(&s, version, &r, &layout)) return false;
  r.layout.assign(layout.c_str(), static_cast<size_t>(layout.length()));
  *g = r;
  return true;
}

// Parses into a local record, so guiParamsToSet is not disturbed. An unreadable text and an empty
// layout both come back as an empty string.
KivString VekView::getLayoutString() const {
  S_GUIPARAMS_ g;
  KivString text = texts.size() > TextLayout ? texts[TextLayout] : KivString();
  KivString name = texts.size() > TextName ? texts[TextName] : KivString();
  if (!loadGuiParams(&g, text, name)) return KivString("");
  return KivString(g.layout.c_str(), static_cast<int>(g.layout.size()));
}

unsigned int guiLayoutApplyMode(unsigned int mask) {
  // Each mask bit clears its mode bit: neither gives 3, 0x100000 alone gives 2, and both give 0.
  return (mask & 0x100000u ? 0u : 1u) | (mask & 0x200000u ? 0u : 2u);
}

bool VekView::applyGuiParams(const KivString& text, const KivString& name, unsigned int mask) {
  // Nothing asked for, or no GUI, counts as success, because VekView::display stops the whole
  // slide on false.
  if (!(mask & 0xf00000u) || !guiReady()) return true;
  guiparams_free(&guiParamsToSet);
  if (!loadGuiParams(&guiParamsToSet, text, name)) return false;
  // Raised after the text has been read, so a layout that failed to parse is not announced as
  // pending.
  guiParamsToSet.pending = true;
  guiParamsToSet.applyMode = guiLayoutApplyMode(mask);
  return true;
}
