// The display and undisplay commands: the first matching rule decides;
// representations go to the setters and clearers of the display state,
// planes to the plane rule, graphics objects and maps to their display
// families, pair-distance sets to theirs, and what other families show
// (trajectories, the GUI layout) to theirs; stacks play in
// animate_stack.cpp.
#include "graphics/display/dscommand.h"

#include <GL/gl.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/forcefield/energy/colortable.h"
#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/maps/dstraj.h"  // vkDsTrajectory
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/coloroptions.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"  // vkDisplayWindow
#include "engine/shell/interp/molsnapshot.h"  // storeMolView
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/setforms.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vkit.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "graphics/render/animate.h"
#include "graphics/display/audiocmd.h"
#include "graphics/display/center.h"  // vkDsPlane, unClip
#include "graphics/display/dsbox.h"
#include "graphics/display/dscolor.h"
#include "graphics/display/labelcmd.h"  // vkSetLabel2D
#include "graphics/display/dsgrob.h"
#include "graphics/display/paircmd.h"
#include "graphics/render/groblists.h"  // compileGrob
#include "graphics/display/dsmap.h"
#include "graphics/display/animate_stack.h"
#include "tables/shell/pitem.h"  // PT_LABEL3D
#include "graphics/display/dsstate.h"
#include "graphics/display/dsstate_services.h"
#include "graphics/display/labels.h"
#include "graphics/display/strings.h"  // GF_CURSOR_STRING
#include "graphics/render/glsetup.h"
#include "graphics/render/glwindow.h"
#include "chem/shell/autoobjects.h"  // updateAutoObjects
#include "graphics/render/lights.h"
#include "graphics/render/planes.h"
#include "tables/shell/pitem.h"  // PT_AUDIO
#include "graphics/slides/slidecmd.h"

namespace dscommand {

const char* cmdLineText() { return sh->workLine ? sh->workLine : ""; }

int wordsLeft() {
  int n = 0;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) n++;
  return n;
}

void dropWords() {
  if (sh->command) sh->command->next = nullptr;
}

int cmdTmpSlot() {
  if (sh->tmpAtomSlot <= sh->nAtomSelections + 3) return wrer("too many a_selections"), -1;
  return sh->tmpAtomSlot--;
}

bool isTmpSlot(int slot) { return slot > sh->tmpAtomSlot && slot < VK_SLOTS; }

int hydrogenChoice() { return settingChoice("GRAPHICS.hydrogenDisplay", 0); }

// Label styles: type=n with 1 <= n below the number of styles.
void setStyle(const char* name, int n) {
  int type = 0;
  auto* p = static_cast<S_VAPREF*>(fnimnaValue(name, &type));
  if (p && type == WD_PREFERENCE && n >= 1 && n < p->nItems) p->current = n - 1;
}

const int kRockPauseSeconds = 10;

void sleep20ms() {
  struct timespec t = {0, 20 * 1000 * 1000};
  nanosleep(&t, nullptr);
}

// display rotate [on|off] [n] [pause]; rocking is the shell's flag, which
// the host's timer also steps.
int rotateRule() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  g->rockRestart = 1;
  if (gecmop(cm_off)) {
    g->stackPlayOn = 0;
    sh->rocking = 0;
  } else if (gecmop(cm_on)) {
    sh->rocking = 1;
  } else {
    sh->rocking = !sh->rocking;
  }
  g->rockCycles = gecmii(0);
  if (!gecmop(cm_pause)) return 1;
  if (!sh->graphicsActive) return 0;
  // A page's script never sees an interrupt: it waits rockCycles steps, or
  // 10 s at most, and the host's timer rocks on afterwards.
  const bool page = pageInput() != 0;
  const double start = ptime();
  int steps = 0;
  while (sh->rocking) {
    if (rockView()) vkRedraw(1);
    if (sh->interruptRequest) break;
    steps++;
    if (page && ((g->rockCycles > 0 && steps >= g->rockCycles) || ptime() - start >= kRockPauseSeconds)) break;
    sleep20ms();
  }
  return 1;
}

int dsOffRule() {
  if (!gecmop(cm_local)) return vkDsOff();
  sh->ext->graphicsOff = gecmop(cm_off) ? 0 : 1;
  return 1;
}

bool polarHydrogen(const S_AT* a) { return !a->code || a->code->mmffType != 5; }

