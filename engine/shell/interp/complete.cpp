// Tab completion of the terminal line editor: string values after "name=",
// preference choices, words of the newest history line, object names after
// "a_", names of the name table and the aliases, and file names inside
// double quotes (fileNameCompletion).
#include "engine/shell/interp/complete.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/io/kivregex.h"
#include "base/values/kivsort.h"
#include "base/values/kivstringvector.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/nametable.h"
#include "engine/sequence/align/alihelpers.h"  // fiexty
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/io/write/showparams.h"  // shPref
#include "engine/util/lineedit.h"

namespace {

FILE* cOut() { return sh->fpou ? sh->fpou : stdout; }

void cRing(bool quiet) {
  if (quiet || !settingOn("l_beep")) return;
  FILE* err = sh->fper ? sh->fper : stderr;
  std::fputc(7, err);
  std::fflush(err);
}

int cLength() { return static_cast<int>(std::strlen(sh->wkinst)); }

// Room for n more characters and the NUL in wkinst.
bool cRoomFor(int n) {
  int need = cLength() + n + 2;
  if (need <= sh->mnwkinst) return true;
  int capacity = need + 32;
  char* grown = static_cast<char*>(std::realloc(sh->wkinst, static_cast<size_t>(capacity)));
  if (!grown) {
    sh->noMemory = 1;
    return false;
  }
  sh->wkinst = grown;
  sh->mnwkinst = capacity;
  return true;
}

// Inserts text at the cursor and shows the line from there; the cursor
// goes after the text.
void insertAtCursor(bool quiet, const std::string& text) {
  int n = static_cast<int>(text.size());
  if (n == 0 || !cRoomFor(n)) return;
  int len = cLength();
  char* at = sh->wkinst + sh->editCursor;
  std::memmove(at + n, at, static_cast<size_t>(len - sh->editCursor + 1));
  std::memcpy(at, text.data(), static_cast<size_t>(n));
  if (!quiet) {
    std::fputs(at, cOut());
    bc(len + n - sh->editCursor - n);
  }
  sh->editCursor += n;
}

// The whole line replaced, the cursor at its end.
void setLine(bool quiet, const std::string& text) {
  int old = cLength();
  int n = static_cast<int>(text.size());
  if (n > old && !cRoomFor(n - old)) return;
  if (!quiet) bc(sh->editCursor);
  std::memcpy(sh->wkinst, text.c_str(), text.size() + 1);
  if (!quiet) {
    std::fputs(sh->wkinst, cOut());
    if (old > n) putdtse("", old - n);
  }
  sh->editCursor = n;
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// The name at p (letters, digits, '_' and '.'), its end to *end.
std::string nameAt(const char* p, const char** end) {
  const char* q = p;
  while (isNameChar(*q)) q++;
  if (end) *end = q;
  return std::string(p, static_cast<size_t>(q - p));
}

const S_VAPREF* preferenceNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  int type = WD_UNKNOWN;
  void* r = fnimnaValue(name.c_str(), &type);
  return type == WD_PREFERENCE ? static_cast<const S_VAPREF*>(r) : nullptr;
}

size_t commonPrefix(const std::vector<std::string>& v) {
  if (v.empty()) return 0;
  size_t n = v[0].size();
  for (const std::string& s : v) {
    size_t i = 0;
    while (i < n && i < s.size() && s[i] == v[0][i]) i++;
    n = i;
  }
  return n;
}

// Lists candidates on a new line, each behind a blank, and redraws.
void listCandidates(const std::vector<std::string>& v, const char* before, const char* after) {
  newln();
  for (const std::string& s : v) std::fprintf(cOut(), " %s%s%s", before, s.c_str(), after);
  newln();
  redrawPromptLine();
}

// Completes typed against candidates: a unique one gets its rest and
// closing; shared characters are inserted; otherwise all are listed.
void completeFrom(bool quiet, const std::string& typed, std::vector<std::string> v,
                  const std::string& closing, const std::vector<bool>* functions = nullptr) {
  std::vector<std::string> hits;
  std::vector<bool> hitFunctions;
  for (size_t i = 0; i < v.size(); i++)
    if (v[i].compare(0, typed.size(), typed) == 0) {
      hits.push_back(v[i]);
      hitFunctions.push_back(functions && (*functions)[i]);
    }
  if (hits.empty()) return cRing(quiet);
  // Aliases and names may share a text: one candidate then.
  bool allSame = true;
  for (const std::string& s : hits) allSame = allSame && s == hits[0];
  if (allSame) {
    if (hitFunctions[0]) {
      insertAtCursor(quiet, hits[0].substr(typed.size()) + "(");
      insertAtCursor(quiet, " )");
      sh->editCursor -= 2;
      if (!quiet) bc(2);
    } else {
      insertAtCursor(quiet, hits[0].substr(typed.size()) + closing);
    }
    return;
  }
  size_t shared = commonPrefix(hits);
  if (shared > typed.size()) return insertAtCursor(quiet, hits[0].substr(typed.size(), shared - typed.size()));
  if (quiet) return;
  std::sort(hits.begin(), hits.end());
  listCandidates(hits, "", "");
}

// Step 1: the cursor at the start of a word.
bool completeEmptyWord(bool quiet) {
  const char* line = sh->wkinst;
  const char* p = line;
  while (*p == ' ') p++;
  std::string indent(line, static_cast<size_t>(p - line));
  const char* end = nullptr;
  std::string name = nameAt(p, &end);
  std::string rest(end);
  const char* cursor = sh->wkinst + sh->editCursor;
  bool atEnd = *cursor == 0;
  if (!name.empty() && atEnd && (rest == "=" || rest == " =" || rest == " ")) {
    int type = WD_UNKNOWN;
    const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue(name.c_str(), &type));
    if (type == WD_STRING && s) {
      setLine(quiet, indent + name + "=\"" + (s->vu ? s->vu : "") + "\"");
      return true;
    }
  }
  const S_VAPREF* pref = preferenceNamed(name);
  if (pref && (rest[0] == ' ' || rest[0] == '=')) {
    cRing(quiet);
    if (!quiet) {
      newln();
      shPref(pref);
      redrawPromptLine();
    }
    return true;
  }
  int k = 0;
  while (sh->editCursor - k > 0 && line[sh->editCursor - k - 1] == ' ') k++;
  if (k >= 2 && sh->historyCurrent && sh->historyCurrent->text) {
    // The newest line from its k-th word on.
    const char* h = sh->historyCurrent->text;
    for (int word = 1;; word++) {
      while (*h == ' ') h++;
      if (!*h || word == k) break;
      while (*h && *h != ' ') h++;
    }
    if (*h) insertAtCursor(quiet, h);
    return true;
  }
  return false;
}

