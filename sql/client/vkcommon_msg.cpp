// Messages, switches, scoped settings, progress, timing, the line reader,
// unique names and system utilities of the SQL layer's support namespace.
#include "sql/client/vkcommon_msg.h"

#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "base/io/kivdir.h"
#include "base/io/kiverror.h"
#include "base/values/kivstringvector.h"
#include "engine/shell/interp/cmswitch.h"  // UserInterrupt
#include "engine/shell/interp/messages.h"
#include "engine/functions/objects/vekname.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pause.h"  // timeOfDay
#include "engine/shell/interp/vekenv.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/rdots.h"
#include "sql/client/vkcommon_sem.h"

namespace Virova_ri {

namespace {

// Module state shared by every caller of the messages.
bool printNL = true;         // the next output starts a line
uint64_t printOffset = 0;    // indentation of new lines, in blanks
int verbose_ = 0;            // added to l_bug's 0 or 1
unsigned short guiLevel = 0;
bool needsRebuildList = false;
Semaphore progressSem;       // held while a progress line is active

// Without a shell every switch reads as off.
bool logical(const char* name) { return sh && settingOn(name); }

}  // namespace

// ---- messages

void wrOut(const KivString& text) {
  // Indentation is written late, with the first output of a line, so an offset changed between
  // lines takes effect on the next one. A null text still writes it.
  if (printNL) {
    for (uint64_t i = 0; i < printOffset; ++i) wrou(" ");
    printNL = false;
  }
  if (!text.isNull()) wrou("%s", text.c_str());
}

void newLn() {
  wrOut(KivString());
  wrou("\n");
  printNL = true;
}

int wrErrorText(unsigned short code, const KivString& text) {
  wrOut(KivString());
  if (code == 0) return wrer("%s", text.c_str());
  // The number stands in the format itself so that wrer records it.
  char format[32];
  // Code 4125 with a text gives the format "[4125] %s"; the blank is left out when no text
  // follows. The text goes in as an argument, so percent signs in it are not read as format.
  std::snprintf(format, sizeof format, text.isEmpty() ? "[%u]%%s" : "[%u] %%s", code);
  return wrer(format, text.c_str());
}

int wrError(unsigned short code, const KivString& text) { return wrErrorText(code, text); }

int wrError2(unsigned short code, const KivString& text, const KivString& details) {
  if (text.isEmpty()) return wrErrorText(code, details);
  if (details.isEmpty()) return wrErrorText(code, text);
  return wrErrorText(code, text + "\n" + details);
}

void wrWarn(const KivString& text) {
  if (!l_warn()) return;
  wrOut(KivString());
  wrwarn(" Warning> %s", text.c_str());
  newLn();
}

void wrInfo(const KivString& text) {
  if (!l_info()) return;
  KivString trimmed = text;
  trimmed.trimSpaces();
  wrOut(KivString(" Info> ") + trimmed);
  newLn();
}

void wrInfo(const KivStringVector& lines, const KivString& title) {
  for (int i = 0; i < lines.size(); ++i) {
    const KivString& element = lines[i];
    KivString line;
    // With the title "Table", a second element "abc" prints as "Table 2: abc", while an empty
    // element prints the title alone, without a number.
    if (title.isEmpty())
      line = element;
    else if (element.isEmpty())
      line = title;
    else
      line = title + " " + KivString::number(i + 1) + ": " + element;
    wrInfo(line);
  }
}

// ---- switches

bool l_info() { return logical("l_info"); }
bool l_warn() { return logical("l_warn"); }
bool l_bug() { return logical("l_bug"); }
// The level can cancel the debug switch: with l_bug on and verbose_ at 0 the sum is 1, and one
// Unverbose in scope brings it to 0, which is silent.
bool verbose() { return l_info() && verbose_ + (l_bug() ? 1 : 0) > 0; }
bool getGuiOn() { return guiLevel != 0; }
// Calls nest: the state stays on until each switching on has been matched by a switching off.
void setGuiOn(bool on) {
  if (on)
    ++guiLevel;
  else
    --guiLevel;
}
bool getWsChanged() { return needsRebuildList; }
void setWsChanged() { needsRebuildList = true; }
void sendCommand(const KivString&, bool) {}

// ---- scoped settings

Verbose::Verbose(int level) : saved_(verbose_) { verbose_ = level; }
Verbose::~Verbose() { verbose_ = saved_; }
Unverbose::Unverbose() { --verbose_; }
Unverbose::~Unverbose() { ++verbose_; }

// The flag is kept so that the destructor takes back only an indentation that was really added.
PrintOffset::PrintOffset(bool indent) : active_(indent) {
  if (active_) printOffset += 2;
}
PrintOffset::~PrintOffset() {
  if (active_) printOffset -= 2;
}

// The switch is read in the initializer, before the body turns it off, so the destructor can
// restore the caller's setting.
LocallyDisableInfo::LocallyDisableInfo() : saved_(l_info()) {
  if (sh) setSettingLogical("l_info", 0);
}
LocallyDisableInfo::~LocallyDisableInfo() {
  if (sh) setSettingLogical("l_info", saved_ ? 1 : 0);
}

void Locallies::setPermanent() {
  for (int i = 0; i < items_.size(); ++i) items_[i]->permanent = true;
}

// ---- progress

int dots(const char* text, int n) { return rdots(text, n); }

Progress::Progress(const KivString& title, int total_, int threshold, bool noThrow_)
    : total(total_), noThrow(noThrow_) {
  // Only one progress line can be open: a Progress made while another holds the semaphore stays
  // inactive and prints nothing. A total of -2 passes whatever the threshold is.
  active = !progressSem.locked && l_info() && (total >= threshold || total == -2);
  if (!active) return;
  progressSem.lock(-1);
  dots(title.c_str(), total);
  dots(".", 0);
}

Progress::~Progress() {
  if (!active) return;
  // An exception leaving a destructor during unwinding would end the program. Catching it here
  // also makes sure the semaphore is released.
  try {
    dots("\n", -1);
  } catch (...) {
  }
  progressSem.unlock();
}

bool Progress::operator()(int i) {
  if (!active) return true;
  // Steps at or past the total are passed straight on, which also keeps a total of 0 out of the
  // division below for steps from 0 up.
  if (total == -2 || i >= total) {
    dots(".", i);
  } else {
    // Prints only when the whole percentage grows: with a total of 1000, step 20 prints for 2
    // percent and steps 21 to 29 print nothing. The double factor keeps large steps from
    // overflowing int.
    int percent = static_cast<int>(i * 100.0 / total);
    if (percent > lastPercent) {
      dots(".", i);
      lastPercent = percent;
    }
  }
  if (sh && sh->userInterrupt) {
    // The flag is cleared first, so one interrupt stops one loop. With noThrow the caller must
    // look at the false result; otherwise UserInterrupt ends the loop.
    sh->userInterrupt = 0;
    interrupted = true;
    if (noThrow) return false;
    throw UserInterrupt();
  }
  return true;
}

// ---- timing

double getSec() { return timeOfDay(); }

ChronometerPrint::~ChronometerPrint() {
  if (!verbose()) return;
  double elapsed = getSec() - start;
  long long s = static_cast<long long>(elapsed);
  long long minutes = s / 60;
  long long seconds = s % 60;
  KivString head = label && *label ? KivString(label) : KivString("Processed");
  head += " time: ";
  // 125.7 seconds print as "2m 5s", the fraction dropped, and 3.24 as "3.2s". A time that rounds
  // to "0.0" prints nothing unless printZero is set.
  if (minutes > 0) {
    head += KivString::number(static_cast<int>(minutes)) + "m " +
            KivString::number(static_cast<int>(seconds)) + "s";
  } else {
    KivString t = KivString::printf("%.1f", elapsed);
    if (!printZero && t == "0.0") return;
    head += t + "s";
  }
  wrInfo(head);
}

// ---- character reading

LineFile::LineFile(const KivString& path) : AUTO_FILE(path, "rb", false) {
  length = KivDir::fileSize(file());
}

LineFile::~LineFile() { delete progress; }

void LineFile::startPass(const KivString& title) {
  AUTO_FILE::startPass(title);
  line = column = 0;
  pushedBack = 0;
  position = 0;
  // The old line must be gone before the new one is made, as it may hold the semaphore and would
  // leave the new one inactive. The null keeps the destructor from deleting it twice if the
  // constructor throws.
  delete progress;
  progress = nullptr;
  int total = length > 2147483647 ? 2147483647 : static_cast<int>(length);
  progress = new Progress(title + " " + path(), total, 0, false);
}

char LineFile::getChar_() {
  // Once all bytes are read, the next call closes the progress line, before any end-of-file result
  // reaches the caller.
  if (position == length) {
    delete progress;
    progress = nullptr;
  }
  if (pushedBack) {
    char c = pushedBack;
    pushedBack = 0;
    return c;
  }
  int c = std::fgetc(file());
  if (c == EOF) return 0;
  if (++position > length) throwOperation("read after EOF");
  if (progress) (*progress)(progress->count++);
  // A zero result means end of file to the callers, so a zero byte in the data has to be an error.
  if (c == 0) throwOperation("read valid char");
  return static_cast<char>(c);
}

// Turns "\r\n" into one '\n'. After a lone '\r' the character read ahead is pushed back for the
// next call.
char LineFile::getChar() {
  char c = getChar_();
  if (c != '\r') return c;
  char next = getChar_();
  if (next == '\n') return '\n';
  putChar_(next);
  return c;
}

// Here a lone '\r' ends a line too, so callers see only '\n'. For "a\r\nb" the column is 1 after
// a, then line becomes 1 and column 0.
char LineFile::getCharEol() {
  char c = getChar();
  ++column;
  if (c == '\r' || c == '\n') {
    ++line;
    column = 0;
    return '\n';
  }
  return c;
}

// ---- the shell's s_out

bool S_Out::on = false;

// Only one S_Out can exist at a time. A second one throws before it changes anything, and since
// its destructor then never runs, the first keeps its setting.
S_Out::S_Out(const KivString& text) {
  if (on) throw KivError(4809, KivString("s_out is being used"), KivString());
  on = true;
  setSettingText("s_out", text.c_str());
}

S_Out::~S_Out() {
  setSettingText("s_out", "");
  on = false;
}

// ---- names

S_VATB* name2vatb(const KivString& name) {
  if (!sh || name.isEmpty()) return nullptr;
  int index = -1;
  if (fnimna(name.c_str(), &index) != WD_TABLE) return nullptr;
  return static_cast<S_VATB*>(nu2pva(index, WD_TABLE));
}

KivString makeVekName(const KivString& text) {
  // The leading :: is needed: inside this namespace the one-argument function hides the engine's
  // function of the same name.
  return KivString(::makeVekName(text.c_str(), 25, MKNAME_VALID | MKNAME_UNIQUE));
}

KivStringVector vekTableNames() {
  KivStringVector names;
  if (!sh) return names;
  // Starts after the system tables, then leaves out tables with flag 0x0001, those that own an
  // index and those without columns.
  for (int i = sh->nSysTables; i < sh->nTables; ++i) {
    const S_VATB& t = sh->vatb[i];
    if ((t.flags & 0x0001u) || (t.flags & TB_OWNS_INDEX) || t.nCol <= 0) continue;
    names.append(KivString(t.name));
  }
  return names;
}

void checkVekName(const KivString& name, int type) {
  KivString good = VekEnv::getGoodVekName(name.c_str(), nullptr, -1);
  if (good != name)
    throw KivError(5023, KivString("name ") + name.dressed() + " is not valid", KivString());
  int index = -1;
  int found = fnimna(name.c_str(), &index);
  // A name already used for the same type is accepted; only a use as something else makes it busy.
  if (found == WD_UNKNOWN || found == type) return;
  throw KivError(5024, KivString(" name ") + name.dressed() + " is busy", KivString());
}

bool printable(const KivString& s, bool allowEmpty) {
  if (s.isEmpty()) return allowEmpty;
  // Read as unsigned, bytes from 0x80 up pass, so UTF-8 text is printable; as negative chars they
  // would fall below 0x20 and be refused.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
  int n = s.length();
  for (int i = 0; i < n; ++i)
    if (p[i] < 0x20 || p[i] == 0x7f) return false;
  return p[0] != ' ' && p[n - 1] != ' ';
}

bool isToken(const KivString& s) {
  if (!printable(s, false)) return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.c_str());
  for (int i = 0; i < s.length(); ++i) {
    unsigned char c = p[i];
    // Refused before isalnum, whose answer for these bytes depends on the locale.
    if (c >= 0x80) return false;
    if (!std::isalnum(c) && c != '#' && c != '_' && c != '$') return false;
  }
  return true;
}