// display plane: copies the shown atoms' representations into plane n.
// -1: goes on as a plain display (plane 7).
int planeRule() {
  static const struct {
    int code;
    uint32_t bits;
    const char* name;
  } kWords[] = {{cm_cpk, DS_CPK, "cpk"}, {cm_wire, DS_WIRE, "wire"}, {cm_xstick, DS_STICK | DS_BALL, "xstick"},
                {cm_surface, DS_DOTS, "surface"}};
  uint32_t bits = 0;
  const char* name = "";
  bool any = false;
  for (const auto& w : kWords)
    if (gecmop(w.code)) bits |= w.bits, name = w.name, any = true;
  if (gecmop(cm_label)) any = true;
  if (!any) return vkDsPlane();  // the clipping plane
  const int n = gecmii(2);
  if (n < 1 || n > DS_PLANES) return 1;
  if (n == DS_PLANES) return -1;
  const int h = hydrogenChoice();
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!a->dsw[0] && !(a->re && a->re->dsw[0])) continue;
      if (isHydrogenAtom(a) && !(h == 0 || (h == 1 && ob->type == 0 && polarHydrogen(a)))) continue;
      a->dsw[n] |= bits;
      const unsigned char c = dsColourByte(atkr(a));
      if ((bits & DS_CPK) && !a->cpkColor) a->cpkColor = c;
      if ((bits & DS_WIRE) && !a->wireColor) a->wireColor = c;
      if ((bits & DS_STICK) && !a->stickColor) a->stickColor = c;
      if ((bits & DS_BALL) && !a->ballColor) a->ballColor = c;
      if ((bits & DS_DOTS) && !a->surfaceColor) a->surfaceColor = c;
    }
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (g->gfPlanesTop < n + 1) g->gfPlanesTop = static_cast<signed char>(n + 1);
  g->gfPlanesUsed |= static_cast<unsigned char>(1u << n);
  char* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
  if (!copy) return wrer("[4] not enough memory: %d elements of type %s", static_cast<int>(std::strlen(name) + 1), "char");
  std::strcpy(copy, name);
  std::free(g->gfPlaneName[n]);
  g->gfPlaneName[n] = copy;
  vkRedraw(1);
  return 1;
}

// Virtual atoms leave the slot (pharmacophore points stay); their count.
int dropVirtual(int slot) {
  const uint32_t b = slotBit(slot);
  int n = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & b) || !isVirtual(a)) continue;
      int c = atomCode(a);
      if (c >= 315 && c <= 322) continue;
      a->selMask &= ~b;
      n++;
    }
  if (n) a_ascend(slot);
  return n;
}

// Display words of a graphics object from bits (the words given, or its
// default), its flags from the words, then dsGrob with colour.
void showGrob(S_VAGROB* g, unsigned words, int colour, bool makeColours) {
  if (!g->npoints && !g->nll && !g->ntr) return;
  const unsigned bits = words ? words : grobDefaultBits(g);
  if (bits & GROB_SMOOTH)
    g->flags |= GROB_KEEP_SMOOTH;
  else if (bits & GROB_SOLID)
    g->flags &= ~GROB_KEEP_SMOOTH;
  if (bits & GROB_REVERSED) g->flags |= GROB_KEEP_REVERSED;
  if (bits & GROB_TRANSPARENT)
    g->flags |= GROB_KEEP_BIT8;
  else if (bits & GROB_SOLID)
    g->flags &= ~GROB_KEEP_BIT8;
  const int p = sh->ext->gfPlane >= 1 && sh->ext->gfPlane <= 7 ? sh->ext->gfPlane : 1;
  if (bits & GROB_SOLID) {
    g->display[0] &= ~static_cast<unsigned>(GROB_SOLID_KIND);
    g->display[p] &= ~static_cast<unsigned>(GROB_SOLID_KIND);
  }
  g->display[0] |= bits;
  g->display[p] |= bits;
  if (makeColours && !g->kr && colour != -1) {
    float rgb[3];
    grobPaletteRgb(colour, rgb);
    grobVertexColours(g, rgb);
  }
  dsGrob(g, colour);
}

// The centring on what is shown belongs to the centring family; until it
// lands both endings redraw.
void endStep(bool centre) {
  (void)centre;
  vkRedraw(1);
  updateAutoObjects();
}

}  // namespace dscommand