int keywordCode(const std::string& word) {
  for (int i = 0; sh->commandWords && i < sh->nCommands && sh->commandWords[i][0]; i++)
    if (word == sh->commandWords[i]) return i;
  return -1;
}

// Step 3: a file name after a double quote; the kind comes from the line's
// first two words.
void completeFileWord(bool quiet, const std::string& typed) {
  const char* p = sh->wkinst;
  while (*p == ' ') p++;
  std::string first = nameAt(p, &p);
  while (*p == ' ') p++;
  std::string second = nameAt(p, nullptr);
  bool any = false;
  const char* wildcard = nullptr;
  if (first == "read" || first == "call" || first == "set" || first == "build") {
    int code = keywordCode(second);
    wildcard = code >= 0 ? fiexty(code, 0) : nullptr;
    if (!wildcard || !*wildcard) {
      wildcard = nullptr;
      if (first == "call" || (first == "set" && second == "directory")) any = true;
      else if (first == "build") wildcard = "*.se";
    }
  }
  if (!any && !wildcard) return cRing(quiet);
  int cursor = sh->editCursor;
  int n = fileNameCompletion(typed.c_str(), wildcard, static_cast<int>(typed.size()) + 1, &cursor);
  sh->editCursor = cursor;
  if (n > 1) redrawPromptLine();
}

void completeObjects(bool quiet, const std::string& typed) {
  std::vector<std::string> hits;
  for (const S_OB_* o = sh->firstObject; o; o = o->next)
    if (std::strncmp(o->name, typed.c_str(), typed.size()) == 0) hits.push_back(o->name);
  if (hits.empty()) return cRing(quiet);
  if (hits.size() == 1) {
    insertAtCursor(quiet, hits[0].substr(typed.size()) + ".");
    insertAtCursor(quiet, " ");
    sh->editCursor--;
    if (!quiet) bc(1);
    return;
  }
  if (!quiet) listCandidates(hits, "a_", ".");
}

void completeNames(bool quiet, const std::string& typed) {
  if (typed.empty()) return cRing(quiet);
  std::vector<std::string> names;
  std::vector<bool> functions;
  for (int i = 0; sh->aliases && i < sh->nAliases; i++)
    if (sh->aliases[i].name[0]) {
      names.push_back(sh->aliases[i].name);
      functions.push_back(false);
    }
  for (int i = 0; sh->vkshob && i < sh->nNames; i++)
    if (sh->vkshob[i].name && sh->vkshob[i].name[0]) {
      names.push_back(sh->vkshob[i].name);
      functions.push_back(sh->vkshob[i].type == WD_FUNCTION);
    }
  completeFrom(quiet, typed, names, " ", &functions);
}

}  // namespace

