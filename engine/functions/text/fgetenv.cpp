// Getenv, Putenv, Getarg and Putarg: the environment and the script
// arguments; the child of a process, read from /proc; the persistent
// settings store, which this system keeps nowhere. Page input sees no
// environment and may not change it.
#include "engine/functions/text/fgetenv.h"

#include <dirent.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"  // fnStringResult
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/pagegate.h"   // pageInput, PAGE_SETTING_REFUSED
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/vkalloc.h"  // bstrdup

// Serves two stores of named text, the process environment and an in-memory list of script
// arguments, next to a /proc scan for a child process and settings functions that do nothing. The
// f_ handlers try prototypes with gefuar in a fixed order; the first match fills the locals, and a
// small helper writes the result into the word. The argument functions share the one list behind
// vekarg(): Putarg fills it, Getarg reads it or blanks entries, and Putenv without arguments
// copies it into the environment through rendered and putText. Deleting one argument empties its
// name and leaves the slot, so loops over the list must skip empty names.
int findVekChild(int pid) {
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  int found = 0;
  while (struct dirent* e = readdir(proc)) {
    char* end = nullptr;
    long candidate = std::strtol(e->d_name, &end, 10);
    // Entries that are not wholly a positive number, such as "self" or "12x", are not processes:
    // strtol must stop exactly at the end of the name.
    if (!end || *end || candidate <= 0) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", candidate);
    FILE* f = std::fopen(path, "r");
    // A process may end between the directory read and this open, so a failed open or read just
    // moves on to the next entry.
    if (!f) continue;
    char line[512];
    bool ok = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!ok) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const char* close = std::strrchr(line, ')');
    int ppid = 0;
    char state;
    // Parsing starts after the last parenthesis: from "12 (a) b) S 7 ..." it reads state S and
    // parent 7, where splitting at blanks from the start would go astray. The first match in
    // directory order wins, and 0 means no child was seen.
    if (close && std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid) {
      found = static_cast<int>(candidate);
      break;
    }
  }
  closedir(proc);
  return found;
}

