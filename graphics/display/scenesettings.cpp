// The scene settings forms of the set and add commands: colour bytes of
// atoms and residues (set color), the representations drawn transparent
// (set transparent), explicit ball radii (set atom ball), the ball-grid
// form of the pair sets (set ball), the checked but unshown foreground
// (set foreground) and the triangle edges of a graphics object (add wire).
// They change what the compiler reads next; only set transparent and
// set atom ball rebuild lists themselves.
#include "graphics/display/scenesettings.h"

#include "engine/io/write/colorlookup.h"  // vkfnkr
#include "engine/objects/model/atomextra.h"
#include "engine/objects/grob/grob.h"  // killGrobLines
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/scratch.h"    // isbfcm, banew
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"
#include "graphics/display/dsstate.h"
#include "graphics/render/redraw.h"
#include "graphics/display/paircmd.h"  // vkSetBallPeriodPairDist
#include "engine/sequence/align/alicolors.h"

namespace scenesettings {

const char kTransparentSyntax[] = "Syntax:\n set trasparent [off] {ribbon|skin|stick}\n";
const char kAtomBallSyntax[] = "Syntax:\n set atom ball <as_n> <R_n> | r_radius\n";
const char kBallSyntax[] = "Syntax:\n set ball grid ...\n";
const char kForegroundSyntax[] =
    "Syntax:\n set foreground <s_html> [<s_anchor>]\n set foreground <ali>\n set foreground <table>\n set "
    "foreground center {table|alignment|html|graphic}\n";

// The colour bytes set color may change, chosen by its words.
struct Targets {
  // xstick has no colour byte of its own: colourAtom writes the stick and the ball byte for it.
  // ribbon and residue are handled per residue in vkSetColor, not there.
  bool wire, stick, ball, xstick, cpk, skin, surface, ribbon, base, site, residue, atom, variable, pharmacophore;
};

Targets readTargets() {
  Targets t;
  t.wire = gecmop(cm_wire);
  t.stick = gecmop(cm_stick);
  t.ball = gecmop(cm_ball);
  t.xstick = gecmop(cm_xstick);
  t.cpk = gecmop(cm_cpk);
  t.skin = gecmop(cm_skin);
  t.surface = gecmop(cm_surface);
  t.ribbon = gecmop(cm_ribbon);
  t.base = gecmop(cm_base);
  t.site = gecmop(cm_site);
  gecmop(cm_label);  // accepted, changes nothing
  t.residue = gecmop(cm_residue);
  t.atom = gecmop(cm_atom);
  t.variable = gecmop(cm_variable);
  t.pharmacophore = gecmop(cm_pharmacophore);
  return t;
}

// The palette index named by the next unknown word or a string argument
// (which wins); 0, the reset, when neither names a colour.
int readColour() {
  // 0 stands until a word or string names a colour. The string is looked up second and overwrites
  // k even when its own lookup fails, so a bad string after a good word still ends as the reset.
  int k = 0;
  if (S_CMWD* w = gecmar(WD_UNKNOWN)) k = vkfnkr(static_cast<const char*>(w->value));
  if (const char* name = gecmst(nullptr)) k = vkfnkr(name);
  // A negative lookup result becomes 0, and anything larger is cut to its low byte to fit the
  // unsigned char fields: 300 would become 44.
  return k < 0 ? 0 : k & 0xff;
}

// The colour bytes of one atom; the number of bytes set (xstick sets two).
int colourAtom(S_AT* a, const Targets& t, unsigned char c) {
  int n = 0;
  // Counts only the bytes it writes, so the caller can tell an untouched atom (0) from a coloured
  // one.
  auto put = [&n, c](bool on, unsigned char* byte) {
    if (on) *byte = c, n++;
  };
  put(t.wire, &a->wireColor);
  // Joining the two flags in one call keeps the count right: stick and xstick together still write
  // this byte once.
  put(t.stick || t.xstick, &a->stickColor);
  put(t.ball || t.xstick, &a->ballColor);
  put(t.cpk, &a->cpkColor);
  put(t.skin, &a->skinColor);
  put(t.surface, &a->surfaceColor);
  put(t.base, &a->atomBaseColor);
  put(t.site, &a->atomSiteColor);
  put(t.atom, &a->atomLabelColor);
  put(t.variable, &a->varLabelColor);
  return n;
}

// The next argument word of a kind, constant or variable type.
S_CMWD* nextOfKind(int variableType) {
  // Relies on the word types being numbered so that the constant kind sits directly below its
  // variable kind. The constant is tried first.
  S_CMWD* w = gecmar(variableType - 1);
  return w ? w : gecmar(variableType);
}

// A value of the command line rather than a stored variable.
bool isTemporary(const S_CMWD* w) { return !w->value || isbfcm(w->value); }

int checkHtml(S_CMWD* w) {
  // This test has to precede the cast, because isTemporary also catches a null value, which the
  // flags test below would dereference.
  if (isTemporary(w)) return wrer("[3985] cannot work with temporary strings");
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  if (!(s->flags & VA_HTML_TEXT)) return wrer("[3986] argument is not an html string");
  nextOfKind(WD_STRING);  // the optional anchor
  return 1;
}

}  // namespace scenesettings

