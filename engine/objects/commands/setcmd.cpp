// The set command: the dispatcher on its first word and the forms of the
// view and the current object. Forms that belong to subsystems not built
// here report "not supported"; unknown words are illegal arguments.
#include "engine/objects/commands/setcmd.h"
#include "engine/objects/commands/setvarpos.h"

#include <cstring>  // for strcmp

#include "chem/commands/chemedit.h"  // vkSetEditLigand
#include "chem/commands/templates3d.h"  // vkSetTemplateCartesian
#include "engine/forcefield/energy/mcstate.h"  // vkSetConf
#include "engine/forcefield/energy/mmfftypes.h"  // setChargeMMFF
#include "engine/objects/commands/bondcmd.h"
#include "engine/objects/model/confstack.h"  // loadStackFromOb
#include "engine/objects/commands/keycmds.h"  // vkSetKey
#include "engine/objects/build/mkhydrogens.h"  // vkSetHydrogen
#include "engine/objects/model/objtree.h"
#include "engine/objects/commands/pmfset.h"    // vkSetPmf
#include "engine/objects/model/selslots.h"
#include "engine/objects/commands/setinline.h"
#include "engine/objects/commands/setproperty.h"  // vkSetProperty
#include "engine/objects/commands/setgrobprop.h"  // vkSetGrobForm, vkSetGrobValue
#include "engine/objects/commands/setstackprop.h"  // vkSetStackForm
#include "engine/objects/commands/setsymmetry.h"  // vkSetSymmetry
#include "engine/objects/commands/settable.h"  // vkSetTableForm, vkSetaacmmt
#include "engine/objects/commands/settorsion.h"  // vkSetTorsion, vkSetTautomerForm
#include "engine/objects/commands/settypes.h"  // vkSetType, vkSetCharge
#include "engine/objects/commands/setvalues.h"
#include "engine/objects/commands/sitecmd.h"   // vkSetSite
#include "engine/objects/commands/tethers.h"   // vkSetTether, vkSetSelfTether
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/dircmds.h"
#include "engine/objects/commands/restraintcmds.h"
#include "engine/objects/commands/treebreak.h"
#include "engine/shell/interp/fieldcmds.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/movecmd.h"    // vkSetOrderIndex, vkSetTreeProperty
#include "engine/shell/interp/objloops.h"   // vknoob
#include "engine/shell/interp/renamecmd.h"  // vkSetName
#include "engine/shell/interp/setforms.h"   // vkSetWindow, vkSetObjectMenu
#include "engine/shell/vars/setterm.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/dravex/vksql_manage.h"  // vkSetDravex
#include "tables/shell/tablecmds.h"  // vkSetFormat, vkSetGroupColumn, vkLinkTableObject

namespace {

// Runs the set command by taking words off the parsed command and letting the first one choose the
// handler. vkSet turns away unknown words, sends graphics objects and selections to their own
// value forms, and checks command words against kSetForms before its switch calls a handler. The
// handlers pull their remaining arguments from the same shared command, so a word taken here is
// gone for them unless it is put back with pucmop. The view and current-object forms are carried
// out here, the latter through the shell state in sh.
const char kSetSyntax[] =
    "Syntax:\n set area|atom "
    "ball|background|ball|bfactor|bond|cartesian|chain|charge|chiral|color|comment|comp_matrix|conf|\n"
    "   directory|drestraint|edit|error|factor|field|font|foreground|formal|format|grob|group|header|hydrogen|\n"
    "   index|key|label|link|map|menu|mmff|dravex|name|object|occupancy|output|plane|property .. |\n"
    "   reflection|resolution|selftether|separator|sequence "
    "reverse|site|slide|sstructure|stack|stereo|stick|swiss|symmetry|\n"
    "   table|tautomer|term|tether|texture|topology|torsion|tree|type|view <arguments>\n";

// The redraw option of dsSetView that the set and undo forms pass.
const unsigned long long kViewRedraw = 0x8000000000000ULL;

// The first words of the set forms; those not dispatched below belong to
// other subsystems.
const char* const kSetForms[] = {
    "area", "atom", "background", "ball", "bfactor", "weight", "bond", "cartesian", "chain", "charge", "chiral",
    "color", "comment", "comp_matrix", "conf", "directory", "drestraint", "dravex", "edit", "error", "factor",
    "field", "font", "foreground", "formal", "format", "grob", "group", "header", "hydrogen", "index", "key",
    "label", "link", "map", "menu", "mmff", "name", "object", "occupancy", "output", "pipe", "plane", "pmf",
    "property", "randomize", "reflection", "resolution", "reverse", "selftether", "separator", "site", "slide",
    "sstructure", "stack", "stereo", "stick", "xstick", "swiss", "symmetry", "table", "tautomer", "term", "tether",
    "texture", "topology", "torsion", "transparent", "tree", "type", "view", "vrestraint", "window"};

// Decides by the word's text, not its code, so a new form needs an entry in kSetForms as well as a
// case in vkSet. Without the entry the word is refused as an illegal argument before the switch is
// reached.
bool isSetForm(int code) {
  // The range test has to come before the loop because code indexes commands_ there. Codes 12 to
  // 316 pass if they are also below VK_N_COMMANDS; a form whose code falls outside that range is
  // refused even when its name is listed.
  if (code < 12 || code > 316 || code >= VK_N_COMMANDS) return false;
  for (const char* f : kSetForms)
    if (strcmp(commands_[code], f) == 0) return true;
  return false;
}

int wrongArguments() { return wrer("[2570] wrong arguments of  %s  command", "set"); }

}  // namespace