using namespace dscommand;

// ---- representation options

int vkDsOptions(int* msty, int* msrety, int* slot, int* varSlot, unsigned long long* options, int verb) {
  static const struct {
    int code;
    int atom, residue;
  } kWords[] = {{cm_wire, 0x1, 0},       {cm_stick, 0x2, 0},      {cm_ball, 0x8, 0},       {cm_xstick, 0xa, 0},
                {cm_cpk, 0x4, 0},        {cm_skin, 0x20, 0},      {cm_surface, 0x10, 0},   {cm_tether, 0x800, 0},
                {cm_hbond, 0x400, 0},    {cm_clash, 0x4000, 0},   {cm_gradient, 0x2000, 0},
                {cm_drestraint, 0x1000, 0}, {cm_ribbon, 0, 0x20000}, {cm_base, 0, 0x60000}, {cm_site, 0, 0x80000}};
  int a = 0, r = 0;
  unsigned long long o = 0;
  *varSlot = -1;
  for (const auto& w : kWords)
    if (gecmop(w.code)) a |= w.atom, r |= w.residue;
  int fromVariable = -1;
  if (S_CMWD* v = fncmar(WD_VSELCONST, -1)) fromVariable = static_cast<int>(v->code) & 31;
  if (gecmop(cm_label)) {
    const int type = geopii1(cm_type, 0);
    const bool atomW = gecmop(cm_atom) != 0, residueW = gecmop(cm_residue) != 0;
    const bool variableW = gecmop(cm_variable) != 0;
    if (atomW) a |= DS_LABEL, setStyle("atomLabelStyle", type);
    if (residueW) r |= DS_RES_LABEL, setStyle("resLabelStyle", type);
    if (variableW) {
      a = DS_VAR_LABELS;
      *varSlot = fromVariable >= 0 ? fromVariable : 0;
      setStyle("varLabelStyle", type);
    }
    if (!atomW && !residueW && !variableW && !(r & DS_SITE)) {
      if (verb == cm_undisplay)
        a |= 0x3c0, r |= DS_RES_LABEL;
      else
        a |= DS_LABEL, r |= DS_RES_LABEL;
    }
  }
  if (fromVariable >= 0) a |= DS_VAR_LABELS, *varSlot = fromVariable;
  if (gecmop(cm_store)) o |= DSO_STORE;
  if (gecmop(cm_object)) o |= DSO_OBJECT;
  if (gecmop(cm_molecule)) o |= DSO_MOLECULE;
  if (gecmop(cm_sstructure)) o |= DSO_SSTRUCTURE;
  if (gecmop(cm_salt)) o |= DSO_ATOM;
  if (gecmop(cm_refresh)) o |= DSO_REFRESH;
  if (gecmop(cm_residue)) o |= DSO_RESIDUE;
  if (gecmop(cm_atom)) o |= DSO_ATOM;
  if (gecmop(cm_transparent)) {
    sh->ext->transparentRep |= static_cast<unsigned>(a);
    if (r & DS_RIBBON) sh->ext->transparentRep |= DS_RIBBON;
  }
  int s = -1;
  S_CMWD* sel = gecmar(WD_ASELCONST);
  bool named = false;
  if (!sel) sel = gecmar(WD_ASELECTION), named = sel != nullptr;
  if (sel) {
    s = static_cast<int>(sel->code) & 31;
    o |= DSO_SELECTION;
    if (named && hydrogenChoice() != 0) {
      int t = cmdTmpSlot();
      if (t < 0) return 0;
      a_copy(t, s);
      s = t;
    }
  } else if (fromVariable >= 0 && (a & static_cast<int>(DS_VAR_LABELS)) == a) {
    s = fromVariable;
  } else {
    s = cmdTmpSlot();
    if (s < 0) return 0;
    if (verb == cm_undisplay)
      slalob(s);
    else
      slcuob(s);
    a_propagate(LEVEL_ATOM, s);
    sh->slotLevel[s] = LEVEL_ATOM;
  }
  if (verb == cm_display && !(a & DS_HBOND)) {
    unsl_h(s, hydrogenChoice());
    o |= DSO_NO_HYDROGENS;
  }
  gbmsrety = r;
  *msty = a;
  *msrety = r;
  *slot = s;
  *options = o;
  return 1;
}

