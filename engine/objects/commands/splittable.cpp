// The split of a table into independent shell variables: every column and
// header value loses the table's prefix, the table itself goes.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/objects/commands/splitcmd.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace splittable {

// The name each element takes, checked before any is renamed; false after
// the report.
bool newNames(const S_VATB* t, std::vector<std::string>* names) {
  // The tb array holds the columns and the header values together, so one loop covers both. A
  // table without tb gives no names and is still deleted by splitTable.
  const int n = t->tb ? t->nCol + t->nHeader : 0;
  for (int i = 0; i < n; i++) {
    const char* element = t->tb[i] ? static_cast<const S_VAANY*>(t->tb[i])->name : "";
    // The prefix ends at the first dot only: "t.a.b" becomes "a.b".
    const char* dot = std::strchr(element, '.');
    if (!dot) return wrer("[1057] absurd in splitTable");
    const char* rest = dot + 1;
    if (!std::isalpha(static_cast<unsigned char>(*rest)))
      return wrer("[1058] cannot split table: %s is not a legal name", rest);
    if (fnimna(rest, nullptr) != WD_UNKNOWN) return wrer("[1059] cannot split table: word '%s' already exists", rest);
    // Two elements may end up with the same new name. The name table can't show that yet, because
    // nothing has been renamed, so the names already collected are compared as well.
    for (const std::string& earlier : *names)
      if (earlier == rest) return wrer("[1059] cannot split table: word '%s' already exists", rest);
    names->push_back(rest);
  }
  return true;
}

}  // namespace splittable

int splitTable(S_VATB* t) {
  if (!t) return 0;
  // The index comes from pointer arithmetic, so t must point into sh->vatb.
  const int index = static_cast<int>(t - sh->vatb);
  if (index < sh->nSysTables || (t->flags & VA_PROTECTED)) return wrer("[1056] %s: can not split system table", t->name);
  std::vector<std::string> names;
  // Every name is checked before the first rename, so a refusal here leaves the table whole.
  if (!splittable::newNames(t, &names)) return 0;
  std::string out;
  for (size_t i = 0; i < names.size(); i++) out += (i ? " " : "") + names[i];
  if (!setSettingText("s_out", out.c_str())) return 0;
  // newNames adds exactly one name per element, so names[i] belongs to tb[i].
  for (size_t i = 0; i < names.size(); i++)
    if (!mvimshob(static_cast<S_VAANY*>(t->tb[i])->name, names[i].c_str())) return 0;
  // The name is copied because the message below needs it after dtTable has deleted the table.
  const std::string name = t->name;
  if (!dtTable(index, 0)) return 0;
  if (settingOn("l_info")) wrou(" Info> table %s has been split into  %s (see s_out)\n", name.c_str(), out.c_str());
  return 1;
}