KivString Names::insert(const KivString& name) {
  for (uint64_t i = 0;; ++i) {
    KivString base = name.isEmpty() ? KivString("X") : name;
    if (maxLength != 0 && static_cast<uint64_t>(base.length()) > maxLength) {
      base = base.mid(0, static_cast<int>(maxLength));
      // The cut can leave a blank at the end, which printable would refuse.
      base.trimSpaces();
    }
    if (i > 0) {
      KivString suffix = KivString::number(static_cast<unsigned>(i));
      uint64_t suffixLength = static_cast<uint64_t>(suffix.length());
      // The base gives way to the number: with maxLength 5 and "alpha" taken, the next result is
      // "alph1". With maxLength 1 the numbers 1 to 9 fit, and 10 throws.
      if (maxLength != 0 && static_cast<uint64_t>(base.length()) + suffixLength > maxLength) {
        if (suffixLength > maxLength)
          throw KivError(4787, KivString("Cannot create a unique name for ") + name.dressed(),
                         KivString());
        base = base.mid(0, static_cast<int>(maxLength - suffixLength));
      }
      base += suffix;
    }
    KivString key = caseSensitive ? base : base.asUpper();
    int before = used.count();
    // Looking the key up adds it when it is new, so a grown count means the name was free and is
    // now reserved. Without caseSensitive, "Abc" and "ABC" collide, but the result keeps its own
    // case.
    used[key];
    if (used.count() > before) return base;
  }
}