// ---- display off

int vkDsOff() {
  if (sh->graphicsActive && !vxOffScreen) return wrer("[1135] cannot display off-screen: display already active");
  if (vxOffScreen) {
    if (settingOn("l_warn")) wrwarn(" Warning> [111] rendering is already off-screen\n");
    return 1;
  }
  vxOffScreen = 1;
  if (!sh->graphicsActive && !ginit()) {
    vxOffScreen = 0;
    return 0;
  }
  if (settingOn("l_info"))
    wrou(" Info> off-screen rendering started in window={%d %d}\n", wwWidth(), wwHeight());
  return 1;
}

// ---- pair-distance sets

namespace dscommand {

// A pair-distance parray, the word distance, static with hbond or static
// with volume go to the pair display; -1 for every other command.
int pairForm(bool display) {
  if (S_VAPTAY* p = gecmptay(PT_LABEL3D)) {
    const int r = vkDisplayPairDist(p, 0, display);
    if (wordsLeft() && settingOn("l_warn"))
      wrwarn(display ? " Warning> can only display %s, use an extra command for the rest\n"
                     : " Warning> can only undisplay '%s', use an extra command for the rest\n",
             p->name);
    return r;
  }
  if (gecmop(cm_distance)) return vkDisplayPairDist(nullptr, ADIST_DISTANCE, display);
  if (fncmop(cm_static) && fncmop(cm_hbond)) {
    gecmop(cm_static);
    gecmop(cm_hbond);
    return vkDisplayPairDist(nullptr, ADIST_HBOND, display);
  }
  if (fncmop(cm_static) && fncmop(cm_volume)) {
    gecmop(cm_static);
    gecmop(cm_volume);
    gecmop(cm_label);
    return vkDisplayPairDist(nullptr, 0, display);
  }
  return -1;
}

}  // namespace dscommand

// ---- cursor and closing

namespace dscommand {

// The cursor hidden, with the string beside the alignment that shows it.
void hideCursor() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  g->cursorOn = 0;
  S_STLA& s = g->strings[GF_CURSOR_STRING];
  s.dsw[0] &= ~1u;
  s.dsw[g->gfPlane & 7] &= ~1u;
}

}  // namespace dscommand

void undsGcursor() {
  hideCursor();
  if (sh->graphicsActive) compileLists(DS_LABEL, 0);
  vkRedraw(1);
}

void closeGL() {
  if (!sh->graphicsActive) return;
  undisplay(0, 0, -1, -1);
  displayPairDist(0, 0, -1, 0, false, nullptr, 0, false);
  // Hosted graphics draw into the host's window with the context the host
  // keeps and makes current for every frame: both stay (the host lets them
  // go with its window), and the viewer shows the empty scene.
  if (sh->hostedGraphics) {
    vkRedraw(1);
    return;
  }
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (g->windowExists) glDeleteTextures(61, g->textures);
  vktkCloseWindow();
  // The new record keeps the host's window, which a later start uses again.
  const GF_WINDOW window = g->mainWindow;
  const bool current = g->currentWindow == &g->mainWindow;
  vkitExt();
  sh->ext->mainWindow = window;
  if (current) sh->ext->currentWindow = &sh->ext->mainWindow;
  sh->graphicsActive = 0;
}

// ---- the display command

