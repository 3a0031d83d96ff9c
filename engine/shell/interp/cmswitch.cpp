// The command switch vkcmsw: the global prefix, macro calls, return and
// call, the keyword dispatch table, assignments and implicit show, the
// commands the switch runs itself (clear, exit, quit, pause, ...), the
// leftover-argument warnings and the catch frame around every command.
#include "engine/shell/interp/cmswitch.h"

#include <climits>  // for INT_MIN
#include <cstdio>   // for snprintf
#include <cstdlib>  // for free
#include <cstring>  // for strcmp, strlen, memcpy
#include <exception>
#include <new>      // for std::bad_alloc

#include "base/io/kiverror.h"
#include "engine/io/write/plotcmd.h"  // vkPlot
#include "engine/io/read/vkread.h"
#include "chem/commands/enumcmds.h"  // vkEnumerate
#include "chem/shell/ligandundo.h"  // undoLigandPop, redoLigandPop
#include "engine/projectfile/projread.h"  // vkClearProject, vkUnlockVKBFile
#include "engine/objects/commands/alignnum.h"  // vkAlign
#include "engine/objects/commands/bgjobs.h"  // mkAlias
#include "engine/objects/grob/grob.h"  // vkClearGrob
#include "engine/objects/commands/groupcmd.h"  // vkGroup
#include "engine/objects/commands/assigncmd.h"  // vkAssign
#include "engine/objects/commands/geomcmds.h"  // vkTranslate, vkTransform, vkRotate
#include "engine/objects/commands/helpweb.h"  // vkHelp, vkWeb
#include "engine/objects/commands/sortcmd.h"  // vkSort
#include "engine/objects/commands/stripcopy.h"  // vkStrip, vkCopy
#include "engine/objects/commands/setcmd.h"  // vkSet
#include "engine/objects/commands/splitcmd.h"  // vkSplit
#include "engine/shell/vars/assign.h"
#include "engine/shell/interp/testcmd.h"
#include "engine/shell/interp/appendcmd.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/delete.h"
#include "engine/projectfile/prefdefaults.h"  // vkRestorePreference
#include "engine/objects/commands/compresscmd.h"
#include "engine/projectfile/writecmd.h"      // vkWrite
#include "engine/projectfile/editcmd.h"       // vkEdit
#include "engine/shell/interp/interp_pending.h"
#include "tables/shell/tablefind.h"  // vkModifyTable
#include "engine/shell/interp/crypt.h"
#include "engine/shell/interp/interrupt.h"
#include "engine/shell/interp/redefine.h"
#include "engine/shell/vars/keep.h"
#include "engine/shell/vars/list.h"
#include "engine/shell/interp/macro.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/lineedit.h"
#include "engine/shell/interp/sysfiles.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/childproc.h"
#include "engine/util/print.h"
#include "engine/util/vkalloc.h"
#include "sql/client/vkcommon_msg.h"  // wrError2, wrErrorText
#include "tables/shell/tablecmds.h"  // group, split, join and append of tables

const char* const SELECTION_SUMMARY =
    " Syntax: a_[<obj>.]<mol>/<res>/<atom>   Types: <os> <ms> <rs> <as> <vs>\n"
    "    <field>== [!]<name_or_pattern>|<number>|<range>[,..], e.g. a_*.!a*/asn?,12:14,60 \n"
    "  Object:    a_ (current), a_*. (all), VEK CATRACE LAST \"<comment_ptn>\" \n"
    "  Molecule:   A(amino) B(bio-unit) C<chains> H(hetero) J<minlen> K(linK2ali) L(lipid) M(metal) N(nucl) P(uniProt) Q(link2seq) S(sugar) TRACE W(water) U(unknown)\n"
    "  Residue:    A B|Q<barcode> C<consensus>(X,h,s,p,o,n,a,x,g:gap) D(display,RLD) F<siteType> S<ss>(_EHB) T(term) U(unk) \"seq_pattern\"\n"
    "  Atom:       A<alter>|AS C<code> CH<hydration_code> CM (metals) D<display>(ABCDTSVWX) E H HA HD  M<mmff> O<n1>:<n2> P(polar) R(aroma) T(tethers)  X<0123>(chiral) Z(tZ) \n"
    "  Variable:   v_ (free) or V_ (all) v|V_*/*/<vars>  A(angle) B(bondlen) DL F(phase) FC(chiral) H(heavy) M(methyls) P(polarH) T(tors) V(6 positionals)\n"
    "  Expressions: ! , & , |  , <vs> & <as>, <as> & <R_6box>. Reserved: as_graph, as2_graph, as_out, as2_out\n"
    "  Functions:  Acc Atom Deletion Insertion Mol Next Obj Res Sphere Select\n"
    ;

