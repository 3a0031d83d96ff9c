// Shell names: legal names from any text (getGoodVekName), names free for
// new variables and objects (getUniqueVekName, getUniqueObjectName, and
// uniqueObjectNameIn for a run of new objects, the S_OBINDEX of a run that
// also deletes and renames objects), the output name of a command, shortened texts, selection texts and whether a
// named thing is displayed.
#include "engine/shell/interp/shellnames.h"

#include <algorithm>  // for max
#include <cstdio>     // for snprintf
#include <cstring>    // for strlen, strncmp, strcmp

#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/select.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"

namespace {

// Longest names: shell variables and molecular objects.
enum { SHELL_NAME_MAX = 126, OBJECT_NAME_MAX = 63 };
// The display words of maps and graphics objects belong to the display
// subsystem; until it keeps them, this bit of the record's flags (the
// shown bit of their display word) stands for them.
const unsigned int kShownFlag = 0x800;

bool isLetterChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// True when name ends with "_" followed by at most two digits.
bool endsInShortNumber(const std::string& name, size_t* bar) {
  size_t us = name.rfind('_');
  if (us == std::string::npos || name.size() - us - 1 > 2) return false;
  for (size_t i = us + 1; i < name.size(); i++)
    if (!isDigitChar(name[i])) return false;
  *bar = us;
  return true;
}

// The prefix followed by number, the prefix cut until it fits in max.
std::string numbered(std::string prefix, long long number, size_t max) {
  std::string digits = std::to_string(number);
  while (!prefix.empty() && prefix.size() + digits.size() > max)
    prefix.resize(prefix.size() - 1);
  return prefix + digits;
}

// Whether the name-table type and the wanted type name the same kind.
bool sameValueKind(int entry, int wanted) {
  if (wanted >= WD_INTCONST && wanted <= WD_PARRAY) return (entry | 1) == (wanted | 1);
  return entry == wanted && wanted != WD_UNKNOWN;
}

// The number after prefix in name; 0 when name does not go on with a digit.
long long numberAfter(const char* name, const std::string& prefix) {
  if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return 0;
  const char* p = name + prefix.size();
  long long n = 0;
  for (; isDigitChar(*p) && n < 1000000000LL; p++) n = n * 10 + (*p - '0');
  return n;
}

// The highest number after prefix in an object's name; 0 when none.
long long highestObjectNumber(const std::string& prefix) {
  long long best = 0;
  for (const S_OB* o = sh->firstObject; o; o = o->next) best = std::max(best, numberAfter(o->name, prefix));
  return best;
}

// The free-name rule of objects: name itself when no object has it, else
// its prefix numbered one past the highest number after that prefix.
template <class Taken, class Highest>
KivString uniqueName(const KivString& name, Taken taken, Highest highest) {
  if (!taken(name.c_str())) return name;
  std::string prefix = preprocessNamePrefix(name).c_str();
  return KivString(numbered(prefix, highest(prefix) + 1, OBJECT_NAME_MAX).c_str());
}

// ---- display states

// The atoms of one residue: the object's atom chain runs on past them.
bool atomsShown(const S_RE* r) {
  for (const S_AT* a = r->firstAtom; a && a->re == r; a = a->next)
    if (a->dsw[0]) return true;
  return false;
}

bool residueShown(const S_RE* r) { return r->dsw[0] || atomsShown(r); }

bool moleculeShown(const S_ML* m) {
  for (const S_RE* r = m->firstRes; r; r = r->next)
    if (residueShown(r)) return true;
  return false;
}

bool objectShown(const S_OB* o) {
  for (const S_ML* m = o->firstMol; m; m = m->next)
    if (moleculeShown(m)) return true;
  return false;
}

// Judges the first node of the slot's level that is selected: 1 shown, 0
// not, 2 when nothing is selected.
int selectionShown(unsigned int bit, int level) {
  for (const S_OB* o = sh->firstObject; o; o = o->next) {
    if (level <= 1) {
      if (o->selMask & bit) return objectShown(o) ? 1 : 0;
      continue;
    }
    for (const S_ML* m = o->firstMol; m; m = m->next) {
      if (level == 2) {
        if (m->selMask & bit) return moleculeShown(m) ? 1 : 0;
        continue;
      }
      for (const S_RE* r = m->firstRes; r; r = r->next)
        if (r->selMask & bit) return residueShown(r) ? 1 : 0;
    }
  }
  return 2;
}

// A variable judged by its value or display flag; -1 for other kinds.
int variableShown(int type, const void* record) {
  switch (type) {
    case WD_INTEGER: return static_cast<const S_VAII*>(record)->value != 0;
    case WD_STRING: {
      const char* text = static_cast<const S_VAST*>(record)->vu;
      return text && *text;
    }
    case WD_LOGICAL: return static_cast<const S_VALO*>(record)->value != 0;
    case WD_MAP:
    case WD_GROB: return (static_cast<const S_VAANY*>(record)->flags & kShownFlag) != 0;
    default: return -1;
  }
}

void appendName(std::string& list, const char* name, bool escapeDigit) {
  if (!list.empty()) list += ',';
  if (escapeDigit && isDigitChar(name[0])) list += '\\';
  list += name;
}

}  // namespace

