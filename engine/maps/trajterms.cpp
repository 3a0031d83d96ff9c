// The term-list check shared by the stack and trajectory readers.
#include "engine/maps/trajterms.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/confstack.h"  // CF_TERMS
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace trajterms {

// Turns a term list into the active flags of the shell's term table in two passes: the text is
// split into words and each is matched to a term, then the flags are compared and rewritten. An
// unknown word therefore returns before any flag changes. A list equal to the present set ends
// early, with no message and s_out untouched.
const char* const kEnds = " []{}:()=&^|+-*/<>,!~";

// The first term, in table order, whose code begins with the word.
int termOf(const std::string& word) {
  // Table order settles ambiguous prefixes; an empty word would match the first term that has a
  // code, so the caller stops before passing one.
  for (int k = 0; k < CF_TERMS; k++)
    if (sh->terms[k].code && !std::strncmp(sh->terms[k].code, word.c_str(), word.size())) return k;
  return -1;
}

// The former active terms: "vw,el" terms are currently active.
void listActive() {
  int n = 0;
  for (int k = 0; k < CF_TERMS; k++)
    if (sh->terms[k].active) wrou("%s%s", n++ ? "," : " \"", sh->terms[k].code);
  const char* tail = n == 0 ? " No terms are" : n == 1 ? "\" term is" : "\" terms are";
  wrou(" %s currently active\n", tail);
}

}  // namespace trajterms

int checkTrajectoryTerms(const char* file, const char* list) {
  using trajterms::kEnds;
  if (!sh->terms) return 0;
  std::string text = list ? list : "";
  bool named[CF_TERMS] = {};
  int words = 0;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && !std::isalnum(static_cast<unsigned char>(text[i]))) i++;
    size_t end = i;
    while (end < text.size() && !std::strchr(kEnds, text[end])) end++;
    // The word is empty only at the end of the text, since kEnds holds no letter or digit.
    if (end == i) break;
    int k = trajterms::termOf(text.substr(i, end - i));
    if (k < 0) return wrer("[2423] unrecognized term \"%s\" in movie \"%s\"", text.c_str() + i, file ? file : "");
    named[k] = true;
    words++;
    i = end;
  }
  bool same = true;
  for (int k = 0; k < CF_TERMS; k++) same = same && (sh->terms[k].active != 0) == named[k];
  // The added 1 keeps an empty list, which gives 1, apart from failure; repeated words each count.
  if (same) return words + 1;
  // Has to precede the loop below, which overwrites the flags it lists.
  if (settingOn("l_info")) trajterms::listActive();
  for (int k = 0; k < CF_TERMS; k++) sh->terms[k].active = named[k];
  setSettingText("s_out", text.c_str());
  if (settingOn("l_warn")) wrwarn(" Warning> [273] Energy terms changed to \"%s\"\n", text.c_str());
  return words + 1;
}
