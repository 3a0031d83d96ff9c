// Display state of the molecular objects: the representation setters and
// clearers over a selection slot, the residue/molecule/object summaries,
// word 0 from the shown planes, the dot-ball list and the small queries.
// Nothing here draws, except the per-atom skin-colour lists.
#include "graphics/display/dsstate.h"

#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/bem.h"  // mkmlsf
#include "engine/forcefield/surface/dotsurface_services.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/forcefield/energy/colortable.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/dsgrob.h"
#include "graphics/display/dsstate_services.h"
#include "graphics/display/labels.h"
#include "graphics/render/glsetup.h"

// Display-list number where the skin-colour lists begin; skinColourList numbers its lists from
// here and makes none while this is 0 or less.
extern int SKINCOLOR_LI_OFF;

// Residue bits read by dsRibbon and undsRibbon: with DS_BASES set they touch the bases alone,
// otherwise ribbon and bases together.
int gbmsrety = 0;

namespace dsstate {

// Capacity of the dotBalls pointer array, allocated on the first dsSurface; nDotBalls says how
// much of it is in use.
enum { kDotBalls = 10000 };

// The display plane that new marks go into. Without a window record, or with a plane outside 1 to
// DS_PLANES, it is plane 1, so the result can index a dsw array and never names the summary word
// 0.
int curPlane() {
  int p = sh->ext ? sh->ext->gfPlane : 1;
  return p >= 1 && p <= DS_PLANES ? p : 1;
}

}  // namespace dsstate

using namespace dsstate;

// ---- words and colour lists

void dsMarkWords(uint32_t* w, uint32_t bits) {
  // Word 0 is what shows now, word curPlane() is what the plane remembers. Both are set, because
  // udsegmob rebuilds word 0 from the planes and would lose a bit held in word 0 alone.
  w[0] |= bits;
  w[curPlane()] |= bits;
}

// Clears the bits in word 0 and in the planes that are switched on; planes switched off keep
// theirs and show them again later. With gfPlanesOn 6 the mask becomes 7, so words 0, 1 and 2 are
// cleared and word 3 is left as it is.
void dsClearShown(uint32_t* w, uint32_t bits) {
  unsigned on = (sh->ext ? sh->ext->gfPlanesOn : 3u) | 1u;
  for (int i = 0; i < DS_WORDS; i++)
    if (on & (1u << i)) w[i] &= ~bits;
}

// Whether the list overrides colours the nodes already have. A list holding just -1 does not: it
// leaves existing colours and lets unset ones take their default.
bool dsRecolour(const S_VAIIAY* c) { return c && c->pt && c->size > 0 && !(c->size == 1 && c->pt[0] == -1); }

// Colour at a running index, wrapping round the list: with three colours, index 4 gives the
// second. -1 means no colour given, and the callers then use their default.
int dsColourAt(const S_VAIIAY* c, int index) {
  if (!c || !c->pt || c->size <= 0) return -1;
  return c->pt[index % c->size];
}

// Colours are stored in one byte and 0 there means not set yet, so only the low eight bits
// survive: 300 is stored as 44, and 256 would read as unset.
unsigned char dsColourByte(int value) { return static_cast<unsigned char>(value & 0xFF); }

// The level at which a colour list advances for this slot. A stored level outside object to atom
// counts as atom.
int slotLevelOf(int slot) {
  int l = sh->slotLevel[slot & 31];
  return l >= LEVEL_OBJECT && l <= LEVEL_ATOM ? l : LEVEL_ATOM;
}

bool isHydrogenAtom(const S_AT* a) {
  int c = atomCode(a);
  return c >= 0 && c < 50;
}

// Class index of the residue's type, or RETY_UNKNOWN_CLASS for a null residue or one without a
// type. In this file kinds 0 and 2 are sequence residues and kind 1 is chemical.
int residueKind(const S_RE* re) { return re && re->rety ? re->rety->classIndex : RETY_UNKNOWN_CLASS; }

static void setIout(int n) { setSettingInteger("i_out", n); }

// ---- the atom setters' common walk

namespace dsstate {

// Marks bit on the slot's atoms and deals out the colours, advancing after
// every node of the slot's level that the walk meets.
int markAtoms(int slot, const S_VAIIAY* colours, uint32_t bit, unsigned char S_AT::*field,
              int (*def)(const S_AT*)) {
  // field is a pointer to the colour byte of the representation, so one walk serves wire, stick,
  // ball, CPK and dots. def supplies the colour where the list has none. The result is the number
  // of atoms marked.
  const uint32_t b = slotBit(slot);
  const int level = slotLevelOf(slot);
  const bool recolour = dsRecolour(colours);
  int index = 0, n = 0;
  // Moves to the next colour and wraps. Example at residue level with colours 3 and 5: the first
  // residue gets 3, an unselected second one still uses up 5, and the third gets 3 again.
  auto step = [&]() { index = colours && colours->size > 0 ? (index + 1) % colours->size : 0; };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->selMask & b) {
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        // Nodes outside the slot still advance the list at their level.
        const bool mlIn = (ml->selMask & b) != 0;
        for (S_RE* re = mlIn ? ml->firstRes : nullptr; re; re = re->next) {
          const bool reIn = (re->selMask & b) != 0;
          // The atom chain runs on into the next residue, so the test on a->re is what ends this
          // residue's atoms.
          for (S_AT* a = reIn ? residueAtoms(re) : nullptr; a && a->re == re; a = a->next) {
            if (a->selMask & b) {
              dsMarkWords(a->dsw, bit);
              n++;
              // An atom that already has a colour keeps it unless the list really recolours; a
              // fresh atom (0) is always given one.
              if (recolour || a->*field == 0) {
                int c = dsColourAt(colours, index);
                a->*field = dsColourByte(c < 0 ? def(a) : c);
              }
            }
            if (level == LEVEL_ATOM) step();
          }
          if (level == LEVEL_RESIDUE) step();
        }
        if (level == LEVEL_MOLECULE) step();
      }
    }
    if (level == LEVEL_OBJECT) step();
  }
  return n;
}