KivString VekEnv::getGoodVekName_(const char* text, const char* prefix, int maximum) {
  int limit = maximum == -1 ? SHELL_NAME_MAX : maximum - 1;
  if (prefix) limit -= static_cast<int>(std::strlen(prefix)) + 1;
  const char* p = text ? text : "";
  while (*p && !isLetterChar(*p) && !isDigitChar(*p)) p++;
  std::string out;
  for (; *p; p++) {
    char c = *p;
    if (isLetterChar(c) || isDigitChar(c) || c == '_') out += c;
    else if (std::strchr(" ()-./:", c)) {
      if (!out.empty() && out.back() != '_') out += '_';
    } else if (c == '%') out += "prc";
    else if (c == '&') out += "_n_";
    else if (c == '+') out += "_p_";
  }
  if (limit < 0) limit = 0;
  if (static_cast<int>(out.size()) > limit) out.resize(static_cast<size_t>(limit));
  if (out.empty()) out = "x";
  return KivString(out.c_str());
}

KivString VekEnv::getGoodVekName(const char* text, const S_VATB* table, int maximum) {
  return getGoodVekName_(text, table ? table->name : nullptr, maximum);
}

KivString VekEnv::smartTrunc(const KivString& text, int n) {
  if (text.length() <= n) return text;
  int h = n / 2;
  KivString out(text.c_str(), h);
  out += "...";
  out += KivString(text.c_str() + text.length() - h, h);
  return out;
}

KivString preprocessNamePrefix(const KivString& name) {
  std::string n = name.c_str();
  size_t bar;
  if (endsInShortNumber(n, &bar)) return KivString(n.substr(0, bar + 1).c_str());
  if (n == "a" || n == "v") n += n;
  return KivString((n + "_").c_str());
}

KivString getUniqueVekName(const KivString& name, int type, int* index) {
  if (index) *index = -1;
  if (fnimshob(name.c_str()) >= 0) return name;  // not in the name table
  int found = -1;
  int entry = fnimna(name.c_str(), &found);
  if (sameValueKind(entry, type)) {
    if (index) *index = found;
    return name;
  }
  std::string prefix = preprocessNamePrefix(name).c_str();
  long long highest = mximshob(prefix.c_str());
  return KivString(numbered(prefix, highest + 1, SHELL_NAME_MAX).c_str());
}

KivString getUniqueObjectName(const KivString& name) {
  return uniqueName(name, [](const char* n) { return findObjectByName(n) != nullptr; }, highestObjectNumber);
}

KivString uniqueObjectNameIn(S_OBNAMES& names, const KivString& name) {
  if (!names.filled) {
    for (const S_OB* o = sh ? sh->firstObject : nullptr; o; o = o->next) names.names.insert(o->name);
    names.filled = true;
  }
  auto taken = [&](const char* n) { return names.names.count(n) != 0; };
  auto highest = [&](const std::string& prefix) {
    auto known = names.highest.find(prefix);
    if (known != names.highest.end()) return known->second;
    long long best = 0;
    for (const std::string& n : names.names) best = std::max(best, numberAfter(n.c_str(), prefix));
    return names.highest[prefix] = best;
  };
  return uniqueName(name, taken, highest);
}

void takeObjectName(S_OBNAMES& names, const char* name) {
  if (!names.filled) return;  // read from the chain when first asked
  names.names.insert(name);
  for (auto& h : names.highest) h.second = std::max(h.second, numberAfter(name, h.first));
}

namespace {

void fillObjectIndex(S_OBINDEX& index) {
  if (index.filled) return;
  for (S_OB* o = sh ? sh->firstObject : nullptr; o; o = o->next) index.objects[o->name].push_back(o);
  index.filled = true;
}

}  // namespace

S_OB_* obIndexFind(S_OBINDEX& index, const char* name) {
  if (!sh || !name) return nullptr;
  fillObjectIndex(index);
  auto found = index.objects.find(name);
  return found == index.objects.end() ? nullptr : found->second.front();
}

