// Services of the shell's environment: the processors of the machine, the
// numeric locale of table input and output (set per thread with uselocale,
// never for the process, because a browser runs threads), the date format
// and date arithmetic, documentation links and the script lookup.
#include "engine/shell/interp/environ.h"

#include <locale.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/values/kivdate.h"
#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"  // ChemicalData::newline
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // legalName
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

long nofCPU() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when the count is unknown; callers then get 1, so the result can be used as a
  // divisor or a thread count.
  return n > 0 ? n : 1;
}

// ---- the program and its threads

namespace {

KivString programPath;   // as recorded at start
KivString programDir;    // its directory, once asked
bool programDirKnown = false;

}  // namespace

void recordProgramPath(const char* path) {
  programPath = KivString(path ? path : "");
  // Drops the cached directory, so the next request derives it from the new path.
  programDirKnown = false;
}

const char* absolute_path_of_excutable() {
  if (!programDirKnown) {
    programDirKnown = true;
    const char* p = programPath.c_str();
    const char* slash = std::strrchr(p, '/');
    // Only an absolute path yields a directory: "/usr/bin/x" gives "/usr/bin", and "/x" gives "/"
    // because the extra 1 keeps the root slash. A relative path gives null. The returned pointer
    // belongs to programDir and lasts until that is assigned again.
    programDir = p[0] == '/' && slash ? KivString(p, int(slash - p) + (slash == p ? 1 : 0))
                                      : KivString();
  }
  return programDir.isNull() || programDir.length() == 0 ? nullptr : programDir.c_str();
}

bool isInGUIThread() { return false; }

void kd_test() {}

void* dbtableIndex(const void*, int, int) { return nullptr; }

// ---- locale

namespace {

// A nonzero value marks that a locale is in force. Both variables are shared by the whole program
// while uselocale acts on the calling thread, so setLocaleFromPreference and restoreLocale must be
// called from the same thread.
locale_t applied = static_cast<locale_t>(0);   // the preference's locale while applied
locale_t previous = static_cast<locale_t>(0);  // the thread's locale before it

template <class T>
T* envSetting(const char* name, int type) {
  if (!sh) return nullptr;
  int t = WD_UNKNOWN;
  void* r = fnimnaValue(name, &t);
  // The cast is valid only because the found type equals the one asked for; a caller must name the
  // WD_ type that belongs to T.
  return t == type ? static_cast<T*>(r) : nullptr;
}

void storeLocaleName(const char* name) {
  S_VAST* s = envSetting<S_VAST>("TOOLS.internationalLocale", WD_STRING);
  if (!s) return;
  // The copy is made before the old text is freed, so a failed allocation leaves the setting as it
  // was. sh->emptyText is shared and must never be freed.
  char* copy = msncpy(name, -1);
  if (!copy) return;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = copy;
}

}  // namespace

KivString getLocaleFromRegistry() { return KivString("C"); }

// Tests the preferred locale name and records the result in TOOLS.internationalLocale;
// setLocaleFromPreference is what puts it in force. A name the system refuses is replaced by "C".
void updateCurrentLocale(unsigned long long flags) {
  bool quiet = flags & 0x40000;
  const S_VAPREF* choice = envSetting<S_VAPREF>("TOOLS.internationalSettings", WD_PREFERENCE);
  int mode = choice ? choice->current : 0;
  const S_VAST* current = envSetting<S_VAST>("TOOLS.internationalLocale", WD_STRING);
  // Without the preference the mode is 0. Modes 0 and 1 both end at "C", 2 retries the stored
  // name, and any other value gives the empty name, which newlocale resolves from the environment.
  KivString name = mode == 0   ? KivString("C")
                   : mode == 1 ? getLocaleFromRegistry()
                   : mode == 2 ? KivString(current && current->vu ? current->vu : "C")
                               : KivString("");
  // Only tried: the numeric locale of the process never changes.
  locale_t tried = newlocale(LC_NUMERIC_MASK, name.c_str(), static_cast<locale_t>(0));
  if (tried) {
    // setlocale with a null second argument only asks for the process's locale name and changes
    // nothing.
    const char* canonical = name.isEmpty() ? setlocale(LC_NUMERIC, nullptr) : name.c_str();
    KivString accepted(canonical ? canonical : "C");
    freelocale(tried);
    storeLocaleName(accepted.c_str());
    if (!quiet && settingOn("l_info")) wrou(" Info> current locale is set to '%s'\n", accepted.c_str());
  } else {
    storeLocaleName("C");
    if (!quiet) wrer("cannot set current locale to '%s'\n", name.c_str());
  }
}