// Clears bit in the shown words of the slot's atoms (of the slot's objects;
// with icOnly only objects with internal coordinates).
void clearAtoms(int slot, uint32_t bit, bool icOnly) {
  // Only the shown bits go. The atoms' colour bytes stay, so displaying them again without colours
  // brings back the earlier ones.
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b) || (icOnly && ob->type != 0)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & b) dsClearShown(a->dsw, bit);
  }
}

// The command's next number, or none.
bool nextNumber(double* value) {
  // Integer constants carry their value in code and other numbers in real, hence the choice by
  // type. With no number left, value is not touched and the caller's default applies.
  S_CMWD* w = gecmnu();
  if (!w) return false;
  *value = w->type == WD_INTCONST ? static_cast<double>(w->code) : w->real;
  return true;
}

bool hasInteractionLists(const S_OB* ob) { return isInteractionLists(ob); }

// Wrappers with the signature that markAtoms expects for its def argument.
int defaultOf(const S_AT* a) { return atkr(a); }
int contrastOf(const S_AT* a) { return atkrContrast(a); }

// Guards the OpenGL calls: graphics must be active and not switched off in the window record.
bool graphicsReady() { return sh->graphicsActive && !(sh->ext && sh->ext->graphicsOff); }

}  // namespace dsstate

// Wire is the one representation here whose default comes from atkrContrast; the others default to
// atkr.
void dsWire(int nuslat, const S_VAIIAY* colours, unsigned long long) {
  markAtoms(nuslat, colours, DS_WIRE, &S_AT::wireColor, contrastOf);
}
void dsStick(int nuslat, const S_VAIIAY* colours, unsigned long long) {
  markAtoms(nuslat, colours, DS_STICK, &S_AT::stickColor, defaultOf);
}
void dsSball(int nuslat, const S_VAIIAY* colours, unsigned long long) {
  markAtoms(nuslat, colours, DS_BALL, &S_AT::ballColor, defaultOf);
}
// Besides marking, reports the number of atoms through the i_out setting.
void dsCPK(int nuslat, const S_VAIIAY* colours, unsigned long long) {
  setIout(markAtoms(nuslat, colours, DS_CPK, &S_AT::cpkColor, defaultOf));
}

void dsSurface(int nuslat, const S_VAIIAY* colours, unsigned long long options) {
  // A refresh hides the old dots first, so that their entries leave dotBalls before the new ones
  // are computed.
  if (options & DSO_REFRESH) undsSurface(nuslat);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (g && !g->dotBalls) {
    g->dotBalls = static_cast<S_AT**>(std::calloc(kDotBalls, sizeof(S_AT*)));
    if (!g->dotBalls) wrer("[4] not enough memory: %d elements of type %s in module %s", kDotBalls, "S_AT *", "vkdispla");
    g->nDotBalls = 0;
  }
  markAtoms(nuslat, colours, DS_DOTS, &S_AT::surfaceColor, defaultOf);
  // Without the list the atoms stay marked but get no dots.
  if (!g || !g->dotBalls) return;
  // The environment is the command's second selection; a caller that set
  // none (-1 would name slot 31) lets every atom hide dots.
  const int env = g->nuslat2 >= 0 ? g->nuslat2 : 0;
  // Only the same-molecule bit is passed on to the dot builders; the other display options have
  // their own meaning here.
  const unsigned long long molecule = options & DTSF_SAME_MOLECULE;
  if (fncmop(cm_smooth))
    mkdtsf_smooth(nuslat, env, molecule | DTSF_SMOOTH_PROBE);
  else
    mkdtsf(nuslat, env, cm_display, molecule, nullptr);
}

namespace dsstate {

// Drops null entries from the end so that nDotBalls ends at a live one; holes in the middle stay.
// Entries A, null, B, null, null leave a count of 3. Readers of the list must therefore skip
// nulls.
void trimDotBalls() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g || !g->dotBalls) return;
  int n = g->nDotBalls;
  while (n > 0 && !g->dotBalls[n - 1]) n--;
  g->nDotBalls = n;
}

// Leaves a hole instead of moving entries up, so indices stay valid during a walk; callers run
// trimDotBalls once at the end.
void dropDotBall(const S_AT* a) {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g || !g->dotBalls) return;
  for (int i = 0; i < g->nDotBalls; i++)
    if (g->dotBalls[i] == a) g->dotBalls[i] = nullptr;
}

}  // namespace dsstate

void undsSurface(int nuslat) {
  const uint32_t b = slotBit(nuslat);
  // The same mask of shown planes as in dsClearShown, needed here to find the planes that were not
  // cleared.
  const unsigned on = (sh->ext ? sh->ext->gfPlanesOn : 3u) | 1u;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & b)) continue;
      dsClearShown(a->dsw, DS_DOTS);
      // A plane that is switched off may still want this atom's dots. The list entry is dropped
      // only when no such plane has DS_DOTS.
      bool hidden = false;
      for (int i = 1; i < DS_WORDS; i++)
        if (!(on & (1u << i)) && (a->dsw[i] & DS_DOTS)) hidden = true;
      if (!hidden) dropDotBall(a);
    }
  }
  trimDotBalls();
}

