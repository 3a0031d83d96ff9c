// The per-object pass of showing a slide: every molecular object (its
// conformation, atoms, residues and sites), graphics object, map,
// pair-distance set, background image and 2D label of the shell is put
// back as the slide's view of the same name recorded it; things of a
// restored kind that the slide does not name are undisplayed.
#include "graphics/slides/slideview.h"

#include <cstdint>
#include <cstdio>  // snprintf
#include <cstring>

#include "base/io/memcompress.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/grob/stla.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/display_services.h"  // dsMap, unds_map
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"  // WD_PARRAY
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/fontreg.h"
#include "graphics/display/labels.h"
#include "graphics/display/strings.h"
#include "graphics/slides/images.h"
#include "graphics/slides/slide.h"
#include "tables/shell/parray.h"  // makeShellParray1
#include "tables/shell/pitem.h"


namespace slideview_objects {

// Equals kAtomBits and kResidueBits joined (0x7fff | 0xf0000 = 0xf7fff), so bit 0x8000 belongs to
// none of the three and survives wherever unds_ob clears with them.
const unsigned kShownBits = 0xf7fff, kAtomBits = 0x7fff, kResidueBits = 0xf0000;
// Stride of the stored atom colours: the snapshot writes 11 bytes per atom, so atom i owns bytes
// 11*i to 11*i + 10.
const int kAtomColorBytes = 11;
const int kMaxLabels = 64;

int currentPlane() { return sh->ext->gfPlane; }

// Word 0 and the current plane's word become v.
void setWord(uint32_t* dsw, uint32_t v) {
  // Planes 1 to 7 have a word of their own beside word 0. With gfPlane 3, words 0 and 3 are
  // written and the other planes keep theirs; with plane 0 or one out of range, only word 0
  // changes.
  dsw[0] = v;
  const int p = currentPlane();
  if (p > 0 && p < 8) dsw[p] = v;
}

// Merging counterpart of setWord for add mode: bits already on stay on, so 0x1 with 0x4 added
// gives 0x5.
void orWord(uint32_t* dsw, uint32_t v) {
  dsw[0] |= v;
  const int p = currentPlane();
  if (p > 0 && p < 8) dsw[p] |= v;
}

// The view kept under name when it is of kind, else null; the slide keeps
// its reference.
const VkobjView* viewOf(const VekView& slide, const char* name, int kind) {
  // The kind test is what makes the callers' static_casts valid. A slide holds one view per name,
  // so a map that shares its name with a molecular object finds the object's view here, gets null
  // and is undisplayed. The pointer returned is borrowed and must not outlive the slide's entry.
  VkobjViewRef v;
  if (!slide.objectViews.find(KivString(name), &v) || !v.get() || v->kind != kind) return nullptr;
  return v.get();
}

// The conformation the slide showed, loaded while the object is current.
void restoreConformation(S_OB* ob, int frame) {
  if (!ob->storedStack) return;
  S_AK stack;
  // dtStack below runs whether or not the load succeeds, so the structure must have defined
  // contents from the start.
  std::memset(&stack, 0, sizeof stack);
  // The snapshot stores frame -1 when it could read no stack header; such a slide leaves the
  // conformation as it is, as does a frame beyond the present stack.
  if (loadStackFromOb(ob, &stack, 0x40000) && frame >= 0 && frame < stack.count) {
    S_OB* saved = sh->cuob;
    sh->cuob = ob;
    loadConf(&stack, frame, 0);
    sh->cuob = saved;
  }
  dtStack(&stack);
}

// Every stored site of molecule k that matches a site record by key name,
// comment and ranges; the head record and its continuations take its
// display word, style and (with the parts) placement and colour.
struct SiteBytes {
  // One byte per stored site, under the same index as the view's sites list, so a match found
  // there also indexes these.
  GVector<unsigned char> styles, colors;
};

// Flattens a site into from,to pairs: a head 5-9 continued by 20-24 gives {5, 9, 20, 24}. The
// chain goes on only while the record is flagged as continued and the next has the same key. A
// non-null head gives at least one pair, and half the size is the number of records in the chain.
GVector<int> rangesOf(const S_SWFT* head) {
  GVector<int> r;
  for (const S_SWFT* s = head; s; s = s->next) {
    r.append(s->from);
    r.append(s->to);
    if (!(s->flags & SITE_CONTINUED) || !s->next || std::strcmp(s->next->key, s->key) != 0) break;
  }
  return r;
}

bool sameComment(const S_SWFT* site, const MolSite& stored) {
  const KivString a = site->de ? KivString(site->de) : KivString();
  const KivString b = stored.texts.size() > ASite::TextDescription ? stored.texts[ASite::TextDescription] : KivString();
  // A missing comment and an empty one count as the same.
  if (a.isEmpty() && b.isEmpty()) return true;
  return a.equals(b);
}

bool sameRanges(const GVector<int>& r, const MolSite& stored) {
  GVector<int> s = stored.listFromTo(0, 2147483646);
  // Ranges must agree in number and in order: {5, 9, 20, 24} does not match {20, 24, 5, 9}.
  if (s.size() != r.size()) return false;
  for (int i = 0; i < r.size(); i++)
    if (s[i] != r[i]) return false;
  return true;
}

// Relies on the stored sites being ordered by molecule number, as createSites leaves them. The
// cursor carries the end of one molecule's run to the next call, so molecules must be visited in
// order from 0 with the same cursor.
void restoreSites(S_ML* ml, int k, const VkobjView_Molob& v, const SiteBytes& bytes, unsigned m, int* cursor) {
  // The stored sites of molecule k form a run in the list.
  int start = *cursor;
  while (start < v.sites.size() && v.sites[start] && v.sites[start]->siteNumber < k) start++;
  // The scan also stops at a null entry, so each entry from start up to end can be dereferenced in
  // the match below.
  int end = start;
  while (end < v.sites.size() && v.sites[end] && v.sites[end]->siteNumber == k) end++;
  *cursor = end;
  for (S_SWFT* head = ml->sites; head;) {
    GVector<int> ranges = rangesOf(head);
    // The first stored site that fits wins; it is not used up, so two identical sites in the shell
    // both take the same stored one.
    int match = -1;
    for (int s = start; s < end && match < 0; s++) {
      const MolSite& st = *v.sites[s];
      if (st.texts.size() > ASite::TextKey && st.texts[ASite::TextKey].equals(KivString(head->key)) && sameComment(head, st) &&
          sameRanges(ranges, st))
        match = s;
    }
    // The head and the records chained to it.
    S_SWFT* after = head;
    // Visits as many records as rangesOf gathered, which leaves after on the next site's head. As
    // that is at least one record, the outer loop always advances.
    for (int i = 0; i < ranges.size() / 2; i++) {
      S_SWFT* r = after;
      after = after->next;
      if (match < 0) {
        // A site the slide does not know is hidden, along with its continuations.
        setWord(r->dsw, 0);
        continue;
      }
      const MolSite& st = *v.sites[match];
      setWord(r->dsw, st.siteValue);
      // The style goes into the high four bits and the low four are kept: 0x23 with style 5
      // becomes 0x53.
      if (match < bytes.styles.size()) r->ftclass = static_cast<unsigned char>((r->ftclass & 0x0f) | (bytes.styles[match] << 4));
      if ((m & SV_COLOR) && match < bytes.colors.size()) r->color = bytes.colors[match];
    }
    head = after;
  }
}

// Stored data is matched to atoms and residues purely by position in the object's lists, not by
// name or number. Decompressed vectors may be shorter than the lists, so each use is bounded by
// the vector's own size.
void restoreObject(S_OB* ob, const VkobjView_Molob& v, unsigned m, bool add) {
  restoreConformation(ob, v.stackFrame);
  GVector<unsigned int> atomDisplay = CompressedVector<unsigned int>::decompress(v.atomDisplay, 1);
  GVector<unsigned char> atomColors = CompressedVector<unsigned char>::decompress(v.atomAttributes, kAtomColorBytes);
  int i = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, i++) {
    if (i >= atomDisplay.size()) {
      // Atoms beyond the stored ones are cleared in every plane, not just the current one; the
      // loop still counts them for the comparison at the end.
      std::memset(a->dsw, 0, sizeof a->dsw);
      continue;
    }
    if (m & SV_GF) {
      // Add mode merges only the bits within kShownBits into what is on screen; otherwise the
      // stored word replaces the old one.
      if (add) orWord(a->dsw, atomDisplay[i] & kShownBits);
      else setWord(a->dsw, atomDisplay[i]);
    }
    // Requires the atom's whole group of bytes: atom 2 reads bytes 22 to 32, so 33 must be there.
    if ((m & SV_COLOR) && (i + 1) * kAtomColorBytes <= atomColors.size()) {
      const unsigned char* c = atomColors.data() + i * kAtomColorBytes;
      loadAtomColors(a, c);
      a->angleLabelColor = c[UNDO_ATOM_COLORS];
    }
  }
  GVector<unsigned int> resDisplay = CompressedVector<unsigned int>::decompress(v.residueDisplay, 1);
  GVector<unsigned char> resColors = CompressedVector<unsigned char>::decompress(v.residueAttributes, 4);
  GVector<short> offsets = CompressedVector<short>::decompress(v.residueLabelOffsets, 3);
  SiteBytes bytes;
  if (m & SV_GF) {
    bytes.colors = CompressedVector<unsigned char>::decompress(v.siteBytesB, 1);
    // The view keeps the styles as a bare compressed block with a separate count, so they are
    // wrapped in a CompressedVector to be unpacked like the rest.
    CompressedVector<unsigned char> styles;
    styles.count = v.siteBytesACount;
    styles.data = v.siteBytesA;
    bytes.styles = CompressedVector<unsigned char>::decompress(styles, 1);
  }
  // j counts residues and cursor counts stored sites across the whole object; neither restarts at
  // a new molecule, while k is the molecule's number.
  int j = 0, k = 0, cursor = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next, k++) {
    if (m & SV_GF) restoreSites(ml, k, v, bytes, m, &cursor);
    for (S_RE* re = ml->firstRes; re; re = re->next, j++) {
      if (j >= resDisplay.size()) {
        std::memset(re->dsw, 0, sizeof re->dsw);
        continue;
      }
      // Residue words are replaced even in add mode; only atom words are merged.
      if (m & SV_GF) setWord(re->dsw, resDisplay[j]);
      if ((m & SV_COLOR) && (j + 1) * 4 <= resColors.size()) {
        uint32_t w;
        // The four bytes keep the snapshot's order: residue label, ribbon, base and a zero.
        // Copying them avoids an unaligned read of the byte vector.
        std::memcpy(&w, resColors.data() + 4 * j, 4);
        setResidueColors(re, w);
      }
      if ((m & SV_LABELOFFS) && (j + 1) * 3 <= offsets.size())
        for (int c = 0; c < 3; c++) re->labelShift[c] = offsets[3 * j + c];
    }
  }
  // The comparison comes after the restore, so a mismatch is only reported, not undone. A
  // differing residue count is reported in any case, a differing atom count only with l_warn on.
  const int atoms = i, residues = j;
  if (residues != v.residueCount || (settingOn("l_warn") && atoms != v.atomCount))
    wrou(" Warning> [3937] the slide does not match atom/residue numbers (%d,%d vs. %d,%d) for object '%s'.\n",
         atoms, residues, v.atomCount, v.residueCount, ob->name);
}

