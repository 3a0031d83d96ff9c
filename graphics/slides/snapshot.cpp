// Taking a snapshot into a slide: one per-object view for every molecular
// object, graphics object, map, distance set, table and (while a
// background image is shown) image album, copies of the shown 2D labels,
// the viewpoint, and the global display state. Per-atom and per-residue
// data are gathered in one pass each into vectors sized from the counts
// and kept only compressed. Apart from making automatic objects permanent
// a capture changes nothing in the shell.
#include "graphics/slides/snapshot.h"

#include <cstdio>   // for snprintf
#include <cstring>  // for strncmp, strnlen

#include "base/io/memcompress.h"
#include "engine/objects/model/confstack.h"  // readStackHeader
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/sequence/align/sitelist.h"  // siteNext
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"  // S_GUIPARAMS_
#include "engine/shell/interp/nametable.h"
#include "chem/shell/autoobjects.h"  // renameAutoObjects
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "graphics/render/glsetup.h"
#include "graphics/display/dsmap.h"   // mapDisplayBits
#include "graphics/slides/images.h"  // hasBackgroundImage
#include "graphics/render/lights.h"  // getView
#include "graphics/slides/slide.h"
#include "tables/shell/pitem.h"  // PT_IMAGE, PT_LABEL3D

namespace snapshot_detail {

// Display words as a slide keeps them: representations and residue-level
// bits, without 0x8000 and the bits from 0x100000 up.
const unsigned int kShownBits = 0xF7FFF;
const unsigned int kSiteBit = 0x80000;
const unsigned int kGrobBits = 0x4929;
// Format tags of the display bytes, checked when a slide is shown.
const unsigned char kTagA = 11, kTagB = 4, kTagC = 4;
// Table flags whose tables a slide leaves out.
const unsigned int kTableHidden = 0x1 | 0x2000;

bool graphicsOpen() { return sh->graphicsActive != 0; }

// A global value goes into its display byte only within 0..126.
void storeByte(VekView* v, int i, long long value) {
  if (value >= 0 && value <= 126) v->displayBytes.r(i) = static_cast<unsigned char>(value);
}

template <class T>
CompressedVector<T> packed(const GVector<T>& v, int k) {
  return CompressedVector<T>::compress(v, k);
}

// Enters a fresh view under name; null (the view released) when the name
// is taken: the first view of a name wins.
template <class V>
V* enter(VekView* slide, const char* name) {
  V* view = new V();
  VkobjViewRef ref(view);
  return slide->objectViews.add(KivString(name), ref) ? view : nullptr;
}

void fillMolob(VkobjView_Molob* v, S_OB* o) {
  const int nat = VekMolob::countNat(o), nre = VekMolob::countNre(o);
  v->atomCount = nat;
  v->residueCount = nre;
  GVector<char> styles;
  GVector<unsigned char> colors;
  v->sites = VekView::createSites(o, &styles, &colors);
  v->siteBytesB = packed(colors, 1);
  v->siteBytesACount = styles.size();
  v->siteBytesA = MemCompress::compress(styles.size(), styles.data(), 1, 1, 1);
  if (o == sh->cuob) v->objectFlags |= 1;
  v->stackFrame = -1;
  S_AK header = {};
  if (o->storedStack && readStackHeader(o, &header)) v->stackFrame = header.current;
  GVector<unsigned int> atomMasks(nat, 0u), residueMasks(nre, 0u);
  GVector<unsigned char> atomColors(11 * nat, 0), residueColors(4 * nre, 0);
  GVector<short> offsets(3 * nre, 0);
  int k = 0;
  S_AT* first = o->firstMol && o->firstMol->firstRes ? o->firstMol->firstRes->firstAtom : nullptr;
  for (S_AT* a = first; a && k < nat; a = a->next, k++) {
    atomMasks.r(k) = a->dsw[0] & kShownBits;
    gfAtomColorBytes(a, &atomColors.r(11 * k));
  }
  int r = 0;
  for (S_ML* m = o->firstMol; m; m = m->next)
    for (S_RE* re = m->firstRes; re && r < nre; re = re->next, r++) {
      residueMasks.r(r) = re->dsw[0] & kShownBits;
      const unsigned char c[4] = {re->resLabelColor, re->ribbonColor, re->baseColor, 0};
      for (int i = 0; i < 4; i++) residueColors.r(4 * r + i) = c[i];
      for (int i = 0; i < 3; i++) offsets.r(3 * r + i) = re->labelShift[i];
    }
  v->atomDisplay = packed(atomMasks, 1);
  v->residueDisplay = packed(residueMasks, 1);
  v->atomAttributes = packed(atomColors, 11);
  v->residueAttributes = packed(residueColors, 4);
  v->residueLabelOffsets = packed(offsets, 3);
}

void fillGrob(VkobjView_Grob* v, const S_VAGROB* g) {
  v->pointCount = g->npoints;
  v->lineCount = g->nll;
  v->triangleCount = g->ntr;
  GVector<unsigned int> display(1, g->display[0] & kGrobBits);
  v->elementDisplay = packed(display, 1);
  GVector<unsigned char> colors;
  if (g->kr && g->npoints > 0) {
    colors.resize(3 * g->npoints, 0);
    for (int i = 0; i < 3 * g->npoints; i++) {
      // Per-point colour components from 0 to 1, truncated toward zero.
      const double b = g->kr[i] * 255.0;
      colors.r(i) = static_cast<unsigned char>(b <= 0 ? 0 : b >= 255 ? 255 : b);
    }
  } else {
    colors.append(g->krsolid);
    colors.append(g->krwire);
    colors.append(g->krdot);
  }
  v->elementColors = packed(colors, 3);
  v->grobFlag = g->krlabel;
}

void fillTable(VkobjView_Table* v, const S_VATB* t) {
  v->columnCount = t->nCol;
  v->headerCount = t->nHeader;
  v->rowCount = t->nRow;
  v->tableWord = static_cast<int>(t->chemicalViewOptions);
}

// Reals of an image's attributes; a missing one reads as 0.
float real(const KivImage* image, int i) {
  return i < image->doubleFields.size() ? static_cast<float>(image->doubleFields[i]) : 0.0f;
}

void fillAlbum(VkobjView_ImageAlbum* v, const S_VAPTAY* album) {
  v->albumMode = album->size;
  for (int i = 0; i < album->size; i++) {
    const KivImage* image = static_cast<const KivImage*>(album->pt[i]);
    if (!image || image->byteFields.size() < 1 || image->byteFields[0] == 0) continue;
    v->slots.append(i);
    v->imageNames.append(image->stringFields.size() > 0 ? image->stringFields[0] : KivString());
    VekImageAttr a;
    a.mode = image->byteFields[0];
    a.x = real(image, 1);
    a.y = real(image, 2);
    a.reserved = 0;
    a.zoom = real(image, 3) == 0 ? 1.0f : real(image, 3);
    a.width = real(image, 4);
    a.height = real(image, 5);
    v->imageAttrs.append(a);
  }
}

// A distance set keeps each pair's shown word and colour; a set of any
// other kind is kept whole, sharing its vectors until either side
// changes, without the cached atoms of the shell's set.
void fillPairs(VkobjView_Label3D* v, const VekPairDist& set) {
  if (set.type == ADIST_DISTANCE) {
    v->keepCounts(set);
    return;
  }
  v->pairDist = set;
  v->pairDist.clearCache();
}

// The scene: what graphics is open for (steps 3a to 3h).
void captureScene(VekView* slide) {
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (auto* v = enter<VkobjView_Molob>(slide, o->name)) fillMolob(v, o);
  for (int i = 0; i < sh->nGrobs; i++)
    if (auto* v = enter<VkobjView_Grob>(slide, sh->vagrob[i].name)) fillGrob(v, &sh->vagrob[i]);
  for (int i = 0; i < sh->nMaps; i++)
    if (auto* v = enter<VkobjView_Map>(slide, sh->vamp[i].name)) v->mapDisplay = mapDisplayBits(&sh->vamp[i]);
  // Distance sets: a view per item, named by its position from 1.
  for (int i = sh->nSysParrays; i < sh->nParrays; i++) {
    const S_VAPTAY* p = &sh->vaptay[i];
    if (p->itemKind != PT_LABEL3D) continue;
    for (int k = 0; k < p->size; k++) {
      if (!p->pt[k]) continue;
      char name[VA_NAME_SIZE + 16];
      snprintf(name, sizeof name, "%s[%d]", p->name, k + 1);
      if (auto* v = enter<VkobjView_Label3D>(slide, name)) fillPairs(v, *static_cast<const VekPairDist*>(p->pt[k]));
    }
  }
  for (int i = sh->nSysTables; i < sh->nTables; i++) {
    const S_VATB* t = &sh->vatb[i];
    if (t->flags & kTableHidden) continue;
    if (auto* v = enter<VkobjView_Table>(slide, t->name)) fillTable(v, t);
  }
  if (hasBackgroundImage())
    for (int i = 0; i < sh->nParrays; i++) {
      const S_VAPTAY* p = &sh->vaptay[i];
      if (p->itemKind != PT_IMAGE) continue;
      if (auto* v = enter<VkobjView_ImageAlbum>(slide, p->name)) fillAlbum(v, p);
    }
  // 2D labels: private copies of the shown graphic strings.
  for (int i = 0; i < slide->labels2D.size(); i++) slide->labels2D.r(i) = Vek2DLabel();
  slide->labels2D.resize(0);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  int shown = 0;
  for (int i = 0; i < g->nGraphicStrings; i++) shown += g->strings[i].dsw[0] & 1;
  slide->labels2D.resize(shown);
  for (int i = 0, k = 0; i < g->nGraphicStrings && k < shown; i++)
    if (g->strings[i].dsw[0] & 1) slide->labels2D.r(k++) = Vek2DLabel(static_cast<const S_STLA*>(&g->strings[i]));
  slide->viewpoint.unlink();
  getView(slide->viewpoint.refData());
}

// The real-array setting's values appended to v from position at.
int copyArray(NumVector<double>* v, int at, const char* name) {
  int n = 0;
  const double* values = gfRealArray(name, &n);
  for (int i = 0; i < n && values; i++) v->r(at + i) = values[i];
  return values ? n : 0;
}

void captureGlobal(VekView* slide) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  storeByte(slide, 0, g->backgroundIndex);
  storeByte(slide, 1, g->gfPlane);
  storeByte(slide, 2, g->gfPlanesOn);
  storeByte(slide, 3, g->gfPlanesUsed);
  storeByte(slide, 4, g->gfPlanesTop);
  slide->displayBytes.r(5) = 1;
  slide->displayBytes.r(6) = kTagA;
  slide->displayBytes.r(7) = kTagB;
  slide->displayBytes.r(12) = kTagC;
  storeByte(slide, 8, settingChoice("GRAPHICS.rulerStyle", -1));
  storeByte(slide, 9, settingInteger("GRAPHICS.quality", -1));
  storeByte(slide, 10, sh->rocking);
  storeByte(slide, 11, settingChoice("GRAPHICS.rocking", -1));
  storeByte(slide, 14, VekView::packRenderBits());
  slide->displayBytes.r(15) = 2;
  int nLight = 0, nPosition = 0;
  gfRealArray("GRAPHICS.light", &nLight);
  gfRealArray("GRAPHICS.lightPosition", &nPosition);
  slide->lightValues.resize(nLight + nPosition, 0.0);
  const int at = copyArray(&slide->lightValues, 0, "GRAPHICS.light");
  copyArray(&slide->lightValues, at, "GRAPHICS.lightPosition");
  slide->displayBytes.r(23) = 1;
  int nTransparency = 0;
  gfRealArray("GRAPHICS.transparency", &nTransparency);
  slide->transparencyValues.resize(nTransparency, 0.0);
  copyArray(&slide->transparencyValues, 0, "GRAPHICS.transparency");
}

}  // namespace snapshot_detail