// ---- system

KivString getHostName() {
  static KivString host;
  if (host.isEmpty()) {
    const char* value = std::getenv("HOSTNAME");
    host = value ? KivString(value) : KivString();
  }
  return host;
}

KivString getHostDomain() {
  static KivString domain;
  // A separate flag, because an empty domain is also a result worth keeping.
  static bool read = false;
  if (!read) {
    char buffer[4096];
    if (getdomainname(buffer, sizeof buffer) != 0)
      throw KivError(4691, KivString("Too long domain name"), KivString());
    buffer[sizeof buffer - 1] = 0;
    domain = KivString(buffer);
    read = true;
  }
  return domain;
}

bool isIpAddress(const KivString& s) {
  // Empty parts are kept so that "1.2.3.4." splits into five parts and is refused.
  GVector<KivString> parts = s.split('.', KivString::KeepEmptyParts);
  if (parts.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    int v = parts[i].toInt(&ok, 10);
    if (!ok || v < 0 || v > 255) return false;
  }
  return true;
}

int int2port(int n) {
  if (n < 0) throw KivError(4860, KivString("Port number is negative"), KivString());
  if (n > 65535) throw KivError(4861, KivString("Port number is too big"), KivString());
  return n;
}

void setEnv(const char* name, const char* value, bool overwrite) {
  setenv(name, value, overwrite ? 1 : 0);
}

}  // namespace Virova_ri