void molecularObjects(const VekView& slide, unsigned m, bool add, S_OB** current) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // A copy per object, so that bits dropped for one object already on screen are still there for
    // the next.
    unsigned mo = m;
    // Objects already on screen keep their colours and label offsets.
    if (add && (ob->dsw[0] & kShownBits)) mo &= ~(SV_COLOR | SV_LABELOFFS);
    const VkobjView* v = viewOf(slide, ob->name, VkobjView::Molob);
    if (!v) {
      unds_ob(ob, 0);
      continue;
    }
    const VkobjView_Molob& view = *static_cast<const VkobjView_Molob*>(v);
    // The snapshot sets bit 0 on the object that was current when it was taken.
    if (view.objectFlags & 1) *current = ob;
    restoreObject(ob, view, mo, add);
  }
}

void undisplayGrob(S_VAGROB* g) {
  for (int p = 0; p < 8; p++)
    if (sh->ext->gfPlanesOn & (1u << p)) g->display[p] = 0;
  // Word 0 is cleared even when plane 0 is not among the planes that are on.
  g->display[0] = 0;
}

bool graphicsObjects(const VekView& slide, unsigned m, bool add) {
  for (int i = 0; i < sh->nGrobs; i++) {
    S_VAGROB* g = &sh->vagrob[i];
    if (!g->name[0]) continue;
    const VkobjView* v = viewOf(slide, g->name, VkobjView::Grob);
    if (!v) {
      undisplayGrob(g);
      continue;
    }
    const VkobjView_Grob& view = *static_cast<const VkobjView_Grob*>(v);
    // On a different point count the object is left exactly as it is, neither restored nor
    // undisplayed.
    if (g->npoints != view.pointCount) {
      if (settingOn("l_warn")) wrou(" Warning> [3938] the slide vs. grob size mismatch '%s'. Skipping.\n", g->name);
      continue;
    }
    GVector<unsigned int> display = CompressedVector<unsigned int>::decompress(view.elementDisplay, 1);
    if ((m & SV_GF) && display.size() > 0) setWord(g->display, display[0]);
    if ((m & SV_COLOR) && !(add && (g->display[0] & 0x821))) {
      GVector<unsigned char> colors = CompressedVector<unsigned char>::decompress(view.elementColors, 1);
      const int n = g->npoints;
      // The size tells the two layouts apart: 3 bytes per point, or just 3 for solid, wire and
      // dot. A single point would fit both, so n > 1 sends it to the second.
      if (n > 1 && colors.size() == 3 * n) {
        if (!g->kr && !(g->kr = NNEW(float, 3LL * n))) return false;
        // The snapshot truncates to a byte, so a component comes back slightly lower: 0.5 is
        // stored as 127 and returns as about 0.498.
        for (int c = 0; c < 3 * n; c++) g->kr[c] = colors[c] / 255.0f;
      } else if (colors.size() == 3) {
        // Per-point colours are dropped, and the pointer is nulled so that a later restore
        // allocates afresh instead of using freed memory.
        free(g->kr);
        g->kr = nullptr;
        g->krsolid = colors[0];
        g->krwire = colors[1];
        g->krdot = colors[2];
      }
      if (view.grobFlag) g->krsolid = view.grobFlag;
    }
  }
  return true;
}

