// Type: the value kind of a word, the guessed kind of a file, the kind
// name of a parray and the flavour of a string variable. The forms on
// selections, bonds, sequence alphabets and database tables answer "not
// supported" until their data are kept.
#include <cstdint>
#include <cstring>

#include "base/kivstring.h"
#include "engine/functions/ffile.h"
#include "engine/functions/fnhandlers.h"
#include "engine/functions/fnlines.h"
#include "engine/functions/sqlclient_services.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"
#include "engine/shell/pagegate.h"
#include "engine/shell/pitem.h"
#include "engine/shell/tempvals.h"
#include "engine/shell/vkshell.h"
#include "engine/shell/vkvars.h"
#include "engine/shell/vkwords.h"
#include "engine/functions/fnresult.h"

namespace ftype {

// Handed over as the %s argument of [1697], both by stringFlavour and by the last line of f_tYPE,
// so a change to the accepted forms has to be mirrored here by hand.
const char* const kTypeSyntax =
    "Syntax:\n Type( [<anything>] ) => <s_type>\n Type( <s_filename> test ) => <s_guessFileType> #obsolete, use "
    "File(<s> type) instead\n Type( <as_> [mmff|atom] ) => <I_>\n Type( <os>|<ms>|<rs> all|object|molecule|residue "
    ") => <S_types>\n Type( <as_> <as_> [mmff] ) => <i_>\n Type( <as_> [chiral] ) => <I_>\n Type( <as_> [1|2] ) "
    "=> <s_subtype>\n Type( <seq_> 1 ) => <s_subtype>\n Type( <parray> 1 ) => <s_subtype>\n Type( <s_table> sql "
    "column ) => <S_columnSqlTypes>\n";

// Names of the parray item kinds 0 to 23; later kinds have none.
const char* const kParrayKinds[] = {"",        "mol",          "genome",        "model",    "tree",
                                    "sequence", "slide",       "reaction",      "image",    "bitvector",
                                    "rvector",  "ivector",     "object",        "sparservector",
                                    "sparseivector", "vector", "label3d",       "comment",  "soapMessage",
                                    "soapType", "page",        "grob",          "svector",  "date"};
// Taken from the array itself (24 entries now), so the bound in parrayKind follows when a name is
// appended. The index is the item kind: inserting a name in the middle would shift every later
// one.
const int kNamedParrayKinds = sizeof kParrayKinds / sizeof kParrayKinds[0];

// The kind name of a word matched by its group letter's word type.
const char* kindName(int type, const void* value) {
  // The constant and the variable word type of a kind share one name, so a literal and a named
  // variable answer alike.
  switch (type) {
    case WD_INTCONST: case WD_INTEGER: return "integer";
    case WD_STRCONST: case WD_STRING: return "string";
    case WD_LOGCONST: case WD_LOGICAL: return "logical";
    case WD_IARRAYCONST: case WD_IARRAY: return "iarray";
    case WD_RARRAYCONST: case WD_RARRAY: return "rarray";
    case WD_SARRAYCONST: case WD_SARRAY: return "sarray";
    case WD_SEQCONST: case WD_SEQUENCE: return "sequence";
    case WD_ALIGNCONST: case WD_ALIGNMENT: return "alignment";
    // Only collections and variant arrays are told apart here; an array of chemicals answers
    // "parray", and its item kind "mol" comes from the form with the index 1. A null value gets
    // kind -1 so that it is not dereferenced.
    case WD_PARRAYCONST: case WD_PARRAY: {
      int kind = value ? static_cast<const S_VAPTAY*>(value)->itemKind : -1;
      return kind == PT_COLLECTION ? "collection" : (kind == PT_VARIANT ? "array" : "parray");
    }
    case WD_MATRIXCONST: case WD_MATRIX: return "matrix";
    case WD_TABLECONST: case WD_TABLE: return "table";
    case WD_PROFCONST: case WD_PROFILE: return "profile";
    case WD_MAPCONST: case WD_MAP: return "map";
    case WD_GROBCONST: case WD_GROB: return "grob";
    case WD_COMMAND: return "command";
    case WD_MACRO: return "macro";
    case WD_PREFCONST: case WD_PREFERENCE: return "preference";
    case WD_UNKNOWN: return "unknown";
    case WD_ASELCONST: case WD_ASELECTION: return "aselection";
    case WD_VSELCONST: case WD_VSELECTION: return "vselection";
    // Null, not "", marks a word type without a name; f_tYPE turns it into [1688].
    default: return nullptr;
  }
}

// 11. A parray's kind name; kinds past the table (collections, variants,
// audio) have none.
int parrayKind(S_CMWD* w, const S_VAPTAY* a, int which) {
  if (which != 1) {
    // Dimensions and flavours are those of chemicals, not kept yet.
    if ((which == 2 || which == 3) && a && a->itemKind == PT_MOL) return notSupported();
    return wrer("[1696] Syntax: %s( parray_ 1 )", "Type");
  }
  // A null array gets -1 and fails the lower bound, so it answers "" like an unnamed kind. Kind 23
  // gives "date", kind 24 already "".
  int kind = a ? a->itemKind : -1;
  return fnStringResult(w, kind >= 0 && kind < kNamedParrayKinds ? kParrayKinds[kind] : "");
}

// 14. A string variable's flavour.
int stringFlavour(S_CMWD* w, const void* value, int type, int which) {
  // The word type has to be checked before the flags are read below, since value is cast to a
  // string variable there.
  if (type != WD_STRING && type != WD_STRCONST) return wrer("[1697] wrong arguments. %s", kTypeSyntax);
  if (which == 1) return fnStringResult(w, "string");
  // A null value counts as having no flags. HTML is tested before script, so a string with both
  // flags answers "html"; an index other than 1 or 2 gives "" and no error.
  unsigned flags = value ? static_cast<const S_VAST*>(value)->flags : 0;
  if (which == 2 && (flags & VA_HTML_TEXT)) return fnStringResult(w, "html");
  if (which == 2 && (flags & VA_COMMAND_TEXT)) return fnStringResult(w, "script");
  return fnStringResult(w, "");
}

}  // namespace ftype

