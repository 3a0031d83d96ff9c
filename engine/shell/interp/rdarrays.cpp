// The readers of string arrays and of XML or JSON files into collections,
// for the read command. Files come through the common opener, which puts
// them to the page gate; a read that fails leaves no new variable.
#include "engine/shell/interp/tablecols.h"

#include <cstdlib>  // for free
#include <cstring>
#include <string>
#include <vector>

#include "base/io/xmlreader.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"  // for urlShown
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace {

// The error bit and the mute bit of bclose's flag word.
const unsigned long long kCloseError = 1ULL << 61;
// Flag bit of rdXmlOrJSON: the file is XML.
const unsigned long long kXmlFlag = 1ULL << 59;

// The name a read variable gets from the file: its base name, legal and
// unique among the shell's names.
std::string nameFromFile() {
  const char* base = sh->fina.base && *sh->fina.base ? sh->fina.base : "def";
  return makeVekName(base, -1, MKNAME_VALID | MKNAME_UNIQUE);
}

// The lines of the loaded buffer as read by rdSarray's options.
std::vector<std::string> bufferLines(int skip, int most, bool joinContinued, bool skipComments) {
  std::vector<std::string> lines;
  int number = 0;
  for (char* line = bgets(); line; line = bgets()) {
    if (++number <= skip) continue;
    if (skipComments && line[0] == '#') continue;
    std::string s = line;
    // A backslash at the end joins the next line; it and the line end
    // become blanks.
    while (joinContinued && !s.empty() && s.back() == '\\') {
      s.back() = ' ';
      s += ' ';
      char* next = bgets();
      if (!next) break;
      number++;
      s += next;
    }
    lines.push_back(s);
    if (most > 0 && static_cast<int>(lines.size()) >= most) break;
  }
  return lines;
}

// The loaded bytes cut at every occurrence of separator.
std::vector<std::string> bufferParts(const char* separator) {
  std::string text(sh->gbfibf ? sh->gbfibf : "", sh->gbfibf ? static_cast<size_t>(sh->gbfiln) : 0);
  std::vector<std::string> parts;
  size_t n = strlen(separator), from = 0;
  for (size_t at; n > 0 && (at = text.find(separator, from)) != std::string::npos; from = at + n)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// Gives the string array copies of the texts; false when memory ran out
// (*failedAt: the 1-based element that could not be copied).
bool fillSarray(S_VASTAY* a, const std::vector<std::string>& texts, int* failedAt) {
  freeSarray(a);
  int n = static_cast<int>(texts.size());
  a->pt = static_cast<char**>(vkNNew0(sizeof(char*), n > 0 ? n : 1, "char *", "../vek_env", __LINE__));
  *failedAt = 1;
  if (!a->pt) return false;
  for (int i = 0; i < n; i++) {
    if (!(a->pt[i] = msncpy(texts[i].c_str(), -1))) {
      *failedAt = i + 1;
      return false;
    }
    a->size = i + 1;
  }
  return true;
}

// Deletes a variable that a failed read made.
void dropVariable(const char* name, int type) {
  int index = -1;
  if (fnimna(name, &index) != type) return;
  if (type == WD_SARRAY) dtSarray(index);
  else dtParray(index);
}

}  // namespace

int rdSarray(const char* name) {
  const char* file = gecmst("def");
  const char* option = geopst(cm_name);
  const char* separator = geopst(cm_separator);
  int skip = geopii1(cm_underline, 0);
  int most = geopii1(cm_number, 0);
  bool joinContinued = gecmop(cm_none) | gecmop(cm_connect);
  bool skipComments = gecmop(cm_comment);
  unsigned long long mute = gecmo_(cm_mute);
  unsigned long long keep = gecmo_(cm_keep);
  unsigned long long unsplit = separator ? static_cast<unsigned long long>(UOPEN_BINARY) : 0;
  if (!vkuopen(keep | unsplit, file, nullptr, nullptr, nullptr, "sarray"))
    return 0;
  // Text given with input= reads from the buffer the opener named STRING.
  // An address shows with its password masked.
  const std::string source = urlShown(file);
  const char* shown = std::strcmp(sh->gbfina, "STRING") == 0 ? "STRING" : file ? source.c_str() : "STDIN";
  if (sh->gbfiln > 0 && static_cast<unsigned char>(sh->gbfibf[0]) >= 128)
    return bclose(kCloseError,
                  "[3588] Sorry, but the stuff in file  %s  does not look like a string array",
                  shown);
  std::string var = name ? name : option ? option : nameFromFile();
  std::vector<std::string> texts =
      separator ? bufferParts(separator) : bufferLines(skip, most, joinContinued, skipComments);
  int existed = fnimna(var.c_str(), nullptr) == WD_SARRAY;
  int index = -1;
  // Settings that name files and programs are not a page's to replace.
  if (!pageMaySet(var.c_str()) || !mkshva(var.c_str(), WD_SARRAY, &index))
    return bclose(kCloseError, nullptr);
  S_VASTAY* a = &sh->vastay[index];
  int failedAt = 0;
  if (!fillSarray(a, texts, &failedAt)) {
    if (!existed) dropVariable(var.c_str(), WD_SARRAY);
    return bclose(kCloseError, "[3587] while reading line %d from file  %s", failedAt, shown);
  }
  if (settingOn("l_bug"))
    for (int i = 0; i < a->size; i++) wrou("%s\n", a->pt[i]);
  return bclose(mute, " Info> %d elements of sarray '%s' loaded from %s", a->size, var.c_str(), shown);
}

int rdXmlOrJSON(const char* file, const char* name, unsigned long long flags) {
  if (!vkuopen(UOPEN_BINARY, file, nullptr, ".xml", nullptr, "hash")) return 0;
  std::string var = makeVekName(name ? name : nameFromFile().c_str(), -1,
                                MKNAME_VALID | MKNAME_UNIQUE);
  KivString text(sh->gbfibf ? sh->gbfibf : "", static_cast<int>(sh->gbfiln));
  KivVariantMap map;
  if (flags & kXmlFlag) {
    map = XmlReader::getStructuredXml(text, settingOn("l_info"));
  } else {
    KivString error;
    if (!map.fromString(text, &error))
      return bclose(kCloseError, "Error while parsing JSON message: '%s'", error.c_str());
  }
  int index = -1;
  if (!mkshva(var.c_str(), WD_PARRAY, &index))
    return bclose(kCloseError, "cannot create hash variable '%s'\n", var.c_str());
  S_VAPTAY* p = &sh->vaptay[index];
  freeParray(p);
  p->pt = static_cast<void**>(vkNNew0(sizeof(void*), 1, "void *", "../vek_env", __LINE__));
  if (!p->pt) {
    dropVariable(var.c_str(), WD_PARRAY);
    return bclose(kCloseError, "cannot create hash variable '%s'\n", var.c_str());
  }
  p->pt[0] = new KivVariantMap(map);
  p->size = 1;
  p->itemKind = PT_COLLECTION;
  return bclose(0, " Info> %d entries read from '%s' into '%s'\n", map.countDeep(), urlShown(file).c_str(),
                var.c_str());
}
