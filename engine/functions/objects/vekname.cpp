// Valid and unique shell and object names (makeVekName), the sorted
// command-word dictionary behind findCommandWord/findCmwd, the reserved
// object names and the letters of automatic names.
#include "engine/functions/objects/vekname.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/values/kivstring.h"
#include "engine/objects/build/ictree.h"  // vkge
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/interrupt.h"  // isInteractionLists
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/shellnames.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/interp/vkwords.h"

namespace {

enum { NAME_MAX_CHARS = 126, OBJECT_DEFAULT_LIMIT = 64, SHELL_DEFAULT_LIMIT = 127 };

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
bool isAllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigitChar(c)) return false;
  return true;
}

// A legal name from any text, room kept for a prefix and its point.
std::string goodName(const char* text, const char* prefix, int maximum) {
  return VekEnv::getGoodVekName_(text, prefix, maximum).c_str();
}

std::string uniqueShellName(const std::string& name) {
  return getUniqueVekName(KivString(name.c_str()), WD_UNKNOWN, nullptr).c_str();
}

std::string uniqueObjectName(const std::string& name) {
  return getUniqueObjectName(KivString(name.c_str())).c_str();
}

// A name must not read as an atom or variable selection ("a_", "v_").
bool guardSelectionPrefix(std::string& name) {
  if (name.size() > 1 && name[1] == '_' && std::strchr("aAvV", name[0])) {
    name[1] = 'x';
    return true;
  }
  return false;
}

// The table form: "table.column" keeps an existing table's name.
std::string validName(const std::string& text, int limit, E_MKNAME options) {
  if (options & MKNAME_TABLE) {
    size_t dot = text.find('.');
    if (dot != std::string::npos) {
      std::string table = text.substr(0, dot);
      if (fnimna(table.c_str(), nullptr) == WD_TABLE)
        return table + "." + goodName(text.c_str() + dot + 1, table.c_str(), limit);
    }
  }
  return goodName(text.c_str(), nullptr, limit);
}

// Comparison of the dictionary: first bytes as signed characters, then the
// bytes over the shorter length, then the shorter text first.
int compareWords(const char* a, int la, const char* b, int lb) {
  signed char fa = la ? static_cast<signed char>(a[0]) : 0;
  signed char fb = lb ? static_cast<signed char>(b[0]) : 0;
  if (fa != fb) return fa < fb ? -1 : 1;
  int shorter = std::max(0, std::min(la, lb));
  int c = std::memcmp(a, b, static_cast<size_t>(shorter));
  if (c) return c;
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

struct CommandDictionary {
  std::vector<std::string> words;  // sorted
  std::vector<int> codes;          // table code of each sorted word
  CommandDictionary() {
    std::vector<int> order;
    for (int i = 0; i <= VK_N_COMMANDS; ++i) order.push_back(i);  // the empty word is 322
    std::stable_sort(order.begin(), order.end(), [](int x, int y) {
      const char* a = commands_[x];
      const char* b = commands_[y];
      return compareWords(a, static_cast<int>(std::strlen(a)), b,
                          static_cast<int>(std::strlen(b))) < 0;
    });
    for (int code : order) {
      words.emplace_back(commands_[code]);
      codes.push_back(code);
    }
  }
};

const CommandDictionary& dictionary() {
  static const CommandDictionary d;
  return d;
}

}  // namespace

const char* makeVekName(const char* text, int limit, E_MKNAME options) {
  static char buffer[NAME_MAX_CHARS + 1];
  const bool object = options & MKNAME_OBJECT;
  std::string name = (text && *text) ? text : (object ? "m" : "x");
  if (isDigitChar(name[0]) && (!(options & (MKNAME_OBJECT | MKNAME_NUMBERS)) || isAllDigits(name)))
    name.insert(0, (options & MKNAME_TABLE) ? "T" : "v");
  if (limit == -1) limit = object ? OBJECT_DEFAULT_LIMIT : SHELL_DEFAULT_LIMIT;
  if (options & MKNAME_VALID) {
    name = validName(name, limit, options);
    if (!object) guardSelectionPrefix(name);
    if ((options & MKNAME_NOTRESERVED) && isForbiddenObjectName(name.c_str())) name += "1";
  }
  if (options & MKNAME_UNIQUE) {
    if (object) {
      name = uniqueObjectName(name);
    } else {
      name = uniqueShellName(name);
      if (guardSelectionPrefix(name)) name = uniqueShellName(name);
    }
  }
  if (name.size() > NAME_MAX_CHARS) name.resize(NAME_MAX_CHARS);
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return buffer;
}

int findCommandWord(const KivString& word) {
  const CommandDictionary& d = dictionary();
  int lo = 0, hi = static_cast<int>(d.words.size()) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) >> 1;
    const std::string& w = d.words[mid];
    int c = compareWords(word.c_str(), word.length(), w.c_str(), static_cast<int>(w.size()));
    if (c == 0) return d.codes[mid];
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

int findCmwd(const char* text, int length) {
  if (!text) text = "";
  int n = static_cast<int>(std::strlen(text));
  if (length >= 0 && length < n) n = length;
  return findCommandWord(KivString(text, n));
}

namespace {

// The tree depth of a level keyword: 1 object ... 4 atom, 0 for others.
int depthOf(int code) {
  return code == cm_object ? 1 : code == cm_molecule ? 2 : code == cm_residue ? 3 : code == cm_atom ? 4 : 0;
}

}  // namespace

const char* lvna(void* node, int level, int nameLevel) {
  int from = depthOf(level);
  int to = nameLevel == cm_none ? from : depthOf(nameLevel);
  if (!node || !from || !to) return nullptr;
  S_OB* ob = nullptr;
  S_ML* ml = nullptr;
  S_RE* re = nullptr;
  S_AT* at = nullptr;
  switch (from) {
    case 1: ob = static_cast<S_OB*>(node); break;
    case 2: ml = static_cast<S_ML*>(node); break;
    case 3: re = static_cast<S_RE*>(node); break;
    default: at = static_cast<S_AT*>(node); break;
  }
  // Up through the parents, then down along first children.
  if (at && to < 4) re = at->re;
  if (re && to < 3) ml = re->ml;
  if (ml && to < 2) ob = ml->ob;
  if (to > 1 && ob && !ml) ml = ob->firstMol;
  if (to > 2 && ml && !re) re = ml->firstRes;
  if (to > 3 && re && !at) at = re->firstAtom && re->firstAtom->re == re ? re->firstAtom : nullptr;
  switch (to) {
    case 1: return ob ? ob->name : nullptr;
    case 2: return ml ? ml->name : nullptr;
    case 3: return re ? re->name : nullptr;
    default: return at ? at->name : nullptr;
  }
}

bool isForbiddenObjectName(const char* name) {
  if (!name) return false;
  return !std::strcmp(name, "REC") || !std::strcmp(name, "LIG") || !std::strcmp(name, "VEK");
}

int setCurrentVekObject(S_OB* object) {
  if (!object) return 0;
  sh->cuob = object;
  // Interaction lists of another object are stale for this one.
  if (!isInteractionLists(object)) isInteractionLists(nullptr);
  // A Cartesian-only object has no internal geometry to build.
  if (object->type != 0 || vkge()) return 1;
  sh->cuob = sh->firstObject;
  if (sh->cuob && sh->cuob->type == 0 && !vkge()) wrer("[2609] SEVERE ERROR in internal geometry calculation");
  return 0;
}

const char* itona(int n) {
  static char letter[2];
  letter[0] = static_cast<char>('a' + n);
  letter[1] = 0;
  return letter;
}
