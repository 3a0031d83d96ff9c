// Autosave and crash recovery. The autosave file's name, the log and the
// timer live for the process. Page input (the start-up mark) may neither
// write an autosave nor restore or delete crash files: they belong to the
// local user.
#include "engine/projectfile/autosave.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/io/kivdir.h"
#include "base/io/kivtime.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/projectfile/projread.h"
#include "engine/projectfile/projwrite.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

// Saves the session to one temporary file at intervals and reads it back, or reads a crashed
// session's file, on request. The interval check calls writeAutosave, which names the file on
// first use and then keeps to that path; the restore, crash and cleanup functions all act on the
// same name, and an empty name means there is no file to act on. The crash rename gives the file
// the prefix that checkRestoreCrashedAutosave searches for in a later session.
std::string AutosaveFileName;
std::vector<std::string> AutosaveLog;
bool autosaveTimerOn = false;
long long autosaveTimerStart = 0;

namespace autosave {

long long wallClock() {
  timeval t;
  gettimeofday(&t, nullptr);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

// The variable counts only when it is a non-empty string. It is looked up on each call, so a
// change affects files named later, not an autosave that already has its name.
std::string tempDir() {
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("s_tempDir", &type));
  if (type == WD_STRING && s && s->vu && s->vu[0]) return s->vu;
  return KivDir::temporary().c_str();
}

// A new empty file from prefix in s_tempDir (mkstemp, mode 0600).
std::string newName(const char* prefix) {
  KivString t = KivDir::tempFileName(prefix, tempDir().c_str(), false);
  return t.isNull() ? std::string() : std::string(t.c_str());
}

// The lookup returns an untyped pointer, so the type is tested before the value is used; a missing
// preference counts as off.
bool autoSaveOn() {
  int type = 0;
  const S_VAPREF* p = static_cast<const S_VAPREF*>(fnimnaValue("GUI.autoSave", &type));
  return type == WD_PREFERENCE && p && p->current == 1;
}

double intervalMinutes() {
  int type = 0;
  const S_VADB* r = static_cast<const S_VADB*>(fnimnaValue("GUI.autoSaveInterval", &type));
  return type == WD_REAL && r ? r->value : 15;
}

// A crash file may be restored only when it is this user's regular file
// that nobody else can write: anything else could carry another's content.
bool trustworthy(const std::string& path) {
  // lstat judges a symbolic link itself, which fails S_ISREG, so a link is not followed to another
  // file. A file of mode 0644 passes, one of 0664 fails on the group write bit.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

}  // namespace autosave

long long (*autosaveClock)() = autosave::wallClock;

int checkWriteAutosave() {
  if (!vkDesktopWindow || !autosave::autoSaveOn()) return 0;
  long long now = autosaveClock();
  if (!autosaveTimerOn) {
    autosaveTimerOn = true;
    autosaveTimerStart = now;
    return 0;
  }
  // Minutes become microseconds, so 15 minutes give 900000000. The test below lets exactly that
  // much time pass without a write; one microsecond more triggers it.
  long long limit = static_cast<long long>(std::ceil(autosave::intervalMinutes() * 60 * 1000000));
  if (now - autosaveTimerStart <= limit) return 0;
  int type = 0;
  S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
  unsigned char saved = type == WD_LOGICAL && info ? info->value : 0;
  // l_info is off only during the automatic write; the user's own value is put back afterwards.
  if (type == WD_LOGICAL && info) info->value = 0;
  writeAutosave();
  if (type == WD_LOGICAL && info) info->value = saved;
  // The clock is read again so that the time spent writing does not count. The timer restarts
  // whatever the write returned, so a failed write is tried again after a full interval, not
  // before the next command line.
  autosaveTimerStart = autosaveClock();
  return 1;
}

int writeAutosave() {
  if (pageInput()) return wrer(PAGE_WRITE_REFUSED, "autosave");
  // The name is made once and kept. If it is still empty on the next line, the file could not be
  // created.
  if (AutosaveFileName.empty()) AutosaveFileName = autosave::newName("vekauto");
  if (AutosaveFileName.empty()) return wrer(" in autosave to %s\n", autosave::tempDir().c_str());
  wrBinaryAuto(AutosaveFileName.c_str(), 0);
  AutosaveLog.push_back(KivTime(static_cast<int64_t>(std::time(nullptr))).printLocalStandard().c_str());
  return 1;
}

int nofWriteAutosave() {
  if (AutosaveFileName.empty()) return 0;
  return AutosaveLog.empty() ? 1 : static_cast<int>(AutosaveLog.size());
}

int printAutosaveLog() {
  if (AutosaveLog.empty()) {
    wrou("Autosaving never done in this session\n");
    return 1;
  }
  wrou("Autosaving done %d times, at:\n", static_cast<int>(AutosaveLog.size()));
  for (const std::string& t : AutosaveLog) wrou(" %s\n", t.c_str());
  return 1;
}

int restoreLastAutosave() {
  if (pageInput()) return wrer(PAGE_READ_REFUSED, "autosave");
  if (AutosaveFileName.empty()) return wrer("no autosave made in this session");
  rdBinaryAll(AutosaveFileName.c_str(), RA_NAME_GIVEN, nullptr, nullptr);
  return 1;
}

int checkRestoreCrashedAutosave() {
  std::string dir = autosave::tempDir();
  if (pageInput()) return wrer(PAGE_READ_REFUSED, dir.c_str());
  KivStringVector names;
  KivDir_rdDir(KivString(dir.c_str()), KivString("vekcrash*"), names, false, false, false);
  std::vector<std::string> sorted;
  for (int i = 0; i < names.size(); i++) sorted.push_back(names[i].c_str());
  // Sorting makes the choice independent of the directory's order. One file is restored per call,
  // so several crash files need repeated calls.
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) {
    std::string path = dir + "/" + name;
    if (!autosave::trustworthy(path)) {
      if (settingOn("l_warn"))
        wrwarn(" Warning> crash file '%s' is not a private file of this user: left as it is\n", path.c_str());
      continue;
    }
    rdBinaryAll(path.c_str(), RA_NAME_GIVEN, nullptr, nullptr);
    KivDir::deleteFile(path.c_str());
    return 1;
  }
  return wrer("no crashed sessions found");
}

int renameAutosaveOnCrash() {
  if (AutosaveFileName.empty()) return 1;
  std::string crash = autosave::newName("vekcrash");
  if (crash.empty() || !KivDir::renameFile(AutosaveFileName.c_str(), crash.c_str())) {
    // newName has already created the empty target, so it is removed when the rename fails;
    // otherwise a later restore would find an empty crash file.
    if (!crash.empty()) KivDir::deleteFile(crash.c_str());
    return 0;
  }
  // With the name cleared, cleanAfterAutosave no longer finds a file to delete, and the next
  // autosave makes a new one.
  AutosaveFileName.clear();
  return 1;
}

int cleanAfterAutosave() {
  if (!AutosaveFileName.empty()) KivDir::deleteFile(AutosaveFileName.c_str());
  return 1;
}