// Tries the prototype lines from top to bottom; the first that matches decides the answer and
// returns. The slots in s are read only after a match, and their meaning depends on the line
// matched.
int f_tYPE(S_CMWD* w) {
  using namespace ftype;
  long long s[12];
  if (tryLineInto({"s()", -1, nullptr}, s)) return fnStringResult(w, "none");
  if (tryLineInto({"s(s{test})", -1, nullptr}, s)) {
    if (settingOn("l_warn")) wrwarn(" Warning> this function is deprecated. Use File(<s> type) instead\n");
    const char* name = fnSlotPointer<const char*>(s[0]);
    KivString kind;
    // A null name or a refusal by the page gate leaves kind null, which ends as "unknown" below,
    // the same answer as for a file whose kind cannot be guessed.
    if (name && pageMayReadQuietly(name)) kind = guessFileType(KivString(name));
    return fnStringResult(w, kind.isNull() || kind.isEmpty() ? "unknown" : kind.c_str());
  }
  // A bracketed group yields two slots, the value and then its word type. Each letter added to the
  // group needs a case in kindName, or the call ends in [1688].
  if (tryLineInto({"s([islIDSCAPMThmgczpuav])", -1, nullptr}, s)) {
    const char* name = kindName(static_cast<int>(s[1]), fnSlotPointer<const void*>(s[0]));
    if (!name) return wrer("[1688] VEK-absurd in Type()");
    return fnStringResult(w, name);
  }
  // Reals have a line of their own because kindName has no case for them.
  if (tryLineInto({"s(d)", -1, nullptr}, s)) return fnStringResult(w, "real");
  static const char* const kSelectionForms[] = {"I(a{chiral})", "I(ac)", "i(aa)"};
  for (const char* p : kSelectionForms)
    if (tryLineInto({p, -1, nullptr}, s)) return notSupported();
  if (tryLineInto({"i(aac)", 2, "mmff"}, s)) return notSupported();
  if (tryLineInto({"s(ai)", -1, nullptr}, s)) return notSupported();
  if (tryLineInto({"s(Ci)", -1, nullptr}, s)) {
    // The index is checked first, so 2 gives the syntax error while 1 gives "not supported".
    if (static_cast<int>(s[1]) != 1) return wrer("[1696] Syntax: %s( seq_ 1)", "Type");
    return notSupported();  // sequences keep no alphabet code yet
  }
  if (tryLineInto({"s(Pi)", -1, nullptr}, s))
    return parrayKind(w, fnSlotPointer<const S_VAPTAY*>(s[0]), static_cast<int>(s[1]));
  if (tryLineInto({"s(ui)", -1, nullptr}, s)) return fnStringResult(w, "unknown");
  if (tryLineInto({"S(s{sql}c)", 2, "column"}, s)) {
    // Describing the columns needs a connection; none is open yet.
    if (!VekSql::connectedInstance("", 0)) return 0;
    return notSupported();
  }
  // Here the word type takes s[1] and the index moves to s[2], unlike the parray line above, where
  // the index is s[1].
  if (tryLineInto({"s(yi)", -1, nullptr}, s))
    return stringFlavour(w, fnSlotPointer<const void*>(s[0]), static_cast<int>(s[1]), static_cast<int>(s[2]));
  // Reached only when no line matched, as every matched line returns by itself.
  return wrer("[1697] wrong arguments. %s", kTypeSyntax);
}
