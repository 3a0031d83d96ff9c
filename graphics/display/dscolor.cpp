// Colouring of representations: the colour command, gfColor with its
// automatic colours, the colourers of each kind (one walk that deals the
// colour list per node of the slot's level), the element colours and the
// background colour.
#include "graphics/display/dscolor.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

#include "chem/shell/chemlabels.h"  // vkColorChemical
#include "chem/shell/ligand.h"  // isLigandMol
#include "engine/forcefield/energy/bem.h"  // krGrobPotential
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/model/pairdist.h"  // gecmAdistType
#include "engine/objects/commands/pmfcolor.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/alicolors.h"
#include "engine/sequence/align/alitext.h"  // seqInAli
#include "engine/sequence/align/sitecmds.h"  // vkColorSites
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/coloroptions.h"
#include "engine/shell/vars/exprwords.h"  // takeAtomSlot
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "graphics/render/cursors.h"
#include "graphics/display/dscommand.h"
#include "graphics/display/dsgrob.h"
#include "graphics/display/dsmap.h"
#include "graphics/display/dsstate.h"
#include "graphics/display/dsstate_services.h"
#include "graphics/display/labels.h"
#include "graphics/render/occlusion.h"
#include "graphics/display/paircmd.h"
#include "graphics/render/glsetup.h"
#include "chem/shell/autoobjects.h"  // updateAutoObjects
#include "tables/shell/pitem.h"

namespace dscolor {

const char kColorSyntax[] =
    "Syntax: \n  color all|{wire|xstick|cpk|surface|skin|[residue|atom|variable|string] label|ribbon [base]|grob|<g>} "
    "<color> <as_> [full]\ncolor <as|rs|ms> {molecule|object | R_values [window=<R2_fromTo>] \n  color "
    "background|volume <color>  # volume for the depthcuing fog color\n  color chemical <X_chemicals> "
    "{<P_predictiveModel> | pharmacophore }\n  color site <ms1_> index=<i_site|I_sites> <color_spec>\n  color "
    "distance|hbond|angle|torsion <P_distParray> <color>\n  color <g> accessibility <r_depth> ([0:1]) # occlusion "
    "coloring\n  color <g> [add|pseudo] <color> <as_> GROB.atomColorRadius= <r>\n  color <g> map "
    "<map_definingColors> [<I_colorTransferFunction> ] [ <R2_fromTo> ]\n  color <g>|grob potential [ fast ] [ "
    "reverse | simple ] [<ms_sourceAtoms>] # electrostatic coloring\n  color <map_Name> [ "
    "<I_colorTransferFunction> ] [ <R2_fromTo> ] [ auto ]\n  ";

const unsigned long long kLevelWords = DSO_OBJECT | DSO_MOLECULE | DSO_RESIDUE | DSO_ATOM;
const unsigned long long kAutoLevels = kLevelWords | DSO_SSTRUCTURE | (1ULL << 40);

// Walk state of a colourer: the index into the list and the stepping rule.
struct Dealer {
  const S_VAIIAY* colours;
  unsigned long long options;
  int level;
  bool explicitLevel;
  int b = 0;
  int value() const { return dsColourAt(colours, b); }
  void step() {
    if (colours && colours->size > 0) b = (b + 1) % colours->size;
  }
  bool atAtom(bool in) const { return (level == LEVEL_ATOM && !explicitLevel && in) || (options & DSO_ATOM); }
  bool atResidue(bool in) const {
    return (options & DSO_RESIDUE) || (level == LEVEL_RESIDUE && !explicitLevel && in);
  }
  bool atMolecule(bool in) const {
    return (options & DSO_MOLECULE) || (level == LEVEL_MOLECULE && !explicitLevel && in);
  }
  bool atObject(bool in) const { return (options & DSO_OBJECT) || (level == LEVEL_OBJECT && !explicitLevel && in); }
};

Dealer dealer(int slot, const S_VAIIAY* colours, unsigned long long options) {
  return Dealer{colours, options, slotLevelOf(slot), (options & kLevelWords) != 0};
}

// The walk of the atom colourers: atoms in the slot that show bit (or all
// with refresh) take the list's value, or the default for a negative one.
void colourAtoms(int slot, const S_VAIIAY* colours, unsigned long long options, uint32_t bit,
                 unsigned char S_AT::*field, int (*def)(const S_AT*), bool (*accept)(const S_AT*)) {
  Dealer d = dealer(slot, colours, options);
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    const bool obIn = (ob->selMask & b) != 0;
    for (S_ML* ml = obIn ? ob->firstMol : nullptr; ml; ml = ml->next) {
      const bool mlIn = (ml->selMask & b) != 0;
      for (S_RE* re = mlIn ? ml->firstRes : nullptr; re; re = re->next) {
        const bool reIn = (re->selMask & b) != 0;
        for (S_AT* a = reIn ? residueAtoms(re) : nullptr; a && a->re == re; a = a->next) {
          const bool in = (a->selMask & b) != 0;
          if (in && ((options & DSO_REFRESH) || (a->dsw[0] & bit)) && (!accept || accept(a))) {
            int v = d.value();
            a->*field = dsColourByte(v < 0 ? def(a) : v);
          }
          if (d.atAtom(in)) d.step();
        }
        if (d.atResidue(reIn)) d.step();
      }
      if (obIn && d.atMolecule(mlIn)) d.step();
    }
    if (d.atObject(obIn)) d.step();
  }
}