// Returns 1 when a locale was put in force, which restoreLocale must later undo. It returns 0 when
// the name is "C" with nothing applied, or when the name is unknown.
int setLocaleFromPreference() {
  const S_VAST* s = envSetting<S_VAST>("TOOLS.internationalLocale", WD_STRING);
  const char* name = s && s->vu && *s->vu ? s->vu : "C";
  if (applied == static_cast<locale_t>(0) && std::strcmp(name, "C") == 0) return 0;
  // An earlier locale is taken off first; otherwise previous would record our own locale, and the
  // thread's real one would be lost.
  if (applied != static_cast<locale_t>(0)) restoreLocale();
  locale_t loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return 0;
  applied = loc;
  previous = uselocale(loc);
  // Must follow uselocale, because localeconv describes the locale now current in this thread.
  currentLconv = localeconv();
  return 1;
}

int restoreLocale() {
  if (applied == static_cast<locale_t>(0)) return 0;
  // The thread leaves the locale before it is freed; freeing one still in use is undefined.
  uselocale(previous);
  freelocale(applied);
  applied = previous = static_cast<locale_t>(0);
  currentLconv = nullptr;
  return 1;
}

// ---- dates

const char* getDateFormat() {
  const S_VAST* s = envSetting<S_VAST>("TOOLS.dateFormat", WD_STRING);
  // An empty format counts as unset and falls back to the base format.
  return s && s->vu && *s->vu ? s->vu : baseDateFormat();
}

void setNewlineStyleFromPref() {
  const S_VAPREF* p = envSetting<S_VAPREF>("TOOLS.sdfNewlineType", WD_PREFERENCE);
  if (!p) return;
  // Any value other than 0, 1 and 2 leaves the newline style as it is, as does a missing
  // preference.
  if (p->current == 1) ChemicalData::newline = "\r\n";
  else if (p->current == 0 || p->current == 2) ChemicalData::newline = "\n";
}

int date_compare(const KivDate& a, const KivDate& b) {
  time_t x = a.to_time_t(), y = b.to_time_t();
  // Compared rather than subtracted, so a large difference cannot overflow the int result.
  return x > y ? 1 : (x < y ? -1 : 0);
}

long date_to_int(const KivDate& date) { return static_cast<long>(date.to_time_t()); }

void date_add(KivDate& date, double days) {
  // Only NaN differs from itself; it leaves the date untouched.
  if (!(days == days)) return;
  if (days == std::floor(days)) {
    // Whole days are added as days, and a count beyond the int range, infinity included, changes
    // nothing.
    if (days >= -INT_MAX && days <= INT_MAX) date.add(static_cast<int>(days), KivDate::Day);
    return;
  }
  // A fraction is added in seconds, rounded up: 1.5 days is 129600 seconds, and 0.00001 day (0.864
  // s) becomes 1. The int limit allows about 24855 days this way; beyond it the date stays
  // unchanged.
  double seconds = std::ceil(days * 86400.0);
  if (seconds >= -INT_MAX && seconds <= INT_MAX) date.add(static_cast<int>(seconds), KivDate::Second);
}

double date_diff(const KivDate& a, const KivDate& b) {
  // Negative when a is the earlier date; 36 hours apart gives 1.5.
  return static_cast<double>(a.to_time_t() - b.to_time_t()) / 86400.0;
}

// ---- documentation links