// Removes the dots of a node and everything below it. It climbs from each listed atom through
// residue and molecule to the object, so it has to run while those links are intact and before the
// node is freed.
void rm_dball(const void* node, int level) {
  GF_WINDOW_DATA_EXT* g = sh ? sh->ext : nullptr;
  if (!g || !g->dotBalls || !node) return;
  for (int i = 0; i < g->nDotBalls; i++) {
    const S_AT* a = g->dotBalls[i];
    if (!a) continue;
    const S_RE* re = a->re;
    const S_ML* ml = re ? re->ml : nullptr;
    const S_OB* ob = ml ? ml->ob : nullptr;
    bool hit = (level == LEVEL_ATOM && a == node) || (level == LEVEL_RESIDUE && re == node) ||
               (level == LEVEL_MOLECULE && ml == node) || (level == LEVEL_OBJECT && ob == node);
    if (hit) g->dotBalls[i] = nullptr;
  }
  trimDotBalls();
}

// ---- skin

namespace dsstate {

// The atom's skin-colour list: the model-view call and its two materials,
// or (hidden) the call that moves the patch out of sight.
void skinColourList(int k, const S_AT* a, bool shown) {
  // Numbering gives each atom two list numbers, of which the even offset is used here: atom k = 3
  // has SKINCOLOR_LI_OFF + 6. k is the atom's position in the walk over all objects, so dsSkin and
  // undsSkin must count every atom, selected or not.
  if (!graphicsReady() || SKINCOLOR_LI_OFF <= 0) return;
  GLuint list = static_cast<GLuint>(SKINCOLOR_LI_OFF + 2 * k);
  if (glIsList(list)) glDeleteLists(list, 1);
  glNewList(list, GL_COMPILE);
  if (!shown) {
    glCallList(12);
  } else {
    glCallList(11);
    int diffuse = a->skinColor, specular = 1;
    // The third atom selection is the graphical one; it exists only when there are more than two,
    // otherwise -1 switches the highlight test off.
    const int graph = sh->nAtomSelections > 2 ? sh->vaslat[2].slot : -1;
    const int style = settingChoice("GRAPHICS.selectionStyle", 0);
    // Two reasons to highlight: the atom is in the graphical selection and the selection style is
    // 1 or 2, or vxConnect is on and bit 4 of its molecule's mask is set.
    const bool highlighted = (graph >= 0 && (a->selMask & slotBit(graph)) && (style == 1 || style == 2)) ||
                             (vxConnect && a->re && a->re->ml && (a->re->ml->selMask & 4u));
    if (highlighted) {
      diffuse = specular = vkfnkr("lightyellow");
    } else if (gfPreferenceIs("shineStyle", "color")) {
      specular = diffuse;
    }
    // Colour number to RGBA. A number outside the table, or an empty table, gives opaque white.
    auto rgba = [](int c, float out[4]) {
      const S_KRCD* k = nkr > 0 && c >= 0 && c < KR_SIZE ? &kr[c] : nullptr;
      out[0] = k ? k->r : 1, out[1] = k ? k->g : 1, out[2] = k ? k->b : 1, out[3] = k ? k->a : 1;
    };
    float d[4], s[4];
    rgba(diffuse, d);
    rgba(specular, s);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, d);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, s);
  }
  glEndList();
}

// The environment slot of the build: the display command's second
// selection, or the skin's own slot when there is none.
int skinEnvironment(int nuslat) {
  const int n2 = sh->ext->nuslat2;
  return n2 >= 0 && n2 < 32 ? n2 : nuslat;
}

// The current plane has no skin list: none chosen yet, or (with a window)
// its list was deleted.
bool planeSkinMissing() {
  // Skin list ids are kept per plane, so changing the current plane can require a build even if
  // the atoms count as built. Without a window only a zero id can be judged, as glIsList needs
  // one.
  const unsigned id = sh->ext->planeLists[curPlane()];
  return !id || (graphicsReady() && !glIsList(id));
}

// Temporary slots are handed out from the top downwards and must stay clear of the named
// selections, which grow from below. The caller gives a slot back by restoring tmpAtomSlot. -1
// after the message when there is no room.
int dsTmpSlot() {
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  return sh->tmpAtomSlot--;
}

// Sets the bit on the atom and on its residue, molecule and object, because the walks here skip a
// parent whose bit is missing without looking at its atoms.
void addToSlot(S_AT* a, uint32_t b) {
  a->selMask |= b;
  if (a->re) {
    a->re->selMask |= b;
    if (a->re->ml) {
      a->re->ml->selMask |= b;
      if (a->re->ml->ob) a->re->ml->ob->selMask |= b;
    }
  }
}

}  // namespace dsstate

