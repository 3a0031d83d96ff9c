// The edit command and the image viewer. Both start an outside program:
// page input starts neither, the file name reaches /bin/sh quoted as one
// word, and the editor's file is created exclusively, readable by its
// owner only, so that no other user's file or link is written through.
#include "engine/projectfile/editcmd.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/io/write/epsshared.h"  // shellQuoted
#include "engine/io/write/showtext.h"   // shAll
#include "engine/projectfile/outfile.h"
#include "engine/io/read/rdall.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // ic2name
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"  // isbfcm
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/childproc.h"  // vkSystem
#include "engine/util/filehelp.h"   // openNew

namespace editcmd {

const int kNameNumbers = 100000;

// l_confirm and l_info are off while the command works.
struct QuietLogicals {
  int confirm = settingOn("l_confirm"), info = settingOn("l_info");
  QuietLogicals() {
    setSettingLogical("l_confirm", 0);
    setSettingLogical("l_info", 0);
  }
  ~QuietLogicals() {
    setSettingLogical("l_info", info);
    setSettingLogical("l_confirm", confirm);
  }
};

// The kinds the all-file reader reads back. Any other kind is refused
// before its file is written: the editor's text could not replace it.
bool readsBack(int type) {
  switch (type | 1) {
    case WD_INTEGER: case WD_REAL: case WD_STRING: case WD_LOGICAL: case WD_IARRAY:
    case WD_RARRAY: case WD_SARRAY: case WD_MATRIX: case WD_TABLE: case WD_PREFERENCE:
      return true;
    default:
      return false;
  }
}

// Writes the variable to path, runs the editor and reads the file back.
int editThrough(const S_CMWD* target, const std::string& path) {
  const int type = target->type | 1;
  if (!wr(WR_OPEN, path.c_str(), "")) return 0;
  int written = shAll(target->value, type, 0);
  if (!wr(written ? WR_CLOSE : WR_CLOSE_FAILED, ic2name(type), "1") || !written) return 0;
  const std::string command = programOnFile(settingText("s_editor"), path.c_str());
  if (vkSystem(command.c_str()) == -1) return -1;
  return rdAll(path.c_str(), type == WD_TABLE ? RDALL_TABLE : 0);
}

}  // namespace editcmd

using namespace editcmd;

std::string programOnFile(const char* program, const char* path) {
  return std::string(program ? program : "") + " " + shellQuoted(path ? path : "");
}

std::string newEditFile(const char* dir, int number) {
  std::string folder = dir ? dir : "";
  if (!folder.empty() && folder.back() != '/') folder += '/';
  for (int tries = 0; tries < kNameNumbers; tries++) {
    char name[32];
    std::snprintf(name, sizeof name, "Vek%d.tmp", (number + tries) % kNameNumbers);
    std::string path = folder + name;
    int fd = openNew(path.c_str());
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return "";
}

int vkEdit() {
  const char* editor = settingText("s_editor");
  if (!pageMayRun(PAGE_RUN_PROGRAM, editor)) return 0;
  S_CMWD* target = gecmar(-1);
  if (!target) return wrer("[2797] edit what?");
  if (target->type == WD_UNKNOWN || target->type < WD_INTCONST || target->type > WD_UNKNOWN)
    return wrer("[2798] %s is not a shell variable",
                target->type == WD_UNKNOWN && target->value ? static_cast<const char*>(target->value) : "?");
  // A variable's word points to its record; a value computed by the
  // command lies in the scratch.
  if (!target->value || isbfcm(target->value))
    return wrer("[2799] cannot edit a constant (Hint: assign this expression to a variable)");
  if (!readsBack(target->type)) return notSupported();
  QuietLogicals quiet;
  if (gecmar(-1)) {
    if (settingOn("l_warn")) wrwarn(" Warning> [331] only one VEK-shell object may be edited at a time\n");
    while (gecmar(-1)) {
    }
  }
  const std::string path =
      newEditFile(settingText("s_tempDir"), static_cast<int>(std::time(nullptr) % kNameNumbers));
  if (path.empty()) return wrer("[3180] could not open file %sVek*.tmp", settingText("s_tempDir"));
  int result = editThrough(target, path);
  // An editor that could not be run leaves its file for the user.
  if (result == -1) return 0;
  if (unlink(path.c_str()) != 0)
    wrer("[2800] deleting temporary file %s : %s", path.c_str(), std::strerror(errno));
  return result;
}

int imgView(const char* path) {
  const char* viewer = settingText("s_imageViewer");
  const std::string command = programOnFile(viewer, path);
  if (!pageMayRun(PAGE_RUN_PROGRAM, viewer)) return 0;
  int status = vkSystem(command.c_str());
  if (status < 0) return wrer("[2790] couldn't execute system call \"%s\"", command.c_str());
  return status;
}