void compile(int mask) {
  if (sh->graphicsActive) compileLists(mask, 0);
}

int elementColour(const S_AT* a) { return atkr(a); }
int wireDefault(const S_AT* a) { return atkrContrast(a); }
int paletteWhite(const S_AT*) { return 1; }
bool skinAtom(const S_AT* a) {
  int k = residueKind(a->re);
  return (a->dsw[0] & DS_SKIN_BUILT) && (k == 0 || k == 2);
}

double rgbSum(int index) {
  if (nkr <= 0 || index < 0 || index >= KR_SIZE) return 0;
  return kr[index].r + kr[index].g + kr[index].b;
}

// The palette index of a named colour, fallback when the palette lacks it.
int named(const char* name, int fallback) {
  int k = nkr > 0 ? vkfnkr(name) : -1;
  return k >= 0 ? k : fallback;
}

}  // namespace dscolor

using namespace dscolor;

// ---- element colours

int atkr(const S_AT* a) {
  if (!a) return 10;
  const unsigned char c1 = static_cast<unsigned char>(a->name[0]);
  const unsigned char c2 = static_cast<unsigned char>(a->name[1]);
  if (c1 == 'c' && residueKind(a->re) == 1) {
    const S_ML* ml = a->re ? a->re->ml : nullptr;
    return atkrli[atkrIndex(ml && isLigandMol(ml) ? "Lc" : "Ch")];
  }
  int entry = 0;
  if (std::islower(c1))
    entry = c1 - 'a';
  else if (std::isupper(c1) && std::isalpha(c2))
    entry = (c1 - 'A') + 26 * (std::tolower(c2) - 'a');
  if (entry < 0 || entry >= KR_ATOMS) entry = 0;
  int v = atkrli[entry];
  return v == -1 ? 10 : v;
}

int atkrContrast(const S_AT* a) {
  int c = atkr(a);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g || nkr <= 0) return c;
  const int bg = g->backgroundIndex;
  const double s = rgbSum(bg);
  if (c == g->whiteIndex && s >= 1.5) return g->blackIndex;
  if (c == g->blackIndex && s < 1.5) return g->whiteIndex;
  if (c == bg && bg >= 0 && bg < KR_SIZE) {
    const double rgb[3] = {1 - kr[bg].r, 1 - 0.9 * kr[bg].g, 1 - kr[bg].b};
    c = vkfnkr3(rgb);
    if (c == g->whiteIndex && s >= 1.5) c = g->blackIndex;
  }
  return c;
}