void maps(const VekView& slide, unsigned m) {
  for (int i = 0; i < sh->nMaps; i++) {
    S_VAMP* map = &sh->vamp[i];
    if (!map->name[0]) continue;
    const VkobjView* v = viewOf(slide, map->name, VkobjView::Map);
    if (!v) {
      unds_map(map);
      continue;
    }
    // Without SV_GF a map the slide names is left alone, though one it does not name has already
    // been undisplayed above.
    if (!(m & SV_GF)) continue;
    const unsigned word = static_cast<const VkobjView_Map*>(v)->mapDisplay;
    setWord(map->dsw, word);
    if (word & 0x800) dsMap(map, nullptr, nullptr, 0);
    else unds_map(map);
  }
}

// A slide that holds the hydrogen bonds of a set named hbondpairs gets
// that set back even in a shell without it: an empty one is made first.
void demandHbondSet(const VekView& slide) {
  const VkobjView* v = viewOf(slide, "hbondpairs[1]", VkobjView::Label3D);
  // Only a set kept whole can fill an empty one; a view that holds just counts, words and colours
  // needs the pairs to exist already.
  if (!v || static_cast<const VkobjView_Label3D*>(v)->pairDist.pairs.isNull()) return;
  if (fnimna("hbondpairs", nullptr) == WD_PARRAY) return;
  void* item = pitem_make_default(PT_LABEL3D);
  // The error value is -1 seen as unsigned. On success the item is left to the new array; on
  // failure it is freed here.
  if (item && makeShellParray1(item, PT_LABEL3D, KivString("hbondpairs"), 0x4000) != static_cast<unsigned>(-1))
    return;
  if (item) pitem_free(PT_LABEL3D, item);
  if (settingOn("l_warn")) wrou(" Warning> unable to create 'hbondpairs' for unknown reason.\n");
}

