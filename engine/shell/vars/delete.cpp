// The delete command's order of decisions: syntax, aliases, clearing the
// shell, sub-commands of other families, the argument check with dropped
// words, the class-keyword scan and the class-wide deletions with their
// sub-commands; objects, named words and atoms follow in their own files.
#include "engine/shell/vars/delete.h"
#include "engine/shell/vars/exprwords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/objects/commands/tethers.h"  // setSelfTether
#include "engine/objects/commands/treebreak.h"  // vkBreakVEKtree
#include "engine/objects/model/objtree.h"  // selection levels
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/collections.h"
#include "engine/shell/interp/dircmds.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/sysfiles.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/delparts.h"
#include "engine/shell/vars/setterm.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"

int vxfull = 0;

namespace delcmd {

Options given;
// mute, which the command takes before its forms are told apart.
bool mutedDelete = false;

bool has(int code) { return code >= 0 && code < VK_N_COMMANDS && sh->keywordGiven[code]; }

namespace {

struct Store {
  const void* base;
  int count;
  size_t size;
};

Store storeOf(int type) {
  switch (type | 1) {
    case WD_INTEGER: return {sh->vaii, sh->nIntegers, sizeof *sh->vaii};
    case WD_REAL: return {sh->vadb, sh->nReals, sizeof *sh->vadb};
    case WD_STRING: return {sh->vast, sh->nStrings, sizeof *sh->vast};
    case WD_IARRAY: return {sh->vaiiay, sh->nIarrays, sizeof *sh->vaiiay};
    case WD_RARRAY: return {sh->vadbay, sh->nRarrays, sizeof *sh->vadbay};
    case WD_SARRAY: return {sh->vastay, sh->nSarrays, sizeof *sh->vastay};
    case WD_LOGICAL: return {sh->valo, sh->nLogicals, sizeof *sh->valo};
    case WD_MATRIX: return {sh->vamt, sh->nMatrices, sizeof *sh->vamt};
    case WD_SEQUENCE: return {sh->vase, sh->nSequences, sizeof *sh->vase};
    case WD_ALIGNMENT: return {sh->vaal, sh->nAlignments, sizeof *sh->vaal};
    case WD_PROFILE: return {sh->vapf, sh->nProfiles, sizeof *sh->vapf};
    case WD_MAP: return {sh->vamp, sh->nMaps, sizeof *sh->vamp};
    case WD_GROB: return {sh->vagrob, sh->nGrobs, sizeof *sh->vagrob};
    case WD_TABLE: return {sh->vatb, sh->nTables, sizeof *sh->vatb};
    case WD_PREFERENCE: return {sh->vapref, sh->nPreferences, sizeof *sh->vapref};
    case WD_ASELECTION: return {sh->vaslat, sh->nAtomSelections, sizeof *sh->vaslat};
    case WD_VSELECTION: return {sh->vaslva, sh->nVarSelections, sizeof *sh->vaslva};
    case WD_PARRAY: return {sh->vaptay, sh->nParrays, sizeof *sh->vaptay};
    default: return {nullptr, 0, 1};
  }
}

}  // namespace

int storedKind(const S_CMWD* w, int* index) {
  *index = -1;
  if (w->type < WD_INTCONST || w->type > WD_PARRAY || !w->value) return w->type;
  Store s = storeOf(w->type);
  const char* base = static_cast<const char*>(s.base);
  const char* p = static_cast<const char*>(w->value);
  if (!base || p < base || p >= base + s.size * static_cast<size_t>(s.count)) return w->type;
  if ((p - base) % static_cast<long>(s.size)) return w->type;
  *index = static_cast<int>((p - base) / static_cast<long>(s.size));
  return w->type | 1;
}

}  // namespace delcmd

