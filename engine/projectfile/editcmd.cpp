// The edit command and the image viewer. Both start an outside program:
// page input starts neither, the file name reaches /bin/sh quoted as one
// word, and the editor's file is created exclusively, readable by its
// owner only, so that no other user's file or link is written through.
#include "engine/projectfile/editcmd.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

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
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vardelete.h"  // dtAlignment, dtSequence
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/childproc.h"  // vkSystem
#include "engine/util/filehelp.h"   // openNew
#include "tables/shell/pitem.h"        // PT_IMAGE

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

// An alignment is read back whole: its members and itself go before the
// file is read, so that the reader makes them anew from the edited text.
void dropAlignment(S_VAAL* a) {
  std::vector<int> members;
  for (int i = 0; a->se && i < a->nseq; i++)
    if (a->se[i]) members.push_back(static_cast<int>(a->se[i] - sh->vase));
  dtAlignment(static_cast<int>(a - sh->vaal));
  for (int m : members) dtSequence(m);
}

// Whether the file holds a section of the all-file form (a line "#>" and a
// letter).
bool holdsSection(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char line[4096];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, f))
    found = line[0] == '#' && line[1] == '>' && std::isalpha(static_cast<unsigned char>(line[2]));
  std::fclose(f);
  return found;
}

// Writes the variable to path, runs the editor and reads the file back:
// the reader's result, 0 after a failed write, -1 when the file is left for
// the user (the editor could not be run, or its text is not read back).
int editThrough(const S_CMWD* target, const std::string& path) {
  const int type = target->type | 1;
  if (!wr(WR_OPEN, path.c_str(), "")) return 0;
  const int written = shAll(target->value, type, 0);
  if (!wr(written ? WR_CLOSE : WR_CLOSE_FAILED, ic2name(type), "1") || !written) return 0;
  const std::string command = programOnFile(settingText("s_editor"), path.c_str());
  if (vkSystem(command.c_str()) == -1) return -1;
  // A profile or a map is shown as a listing, which the reader cannot take
  // back: the edited file is kept rather than read as nothing.
  if (!holdsSection(path)) {
    std::string kind = ic2name(type);
    while (!kind.empty() && kind.back() == ' ') kind.pop_back();
    wrer("the text of a %s is not read back: the edited file %s is kept", kind.c_str(), path.c_str());
    return -1;
  }
  // Only once the editor has run: one that cannot be run loses nothing.
  if (type == WD_ALIGNMENT) dropAlignment(static_cast<S_VAAL*>(target->value));
  if (!pucmst(path.c_str())) return 0;
  const int read = rdAll(path.c_str(), type == WD_TABLE ? RDALL_TABLE : 0);
  while (gecmar(-1)) {
  }
  return read;
}

// edit image: the album and the index of one of its images are checked;
// nothing more is done with them here.
int albumImage() {
  const S_VAPTAY* album = gecmptay(PT_IMAGE);
  if (!album || album->size <= 0) return wrer(" image album not found.");
  const int k = gecmii(0) - 1;
  if (k < 0 || k >= album->size) return wrer(" index is wrong or is not specified.");
  return 1;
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
  if (gecmop(cm_image)) return albumImage();
  // No desktop interface edits a variable here: the word is passed over.
  gecmop(cm_gui);
  S_CMWD* target = gecmar(-1);
  if (!target) return wrer("[2797] edit what?");
  if (target->type == WD_UNKNOWN || target->type < WD_INTCONST || target->type > WD_UNKNOWN)
    return wrer("[2798] %s is not a shell variable",
                target->type == WD_UNKNOWN && target->value ? static_cast<const char*>(target->value) : "?");
  // A variable's word points to its record; a value computed by the
  // command lies in the scratch.
  if (!target->value || isbfcm(target->value))
    return wrer("[2799] cannot edit a constant (Hint: assign this expression to a variable)");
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
