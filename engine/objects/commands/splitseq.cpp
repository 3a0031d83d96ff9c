// The split of a sequence at runs of the character N: each stretch between
// long enough runs becomes a sequence of its own, named after the source.
#include <cstdlib>
#include <string>

#include "engine/objects/commands/splitcmd.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace splitseq {

// The end of the run of N characters starting at i.
size_t runEnd(const std::string& t, size_t i) {
  while (i < t.size() && t[i] == 'N') i++;
  return i;
}

// Makes or clears the sequence name with the text; false after the report.
bool makeSequence(const std::string& name, const std::string& text) {
  int index = -1;
  if (!mkshva(name.c_str(), WD_SEQUENCE, &index) || index < 0) return false;
  S_VASE* s = &sh->vase[index];
  free(s->se);
  s->se = msncpy(text.c_str(), static_cast<int>(text.size()));
  s->length = s->se ? static_cast<int>(text.size()) : 0;
  return s->se != nullptr;
}

}  // namespace splitseq

int splitSequenceByN(S_VASE* source, int minRun) {
  if (!source) return 0;
  if (minRun < 0) return wrer("minimal length of N-runs should not be negative (%d)", minRun);
  // The source's text and name are copied: a new sequence may take its
  // record when a long name is cut to the source's own.
  const std::string text = source->se ? std::string(source->se, static_cast<size_t>(source->length > 0 ? source->length : 0)) : "";
  const std::string name = source->name;
  const size_t least = minRun == 0 ? 1 : static_cast<size_t>(minRun);
  int made = 0;
  size_t at = splitseq::runEnd(text, 0);
  while (at < text.size()) {
    // The segment ends at the first run of at least `least` N characters;
    // shorter runs stay inside it.
    size_t end = at, next = text.size();
    for (; end < text.size(); end++) {
      if (text[end] != 'N') continue;
      size_t runTo = splitseq::runEnd(text, end);
      if (runTo - end >= least) {
        next = runTo;
        break;
      }
      end = runTo - 1;
    }
    if (!splitseq::makeSequence(name + "_" + std::to_string(made + 1), text.substr(at, end - at))) break;
    made++;
    at = next;
  }
  setSettingInteger("i_out", made);
  if (settingOn("l_info")) wrou(" Info> %d (i_out) shorter sequence%s created\n", made, made > 1 ? "s" : "");
  return 1;
}