// Shows the skin of a slot, or with a negative slot the skin atoms already shown. The costly build
// through mkmlsf runs only when needed: the molecule option changed, a refresh was asked for, an
// atom was never built, or the plane has no skin list. Otherwise only colour lists are rewritten.
// 0 only when no temporary slot was free.
int dsSkin(int nuslat, const S_VAIIAY* colours, unsigned long long options) {
  const int molecule = (options & DSO_MOLECULE) ? 1 : 0;
  bool rebuild = molecule != sh->ext->skinCut || (options & DSO_REFRESH);
  sh->ext->skinCut = molecule;
  // Saved before any slot is taken, so that restoring it at the end releases both the skin slot
  // and a possible environment slot.
  const int savedTmp = sh->tmpAtomSlot;
  bool ownSlot = false;
  if (nuslat < 0) {
    nuslat = dsTmpSlot();
    if (nuslat < 0) return 0;
    // The slot number may have been used before, so its old members are cleared before the shown
    // skin atoms are collected.
    zcslat(nuslat);
    const uint32_t b = slotBit(nuslat);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (a->dsw[0] & DS_SKIN) addToSlot(a, b);
    sh->slotLevel[nuslat] = LEVEL_ATOM;
    options |= DSO_SKIN_TMP;
    ownSlot = true;
  }
  const uint32_t b = slotBit(nuslat);
  const bool recolour = dsRecolour(colours);
  int index = 0, k = 0, shown = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
      if (a->selMask & b) {
        shown++;
        // Has to be tested before the next line sets the built bit, or a first display would never
        // trigger the build.
        if (!(a->dsw[0] & DS_SKIN_BUILT)) rebuild = true;
        dsMarkWords(a->dsw, DS_SKIN_BUILT | DS_SKIN);
        // Here the list advances per coloured atom, not per node as in markAtoms. With null
        // colours the stored colour is left alone.
        if (colours && (recolour || a->skinColor == 0)) {
          int c = dsColourAt(colours, index);
          a->skinColor = dsColourByte(c < 0 ? atkr(a) : c);
          index = (index + 1) % colours->size;
        }
        skinColourList(k, a, true);
      } else if (!molecule) {
        // Without the molecule option the new skin replaces the old: atoms outside the slot lose
        // DS_SKIN but keep DS_SKIN_BUILT, so being outside does not by itself force a later build.
        dsClearShown(a->dsw, DS_SKIN);
      } else if (a->dsw[0] & DS_SKIN) {
        // With the molecule option the atoms shown before join the slot, so one build covers the
        // old and the new selection.
        addToSlot(a, b);
        shown++;
        if (!(a->dsw[0] & DS_SKIN_BUILT)) rebuild = true;
      }
    }
  }
  if ((options & DSO_MOLECULE) && (options & DSO_NO_HYDROGENS)) {
    int n2 = sh->ext->nuslat2;
    // The environment must contain the whole skin selection. If there is none, or some skin atom
    // lies outside it, a temporary slot takes its place; without a free slot the old one is kept.
    if (ownSlot || n2 < 0 || inconsistentNuslat12(nuslat, n2)) {
      n2 = dsTmpSlot();
      if (n2 >= 0) {
        a_copy(n2, 0);
        unsl_h(n2, settingChoice("GRAPHICS.hydrogenDisplay", 0));
        sh->ext->nuslat2 = n2;
      }
    }
  }
  // The built bits outlive a deleted skin (undisplay, a failed build): a
  // plane without its list is built again too.
  if (!rebuild && shown) rebuild = planeSkinMissing();
  // A failed build has written its message and undisplayed the skin.
  if (rebuild) mkmlsf(nuslat, skinEnvironment(nuslat), 11, options);
  if (ownSlot) sh->tmpAtomSlot = savedTmp;
  return 1;
}

// Hides the slot's skin by replacing the atoms' colour lists. Flag 0x100 allows dtSkin as well,
// but only if no built atom lies outside the slot, since the others still need the skin.
void undsSkin(int nuslat, int flags) {
  const uint32_t b = slotBit(nuslat);
  int k = 0, outside = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next, k++) {
      // Atoms never built have no patch to hide; k still advances for them in the loop header.
      if (!(a->dsw[0] & DS_SKIN_BUILT)) continue;
      if ((ob->selMask & b) && (a->selMask & b)) {
        skinColourList(k, a, false);
        dsClearShown(a->dsw, DS_SKIN);
      } else {
        outside++;
      }
    }
  if (!outside && (flags & 0x100)) dtSkin(flags);
}

// ---- ribbons

void dsRibbon(int nuslat, const S_VAIIAY* colours, unsigned long long options) {
  const bool baseOnly = (gbmsrety & DS_BASES) != 0;  // the word base
  const uint32_t bits = baseOnly ? DS_BASES : (DS_RIBBON | DS_BASES);
  const uint32_t b = slotBit(nuslat);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & b)) continue;
        int kind = residueKind(re);
        // Ribbons and bases exist for sequence residues only; other kinds are neither marked nor
        // counted.
        if (kind != 0 && kind != 2) continue;
        dsMarkWords(re->dsw, bits);
        n++;
        if (!baseOnly && kind == 2) re->baseColor = re->ribbonColor;
      }
    }
  }
  setIout(n);
  long long q = settingInteger("GRAPHICS.quality", 5);
  // Limits the drawing work, residues times quality. At quality 5, 6000 residues give 30000 and
  // pass, 6001 give 30005 and lower the setting to 2. The setting stays lowered afterwards. The
  // product is taken in long long so that it cannot overflow an int.
  if (static_cast<long long>(n) * q > 30000) {
    setSettingInteger("GRAPHICS.quality", 2);
    if (settingOn("l_warn")) wrwarn(" Warning> large object. reducing GRAPHICS.quality to %d\n", 2);
  }
  krRibbon(nuslat, colours, options | 4);
}

// Mirrors the choice of bits in dsRibbon, so undisplaying bases leaves the ribbon itself on
// screen.
void undsRibbon(int nuslat) {
  const bool baseOnly = (gbmsrety & DS_BASES) != 0;  // the word base
  const uint32_t bits = baseOnly ? DS_BASES : (DS_RIBBON | DS_BASES);
  const uint32_t b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->selMask & b) dsClearShown(re->dsw, bits);
    }
  }
}

// ---- sites

