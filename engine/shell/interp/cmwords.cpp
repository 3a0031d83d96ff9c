// The argument getters over the current command's word list (take, find
// and put back keywords, values and options) and the keyword flag table
// that maps option keywords to bits of the option-flag word.
#include "engine/shell/interp/cmwords.h"

#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/tablecols.h"  // findParrayColumn
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

// The codes of the flagged keywords are fixed: option-flag words are
// stored and compared across the system.
static_assert(cm_add == 256, "code of add");
static_assert(cm_append == 258, "code of append");
static_assert(cm_align == 0, "code of align");
static_assert(cm_all == 257, "code of all");
static_assert(cm_auto == 259, "code of auto");
static_assert(cm_binary == 261, "code of binary");
static_assert(cm_color == 69, "code of color");
static_assert(cm_compress == 8, "code of compress");
static_assert(cm_dash == 267, "code of dash");
static_assert(cm_delete == 10, "code of delete");
static_assert(cm_display == 11, "code of display");
static_assert(cm_exact == 268, "code of exact");
static_assert(cm_fast == 270, "code of fast");
static_assert(cm_full == 275, "code of full");
static_assert(cm_group == 21, "code of group");
static_assert(cm_header == 136, "code of header");
static_assert(cm_index == 143, "code of index");
static_assert(cm_link == 72, "code of link");
static_assert(cm_local == 286, "code of local");
static_assert(cm_mute == 290, "code of mute");
static_assert(cm_new == 291, "code of new");
static_assert(cm_none == 292, "code of none");
static_assert(cm_off == 295, "code of off");
static_assert(cm_number == 294, "code of number");
static_assert(cm_only == 297, "code of only");
static_assert(cm_output == 177, "code of output");
static_assert(cm_print == 35, "code of print");
static_assert(cm_read == 40, "code of read");
static_assert(cm_make == 26, "code of make");
static_assert(cm_redo == 41, "code of redo");
static_assert(cm_hydrogen == 138, "code of hydrogen");
static_assert(cm_residue == 201, "code of residue");
static_assert(cm_refresh == 42, "code of refresh");
static_assert(cm_reverse == 304, "code of reverse");
static_assert(cm_select == 46, "code of select");
static_assert(cm_selection == 210, "code of selection");
static_assert(cm_simple == 307, "code of simple");
static_assert(cm_sort == 49, "code of sort");
static_assert(cm_static == 312, "code of static");
static_assert(cm_stereo == 313, "code of stereo");
static_assert(cm_strip == 54, "code of strip");
static_assert(cm_superimpose == 55, "code of superimpose");
static_assert(cm_table == 231, "code of table");
static_assert(cm_tether == 233, "code of tether");
static_assert(cm_type == 240, "code of type");
static_assert(cm_tree == 239, "code of tree");
// The highest of the flagged codes: CM_FLAG_CODES is one more, 319, so that kFlagTable has an
// entry for it. A flagged keyword with a higher code needs that constant raised as well.
static_assert(cm_unique == 318, "code of unique");
static_assert(cm_virtual == 247, "code of virtual");
static_assert(cm_heavy == 280, "code of heavy");
static_assert(cm_write == 65, "code of write");
static_assert(cm_identity == 281, "code of identity");
static_assert(cm_similarity == 306, "code of similarity");
static_assert(cm_evolution == 121, "code of evolution");
static_assert(cm_pharmacophore == 195, "code of pharmacophore");
static_assert(cm_molecule == 168, "code of molecule");
static_assert(cm_object == 173, "code of object");
static_assert(cm_keep == 23, "code of keep");
static_assert(cm_test == 56, "code of test");
static_assert(cm_minimize == 28, "code of minimize");
static_assert(cm_stack == 221, "code of stack");
static_assert(cm_graphic == 279, "code of graphic");
static_assert(cm_system == 229, "code of system");
static_assert(cm_name == 171, "code of name");
static_assert(cm_energy == 119, "code of energy");
static_assert(cm_info == 144, "code of info");
static_assert(cm_comp_matrix == 106, "code of comp_matrix");
static_assert(cm_reaction == 197, "code of reaction");
static_assert(cm_store == 53, "code of store");
static_assert(cm_charge == 100, "code of charge");
static_assert(cm_memory == 162, "code of memory");
static_assert(cm_error == 120, "code of error");
static_assert(cm_atom == 84, "code of atom");
static_assert(cm_salt == 219, "code of salt");
static_assert(cm_cartesian == 264, "code of cartesian");
static_assert(cm_flat == 272, "code of flat");