namespace deletecmd {

using delcmd::given;
using delcmd::has;

const char kSyntax[] =
    "Syntax:\n delete <class> [ selection ] [ <class2> .. ]\n delete alias <alias>\n delete <obj1> "
    "<obj2> ...\n delete [mute] <namePattern>\n delete variable <array> <i_index>\n delete "
    "<parray>[<i_index>|<I_index_list>]\n delete all [compress (vkb/slides cleanup)]\n delete "
    "dravex table <s_name>\n delete selftether [<as>]\n";

// The classes of a bare delete (and of every named word without a class).
const int kDefaultClasses[] = {cm_integer, cm_real,    cm_string,   cm_logical,    cm_iarray,
                               cm_rarray,  cm_sarray,  cm_matrix,   cm_sequence,   cm_alignment,
                               cm_profile, cm_map,     cm_grob,     cm_table,      cm_parray,
                               cm_preference, cm_aselection, cm_vselection, cm_macro, cm_object};

// First words whose sub-commands read their own arguments.
const int kOwnArguments[] = {cm_bond,   cm_conf,   cm_disulfide, cm_drestraint, cm_hydrogen,
                             cm_label,  cm_object, cm_peptide,   cm_selftether, cm_sequence,
                             cm_site,   cm_term,   cm_tether,    cm_variable,   cm_vrestraint};

// Keywords the argument check keeps.
const int kKept[] = {cm_link,    cm_list,     cm_macro,   cm_model,      cm_alignment, cm_angle,
                     cm_aselection, cm_atom,  cm_boundary, cm_command,   cm_distance,  cm_directory,
                     cm_factor,  cm_grob,     cm_hbond,   cm_html,       cm_iarray,    cm_image,
                     cm_integer, cm_label,    cm_logical, cm_map,        cm_matrix,    cm_object,
                     cm_parray,  cm_preference, cm_profile, cm_rarray,   cm_real,      cm_sarray,
                     cm_sequence, cm_session, cm_site,    cm_slide,      cm_stack,     cm_sstructure,
                     cm_string,  cm_table,    cm_torsion, cm_variable,   cm_view,      cm_volume,
                     cm_all};

template <size_t N>
bool inList(const int (&list)[N], long code) {
  for (int c : list)
    if (c == code) return true;
  return false;
}

S_CMWD* firstWord() { return sh->command ? sh->command->next : nullptr; }

// Whether the argument check keeps the word.
bool keptWord(const S_CMWD* w) {
  switch (w->type) {
    case WD_MACRO:
    case WD_ASELCONST:
    case WD_VSELCONST:
    case WD_STRCONST:
      return true;
    case WD_COMMAND:
      if (w->code == cm_restore)
        return w->prev && (w->prev->type == WD_ASELCONST || w->prev->type == WD_ASELECTION);
      return inList(kKept, w->code);
    default: {
      int index;
      if (delcmd::storedKind(w, &index) & 1) return true;
      return w->type == WD_PARRAYCONST && w->value && static_cast<const S_VAPTAY*>(w->value)->pendingIndex;
    }
  }
}

const char* wordText(const S_CMWD* w) {
  if (w->type == WD_COMMAND && w->code >= 0 && w->code < VK_N_COMMANDS) return commands_[w->code];
  if (w->type == WD_UNKNOWN && w->value) return static_cast<const char*>(w->value);
  return "";
}

// Drops the words the command cannot take, with a warning for each.
void checkArguments() {
  S_CMWD* first = firstWord();
  if (first && first->type == WD_COMMAND && inList(kOwnArguments, first->code)) return;
  bool warn = settingOn("l_warn");
  for (S_CMWD* w = first; w;) {
    S_CMWD* next = w->next;
    if (!keptWord(w)) {
      if (warn && sh->keyboardInput)
        wrwarn(" Warning> [100] skipping wrong argument %s\n", wordText(w));
      else if (warn)
        wrwarn(" Warning> [101] skipping wrong argument %s in '%s'\n", wordText(w),
               sh->rawLine ? sh->rawLine : "");
      unlinkWord(w);
    }
    w = next;
  }
}

// Deletes the records of a store from the last down to its system count,
// those with the protected bit skipped and, with the option selection,
// only selected ones.
int deleteClass(int (*dt)(int), const int* count, int bottom, void* records, size_t size,
                unsigned flagsNeeded, bool useSelection, bool skipProtected) {
  int ok = 1;
  for (int i = *count - 1; i >= bottom; i--) {
    if (i >= *count) continue;
    const S_VAANY* r =
        reinterpret_cast<const S_VAANY*>(static_cast<const char*>(records) + size * static_cast<size_t>(i));
    if (skipProtected && (r->flags & VA_PROTECTED)) continue;
    if (useSelection && given.selection && !(r->flags & VA_SELECTED)) continue;
    if (flagsNeeded && !(r->flags & flagsNeeded)) continue;
    ok &= dt(i) ? 1 : 0;
  }
  return ok;
}

// Parrays of an item kind (0: any), with the filter of pair-distance kinds.
int deleteParrays(int kind, bool (*keep)(const S_VAPTAY*)) {
  int ok = 1;
  for (int i = sh->nParrays - 1; i >= sh->nSysParrays; i--) {
    if (i >= sh->nParrays) continue;
    const S_VAPTAY* p = &sh->vaptay[i];
    if (p->flags & VA_PROTECTED) continue;
    if (given.selection && !(p->flags & VA_SELECTED)) continue;
    if (kind && p->itemKind != kind) continue;
    if (keep && !keep(p)) continue;
    ok &= dtParray(i) ? 1 : 0;
  }
  return ok;
}

// Views: one whose name holds a point is a table column, and its table
// goes whole.
int deleteSlides() {
  int ok = 1;
  for (int i = sh->nParrays - 1; i >= sh->nSysParrays; i--) {
    if (i >= sh->nParrays) continue;
    const S_VAPTAY* p = &sh->vaptay[i];
    if ((p->flags & VA_PROTECTED) || p->itemKind != 6) continue;
    if (given.selection && !(p->flags & VA_SELECTED)) continue;
    if (std::strchr(p->name, '.')) {
      int table = vkfntb(p->name);
      if (table >= 0) {
        ok &= dtTable(table, 1) ? 1 : 0;
        continue;
      }
    }
    ok &= dtParray(i) ? 1 : 0;
  }
  return ok;
}

// Whether a table has a column of views (parray item kind 6).
bool hasViewColumn(const S_VATB* t) {
  for (int c = 0; t->tb && t->tbty && c < t->nCol; c++)
    if (t->tbty[c] == WD_PARRAYCONST && t->tb[c] && static_cast<const S_VAPTAY*>(t->tb[c])->itemKind == 6)
      return true;
  return false;
}

// User tables; with gui only those without a column of views.
int deleteTables() {
  int ok = 1;
  for (int i = sh->nTables - 1; i >= sh->nSysTables; i--) {
    if (i >= sh->nTables) continue;
    const S_VATB* t = &sh->vatb[i];
    if (t->flags & VA_PROTECTED) continue;
    if (given.selection && !(t->flags & VA_SELECTED)) continue;
    if (given.gui && hasViewColumn(t)) continue;
    ok &= dtTable(i, 1) ? 1 : 0;
  }
  return ok;
}

int dtAllOf(int (*dt)(int), const int* count) {
  int ok = 1;
  for (int i = *count - 1; i >= 0; i--)
    if (i < *count) ok &= dt(i) ? 1 : 0;
  return ok;
}

int dtGrobQuiet(int index) { return dtGrobNoRedraw(index, nullptr); }

bool pairDistanceWanted(const S_VAPTAY*) {
  // Every pair-distance set counts until the sets carry their kind.
  return true;
}

#define ARGS_OF(store, sys, rec) &sh->store, sh->sys, sh->rec, sizeof *sh->rec

// The class-wide deletions, in the table's order.
int deleteClasses() {
  int ok = 1;
  if (has(cm_macro)) ok &= dtAllOf(dtMacro, &sh->nMacros);
  if (has(cm_integer)) ok &= deleteClass(dtInteger, ARGS_OF(nIntegers, nSysIntegers, vaii), 0, true, true);
  if (has(cm_real)) ok &= deleteClass(dtReal, ARGS_OF(nReals, nSysReals, vadb), 0, true, true);
  if (has(cm_string)) {
    unsigned need = has(cm_command) ? VA_COMMAND_TEXT : has(cm_html) ? VA_HTML_TEXT : 0;
    ok &= deleteClass(dtString, ARGS_OF(nStrings, nSysStrings, vast), need, true, true);
  } else if (has(cm_html)) {
    ok &= deleteClass(dtString, ARGS_OF(nStrings, nSysStrings, vast), VA_HTML_TEXT, true, true);
  }
  if (has(cm_label)) ok &= dtAllStringLabels(0);
  if (has(cm_logical)) ok &= deleteClass(dtLogical, ARGS_OF(nLogicals, nSysLogicals, valo), 0, false, false);
  if (has(cm_iarray)) ok &= deleteClass(dtIarray, ARGS_OF(nIarrays, nSysIarrays, vaiiay), 0, true, true);
  if (has(cm_rarray) && !has(cm_view))
    ok &= deleteClass(dtRarray, ARGS_OF(nRarrays, nSysRarrays, vadbay), 0, true, true);
  if (has(cm_sarray)) ok &= deleteClass(dtSarray, ARGS_OF(nSarrays, nSysSarrays, vastay), 0, true, true);
  if (has(cm_parray)) ok &= deleteParrays(0, nullptr);
  if (has(cm_model)) ok &= deleteParrays(3, nullptr);
  if (has(cm_image)) ok &= deleteParrays(8, nullptr);
  if (has(cm_distance) || has(cm_hbond) || has(cm_angle) || has(cm_torsion) ||
      (has(cm_label) && has(cm_volume))) {
    ok &= deleteParrays(16, pairDistanceWanted);
    if (sh->graphicsActive) compileLists(4096, 0), vkRedraw(0);
  }
  if (has(cm_slide)) ok &= deleteSlides();
  if (has(cm_tree)) ok &= deleteParrays(4, nullptr);
  if (has(cm_preference))
    ok &= deleteClass(dtPreference, ARGS_OF(nPreferences, nSysPreferences, vapref), 0, false, true);
  if (has(cm_matrix)) ok &= deleteClass(dtMatrix, ARGS_OF(nMatrices, nSysMatrices, vamt), 0, true, true);
  if (has(cm_alignment)) ok &= dtAllOf(dtAlignment, &sh->nAlignments);
  if (has(cm_profile)) ok &= dtAllOf(dtProfile, &sh->nProfiles);
  if (has(cm_table)) ok &= deleteTables();
  if (has(cm_map)) ok &= dtAllOf(dtMap, &sh->nMaps);
  if (has(cm_grob)) {
    ok &= dtAllOf(dtGrobQuiet, &sh->nGrobs);
    if (sh->graphicsActive) compileLists(0xf7fff, 0), vkRedraw(0);
  }
  if (has(cm_aselection))
    ok &= deleteClass(dtAselect, ARGS_OF(nAtomSelections, nSysAtomSelections, vaslat), 0, false, false);
  if (has(cm_vselection))
    ok &= deleteClass(dtVselect, ARGS_OF(nVarSelections, nSysVarSelections, vaslva), 0, false, false);
  return ok;
}

// The sub-command keywords of the class part; -1 when none was given.
int classSubcommand(bool argumentsRemain) {
  if (has(cm_sstructure)) return vkDtSstructure();
  if (has(cm_sequence)) return dtSequences(argumentsRemain);
  if (has(cm_variable) && has(cm_type)) return dtVaType();
  if (has(cm_term)) return vkSetTerm(0, given.only, gecmst(nullptr));
  if (has(cm_stack)) return vkDtStack();
  if (has(cm_conf)) return dtConf();
  if (has(cm_bond)) {
    if (has(cm_peptide)) return vkDtPebo();
    if (has(cm_disulfide)) return vkDtSsbo();
    return vkMkDtBond(0x100ULL | (has(cm_auto) ? 8ULL : 0) | (given.split ? 0x800000000ULL : 0));
  }
  if (has(cm_drestraint)) return vkDtDrestraint();
  if (has(cm_vrestraint)) return vkDtVrestraint();
  if (has(cm_tether)) return vkDtTether();
  if (has(cm_selftether)) return setSelfTether(gecmsl(-1), nullptr, nullptr, TZ_DELETE);
  if (has(cm_list)) return dtInteractionLists();
  if (has(cm_site)) return vkDtSite();
  if (has(cm_directory)) return vkDtDir();
  if (has(cm_session)) return dtSession();
  if (has(cm_boundary)) {
    int r = dtBoundary();
    if (settingOn("l_info")) wrou(" Info> electrostatic boundary deleted\n");
    return r;
  }
  return -1;
}

// A selection made by the command line itself, not a named one.
bool isTemporary(const S_CMWD* w) {
  int index;
  return w && w->type == WD_ASELCONST && !(delcmd::storedKind(w, &index) & 1);
}

bool isTempSelection(const S_CMWD* w, int level) {
  return isTemporary(w) && sh->slotLevel[w->code & 31] == level;
}

// Steps 10 to 15: classes, objects, molecules, named words, atoms.
int deleteByClass() {
  Undo(3, 1);
  unsigned char anyClass = 0, all = given.all ? 1 : 0;
  if (given.all) pucmop(cm_all);
  fuClassMask(&anyClass, &all);
  if (given.selection) sh->keywordGiven[cm_selection] = 1;
  if (given.unknown) sh->keywordGiven[cm_unknown] = 1;
  if (settingOn("l_bug"))
    wrou(" Debug> icxs and icall masks: %s %s\n", anyClass ? "exist" : "not", all ? "all" : "specific");
  int ok = 1;
  if (anyClass) {
    // Hydrogens and links end the command also with argument words: a link
    // deletion reads its own selection.
    if (has(cm_hydrogen)) return dtHydrogen(all ? 4 : 0);
    if (has(cm_link)) {
      unsigned long long bits = (has(cm_alignment) ? 2ULL : 0) | (has(cm_variable) ? 0x10000ULL : 0) |
                                (has(cm_sequence) ? 0x4000000000ULL : 0);
      return vkDtLink(bits);
    }
    if (!firstWord()) ok = deleteClasses();
    int r = classSubcommand(firstWord() != nullptr);
    if (r >= 0) return ok && r;
  }
  S_CMWD* first = firstWord();
  if ((anyClass && has(cm_object)) || isTempSelection(first, LEVEL_OBJECT))
    return ok & delcmd::deleteObjects(anyClass && has(cm_object));
  if ((anyClass && has(cm_molecule)) || isTempSelection(first, LEVEL_MOLECULE))
    return ok & delcmd::deleteMolecules(anyClass && has(cm_molecule));
  if (!(anyClass && has(cm_atom)) && !isTemporary(first))
    return ok & delcmd::deleteNamed();
  return ok & delcmd::deleteAtoms(anyClass && has(cm_atom));
}

// Steps 6 and 7: index options and the sub-commands of other families.
int subcommand() {
  if (!fncmop(cm_label) && !fncmop(cm_hydrogen)) {
    if (S_CMWD* v = geopar(cm_index, WD_STRCONST)) {
      if (S_VAPTAY* p = gecmptay(24)) return deleteCollectionIndex(p, static_cast<const char*>(v->value), nullptr);
    }
    if (S_CMWD* v = geopar(cm_index, WD_SARRAY)) {
      if (S_VAPTAY* p = gecmptay(24))
        return deleteCollectionIndex(p, nullptr, static_cast<const S_VASTAY*>(v->value));
    }
    if (S_CMWD* v = geopar(cm_index, WD_INTCONST)) {
      if (S_CMWD* a = gecmay()) return deleteArrayIndex(a->type, a->value, static_cast<int>(v->code), nullptr);
    }
    if (S_CMWD* v = geopar(cm_index, WD_IARRAY)) {
      if (S_CMWD* a = gecmay())
        return deleteArrayIndex(a->type, a->value, -1, static_cast<const S_VAIIAY*>(v->value));
    }
  }
  if (gecmop(cm_field)) return vkDeleteField();
  if (gecmop(cm_system)) return vkDeleteSystem();
  if (gecmop(cm_chemical)) return vkDeleteChemical();
  if (gecmop(cm_plot)) return vkDeletePlot();
  if (gecmop(cm_separator)) return vkBreakVEKtree(0);
  if (gecmop(cm_salt)) return vkDeleteSalt();
  if (gecmop(cm_dravex))
    return vkDeleteDravex((given.all ? 4ULL : 0) | (given.mute ? 0x40000ULL : 0));
  return -1;
}

int runDelete() {
  S_CMWD* first = firstWord();
  if (!first || (isKeyword(first, cm_help) && !first->next)) return wrer("%s", kSyntax);
  if (gecmop(cm_alias)) {
    // The alias is the third blank-separated word of the line as typed.
    const char* t = sh->rawLine ? sh->rawLine : "";
    for (int word = 0; word < 2; word++) {
      while (*t == ' ' || *t == '\t') t++;
      while (*t && *t != ' ' && *t != '\t') t++;
    }
    while (*t == ' ' || *t == '\t') t++;
    if (sh->command) sh->command->next = nullptr;
    return dtAlias(t);
  }
  given = delcmd::Options{};
  given.all = gecmop(cm_all) != 0;
  given.mute = delcmd::mutedDelete;
  if (!firstWord()) return deleteAll(0);
  first = firstWord();
  if (isKeyword(first, cm_compress) && !first->next) {
    gecmop(cm_compress);
    return deleteAllCompress();
  }
  given.selection = gecmop(cm_selection) != 0;
  given.unknown = gecmop(cm_unknown) != 0;
  given.only = gecmop(cm_only) != 0;
  given.split = gecmop(cm_split) != 0;
  given.gui = gecmop(cm_gui) != 0;
  int r = subcommand();
  if (r >= 0) return r;
  if (!firstWord()) return wrer("[1078] wrong arguments in delete");
  checkArguments();
  return deleteByClass();
}

S_VALO* confirmSetting() {
  int type = 0;
  S_VALO* r = static_cast<S_VALO*>(fnimnaValue("l_confirm", &type));
  return type == WD_LOGICAL ? r : nullptr;
}

}  // namespace deletecmd

