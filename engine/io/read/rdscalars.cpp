// The readers of scalars, arrays, strings, preference values and the view
// array. They walk the engine input buffer line by line, so a file, an
// all-file section and an indexed entry are read alike; a reader that
// fails after making its variable deletes it again.
#include "engine/io/read/rdscalars.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdtext.h"
#include "engine/io/write/showtext.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // Undo, dsSetView
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/urladdr.h"  // urlShown
#include "engine/util/vkalloc.h"
#include "engine/util/wordptr.h"  // s_dquote

using rdtext::kCloseError;

namespace rdscalars {

// The values that stand for "nothing read yet".
const int kNoInteger = -2147483647;
const double kNoReal = 3.4028234663852886e38;

// The real number at the start of text (after blanks); 0 when none.
double leadingReal(const char* text) { return std::strtod(rdtext::skipBlanks(text), nullptr); }

// A scalar file: each value line replaces the value; parse gives false
// when the line ends the reading at once (logical words).
template <class T, class Parse>
int readScalar(const char* name, int type, const char* kind, T none, const char* bad, Parse parse, T* value,
               std::string* var, std::string* shown, int* index) {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, nullptr, "", kind)) return 0;
  *shown = rdtext::shownFile(file);
  *var = rdtext::variableName(name);
  if (!rdtext::makeVariable(*var, type, index)) return bclose(kCloseError, nullptr);
  *value = none;
  for (char* line = bgets(); line; line = bgets()) {
    if (rdtext::isComment(line)) continue;
    if (static_cast<unsigned char>(line[0]) >= 128 || !parse(line, value)) {
      *value = none;
      break;
    }
  }
  if (*value == none) {
    rdtext::dropVariable(type, *index);
    return bclose(kCloseError, bad, shown->c_str());
  }
  return 1;
}

// A 32-bit integer from a real, truncatedInt toward zero and held inside the
// range (NaN gives 0).
int truncatedInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

// The blank-separated words of line that convert as reals, as far as each
// goes, appended to values; false when the bound is passed.
bool lineReals(const char* line, std::vector<double>* values, size_t bound) {
  const char* p = rdtext::skipBlanks(line);
  while (*p) {
    const char* end = p;
    while (*end && *end != ' ' && *end != '\t') end++;
    std::string word(p, static_cast<size_t>(end - p));
    char* stop = nullptr;
    double v = std::strtod(word.c_str(), &stop);
    if (stop != word.c_str()) {
      if (values->size() >= bound) return false;
      values->push_back(v);
    }
    p = rdtext::skipBlanks(end);
  }
  return true;
}

// The numbers of an array file. *line is the number of the last line
// read; *full tells that the scratch bound was passed; false when a line
// does not look like text.
bool arrayReals(size_t bound, std::vector<double>* values, int* line, bool* full) {
  *line = 0;
  *full = false;
  for (char* text = bgets(); text; text = bgets()) {
    ++*line;
    if (rdtext::isComment(text)) continue;
    if (static_cast<unsigned char>(text[0]) >= 128) return false;
    if (!lineReals(text, values, bound)) {
      *full = true;
      return true;
    }
  }
  return true;
}

// The text of one of the integer or real array readers.
struct ArrayKind {
  int type;
  const char* ext;
  const char* kind;
  const char* outOfSpace;
  const char* whileReading;
  const char* bad;
  const char* loaded;
  size_t elementSize;
};

const ArrayKind kIarray = {WD_IARRAY,
                           ".iar",
                           "iarray",
                           "[2364] out of buffer space in %s",
                           "[3577] while reading line %d from file  %s",
                           "[3578] Sorry, but the stuff in file  %s  does not look like an integer array",
                           " Info> %d elements of iarray '%s' loaded from %s",
                           sizeof(int)};
const ArrayKind kRarray = {WD_RARRAY,
                           ".rar",
                           "rarray",
                           "[2365] out of buffer space in %s",
                           "[3579] while reading line %d from file  %s",
                           "[3580] Sorry, but the stuff in file  %s  does not look like a real array",
                           " Info> %d elements of rarray '%s' loaded from %s",
                           sizeof(double)};

// Gives the new array its elements; false when memory ran out.
bool storeArray(const ArrayKind& k, int index, const std::vector<double>& values) {
  int n = static_cast<int>(values.size());
  if (k.type == WD_IARRAY) {
    S_VAIIAY* a = &sh->vaiiay[index];
    int* pt = static_cast<int*>(vkNNew(sizeof(int), n, "int", __FILE__, __LINE__));
    if (!pt) return false;
    for (int i = 0; i < n; i++) pt[i] = truncatedInt(values[static_cast<size_t>(i)]);
    free(a->pt);
    a->pt = pt;
    a->size = n;
    return true;
  }
  S_VADBAY* a = &sh->vadbay[index];
  double* pt = static_cast<double*>(vkNNew(sizeof(double), n, "double", __FILE__, __LINE__));
  if (!pt) return false;
  std::memcpy(pt, values.data(), values.size() * sizeof(double));
  free(a->pt);
  free(a->spec);
  a->spec = nullptr;
  a->pt = pt;
  a->size = n;
  return true;
}