int vkSetBackgroundColor(int index) {
  if (index < 0) return wrer("[1180] vkSetBackgroundColor(<0) not active");
  GF_WINDOW_DATA_EXT* g = sh ? sh->ext : nullptr;
  if (!g) return 1;
  g->backgroundIndex = index & 0xFF;
  if (sh->graphicsActive && g->windowExists) {
    float rgba[4];
    gfBackgroundColor(rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    glFogfv(GL_FOG_COLOR, rgba);
    vkRecolorCursors();
  }
  return 1;
}

// ---- colourers

void krWire(int s, const S_VAIIAY* c, unsigned long long o) {
  colourAtoms(s, c, o, DS_WIRE, &S_AT::wireColor, wireDefault, nullptr);
  compile(DS_WIRE);
}
void krStick(int s, const S_VAIIAY* c, unsigned long long o) {
  colourAtoms(s, c, o, DS_STICK, &S_AT::stickColor, elementColour, nullptr);
  compile(DS_STICK);
}
void krSball(int s, const S_VAIIAY* c, unsigned long long o) {
  colourAtoms(s, c, o, DS_BALL, &S_AT::ballColor, elementColour, nullptr);
  compile(DS_BALL);
}
void krCPK(int s, const S_VAIIAY* c, unsigned long long o) {
  colourAtoms(s, c, o, DS_CPK, &S_AT::cpkColor, elementColour, nullptr);
}
void krSurface(int s, const S_VAIIAY* c, unsigned long long o) {
  colourAtoms(s, c, o, DS_DOTS, &S_AT::surfaceColor, elementColour, nullptr);
}
void krSkin(int s, const S_VAIIAY* c, unsigned long long o) {
  colourAtoms(s, c, o | DSO_REFRESH, DS_SKIN_BUILT, &S_AT::skinColor, (o & 0x20) ? elementColour : paletteWhite,
              skinAtom);
}
// Atoms carry no hydrogen-bond colour byte: the bonds take their colours
// from the hydrogen-bond drawer; only the list is rebuilt.
void krHbond(int, const S_VAIIAY*, unsigned long long) { compile(DS_HBOND); }

namespace dscolor {

// The style colour of one residue for "type".
int typeColour(const S_RE* re) {
  const GF_WINDOW_DATA_EXT* g = sh->ext;
  if (residueKind(re) == 2) {
    switch (re->rety ? re->rety->code : 0) {
      case 'C': return named("cyan", 5);
      case 'G': return named("blue", 5);
      case 'A': return named("red", 5);
      default: return named("gold", 5);
    }
  }
  switch (re->ss) {
    case 'B': case 'E': case 'L': case 'P': return g->ribbonColor[3];
    case 'G': return g->ribbonColor[2];
    case 'H': case 'Y': return g->ribbonColor[0];
    case 'I': return g->ribbonColor[1];
    default: return g->ribbonColor[4];
  }
}

// The alignment colours of a molecule's residues (aliColor, 0 where its
// linked alignment's row does not reach), from the row of its sequence.
// A link to an alignment that does not hold the sequence is dropped.
bool alignmentColours(const S_OB* ob, S_ML* ml) {
  if (!load_ali_colors(0)) return false;
  const int row = ml->seq ? seqInAli(nullptr, ml->seq, ml->ali) : -1;
  if (row < 0) {
    wrou("assertion failed for linked aligment of a_%s.%s\n", ob->name, ml->name);
    ml->ali = nullptr;
    return false;
  }
  if (settingOn("l_bug")) wrou("pattern_row=%d\n", -1);
  for (S_RE* re = ml->firstRes; re; re = re->next) re->aliColor = 0;
  alkr(ml->ali, row, ml, ~0u, nullptr, 0, -1);
  return true;
}

}  // namespace dscolor

void krRibbon(int slot, const S_VAIIAY* colours, unsigned long long options) {
  const bool explicitColours = dsRecolour(colours);
  const bool base = (gbmsrety & DS_BASES) != 0;
  // Bases are coloured where they are shown, ribbons where theirs are.
  const uint32_t shownBit = base ? DS_BASES : DS_RIBBON;
  const int style = settingChoice("ribbonColorStyle", 1);
  const bool all = slot < 0;
  const uint32_t b = all ? 0 : slotBit(slot);
  Dealer d = dealer(all ? 0 : slot, colours, options);
  auto inSlot = [&](uint32_t mask) { return all || (mask & b); };
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    const bool obIn = inSlot(ob->selMask);
    for (S_ML* ml = obIn ? ob->firstMol : nullptr; ml; ml = ml->next) {
      const bool mlIn = inSlot(ml->selMask) && ml->firstRes && (!all || ml->ali);
      const bool byAlignment = mlIn && style == 2 && ml->ali && alignmentColours(ob, ml);
      if (mlIn) {
        auto takes = [&](const S_RE* re) {
          int k = residueKind(re);
          return inSlot(re->selMask) && (k == 0 || k == 2) &&
                 ((re->dsw[0] & shownBit) || (options & DSO_REFRESH));
        };
        int count = 0;
        for (S_RE* re = ml->firstRes; re; re = re->next)
          if (takes(re)) count++;
        int u = 0;
        for (S_RE* re = ml->firstRes; re; re = re->next) {
          const bool in = inSlot(re->selMask);
          if (takes(re)) {
            unsigned char& field = base ? re->baseColor : re->ribbonColor;
            const int v = d.value();
            if (explicitColours && v >= 0) {
              field = dsColourByte(v);
            } else if (options & 0x2) {
              // keeps its colour
            } else if (explicitColours || (options & 0x20) || field == 0) {
              int c;
              if (style == 0)
                c = typeColour(re);
              else if (byAlignment && re->aliColor > 0)
                c = re->aliColor;
              else
                c = nkr + (nRainbow > 0 && count > 0 ? u * nRainbow / count : 0);
              field = dsColourByte(c);
            } else if (byAlignment && re->aliColor > 0) {
              field = dsColourByte(re->aliColor);
            }
            u++;
            if (!base && residueKind(re) == 2 && re->baseColor == 0) re->baseColor = re->ribbonColor;
          }
          if (d.atResidue(in)) d.step();
        }
      }
      if (d.atMolecule(mlIn)) d.step();
    }
    if (d.atObject(obIn)) d.step();
  }
  if (options & 0x4000000) compile(DS_RIBBON);
}

