// The read command. The kind of data is the first word; a table of kinds
// gives the reader of each. Only the parameter kinds have readers so far;
// every other kind is refused as not supported.
#include "engine/io/vkread.h"

#include "engine/forcefield/compmatrix.h"
#include "engine/forcefield/forcefield_services.h"
#include "engine/forcefield/libframe.h"
#include "engine/forcefield/libraries.h"
#include "engine/forcefield/pmf.h"
#include "engine/forcefield/restraints.h"
#include "engine/forcefield/restrainty.h"
#include "engine/forcefield/vrestrainty.h"
#include "engine/forcefield/vrestraints.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/shell/vocabulary.h"

namespace vkread {

// Runs the read command by handing it to one reader chosen by its first word. vkRead looks up the
// l_info setting and calls readKind, which matches that word against kKinds and calls the function
// of the row found. Each such function fetches its own file name and options from the command's
// words, so readKind passes on only whether a type was given. The reader's result travels back
// unchanged, and vkRead then restores l_info.
const char kSyntax[] =
    "Syntax:\n"
    "  read <what> <s_file> [<options>]. \n"
    "    <s_filename> in quotes, e.g. \"file.gz\"\n"
    "    VEK can directly read (g)zipped/compressed files, or files from HTTP or FTP\n"
    "  read binary <f.vkb>    # VEK files\n"
    "  read binary auto last|problem #restore autosave (last saved or the crashed session)\n"
    "  read pdb    <f>\n"
    "  read table mol <f.sdf> # chemical spreadsheets\n"
    "  read sequence|aligment fasta <f>\n"
    "  read csv <f.csv>       # excel comma-sep files\n"
    "  read map <ccp4map>     # electron density maps\n"
    "     Other read commands..\n"
    "  read csd|database|drestraint [type]|factor|grob|iarray|library|map|matrix|mol|mol2|\n"
    "       trajectory|object|pdb|pdb sequence|profile|prosite|rarray|sarray|segment|sequence|\n"
    "       stack|string|table mol2|column|unix|variable|view|vrestraint [type]\n";

// What the kinds' readers are told of the command.
struct S_READCTX {
  // Nonzero when the command has the type word; it selects rd_cnty over rd_cn and rd_rsty over
  // rd_rs.
  int typeGiven;
};

// Without a command word among the arguments the library kind falls back to cm_all.
int library(const S_READCTX&) {
  S_CMWD* k = gecmar(WD_COMMAND);
  const char* s = gecmst(nullptr);
  return rdLibrary(s, k ? static_cast<int>(k->code) : cm_all, 0);
}

int compMatrix(const S_READCTX&) { return rd_aacmmt(gecmst(nullptr), 0); }

// The only option reaches rd_cnty as the flag FF_ONLY, but rd_cn as the plain option value.
int drestraint(const S_READCTX& c) {
  const char* file = gecmst(nullptr);
  int only = gecmop(cm_only);
  if (c.typeGiven) return rd_cnty(file, only ? FF_ONLY : 0ULL);
  return rd_cn(file, only);
}

int vrestraint(const S_READCTX& c) {
  const char* file = gecmst(nullptr);
  int only = gecmop(cm_only);
  if (c.typeGiven) return rd_rsty(file, 0);
  return rd_rs(file, only);
}

int potentials(const S_READCTX&) { return rd_pmf(gecmst(nullptr)); }

// One row of the table: readKind compares keyword with the code of the first word and calls read
// on a match.
struct S_READKIND {
  int keyword;
  int (*read)(const S_READCTX&);
};

const S_READKIND kKinds[] = {
    {cm_comp_matrix, compMatrix}, {cm_drestraint, drestraint}, {cm_library, library},
    {cm_vrestraint, vrestraint},  {cm_pmf, potentials},
};

// Muting writes 0 into the setting itself and leaves it so on every return, because vkRead holds
// the old value.
int readKind(S_VALO* info) {
  Undo(3, 1);
  if (gecmop(cm_mute) && info) info->value = 0;
  S_READCTX c;
  c.typeGiven = gecmop(cm_type);
  S_CMWD* w = gecmar(-1);
  if (!w) return wrer("[2315] read what? %s", kSyntax);
  if (w->type == WD_COMMAND) {
    for (const S_READKIND& k : kKinds)
      if (k.keyword == w->code) return k.read(c);
    return notSupported();
  }
  if (w->type == WD_STRCONST || w->type == WD_STRING) return notSupported();
  // The word's value is printed as text here, so this case is kept apart from the other wrong
  // types below.
  if (w->type == WD_UNKNOWN)
    return wrer("[2319] unrecognized argument   %s", static_cast<const char*>(w->value));
  return wrer("[2320] wrong first argument in %s command", "read");
}

}  // namespace vkread

// An l_info entry that is not logical is treated as absent, so it is neither muted nor restored.
// With l_info at 1, a muted read runs with 0 and ends with 1 again, even when the reader fails.
int vkRead() {
  int type = 0;
  S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
  if (type != WD_LOGICAL) info = nullptr;
  unsigned char was = info ? info->value : 0;
  int r = vkread::readKind(info);
  if (info) info->value = was;
  return r;
}