namespace dscommand {

// Map arguments, or the word map (or all) for the current map, with the
// colour numbers, the range and auto taken once (not for all alone). -1 to
// go on (always after all alone, which shows more), else the end of the
// command: 1 to end it, 0 when a map could not be shown.
int mapRule(bool all) {
  const bool args = fncmar(WD_MAPCONST, -1) || fncmar(WD_MAP, -1);
  const bool word = fncmop(cm_map) != 0;
  if (!args && !word && !(all && sh->currentMap)) return -1;
  const S_VAIIAY* colours = nullptr;
  const S_VADBAY* range = nullptr;
  int sigma = 0;
  if (args || word) {
    colours = gecmiiay();
    range = gecmdbay();
    sigma = gecmop(cm_auto);
  }
  int ok = 1;
  if (args) {
    while (S_VAMP* m = gecmmap()) ok &= dsMap(m, colours, range, sigma);
  } else if (sh->currentMap) {
    ok = dsMap(sh->currentMap, colours, range, sigma);
  }
  gecmop(cm_map);
  if (!ok) return 0;
  return wordsLeft() || !(args || word) ? -1 : 1;
}

// The text of a 2D label: a string argument, or a string array whose first
// string is set; null when there is neither (the word stays).
const char* labelText() {
  if (fncmar(WD_STRCONST, -1)) return gecmst(nullptr);
  S_CMWD* w = fncmar(WD_SARRAYCONST, -1);
  const auto* a = w ? static_cast<const S_VASTAY*>(w->value) : nullptr;
  if (!a || a->size < 1 || !a->pt || !a->pt[0]) return nullptr;
  gecmar(WD_SARRAYCONST);
  return a->pt[0];
}

// The option window=s with a non-empty s: the GUI layout or dock named;
// -1 when the command has no such option. An empty s is the bare word.
int windowOption(int shown) {
  const char* name = geopst(cm_window);
  if (!name) return -1;
  if (!*name) {
    pucmop(cm_window);
    return -1;
  }
  return vkDisplayWindow(name, shown);
}

int generalPath() {
  if (nkr <= 0) rd_krcd(0);  // colour names and element colours need the palette
  GF_WINDOW_DATA_EXT* g = sh->ext;
  const bool centre = gecmop(cm_center) != 0;
  const bool selection = gecmop(cm_selection) != 0;
  bool empty;
  if (gecmop(cm_only)) {
    undisplay(0, 0, -1, -1);
    for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) undsGrobLi(&sh->vagrob[i], 0, nullptr);
    for (int i = 0; sh->vamp && i < sh->nMaps; i++) unds_map(&sh->vamp[i]);
    for (int i = 0; i < nofStrings(); i++) showString(i, false);
    displayPairDist(0, 0, -1, 0, false, nullptr, 0, false);
    empty = true;
  } else {
    empty = isEmptyScreen();
  }
  if (empty) {
    g->barOn = 0;
    g->gfPlanesUsed &= static_cast<unsigned char>(~g->gfPlanesOn);
  }
  const bool stat = gecmop(cm_static) || geoplo1(cm_static, 0);
  if (g->gfPlane < 1 || g->gfPlane > 7) g->gfPlane = 1;
  const unsigned char bit = static_cast<unsigned char>(1u << g->gfPlane);
  g->gfPlanesUsed |= bit;
  if (!(g->gfPlanesOn & bit)) setPlane(bit, cm_on, 0);
  if ((g->gfPlanesOn & 0xFE) == 0) return wrer("[3819] all graphical planes are off");
  const bool centreEnd = (empty && !stat) || centre;
  if (!wordsLeft() && !sh->firstObject) {
    // The selected graphics objects in their own representation, or the
    // current map.
    if (!sh->currentMap && selection)
      for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
        if (sh->vagrob[i].flags & 0x10) showGrob(&sh->vagrob[i], 0, -1, false);
    if (sh->currentMap && !dsMap(sh->currentMap, nullptr, nullptr, 0)) return 0;
    return endStep(centreEnd), 1;
  }
  const bool all = gecmop(cm_all) != 0;
  if (int r = mapRule(all); r >= 0) return r ? (endStep(centreEnd), 1) : 0;
  if (gecmop(cm_box)) {
    // keep leaves a box on screen as it is.
    const bool keep = gecmop(cm_keep) != 0;
    if (!(g->boxOn && keep)) vkDsBox(-1);
    return endStep(centreEnd), 1;
  }
  if (gecmop(cm_cursor)) {
    S_CMWD* named = gecmar(WD_UNKNOWN);
    const int colour = named ? vkfnkr(static_cast<const char*>(named->value)) : -1;
    if (!vkDsCursor(colour)) return 0;
    return endStep(centreEnd), 1;
  }
  S_VAIIAY* colours = nullptr;
  if (!vkKrOptions(&colours, 0)) {
    if (settingOn("l_warn")) wrwarn(" Warning> [1137] unrecognized or wrong arguments in: %s\n", cmdLineText());
    return 1;
  }
  const int firstColour = colours && colours->size > 0 ? colours->pt[0] : -1;
  if (fncmar(WD_GROBCONST, -1) || fncmop(cm_grob) || (all && sh->nGrobs > 0)) {
    const bool named = fncmar(WD_GROBCONST, -1) != nullptr, grobWord = gecmop(cm_grob) != 0;
    const unsigned words = grobPartWords();
    if (named) {
      while (S_VAGROB* o = gecmgrob()) showGrob(o, words, firstColour, true);
    } else {
      for (int i = 0; sh->vagrob && i < sh->nGrobs; i++)
        if (!selection || (sh->vagrob[i].flags & 0x10)) showGrob(&sh->vagrob[i], words, firstColour, false);
    }
    if ((named || grobWord) && !wordsLeft()) return endStep(centreEnd), 1;
  }
  if (const char* text = labelText()) return vkSetLabel2D(-1, text, firstColour);
  const bool strings = gecmop(cm_string) != 0;
  if (all || strings) {
    const int n = nofStrings();
    const int first = colours && colours->size > 0 ? colours->pt[0] : -1;
    bool numbered = false;
    while (strings) {
      S_CMWD* w = gecmar(WD_INTCONST);
      if (!w) break;
      numbered = true;
      const long k = w->code;
      if (k < 1 || k > n) return wrer("[1138] string number %d out of range 1:%d", static_cast<int>(k), n);
      showString(static_cast<int>(k - 1), true);
      if (first > 0) colorString(static_cast<int>(k - 1), first);
    }
    if (!numbered)
      for (int i = 0; i < n; i++) showString(i, true);
    if (!wordsLeft()) return endStep(centreEnd), 1;
  }
  int msty = 0, msrety = 0, slot = 0, vslot = -1;
  unsigned long long options = 0;
  if (!vkDsOptions(&msty, &msrety, &slot, &vslot, &options, cm_display))
    return wrer("[1139] wrong arguments in: %s", cmdLineText());
  if ((options & DSO_MOLECULE) && !(msty & DS_SKIN)) gfColor(slot, msty, msrety, colours, options | 4);
  const int second = gecmsl(-1);
  if (second >= 0) {
    g->nuslat2 = second;
    if ((options & DSO_NO_HYDROGENS) || ((msty & 0x30) && !(msty & 0x5c00))) unsl_h(second, hydrogenChoice());
  } else if (msty & 0x5c30) {
    int t = cmdTmpSlot();
    if (t < 0) return 0;
    if (msty == 0x10 || msty == 0x20 || msty == 0x30) {
      a_copy(t, slot);
      a_propagate(LEVEL_MOLECULE, t);
      if (options & DSO_NO_HYDROGENS) unsl_h(t, hydrogenChoice());
    } else {
      slcuob(t);
    }
    g->nuslat2 = t;
  }
  if (msty != 0x380 && !gecmop(cm_virtual)) {
    if (!isTmpSlot(slot)) {
      int t = cmdTmpSlot();
      if (t < 0) return 0;
      a_copy(t, slot);
      slot = t;
    }
    const int removed = dropVirtual(slot);
    if (removed && second >= 0 && settingOn("l_warn"))
      wrwarn(" Warning> [112] %d selected virtual atoms are not displayed without option 'virtual'\n", removed);
  }
  if (!msty && !msrety) msty = DS_WIRE;
  if (gecmop(cm_mute)) options |= DSO_MUTE;
  if (sh->firstObject) {
    gfDisplay(slot, msty, msrety, colours, options);
    pairdist_sync_display_selected(1u << slot);
    if ((msty & (DS_WIRE | DS_STICK | DS_CPK)) && sh->graphicsActive) compileLists(0x1000, 0);
  }
  endStep(centreEnd);
  return 1;
}