char** sourceFileOf(int type, int index) {
  return type == WD_IARRAY ? &sh->vaiiay[index].sourceFile : &sh->vadbay[index].sourceFile;
}

int readArray(const ArrayKind& k, const char* name) {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, k.ext, "", k.kind)) return 0;
  std::string shown = rdtext::shownFile(file);
  std::string var = rdtext::variableName(name);
  int index = -1;
  if (!rdtext::makeVariable(var, k.type, &index)) return bclose(kCloseError, nullptr);
  rdtext::setSourceFile(sourceFileOf(k.type, index));
  std::vector<double> values;
  int line = 0;
  bool full = false;
  bool text = arrayReals(rdtext::scratchRoom(k.elementSize), &values, &line, &full);
  if (full) {
    wrer(k.outOfSpace, rdtext::contextName());
    rdtext::dropVariable(k.type, index);
    return bclose(kCloseError, k.whileReading, line, shown.c_str());
  }
  if (!text || values.empty()) {
    rdtext::dropVariable(k.type, index);
    return bclose(kCloseError, k.bad, shown.c_str());
  }
  if (!storeArray(k, index, values)) {
    rdtext::dropVariable(k.type, index);
    return bclose(kCloseError, k.whileReading, line, shown.c_str());
  }
  if (settingOn("l_bug")) {
    if (k.type == WD_IARRAY)
      shIarray(&sh->vaiiay[index], 0);
    else
      shRarray(&sh->vadbay[index], 0);
  }
  return bclose(0, k.loaded, static_cast<int>(values.size()), var.c_str(), shown.c_str());
}

// The s_out record; null when the shell has none.
S_VAST* sOutRecord() {
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  return type == WD_STRING ? s : nullptr;
}

// Gives the string record the text it now owns.
void giveText(S_VAST* s, char* text) {
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = text;
}

// Takes the loaded whole-file buffer over as a NUL-terminated text; the
// input is left empty, not released.
char* takeBuffer() {
  char* text = sh->gbfibf;
  if (!text) return nullptr;
  text[sh->gbfiln] = 0;
  sh->gbfibf = nullptr;
  sh->gbfipo = nullptr;
  sh->gbfiln = 0;
  return text;
}

// Standard input to its end as a new text; null after a reported error.
char* standardInput() {
  size_t room = rdtext::scratchRoom(1);
  std::string text;
  bool echo = settingOn("l_bug");
  for (int c; (c = std::getchar()) != EOF;) {
    if (text.size() + 1 >= room) {
      wrer("[2367] out of buffer space in %s", rdtext::contextName());
      return nullptr;
    }
    if (echo) wrou("%c", c);
    text += static_cast<char>(c);
  }
  return msncpy(text.c_str(), static_cast<int>(text.size()));
}

// A string variable made for text (owned by the call until stored), or
// s_out when there is no name or it cannot be made. The record, or null.
S_VAST* stringTarget(const std::string& name, std::string* shownName) {
  int index = -1;
  if (!name.empty() && pageMaySet(name.c_str()) && mkshva(name.c_str(), WD_STRING, &index)) {
    *shownName = name;
    return &sh->vast[index];
  }
  *shownName = "s_out";
  return sOutRecord();
}

int newlineCount(const char* text) {
  int n = 0;
  for (const char* p = text; *p; p++) n += *p == '\n';
  return n;
}

// The name a string read from a file gets from the file's base name.
std::string nameFromBase() {
  const char* base = sh->fina.base && *sh->fina.base ? sh->fina.base : "def";
  return makeVekName(base, -1, 0x10000000008ULL);
}

}  // namespace rdscalars

using namespace rdscalars;

int rdInteger(const char* name) {
  int value = 0, index = -1;
  std::string var, shown;
  auto parse = [](const char* line, int* v) {
    *v = truncatedInt(leadingReal(line));
    return true;
  };
  if (!readScalar(name, WD_INTEGER, "integer", kNoInteger,
                  "[3569] Sorry, but the stuff in file  %s  does not look like an integer", parse, &value,
                  &var, &shown, &index))
    return 0;
  sh->vaii[index].value = value;
  if (settingOn("l_bug")) wrou("#>i %s\n%d\n", var.c_str(), value);
  return bclose(0, " Info> integer '%s' loaded from %s", var.c_str(), shown.c_str());
}