void krSite(int slot, const S_VAIIAY* colours, unsigned long long options) {
  Dealer d = dealer(slot, colours, options);
  const uint32_t b = slotBit(slot);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    const bool obIn = (ob->selMask & b) != 0;
    for (S_ML* ml = obIn ? ob->firstMol : nullptr; ml; ml = ml->next) {
      const bool mlIn = (ml->selMask & b) != 0;
      for (S_SWFT* s = mlIn ? ml->sites : nullptr; s; s = s->next) {
        if (!(options & DSO_REFRESH) && !(s->dsw[0] & DS_SITE)) continue;
        int v = d.value();
        s->color = dsColourByte(v < 0 ? sh->ext->labelFonts[GF_RESIDUE_FONT].color : v);
        if (d.atResidue(true)) d.step();
      }
      if (d.atMolecule(mlIn)) d.step();
    }
    if (d.atObject(obIn)) d.step();
  }
  compile(DS_SITE);
}

// ---- gfColor

void gfColor(int slot, int atomMask, int residueMask, const S_VAIIAY* colours, unsigned long long options) {
  const int savedLevel = sh->slotLevel[slot & 31];
  const S_VAIIAY* list = colours;
  if ((options & kAutoLevels) && !dsRecolour(colours)) {
    int level = savedLevel;
    if (options & DSO_OBJECT) level = LEVEL_OBJECT;
    else if (options & DSO_MOLECULE) level = LEVEL_MOLECULE;
    else if (options & (DSO_RESIDUE | DSO_SSTRUCTURE)) level = LEVEL_RESIDUE;
    else if (options & DSO_ATOM) level = LEVEL_ATOM;
    sh->slotLevel[slot & 31] = level;
    const int e = n_slat(level, slot);
    if (e > 0 && nkr > 0) {
      if (S_VAIIAY* a = mkbfiiay(e)) {
        const int bg = sh->ext->backgroundIndex;
        for (int i = 0; i < e; i++) {
          int c = (i + 5) % nkr;
          a->pt[i] = c == bg ? c + 1 : c;
        }
        list = a;
      }
    }
  }
  if (atomMask & DS_WIRE) krWire(slot, list, options);
  if (atomMask & DS_HBOND) krHbond(slot, list, options);
  if (atomMask & DS_CPK) krCPK(slot, list, options);
  if (atomMask & DS_BALL) krSball(slot, list, options);
  if (atomMask & DS_STICK) krStick(slot, list, options);
  if (atomMask & DS_LABEL) krAtomLabel(slot, list, options);
  if (atomMask & DS_VAR_LABELS) krVariableLabel(slot, list, options);
  if (atomMask & DS_DOTS) krSurface(slot, list, options);
  if (atomMask & DS_SKIN) krSkin(slot, list, options | 0x20);
  if (residueMask & DS_RES_LABEL) krResidueLabel(slot, list, options);
  if (residueMask & DS_RIBBON) krRibbon(slot, list, options | 0x4000020);
  if (residueMask & DS_SITE) krSite(slot, list, options);
  sh->slotLevel[slot & 31] = savedLevel;
}