// The stored shown word and colour of each pair; pairs past the stored
// ones, or stored as hidden, are hidden.
void restorePairs(VekPairDist* set, const VkobjView_Label3D& v, unsigned m) {
  GVector<unsigned int> shown = CompressedVector<unsigned int>::decompress(v.pairDisplay, 1);
  GVector<unsigned int> colors(v.pairValuesCount > 0 ? v.pairValuesCount : 0, 0u);
  // If the colours cannot be unpacked they are dropped, and the pairs keep their present colours
  // while their shown words are still restored.
  if (colors.size() > 0 &&
      !MemCompress::decompress(v.pairValues, colors.size(), colors.refData(), 4, 4, 4))
    colors = GVector<unsigned int>();
  // Unlike setWord, a current plane of 0 or out of range falls back to plane 1, so words 0 and 1
  // are written then.
  const int plane = currentPlane() >= 1 && currentPlane() < PAIRDIST_PLANE_WORDS ? currentPlane() : 1;
  for (int j = 0; j < set->pairs.size(); j++) {
    AtomPair& p = set->pairs.r(j);
    // A set may hold fewer plane words than needed; growing it with zeros makes both writes below
    // valid.
    if (p.planeMasks.size() < PAIRDIST_PLANE_WORDS) p.planeMasks.resize(PAIRDIST_PLANE_WORDS, 0u);
    const unsigned word = j < v.pairCount && j < shown.size() ? shown[j] : 0;
    if (word) {
      if ((m & SV_COLOR) && j < colors.size()) p.color = static_cast<int>(colors[j]);
      p.gfMask = word;
      p.flags &= ~APB_UNDISPLAYED;
    } else {
      p.flags |= APB_UNDISPLAYED;
    }
    p.planeMasks.r(0) = word;
    p.planeMasks.r(plane) = word;
  }
}