namespace dsstate {

// True for a molecule without residues or whose first two residues are both no sequence residues.
// Testing the second as well keeps a chain that starts with some other group from being taken for
// a chemical.
bool isChemicalMolecule(const S_ML* ml) {
  const S_RE* first = ml->firstRes;
  if (!first) return true;
  auto seqKind = [](const S_RE* re) {
    int k = residueKind(re);
    return k == 0 || k == 2;
  };
  return !seqKind(first) && (!first->next || !seqKind(first->next));
}

// The molecule's sequence residues numbered from 1 (0 also the first).
S_RE* sequenceResidue(const S_ML* ml, int number) {
  // Only residues of kind 0 and 2 are counted, so other groups in between do not shift the
  // numbers. A number beyond the sequence gives null.
  int i = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next) {
    int k = residueKind(re);
    if (k != 0 && k != 2) continue;
    if (++i == number || (number == 0 && i == 1)) return re;
  }
  return nullptr;
}

int sequenceLength(const S_ML* ml) {
  int n = 0;
  for (S_RE* re = ml->firstRes; re; re = re->next)
    if (residueKind(re) == 0 || residueKind(re) == 2) n++;
  return n;
}

// Whether a range site record passes the range and selection tests, and
// whether it is then shown.
bool sitePasses(const S_ML* ml, const S_SWFT* s, int n, uint32_t b, bool* shown) {
  *shown = false;
  // The record needs some flag besides the two open-end ones, and both ends within 0 to n. With n
  // = 120 a site from 118 to 121 is refused.
  if (!(s->flags & ~(SITE_OPEN_START | SITE_OPEN_END)) || s->from < 0 || s->to < 0 || s->from > n || s->to > n) return false;
  S_RE* first = sequenceResidue(ml, s->from);
  if (!first || !(first->selMask & b)) return false;
  // A record with up to two points needs only its first residue selected, one with three also the
  // residue at pos3, and one with four both pos3 and pos4. A record can thus pass and still not be
  // shown.
  int kind = sitePoints(s);
  S_RE* third = sequenceResidue(ml, s->pos3);
  S_RE* fourth = sequenceResidue(ml, s->pos4);
  *shown = kind <= 2 || (third && (third->selMask & b) && (kind == 3 || (fourth && (fourth->selMask & b))));
  return true;
}

unsigned char siteColour(const S_VAIIAY* colours, int index) {
  int c = dsColourAt(colours, index);
  if (c < 0) c = sh->ext->labelFonts[GF_RESIDUE_FONT].color;
  return dsColourByte(c);
}

}  // namespace dsstate

// Marks site records and the residues they start at. Chemical molecules have no sequence
// positions, so all their records are shown and the mark goes on the first residue; in the others
// sitePasses decides per record.
void dsSite(int nuslat, const S_VAIIAY* colours) {
  const uint32_t b = slotBit(nuslat);
  const int level = slotLevelOf(nuslat);
  int index = 0;
  auto step = [&]() { index = colours && colours->size > 0 ? (index + 1) % colours->size : 0; };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b) || !ml->sites) continue;
      if (isChemicalMolecule(ml)) {
        if (ml->firstRes) dsMarkWords(ml->firstRes->dsw, DS_SITE);
        for (S_SWFT* s = ml->sites; s; s = s->next) {
          dsMarkWords(s->dsw, DS_SITE);
          if (s->color == 0) s->color = siteColour(colours, index);
          s->labelOffset[0] = SITE_OFFSET_ANEW;  // placed by the next site list
        }
        step();
        continue;
      }
      const int n = sequenceLength(ml);
      // True at the start of a group of records. Continuation records with the same key belong to
      // the group before them and do not mark their start residue again.
      bool firstFlag = true;
      for (S_SWFT* s = ml->sites; s; s = s->next) {
        bool shown;
        if (!sitePasses(ml, s, n, b, &shown)) continue;
        // sequenceResidue cannot be null here: sitePasses has already found the same residue and
        // returned false otherwise.
        if (firstFlag) dsMarkWords(sequenceResidue(ml, s->from)->dsw, DS_SITE);
        if (!shown) continue;
        dsMarkWords(s->dsw, DS_SITE);
        if (s->color == 0) s->color = siteColour(colours, index);
        if (level == LEVEL_RESIDUE) step();
        firstFlag = !((s->flags & SITE_CONTINUED) && s->next && std::strcmp(s->next->key, s->key) == 0);
      }
      if (level == LEVEL_MOLECULE) step();
    }
    if (level == LEVEL_OBJECT) step();
  }
}

// Applies the same tests as dsSite, so records whose residues are outside the slot stay shown.
void undsSite(int nuslat) {
  const uint32_t b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b) || !ml->sites) continue;
      if (isChemicalMolecule(ml)) {
        for (S_SWFT* s = ml->sites; s; s = s->next) dsClearShown(s->dsw, DS_SITE);
        if (ml->firstRes) dsClearShown(ml->firstRes->dsw, DS_SITE);
        continue;
      }
      // Skips molecules with nothing shown before their sequence is counted and searched.
      bool any = false;
      for (S_SWFT* s = ml->sites; s; s = s->next) any = any || (s->dsw[0] & DS_SITE);
      if (!any) continue;
      const int n = sequenceLength(ml);
      for (S_SWFT* s = ml->sites; s; s = s->next) {
        bool shown;
        if (!(s->dsw[0] & DS_SITE) || !sitePasses(ml, s, n, b, &shown)) continue;
        dsClearShown(s->dsw, DS_SITE);
        dsClearShown(sequenceResidue(ml, s->from)->dsw, DS_SITE);
      }
    }
  }
}

// ---- interaction displays