// ---- the colour command

namespace dscolor {

const char* colorLineText() { return sh->workLine ? sh->workLine : ""; }

int firstColour(const S_VAIIAY* c) { return c && c->size > 0 ? c->pt[0] : -1; }

const char kGrobSyntax[] =
    "Syntax:\n    color <g>|grob <color>|unique\n    color <g> accessibility <r_depth> ([0:1]) # occlusion "
    "coloring\n    color <g> [add|pseudo] <color> <as_sourceAtoms> [ GROB.atomColorRadius= <r> ]\n    color <g> map "
    "<map_definingColors> [<I_colorTransferFunction> ] [ <R2_fromTo> ]\n    color <g>|grob potential [ fast ] [ "
    "reverse | simple ] [<ms_sourceAtoms>] # electrostatic coloring\n    ";

// The part and atom words of graphics-object colouring as krGrob's flags.
unsigned long long grobWords(bool atomOptions) {
  unsigned long long o = 0;
  if (gecmop(cm_dot)) o |= 0x400000;
  if (gecmop(cm_wire)) o |= 0x80;
  if (gecmop(cm_skin)) o |= 0x1000;
  if (atomOptions) {
    if (gecmop(cm_pseudo)) o |= 1ULL << 41;
    o |= gecmo_(cm_add) | gecmo_(cm_heavy);
  }
  return o;
}

// The graphics-object arguments, or every object with the word grob.
std::vector<S_VAGROB*> grobArguments(bool grobWord) {
  std::vector<S_VAGROB*> out;
  while (S_VAGROB* g = gecmgrob()) out.push_back(g);
  if (out.empty() && grobWord)
    for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) out.push_back(&sh->vagrob[i]);
  return out;
}

// Electrostatic and PMF colouring of graphics objects by the source atoms:
// the command's atom selection, or the whole current object in a
// temporary slot. The colourers read the source as the first energy
// slot, which is given back afterwards.
int sourceColouring() {
  const bool pmf = gecmop(cm_pmf) != 0;
  gecmop(cm_potential);
  const int fast = gecmop(cm_fast) ? 1 : 0;
  int mode = 1;
  if (pmf || gecmop(cm_simple)) mode = 0;
  if (gecmop(cm_reverse)) mode = 255;
  std::vector<S_VAGROB*> grobs = grobArguments(gecmop(cm_grob) != 0);
  if (grobs.empty()) return wrer("[1143] no grobs to color");
  for (S_VAGROB* g : grobs)
    if (mode && g->ntr <= 0) return wrer("[3651] grob '%s' is not solid", g->name);
  int source = gecmsl(-1);
  if (source < 0) {
    if ((source = takeAtomSlot()) < 0) return 0;
    slcuob(source);
  }
  const int saved = sh->slat1;
  sh->slat1 = source;
  int ok = 1;
  for (S_VAGROB* g : grobs) {
    ok = pmf ? krGrobPMF(g, mode) : krGrobPotential(g, fast, mode);
    if (!ok) break;
    if (sh->graphicsActive) dsGrob(g, 0);
  }
  sh->slat1 = saved;
  return ok;
}

