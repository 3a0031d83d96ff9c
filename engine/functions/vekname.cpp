// Valid and unique shell and object names (makeVekName), the sorted
// command-word dictionary behind findCommandWord/findCmwd, the reserved
// object names and the letters of automatic names.
#include "engine/functions/vekname.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/kivstring.h"
#include "engine/shell/interp_pending.h"
#include "engine/shell/nametable.h"
#include "engine/shell/vocabulary.h"
#include "engine/shell/vkwords.h"

namespace {

enum { NAME_MAX_CHARS = 126, OBJECT_DEFAULT_LIMIT = 64, SHELL_DEFAULT_LIMIT = 127 };

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigitChar(char c) { return c >= '0' && c <= '9'; }
bool isAllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigitChar(c)) return false;
  return true;
}

// A legal name from any text; reserved characters are kept free for a
// prefix (a table's name and its dot) that the caller puts in front.
std::string goodName(const char* text, const char* prefix, int maximum) {
  int limit = maximum == -1 ? NAME_MAX_CHARS : maximum - 1;
  if (prefix) limit -= static_cast<int>(std::strlen(prefix)) + 1;
  const char* p = text ? text : "";
  while (*p && !isLetter(*p) && !isDigitChar(*p)) ++p;
  std::string out;
  for (; *p; ++p) {
    char c = *p;
    if (isLetter(c) || isDigitChar(c) || c == '_') {
      out += c;
    } else if (std::strchr(" ()-./:", c)) {
      if (!out.empty() && out.back() != '_') out += '_';
    } else if (c == '%') {
      out += "prc";
    } else if (c == '&') {
      out += "_n_";
    } else if (c == '+') {
      out += "_p_";
    }
  }
  if (limit < 0) limit = 0;
  if (static_cast<int>(out.size()) > limit) out.resize(limit);
  if (out.empty()) out = "x";
  return out;
}

// The prefix numbered names are made of: up to a trailing "_" with at most
// two digits after it, else the name and "_" ("a" and "v" doubled first).
std::string namePrefix(const std::string& name) {
  size_t us = name.rfind('_');
  if (us != std::string::npos && name.size() - us - 1 <= 2) {
    bool digits = true;
    for (size_t i = us + 1; i < name.size(); ++i) digits = digits && isDigitChar(name[i]);
    if (digits) return name.substr(0, us + 1);
  }
  if (name == "a" || name == "v") return name + name + "_";
  return name + "_";
}

// A name free among the shell's names, unless it already names a value of
// the wanted type.
std::string uniqueShellName(const std::string& name, int type) {
  if (fnimshob(name.c_str()) >= 0) return name;  // not in the table
  if (fnimna(name.c_str(), nullptr) == type) return name;
  std::string prefix = namePrefix(name);
  int highest = mximshob(prefix.c_str());
  std::string number = std::to_string(highest < 0 ? 1 : static_cast<long long>(highest) + 1);
  while (prefix.size() + number.size() > NAME_MAX_CHARS && !prefix.empty())
    prefix.resize(std::min(prefix.size() - 1, static_cast<size_t>(NAME_MAX_CHARS)));
  return prefix + number;
}

// No molecular objects exist in this build, so every object name is free.
std::string uniqueObjectName(const std::string& name) { return name; }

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
      name = uniqueShellName(name, WD_UNKNOWN);
      if (guardSelectionPrefix(name)) name = uniqueShellName(name, WD_UNKNOWN);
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

const char* lvna(void* node, int level, int nameLevel) {
  (void)level;
  (void)nameLevel;
  if (!node) return nullptr;
  notSupported();  // the molecular tree is not part of this build
  return nullptr;
}

bool isForbiddenObjectName(const char* name) {
  if (!name) return false;
  return !std::strcmp(name, "REC") || !std::strcmp(name, "LIG") || !std::strcmp(name, "VEK");
}

int setCurrentVekObject(S_OB* object) {
  (void)object;
  return notSupported();  // no molecular objects in this build
}

const char* itona(int n) {
  static char letter[2];
  letter[0] = static_cast<char>('a' + n);
  letter[1] = 0;
  return letter;
}