KivString obIndexUnique(S_OBINDEX& index, const KivString& name) {
  fillObjectIndex(index);
  auto taken = [&](const char* n) { return index.objects.count(n) != 0; };
  auto highest = [&](const std::string& prefix) {
    auto known = index.highest.find(prefix);
    if (known != index.highest.end()) return known->second;
    long long best = 0;
    for (const auto& entry : index.objects) best = std::max(best, numberAfter(entry.first.c_str(), prefix));
    return index.highest[prefix] = best;
  };
  return uniqueName(name, taken, highest);
}

void obIndexJoin(S_OBINDEX& index, S_OB_* object) {
  if (!index.filled || !object) return;  // read from the chain when first asked
  index.objects[object->name].push_back(object);
  for (auto& h : index.highest) h.second = std::max(h.second, numberAfter(object->name, h.first));
}

void obIndexLeave(S_OBINDEX& index, S_OB_* object, const char* name) {
  if (!index.filled || !object || !name) return;
  auto found = index.objects.find(name);
  if (found == index.objects.end()) return;
  std::vector<S_OB_*>& list = found->second;
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
  if (!list.empty()) return;
  index.objects.erase(found);
  // A highest number this name held is found again when next asked.
  for (auto h = index.highest.begin(); h != index.highest.end();) {
    if (h->second > 0 && numberAfter(name, h->first) == h->second) h = index.highest.erase(h);
    else ++h;
  }
}

KivString getOutputName(const KivString& defaultName, int type) {
  const char* given = geopst(cm_name);
  if (!given || !*given) return getUniqueVekName(defaultName, WD_UNKNOWN, nullptr);
  if (VekEnv::getGoodVekName(given, nullptr, -1).compare(KivString(given)) != 0) {
    wrer("[3989] name '%s' is not valid", given);
    return KivString();
  }
  if (fnimshob(given) < 0 && !sameValueKind(fnimna(given, nullptr), type)) {
    wrer("[3989] name '%s' is busy", given);
    return KivString();
  }
  return KivString(given);
}

S_OB_* findObjectByName(const char* name) {
  if (!sh || !name) return nullptr;
  for (S_OB* o = sh->firstObject; o; o = o->next)
    if (std::strcmp(o->name, name) == 0) return o;
  return nullptr;
}

KivString slst(S_OB_* object, unsigned int mask, int level) {
  if (level < 1 || level > 4) return KivString();
  std::string obs, mls, res, ats;
  for (S_OB* o = object ? object : sh->firstObject; o; o = o->next) {
    if (!(o->selMask & mask)) continue;
    appendName(obs, o->name, false);
    for (S_ML* m = o->firstMol; level >= 2 && m; m = m->next) {
      if (!(m->selMask & mask)) continue;
      appendName(mls, m->name, false);
      for (S_RE* r = m->firstRes; level >= 3 && r; r = r->next) {
        if (!(r->selMask & mask)) continue;
        appendName(res, r->name, true);
        for (S_AT* a = r->firstAtom; level >= 4 && a && a->re == r; a = a->next)
          if (a->selMask & mask) appendName(ats, a->name, false);
      }
    }
    if (object && level >= 2) break;
  }
  std::string text = "a_" + obs + ".";
  if (level >= 2) text += mls;
  if (level >= 3) text += "/" + res;
  if (level >= 4) text += "/" + ats;
  return KivString(text.c_str());
}

int objectIsDisplayed(const char* name, int* type, int* level) {
  int t = WD_UNKNOWN;
  void* record = fnimnaValue(name, &t);
  if (type) *type = t;
  if (record) {
    int shown = variableShown(t, record);
    if (shown >= 0) return shown;
  }
  if (std::strncmp(name, "a_", 2) == 0) {
    // The selection goes into the temporary slot, which is handed back.
    int next = sh->tmpAtomSlot;
    int slot = -1;
    std::string text(name);  // the parser may change its text while it reads
    int ok = vkSelect(&text[0], &slot);
    sh->tmpAtomSlot = next;
    if (!ok) return 2;
    int lv = slot >= 0 && slot < 32 ? sh->slotLevel[slot] : 0;
    if (type) *type = WD_ASELCONST;
    if (level) *level = lv;
    return selectionShown(slot >= 0 && slot < 32 ? 1u << slot : 0u, lv);
  }
  const S_OB* o = findObjectByName(name);
  if (!o) return 2;
  if (type) *type = WD_ASELCONST;
  return objectShown(o) ? 1 : 0;
}