void dsTether(int nuslat, const S_VAIIAY*, unsigned long long) {
  double v = 0;
  // Stored squared, ready for comparison with squared distances: 3 becomes 9. Without a number the
  // cut is 0.
  sh->ext->gfTetherCut2 = nextNumber(&v) ? v * v : 0;
  const uint32_t b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if ((a->selMask & b) && a->vk && a->vk->tetherTo) dsMarkWords(a->dsw, DS_TETHER);
}

// The limit is 2.5 unless the command gives a number, and is held to at most 4: 5.5 is warned
// about and stored as 4.
void dsHbond(int nuslat, const S_VAIIAY*, unsigned long long) {
  double v = 2.5;
  if (!nextNumber(&v)) v = 2.5;
  if (v > 4) {
    if (settingOn("l_warn")) wrwarn(" Warning> [442] hbond limit %.1f too large. Reset to 4.\n", v);
    v = 4;
  }
  sh->ext->gfHbondCut = v;
  const uint32_t b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & b) dsMarkWords(a->dsw, DS_HBOND);
}

void dsClash(int nuslat, const S_VAIIAY*, unsigned long long) {
  double v = 0;
  sh->ext->gfClashCut = nextNumber(&v) ? v : settingReal("clashThreshold", 0.82);
  if (settingOn("l_bug")) wrou("tkhl = %.2f\n", sh->ext->gfClashCut);
  const uint32_t b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    // Clashes are taken from the interaction lists of an object; one without them is skipped with
    // a hint and the other objects go on.
    if (!hasInteractionLists(ob)) {
      if (ob->type == 0)
        wrwarn(" Warning> [443] skipped for a_%s. : use: show energy \"vw,hb\"\n", ob->name);
      else
        wrwarn(" Warning> [444] skipped for a_%s. : use 'convert' and 'show energy \"vw,hb\"'\n", ob->name);
      continue;
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & b) dsMarkWords(a->dsw, DS_CLASH);
  }
}

// Marks only atoms that carry a restraint (vk->cn), in objects of type 0 that have interaction
// lists. The cut is 0.1 when the command gives none.
void dsDrestraint(int nuslat, const S_VAIIAY*, unsigned long long) {
  double v = 0;
  sh->ext->gfDrestCut = nextNumber(&v) ? v : 0.1;
  const uint32_t b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b) || ob->type != 0) continue;
    if (!hasInteractionLists(ob)) {
      wrwarn(" Warning> [443] skipped for a_%s. : first use: show energy \"cn\"\n", ob->name);
      continue;
    }
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if ((a->selMask & b) && a->vk && a->vk->cn) dsMarkWords(a->dsw, DS_DRESTRAINT);
  }
}

void dsGradient(int nuslat, const S_VAIIAY*, unsigned long long) {
  double v = 0;
  // The cut is kept squared like the tether cut, 0 when no number is given.
  sh->ext->gfGradCut2 = nextNumber(&v) ? v * v : 0;
  const uint32_t b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & b) dsMarkWords(a->dsw, DS_GRADIENT);
  }
}

void undsWire(int nuslat) { clearAtoms(nuslat, DS_WIRE, false); }
void undsStick(int nuslat) { clearAtoms(nuslat, DS_STICK, false); }
void undsSball(int nuslat) { clearAtoms(nuslat, DS_BALL, false); }
void undsCPK(int nuslat) { clearAtoms(nuslat, DS_CPK, false); }
void undsTether(int nuslat) { clearAtoms(nuslat, DS_TETHER, false); }
void undsHbond(int nuslat) { clearAtoms(nuslat, DS_HBOND, false); }
void undsClash(int nuslat) { clearAtoms(nuslat, DS_CLASH, false); }
// Restraints and gradients are marked only in objects of type 0, so clearing is limited to those
// as well.
void undsDrestraint(int nuslat) { clearAtoms(nuslat, DS_DRESTRAINT, true); }
void undsGradient(int nuslat) { clearAtoms(nuslat, DS_GRADIENT, true); }

// ---- the drivers

void gfDisplay(int nuslat, int msty, int msrety, const S_VAIIAY* colours, unsigned long long options) {
  int mask = msty, rmask = msrety;
  if (msty & DS_WIRE) dsWire(nuslat, colours, options);
  if (msty & DS_CPK) dsCPK(nuslat, colours, options);
  // The atom option brings balls and sticks whatever msty says, and further down the ribbon too.
  if (options & DSO_ATOM) {
    dsSball(nuslat, colours, options);
    dsStick(nuslat, colours, options);
  } else {
    if (msty & DS_BALL) dsSball(nuslat, colours, options);
    if (msty & DS_STICK) dsStick(nuslat, colours, options);
  }
  if (msty & DS_LABEL) dsAtomLabel(nuslat, colours, options);
  if (msty & DS_VAR_LABELS) {
    dsVariableLabel(nuslat, colours, options);
    mask |= DS_LABEL;
  }
  if (msty & DS_DOTS) dsSurface(nuslat, colours, options);
  if (msty & DS_SKIN) dsSkin(nuslat, colours, options);
  if (msty & DS_TETHER) dsTether(nuslat, colours, options);
  if (msty & DS_HBOND) dsHbond(nuslat, colours, options);
  if (msty & DS_CLASH) dsClash(nuslat, colours, options);
  if (msty & DS_DRESTRAINT) dsDrestraint(nuslat, colours, options);
  if (msty & DS_GRADIENT) dsGradient(nuslat, colours, options);
  if (msrety & DS_RES_LABEL) {
    dsResidueLabel(nuslat, colours, options);
    rmask |= DS_LABEL;
  }
  if ((options & DSO_ATOM) || (msrety & DS_RIBBON)) dsRibbon(nuslat, colours, options);
  if (msrety & DS_SITE) dsSite(nuslat, colours);
  // Must precede compileLists: the setters change atoms, residues and sites, and the molecule and
  // object words are out of date until this call.
  gf_ascend(1, nullptr);
  if (!(options & DSO_MUTE) && sh->graphicsActive) compileLists(mask | rmask, 0);
}