int rdReal(const char* name) {
  double value = 0;
  int index = -1;
  std::string var, shown;
  auto parse = [](const char* line, double* v) {
    *v = leadingReal(line);
    return true;
  };
  if (!readScalar(name, WD_REAL, "real", kNoReal,
                  "[3571] Sorry, but the stuff in file  %s  does not look like a real number", parse, &value,
                  &var, &shown, &index))
    return 0;
  sh->vadb[index].value = value;
  sh->vadb[index].qualifier = DB_PLAIN;
  if (settingOn("l_bug")) wrou("#>i %s\n%f\n", var.c_str(), value);
  return bclose(0, " Info> a real '%s' loaded from %s", var.c_str(), shown.c_str());
}

int rdLogical(const char* name) {
  int value = 0, index = -1;
  std::string var, shown;
  // yes and no by their first bytes; any other word ends the reading.
  auto parse = [](const char* line, int* v) {
    const char* p = rdtext::skipBlanks(line);
    if (std::strncmp(p, "yes", 3) == 0)
      *v = 1;
    else if (std::strncmp(p, "no", 2) == 0)
      *v = 0;
    else
      return false;
    return true;
  };
  if (!readScalar(name, WD_LOGICAL, "logical", -1,
                  "[3573] Sorry, but the stuff in file  %s  does not look like a logical", parse, &value,
                  &var, &shown, &index))
    return 0;
  if (index > 1000) wrou("BUGG> mkshva: ilo=%d\n", index);
  sh->valo[index].value = static_cast<unsigned char>(value);
  if (settingOn("l_bug")) wrou("#>i %s\n%s\n", var.c_str(), value ? "yes" : "no");
  return bclose(0, " Info> a logical '%s' loaded from %s", var.c_str(), shown.c_str());
}

int rdIarray(const char* name) { return readArray(kIarray, name); }

int rdRarray(const char* name) { return readArray(kRarray, name); }

int rdStr(const char* name) {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, nullptr, "", "string")) return 0;
  std::string shown = rdtext::shownFile(file);
  std::string var = rdtext::variableName(name);
  int index = -1;
  if (!rdtext::makeVariable(var, WD_STRING, &index)) return bclose(kCloseError, nullptr);
  // The rest of the input, its line separators as newlineCount, the last one
  // dropped.
  std::string text;
  if (sh->gbfibf && sh->gbfipo) {
    const char* end = sh->gbfibf + sh->gbfiln;
    text.assign(sh->gbfipo, static_cast<size_t>(end - sh->gbfipo));
    if (!text.empty() && text.back() == '\0') text.pop_back();
    for (char& c : text)
      if (c == '\0') c = '\n';
  }
  char* copy = msncpy(text.c_str(), static_cast<int>(text.size()));
  if (!copy) {
    rdtext::dropVariable(WD_STRING, index);
    return bclose(kCloseError, "[3574] while reading line %d from file  %s", 0, shown.c_str());
  }
  giveText(&sh->vast[index], copy);
  if (settingOn("l_bug")) wrou("#>i %s\n%s\n", var.c_str(), copy);
  return bclose(0, " Info> string '%s' loaded from %s", var.c_str(), shown.c_str());
}

int rdPref() {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, nullptr, "", "preference")) return 0;
  std::string shown = rdtext::shownFile(file);
  std::string name = sh->fina.base ? sh->fina.base : "";
  int type = 0;
  S_VAPREF* p = static_cast<S_VAPREF*>(fnimnaValue(name.c_str(), &type));
  if (type != WD_PREFERENCE || !p)
    return bclose(kCloseError, "[3575] cannot read unknown preference %s from the file %s", name.c_str(),
                  shown.c_str());
  if (!pageMaySet(name.c_str())) return bclose(kCloseError, nullptr);
  char* line = bgets();
  std::string word;
  int choice = -1;
  if (line) {
    char* p0 = const_cast<char*>(rdtext::skipBlanks(line));
    if (*p0 == '"') {
      char* close = s_dquote(p0 + 1);
      word = close ? std::string(p0 + 1, static_cast<size_t>(close - p0 - 1)) : std::string(p0 + 1);
    } else {
      word = p0;
      while (!word.empty() && std::strchr(" \t\r\n\v\f", word.back())) word.pop_back();
      char* stop = nullptr;
      long n = std::strtol(word.c_str(), &stop, 10);
      bool digits = !word.empty() && *stop == 0 && word.find_first_of("0123456789") != std::string::npos &&
                    word.find_first_not_of("+-0123456789") == std::string::npos;
      if (digits) choice = n >= 1 && n <= p->nItems ? static_cast<int>(n) - 1 : p->nItems;
    }
  }
  if (choice < 0) {
    for (int i = 0; i < p->nItems; i++)
      if (p->items[i] && word == p->items[i]) choice = i;
  }
  if (choice < 0 || choice >= p->nItems)
    return bclose(kCloseError, "[3576] unknown value for preference %s in the file %s", name.c_str(),
                  shown.c_str());
  p->current = choice;
  return bclose(0, " Info> a preference '%s' set from %s", name.c_str(), shown.c_str());
}