// display restore: the clipping plane undone, or the stored display of
// the selected molecules brought back, or a redraw.
int restoreRule() {
  if (gecmop(cm_plane)) {
    unClip();
    vkRedraw(1);
    return 1;
  }
  const int slot = gecmsl(-1);
  if (slot >= 0) {
    const int r = storeMolView(slot, cm_restore);
    pairdist_sync_display_selected(1u << slot);
    return r;
  }
  vkRedraw(1);
  return 1;
}

// display new: rebuild what is shown from the words given.
int newRule() {
  if (S_VAGROB* o = gecmgrob()) {
    if (sh->graphicsActive) compileGrob(o);
    vkRedraw(1);
    return 1;
  }
  const bool reflection = gecmop(cm_reflection) != 0;
  (void)reflection;  // the lights are applied again at the next frame
  dsSkin(-1, nullptr, DSO_MOLECULE | DSO_MUTE);
  static const struct {
    int code, mask;
  } kLists[] = {{cm_clash, 0x4000}, {cm_wire, 0x1}, {cm_tether, 0x800}, {cm_hbond, 0x400}};
  int mask = 0;
  for (const auto& l : kLists)
    if (gecmop(l.code)) mask |= l.mask;
  const bool ribbon = gecmop(cm_ribbon) != 0;
  if (!mask && !ribbon) mask = static_cast<int>(DS_ALL);
  if (mask && sh->graphicsActive) compileLists(mask, 0);
  if (ribbon) krRibbon(0, nullptr, 0x4000000);
  for (int i = 0; sh->graphicsActive && sh->vagrob && i < sh->nGrobs; i++) compileGrob(&sh->vagrob[i]);
  vkRedraw(1);
  updateAutoObjects();
  return 1;
}

}  // namespace dscommand