void completeLine(bool quiet) {
  char* line = sh->wkinst;
  int cur = sh->editCursor;
  int ws = cur;
  while (ws > 0 && !std::strchr(" =([*+-,", line[ws - 1])) ws--;
  std::string word(line + ws, static_cast<size_t>(cur - ws));
  bool quoted = !word.empty() && word[0] == '"';
  std::string part = word;
  if (!quoted) {
    size_t slash = word.find('/');
    if (slash != std::string::npos) part = word.substr(slash + 1);
  }
  if (word.empty()) {
    if (!completeEmptyWord(quiet)) cRing(quiet);
  } else if (quoted && ws > 0 && line[ws - 1] == '=') {
    // Choices of the preference named before the "=".
    int e = ws - 1;
    while (e > 0 && line[e - 1] == ' ') e--;
    int b = e;
    while (b > 0 && isNameChar(line[b - 1])) b--;
    const S_VAPREF* pref = preferenceNamed(std::string(line + b, static_cast<size_t>(e - b)));
    if (!pref) return cRing(quiet);
    std::vector<std::string> choices;
    for (int i = 0; i < pref->nItems && i < PREF_MAX_ITEMS; i++)
      if (pref->items[i]) choices.push_back(pref->items[i]);
    completeFrom(quiet, word.substr(1), choices, "\"");
  } else if (quoted) {
    completeFileWord(quiet, word.substr(1));
  } else if (part.compare(0, 2, "a_") == 0) {
    completeObjects(quiet, part.substr(2));
  } else {
    completeNames(quiet, part);
  }
  if (!quiet) std::fflush(cOut());
}

// ---- file names

namespace {

void eraseDots() {
  bc(4);
  putdtse("   ", 0);
  bc(3);
}

}  // namespace

int fileNameCompletion(const char* typed, const char* kindWildcard, int typedLength, int* cursor) {
  putdtse("... ", 0);
  vkflush();
  KivString dir, ext;
  KivString base = KivDir::fileNameSplit(KivString(typed ? typed : ""), &dir, &ext);
  KivString name = base + ext;
  int L = name.length();
  KivString listed = dir.isEmpty() ? KivDir::current() : dir;
  KivString fileRe = KivString("^") + name + ".*";
  if (ext.isEmpty() && kindWildcard)
    fileRe += KivString("(?i)(") + KivRegex::fromWildcard(kindWildcard, false) + ")(\\..+)?";
  KivRegex files(fileRe);
  KivRegex dirs(KivString("^") + name + ".*");
  if (files.compile(0) != 0 || dirs.compile(0) != 0) {
    eraseDots();
    cRing(false);
    return 0;
  }
  KivStringVector found;
  KivStringVector subdirs;
  KivDir_rdDir(listed, files, found, false, false, false);
  KivDir_rdDir(listed, dirs, subdirs, true, false, false);
  for (int i = 0; i < subdirs.size(); i++) found.append(subdirs[i]);
  if (found.size() >= 2) {
    kivSort(found, 1);
    kivMakeUnique(found);
  }
  if (found.size() == 0) {
    eraseDots();
    cRing(false);
    return 0;
  }
  bool partial = false;
  KivString chosen;
  if (found.size() >= 2) {
    KivString prefix = found.maxCommonPrefix();
    if (prefix.length() <= L) {
      eraseDots();
      int columns = fnwwsz();
      int w = 0;
      for (int i = 0; i < found.size(); i++)
        if (found[i].length() > w) w = found[i].length();
      w += 1;
      std::fputs("    \n", cOut());
      int column = 0;
      for (int i = 0; i < found.size(); i++) {
        if (i > 0 && column + w > columns) {
          std::fputs("\n", cOut());
          column = 0;
        }
        std::fprintf(cOut(), "%-*s", w, found[i].c_str());
        column += w;
      }
      std::fputs("\n", cOut());
      return found.size();
    }
    chosen = prefix;
    partial = true;
  } else {
    chosen = found[0];
  }
  KivString completion = dir + chosen;
  std::string add;
  int from = typedLength - 1;
  if (from < completion.length()) add.assign(completion.c_str() + from);
  std::string closing;
  if (!partial) closing = KivDir::isDirectory(completion) ? "/" : "\" ";
  std::string inserted = add + closing;
  int at = *cursor;
  int n = static_cast<int>(inserted.size());
  if (!cRoomFor(n)) return 0;
  int len = cLength();
  std::memmove(sh->wkinst + at + n, sh->wkinst + at, static_cast<size_t>(len - at + 1));
  std::memcpy(sh->wkinst + at, inserted.data(), static_cast<size_t>(n));
  *cursor = at + n;
  eraseDots();
  putdtse(sh->wkinst + at, 0);
  bc(cLength() - *cursor);
  return 1;
}