KivString escapeVekHref(const char* text) {
  KivString dressed = KivString::dress(text ? text : "", false);
  KivString out("");
  for (int i = 0; i < dressed.length(); i++) {
    // A slash separates the parts of a documentation link, so one inside the text is written as
    // "\|" to survive the split in getCommandsForVekdocLink.
    if (dressed[i] == '/')
      out += "\\|";
    else
      out.append(dressed[i]);
  }
  return out;
}

KivString unescapeVekHref(const char* text) {
  KivString plain("");
  for (const char* p = text ? text : ""; *p; p++) {
    // Undoes the slash replacement before unescaped() runs, the reverse order of escapeVekHref.
    // Looking at p[1] stays in bounds, since at the last character it is the NUL.
    if (p[0] == '\\' && p[1] == '|') {
      plain.append('/');
      p++;
    } else {
      plain.append(*p);
    }
  }
  return plain.unescaped();
}

namespace {

bool legal(const KivString& part) {
  const char* l = legalName(part.c_str());
  // A name is legal when legalName hands it back unchanged.
  return l && std::strcmp(l, part.c_str()) == 0;
}

bool isInteger(const KivString& t) {
  const char* p = t.c_str();
  if (*p == '-' || *p == '+') p++;
  // A lone sign or an empty text is no integer.
  if (!*p) return false;
  for (; *p; p++)
    if (*p < '0' || *p > '9') return false;
  return true;
}

}  // namespace

// Turns "#vek/slide/show/3" into "display slide=show index=3 smooth". A link without the prefix,
// without a second slash or of another kind is returned as it came; a known kind with missing or
// illegal parts gives a null string.
KivString getCommandsForVekdocLink(const char* link) {
  static const char kPrefix[] = "#vek/";
  if (!link || std::strncmp(link, kPrefix, 5) != 0) return KivString(link);
  const char* after = link + 5;
  const char* slash = std::strchr(after, '/');
  if (!slash) return KivString(link);
  // The kind keeps its closing slash, which is why the comparisons below read "slide/" and not
  // "slide".
  KivString kind(after, static_cast<int>(slash - after + 1));
  KivStringVector parts;
  for (const char* p = slash + 1; *p;) {
    const char* e = std::strchr(p, '/');
    int n = e ? static_cast<int>(e - p) : static_cast<int>(std::strlen(p));
    // Empty parts are dropped, so "a//b" gives a and b.
    if (n > 0) parts.append(KivString(p, n));
    p += n;
    if (*p) p++;
  }
  // Links come from documentation pages: a part that is no plain name
  // could carry commands of its own, so nothing is made of it.
  if (kind == "slide/") {
    if (parts.size() < 2 || !legal(parts[0])) return KivString();
    // Unescaped only after the split, so a slash restored here cannot create another part. An
    // integer goes into the command bare, while a name must be legal and is dressed first.
    KivString index = unescapeVekHref(parts[1].c_str());
    if (!isInteger(index)) {
      if (!legal(index)) return KivString();
      index = KivString::dress(index.c_str(), true);
    }
    return KivString("display slide=") + parts[0] + " index=" + index + " smooth";
  }
  if (kind == "viewpoint/") {
    if (parts.size() < 1 || !legal(parts[0])) return KivString();
    return KivString("set view ") + parts[0];
  }
  if (kind == "script/") {
    if (parts.size() < 1 || !legal(parts[0])) return KivString();
    // The result is the script's own text, not a command that calls it by name; an unknown name
    // gives a null string.
    const S_VAST* s = script_find_by_name(parts[0].c_str());
    return s && s->vu ? KivString(s->vu) : KivString();
  }
  return KivString(link);
}

S_VAST* script_find_by_name(const char* name) {
  if (!sh || !name) return nullptr;
  int index = 0;
  if (fnimna(name, &index) != WD_STRING) return nullptr;
  int type = WD_UNKNOWN;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue(name, &type));
  // The VA_COMMAND_TEXT flag tells a script from an ordinary string variable, which has the same
  // type; the latter gives null.
  return type == WD_STRING && s && (s->flags & VA_COMMAND_TEXT) ? s : nullptr;
}