void pairSets(const VekView& slide, unsigned m) {
  // Must precede the loop, which then finds the newly made set and fills it from the slide.
  demandHbondSet(slide);
  for (int i = sh->nSysParrays; i < sh->nParrays; i++) {
    for (int k = 0; i < sh->nParrays && k < sh->vaptay[i].size; k++) {
      S_VAPTAY* p = &sh->vaptay[i];
      if (p->itemKind != PT_LABEL3D || !p->pt) break;
      VekPairDist* set = static_cast<VekPairDist*>(p->pt[k]);
      if (!set) continue;
      char name[VA_NAME_SIZE + 16];
      // Has to be built just as the snapshot builds it, counting from 1: the first item of dist is
      // dist[1]. Null items are skipped but still use up their number.
      snprintf(name, sizeof name, "%s[%d]", p->name, k + 1);
      const VkobjView* found = viewOf(slide, name, VkobjView::Label3D);
      if (!found) {
        set->undisplayAll();
        continue;
      }
      const VkobjView_Label3D& v = *static_cast<const VkobjView_Label3D*>(found);
      if (!v.pairDist.pairs.isNull()) {
        *set = v.pairDist;  // shares the stored vectors until either side changes
        continue;
      }
      // Only a shell set smaller than the stored one is refused. With 10 pairs stored and 12
      // present, the last two are hidden by restorePairs.
      if (v.objectCount > set->objHash.count() || v.pairCount > set->pairs.size()) {
        if (settingOn("l_warn"))
          wrou(" Warning> [3938] the slide vs. pair distances list size mismatch '%s' (%d vs. %d obj, %d vs %d "
               "pairs). Skipping.\n",
               name, v.objectCount, set->objHash.count(), v.pairCount, set->pairs.size());
        continue;
      }
      if (m & SV_GF) restorePairs(set, v, m);
    }
  }
}