// color M g: row v of the Npt x 3 matrix M becomes vertex v's colour.
int matrixColours() {
  S_CMWD* w = gecmar(WD_MATRIXCONST);
  if (!w) w = gecmar(WD_MATRIX);
  S_VAGROB* g = gecmgrob();
  const auto* m = static_cast<const S_VAMT*>(w->value);
  if (!m || m->cols != 3) return wrer("[1147] Npt x 3 matrix is expected to color grob");
  if (m->rows != g->npoints) return wrer("[1148] Npt_grob!=N_matrix, Npt x 3 matrix is expected to color grob");
  const float grey[3] = {0.9f, 0.9f, 0.9f};
  float* k = grobVertexColours(g, grey);
  for (int v = 0; k && v < m->rows; v++)
    for (int c = 0; c < 3; c++) k[3 * v + c] = m->mt[v][c];
  if (sh->graphicsActive) dsGrob(g, -1);
  vkRedraw(1);
  return 1;
}

// color <g>|grob map [m_] [I_colours] [colour] [R_range]: vertex colours
// from the map's values.
int colorGrobsByMap() {
  std::vector<S_VAGROB*> grobs;
  while (S_VAGROB* g = gecmgrob()) grobs.push_back(g);
  const bool every = gecmop(cm_grob) != 0;
  gecmop(cm_map);
  if (grobs.empty() && !every) return wrer("[1144] insufficient arguments");
  if (grobs.empty())
    for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) grobs.push_back(&sh->vagrob[i]);
  if (!krGrobsMap(grobs.data(), static_cast<int>(grobs.size()))) return 0;
  if (sh->graphicsActive)
    for (S_VAGROB* g : grobs) dsGrob(g, -1);
  vkRedraw(1);
  return 1;
}

}  // namespace dscolor

// Graphics objects coloured without the graphics: vertex colours only.
int vkKrGrob(S_VAGROB* grob) {
  gecmsl(-1);  // accepted, not used
  S_VAIIAY* c = nullptr;
  if (!vkKrOptions(&c, 0)) return wrer("[1145] wrong arguments in: %s", colorLineText());
  grobWords(true);
  const int first = firstColour(c);
  for (S_VAGROB* g = grob; g; g = gecmgrob()) {
    if (!g->kr && first == -1) continue;
    if (!g->kr) {
      killGrobGraph(g, false);
      const float grey[3] = {0.9f, 0.9f, 0.9f};
      if (!grobVertexColours(g, grey)) continue;
    }
    if (first < 0) continue;
    float rgb[3];
    grobPaletteRgb(first, rgb);
    for (int v = 0; v < g->npoints; v++)
      for (int k = 0; k < 3; k++) g->kr[3 * v + k] = rgb[k];
  }
  return 1;
}