// Counterpart of gfDisplay: clears the bits, then summarises and recompiles. varSlot says which
// variables lose their labels.
void undisplay(int nuslat, int varSlot, int msty, int msrety) {
  if (settingOn("l_bug")) wrou(" msty=%d  msrety=%d  nuslat=%d\n", msty, msrety, nuslat);
  int mask = msty, rmask = msrety;
  if (msty & DS_WIRE) undsWire(nuslat);
  if (msty & DS_CPK) undsCPK(nuslat);
  if (msty & DS_BALL) undsSball(nuslat);
  if (msty & DS_STICK) undsStick(nuslat);
  if (msty & DS_LABEL) undsAtomLabel(nuslat);
  if (msty & DS_VAR_LABELS) {
    undsVariableLabel(nuslat, varSlot);
    mask |= DS_LABEL;
  }
  if (msty & DS_DOTS) undsSurface(nuslat);
  // 0x100 lets undsSkin delete the skin once no built atom is left outside the slot.
  if (msty & DS_SKIN) undsSkin(nuslat, 0x100);
  if (msty & DS_TETHER) undsTether(nuslat);
  if (msty & DS_HBOND) undsHbond(nuslat);
  if (msty & DS_CLASH) undsClash(nuslat);
  if (msty & DS_DRESTRAINT) undsDrestraint(nuslat);
  if (msty & DS_GRADIENT) undsGradient(nuslat);
  if (msrety & DS_RES_LABEL) {
    undsResidueLabel(nuslat);
    rmask |= DS_LABEL;
  }
  if (msrety & DS_RIBBON) undsRibbon(nuslat);
  if (msrety & DS_SITE) undsSite(nuslat);
  gf_ascend(1, nullptr);
  if (sh->graphicsActive) compileLists((mask | rmask) & static_cast<int>(DS_ALL | DS_LABEL), 0);
}

// ---- summaries

namespace dsstate {

// Folds colours into one: the first is taken, an equal one changes nothing, a different one gives
// 0 for good. 5, 5 gives 5; 5, 7, 7 gives 0.
struct Common {
  int value = -1;  // -1 undecided
  void merge(int c) {
    if (value < 0)
      value = c;
    else if (value != c)
      value = 0;
  }
};

}  // namespace dsstate

// Rebuilds the display words from the bottom up: atoms into residues, residues into molecules,
// molecules into the object, for every plane. mask picks objects by selection bits; a non-null
// object limits the work to that one. Molecules also get their common colour.
void gf_ascend(unsigned mask, S_OB* object) {
  for (S_OB* ob = object ? object : sh->firstObject; ob; ob = object ? nullptr : ob->next) {
    if (!(ob->selMask & mask)) continue;
    std::memset(ob->dsw, 0, sizeof ob->dsw);
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      std::memset(ml->dsw, 0, sizeof ml->dsw);
      Common common;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        for (int i = 0; i < DS_WORDS; i++) {
          // A residue keeps just the bits of its own, such as the ribbon; those summed from atoms
          // are dropped first, otherwise a representation cleared on the atoms would linger here.
          re->dsw[i] &= DS_RES_OWN;
          ml->dsw[i] |= re->dsw[i];
        }
        if (re->dsw[0] & DS_RIBBON) common.merge(re->ribbonColor);
        const bool chemical = residueKind(re) == 1;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          for (int i = 0; i < DS_WORDS; i++) re->dsw[i] |= a->dsw[i];
          // In chemical residues, carbon balls count towards the common colour only if their
          // colour differs from the atom's default.
          if (chemical && a->name[0] == 'c' && (a->dsw[0] & DS_BALL) && a->ballColor != atkr(a))
            common.merge(a->ballColor);
        }
        for (int i = 0; i < DS_WORDS; i++) ml->dsw[i] |= re->dsw[i];
      }
      // No colour at all and several different ones both end as 0.
      ml->commonColor = static_cast<unsigned char>(common.value < 0 ? 0 : common.value);
      for (int i = 0; i < DS_WORDS; i++) ob->dsw[i] |= ml->dsw[i];
    }
  }
}

// Recomputes word 0 of atoms, residues and sites after planes were switched on or off. With
// gfPlanesOn 6 it becomes word 1 | word 2. Molecule and object words are not touched; gf_ascend
// derives those.
void udsegmob(S_OB* ob) {
  if (!ob) return;
  const unsigned on = sh->ext->gfPlanesOn;
  auto recompute = [on](uint32_t* w) {
    uint32_t v = 0;
    for (int i = 1; i < DS_WORDS; i++)
      if (on & (1u << i)) v |= w[i];
    w[0] = v;
  };
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) recompute(a->dsw);
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    for (S_RE* re = ml->firstRes; re; re = re->next) recompute(re->dsw);
    for (S_SWFT* s = ml->sites; s; s = s->next) recompute(s->dsw);
  }
}

