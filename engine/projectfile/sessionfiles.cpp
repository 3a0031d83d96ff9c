// The session's files outside the project: the history script the crash
// exit leaves beside its log, the view-restoring script, the user's
// configuration file and the empty user start-up script.
#include "engine/projectfile/sessionfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/forcefield/energy/colortable.h"  // kr
#include "engine/maps/configfolders.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/filenames.h"
#include "engine/shell/interp/flow.h"
#include "engine/shell/interp/gfstate.h"  // the background colour
#include "engine/shell/interp/interp_pending.h"  // getView
#include "engine/shell/interp/interrupt.h"       // VEKversion
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "engine/util/strhelp.h"  // getvekhome
#include "engine/util/vkalloc.h"

const char kConfigFolderName[] = "vek";

namespace sessionfiles {

const int kViewValues = 37;
const int kMatrixValues = 32;

// One view value: the matrices' exact 0 and 1 as "0." and "1.", else
// "%f"; the window values as whole numbers with a point.
std::string viewValue(int k, double v) {
  char text[400];
  if (k < kMatrixValues && (v == 0 || v == 1)) std::snprintf(text, sizeof text, "%d.", v == 1 ? 1 : 0);
  else if (k < kMatrixValues) std::snprintf(text, sizeof text, "%f", v);
  else std::snprintf(text, sizeof text, "%.0f.", v);
  return text;
}

// The history line after which the script starts: the last line of the
// start-up script, else none (all lines).
const S_HISTORY* afterStartup() {
  for (const S_HISTORY* h = sh->historyFirst; h; h = h->next)
    if (h->text && std::strstr(h->text, "...VEK startup")) return h;
  return nullptr;
}

// ",name=value" for every open for-loop, innermost last.
std::string loopValues() {
  std::string s;
  for (int k = 1; k <= sh->levelDepth && k < VK_FLOW_LEVELS; k++) {
    const S_FLOWLEVEL& level = sh->levels[k];
    if (level.kind != FLOW_FOR || level.iterator < 0 || level.iterator >= sh->nIntegers) continue;
    const S_VAII& v = sh->vaii[level.iterator];
    s += "," + std::string(v.name) + "=" + std::to_string(static_cast<int>(v.value));
  }
  return s;
}

// The first word of the line is "call" (a call would run again).
bool startsWithCall(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  return std::strncmp(text, "call", 4) == 0 &&
         (text[4] == 0 || text[4] == ' ' || text[4] == '\t' || text[4] == '(');
}

std::string historyLine(const S_HISTORY* h) {
  const char* text = h->text ? h->text : "";
  if (h == sh->historyCurrent) return std::string(text) + "\t# LAST EXECUTED" + loopValues() + "\n";
  if (h->failed) return std::string(text[0] == ' ' ? "" : "#") + text + "\t# error\n";
  if (startsWithCall(text)) return "#" + std::string(text) + "\n";
  return std::string(text) + "\n";
}

// The script body and its line count: lines up to the newest entry (the
// end of the list when no mark is set).
std::string historyText(int all, int* lines) {
  const S_HISTORY* from = sh->historyFirst;
  if (!all)
    if (const S_HISTORY* startup = afterStartup()) from = startup->next;
  std::string text;
  *lines = 0;
  for (const S_HISTORY* h = from; h; h = h->next) {
    text += historyLine(h);
    ++*lines;
    if (h == sh->historyMark) break;
  }
  return text;
}

bool hasPathExtension(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  return std::strchr(base, '.') != nullptr;
}

bool toOut(const std::string& text) {
  int type = 0;
  S_VAST* out = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  if (!out || type != WD_STRING) return false;
  char* copy = static_cast<char*>(vkNew(text.size() + 1, "char", __FILE__, __LINE__));
  if (!copy) {
    wrer("[2] %s: out of memory", "sh->vast[72].vu");
    return false;
  }
  std::memcpy(copy, text.c_str(), text.size() + 1);
  if (out->vu && out->vu != sh->emptyText) std::free(out->vu);
  out->vu = copy;
  return true;
}

// The per-user folder under the home directory; "" without a home.
std::string configFolder() {
  const char* home = std::getenv("HOME");
  if (!home) home = getvekhome(nullptr);
  if (!home || !*home) return "";
  return std::string(home) + "/." + kConfigFolderName;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace sessionfiles

using namespace sessionfiles;

const char* restoreDisplay() {
  double view[kViewValues] = {};
  if (!sh) return "";
  if (!sh->graphicsActive || !getView(view)) return sh->emptyText ? sh->emptyText : "";
  std::string s = "#\nset view {";
  for (int k = 0; k < kViewValues; k++) s += (k ? ", " : "") + viewValue(k, view[k]);
  int bg = sh->ext ? sh->ext->backgroundIndex : 0;
  const char* colour = bg >= 0 && bg < KR_SIZE ? kr[bg].name : "";
  s += "}\ncolor background " + std::string(colour) + "\n";
  char* text = scratchCopy(s.c_str(), s.size());
  return text ? text : sh->emptyText;
}

int wrSession(const char* path, int all, int toString) {
  if (!sh) return 0;
  std::string text = "#VEK version " + std::string(VEKversion) + ", compiled on " + VEKfiledate +
                     ", path=\"" + VEKfilename + "\"\n";
  int lines = 0;
  text += historyText(all, &lines);
  if (sh->graphicsActive) text += restoreDisplay();
  if (toString) {
    if (!toOut(text)) return 0;
    if (settingOn("l_info")) wrou(" Info> %d history lines stored in s_out\n", lines);
    return 1;
  }
  std::string name = path ? path : "";
  if (!hasPathExtension(name.c_str())) name = adfiex(name.c_str(), ".vek");
  const char* mode = all ? "wb" : gewrmo();
  FILE* f = efopen(name.c_str(), mode);
  if (!f) return 0;
  // Lines may hold key= passwords: owner only, before a byte is written.
  fchmod(fileno(f), 0600);
  bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0) written = false;
  if (!written) return wrer("[3180] could not write file %s", name.c_str());
  if (settingOn("l_info")) wrou(" Info> %d history lines %s %s\n", lines, wrmowd(mode), name.c_str());
  return 1;
}

int wrConfig(const char* hint) {
  (void)hint;  // the folders lie under the home directory whatever the hint
  const char* home = mkConfigFolders();
  std::string dir = configFolder();
  std::string file = dir + "/config/vek.cfg";
  FILE* f = home && !dir.empty() && isDirectory(dir + "/config") ? std::fopen(file.c_str(), "w") : nullptr;
  bool ok = f != nullptr;
  if (f) {
    ok = std::fprintf(f,
                      "BufferSpace %d\nMnResidueTypes %d\nMnSequences %d\nMnAlignments %d\n"
                      "MnProfiles %d\nMnMaps %d\nMnArrays %d\nMnTables %d\nMnGrobs %d\nMnMacros %d\n"
                      "WinWidth %d\nWinHeight %d\nWinX %d\nWinY %d\n",
                      static_cast<int>(sh->BufferSpace), sh->MnResidueTypes, sh->MnSequences,
                      sh->MnAlignments, sh->MnProfiles, sh->MnMaps, sh->MnArrays, sh->MnTables,
                      sh->MnGrobs, sh->MnMacros, sh->WinWidth, sh->WinHeight, sh->WinX, sh->WinY) > 0;
    if (std::fclose(f) != 0) ok = false;
  }
  if (ok) return 1;
  return wrer("[3423] can not save configuration file %s/.%s/config/vek.cfg", home ? home : "",
              kConfigFolderName);
}

int mkUserStartup() {
  std::string dir = configFolder();
  if (dir.empty() || !isDirectory(dir)) return 0;
  std::string file = dir + "/user_startup.vek";
  // Exclusive creation: an existing script (or a link) is never replaced.
  int fd = openNew(file.c_str());
  if (fd < 0) return 0;
  FILE* f = fdopen(fd, "w");
  if (!f) {
    close(fd);
    return 0;
  }
  std::fputs("# user_startup.vek: place startup commands below\n\n", f);
  return std::fclose(f);
}