namespace dscolor {

// color <selection> alignment: each residue of the slot's molecules takes
// the colour its linked alignment gives it (-1, kept, for the others).
// The list runs over every residue of the selected molecules, as the
// per-residue walk of the colourers steps. 0 when the table is missing or
// a linked molecule's sequence is not in its alignment.
int colourByAlignment(int slot, int atomMask, int residueMask, unsigned long long options) {
  if (!load_ali_colors(0)) return 0;
  const uint32_t b = slotBit(slot);
  std::vector<int> list;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b)) continue;
      size_t first = list.size();
      for (S_RE* re = ml->firstRes; re; re = re->next) list.push_back(-1);
      if (!ml->ali) continue;
      const int row = ml->seq ? seqInAli(nullptr, ml->seq, ml->ali) : -1;
      if (row < 0) return 0;
      alkr(ml->ali, row, ml, b, list.data() + first, 0, -1);
    }
  }
  if (list.empty()) return 1;
  S_VAIIAY* colours = mkbfiiay(static_cast<int>(list.size()));
  if (!colours) return 0;
  for (size_t i = 0; i < list.size(); i++) colours->pt[i] = list[i];
  const int saved = sh->slotLevel[slot & 31];
  sh->slotLevel[slot & 31] = LEVEL_RESIDUE;
  gfColor(slot, atomMask, residueMask, colours, options | 0x8000006);
  sh->slotLevel[slot & 31] = saved;
  compile(0x8);
  return 1;
}

// The value of the option index= when it is an integer or an integer
// array (taken with the option); null otherwise.
S_CMWD* siteIndexWord() {
  S_CMWD* w = geopar(cm_index, WD_INTCONST);
  return w ? w : geopar(cm_index, WD_IARRAYCONST);
}

int colorSitesBy(const S_CMWD* w) {
  if (w->type == WD_INTCONST) {
    const int number = static_cast<int>(w->code);
    return vkColorSites(1, &number);
  }
  const S_VAIIAY* a = static_cast<const S_VAIIAY*>(w->value);
  return vkColorSites(a ? a->size : 0, a ? a->pt : nullptr);
}

}  // namespace dscolor