int runCaught(int (*body)(void*), void* context, bool* caught) {
  if (caught) *caught = true;
  int result;
  try {
    result = body(context);
    if (caught) *caught = false;
  } catch (const UserInterrupt&) {
    result = 1;
  } catch (const KivError& e) {
    result = Virova_ri::wrError2(e.code(), e.message(), e.details());
  } catch (const std::bad_alloc&) {
    result = Virova_ri::wrErrorText(0, "Not enough memory. Restart is recommended");
  } catch (const std::exception& e) {
    result = Virova_ri::wrErrorText(0, e.what());
  } catch (...) {
    result = Virova_ri::wrErrorText(0, "?");
  }
  return result;
}

namespace {

// Control-word codes of return and call.

// How one command ends: whether the leftover check applies and whether the
// variable redefinitions were pushed (and not yet popped).
struct SwitchContext {
  bool leftoverCheck = false;
  bool pushed = false;
  bool warn = false;  // l_warn as last read
};


// Text of a word that carries one (unknown names, strings).
// The text of an unknown word (its value is the token's scratch copy).
const char* wordValueText(const S_CMWD* w) {
  return w->value ? static_cast<const char*>(w->value) : "";
}

// Clears the undo ring before the commands that change what it refers to.
void clearUndo() { Undo(cm_clear, 1); }

// ---- commands the switch runs itself

int callStatement() {
  if (!gecmop(cm_string)) return wrou("wrong 'call' statement\n"), 0;
  const char* text = gecmst(nullptr);
  if (!text) return wrou("wrong 'call' statement\n"), 0;
  size_t n = std::strlen(text);
  if (n == 0) return 0;
  char* copy = msnew(static_cast<int>(n + 1));  // n + 2 bytes with the NUL
  if (!copy) return 0;
  std::memcpy(copy, text, n + 1);
  if (copy[n - 1] != '\n') {
    copy[n] = '\n';
    copy[n + 1] = '\0';
  }
  if (!oecmbf(copy, 0)) return 0;  // the input stack owns the copy now
  vkEnterLoop(LOOP_OWN_HISTORY);
  return 1;
}

int clearCommand() {
  if (!sh->command->next) return clearscreen(), 1;
  if (gecmop(cm_selection)) {
    clearSelectionGraph();
    return 1;
  }
  if (gecmop(cm_graphic)) return clearGraphic(gecmsl(-1), 0);
  if (gecmop(cm_plane)) {
    const char* name = gecmst(nullptr);
    return cpPlane(name, gecmii(-1), 256);
  }
  if (gecmop(cm_error)) {
    std::memset(sh->issuedMessages, 0, sizeof sh->issuedMessages);
    sh->lastErrorText[0] = '\0';
    sh->warningFlag = 0;
    sh->lastErrorCode = 0;
    return 1;
  }
  if (gecmop(cm_key)) return vkUnlockVKBFile();
  if (gecmop(cm_project)) return vkClearProject();
  if (gecmop(cm_grob)) return vkClearGrob();
  if (gecmop(cm_pattern)) return vkClearPatternChemical();
  return 0;
}

// exit: refused inside a macro body; else prints its text and closes the
// current command input. levels[levelDepth] is the innermost open level.
int exitCommand() {
  if (sh->levelDepth > 0 && sh->levelDepth < VK_FLOW_LEVELS &&
      sh->levels[sh->levelDepth].kind == FLOW_MACRO_BODY)
    return wrer("[1069] Illegal exit within a macro body");
  if (const char* text = gecmst(nullptr)) wrou("%s\n", text);
  czcmfi();
  return 1;
}

int quitCommand() {
  if (fncmst(nullptr)) {
    sh->quitRequest = static_cast<unsigned char>(gecmii(1));
    while (char* text = gecmst(nullptr)) wrou("%s", substVars(text));
    wrou("\n");
  } else {
    int code = gecmii(-1);
    if (code != -1) sh->quitRequest = static_cast<unsigned char>(code);
  }
  vkExitVEK(0);
  // A forked child ends here: the rest of the script is the parent's.
  childExit(sh->quitRequest);
  // At the terminal quit ends the typed input: the loop then runs out.
  if (sh->keyboardInput) {
    sh->terminalEnded = 1;
    czcmfi();
  } else if (!sh->quitRequest) {
    // The engine is never ended here: quit ends the command file or text
    // it stands in (its caller goes on), or the piped standard input.
    if (sh->inputDepth > 0) czcmfi();
    else sh->terminalEnded = 1;
  }
  return 1;
}

int pauseCommand() {
  const char* text = gecmst(nullptr);
  double seconds;
  int whole = gecmii(INT_MIN);
  if (whole != INT_MIN)
    seconds = whole;
  else if (S_CMWD* w = gecmar(WD_REALCONST))
    seconds = w->real;
  else if (S_CMWD* v = gecmar(WD_REAL))
    seconds = v->real;
  else
    seconds = gecmop(cm_test) ? -666.0 : -1.0;
  return vkPause(text, seconds);
}

int modifyCommand() {
  clearUndo();
  if (S_CMWD* g = gecmar(WD_GROBCONST)) return vkModifyGrob(static_cast<S_VAGROB*>(g->value));
  S_VAPTAY* chemicals = gecmptay(1);
  if (chemicals || gecmop(cm_chemical)) return vkModifyChemical(chemicals);
  if (gecmop(cm_dravex)) return vkModifyDravex();
  if (gecmop(cm_table)) return vkModifyTable();
  return vkModify();
}

int undoCommand() {
  if (gecmop(cm_edit)) return undoLigandPop(gecmst("undolig"));
  S_CMWD* k = gecmar(WD_COMMAND);
  return Undo(k ? static_cast<int>(k->code) : cm_undo, 1);
}

// The first words without a handler: help for selection, else "invalid
// command" with an explanation for three words under l_info.
int noHandler(int code) {
  if (gecmop(cm_help)) {
    if (code == cm_selection) wrou("%s", SELECTION_SUMMARY);
    return 0;
  }
  const char* word = (code >= 0 && code < VK_N_COMMANDS && sh->commandWords)
                         ? sh->commandWords[code]
                         : "";
  wrer("[1071]  %s: invalid command", word);
  if (settingOn("l_info")) {
    if (code == cm_selection)
      wrou("   %s: a subset of objects.molecules/residues/atoms or variables\n"
           "    Summary: %s\n",
           word, SELECTION_SUMMARY);
    else if (code == cm_trajectory)
      wrou("   %s: conformations stored in a file as free internal cooridnates.\n"
           "   See also: read|write|display %s ..\n",
           word, word);
    else if (code == cm_dravex)
      wrou("   %s: a MySql database with chemical structures accessible from VEK. "
           "Summary:\n     connect|query|find dravex <args>\n"
           "     Name(dravex|sql table <s_db>);  Find(dravex,<X>,<s_tname>)\n",
           word);
  }
  return 0;
}

// The handler of every plain row of the dispatch table, by keyword code.
int (*plainHandler(int code))() {
  switch (code) {
    case cm_align: return vkAlign;
    case cm_assign: return vkAssign;
    case cm_compress: return vkCompress;
    case cm_crypt: return vkCrypt;
    case cm_display: return vkDisplay;
    case cm_edit: return vkEdit;
    case cm_enumerate: return vkEnumerate;
    case cm_find: return vkFind;
    case cm_fix: return vkFix;
    case cm_fork: return vkFork;
    case cm_group: return vkGroup;
    case cm_keep: return vkKeep;
    case cm_learn: return vkLearn;
    case cm_load: return vkLoad;
    case cm_make: return vkMake;
    case cm_menu: return vkMenu;
    case cm_minimize: return vkMinimize;
    case cm_move: return vkMove;
    case cm_plot: return vkPlot;
    case cm_predict: return vkPredict;
    case cm_print: return vkPrint;
    case cm_rotate: return vkRotate;
    case cm_select: return vkSelectMisc;
    case cm_set: return vkSet;
    case cm_show: return vkShow;
    case cm_sort: return vkSort;
    case cm_split: return vkSplit;
    case cm_ssearch: return vkSsearch;
    case cm_store: return vkStore;
    case cm_superimpose: return vkSuper;
    case cm_test: return vkTest;
    case cm_transform: return vkTransform;
    case cm_translate: return vkTranslate;
    case cm_undisplay: return vkUndisplay;
    case cm_unfix: return vkUnfix;
    case cm_unselect: return vkUnselect;
    case cm_wait: return vkWait;
    case cm_write: return vkWrite;
    case cm_alias: return mkAlias;
    case cm_center: return vkCenter;
    case cm_color: return vkColor;
    case cm_help: return vkHelp;
    case cm_history: return vkHistory;
    case cm_link: return vkLink;
    case cm_list: return vkList;
    case cm_web: return vkWeb;
    case cm_info: return vkInfo;
    case cm_label: return vkLabel;
    case cm_add: return vkAdd;
    case cm_append: return vkAppend;
    case cm_join: return vkJoinTable;
    default: return nullptr;
  }
}

// The rows with more than one call; -1 when the code has no such row.
int compoundRow(int code) {
  switch (code) {
    case cm_build:
      if (gecmop(cm_dravex)) return vkBuildDravex();
      return clearUndo(), vkBuild();
    case cm_clear: return clearCommand();
    case cm_compare: return gecmop(cm_dravex) ? vkCompareDravex() : vkCompare();
    case cm_connect: return gecmop(cm_dravex) ? vkConnectDravex() : vkConnect();
    case cm_convert: return clearUndo(), vkConvert();
    case cm_copy: return clearUndo(), vkCopy();
    case cm_delete: return clearUndo(), vkDelete();
    case cm_fprintf:
    case cm_sprintf: return vkPrintf(code);
    case cm_gui: return wrer("[1070] this executable is built without GUI support");
    case cm_modify: return modifyCommand();
    case cm_montecarlo:
      clearUndo();
      return gecmop(cm_align) ? vkMcAli() : vkMonteCarlo();
    case cm_pause: return pauseCommand();
    case cm_printf: return vkPrintf(gecmop(cm_error) ? cm_error : cm_printf);
    case cm_query: return gecmop(cm_dravex) ? vkQueryDravex() : 0;
    case cm_randomize: return clearUndo(), vkRandomize();
    case cm_read: {
      int result = vkRead();
      clearUndo();
      return result;
    }
    case cm_redo:
      if (gecmop(cm_edit)) return redoLigandPop(gecmst("redolig"));
      return Undo(cm_redo, 1);
    case cm_rename: return gecmop(cm_system) ? vkRenameSystem() : vkRename();
    case cm_restore: return gecmop(cm_preference) ? vkRestorePreference() : vkRestore();
    case cm_strip: return clearUndo(), vkStrip();
    case cm_undo: return undoCommand();
    case cm_unix: return vkUnix();  // the status is no failure, a refusal is
    case cm_macro: return mkMacro(0);
    case cm_function: return mkMacro(1);
    default: return -1;
  }
}

int keywordDispatch(SwitchContext* c) {
  for (S_CMWD* w = sh->command->next; w; w = w->next) plurals(w);
  pushVariableRedefinitions();
  c->pushed = true;
  c->warn = settingOn("l_warn");
  int code = static_cast<int>(sh->command->code);
  int result;
  if (code == cm_exit || code == cm_quit) {
    // Both end the command at once: no leftover check.
    result = code == cm_exit ? exitCommand() : quitCommand();
    c->leftoverCheck = code == cm_exit && (result & 0xff);
  } else {
    int (*handler)() = code <= cm_join ? plainHandler(code) : nullptr;
    if (handler)
      result = handler();
    else if ((result = code <= cm_join ? compoundRow(code) : -1) == -1)
      result = noHandler(code);
    c->leftoverCheck = true;
  }
  popVariableRedefinitions();
  c->pushed = false;
  return result;
}

// An assignment when an assignment operator with a successor follows;
// otherwise an unknown first word is reported and anything else is shown.
int assignOrShow() {
  for (S_CMWD* w = sh->command; w; w = w->next)
    if (w->type == WD_ARITH && w->code >= 0 && w->code <= 5) {
      if (w->next) return vkShAssign();
      break;
    }
  S_CMWD* first = sh->command;
  if (first->type == WD_UNKNOWN) {
    if (std::strcmp(wordValueText(first), "vek") == 0)
      return wrer("[1072] you are in the vek shell already");
    return wrer("[1073]  %s: unknown word", wordValueText(first));
  }
  // The blank verb lives only during the vkShow call.
  S_CMWD blank = {};
  blank.type = WD_COMMAND;
  blank.code = cm_show;
  blank.next = first;
  first->prev = &blank;
  sh->command = &blank;
  int result = vkShow();
  sh->command = first;
  first->prev = nullptr;
  return result;
}

int switchBody(void* context) {
  SwitchContext* c = static_cast<SwitchContext*>(context);
  S_CMWD* first = sh->command;
  switch (first->type) {
    case WD_MACRO: {
      const S_MACRO* m = (first->code >= 0 && first->code < sh->nMacros)
                             ? &sh->macros[first->code]
                             : nullptr;
      if (m && m->flags == 0) {
        pushVariableRedefinitions();
        int result = execMacro(first, 0);
        while (gecmar(-1)) {
        }
        c->leftoverCheck = true;
        return result;
      }
      return assignOrShow();
    }
    case WD_CONTROL:
      if (first->code == CT_RETURN) {
        c->leftoverCheck = true;
        return vkReturn();
      }
      if (first->code == CT_CALL) {
        c->leftoverCheck = true;
        return callStatement();
      }
      return 0;
    case WD_COMMAND: return keywordDispatch(c);
    default: return assignOrShow();
  }
}

// Warns about argument words that no getter of a successful command took.
void warnLeftovers() {
  if (!sh->command || n_cmar(-1) <= 0) return;
  const S_CMWD* w = sh->command->next;
  if (w && w->type != WD_ARITH)
    wrwarn(" Warning> [97] redundant %s argument   %s\n", ic2name(w->type), iwd2name(w));
  else
    wrwarn(" Warning> [98] not all the arguments have been properly digested\n");
}

}  // namespace

int vkcmsw() {
  if (!sh->command) return 0;
  SwitchContext c;
  c.warn = settingOn("l_warn");
  S_CMWD* first = sh->command;  // the command's first word
  bool global = first->type == WD_COMMAND && first->code == cm_global;
  int savedLevel = sh->macroLevel;
  if (global) {
    sh->macroLevel = 0;
    if (first->next) sh->command = first->next;
  }
  bool caught = false;
  int result = runCaught(switchBody, &c, &caught);
  if (caught && c.pushed) popVariableRedefinitions();
  if (global) sh->macroLevel = savedLevel;
  if (!caught && c.leftoverCheck && (result & 0xff) && c.warn) warnLeftovers();
  return result;
}