void gfAtomColorBytes(const S_AT* a, unsigned char* out) {
  const unsigned char c[GF_ATOM_COLOR_BYTES] = {a->wireColor,      a->stickColor,    a->cpkColor,
                                                a->ballColor,      a->surfaceColor,  a->skinColor,
                                                a->atomLabelColor, a->varLabelColor, a->atomBaseColor,
                                                a->atomSiteColor,  a->angleLabelColor};
  for (int i = 0; i < GF_ATOM_COLOR_BYTES; i++) out[i] = c[i];
}

bool VekView::saveSnapshot(bool withPreview) {
  namespace sd = snapshot_detail;
  if (!renameAutoObjects()) return false;
  if (!clear()) return false;
  if (sd::graphicsOpen()) sd::captureScene(this);
  sd::captureGlobal(this);
  syncParams(0);
  displayBytes.r(13) = sd::graphicsOpen() ? 1 : 0;
  texts.r(TextLayout) = saveGuiParams(nullptr);
  if (withPreview) makePreview();
  return true;
}

VekView* slide_create_snapshot(int withPreview) {
  VekView* slide = new VekView();
  slide->saveSnapshot((withPreview & 0xFF) != 0);
  return slide;
}

bool VekView::saveLayoutOnly(bool withPreview) {
  if (!clear()) return false;
  restoreMask = 0x100000;
  displayBytes.r(13) = snapshot_detail::graphicsOpen() ? 1 : 0;
  texts.r(TextLayout) = saveGuiParams(nullptr);
  if (withPreview) makePreview();
  return true;
}