namespace {

// One row of the source list for kFlagTable. The mapping goes one way only: several codes may
// carry the same bit, as add and append do, so a flag word alone does not tell which keyword was
// given.
struct KeywordFlag {
  int code;
  unsigned long long flag;
};

// Row order does not matter, because makeFlagTable places each flag by its code. With two rows for
// one code the later row would win.
constexpr KeywordFlag kFlagged[] = {
    {cm_add, KF_add},
    {cm_append, KF_append},
    {cm_align, KF_align},
    {cm_all, KF_all},
    {cm_auto, KF_auto},
    {cm_binary, KF_binary},
    {cm_color, KF_color},
    {cm_compress, KF_compress},
    {cm_dash, KF_dash},
    {cm_delete, KF_delete},
    {cm_display, KF_display},
    {cm_exact, KF_exact},
    {cm_fast, KF_fast},
    {cm_full, KF_full},
    {cm_group, KF_group},
    {cm_header, KF_header},
    {cm_index, KF_index},
    {cm_link, KF_link},
    {cm_local, KF_local},
    {cm_mute, KF_mute},
    {cm_new, KF_new},
    {cm_none, KF_none},
    {cm_off, KF_off},
    {cm_number, KF_number},
    {cm_only, KF_only},
    {cm_output, KF_output},
    {cm_print, KF_print},
    {cm_read, KF_read},
    {cm_make, KF_make},
    {cm_redo, KF_redo},
    {cm_hydrogen, KF_hydrogen},
    {cm_residue, KF_residue},
    {cm_refresh, KF_refresh},
    {cm_reverse, KF_reverse},
    {cm_select, KF_select},
    {cm_selection, KF_selection},
    {cm_simple, KF_simple},
    {cm_sort, KF_sort},
    {cm_static, KF_static},
    {cm_stereo, KF_stereo},
    {cm_strip, KF_strip},
    {cm_superimpose, KF_superimpose},
    {cm_table, KF_table},
    {cm_tether, KF_tether},
    {cm_type, KF_type},
    {cm_tree, KF_tree},
    {cm_unique, KF_unique},
    {cm_virtual, KF_virtual},
    {cm_heavy, KF_heavy},
    {cm_write, KF_write},
    {cm_identity, KF_identity},
    {cm_similarity, KF_similarity},
    {cm_evolution, KF_evolution},
    {cm_pharmacophore, KF_pharmacophore},
    {cm_molecule, KF_molecule},
    {cm_object, KF_object},
    {cm_keep, KF_keep},
    {cm_test, KF_test},
    {cm_minimize, KF_minimize},
    {cm_stack, KF_stack},
    {cm_graphic, KF_graphic},
    {cm_system, KF_system},
    {cm_name, KF_name},
    {cm_energy, KF_energy},
    {cm_info, KF_info},
    {cm_comp_matrix, KF_comp_matrix},
    {cm_reaction, KF_reaction},
    {cm_store, KF_store},
    {cm_charge, KF_charge},
    {cm_memory, KF_memory},
    {cm_error, KF_error},
    {cm_atom, KF_atom},
    {cm_salt, KF_salt},
    {cm_cartesian, KF_cartesian},
    {cm_flat, KF_flat},
};
// Adding or dropping a row stops the build until this count is changed too.
static_assert(sizeof kFlagged / sizeof kFlagged[0] == 75, "flagged keywords");

// The array is wrapped in a struct because a function cannot return a bare array by value.
struct FlagTable {
  unsigned long long bits[CM_FLAG_CODES];
};

// The braces zero the whole table first, so a code without a row reads as "no flag". The row for
// add, for example, writes 1 into bits[256]. Since the result is a constexpr value, a row whose
// code lies outside the array fails to compile instead of writing past the end.
constexpr FlagTable makeFlagTable() {
  FlagTable table{};
  for (const KeywordFlag& k : kFlagged) table.bits[k.code] = k.flag;
  return table;
}

constexpr FlagTable kFlagTable = makeFlagTable();

// The type must be 0 ... 63, since a shift by a negative count or by 64 and more is undefined.
// Callers that get the type from outside check the range first.
constexpr unsigned long long typeBit(int type) { return 1ULL << type; }

// A name that is not found, a variable that is not a logical and a logical that is off all give
// false.
bool logicalOn(const char* name) {
  int type = WD_UNKNOWN;
  const S_VALO* lo = static_cast<const S_VALO*>(fnimnaValue(name, &type));
  return lo && type == WD_LOGICAL && lo->value;
}

// The first argument word, or null without a current command.
S_CMWD* firstArgument() { return sh && sh->command ? sh->command->next : nullptr; }

// The next word of a positional walk: an option's value word is stepped
// over together with the option word.
S_CMWD* stepOver(const S_CMWD* w) {
  // For the words "option, 5, 7" the walk goes from the option straight to 7, so 5 is never
  // mistaken for a positional argument. An option word that ends the list has no value to skip and
  // falls through to the plain step, which ends the walk.
  if (w->type == WD_OPTION && w->next) return w->next->next;
  return w->next;
}

// Unlinks the words first ... last (adjacent, in this order); the records
// stay valid in the word pool.
void unlinkRange(S_CMWD* first, S_CMWD* last) {
  // Only the neighbours are relinked; first and last keep their own old links. The first
  // argument's prev is the verb, so taking it updates verb->next, from which the next search
  // starts.
  if (first->prev) first->prev->next = last->next;
  if (last->next) last->next->prev = first->prev;
}

// Null passes through, so a getter can wrap a finder directly and test the result once.
S_CMWD* takeWord(S_CMWD* w) {
  if (w) unlinkRange(w, w);
  return w;
}

// The next word (positional walk) whose type is in the mask.
S_CMWD* findTyped(unsigned long long typeMask) {
  // The range test comes before typeBit so that a word with an unusual type code is skipped and
  // not used as a shift count.
  for (S_CMWD* w = firstArgument(); w; w = stepOver(w))
    if (w->type >= 0 && w->type < 64 && (typeMask & typeBit(w->type))) return w;
  return nullptr;
}

// The first keyword word with that code; every word is looked at.
S_CMWD* findKeyword(int code) {
  // A keyword written as an option has type WD_OPTION and does not match here. gecmopst and
  // gecmopsl depend on this to tell a bare keyword from keyword=value.
  for (S_CMWD* w = firstArgument(); w; w = w->next)
    if (w->type == WD_COMMAND && w->code == code) return w;
  return nullptr;
}

// Gives a pointer into the word's string record, not a copy. A word without a record gives null,
// so the string getters can return null even when def is not null: def stands only for a missing
// word.
char* wordText(const S_CMWD* w) {
  const S_VAST* s = static_cast<const S_VAST*>(w->value);
  return s ? s->vu : nullptr;
}

// The cast only lets the getters return one pointer type. The result may be the caller's string
// literal, so callers must not write through it.
char* orDefault(const char* def) { return const_cast<char*>(def); }

// The parray of a parray word when its item kind is the asked one (0: any).
S_VAPTAY* parrayOfKind(const S_CMWD* w, int itemKind) {
  S_VAPTAY* p = static_cast<S_VAPTAY*>(w->value);
  if (!p) return nullptr;
  return itemKind == 0 || p->itemKind == itemKind ? p : nullptr;
}

// Name column of primcmak.
const char* listedName(const S_CMWD* w) {
  // The code is an index into the name table that belongs to the word's type; a code outside that
  // table gives an empty name.
  long c = w->code;
  switch (w->type) {
    case WD_COMMAND:
    case WD_OPTION:
      return c >= 0 && c < VK_N_COMMANDS ? commands_[c] : "";
    case WD_ARITH:
      return c >= 0 && c < VK_N_ARITHMS ? arithms_[c] : "";
    case WD_FUNCTION:
      return c >= 0 && c < VK_N_FUNCTIONS ? functions_[c] : "";
    case WD_CONTROL:
      return c >= 0 && c < VK_N_CONTROLS ? controls_[c] : "";
    default:
      // Scratch temporaries are nameless; an unknown word's value is its
      // text, every other value is a record headed by its name.
      if (!w->value || isbfcm(w->value)) return "";
      if (w->type == WD_UNKNOWN) return static_cast<const char*>(w->value);
      return static_cast<const S_VAANY*>(w->value)->name;
  }
}

}  // namespace

