// Renaming the elements of a renamed table, and the synthesis-step count of
// nucleotide probes (the Occupancy function and the rename command's step
// suffix share it).
#include "engine/objects/commands/smallutils.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/vars/vkvars.h"

namespace smallutils {

// Place of c in the cycle T, G, C, A (1 to 4), 0 for any other byte.
int cyclePlace(char c) {
  switch (c) {
    case 'T': return 1;
    case 'G': return 2;
    case 'C': return 3;
    case 'A': return 4;
    default: return 0;
  }
}

// What renaming does with one element.
enum Action { kRename, kSkip, kBad };

Action actionFor(const char* element, const char* oldName, size_t n, const char* newName, size_t m) {
  if (std::strncmp(element, oldName, n) == 0 && element[n] == '.') return kRename;
  if (std::strncmp(element, newName, m) == 0) return kSkip;
  return std::strlen(element) > m && element[m] == '.' ? kBad : kSkip;
}

}  // namespace smallutils

int cycleSteps(const char* text, int length, bool lenient) {
  using smallutils::cyclePlace;
  if (!text) return lenient ? 0 : 99;
  const size_t n = length > 0 ? strnlen(text, static_cast<size_t>(length)) : std::strlen(text);
  int cycles = 0, last = 0;
  for (size_t i = 0; i < n; i++) {
    char c = text[i];
    if (lenient) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const int place = cyclePlace(c);
    if (!place) {
      if (lenient) continue;
      return 99;
    }
    if (last && place <= last) cycles++;
    last = place;
  }
  if (!last && !lenient) return 99;
  return 4 * cycles + last;
}

int NofAffySteps(const char* letters, int length) { return cycleSteps(letters, length, false); }

int renameTabElements(S_VATB* t, const char* newName) {
  using namespace smallutils;
  const int count = t && t->tb ? t->nCol + t->nHeader : 0;
  const size_t n = std::strlen(t ? t->name : ""), m = std::strlen(newName);
  // Every element is checked before any changes its name: a table whose
  // elements carried two table names would no longer find its columns.
  std::vector<Action> actions;
  for (int i = 0; i < count; i++) {
    const char* element = t->tb[i] ? static_cast<const S_VAANY*>(t->tb[i])->name : "";
    const char* rest = element + (std::strlen(element) < n ? std::strlen(element) : n);
    if (m + std::strlen(rest) > VA_NAME_MAX) return wrer("[947] new name \"%s%s\" is too long.", newName, rest);
    actions.push_back(t->tb[i] ? actionFor(element, t->name, n, newName, m) : kSkip);
  }
  for (int i = 0; i < count; i++)
    if (actions[static_cast<size_t>(i)] == kBad)
      return wrer("[946] bad element name  %s  in table  %s", static_cast<const S_VAANY*>(t->tb[i])->name, t->name);
  for (int i = 0; i < count; i++) {
    if (!t->tb[i]) continue;
    char* element = static_cast<S_VAANY*>(t->tb[i])->name;
    if (actions[static_cast<size_t>(i)] == kSkip) {
      if (settingOn("l_bug")) wrwarn(" Warning> [91] already renamed : %s\n", element);
      continue;
    }
    const std::string renamed = std::string(newName) + (element + n);
    if (!mvimshob(element, renamed.c_str())) return 0;
  }
  return 1;
}