using namespace deletecmd;

void fuClassMask(unsigned char* anyClass, unsigned char* all) {
  using deletecmd::firstWord;
  bool a = gecmop(cm_all) != 0;
  vxfull = gecmop(cm_full) ? 1 : 0;
  std::memset(sh->keywordGiven, 0, sizeof sh->keywordGiven);
  bool any = false;
  for (S_CMWD* w = firstWord(); w;) {
    S_CMWD* next = w->next;
    if (w->type == WD_COMMAND && w->code >= 0 && w->code < VK_N_COMMANDS) {
      sh->keywordGiven[w->code] = 1;
      any = true;
      unlinkWord(w);
    }
    w = next;
  }
  if (!any || sh->keywordGiven[cm_svariable]) {
    for (int c : kDefaultClasses) sh->keywordGiven[c] = 1;
    if (a || (all && *all)) {
      sh->keywordGiven[cm_function] = 1;
      sh->keywordGiven[cm_command] = 1;
      sh->keywordGiven[cm_alias] = 1;
    }
  }
  if (anyClass) *anyClass = any ? 1 : 0;
  if (all) *all = (a || *all) ? 1 : 0;
}

int vkDelete() {
  // With mute no question is asked, and l_confirm is back as it was when
  // the command ends, whatever way it ends.
  delcmd::mutedDelete = gecmop(cm_mute) != 0;
  S_VALO* confirm = delcmd::mutedDelete ? confirmSetting() : nullptr;
  unsigned char saved = confirm ? confirm->value : 0;
  if (confirm) confirm->value = 0;
  int r = runDelete();
  // Every word was the command's to take.
  if (sh->command) sh->command->next = nullptr;
  if (confirm) confirm->value = saved;
  // Sequence clearing outside the command reads no stale keywords.
  std::memset(sh->keywordGiven, 0, sizeof sh->keywordGiven);
  return r;
}