// A file name has no control character and no path component of 126 or
// more characters.
bool looksLikeFileName(const char* text) {
  // Counts the characters since the last slash of either kind: "ab/cde" counts to 2, restarts, and
  // ends at 3. A component of 125 characters passes and the 126th character fails it. An empty
  // text passes; a null one must be ruled out by the caller, as gecmfi does.
  int component = 0;
  // Read as unsigned bytes, because with a signed char every byte above 127 would be negative and
  // be rejected as a control character.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (*p < 32 || *p == 127) return false;
    if (*p == '/' || *p == '\\') {
      component = 0;
    } else if (++component >= 126) {
      return false;
    }
  }
  return true;
}

// ---- keywords and flags

int gecmop(int code) { return takeWord(findKeyword(code)) ? 1 : 0; }

int fncmop(int code) { return findKeyword(code) ? 1 : 0; }

// 0 means either a code outside the table or a keyword that has no flag.
unsigned long long fncmo_(int code) {
  return code >= 0 && code < CM_FLAG_CODES ? kFlagTable.bits[code] : 0;
}

// The keyword is removed even when it has no flag, so a result of 0 does not prove that it was
// absent.
unsigned long long gecmo_(int code) { return gecmop(code) ? fncmo_(code) : 0; }

int gecmopunk(const char* text) {
  if (!text) return 0;
  for (S_CMWD* w = firstArgument(); w; w = w->next) {
    // An unknown word's value is plain text and not a string record, hence the direct cast. The
    // comparison is case-sensitive.
    if (w->type == WD_UNKNOWN && w->value &&
        std::strcmp(static_cast<const char*>(w->value), text) == 0) {
      takeWord(w);
      return 1;
    }
  }
  return 0;
}