bool VekView::saveLayout(const S_GUIPARAMS_* params) {
  if (!clear()) return false;
  restoreMask = 0x100000;
  displayBytes.r(13) = snapshot_detail::graphicsOpen() ? 1 : 0;
  texts.r(TextLayout) = saveGuiParams(params);
  texts.r(TextName) = params && !params->name.empty()
                          ? KivString(params->name.data(), static_cast<int>(params->name.size()))
                          : KivString();
  return true;
}

GVector<URefPointer<MolSite> > VekView::createSites(S_OB_* object, GVector<char>* labelStyles,
                                                    GVector<unsigned char>* siteColors) {
  GVector<URefPointer<MolSite> > sites;
  if (!object) return sites;
  sites.resize(0);  // empty, not null
  GVector<char> styles;
  GVector<unsigned char> colors;
  int m = 0;
  for (S_ML* ml = object->firstMol; ml; ml = ml->next, m++)
    for (S_SWFT* s = ml->sites; s; s = siteNext(s)) {
      MolSite* site = new MolSite(m);
      URefPointer<MolSite> ref(site);
      site->type = 0;
      site->texts.resize(ASite::TextCount);
      site->texts.r(ASite::TextKey) = KivString(s->key, static_cast<int>(strnlen(s->key, sizeof s->key)));
      site->texts.r(ASite::TextDescription) = s->de ? KivString(s->de) : KivString();
      site->siteValue = s->dsw[0] & snapshot_detail::kSiteBit;
      // The site record keeps no label placement: siteFloats stays null.
      site->addRange(s->from, s->to, true);
      for (S_SWFT* t = s; (t->flags & SITE_CONTINUED) && t->next &&
                          std::strncmp(t->next->key, s->key, sizeof s->key) == 0;
           t = t->next)
        site->addRange(t->next->from, t->next->to, true);
      sites.append(ref);
      // No label style is kept with a site record yet: 0, the default.
      styles.append(0);
      colors.append(s->color);
    }
  if (labelStyles) *labelStyles = styles;
  if (siteColors) *siteColors = colors;
  return sites;
}
