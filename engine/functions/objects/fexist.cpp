// Exist, Length and Property: whether files, names, key bindings and shell
// state exist, the lengths of texts, vectors and sequence values, and the
// flag letters of a value; fileExist, the file test they share with other
// parts. Under the start-up mark a
// file outside the viewer's private directory is answered as missing.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "engine/functions/objects/fnfiles.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/io/write/show.h"  // mgToString
#include "engine/objects/commands/keys.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "sql/client/vksql.h"
#include "engine/functions/objects/fnresult.h"

namespace fexist {

// Passed as an argument to a %s in the error messages and not as the format itself, so percent
// signs in this text would be harmless.
const char* const kExistSyntax =
    "Syntax:\n Exist( <s_filename> ) => <l_>\n Exist( <s_filename> write|read|directory ) => <l_>\n Exist( "
    "variable <s_varname> ) => <l_variableExists>\n Exist( key <s_keystroke> ) => <l_wasKeystrokeDefined>\n "
    "Exist( box ) => <l_>\n Exist( connect ) => <l_> # is connected to graphical object\n Exist( object ) => "
    "<l_>\n Exist( <os1> stack ) => <l_>\n Exist( <grob> display ) => <l_>\n Exist( view ) => "
    "<l_glGrphicsActivated>\n Exist( view binary ) => <l_viewWasSetFromBinary>\n Exist( gui ) => "
    "<l_vekWIthGui>\n Exist( <s_table_name> sql table ) => <l_>\n Exist( <chemarray> pattern ) => <l_>\n";

const char* const kLengthSyntax =
    "Syntax:\n  Length( <s>|<matrix_>|<seq_>|<ali_>|<profile_>|<map> )=> <i_nofSymbolsOrElements>\n  Length( "
    "<I>|<R> )=> <r_len> # vector length\n  Length( <S>|<seqArray> )=> <I_stringLengthArray>\n  Length( "
    "sequence )=> <I_seqLengthArray>\n";

const char* const kPropertySyntax =
    "Syntax:\n Property( <g> full|surface|texture|material|grid|heavy ) => <l> # f:two sided,s:one side\n";

// Some chemical of the array carries query search attributes; empty
// entries are skipped.
bool anyQuery(const S_VAPTAY* p) {
  // The test of p and p->pt sits in the loop condition, so a null array or one without storage
  // ends the loop at once and answers no.
  for (int k = 0; p && p->pt && k < p->size; k++) {
    const ChemicalData* c = static_cast<const ChemicalData*>(p->pt[k]);
    if (c && c->hasSearchFields()) return true;
  }
  return false;
}

// The answer goes into w->code, while the return value 1 only says that the function succeeded. A
// "no" is therefore code 0 with return 1, and must not be confused with return 0, which means an
// error.
int yesNo(S_CMWD* w, bool v) {
  w->code = v ? 1 : 0;
  return 1;
}

// Fills both the integer and the real part of the word with the same number, so a reader of either
// part finds it. The integer is narrowed to long.
int countResult(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

// A file name page input may ask about: inside the private directory.
bool mayAsk(const char* path) { return pageMayReadQuietly(path) != 0; }

// 2. read, write or directory.
int fileByKeyword(S_CMWD* w, const char* path, const S_CMWD* keyword) {
  // The gate comes before any disk test. A refused path ends as an ordinary "no" with return 1, so
  // the script goes on and this function reports nothing.
  if (!mayAsk(path)) return yesNo(w, false);
  if (isKeywordOf(keyword, "read")) return yesNo(w, KivDir::isReadable(path));
  if (isKeywordOf(keyword, "write")) return yesNo(w, KivDir::isWriteable(path));
  // There is no test for the word directory: whatever is neither read nor write ends here. This
  // relies on f_eXIST, which names just these three words in its argument line; a fourth word
  // added there needs its own branch above.
  return yesNo(w, KivDir::isDirectory(KivString(path)));
}

// 4. A command bound to the key.
int keyBound(S_CMWD* w, const char* name) {
  int k = findKey(name);
  // An unknown key name is an error, whereas a known key with nothing bound to it is a normal "no"
  // from the next line. The substitute for a null name keeps a null pointer away from %s.
  if (k < 0) return wrer("[1716] unrecognized key '%s'", name ? name : "");
  return yesNo(w, sh->keyText[k] && sh->keyText[k][0]);
}

// 5. The first object marked in the selection's slot has a stored stack.
int selectionStack(S_CMWD* w, const S_VASLAT* s, const S_CMWD* keyword) {
  if (!isKeywordOf(keyword, "stack")) return 0;
  int slot = s ? s->slot : 0;
  // Slots count from 1 here and slot n owns bit n - 1 of selMask, so slot 1 tests bit 0 and slot
  // 32 tests bit 31. The range check keeps the shift below within the 32 bits; a null selection
  // becomes slot 0 and is answered with "no".
  if (slot <= 0 || slot > 32) return yesNo(w, false);
  for (const S_OB* o = sh->firstObject; o; o = o->next)
    if (o->selMask & (1u << (slot - 1))) return yesNo(w, o->storedStack != nullptr);
  // Reached when no object carries the slot's bit. The loop above returns at the first marked
  // object, so later marked objects do not count even if they have a stack.
  return yesNo(w, false);
}

// 6. A graphics object shown in the first display plane.
int grobDisplayed(S_CMWD* w, const S_VAGROB* g, const S_CMWD* keyword) {
  if (!isKeywordOf(keyword, "display")) return wrer("wrong arguments. %s", kExistSyntax);
  // Only display[0] is looked at, so an object shown in another plane alone gives "no", as does a
  // null object.
  return yesNo(w, g && (g->display[0] & GROB_SHOWN));
}

// 8. One keyword.
int stateByKeyword(S_CMWD* w, const S_CMWD* keyword) {
  if (isKeywordOf(keyword, "connect")) return yesNo(w, vxConnect != 0);
  if (isKeywordOf(keyword, "display view")) return yesNo(w, sh->graphicsActive != 0);
  if (isKeywordOf(keyword, "gui box")) return yesNo(w, false);
  if (isKeywordOf(keyword, "object")) return yesNo(w, sh->firstObject != nullptr);
  // Having no connection is itself the answer here, not a failure, hence the quiet lookup. The sql
  // table form in f_eXIST asks without that flag, because there it cannot answer without a
  // connection.
  if (isKeywordOf(keyword, "dravex")) return yesNo(w, VekSql::connectedInstance(KivString(), nullptr, VekSql::QuietLookup) != nullptr);
  return wrer("wrong arguments. %s", kExistSyntax);
}

// 11. Only the first word is judged: an unknown name or ND is missing.
int anyWord(S_CMWD* w, const S_CMWD* first) {
  // With no word at all the answer is "yes". Otherwise the type decides: an unknown name is
  // missing, a real is present unless it is marked not determined, and any other type is present
  // whatever its value.
  if (!first) return yesNo(w, true);
  if (first->type == WD_UNKNOWN) return yesNo(w, false);
  bool real = first->type == WD_REALCONST || first->type == WD_REAL;
  return yesNo(w, !(real && first->notDetermined == 1));
}

// Length of a matrix, sequence, alignment, profile or map word.
long long valueLength(const S_CMWD* a) {
  // What counts as length depends on the type: a matrix gives its columns, not its rows or its
  // number of elements, and a map gives its layers. The caller must pass a type that matches the
  // value, since the pointer is cast on the strength of the type alone.
  switch (a->type) {
    case WD_STRCONST: case WD_STRING: {
      const S_VAST* s = static_cast<const S_VAST*>(a->value);
      return s && s->vu ? static_cast<long long>(std::strlen(s->vu)) : 0;
    }
    case WD_MATRIXCONST: case WD_MATRIX: return static_cast<const S_VAMT*>(a->value)->cols;
    case WD_SEQCONST: case WD_SEQUENCE: return static_cast<const S_VASE*>(a->value)->length;
    case WD_ALIGNCONST: case WD_ALIGNMENT: return static_cast<const S_VAAL*>(a->value)->length;
    case WD_PROFCONST: case WD_PROFILE: return static_cast<const S_VAPF*>(a->value)->length;
    case WD_MAPCONST: case WD_MAP: {
      // A map never reports less than 1, so a layer count of 0 or 1 both come out as 1.
      int layers = static_cast<const S_VAMP*>(a->value)->layers;
      return layers > 1 ? layers : 1;
    }
    // No real length is negative, so -1 is free to mark an unsupported type; f_lENGTH turns it
    // into an error message.
    default: return -1;
  }
}

// The Euclidean length, squared as reals, summed in array order.
template <typename T>
double euclidean(const T* v, int n) {
  double sum = 0;
  for (int i = 0; i < n; i++) {
    // Each element is converted before it is squared. An int element of 50000 would give
    // 2500000000, which does not fit a 32-bit int, but is exact as a double. The vector 3, 4 sums
    // to 25 and yields 5; an empty vector yields 0.
    double x = static_cast<double>(v[i]);
    sum += x * x;
  }
  return std::sqrt(sum);
}

// Shared by text and sequence arrays: the callback at gets the untyped array and an index and
// returns one length. The callback must cast from to the type the caller passed in, because the
// compiler cannot check that pairing.
int lengths(S_CMWD* w, int n, long long (*at)(const void*, int), const void* from) {
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return wrer("[1625] wrong arguments. %s", kLengthSyntax);
  for (int i = 0; i < n; i++) r->pt[i] = static_cast<int>(at(from, i));
  w->value = r;
  return 1;
}

// A null entry counts as an empty text of length 0, so the result keeps one number for each entry
// and the indexes agree with those of the input.
long long textLength(const void* from, int i) {
  const char* s = static_cast<const S_VASTAY*>(from)->pt[i];
  return s ? static_cast<long long>(std::strlen(s)) : 0;
}

// Items of a sequence array are sequence values.
long long sequenceLength(const void* from, int i) {
  const Sequence* q = static_cast<const Sequence*>(static_cast<const S_VAPTAY*>(from)->pt[i]);
  return q ? q->length() : 0;
}

// 5. Lengths of the user sequence variables in store order.
int userSequenceLengths(S_CMWD* w) {
  std::string found;
  int n = 0;
  // The first pass counts and the second fills. Both must use the same range and the same name
  // test, or the fill would run past the array or leave entries unset. Starting at nSysSequences
  // leaves out the system entries, and entries with an empty name are skipped.
  for (int i = sh->nSysSequences; i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) n++;
  // Having no user sequences is reported as an error, not returned as an empty array.
  if (n == 0) return wrer("[1723] no sequences present in function %s", "Length");
  S_VAIIAY* r = mkbfiiay(n);
  if (!r) return wrer("[1625] wrong arguments. %s", kLengthSyntax);
  int k = 0;
  for (int i = sh->nSysSequences; i < sh->nSequences; i++)
    if (sh->vase[i].name[0]) r->pt[k++] = sh->vase[i].length;
  w->value = r;
  return 1;
}

// Property 1: a rendering switch of a graphics object, or its heavy mark.
int grobProperty(S_CMWD* w, const S_VAGROB* g, const S_CMWD* keyword) {
  // Texture and material are stored as "switched off" bits, so their tests are negated while the
  // others read the bit directly. With a null object all bits are 0, which makes texture and
  // material answer 1 and the rest 0.
  unsigned r = g ? g->drawopt : 0;
  bool v;
  if (isKeywordOf(keyword, "full")) v = r & GROB_FULL;
  else if (isKeywordOf(keyword, "surface")) v = r & GROB_SURFACE;
  else if (isKeywordOf(keyword, "texture")) v = !(r & GROB_NO_TEXTURE);
  else if (isKeywordOf(keyword, "grid")) v = r & GROB_GRID;
  else if (isKeywordOf(keyword, "material")) v = !(r & GROB_NO_MATERIAL);
  else if (isKeywordOf(keyword, "heavy")) v = g && (g->flags & GROB_HEAVY);
  else return wrer(" wrong arguments. %s", kPropertySyntax);
  return countResult(w, v ? 1 : 0);
}

// Property 2 of an atom selection: the flags of the object that holds the
// first selected atom (none selected: no flags).
void selectionLetters(const S_VASLAT* s, char letters[33]) {
  // With no usable slot or no selected atom, a and then o become null, and the letters are made
  // from flags of 0. Each link from atom to residue, molecule and object is tested before it is
  // followed.
  const S_AT* a = s && s->slot > 0 && s->slot < 32 ? fnNextAtom(nullptr, s->slot) : nullptr;
  const S_OB* o = a && a->re && a->re->ml ? a->re->ml->ob : nullptr;
  flagLetters(o ? o->flags : 0, letters);
}

}  // namespace fexist

int fileExist(const char* path, struct stat* info) {
  if (!path || !path[0]) return 0;
  size_t n = std::strlen(path);
  struct stat st;
  // The structure is cleared first, so that a caller who passes info gets zeros, not stack
  // garbage, when stat fails.
  std::memset(&st, 0, sizeof st);
  int yes = 0;
  // A trailing slash or backslash means that the caller asks for a directory, so a regular file of
  // that name is answered with 0.
  if (path[n - 1] == '/' || path[n - 1] == '\\') {
    if (n > 1023) return wrer("[3642] file name too long");
    // All trailing separators are removed from a copy, but the last remaining character stays:
    // "/tmp//" becomes "/tmp", while "/" survives as the root and does not turn into an empty
    // path.
    std::string dir(path, n);
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    yes = stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(dir.c_str(), R_OK) == 0;
  } else {
    // Existing is not enough, the file must also be readable by this process. An unreadable file
    // gives 0, though info then still holds its data.
    yes = stat(path, &st) == 0 && access(path, R_OK) == 0;
  }
  // Not reached for a null, empty or overlong path: those return earlier and leave the caller's
  // structure untouched.
  if (info) *info = st;
  return yes;
}

int f_eXIST(S_CMWD* w) {
  using namespace fexist;
  // The argument lines are tried from top to bottom and the first that fits decides. The open form
  // "l(..)" has to stay last, since it judges whatever the specific lines did not take.
  long long slot[12];
  if (tryLineInto({"l(s)", -1, nullptr}, slot)) {
    const char* path = fnSlotPointer<const char*>(slot[0]);
    return yesNo(w, path && mayAsk(path) && fileExist(path, nullptr));
  }
  if (tryLineInto({"l(sc)", 1, "read write directory"}, slot))
    return fileByKeyword(w, fnSlotPointer<const char*>(slot[0]) ? fnSlotPointer<const char*>(slot[0]) : "",
                         fnSlotPointer<const S_CMWD*>(slot[1]));
  if (tryLineInto({"l({variable}s)", -1, nullptr}, slot)) {
    // The fixed word in braces takes slot 0 in this form, so the name is in slot 1; the key form
    // below is read in the same way.
    const char* name = fnSlotPointer<const char*>(slot[1]);
    return yesNo(w, name && fnimna(name, nullptr) != WD_UNKNOWN);
  }
  if (tryLineInto({"l({key}s)", -1, nullptr}, slot)) return keyBound(w, fnSlotPointer<const char*>(slot[1]));
  if (tryLineInto({"l(ac)", -1, nullptr}, slot))
    return selectionStack(w, fnSlotPointer<const S_VASLAT*>(slot[0]), fnSlotPointer<const S_CMWD*>(slot[1]));
  if (tryLineInto({"l(gc)", -1, nullptr}, slot))
    return grobDisplayed(w, fnSlotPointer<const S_VAGROB*>(slot[0]), fnSlotPointer<const S_CMWD*>(slot[1]));
  if (tryLineInto({"l(X{pattern})", -1, nullptr}, slot))
    return yesNo(w, anyQuery(fnSlotPointer<const S_VAPTAY*>(slot[0])));
  if (tryLineInto({"l(c)", -1, nullptr}, slot)) return stateByKeyword(w, fnSlotPointer<const S_CMWD*>(slot[0]));
  // No view is restored from a project file yet.
  if (tryLineInto({"l({view}{binary})", -1, nullptr}, slot)) return yesNo(w, false);
  if (tryLineInto({"l(s{sql}c)", 2, "table"}, slot)) {
    URefPointer<VekSql> db = VekSql::connectedInstance(KivString(), nullptr, 0);
    // Without a connection there is no answer to give, so the function fails with 0 instead of
    // claiming that the table is missing.
    if (!db) return 0;
    const char* table = fnSlotPointer<const char*>(slot[0]);
    return yesNo(w, db->tableExists(table ? table : ""));
  }
  if (tryLineInto({"l(..)", -1, nullptr}, slot)) return anyWord(w, fnSlotPointer<const S_CMWD*>(slot[0]));
  return wrer("wrong arguments. %s", kExistSyntax);
}

int f_lENGTH(S_CMWD* w) {
  using namespace fexist;
  long long slot[12];
  S_CMWD* fw = sh->functionWord;
  // The first argument is two words past the function word. Its type is noted before any line is
  // tried; if the chain is too short the type is -1, which no branch below accepts.
  const S_CMWD* first = fw && fw->next ? fw->next->next : nullptr;
  int type = first ? first->type : -1;
  if (tryLineInto({"i([sMCAhm])", -1, nullptr}, slot)) {
    // The argument words are gone from the chain; the kind was read before.
    S_CMWD arg = {};
    arg.type = type;
    arg.value = fnSlotPointer<void*>(slot[0]);
    // For a text the slot holds the characters themselves, not an S_VAST. This case must be
    // settled before valueLength, which would cast the same pointer to an S_VAST.
    if (type == WD_STRCONST || type == WD_STRING) {
      const char* text = fnSlotPointer<const char*>(slot[0]);
      return countResult(w, text ? static_cast<long long>(std::strlen(text)) : 0);
    }
    long long n = valueLength(&arg);
    if (n < 0) return wrer("[1721] vek-absurd");
    return countResult(w, n);
  }
  if (tryLineInto({"d([ID])", -1, nullptr}, slot)) {
    // The line accepts both integer and real vectors but the slot does not tell which, so the
    // noted type selects the cast.
    if (type == WD_IARRAYCONST || type == WD_IARRAY) {
      const S_VAIIAY* a = fnSlotPointer<const S_VAIIAY*>(slot[0]);
      w->real = euclidean(a->pt, a->size);
    } else if (type == WD_RARRAYCONST || type == WD_RARRAY) {
      const S_VADBAY* a = fnSlotPointer<const S_VADBAY*>(slot[0]);
      w->real = euclidean(a->pt, a->size);
    } else {
      return wrer("[1722] vek-absurd");
    }
    w->code = 0;
    return 1;
  }
  if (tryLineInto({"I(S)", -1, nullptr}, slot)) {
    const S_VASTAY* a = fnSlotPointer<const S_VASTAY*>(slot[0]);
    return lengths(w, a->size, textLength, a);
  }
  if (tryLineInto({"I(E)", -1, nullptr}, slot)) {
    const S_VAPTAY* a = fnSlotPointer<const S_VAPTAY*>(slot[0]);
    return lengths(w, a->size, sequenceLength, a);
  }
  if (tryLineInto({"I(c)", 0, "sequence"}, slot)) return userSequenceLengths(w);
  return wrer("[1625] wrong arguments. %s", kLengthSyntax);
}

int f_pROPERTY(S_CMWD* w) {
  using namespace fexist;
  long long slot[12];
  if (tryLineInto({"l(gc)", -1, nullptr}, slot))
    return grobProperty(w, fnSlotPointer<const S_VAGROB*>(slot[0]), fnSlotPointer<const S_CMWD*>(slot[1]));
  if (tryLineInto({"s(_)", -1, nullptr}, slot)) {
    const S_CMWD* word = fnSlotPointer<const S_CMWD*>(slot[0]);
    // This buffer, the string made by mkbfst and the memcpy all use 33 bytes and have to be
    // changed together; selectionLetters also declares its parameter with that size.
    char letters[33];
    if (word && (word->type == WD_ASELCONST || word->type == WD_ASELECTION))
      selectionLetters(static_cast<const S_VASLAT*>(word->value), letters);
    else if (!mgToString(word, letters))
      return wrer(" wrong arguments. %s", kPropertySyntax);
    // The letters live on the stack, so they are copied into a string value that can outlast this
    // call.
    S_VAST* s = mkbfst(33);
    if (!s) return 0;
    std::memcpy(s->vu, letters, 33);
    w->value = s;
    return 1;
  }
  return wrer(" wrong arguments. %s", kPropertySyntax);
}
