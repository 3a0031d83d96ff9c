// Services of the shell's environment: the numeric locale of table input
// and output (applied to this thread only), date arithmetic and the date
// format, the number of processors, the documentation links that become
// commands, and the lookup of scripts by name.
#ifndef VKB_ENGINE_SHELL_INTERP_ENVIRON_H
#define VKB_ENGINE_SHELL_INTERP_ENVIRON_H

#include "base/values/kivstring.h"

class KivDate;
struct S_VAST;

// Processors online; 1 when the system cannot tell.
long nofCPU();

// ---- the program and its threads
// Records the program's path as it was started (the console's argv[0]);
// the plug-in records none.
void recordProgramPath(const char* path);
// The directory part of the recorded path (computed once and kept), or
// null when none was recorded or it is not absolute.
const char* absolute_path_of_excutable();
// The engine has no GUI thread: false.
bool isInGUIThread();
void kd_test();  // does nothing
// No database-bound table has an element index in this system: null.
void* dbtableIndex(const void* table, int row, int column);

// ---- locale
// Checks the locale that TOOLS.internationalSettings chooses (0 "C", 1 the
// system's, 2 TOOLS.internationalLocale, else the environment's) and stores
// its canonical name in TOOLS.internationalLocale ("C" when refused, with
// "cannot set current locale to '%s'\n"); flags bit 0x40000 keeps quiet.
// The numeric locale stays "C".
void updateCurrentLocale(unsigned long long flags);
// Applies TOOLS.internationalLocale as the numeric locale of this thread
// (never of the process: a browser runs threads) and points currentLconv
// at its conventions. 1, or 0 without change for "C".
int setLocaleFromPreference();
// Back to the "C" numeric locale; currentLconv cleared. 1 when a locale
// was applied, else 0.
int restoreLocale();
KivString getLocaleFromRegistry();  // "C"

// ---- line ends of chemical text
// TOOLS.sdfNewlineType 1 ("window") makes the chemical writers end lines
// with "\r\n", 0 and 2 with "\n"; other values leave the line end.
void setNewlineStyleFromPref();

// ---- dates
// Whole days move the day field; other amounts add days x 86400 seconds,
// rounded up; the date is then normalised as local time.
void date_add(KivDate& date, double days);
long date_to_int(const KivDate& date);                   // mktime seconds
double date_diff(const KivDate& a, const KivDate& b);    // days a - b
int date_compare(const KivDate& a, const KivDate& b);    // 1, -1 or 0

// ---- documentation links
KivString escapeVekHref(const char* text);    // C escapes, then "/" as "\|"
KivString unescapeVekHref(const char* text);
// "#vek/slide/<name>/<index>", "#vek/viewpoint/<view>" and
// "#vek/script/<name>" become commands; other links come back unchanged.
// A part that is no legal name gives the null string.
KivString getCommandsForVekdocLink(const char* link);
// The string variable of that name when it is marked as a script (flags
// 0x1000); null otherwise.
S_VAST* script_find_by_name(const char* name);

#endif
