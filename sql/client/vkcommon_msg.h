// Messages of the SQL layer (output with lazy indentation, coded
// errors, warnings, information), its switches, scoped overrides of
// settings, the progress line, elapsed-time reports, a character reader
// with line counting, unique-name sets and small system utilities.
#ifndef VKB_SQL_CLIENT_VKCOMMON_MSG_H
#define VKB_SQL_CLIENT_VKCOMMON_MSG_H

#include <cstdint>  // for the 64-bit positions and limits
#include <limits>   // for INF

#include "base/io/kivio.h"    // LineFile derives from AUTO_FILE
#include "base/values/gvector.h"  // the items of Locallies
#include "base/values/kivmap.h"   // the name set of Names
#include "base/values/kivstring.h"
#include "sql/client/vkcommon.h"      // UnCopiable, Notype; printable, isToken, wrOut

class KivStringVector;
struct S_VATB;

namespace Virova_ri {

// "No value" marker of the SQL layer.
constexpr uint64_t size_max = UINT64_MAX;
constexpr double INF = std::numeric_limits<double>::infinity();

// ---- messages
// wrOut (declared with the root classes) writes the text, preceded by the
// pending indentation after a line end.
// Ends the line; the next output is indented.
void newLn();
// "[code] text" (either alone when the other is empty) through the
// engine's error channel; returns 0 so callers can return it as failure.
int wrErrorText(unsigned short code, const KivString& text);
int wrError(unsigned short code, const KivString& text);
// The text and the details on two lines.
int wrError2(unsigned short code, const KivString& text, const KivString& details);
// " Warning> text" while warnings are on.
void wrWarn(const KivString& text);
// " Info> text" (trimmed) while information is on.
void wrInfo(const KivString& text);
// One information line per element: title + " i: " + element.
void wrInfo(const KivStringVector& lines, const KivString& title);

// ---- switches
bool l_info();
bool l_warn();
bool l_bug();
// Information is on and the verbosity level (plus 1 for l_bug) is positive.
bool verbose();
bool getGuiOn();
void setGuiOn(bool on);
bool getWsChanged();
void setWsChanged();
// Commands go to a desktop front end; there is none here.
void sendCommand(const KivString& command, bool wait);

// ---- scoped settings (each destructor undoes its constructor)
class Verbose {
public:
  explicit Verbose(int level);
  ~Verbose();
  Verbose(const Verbose&) = delete;
  Verbose& operator=(const Verbose&) = delete;

private:
  int saved_;
};

class Unverbose {
public:
  Unverbose();
  ~Unverbose();
  Unverbose(const Unverbose&) = delete;
  Unverbose& operator=(const Unverbose&) = delete;
};

// Two more blanks of indentation on every new line while it lives.
class PrintOffset {
public:
  explicit PrintOffset(bool indent);
  ~PrintOffset();
  PrintOffset(const PrintOffset&) = delete;
  PrintOffset& operator=(const PrintOffset&) = delete;

private:
  bool active_;
};

// Information messages off while it lives.
class LocallyDisableInfo {
public:
  LocallyDisableInfo();
  ~LocallyDisableInfo();
  LocallyDisableInfo(const LocallyDisableInfo&) = delete;
  LocallyDisableInfo& operator=(const LocallyDisableInfo&) = delete;

private:
  bool saved_;
};

class LocallyAbstract : public UnCopiable {
public:
  virtual ~LocallyAbstract() = default;
  bool permanent = false;  // set: the destructor keeps the new value
};

// Gives a variable a value until the end of the scope.
template <class T>
class Locally : public LocallyAbstract {
public:
  Locally(T& variable, T value) : address(&variable), saved(variable) { variable = value; }
  ~Locally() override {
    if (!permanent && address) *address = saved;
  }
  T* address;
  T saved;
};

// Overrides undone together, or kept together by setPermanent. The caller
// owns the items.
class Locallies {
public:
  void add(LocallyAbstract* item) { items_.append(item); }
  void setPermanent();
  int size() const { return items_.size(); }

private:
  GVector<LocallyAbstract*> items_;
};

// ---- progress
// A progress line of total steps (-2: unknown), shown when information is
// on, no other line is active and total reaches the threshold.
class Progress {
public:
  Progress(const KivString& title, int total, int threshold, bool noThrow);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Marks step i; false (with noThrow) or UserInterrupt after an interrupt
  // request, else true.
  bool operator()(int i);
  bool isActive() const { return active; }

  int total;
  bool interrupted = false;
  bool noThrow;
  int count = 0;  // a step counter for the user
  int lastPercent = -1;
  bool active = false;
  bool gui = false;
};
// The engine's progress-dots printer.
int dots(const char* text, int n);

// ---- timing
// Wall-clock seconds.
double getSec();

// Reports the time since start through wrInfo when it ends, if verbose.
struct ChronometerPrint {
  ~ChronometerPrint();
  double start = 0;
  const char* label = nullptr;
  bool printZero = false;
};

// ---- character reading
// A file read byte by byte with CR LF folded and lines counted; length
// must hold the file's size and startPass must run before the first read.
class LineFile : public AUTO_FILE {
public:
  // Opens path for reading and takes its size as length.
  explicit LineFile(const KivString& path);
  ~LineFile() override;
  void startPass(const KivString& title) override;
  char getChar_();
  void putChar_(char c) { pushedBack = c; }
  char getChar();
  char getCharEol();

  int line = 0;
  int column = 0;
  char pushedBack = 0;
  int64_t length = 0;
  int64_t position = 0;
  Progress* progress = nullptr;
};

// ---- the shell's s_out
// Claims s_out with the text; throws KivError 4809 while another claim
// lives. The destructor empties it and releases the claim.
class S_Out {
public:
  explicit S_Out(const KivString& text);
  ~S_Out();
  S_Out(const S_Out&) = delete;
  S_Out& operator=(const S_Out&) = delete;
  static bool on;
};

// ---- names (printable and isToken are declared with the root classes)

// The shell table of that name, or null.
S_VATB* name2vatb(const KivString& name);
// A valid shell name, free among all shell names, of at most 25 characters.
KivString makeVekName(const KivString& text);
// The user tables with columns in store order, without the hidden ones
// (flag bits 0x0001 and 0x2000).
KivStringVector vekTableNames();
// Throws KivError 5023 unless name is a good shell name as it stands, and
// 5024 when it names something that is not of word type type.
void checkVekName(const KivString& name, int type);

// Names handed out once each; a taken name gets a number.
class Names {
public:
  explicit Names(bool caseSensitive = false, uint64_t maxLength = 0)
      : caseSensitive(caseSensitive), maxLength(maxLength) {}
  KivString insert(const KivString& name);

  KivMap<KivString, Notype> used;
  bool caseSensitive;
  uint64_t maxLength;  // 0: no limit
};

// ---- system
// The environment variable HOSTNAME, kept once read.
KivString getHostName();
// The system's domain name, kept once read; KivError 4691 on failure.
KivString getHostDomain();
bool isIpAddress(const KivString& s);
// n as a port; throws KivError 4860 below 0 and 4861 above 65535.
int int2port(int n);
void setEnv(const char* name, const char* value, bool overwrite);

}  // namespace Virova_ri

#endif
