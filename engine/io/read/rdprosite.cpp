// The PROSITE file reader. Every "ID " line begins an entry; its DE line
// gives the description, its PA lines the pattern, converted into the
// engine's sequence-pattern syntax. The two string arrays are sized by the
// count of "ID " lines before the entries are read, so a line that does not
// count begins no entry.
#include "engine/io/read/rdprosite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/functions/text/fileopen.h"
#include "engine/io/read/rdtext.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"
#include "engine/util/vkalloc.h"

using rdtext::kCloseError;

namespace rdprosite {

const char kPatterns[] = "prositePatterns";
const char kNames[] = "prositeNames";
const char kPrositeFailed[] = "[3635] while reading line %d from file  %s";
// Room the scratch buffer keeps after a converted pattern.
const size_t kReserve = 1024;

bool hasCode(const char* line, const char* code) { return line[0] == code[0] && line[1] == code[1]; }

// The text from column 6, or "" for a shorter line.
const char* column6(const char* line) {
  size_t n = std::strlen(line);
  return n > 5 ? line + 5 : line + n;
}

int convertPattern(const char* text, std::string* out, size_t limit) {
  for (const char* p = text; *p; p++) {
    std::string add;
    switch (*p) {
      case ' ':
      case '-': continue;
      case '.': return PA_END;
      case '<': add = "^"; break;
      case '>': add = "$"; break;
      case 'x': add = "?"; break;
      case '{': add = "[!"; break;
      case '}': add = "]"; break;
      case '(': {
        const char* close = std::strchr(p, ')');
        if (!close) return PA_BAD;
        std::string inner(p + 1, static_cast<size_t>(close - p - 1));
        p = close;
        if (out->empty()) continue;
        if (out->back() == ']' || inner.find(',') != std::string::npos) {
          add = "\\{" + inner + "\\}";
          break;
        }
        long n = std::strtol(inner.c_str(), nullptr, 10);
        if (n <= 1) continue;
        // Written up to the room only: the count may be any number.
        const size_t room = limit - std::min(limit, out->size());
        const bool fits = static_cast<unsigned long>(n - 1) <= room;
        out->append(fits ? static_cast<size_t>(n - 1) : room, out->back());
        if (!fits) return PA_LONG;
        continue;
      }
      default: add.assign(1, *p);
    }
    if (out->size() + add.size() > limit) {
      // The pattern is left cut at the limit.
      out->append(add, 0, limit - std::min(limit, out->size()));
      return PA_LONG;
    }
    *out += add;
  }
  return PA_OPEN;
}

// Gives both arrays count empty elements; false when memory ran out
// (the allocator reported it).
bool makeArrays(int count, int patterns, int names) {
  for (int index : {patterns, names}) {
    S_VASTAY* a = &sh->vastay[index];
    freeSarray(a);
    a->size = 0;
    if (count > 0 && !(a->pt = NNEW0(char*, count))) return false;
    a->size = count;
  }
  return true;
}

// Replaces element i of the array at index by a copy of text.
bool setElement(int index, int i, const char* text) {
  S_VASTAY* a = &sh->vastay[index];
  if (i < 0 || i >= a->size) return false;
  char* copy = msncpy(text, -1);
  if (!copy) return false;
  std::free(a->pt[i]);
  a->pt[i] = copy;
  return true;
}

// The reader's state over the lines.
struct Reading {
  int patterns = -1, names = -1;
  int entry = -1;
  bool haveDe = false, havePa = false;
  int line = 0;
};

// Gives the current entry the defaults of what it lacks.
bool closeEntry(const Reading& r) {
  if (r.entry < 0) return true;
  if (!r.haveDe && !setElement(r.names, r.entry, "UnkDef")) return false;
  if (!r.havePa && !setElement(r.patterns, r.entry, "Rule")) return false;
  return true;
}

int countEntries() {
  int n = 0;
  for (char* p = bstrb(sh->gbfibf, "ID "); p; p = bstrb(p + 1, "ID ")) n++;
  brewind();
  return n;
}

// Reads the pattern that begins on line (a PA line) and goes on over the
// PA lines after it; false after a reported error.
bool readPattern(Reading* r, char* line) {
  std::string pattern;
  size_t room = rdtext::scratchRoom(1);
  size_t limit = room > kReserve ? room - kReserve : 0;
  for (;;) {
    int state = convertPattern(column6(line), &pattern, limit);
    if (state == PA_END) break;
    if (state == PA_BAD) return false;
    if (state == PA_LONG) {
      const S_VASTAY* names = &sh->vastay[r->names];
      const char* de = names->pt && names->pt[r->entry] ? names->pt[r->entry] : "";
      wrer("[2470] pattern  %s  is too long, truncated", de);
      return false;
    }
    line = bgets();
    if (!line) return false;
    r->line++;
    if (!hasCode(line, "PA")) return false;
  }
  r->havePa = true;
  return setElement(r->patterns, r->entry, pattern.c_str());
}

// Deletes the array of that name when there is one.
void dropArray(const char* name) {
  int index = -1;
  if (fnimna(name, &index) == WD_SARRAY) dtSarray(index);
}

// A failure leaves neither array.
int fail(const Reading& r, const std::string& shown) {
  dropArray(kPatterns);
  dropArray(kNames);
  return bclose(kCloseError, kPrositeFailed, r.line, shown.c_str());
}

}  // namespace rdprosite

int rdProsite() {
  using namespace rdprosite;
  const char* file = gecmst(settingText("s_prositeDat"));
  if (!vkuopen(0, file, nullptr, nullptr, nullptr, "prosite file")) return 0;
  std::string shown = rdtext::shownFile(file);
  Reading r;
  if (!rdtext::makeVariable(kPatterns, WD_SARRAY, &r.patterns) ||
      !rdtext::makeVariable(kNames, WD_SARRAY, &r.names))
    return bclose(kCloseError, nullptr);
  int count = countEntries();
  if (!makeArrays(count, r.patterns, r.names)) return fail(r, shown);
  for (char* line = bgets(); line; line = bgets()) {
    r.line++;
    if (rdtext::isComment(line)) continue;
    if (std::strncmp(line, "ID ", 3) == 0) {
      if (!closeEntry(r)) return fail(r, shown);
      // The arrays hold count entries; the count saw every line so taken.
      if (++r.entry >= count) return fail(r, shown);
      r.haveDe = r.havePa = false;
    } else if (r.entry < 0) {
      continue;
    } else if (hasCode(line, "DE")) {
      if (!setElement(r.names, r.entry, column6(line))) return fail(r, shown);
      r.haveDe = true;
    } else if (hasCode(line, "PA")) {
      if (!readPattern(&r, line)) return fail(r, shown);
    }
  }
  if (!closeEntry(r)) return fail(r, shown);
  return bclose(0, " Info> %d prositePatterns, prositeNames read from %s", count, shown.c_str());
}