// ---- positional words

S_CMWD* gecmar(int type) {
  // Takes exactly one word: if that is an option word, its value stays behind as an ordinary
  // argument.
  if (type == -1) return takeWord(firstArgument());
  if (type < 0 || type >= 64) return nullptr;
  return takeWord(findTyped(typeBit(type)));
}

// The code matters only for keywords and is ignored for other types. Unlike in gecmar, type -1
// finds nothing.
S_CMWD* fncmar(int type, int code) {
  if (type == WD_COMMAND) return findKeyword(code);
  if (type < 0 || type >= 64) return nullptr;
  return findTyped(typeBit(type));
}

// For the words "option, 5, 7" type -1 gives 3, while the integer type gives 1, because 5 belongs
// to the option.
int n_cmar(int type) {
  int n = 0;
  if (type == -1) {
    for (S_CMWD* w = firstArgument(); w; w = w->next) n++;
    return n;
  }
  for (S_CMWD* w = firstArgument(); w; w = stepOver(w))
    if (w->type == type) n++;
  return n;
}

// A real word is passed over, not rounded, and stays in the list.
int gecmii(int def) {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_INTCONST)));
  return w ? static_cast<int>(w->code) : def;
}

// An integer word does not count as a real, so an argument 5 yields def and stays. gecmnu accepts
// both, and its caller must look at the word's type.
double gecmdb(double def) {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_REALCONST)));
  return w ? w->real : def;
}

S_CMWD* gecmnu() {
  return takeWord(findTyped(typeBit(WD_INTCONST) | typeBit(WD_REALCONST)));
}

char* gecmst(const char* def) {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_STRCONST)));
  return w ? wordText(w) : orDefault(def);
}

// The walk must finish before the unlinking, since only then is the last string known.
char* gelsst(const char* def) {
  S_CMWD* last = nullptr;
  for (S_CMWD* w = firstArgument(); w; w = stepOver(w))
    if (w->type == WD_STRCONST) last = w;
  return last ? wordText(takeWord(last)) : orDefault(def);
}

char* fncmst(const char* def) {
  S_CMWD* w = findTyped(typeBit(WD_STRCONST));
  return w ? wordText(w) : orDefault(def);
}