// Takes the atoms of a slot out of the graphical selection, with its bit on their parents; does
// nothing while that selection does not exist.
void undsMark(int nuslat) {
  if (sh->nAtomSelections <= 2) return;
  const uint32_t g = slotBit(sh->vaslat[2].slot), b = slotBit(nuslat);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if ((a->selMask & g) && (a->selMask & b)) {
        a->selMask &= ~g;
        if (a->re) {
          a->re->selMask &= ~g;
          if (a->re->ml) {
            a->re->ml->selMask &= ~g;
            ob->selMask &= ~g;
          }
        }
      }
    }
}

// ---- queries

bool inconsistentNuslat12(int a, int b) {
  const uint32_t ba = slotBit(a), bb = slotBit(b);
  auto off = [&](uint32_t m) { return (m & ba) && !(m & bb); };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (off(ob->selMask)) return true;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (off(ml->selMask)) return true;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (off(re->selMask)) return true;
    }
    for (S_AT* at = obFirstAtom(ob); at; at = at->next)
      if (off(at->selMask)) return true;
  }
  return false;
}

// The atom named exactly c, so ca or cb do not match. Without one the residue's first atom is
// returned, which is null for an empty residue.
S_AT* findBackboneC(const S_RE* re) {
  if (!re) return nullptr;
  S_AT* first = residueAtoms(re);
  for (S_AT* a = first; a && a->re == re; a = a->next)
    if (a->name[0] == 'c' && a->name[1] == '\0') return a;
  return first;
}

bool isEmptyScreen() {
  if (screenHasOtherItems()) return false;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->dsw[0] || (a->re && a->re->dsw[0])) return false;
    // A second pass over the residues themselves, since one without atoms is not reached through
    // the atom walk.
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next)
        if (re->dsw[0]) return false;
  }
  return true;
}

bool isDsObj(const S_OB* ob) { return ob && ob->dsw[0] != 0; }
bool isDsMol(const S_ML* ml) { return ml && ml->dsw[0] != 0; }
bool isDsSelObj(const S_OB* ob) {
  if (!ob || sh->nAtomSelections <= 2) return false;
  return (ob->selMask & slotBit(sh->vaslat[2].slot)) && ob->dsw[0] != 0;
}

// ORs and ANDs the display words of the selected graphics objects: a bit in orWord is set in at
// least one, a bit in andWord in all. Words 1 and 3 give 3 and 1. With none selected the results
// are 0 and -1.
void selGrobInfo(int* orWord, int* andWord) {
  unsigned o = 0, a = ~0u;
  bool any = false;
  for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
    const S_VAGROB& g = sh->vagrob[i];
    if (!(g.flags & 0x10)) continue;  // selected by a box or lasso
    o |= g.display[0];
    a &= g.display[0];
    any = true;
  }
  *orWord = static_cast<int>(o);
  *andWord = any ? static_cast<int>(a) : -1;
}

// Base pairs in either order, including G with T or U; the letters must be upper case.
bool validPair(char a, char b) {
  auto pair = [](char x, char y) {
    return (x == 'A' && (y == 'T' || y == 'U')) || (x == 'C' && y == 'G') || (x == 'G' && (y == 'T' || y == 'U'));
  };
  return pair(a, b) || pair(b, a);
}

// ---- hydrogens that follow their heavy atoms

int selectHydrogens(int fromSlot, int toSlot, int flags) {
  const int mode = settingChoice("GRAPHICS.hydrogenDisplay", 0);
  const uint32_t from = slotBit(fromSlot);
  const bool display = (flags & 0x200) != 0;
  uint32_t to = 0;
  if (!display) {
    sh->slotLevel[toSlot & 31] = LEVEL_ATOM;
    to = slotBit(toSlot);
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next) a->selMask &= ~to;
  }
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & from)) continue;
    for (S_AT* heavy = obFirstAtom(ob); heavy; heavy = heavy->next) {
      if (!(heavy->selMask & from) || !heavy->nb) continue;
      // The neighbour array ends with a null pointer; an atom without one was skipped above.
      for (S_AT** p = heavy->nb; *p; p++) {
        S_AT* h = *p;
        if (h->name[0] != 'h') continue;
        int m = mode;
        // Mode 3 is settled per residue: all hydrogens in chemical ones, mode 1 elsewhere. Mode 0
        // takes every hydrogen, mode 1 only those not on carbon, and mode 2 none.
        if (m == 3) m = residueKind(h->re) == 1 ? 0 : 1;
        const bool chosen = m == 0 || (m == 1 && heavy->name[0] != 'c');
        if (display) {
          if (chosen) {
            // All planes are copied, so the hydrogen follows its heavy atom in the hidden ones
            // too.
            std::memcpy(h->dsw, heavy->dsw, sizeof h->dsw);
            const unsigned char c = dsColourByte(atkr(h));
            unsigned char* bytes[] = {&h->wireColor,     &h->stickColor,     &h->cpkColor,     &h->ballColor,
                                      &h->surfaceColor,  &h->skinColor,      &h->atomLabelColor, &h->varLabelColor,
                                      &h->atomBaseColor, &h->atomSiteColor};
            // Colours set earlier survive; only unset bytes get the default, since a newly shown
            // hydrogen would otherwise have colour 0.
            for (unsigned char* q : bytes)
              if (*q == 0) *q = c;
          } else {
            // Hydrogens that are not chosen are hidden in every plane, also in those switched off.
            std::memset(h->dsw, 0, sizeof h->dsw);
          }
        } else if (chosen) {
          h->selMask |= to;
        }
      }
    }
  }
  if (!display) {
    // Only atom bits were changed so far, so the residues, molecules and objects of the slot are
    // brought into line with them.
    a_propagate(LEVEL_ATOM, toSlot);
    a_ascend(toSlot);
  }
  return 1;
}
