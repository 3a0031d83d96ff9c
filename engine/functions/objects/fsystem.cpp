// Time, Iproc, Interrupt, Warning, Existenv, Newer, Unix, Integer and
// Logical: the session's age, the process number, the interrupt and
// warning flags, the environment, file ages, the output of a shell command
// and the integer and logical conversions. Page input is told nothing of the
// environment and of files outside its private directory, and runs no
// command.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/values/kivdate.h"

#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fusw.h"
#include "engine/objects/commands/pipes.h"  // rdPipe
#include "engine/util/lineedit_services.h"  // vk_s_time
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ptime
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/environ.h"  // date_to_int
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "engine/functions/objects/fnresult.h"

namespace fsystem {

const char* const kTimeHelp =
    "Syntax:\n Time() => <r_secs_spent_in_VEK>\n Time( string ) => <s_secs_spent_in_VEK>\n";
const char* const kInterruptHelp = "detects previously interrupted session. Syntax:\n";
const char* const kWarningHelp =
    "returns the last warning and resets it. Syntax:\n  Warning()=><l_yes_no>\n  Warning(string)=><s_warningString>\n";

const char* const kIprocHelp = "process number of VEK. Syntax:\n  Iproc([string])=>i_proc_number|s_\n";
const char* const kExistenvHelp = "Syntax:\n  Existenv(<s_opsystemVarName>)\n";
const char* const kNewerHelp = "file is newer than..  Syntax:\n  Newer(<s_file1>,<s_file2>) => l_yes/no\n";
const char* const kUnixHelp =
    "run an external OS command. Syntax:\n  Unix(<s_command>)=><s_output> # e.g. fls = Unix(\"ls -1\")\n";
const char* const kIntegerHelp =
    "Syntax:\n  Integer(<r|s|pref|I>) => <i_converted> # e.g. Integer(\"234\")\n  Integer(<l_cond>,<i1>,<i2>) => "
    "<i1_or_i2>\n  Integer(<R|S>) => <I>  # data interconvertion, also Iarray(R)\n  Integer(<date>) => "
    "<i_dateToSecSince1970>  #\n";

const char* nameOf(const S_CMWD* w) { return static_cast<const char*>(w->value); }

int count(S_CMWD* w, long long v) {
  w->code = static_cast<long>(v);
  w->real = static_cast<double>(v);
  return 1;
}

// A real rounded halfway to even, clamped to 32 bits; NaN gives 0.
int roundedInt(double x) {
  if (std::isnan(x)) return 0;
  double r = std::nearbyint(x);
  if (r >= 2147483647.0) return INT_MAX;
  if (r <= -2147483648.0) return INT_MIN;
  return static_cast<int>(r);
}

// Base-10 digits after optional white space and sign; *digits is 0 when
// none lead. Values beyond 64 bits saturate.
long long leadingInteger(const char* s, int* digits) {
  const char* p = s ? s : "";
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  const char* q = p;
  if (*q == '+' || *q == '-') q++;
  *digits = *q >= '0' && *q <= '9';
  if (!*digits) return 0;
  errno = 0;
  return std::strtoll(p, nullptr, 10);
}

int clampInt(long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v)); }

// Modification times of both files; a missing one (or one page input may
// not ask about) makes the first count as newer.
int fileNewer(const char* a, const char* b) {
  struct stat sa, sb;
  if (!pageMayReadQuietly(a) || !pageMayReadQuietly(b)) return 1;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return 1;
  return sa.st_mtime >= sb.st_mtime ? 1 : 0;
}

// s_out receives a heap copy of text.
void setOutput(const char* text) {
  int type = WD_UNKNOWN;
  S_VAST* out = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  if (!out || type != WD_STRING) return;
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  if (!copy) return;
  std::strcpy(copy, text);
  if (out->vu && out->vu != sh->emptyText) std::free(out->vu);
  out->vu = copy;
}

// i_out receives a warning's number.
void setOutputNumber(long number) {
  int type = WD_UNKNOWN;
  S_VAII* out = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (out && type == WD_INTEGER) out->value = number;
}

}  // namespace fsystem

using namespace fsystem;

int fnTime(S_CMWD* w) {
  // The start time is a reading of the same elapsed-time clock.
  double spent = ptime() - sh->startTime;
  if (tryLine({"s(c)", 0, "string"})) {
    char text[48];
    return fnStringResult(w, vk_s_time(text, static_cast<long long>(spent)));
  }
  if (gefuar(0, "d()")) {
    w->real = spent;
    w->code = static_cast<long>(spent);
    return 1;
  }
  return wrer("wrong arguments. %s", kTimeHelp);
}

int fnInterrupt(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  if (!gefuar(0, "l()")) return fnWrongArguments(name, kInterruptHelp);
  count(w, sh->interruptRequest ? 1 : 0);
  sh->interruptRequest = 0;
  return 1;
}