// Takes its arguments in the order the calls are made: the first real array is the target view, a
// following one the optional second view, then the axis text and the duration. The result is
// whatever dsSetView returns.
int vkSetViewForm() {
  Undo(cm_view, 1);
  S_VADBAY* a = gecmdbay();
  // A view needs at least 36 values: an array of 35 is refused, while 36 or more pass and the real
  // size is handed on to dsSetView.
  if (!a || a->size < 36) return wrongArguments();
  S_VADBAY* b = gecmdbay();
  // The second view is optional, so a missing array or one under 36 values becomes a null pointer
  // and the command goes on with the first view alone.
  const double* second = b && b->size >= 36 ? b->pt : nullptr;
  const char* axis = gecmst(nullptr);
  int duration = gecmii(0);
  return dsSetView(a->pt, second, a->size, duration, axis, kViewRedraw);
}

// Makes the one object marked by an object-level selection current or, with no selection given,
// steps to the next object in the list. The error returns all come before sh->cuob is assigned, so
// a refused command leaves the current object as it was.
int vkSetObject() {
  // With an empty list ruled out here, the stepping branch below can rely on firstObject and never
  // yields null.
  if (!sh->firstObject) return vknoob();
  S_OB* chosen = nullptr;
  S_CMWD* sel = gecmar(WD_ASELCONST);
  if (!sel) sel = gecmar(WD_ASELECTION);
  if (sel) {
    // The low five bits of the code give the selection slot, 0 to 31; a code of 33, for example,
    // means slot 1. The same slot indexes slotLevel and picks the bit tested in each object's
    // selMask.
    int slot = static_cast<int>(sel->code) & 31;
    if (sh->slotLevel[slot] != LEVEL_OBJECT) return wrer("[2606] object selection is expected for this operation");
    for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
      if (!(ob->selMask & slotBit(slot))) continue;
      // The scan carries on after the first match just to detect a second one, so an ambiguous
      // selection is an error and does not silently pick the earliest object.
      if (chosen) return wrer("[2607]  more than one object selected");
      chosen = ob;
    }
    if (!chosen) return wrer("[2608]  no object selected");
  } else {
    // Steps cyclically: with objects A, B, C and B current the choice is C; with C current, or
    // with no current object, it is A.
    chosen = sh->cuob && sh->cuob->next ? sh->cuob->next : sh->firstObject;
  }
  sh->cuob = chosen;
  // Runs after the switch of the current object, and only when the stack keyword is given and
  // sh->ak is set.
  if (gecmop(cm_stack) && sh->ak) loadStackFromOb(chosen, sh->ak, 0);
  return 1;
}