namespace fgetenv {

const char* const kGetenvSyntax =
    "\nGetting named environmental values from OS. Syntax:\n  Getenv(<s_envVarName> [<s_varDefault>])=> <s_value>\n";
const char* const kPutenvSyntax =
    "\n Setting one or many env variables. Syntax:\n  Putenv() => <i_NofVekArgsSetAsVars> # push all VEK script args "
    "to OS environment, see Getarg,Putarg\n  Putenv(<s_name_eq_value>)=> <l_ok> # e.g. Putenv(\"n=12\")\n";
const char* const kPutargSyntax =
    "Add VEK argument back to the list. Syntax:\n  Putarg( <s_argName> <s_argValue> )=> <l_ok>\n";
const char* const kGetargSyntax =
    "Getting vek (or script) arguments. Syntax:\n Getarg( )-> <s_all_argument=values> \n Getarg( name )-> "
    "S_argNames \n Getarg( set|list|sarray )-> S_argValues \n Getarg( delete )-> n_deletedArgs \n Getarg( "
    "<s_argName> [find|test] ) -> <yes/no>\n Getarg( <s_argName> [name] )-> <yes_if_no_value> # e.g. -verbose\n "
    "Getarg( <s_argName> [<s_default>] [delete] )-> <s_argValue>\n Getarg( <i_num> gui )-> <s_dialogFieldValue>  # "
    "after Askg\n Getarg( <s_toolButton> gui )-> <l_guiToggleButtonStatus> \n";

// One script argument; an empty name marks a deleted slot, reused later.
struct S_VEKARG {
  std::string name;
  // Counts only while hasValue is set. Deleting a slot empties the name alone, so old text can
  // remain here.
  std::string value;
  bool hasValue;
};

// The script-argument list of the session: it starts empty and only
// Putarg adds to it.
std::vector<S_VEKARG>& vekarg() {
  // Built on the first call and kept until the program ends. Callers get the list itself, so a
  // pointer to an element holds only until the list grows or is cleared.
  static std::vector<S_VEKARG> list;
  return list;
}

// A word standing alone, such as "model.vkb", or the single "-". "-v" is an option and name=value
// carries a value, so neither counts.
bool bare(const S_VEKARG& a) {
  return !a.name.empty() && (a.name[0] != '-' || a.name == "-") && !a.hasValue;
}

// Letters, digits, dots and minus signs need no quotes; an empty value passes too and is rendered
// as "name=".
bool plainValue(const std::string& v) {
  for (unsigned char c : v)
    if (!std::isalnum(c) && c != '.' && c != '-') return false;
  return true;
}

// name, or name=value with the value quoted when it needs it.
std::string rendered(const S_VEKARG& a, bool quote) {
  // With quote set, 1.5 gives n=1.5, a b gives n='a b', and it's gives n="it's", since a single
  // quote inside forces double quotes outside. Without quote the value is appended raw, as putAll
  // needs: quotes would become part of the variable's value.
  if (!a.hasValue) return a.name;
  if (!quote || plainValue(a.value)) return a.name + "=" + a.value;
  if (a.value.find('\'') != std::string::npos) return a.name + "=\"" + a.value + "\"";
  return a.name + "='" + a.value + "'";
}

int textOut(S_CMWD* w, const std::string& s) { return fnStringResult(w, s.c_str(), s.size()); }

int logicalOut(S_CMWD* w, bool v) {
  w->code = v ? 1 : 0;
  return 1;
}

// Fills both number fields, so the count reads the same as an integer or as a real.
int countOut(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

// Each text is duplicated into the new array, because the vector and its strings end with the
// caller. A failed allocation returns 0 before the result is attached to the word.
int textsOut(S_CMWD* w, const std::vector<std::string>& texts) {
  S_VASTAY* r = mkbfstay(static_cast<int>(texts.size()));
  if (!r) return 0;
  for (size_t k = 0; k < texts.size(); k++)
    if (!(r->pt[k] = bstrdup(texts[k].c_str()))) return 0;
  w->value = r;
  return 1;
}

// An empty name is refused at the start, as it would otherwise match a deleted slot. The pointer
// leads into the shared list, so changes through it are lasting.
S_VEKARG* findArg(const char* name) {
  if (!name || !*name) return nullptr;
  for (S_VEKARG& a : vekarg())
    if (a.name == name) return &a;
  return nullptr;
}

bool putText(const std::string& text) {
  // setenv keeps copies of its own (putenv would keep our text, which a
  // second setting of the name would then leave unreachable).
  const size_t eq = text.find('=');
  // The split is at the first equals sign: "A=b=c" sets A to "b=c", and "A=" sets A to an empty
  // value. "=x" has no name, so it falls through to the warning and false.
  if (eq != std::string::npos && eq > 0 && setenv(text.substr(0, eq).c_str(), text.c_str() + eq + 1, 1) == 0)
    return true;
  // A name alone removes the variable, as putenv does.
  if (eq == std::string::npos && !text.empty() && unsetenv(text.c_str()) == 0) return true;
  if (settingOn("l_warn")) wrwarn(" Warning> [179] cannot set environment variable \"%s\" ", text.c_str());
  return false;
}

int putAll(S_CMWD* w) {
  if (settingOn("l_info"))
    for (const S_VEKARG& a : vekarg())
      if (!a.name.empty()) wrou(" Info> %s='%s'\n", a.name.c_str(), a.value.c_str());
  int n = 0;
  // Arguments that putText refuses are left out of the count, but the loop goes on with the rest.
  for (const S_VEKARG& a : vekarg())
    if (!a.name.empty() && putText(rendered(a, false))) n++;
  return countOut(w, n);
}

int allArgs(S_CMWD* w) {
  std::string s;
  for (const S_VEKARG& a : vekarg())
    if (!a.name.empty()) s += rendered(a, true) + " ";
  return textOut(w, s);
}

// A named argument's value as text; keywords find/test/name/only ask
// about it instead, delete removes it.
int namedArg(S_CMWD* w, const char* name, const char* def, const S_CMWD* c) {
  S_VEKARG* a = findArg(name);
  // No keyword becomes -1, so one variable serves every comparison below.
  const long k = c ? c->code : -1;
  bool hasValue = a && a->hasValue;
  // The value is copied before the deletion, so that Getarg(name delete) can still return what it
  // removed.
  std::string value = hasValue ? a->value : "";
  if (a && k == cm_delete) a->name.clear();
  if (k == cm_find || k == cm_test) {
    // The matched prototype made a text result; the type must be changed before a logical is
    // stored.
    w->type = WD_LOGCONST;
    return logicalOut(w, a != nullptr);
  }
  if (k == cm_name || k == cm_only) {
    w->type = WD_LOGCONST;
    return logicalOut(w, a && !hasValue);
  }
  // Order of answers: the argument's own value, then the caller's default, then "yes" for an
  // argument present without a value. Only an absent argument with no default is an error.
  if (hasValue) return textOut(w, value);
  if (def) return textOut(w, def);
  if (a) return textOut(w, "yes");
  return wrer(" argument \"%s\" not found", name ? name : "");
}

// The argument found, deleted with `delete`; its value when it has one.
const S_VEKARG* typedArg(const char* name, bool del, std::string* value) {
  // The value goes out through the string. The returned pointer stays usable after the deletion,
  // since only the name is emptied and the slot and its hasValue remain; null means the argument
  // was not found.
  S_VEKARG* a = findArg(name);
  if (a && a->hasValue) *value = a->value;
  if (a && del) a->name.clear();
  return a;
}

// No keyword is accepted as well as delete. Callers tell the two apart by testing the keyword
// pointer.
bool deleteWord(const S_CMWD* c) { return !c || c->code == cm_delete; }

// Names of the arguments that pick keeps, deleted with `delete`.
template <typename Pick>
std::vector<std::string> picked(bool del, bool firstOnly, Pick pick) {
  std::vector<std::string> r;
  for (S_VEKARG& a : vekarg()) {
    if (a.name.empty() || !pick(a)) continue;
    // The name must be saved before it is emptied. Emptying instead of erasing also keeps the
    // running loop over the list valid.
    r.push_back(a.name);
    if (del) a.name.clear();
    if (firstOnly) break;
  }
  return r;
}

bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  // The text must be longer than the tail: "a.sdf" matches ".sdf", but ".sdf" alone does not.
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

int listForms(S_CMWD* w, const S_CMWD* c, const S_CMWD* c2) {
  std::vector<S_VEKARG>& list = vekarg();
  const long k = c->code;
  if (!c2 && (k == cm_delete || k == cm_error || k == cm_help)) {
    long long n = 0;
    if (k == cm_delete) {
      // Taken before the clear, which would leave nothing to count. Unlike the deletion of one
      // argument, this removes the slots themselves.
      n = static_cast<long long>(list.size());
      list.clear();
      w->type = WD_INTCONST;
      return countOut(w, n);
    }
    // error counts valueless arguments that begin with "-", help the three spellings of the help
    // option. The count is returned under a logical type, so anything above 0 reads as yes.
    for (const S_VEKARG& a : list)
      if (!a.hasValue && !a.name.empty() &&
          (k == cm_error ? a.name[0] == '-' : a.name == "-h" || a.name == "-help" || a.name == "--help"))
        n++;
    w->type = WD_LOGCONST;
    return countOut(w, n);
  }
  std::vector<std::string> r;
  const bool del = c2 && c2->code == cm_delete;
  // These four return one element per live argument: the values, the names, or the quoted
  // name=value texts. A second keyword has no effect on them.
  if (k == cm_set || k == cm_name || k == cm_sarray || k == cm_show) {
    for (const S_VEKARG& a : list) {
      if (a.name.empty()) continue;
      r.push_back(k == cm_set ? a.value : k == cm_name ? a.name : rendered(a, true));
    }
    return textsOut(w, r);
  }
  // From here on the one second keyword allowed is delete, which picked then applies to just the
  // arguments it returns.
  if (c2 && !del) return wrer("wrong arguments. %s", kGetargSyntax);
  if (k == cm_left) {
    // With no bare argument the array has no element.
    return textsOut(w, picked(del, true, bare));
  }
  if (k == cm_list || k == cm_directory) return textsOut(w, picked(del, false, bare));
  if (k == cm_binary || k == cm_mol) {
    const char* tail = k == cm_binary ? ".vkb" : ".sdf";
    // A lone "-" is kept besides the bare names with the right ending.
    r = picked(del, false, [tail](const S_VEKARG& a) { return a.name == "-" || (bare(a) && endsWith(a.name, tail)); });
    if (k == cm_mol) {
      // For mol each name becomes a quoted word followed by keep: a.sdf gives "a.sdf" keep. With
      // no match the array holds the single element stdin.
      for (std::string& s : r) s = "\"" + s + "\" keep";
      if (r.empty()) r.push_back("stdin");
    }
    return textsOut(w, r);
  }
  return wrer("wrong arguments. %s", kGetargSyntax);
}

bool legalName(const char* name) {
  if (!*name) return true;
  // A letter first, then letters and digits: "x1" passes, while "1x", "a_b" and "-v" do not.
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (const char* p = name; *p; p++)
    if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace fgetenv

int f_gETENV(S_CMWD* w) {
  using namespace fgetenv;
  const char* name = nullptr;
  const char* def = nullptr;
  if (!gefuar(0, "s(s)", &name) && !gefuar(0, "s(ss)", &name, &def)) return wrer("wrong arguments. %s", kGetenvSyntax);
  // A page learns nothing of the viewer's environment: every variable
  // reads as unset.
  const char* v = name && !pageInput() ? std::getenv(name) : nullptr;
  // A variable that is set but empty still counts as found and gives an empty text, not the
  // default.
  if (v) return textOut(w, v);
  if (def) return textOut(w, def);
  return wrer("[1718] environment variable \"%s\" does not exist", name ? name : "");
}

int f_pUTENV(S_CMWD* w) {
  using namespace fgetenv;
  const char* text = nullptr;
  if (gefuar(0, "i()")) {
    if (pageInput()) return wrer(PAGE_SETTING_REFUSED, "Putenv");
    return putAll(w);
  }
  if (gefuar(0, "l(s)", &text)) {
    if (pageInput()) return wrer(PAGE_SETTING_REFUSED, "Putenv");
    return logicalOut(w, putText(text ? text : ""));
  }
  return wrer("wrong arguments. %s", kPutenvSyntax);
}

int f_pUTARG(S_CMWD* w) {
  using namespace fgetenv;
  const char* name = nullptr;
  const char* value = nullptr;
  if (!gefuar(0, "l(ss)", &name, &value)) return wrer("wrong arguments. %s", kPutargSyntax);
  if (!name) name = "";
  if (!legalName(name)) {
    wrer("[3975] illegal argument name '%s'", name);
    return wrer("wrong arguments. %s", kPutargSyntax);
  }
  std::vector<S_VEKARG>& list = vekarg();
  // The argument is marked as having a value even when that value is empty, so Getarg returns the
  // empty text for it and not "yes".
  S_VEKARG arg = {name, value ? value : "", true};
  for (S_VEKARG& a : list)
    if (a.name.empty() || a.name == name) {
      a = arg;
      return logicalOut(w, true);
    }
  list.push_back(arg);
  return logicalOut(w, true);
}

int f_gETARG(S_CMWD* w) {
  using namespace fgetenv;
  const char* name = nullptr;
  const char* def = nullptr;
  S_CMWD* c = nullptr;
  S_CMWD* c2 = nullptr;
  int i = 0;
  double d = 0.;
  if (gefuar(0, "s()")) return allArgs(w);
  if (gefuar(0, "s({origin})", &c)) return textOut(w, "");
  if (gefuar(0, "s(s)", &name) || gefuar(0, "s(ss)", &name, &def) || gefuar(0, "s(sc)", &name, &c) ||
      gefuar(0, "s(ssc)", &name, &def, &c))
    return namedArg(w, name, def, c);
  std::string value;
  if ((gefuar(0, "i(si)", &name, &i) || gefuar(0, "i(sic)", &name, &i, &c)) && deleteWord(c)) {
    const S_VEKARG* a = typedArg(name, c != nullptr, &value);
    // The default stands in when the argument is absent or has no value. strtol takes the leading
    // digits: "12abc" gives 12, "abc" gives 0.
    return countOut(w, a && a->hasValue ? std::strtol(value.c_str(), nullptr, 10) : i);
  }
  // A form that matched with some keyword other than delete leaves c set. Without this reset the
  // next form, matched without a keyword, would take that leftover for delete and remove the
  // argument. The same holds for the resets further down.
  c = nullptr;
  if ((gefuar(0, "d(sd)", &name, &d) || gefuar(0, "d(sdc)", &name, &d, &c)) && deleteWord(c)) {
    const S_VEKARG* a = typedArg(name, c != nullptr, &value);
    w->real = a && a->hasValue ? std::strtod(value.c_str(), nullptr) : d;
    w->code = 0;
    w->notDetermined = 0;
    return 1;
  }
  c = nullptr;
  if ((gefuar(0, "l(sl)", &name, &i) || gefuar(0, "l(slc)", &name, &i, &c)) && deleteWord(c)) {
    const S_VEKARG* a = typedArg(name, c != nullptr, &value);
    // An absent argument gives the default. One present without a value flips it: with default no,
    // its mere presence gives yes.
    if (!a) return logicalOut(w, i != 0);
    if (!a->hasValue) return logicalOut(w, i == 0);
    // The first character decides: n, N or 0 mean no, so "0.5" is no as well. Any other text, and
    // the empty value, mean yes.
    return logicalOut(w, !(value.empty() ? false : value[0] == 'n' || value[0] == 'N' || value[0] == '0'));
  }
  c = nullptr;
  // Keyword forms come last and return text arrays; listForms changes the result type itself where
  // it gives a number or a logical.
  if (gefuar(0, "S(c)", &c) || gefuar(0, "S(cc)", &c, &c2)) return listForms(w, c, c2);
  return wrer("wrong arguments. %s", kGetargSyntax);
}

// The persistent settings store: this system keeps settings nowhere.
void settingsWriteNumVar(const char*, long long) {}
void settingsWriteRealVar(const char*, double) {}
void settingsWriteStringVar(const char*, const char*) {}
void settingsWriteBoolVar(const char*, int) {}
void settingsWriteRarrayVar(const char*, const void*) {}
void settingsWriteIarrayVar(const char*, const void*) {}
void settingsWriteSarrayVar(const char*, const void*) {}
void settingsWriteParrayVar(const char*, const void*) {}
// The readers return 0 and leave the second argument untouched, so whatever the caller's variable
// held before the call is still there.
int settingsReadStringVar(const char*, void*) { return 0; }
int settingsReadNumVar(const char*, void*) { return 0; }
double settingsReadRealVar(const char*, void*) { return 0.; }
int settingsReadRarrayVar(const char*, void*) { return 0; }
int settingsReadIarrayVar(const char*, void*) { return 0; }
int settingsReadSarrayVar(const char*, void*) { return 0; }
int settingsReadParrayVar(const char*, void*) { return 0; }
int settingsReadBoolVar(const char*, void*) { return 0; }
int settingsReadAllVariables() { return 0; }
void settingsDeleteVar(const char*) {}