// Only the first string word is tested; a later one is not tried when it fails.
char* gecmfi(const char* def) {
  S_CMWD* w = findTyped(typeBit(WD_STRCONST));
  if (!w) return orDefault(def);
  char* text = wordText(w);
  if (!text || !looksLikeFileName(text)) {
    if (logicalOn("l_warn")) {
      char shown[32];
      wrwarn(" Warning> [329] string '%s' does not look like a file name, trying default "
             "name '%s'\n",
             s_trim(shown, text ? text : "", 29), def ? def : "");
    }
    return orDefault(def);
  }
  // Taken only after the test, so that a rejected string is still there for a later string getter.
  takeWord(w);
  return text;
}

int gecmsl(int def) {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_ASELCONST)));
  return w ? static_cast<int>(w->code) : def;
}

// Returns the record itself, not a copy. The array getters below work the same way, and null can
// mean an absent word as well as a word without a record.
S_VAIIAY* gecmiiay() {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_IARRAYCONST)));
  return w ? static_cast<S_VAIIAY*>(w->value) : nullptr;
}

S_VADBAY* gecmdbay() {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_RARRAYCONST)));
  return w ? static_cast<S_VADBAY*>(w->value) : nullptr;
}

S_VASTAY* gecmstay() {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_SARRAYCONST)));
  return w ? static_cast<S_VASTAY*>(w->value) : nullptr;
}

S_VAGROB* gecmgrob() {
  S_CMWD* w = takeWord(findTyped(typeBit(WD_GROBCONST)));
  return w ? static_cast<S_VAGROB*>(w->value) : nullptr;
}

S_VATB* gecmtb(unsigned int* mask) {
  // Cleared before the search so that the caller has a defined mask when there is no table.
  if (mask) *mask = 0;
  S_CMWD* w = takeWord(findTyped(typeBit(WD_TABLECONST)));
  if (!w) return nullptr;
  // Masking with 31 keeps the shift inside 32 bits: slot 3 gives 8, and slot 0 gives 1, which
  // differs from the 0 of "no table".
  if (mask) *mask = 1u << (w->code & 31);
  return static_cast<S_VATB*>(w->value);
}

S_CMWD* gecmnuay() {
  return takeWord(findTyped(typeBit(WD_IARRAYCONST) | typeBit(WD_RARRAYCONST)));
}

namespace {
constexpr unsigned long long kArrayTypes = typeBit(WD_IARRAYCONST) | typeBit(WD_RARRAYCONST) |
                                           typeBit(WD_SARRAYCONST) | typeBit(WD_PARRAYCONST);
}

S_CMWD* gecmay() { return takeWord(findTyped(kArrayTypes)); }

S_CMWD* fncmay() { return findTyped(kArrayTypes); }

// Does its own walk instead of using findTyped, because the kind must be tested word by word and a
// parray of the wrong kind must not end the search.
S_VAPTAY* gecmptay(int itemKind) {
  for (S_CMWD* w = firstArgument(); w; w = stepOver(w)) {
    if (w->type != WD_PARRAYCONST) continue;
    if (S_VAPTAY* p = parrayOfKind(w, itemKind)) {
      takeWord(w);
      return p;
    }
  }
  return nullptr;
}

void* gecmptayColumn(int itemKind) {
  for (S_CMWD* w = firstArgument(); w; w = stepOver(w)) {
    if (w->type == WD_TABLECONST || w->type == WD_TABLE) {
      // A table stands for its column of that kind; a table without one
      // is passed over like every other non-matching word.
      const S_VATB* t = static_cast<const S_VATB*>(w->value);
      const int c = findParrayColumn(t, itemKind);
      if (c < 0) continue;
      takeWord(w);
      // Unlinking the word has not touched the table, so its column can still be read here.
      return t->tb[c];
    }
    if (w->type != WD_PARRAYCONST) continue;
    S_VAPTAY* p = static_cast<S_VAPTAY*>(w->value);
    // The kind must match exactly; 0 is not a wildcard here as it is in gecmptay.
    if (p && p->itemKind == itemKind) {
      takeWord(w);
      return p;
    }
  }
  return nullptr;
}

// ---- options

S_CMWD* geopar(int code, int type) {
  for (S_CMWD* w = firstArgument(); w; w = w->next) {
    if (w->type != WD_OPTION || w->code != code) continue;
    S_CMWD* value = w->next;
    // On a wrong value type both words stay and the search goes on, so a later option with the
    // same code and the right type is still found.
    if (value && value->type == type) {
      // Both words go together; a value left behind would be read as a positional argument by
      // getters such as gecmii.
      unlinkRange(w, value);
      return value;
    }
  }
  return nullptr;
}