// The first word is taken whatever its type, and its type then decides the route. Later words stay
// in the command for the handler.
int vkSet() {
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("[2569] %s", kSetSyntax);
  // The line is printed through %s in the errors below, so a null workLine is replaced by an empty
  // text.
  const char* line = sh->workLine ? sh->workLine : "";
  if (w->type == WD_UNKNOWN) return wrer("[2568] illegal argument in: %s", line);
  if (w->type != WD_COMMAND) {
    // Graphics objects and atom or variable selections have forms of their
    // own; other values leave nothing to do.
    if (w->type >= WD_GROBCONST && w->type <= WD_GROB) return vkSetGrobValue(static_cast<S_VAGROB*>(w->value));
    if (w->type >= WD_ASELCONST && w->type <= WD_VSELECTION) return vkSetSelection(w);
    return 1;
  }
  int code = static_cast<int>(w->code);
  // This check keeps ordinary command words that are not set forms away from the switch, whose
  // default reports an internal error.
  if (!isSetForm(code)) return wrer("[2568] illegal argument in: %s", line);
  switch (code) {
    case cm_bond: return vkSetBondType();
    case cm_cartesian: return vkSetTemplateCartesian();
    case cm_edit: return vkSetEditLigand();
    case cm_window: return vkSetWindow();
    case cm_view: return vkSetViewForm();
    case cm_object: return vkSetObject();
    case cm_plane: return vkSetPlane();
    case cm_label: return vkSetLabel();
    case cm_font: return vkSetFont();
    case cm_menu: return vkSetObjectMenu();
    // Only the image variant of this form exists here; without the image keyword it ends as wrong
    // arguments.
    case cm_background: return gecmop(cm_image) ? vkSetBackgroundImage() : wrongArguments();
    case cm_slide: return vkSetSlide();
    case cm_name: return vkSetName();
    case cm_field: return vkSetField();
    case cm_index: return vkSetOrderIndex();
    case cm_tree: return vkSetTreeProperty();
    case cm_sstructure: return vkSetSStructure();
    case cm_texture: return vkSetGrobTextures();
    case cm_color: return vkSetColor();
    case cm_transparent: return vkSetTransparent();
    case cm_atom:
      // set atom ball: the ball radii; set atom type: the type form with
      // the keyword atom.
      if (gecmop(cm_ball)) return vkSetAtomBallRadius();
      if (!gecmop(cm_type)) return wrongArguments();
      // The word atom was taken as the form's first word, so it goes back for vkSetType to find.
      // The keyword type has been consumed by the test above. Since ball is tested first, it wins
      // when both keywords are present.
      pucmop(cm_atom);
      return vkSetType();
    case cm_ball: return vkSetBallProp();
    case cm_foreground: return vkSetForeground();
    case cm_drestraint: return vkSetDrestraint();
    case cm_vrestraint: return vkSetVrestraint();
    case cm_separator: return vkBreakVEKtree(1);
    case cm_tether: return vkSetTether();
    case cm_selftether: return vkSetSelfTether();
    case cm_stereo: return vkSetStereo();
    case cm_hydrogen: return vkSetHydrogen();
    case cm_type: return vkSetType();
    case cm_charge: return vkSetCharge();
    case cm_formal:
      // set formal charge: the charge form with the keyword formal.
      if (!gecmop(cm_charge)) return wrongArguments();
      // Putting formal back makes "set formal charge" reach vkSetCharge with the same keyword that
      // "set charge formal" leaves in the command.
      pucmop(cm_formal);
      return vkSetCharge();
    case cm_mmff:
      // Charges are assigned directly for the selection slot from gecmsl, while types go through
      // the shared type form with mmff put back. Charge is tested first, so it takes precedence if
      // both keywords appear.
      if (gecmop(cm_charge)) {
        setChargeMMFF(gecmsl(0));
        return 1;
      }
      if (!gecmop(cm_type)) return wrongArguments();
      pucmop(cm_mmff);
      return vkSetType();
    case cm_conf: return vkSetConf();
    case cm_area: return vkSetAreaForm();
    case cm_bfactor: return vkSetBfactor(gecmo_(cm_pharmacophore));
    // Shares the bfactor handler; the added KF_tether bit is what tells the two forms apart there.
    case cm_weight: return vkSetBfactor(gecmo_(cm_pharmacophore) | KF_tether);
    case cm_chain: return vkSetChainForm();
    case cm_chiral: return vkSetChiral();
    case cm_comment: return vkSetComment();
    case cm_header: return vkSetHeaderForm();
    case cm_occupancy: return vkSetOccupancy();
    case cm_resolution: return vkSetResolution(0);
    case cm_stick: case cm_xstick: return vkSetXstick();
    case cm_symmetry: return vkSetSymmetry();
    case cm_stack: return vkSetStackForm();
    case cm_grob: return vkSetGrobForm();
    case cm_pmf: return vkSetPmf();
    case cm_site: return vkSetSite();
    case cm_key: return vkSetKey();
    // The table and factor forms share one handler, and the boolean argument is true for factor
    // only.
    case cm_table: return vkSetTableForm(false);
    case cm_dravex: return vkSetDravex();
    case cm_factor: return vkSetTableForm(true);
    case cm_comp_matrix: return vkSetaacmmt();
    // The braces give the local variable its own scope; without them the later case labels would
    // jump over its initialization, which C++ rejects.
    case cm_term: {
      int only = gecmop(cm_only);
      return vkSetTerm(1, only, gecmst(nullptr));
    }
    case cm_property: return vkSetProperty();
    case cm_directory: return vkSetDirectory();
    case cm_error: return vkSetError();
    case cm_output: return vkSetOutput();
    case cm_pipe: return vkSetPipe();
    case cm_randomize: return vkSetRandomize();
    case cm_reflection: return vkSetReflection();
    case cm_reverse: return vkSetReverse();
    case cm_swiss: return vkSetSwiss();
    case cm_map: return vkSetMap();
    // Does no work under this word: it reports the syntax of the bond form, which is where
    // topology is set.
    case cm_topology: return wrer(" use: set bond topology <as> <s_smiles>|{<chem1> [label]} .. ");
    case cm_torsion: return vkSetTorsion();
    case cm_tautomer: return vkSetTautomerForm();
    case cm_format: return vkSetFormat();
    case cm_group: return vkSetGroupColumn();
    case cm_link: return vkLinkTableObject();
    // Reached only by a word that passed isSetForm but has no case above, so adding a name to
    // kSetForms alone leads here.
    default: return wrer("[2561] vek-absurd in vkSet");  // a form of kSetForms without its handler
  }
}
