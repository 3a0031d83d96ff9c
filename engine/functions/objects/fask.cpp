// Ask: a value asked of the user through the shell's prompt service, with
// the kind of its default (string, integer, real or logical). The answer
// may be a literal or the name of a shell variable of that kind; a blank
// answer or none gives the default. Page scripts are never prompted: they
// get the default without reading the standard input.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // vkfnty
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/wordptr.h"  // ptfsch, s_dquote

namespace fask {

const char* const kAskSyntax =
    " Syntax:\n Ask(<s_prompt> {<s_|r_|i_|l_default> } ) => <s|r|i|l> respectively\n Ask(<s_prompt> <s_default> "
    "simple) => s\n";

int wrong() { return wrer("[1402] wrong arguments in function %s. %s", "Ask", kAskSyntax); }

// Asks with the default offered on the line; the answer line, or false
// when no line was read. Page input has no user to ask: it answers the
// offered default, as a script without a terminal does, without prompting
// or reading the standard input.
bool ask(const char* prompt, const std::string& offered, std::string* answer) {
  if (pageInput()) {
    *answer = offered;
    return !offered.empty();
  }
  if (askString(offered.c_str(), "  %s : ", prompt ? prompt : "") != 0) return false;
  *answer = sh->wkinst ? sh->wkinst : "";
  return true;
}

bool isBlank(const std::string& s) {
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

// The index of the variable of that word type named exactly by text, -1.
int variableNamed(int type, const std::string& text) {
  return text.empty() ? -1 : vkfnty(type, text.c_str(), static_cast<int>(text.size()));
}

int integerResult(S_CMWD* w, long long v) {
  w->code = v;
  w->real = static_cast<double>(v);
  return 1;
}

int askText(S_CMWD* w, const char* prompt, const char* fallback) {
  const std::string def = fallback ? fallback : "";
  std::string line;
  if (!ask(prompt, "\"" + def + "\"", &line) || isBlank(line)) return fnStringResult(w, def.c_str()) ? 1 : wrong();
  // A lone q stops the running script once this function has answered.
  if (line == "q") sh->interruptRequest = sh->userInterrupt = 1;
  int k = variableNamed(WD_STRING, line);
  std::string result;
  if (k >= 0) {
    result = sh->vast[k].vu ? sh->vast[k].vu : "";
  } else {
    std::string buffer = line;
    char* start = ptfsch(&buffer[0]);
    if (start && *start == '"') {
      char* close = s_dquote(start + 1);
      if (!close) {
        wrer("[1401] unbalanced quotes in function %s. %s", "Ask", kAskSyntax);
        result = def;
      } else {
        result.assign(start + 1, close);
      }
    } else {
      result = start ? start : "";
    }
  }
  return fnStringResult(w, result.c_str()) ? 1 : wrong();
}

int askSimple(S_CMWD* w, const char* prompt, const char* fallback) {
  std::string line;
  bool read = ask(prompt, fallback ? fallback : "", &line);
  if (settingOn("l_bug")) wrou(" Ask> answer \"%s\" read %d\n", line.c_str(), read ? 1 : 0);
  return fnStringResult(w, read ? line.c_str() : "") ? 1 : wrong();
}

int askInteger(S_CMWD* w, const char* prompt, int fallback) {
  std::string line;
  if (!ask(prompt, std::to_string(fallback), &line) || isBlank(line)) return integerResult(w, fallback);
  int k = variableNamed(WD_INTEGER, line);
  if (k >= 0) return integerResult(w, sh->vaii[k].value);
  char* end = nullptr;
  long long v = std::strtoll(line.c_str(), &end, 10);
  if (end == line.c_str()) {
    wrou("unrecognized integer constant \"%s\", using default\n", line.c_str());
    return integerResult(w, fallback);
  }
  return integerResult(w, v);
}

int askReal(S_CMWD* w, const char* prompt, double fallback) {
  char offered[64];
  std::snprintf(offered, sizeof offered, "%f", fallback);
  std::string line;
  w->code = 0;
  w->real = fallback;
  if (!ask(prompt, offered, &line) || isBlank(line)) return 1;
  int k = variableNamed(WD_REAL, line);
  if (k >= 0) {
    w->real = sh->vadb[k].value;
    return 1;
  }
  char* end = nullptr;
  double v = std::strtod(line.c_str(), &end);
  if (end == line.c_str()) {
    wrou("unrecognized real constant \"%s\", using default\n", line.c_str());
    return 1;
  }
  w->real = v;
  return 1;
}

int askLogical(S_CMWD* w, const char* prompt, int fallback) {
  std::string line;
  if (!ask(prompt, fallback ? "yes" : "no", &line) || isBlank(line)) return integerResult(w, fallback ? 1 : 0);
  int k = variableNamed(WD_LOGICAL, line);
  if (k >= 0) return integerResult(w, sh->valo[k].value ? 1 : 0);
  std::string buffer = line;
  const char* first = ptfsch(&buffer[0]);
  // Only the lower-case letters answer.
  if (first && *first == 'y') return integerResult(w, 1);
  if (first && *first == 'n') return integerResult(w, 0);
  wrou("unrecognized logical constant \"%s\", using default\n", line.c_str());
  return integerResult(w, fallback ? 1 : 0);
}

}  // namespace fask

int f_aSK(S_CMWD* w) {
  const char* prompt = nullptr;
  const char* text = nullptr;
  S_CMWD* keyword = nullptr;
  int i = 0;
  double d = 0;
  if (gefuar(0, "s(ss)", &prompt, &text)) return fask::askText(w, prompt, text);
  if (gefuar(0, "s(ss{simple})", &prompt, &text, &keyword)) return fask::askSimple(w, prompt, text);
  if (gefuar(0, "i(si)", &prompt, &i)) return fask::askInteger(w, prompt, i);
  if (gefuar(0, "d(sd)", &prompt, &d)) return fask::askReal(w, prompt, d);
  if (gefuar(0, "l(sl)", &prompt, &i)) return fask::askLogical(w, prompt, i);
  return fask::wrong();
}