void backgroundImages(const VekView& slide) {
  // Clearing comes first, so a slide without album views ends with no background image.
  clearBackgroundImage();
  for (int i = 0; i < sh->nParrays; i++) {
    S_VAPTAY* album = &sh->vaptay[i];
    if (album->itemKind != PT_IMAGE) continue;
    const VkobjView* v = viewOf(slide, album->name, VkobjView::ImageAlbum);
    if (!v) continue;
    const VkobjView_ImageAlbum& view = *static_cast<const VkobjView_ImageAlbum*>(v);
    for (int k = 0; k < view.imageAttrs.size(); k++) {
      const KivString name = k < view.imageNames.size() ? view.imageNames[k] : KivString();
      if (!name.isNull()) {
        // Looked up by name, so an image that has moved within its album is still found.
        const int index = imageFindByName(album, name);
        if (index < 0) {
          if (settingOn("l_warn"))
            wrou(" Warning> image '%s' not found in %s and cannot be set as graphics background.\n", name.c_str(),
                 album->name);
          continue;
        }
        setBackgroundImage(album, index, view.imageAttrs[k], 1);
      } else if (view.albumMode == album->size) {
        // An unnamed image is known only by its slot, which is trusted only while the album has
        // the size it had at capture: stored with 5 images and now holding 6, it is passed over.
        const int slot = k < view.slots.size() ? view.slots[k] : -1;
        if (slot != -1) setBackgroundImage(album, slot, view.imageAttrs[k], 0);
      }
    }
  }
}

void labels(const VekView& slide) {
  // A null list leaves the shell's labels untouched, whereas an empty one removes them all.
  if (slide.labels2D.isNull()) return;
  dtAllStringLabels(0x40000000);
  int n = slide.labels2D.size();
  if (n > kMaxLabels) n = kMaxLabels;
  GF_WINDOW_DATA_EXT* g = sh->ext;
  for (int l = 0; l < n; l++) {
    S_STLA* s = &g->strings[l];
    if (const S_STLA* r = slide.labels2D[l].record()) {
      stla_copy(s, r, 0);
      stla_make_fonts(s);
    }
    s->dsw[0] = 1;
    if (currentPlane() > 0 && currentPlane() < 8) s->dsw[currentPlane()] = 1;
    if (sh->graphicsActive) mkStringList(l);
  }
  // The count is set only once the slots are filled, and is at most kMaxLabels; stored labels
  // beyond that are not shown.
  g->nGraphicStrings = n;
}

}  // namespace slideview_objects

using namespace slideview_objects;

void unds_ob(S_OB_* ob, int) {
  if (!ob) return;
  if (settingOn("l_bug")) wrou("OBJECT %s DID NOT EXIST AND WILL BE UNDS\n", ob->name);
  const unsigned on = sh->ext->gfPlanesOn;
  for (int p = 0; p < 8; p++) {
    if (!(on & (1u << p))) continue;
    // Each record loses only its own kind of bits, in each plane that is on. With gfPlanesOn 0x5,
    // words 0 and 2 are treated, and an atom word 0x8005 becomes 0x8000.
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->dsw[p] &= ~kAtomBits;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      for (S_SWFT* s = ml->sites; s; s = s->next) s->dsw[p] &= ~kShownBits;
      for (S_RE* re = ml->firstRes; re; re = re->next) re->dsw[p] &= ~kResidueBits;
    }
  }
}

bool applyObjectViews(const VekView& slide, unsigned int m, S_OB_** current) {
  *current = nullptr;
  // No shell means nothing to restore, which is not a failure; the caller still gets a null
  // current object.
  if (!sh || !sh->ext) return true;
  const bool add = (m & SV_ADD) != 0;
  if (m & SV_MOL) molecularObjects(slide, m, add, current);
  // A failed colour allocation ends the pass here: molecular objects are already restored, while
  // maps, pairs, images and labels stay as they were.
  if ((m & SV_GROB) && !graphicsObjects(slide, m, add)) return false;
  if (m & SV_MAP) maps(slide, m);
  if (m & SV_PAIRS) pairSets(slide, m);
  if (m & SV_BGIMAGE) backgroundImages(slide);
  if (m & SV_LABELS) labels(slide);
  return true;
}