int vkDisplay() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  g->nuslat2 = -1;
  if (gecmop(cm_rotate)) return rotateRule();
  if (gecmop(cm_stack)) return vkDsStack();
  if (gecmop(cm_gui)) {
    // Without a name nothing is shown and nothing is said.
    const char* name = gecmst(nullptr);
    return name ? vkDisplayWindow(name, gecmop(cm_off) ? 0 : 1) : 0;
  }
  if (gecmop(cm_audio)) return vkDsAudio(nullptr);
  if (gecmop(cm_off)) return dsOffRule();
  if (int r = windowOption(1); r >= 0) return r;
  if (gecmop(cm_window)) {
    if (fncmar(WD_INTCONST, -1) && !vkSetWindow()) return 0;
    return sh->graphicsActive ? 1 : ginit();
  }
  if (gecmop(cm_hydrogen)) {
    selectHydrogens(gecmsl(0), 0, 0x200);
    if (sh->graphicsActive) compileLists(static_cast<int>(DS_ALL), 0);
    vkRedraw(1);
    return 1;
  }
  if (gecmop(cm_origin)) {
    g->oriDraw = 1;
    if (sh->graphicsActive) compileLists(static_cast<int>(DS_ALL), 0);
    vkRedraw(1);
    return 1;
  }
  if (int r = vkDisplaySlideForm(); r >= 0) return r;
  if (int r = pairForm(true); r >= 0) return r;
  // An audio album is announced; the command goes on with the words left.
  if (S_VAPTAY* album = gecmptay(PT_AUDIO)) {
    if (!vkDsAudio(album)) return 0;
    if (!wordsLeft()) return 1;
  }
  if (fncmar(WD_PARRAYCONST, -1)) return wrer("[4053] unsupported parray type.\n");
  if (gecmop(cm_trajectory)) return vkDsTrajectory();
  if (gecmop(cm_volume)) {
    vkFog(1);
    vkRedraw(1);
    return 1;
  }
  if (!sh->graphicsActive && !ginit()) return 0;
  if (gecmop(cm_restore)) return restoreRule();
  bool plainFromPlane = false;
  if (gecmop(cm_plane)) {
    int r = planeRule();
    if (r >= 0) return r;
    plainFromPlane = true;
  }
  Undo(11, 1);
  if (!plainFromPlane && gecmop(cm_new)) return newRule();
  return generalPath();
}

// ---- the undisplay command

namespace dscommand {

int leftover() {
  int n = wordsLeft();
  if (n && settingOn("l_warn")) wrwarn(" Warning> [4115] %d unrecognized argument(s) in undisplay\n", n);
  dropWords();
  return 1;
}

}  // namespace dscommand

