// The reader of the command syntax file into the shell's syntax table.
// Records are lines that begin with a five-character tag: "IDID " chooses
// the entry by command number, "COMM " gives its command text (the COMM
// lines right after it its continuation), "HELP " its help text and a run
// of "SYNT " lines its syntax lines; everything else is ignored.
#include "engine/io/read/rdcmsx.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/inbuffer.h"
#include "engine/util/strhelp.h"
#include "engine/util/vkalloc.h"

namespace rdcmsx {

bool tagged(const char* line, const char* tag) { return std::strncmp(line, tag, 5) == 0; }

// A copy of n bytes of text, null when memory ran out.
char* copyOf(const char* text, size_t n) {
  char* c = static_cast<char*>(std::malloc(n + 1));
  if (!c) return nullptr;
  std::memcpy(c, text, n);
  c[n] = 0;
  return c;
}

const char* skipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return p;
}

void freeSyntax(S_CMSX* e) {
  for (int i = 0; i < e->nSyntax; i++) {
    if (e->syntax) std::free(e->syntax[i]);
    if (e->notes) std::free(e->notes[i]);
  }
  std::free(e->syntax);
  std::free(e->notes);
  e->syntax = e->notes = nullptr;
  e->nSyntax = 0;
}

void replace(char** slot, char* text) {
  std::free(*slot);
  *slot = text;
}

// The run of SYNT lines from lines[k]; false after the message.
bool readSyntax(S_CMSX* e, const std::vector<char*>& lines, size_t k, size_t n) {
  freeSyntax(e);
  e->syntax = NNEW0(char*, n);
  e->notes = e->syntax ? NNEW0(char*, n) : nullptr;
  if (!e->notes) return freeSyntax(e), false;
  e->nSyntax = static_cast<int>(n);
  for (size_t i = 0; i < n; i++) {
    const char* text = skipBlanks(lines[k + i] + 5);
    const char* semi = std::strchr(text, ';');
    size_t head = semi ? static_cast<size_t>(semi - text) : std::strlen(text);
    if (!(e->syntax[i] = copyOf(text, head))) return wrer("[2498] Out of memory"), false;
    const char* note = semi ? skipBlanks(semi + 1) : "";
    if (!(e->notes[i] = copyOf(note, std::strlen(note))))
      return wrer(semi ? "[2499] Out of memory" : "[2500] Out of memory"), false;
  }
  return true;
}

// The COMM record at lines[k] and the COMM lines right after it.
bool readCommand(S_CMSX* e, const std::vector<char*>& lines, size_t k, size_t n) {
  const char* text = lines[k] + 5;
  char* command = copyOf(text, std::strlen(text));
  if (!command) return wrer("[2497] Out of memory"), false;
  replace(&e->command, command);
  std::string joined;
  for (size_t i = 1; i < n; i++) joined += lines[k + i] + 5;
  char* more = n > 1 ? copyOf(joined.data(), joined.size()) : nullptr;
  if (n > 1 && !more) return wrer("[2497] Out of memory"), false;
  replace(&e->continuation, more);
  return true;
}

// The number of lines from k on that carry the tag.
size_t runOf(const std::vector<char*>& lines, size_t k, const char* tag) {
  size_t n = 0;
  while (k + n < lines.size() && tagged(lines[k + n], tag)) n++;
  return n;
}

bool readLines(const std::vector<char*>& lines) {
  S_CMSX* current = nullptr;
  for (size_t k = 0; k < lines.size();) {
    const char* line = lines[k];
    if (tagged(line, "IDID ")) {
      // A number outside 1 to 300 names no entry of the table.
      long n = std::strtol(line + 5, nullptr, 10);
      sh->nCmsx++;
      if (n < 1 || n - 1 > CMSX_MAX - 1) {
        wrer("[2495] command syntax ID %d out of range", static_cast<int>(n));
        return false;
      }
      current = &sh->cmsx[n - 1];
      k++;
    } else if (current && tagged(line, "HELP ")) {
      char* help = copyOf(line + 5, std::strlen(line + 5));
      if (!help) return wrer("[2496] Out of memory"), false;
      replace(&current->help, help);
      k++;
    } else if (current && tagged(line, "COMM ")) {
      size_t n = runOf(lines, k, "COMM ");
      if (!readCommand(current, lines, k, n)) return false;
      k += n;
    } else if (current && tagged(line, "SYNT ")) {
      size_t n = runOf(lines, k, "SYNT ");
      if (!readSyntax(current, lines, k, n)) return false;
      k += n;
    } else {
      k++;  // MENU records, text before the first IDID and other lines
    }
  }
  return true;
}

}  // namespace rdcmsx

using namespace rdcmsx;

void freeCmsx() {
  if (!sh || !sh->cmsx) return;
  for (int i = 0; i < CMSX_MAX; i++) {
    S_CMSX* e = &sh->cmsx[i];
    std::free(e->command);
    std::free(e->help);
    std::free(e->continuation);
    freeSyntax(e);
  }
  std::free(sh->cmsx);
  sh->cmsx = nullptr;
  sh->nCmsx = 0;
}

int rd_cmsx(const char* file) {
  if (!sh) return 0;
  std::string name = file ? file : s_lib();
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0 ||
      dot == slash + 1)
    name += ".men";
  if (!bopen(0, name.c_str())) return 0;
  if (!sh->cmsx) {
    sh->cmsx = NNEW0(S_CMSX, CMSX_MAX);
    if (!sh->cmsx) return bclose(0, nullptr), 0;
  }
  sh->nCmsx = 0;
  for (int i = 0; i < CMSX_MAX; i++) replace(&sh->cmsx[i].command, nullptr);
  std::vector<char*> lines;
  for (char* line = bgets(); line; line = bgets()) lines.push_back(line);
  if (!readLines(lines)) return bclose(0, nullptr), 0;
  return bclose(0, " Info> syntax of %d commands read from %s", sh->nCmsx, name.c_str());
}