int vkColor() {
  if (nkr <= 0) rd_krcd(0);  // colour names and element colours need the palette
  const bool volume = gecmop(cm_volume) != 0;
  if (gecmop(cm_help)) {
    wrou("%s", kColorSyntax);
    return 1;
  }
  if (fncmop(cm_chemical)) return vkColorChemical();
  if (fncmop(cm_site)) {
    if (S_CMWD* w = dscolor::siteIndexWord()) {
      gecmop(cm_site);
      return dscolor::colorSitesBy(w);
    }
  }
  static const int kPairKinds[] = {cm_distance, cm_hbond, cm_angle, cm_torsion, cm_drestraint};
  for (int code : kPairKinds)
    if (fncmop(code)) return vkColorPairDist(nullptr, gecmAdistType());
  if (volume && gecmop(cm_label)) return vkColorPairDist(nullptr, 0);
  // Occlusion colouring of the first graphics object given; its depth is
  // the command's next real.
  if (gecmop(cm_accessibility)) {
    S_VAGROB* grob = gecmgrob();
    if (!grob) return wrer("[1143] no grobs to color");
    return vkAmbientOcclusion(grob);
  }
  if (fncmop(cm_potential) || fncmop(cm_pmf)) return sourceColouring();
  if (S_CMWD* w = fncmar(WD_PARRAYCONST, -1)) {
    S_VAPTAY* p = static_cast<S_VAPTAY*>(w->value);
    if (!p || p->itemKind != PT_LABEL3D) return wrer("[4054] unsupported parray argument %s.\n", p ? p->name : "");
    gecmar(WD_PARRAYCONST);
    return vkColorPairDist(p, 0);
  }
  if (fncmop(cm_map)) return colorGrobsByMap();
  if ((fncmar(WD_MATRIXCONST, -1) || fncmar(WD_MATRIX, -1)) && fncmar(WD_GROBCONST, -1)) return matrixColours();
  if (!sh->graphicsActive && gecmop(cm_background)) {
    S_VAIIAY* c = nullptr;
    if (!vkKrOptions(&c, 0)) return wrer("[1145] wrong arguments in: %s", colorLineText());
    int first = firstColour(c);
    if (first >= 0) sh->ext->backgroundIndex = first & 0xFF;
    return 1;
  }
  if (!sh->graphicsActive)
    if (S_VAGROB* g = gecmgrob()) return vkKrGrob(g);
  const bool all = gecmop(cm_all) != 0;
  if (S_VAMP* map = gecmmap()) {
    const S_VAIIAY* numbers = gecmiiay();
    const S_VADBAY* range = gecmdbay();
    const int shown = dsMap(map, numbers, range, gecmop(cm_auto));
    if (!shown || !sh->command->next) {
      vkRedraw(1);
      return shown;
    }
  }
  S_VAIIAY* colours = nullptr;
  if (!vkKrOptions(&colours, 0)) return wrer("[1149] wrong arguments in: %s. %s", colorLineText(), kColorSyntax);
  const int first = firstColour(colours);
  if (fncmar(WD_GROBCONST, -1)) {
    const int slot = gecmsl(-1);
    const unsigned long long o = grobWords(true);
    while (S_VAGROB* g = gecmgrob()) krGrob(g, first, slot, o);
    if (!sh->command->next) return vkRedraw(1), 1;
  }
  const bool grobWord = fncmop(cm_grob) != 0;
  if (!grobWord && gecmop(cm_background)) {
    if (first < 0) return wrer("[1180] vkSetBackgroundColor(<0) not active");
    Undo(87, 1);
    vkSetBackgroundColor(first);
    vkRedraw(1);
    return 1;
  }
  if (!grobWord && volume) {
    if (sh->graphicsActive && first >= 0 && first < KR_SIZE) {
      const float rgba[4] = {kr[first].r, kr[first].g, kr[first].b, kr[first].a};
      glFogfv(GL_FOG_COLOR, rgba);
    }
    vkRedraw(1);
    return 1;
  }
  if (!grobWord && gecmop(cm_cursor)) {
    sh->ext->cursorColor = first;
    compile(DS_LABEL);
    vkRedraw(1);
    return 1;
  }
  if (gecmop(cm_grob)) {
    if (gecmop(cm_unique)) {
      const unsigned long long o = grobWords(false);
      for (int i = 0; sh->vagrob && i < sh->nGrobs && nkr > 6; i++) krGrob(&sh->vagrob[i], i % (nkr - 6) + 5, -1, o);
    } else {
      const int slot = gecmsl(-1);
      const unsigned long long o = grobWords(true);
      const bool selected = gecmop(cm_selection) != 0;
      if (slot < 0 && !selected && settingOn("l_info")) wrou("%s", kGrobSyntax);
      for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
        if (!selected || (sh->vagrob[i].flags & 0x10)) krGrob(&sh->vagrob[i], first, slot, o);
    }
    if (!sh->command->next) return vkRedraw(1), 1;
  }
  const bool strings = gecmop(cm_string) != 0;
  if (all || strings) {
    const int n = nofStrings();
    if (all) {
      for (int i = 0; i < n; i++) colorString(i, first);
    } else {
      while (S_CMWD* w = gecmar(WD_INTCONST)) {
        const long k = w->code;
        if (k < 1 || k > n) return wrer("[1150] string number %d out of range 1:%d", static_cast<int>(k), n);
        colorString(static_cast<int>(k - 1), first);
      }
    }
    if (!sh->command->next) return 1;
  }
  Undo(69, 1);
  int msty = 0, msrety = 0, slot = 0, vslot = -1;
  unsigned long long options = 0;
  if (!vkDsOptions(&msty, &msrety, &slot, &vslot, &options, cm_color))
    return wrer("[1151] wrong arguments in: %s", colorLineText());
  if (gecmop(cm_full)) options |= DSO_REFRESH;
  const bool noWords = !msty && !msrety;
  if (noWords) msty = msrety = -1;
  if (sh->firstObject && n_slat(LEVEL_ATOM, slot) > 0) {
    if (gecmop(cm_alignment)) {
      if (!colourByAlignment(slot, noWords ? 0 : msty, noWords ? static_cast<int>(DS_RIBBON) : msrety, options)) return 0;
    } else {
      gfColor(slot, msty, msrety, colours, options | 0x4);
    }
  }
  gf_ascend(1, nullptr);
  vkRedraw(1);
  updateAutoObjects();
  return 1;
}