int vkUndisplay() {
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (int r = pairForm(false); r >= 0) return r;
  if (int r = vkUndisplaySlideForm(); r >= 0) return r;
  if (fncmar(WD_PARRAYCONST, -1)) return wrer("[4052] unsupported parray type.\n");
  if (int r = windowOption(0); r >= 0) return r ? leftover() : 0;
  if (!sh->graphicsActive && !g->graphicsOff) {
    dropWords();
    return 1;
  }
  Undo(11, 1);
  if (gecmop(cm_origin)) {
    g->oriDraw = 0;
    if (sh->graphicsActive) compileLists(static_cast<int>(DS_ALL), 0);
    vkRedraw(1);
    return 1;
  }
  if (gecmop(cm_virtual)) {
    int n = 0;
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
      for (S_AT* a = obFirstAtom(ob); a; a = a->next)
        if (isVirtual(a) && a->dsw[0]) n++;
    if (n && !wordsLeft()) {
      for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
        for (S_AT* a = obFirstAtom(ob); a; a = a->next)
          if (isVirtual(a)) dsClearShown(a->dsw, 0xbcb);
      gf_ascend(1, nullptr);
      if (sh->graphicsActive) compileLists(0xbcb, 0);
      vkRedraw(1);
    }
    return 1;
  }
  if (gecmop(cm_volume)) {
    vkFog(0);
    vkRedraw(1);
    return 1;
  }
  if (gecmop(cm_window)) {
    closeGL();
    return leftover();
  }
  const bool store = gecmop(cm_store) && settingOn("GRAPHICS.storeDisplay");
  const bool bare = wordsLeft() == 0;
  const bool named = fncmar(WD_GROBCONST, -1) != nullptr, grobWord = gecmop(cm_grob) != 0;
  // The representation words belong to the graphics objects only when
  // some are named; else they are the atoms'.
  const unsigned parts = named || grobWord ? grobPartWords() : 0;
  // One redraw for all the objects hidden (the command's own at its end).
  int hidden = 0, changed = 0;
  while (S_VAGROB* o = gecmgrob()) {
    if (!undsGrobLi(o, parts, &changed)) return 0;
    hidden |= changed;
  }
  if (grobWord || bare)
    for (int i = 0; sh->vagrob && i < sh->nGrobs; i++) {
      undsGrobLi(&sh->vagrob[i], parts, &changed);
      hidden |= changed;
    }
  // Maps: each argument, or every map (a hidden one stays as it is).
  int mapsHidden = 1;
  bool mapArgs = false;
  while (S_VAMP* m = gecmmap()) mapArgs = true, mapsHidden &= unds_map(m);
  const bool mapWord = gecmop(cm_map) != 0;
  if (mapWord || bare)
    for (int i = 0; sh->vamp && i < sh->nMaps; i++) mapsHidden &= unds_map(&sh->vamp[i]);
  if (!bare && (named || grobWord || mapWord || mapArgs) && !wordsLeft()) {
    if (hidden || mapArgs || mapWord) vkRedraw(1);
    return mapsHidden ? leftover() : 0;
  }
  if (gecmop(cm_box) || bare) g->boxOn = 0;
  if (gecmop(cm_cursor) || bare) {
    gecmop(cm_alignment);
    hideCursor();
    if (sh->graphicsActive) compileLists(DS_LABEL, 0);
  }
  if (gecmop(cm_string) || bare) {
    const int n = nofStrings();
    bool numbered = false;
    while (S_CMWD* w = gecmar(WD_INTCONST)) {
      numbered = true;
      const long k = w->code;
      if (k < 1 || k > n) return wrer("[1157] string number %d out of range 1:%d", static_cast<int>(k), n);
      showString(static_cast<int>(k - 1), false);
    }
    if (!numbered)
      for (int i = 0; i < n; i++) showString(i, false);
  }
  if (sh->firstObject) {
    int msty = 0, msrety = 0, slot = 0, vslot = -1;
    unsigned long long options = 0;
    if (!vkDsOptions(&msty, &msrety, &slot, &vslot, &options, cm_undisplay))
      return wrer("[1158] wrong arguments in: %s", cmdLineText());
    (void)store;
    if (!msty && !msrety) {
      msty = -1;
      msrety = (sh->slotLevel[slot] == LEVEL_ATOM && n_reat(slot) == 0) ? 0 : -1;
    }
    if (bare && sh->cuob && sh->cuob->type == 0)
      for (S_AT* a = obFirstAtom(sh->cuob); a; a = a->next) dsClearShown(a->dsw, DS_VAR_LABELS);
    undisplay(slot, vslot, msty, msrety);
    pairdist_sync_display_selected(1u << slot);
    if ((msty & (DS_WIRE | DS_STICK | DS_CPK)) && sh->graphicsActive) compileLists(0x1000, 0);
  }
  vkRedraw(1);
  return mapsHidden ? leftover() : 0;
}
