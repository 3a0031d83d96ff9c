// Helpers of the text data readers: names, messages' file names, the
// variable made and deleted, and the scratch bound.
#include "engine/io/read/rdtext.h"

#include <cstdlib>
#include <cstring>

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/urladdr.h"
#include "engine/util/vkalloc.h"

namespace rdtext {

bool isComment(const char* line) {
  return line[0] == '!' || line[0] == '#' || line[0] == '*' || line[0] == '>';
}

const char* skipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

std::string variableName(const char* name) {
  if (name) return name;
  if (const char* option = geopst(cm_name)) return option;
  return sh->fina.base && *sh->fina.base ? sh->fina.base : "def";
}

std::string shownFile(const char* file) {
  if (std::strcmp(sh->gbfina, "STRING") == 0) return "STRING";
  // A section of an all-file is shown as that file: the readers' own
  // file word there is only the default.
  if (sh->sectionMode && sh->gbfina[0]) return sh->gbfina;
  return file ? urlShown(file) : "STDIN";
}

int makeVariable(const std::string& name, int type, int* index) {
  // Settings that name files and programs are not a page's to replace.
  if (!pageMaySet(name.c_str())) return 0;
  return mkshva(name.c_str(), type, index) ? 1 : 0;
}

void dropVariable(int type, int index) {
  switch (type) {
    case WD_INTEGER: dtInteger(index); break;
    case WD_REAL: dtReal(index); break;
    case WD_LOGICAL: dtLogical(index); break;
    case WD_STRING: dtString(index); break;
    case WD_IARRAY: dtIarray(index); break;
    case WD_RARRAY: dtRarray(index); break;
    case WD_MATRIX: dtMatrix(index); break;
    case WD_PROFILE: dtProfile(index); break;
    default: break;
  }
}

void setSourceFile(char** slot) {
  if (*slot || !sh->gbfina[0]) return;
  *slot = msncpy(sh->gbfina, -1);
}

void replaceText(char** slot, const char* text) {
  char* copy = msncpy(text, -1);
  if (!copy) return;
  free(*slot);
  *slot = copy;
}

size_t scratchRoom(size_t size) {
  if (!sh->scratch || !sh->scratchTop) return static_cast<size_t>(sh->BufferSpace) / size;
  long long used = sh->scratchTop - sh->scratch;
  long long left = sh->BufferSpace - used;
  return left > 0 ? static_cast<size_t>(left) / size : 0;
}

const char* contextName() {
  if (sh->innermostMacro > 0 && sh->macroLevel > 0 && sh->levels[sh->innermostMacro].macro)
    return sh->levels[sh->innermostMacro].macro->name;
  return "main";
}

}  // namespace rdtext