// An absent option and an explicit 0 look the same here; geopii1 with another default tells them
// apart.
int geopii(int code) { return geopii1(code, 0); }

int geopii1(int code, int def) {
  S_CMWD* w = geopar(code, WD_INTCONST);
  return w ? static_cast<int>(w->code) : def;
}

// An integer value does not match: for option=2 the result is def and the option stays in the
// list.
double geopdb1(int code, double def) {
  S_CMWD* w = geopar(code, WD_REALCONST);
  return w ? w->real : def;
}

int geoplo1(int code, int def) {
  S_CMWD* w = geopar(code, WD_LOGCONST);
  return w ? (w->code != 0 ? 1 : 0) : def;
}

char* geopst(int code) { return geopst1(code, nullptr); }

char* geopst1(int code, const char* def) {
  S_CMWD* w = geopar(code, WD_STRCONST);
  return w ? wordText(w) : orDefault(def);
}

char* gecmopst(int code, const char* def) {
  // The option form is tried first. If the option is there with a value that is not a string,
  // gecmop does not match it either, so the result is null and not def.
  if (S_CMWD* w = geopar(code, WD_STRCONST)) return wordText(w);
  return gecmop(code) ? orDefault(def) : nullptr;
}

int gecmopsl(int code, int def) {
  if (S_CMWD* w = geopar(code, WD_ASELCONST)) return static_cast<int>(w->code);
  return gecmop(code) ? def : -1;
}

S_VAPTAY* geopptay(int code, int itemKind) {
  S_CMWD* w = geopar(code, WD_PARRAYCONST);
  if (!w || !w->value) return nullptr;
  S_VAPTAY* p = static_cast<S_VAPTAY*>(w->value);
  return p->itemKind == itemKind ? p : nullptr;
}

// ---- putting words back

int pucmar(S_CMWD* word) {
  if (!sh || !sh->command || !word) return 0;
  S_CMWD* verb = sh->command;
  // The word must already be out of the list: putting back the word that is still first would make
  // it its own successor. Each call inserts right after the verb, so putting back a and then b
  // leaves b before a.
  word->prev = verb;
  word->next = verb->next;
  if (verb->next) verb->next->prev = word;
  verb->next = word;
  return 1;
}

int pucmop(int code) {
  if (!sh || !sh->command) return 0;
  S_CMWD* w = static_cast<S_CMWD*>(banew0(sizeof(S_CMWD)));
  if (!w) return 0;
  w->type = WD_COMMAND;
  w->code = code;
  return pucmar(w);
}

int pucmst(const char* text) {
  if (!sh || !sh->command) return 0;
  if (!text) text = "";
  size_t n = std::strlen(text);
  // mkbfst takes an int length, so a longer text is refused before the cast could overflow.
  if (n > 0x7fffffffu) return 0;
  S_CMWD* w = static_cast<S_CMWD*>(banew0(sizeof(S_CMWD)));
  if (!w) return 0;
  S_VAST* s = mkbfst(static_cast<int>(n));
  if (!s) return 0;
  // The extra byte carries the terminating zero.
  std::memcpy(s->vu, text, n + 1);
  w->type = WD_STRCONST;
  w->value = s;
  // Starting from the verb also covers a command without arguments. Appending at the end keeps
  // several strings in call order, in contrast to pucmar.
  S_CMWD* last = sh->command;
  while (last->next) last = last->next;
  last->next = w;
  w->prev = last;
  return 1;
}

// ---- debugging

void primcmak(const char* title) {
  wrou(" -wordType---ic--num--- %s ---\n", title ? title : "");
  if (!sh || !sh->command || !sh->wordPool) return;
  // Follows the same links that the getters relink, so arguments already taken are missing from
  // the listing.
  for (const S_CMWD* w = sh->wordPool; w; w = w->next) {
    // Tables and logicals show their code; all other words, integers included, show the real
    // field.
    bool integral = w->type == WD_TABLECONST || w->type == WD_LOGCONST;
    double number = integral ? static_cast<double>(w->code) : w->real;
    wrou("  %-7s %-2d %-12.3f %-16s\n", ic2name(w->type), w->type, number, listedName(w));
  }
}