int fnWarning(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  if (gefuar(0, "l()")) {
    count(w, sh->warningFlag ? 1 : 0);
    sh->warningFlag = 0;
    return 1;
  }
  if (tryLine({"s(c)", 0, "string"})) {
    // A numbered warning begins with " Warning> [": its number follows.
    const char* text = sh->lastWarningText;
    size_t n = std::strlen(text);
    long number = n > 11 ? std::strtol(text + 11, nullptr, 10) : 0;
    setOutputNumber(number);
    if (!fnStringResult(w, text)) return fnWrongArguments(name, kWarningHelp);
    return 1;
  }
  return fnWrongArguments(name, kWarningHelp);
}

int fnIproc(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  if (gefuar(0, "i()")) return count(w, static_cast<long long>(getpid()));
  if (tryLine({"s(c)", 0, "string"})) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(getpid()));
    if (!fnStringResult(w, text)) return fnWrongArguments(name, kIprocHelp);
    return 1;
  }
  // The bare word: the fork number, 0 in the main process.
  w->type = WD_INTCONST;
  return count(w, sh->processIndex);
}

int fnExistenv(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  const char* variable = nullptr;
  if (!gefuar(0, "l(s)", &variable)) return fnWrongArguments(name, kExistenvHelp);
  // Page input learns nothing of the viewer's environment.
  if (pageInput()) return count(w, 0);
  return count(w, variable && std::getenv(variable) ? 1 : 0);
}

int fnNewer(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  const char *a = nullptr, *b = nullptr;
  if (!gefuar(0, "l(ss)", &a, &b)) return fnWrongArguments(name, kNewerHelp);
  return count(w, fileNewer(a ? a : "", b ? b : ""));
}

int fnUnix(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  const char* command = nullptr;
  if (!gefuar(0, "s(s)", &command)) return fnWrongArguments(name, kUnixHelp);
  setOutput("");
  // The start-up mark is inherited by every source pushed under it, so a
  // called file or a macro of a page's script is refused as well.
  if (pageInput()) return wrer(PAGE_UNIX_REFUSED "\n");
  char* buffer = nullptr;
  long long length = 0;
  if (!rdPipe(command ? command : "", &buffer, &length, 0)) {
    std::free(buffer);
    return fnStringResult(w, "");
  }
  setOutput(buffer ? buffer : "");
  int ok = fnStringResult(w, buffer ? buffer : "");
  std::free(buffer);
  return ok;
}

int fnInteger(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  double x = 0;
  const char* text = nullptr;
  int l = 0, a = 0, b = 0;
  S_VAIIAY* ia = nullptr;
  S_VADBAY* da = nullptr;
  S_VASTAY* sa = nullptr;
  if (gefuar(0, "i(d)", &x)) return count(w, roundedInt(x));
  if (gefuar(0, "i(s)", &text)) {
    int digits = 0;
    long long v = leadingInteger(text, &digits);
    count(w, v);
    if (!digits) return fnWrongArguments(name, kIntegerHelp);
    return 1;
  }
  if (gefuar(0, "i(l)", &l)) return count(w, l ? 1 : 0);
  S_VAPREF* pref = nullptr;
  S_VAPTAY* dates = nullptr;
  if (gefuar(0, "i(p)", &pref)) return count(w, pref ? pref->current + 1 : 0);
  if (gefuar(0, "i(I)", &ia)) return count(w, ia->size > 0 ? ia->pt[0] : 0);
  if (gefuar(0, "i(e)", &dates)) {
    const KivDate* date = dates && dates->size == 1 ? static_cast<const KivDate*>(dates->pt[0]) : nullptr;
    return count(w, date ? date_to_int(*date) : 0);
  }
  if (gefuar(0, "I(D)", &da)) {
    S_VAIIAY* r = mkbfiiay(da->size);
    if (!r) return 0;
    for (int i = 0; i < da->size; i++) r->pt[i] = roundedInt(da->pt[i]);
    w->value = r;
    return 1;
  }
  if (gefuar(0, "i(lii)", &l, &a, &b)) return count(w, l ? a : b);
  if (gefuar(0, "I(S)", &sa)) {
    S_VAIIAY* r = mkbfiiay(sa->size);
    if (!r) return 0;
    for (int i = 0; i < sa->size; i++) {
      int digits = 0;
      r->pt[i] = clampInt(leadingInteger(sa->pt[i], &digits));
    }
    w->value = r;
    return 1;
  }
  return fnWrongArguments(name, kIntegerHelp);
}

int fnLogical(S_CMWD* w) {
  const char* name = nameOf(w);  // before the arguments are matched
  double x = 0;
  int i = 0;
  const char* text = nullptr;
  if (gefuar(0, "l(d)", &x)) return count(w, x > 0.5 ? 1 : 0);
  if (gefuar(0, "l(i)", &i)) return count(w, i != 0 ? 1 : 0);
  if (gefuar(0, "l(s)", &text)) return count(w, !text || !text[0] || std::strcmp(text, "no") == 0 ? 0 : 1);
  return fnWrongArguments(name, "");
}