int vkfnkrph4(const S_AT*) {
  const int k = vkfnkr("red");
  return k < 0 ? 0 : k;
}

int vkSetColorAlignment() {
  S_CMWD* w = scenesettings::nextOfKind(WD_ALIGNMENT);
  S_VAAL* al = w ? static_cast<S_VAAL*>(w->value) : nullptr;
  // The schemas are loaded before their count is taken, since the range check below depends on
  // that count.
  if (!al || !load_ali_colors(0)) return 0;
  const int rows = aliColorSchemaCount();
  int index;
  if (const char* name = gecmst(nullptr)) {
    index = findAliColorSchemeByName(al, name);
    if (index < 0) return wrer("cannot find color schema '%s'\n", name);
  } else {
    const int given = gecmii(9);
    // The user counts from 1 and the schema index from 0. Three indexes past the counted rows are
    // also accepted: with 10 rows, 1 to 13 pass and become 0 to 12.
    index = given - 1;
    if (index < 0 || index > rows + 2) return wrer("schema index %d is out of range [1-%d]\n", given, rows + 3);
  }
  return setAliColorScheme(al, index);
}

int vkSetColor() {
  using namespace scenesettings;
  // The alignment form leaves before any atom selection is read, as it sets a schema on the
  // alignment and touches no atom or residue.
  if (fncmar(WD_ALIGNMENT, 0) || fncmar(WD_ALIGNCONST, 0)) return vkSetColorAlignment();
  const int slot = gecmsl(0);
  const Targets t = readTargets();
  int c = readColour();
  const uint32_t b = slotBit(slot);
  int colours = 0, atoms = 0, residues = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // The selection bit is tested at each level from object to atom, so an atom is reached only if
    // its residue, molecule and object carry the bit too.
    if (!(ob->selMask & b)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & b)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & b)) continue;
        // Counts the selected residues visited, whether or not a byte in them changes.
        residues++;
        if (t.ribbon) re->ribbonColor = static_cast<unsigned char>(c), colours++;
        if (t.residue) re->resLabelColor = static_cast<unsigned char>(c), colours++;
        // The atom chain runs on into the next residue, so the a->re test is what ends the walk at
        // this one.
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!(a->selMask & b)) continue;
          if (t.pharmacophore) c = vkfnkrph4(a);
          int n = colourAtom(a, t, static_cast<unsigned char>(c));
          colours += n;
          // An atom counts once however many bytes it got: xstick on 10 atoms reports 20 colors in
          // 10 atoms.
          if (n) atoms++;
        }
      }
    }
  }
  if (settingOn("l_info")) wrou(" Info> %d colors in %d atoms and %d residues reset\n", colours, atoms, residues);
  return 1;
}

int vkSetTransparent() {
  using namespace scenesettings;
  const bool off = gecmop(cm_off);
  // stick and xstick share one bit, so turning either off makes both opaque.
  unsigned bits = 0;
  if (gecmop(cm_ribbon)) bits |= 0x20000;
  if (gecmop(cm_skin)) bits |= 0x20;
  if (gecmop(cm_stick)) bits |= 0x2;
  if (gecmop(cm_xstick)) bits |= 0x2;
  if (!bits) return wrer("%s", kTransparentSyntax);
  unsigned& mask = sh->ext->transparentRep;
  // Only the named bits change: with 0x22 set, "off skin" leaves 0x2. The mask is kept even when
  // graphics are inactive.
  mask = off ? mask & ~bits : mask | bits;
  if (sh->graphicsActive) {
    // Skins are redone by their own call, before the lists are compiled and the window is redrawn.
    if (bits & 0x20) dsSkin(-1, nullptr, DSO_MOLECULE | DSO_MUTE | DSO_REFRESH);
    compileLists(0xf7fff, 0);
    vkRedraw(1);
  }
  return 1;
}