int rdView() {
  const char* file = gecmst("def");
  if (!vkuopen(0, file, nullptr, ".rar", "", "view array")) return 0;
  std::string shown = rdtext::shownFile(file);
  // 37 numbers at most; the rest of the input is not read.
  std::vector<double> values;
  for (char* line = bgets(); line && values.size() < 37; line = bgets()) {
    if (rdtext::isComment(line)) continue;
    if (static_cast<unsigned char>(line[0]) >= 128)
      return bclose(kCloseError, "[3581] Sorry, but the stuff in file  %s  does not look like a real array",
                    shown.c_str());
    lineReals(line, &values, 37);
  }
  int n = static_cast<int>(values.size());
  if (n < 36)
    return bclose(kCloseError, "[2366] less than 36 elements (%d) were read from %s", n, shown.c_str());
  Undo(cm_view, 1);
  dsSetView(values.data(), nullptr, n, 0, gecmst(nullptr), 0x8000000000000ULL);
  return bclose(0, " Info> view loaded from %s", shown.c_str());
}

int rdString(void*) {
  const char* option = geopst(cm_name);
  std::string name = option ? option : "";
  int command = gecmop(cm_command);
  int html = gecmop(cm_html);
  const char* file = gecmst(nullptr);
  char* text = nullptr;
  if (file) {
    std::string given = file;
    if (!finadiv(given.c_str(), &sh->fina)) return 0;
    if ((html || command) && name.empty()) name = nameFromBase();
    if (!vkuopen(UOPEN_BINARY | UOPEN_LINE_RANGE, given.c_str(), nullptr, ".txt", "", "string"))
      return wrer("[3987] unable to open file \"%.100s\".\n", urlShown(given.c_str()).c_str());
    text = takeBuffer();
    if (!text) return 0;
    std::string shownName;
    S_VAST* s = stringTarget(name, &shownName);
    if (!s) {
      free(text);
      return 0;
    }
    giveText(s, text);
    if (shownName != "s_out") {
      if (html && !command) s->flags |= VA_HTML_TEXT;
      if (command) s->flags |= VA_COMMAND_TEXT;
      if (html || command) rdtext::replaceText(&s->aux, given.c_str());
    }
    if (settingOn("l_info"))
      wrou(" Info> string [%d line(s), %d chars] assigned to '%s'\n", newlineCount(text),
           static_cast<int>(std::strlen(text)), shownName.c_str());
    return 1;
  }
  // Standard input is the user's terminal: page content never reads it.
  if (sh->embedded || pageInput()) return wrer(PAGE_READ_REFUSED, "stdin");
  if (!(text = standardInput())) return 0;
  std::string shownName;
  S_VAST* s = stringTarget(name, &shownName);
  if (!s) {
    free(text);
    return 0;
  }
  giveText(s, text);
  if (settingOn("l_info"))
    wrou(" Info> string [%d line(s), %d chars] assigned to '%s'\n", newlineCount(text),
         static_cast<int>(std::strlen(text)), shownName.c_str());
  return 1;
}

int rdHtml(const char* file, const char* name, unsigned long long flags) {
  if (!file) return wrer("file not specified");
  std::string given = file;
  if (!finadiv(given.c_str(), &sh->fina)) return 0;
  std::string var = name ? name : nameFromBase();
  if (!vkuopen(UOPEN_BINARY | UOPEN_NO_OPTIONS, given.c_str(), nullptr, nullptr, nullptr, nullptr))
    return wrer("[4102] unable to open file '%s' for reading", given.c_str());
  char* text = takeBuffer();
  if (!text) return wrer("[4102] unable to open file '%s' for reading", given.c_str());
  // The document display is left to the browser: nothing is kept.
  if (flags & KF_simple) {
    free(text);
    return 1;
  }
  std::string shownName;
  S_VAST* s = stringTarget(var, &shownName);
  if (!s) {
    free(text);
    return 0;
  }
  giveText(s, text);
  if (shownName != "s_out") {
    s->flags |= VA_HTML_TEXT;
    if (flags & KF_auto) s->flags |= 0x80;
    rdtext::replaceText(&s->aux, given.c_str());
  }
  if (settingOn("l_info"))
    wrou(" Info> string [%d line(s), %d chars] assigned to '%s'\n", newlineCount(text),
         static_cast<int>(std::strlen(text)), shownName.c_str());
  return 1;
}