int vkSetAtomBallRadius() {
  using namespace scenesettings;
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (!sel) return wrer("%s", kAtomBallSyntax);
  // The low five bits of the word's code hold the selection slot, 0 to 31.
  const int slot = static_cast<int>(sel->code) & 31;
  const uint32_t b = slotBit(slot);
  // Counting comes first so that an array of the wrong length is refused before any atom is
  // changed.
  int count = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & b) count++;
  const S_VADBAY* radii = gecmdbay();
  if (radii && radii->size != count)
    return wrer("selection size vs array mismatch [%d vs %d]\n", radii->size, count);
  const S_CMWD* given = radii ? nullptr : gecmnu();
  // With neither array nor number the radius is 0, which the message below reports as a reset.
  const double r = given ? given->real : 0;
  int i = 0;
  // Must visit atoms in the same order and under the same test as the counting loop: i advances
  // once per selected atom, so it stays inside the array only because the counts matched.
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->selMask & b) set_atom_exradius(a, static_cast<float>(radii ? radii->pt[i++] : r));
  if (settingOn("l_info")) wrou(" Info> %d ball radiuses %sset\n", count, !radii && r == 0 ? "re" : "");
  if (sh->graphicsActive) {
    compileLists(0xa, 0);
    vkRedraw(1);
  }
  return 1;
}

int vkSetBallProp() {
  if (gecmop(cm_grid)) return vkSetBallPeriodPairDist();
  return wrer("wrong arguments. %s", scenesettings::kBallSyntax);
}

// Checks its arguments and stores nothing; a valid form just returns 1.
int vkSetForeground() {
  using namespace scenesettings;
  if (gecmop(cm_center)) {
    if (gecmop(cm_table) || gecmop(cm_alignment) || gecmop(cm_html) || gecmop(cm_graphic)) return 1;
    return wrer("[3984] wrong command. %s", kForegroundSyntax);
  }
  if (S_CMWD* w = nextOfKind(WD_STRING)) return checkHtml(w);
  if (S_CMWD* w = nextOfKind(WD_TABLE))
    return isTemporary(w) ? wrer("[3985] cannot work with temporary tables") : 1;
  if (S_CMWD* w = nextOfKind(WD_ALIGNMENT))
    return isTemporary(w) ? wrer("[3985] cannot work with temporary alignments") : 1;
  return wrer("[3984] wrong command. %s", kForegroundSyntax);
}

int vkAddGrobLines() {
  S_VAGROB* g = gecmgrob();
  if (!g) return 0;
  // Whether the object lives in scratch memory decides both how its old lines are released and
  // where the new ones are allocated, so the two must agree.
  const bool scratch = isbfcm(g) != 0;
  killGrobLines(g, scratch);
  // Three lines per triangle, widened before multiplying so that a large ntr cannot overflow int.
  // An object without triangles ends here with success.
  const long long n = 3LL * g->ntr;
  if (n == 0) return 1;
  int* ll = static_cast<int*>(scratch ? banew(sizeof(int) * 2 * n)
                                      : vkNNew(sizeof(int), 2 * n, "int", "vkcommands", __LINE__));
  if (!ll) return 0;
  for (int t = 0; t < g->ntr; t++) {
    const int* v = g->tr + 3 * t;
    int* l = ll + 6 * t;
    // Each line is a pair of vertex numbers, so triangle (4, 7, 9) gives 4-7, 7-9, 9-4. Edges are
    // not merged: two triangles sharing an edge yield six lines, the shared one twice.
    l[0] = v[0], l[1] = v[1], l[2] = v[1], l[3] = v[2], l[4] = v[2], l[5] = v[0];
  }
  // The array is attached only once it is filled; nll counts lines, half the number of ints in ll.
  g->ll = ll;
  g->nll = static_cast<int>(n);
  return 1;
}
