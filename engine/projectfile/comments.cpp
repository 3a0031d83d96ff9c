// Project comments: adding notes, the comment record of a container, the
// "filecomment" array of the shell, and the commands that comment a file and
// list its comments.
#include "engine/projectfile/comments.h"

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/io/ubinstream.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/projread.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

// Keeps dated notes per user, both in the record of kind 49 of a project file and in the shell
// array "filecomment". A block is read from the record, changed by addComment and written back.
// writeBinaryComment stores the record but changes the directory only in memory, so binclose with
// write-back has to follow. A file without the record is no error: the block stays as it was. The
// item table at the end lets shell arrays create, copy and release blocks.
KivString currentDate() {
  std::time_t now = std::time(nullptr);
  char text[64];
  if (!ctime_r(&now, text)) text[0] = 0;
  return KivString(text);
}

KivString S_BIN_USER_COMM::toString() const {
  KivString s = KivString("Comments from ") + user + "\n";
  for (const S_BIN_NOTE& n : notes) s = s + n.heading + "\n" + n.text + "\n";
  return s;
}

// Clearing isNull matters even for an empty text, because readBinaryCommentIntoShell drops a block
// that is still null.
void addComment(VekBinComment* block, const KivString& user, const KivString& text, bool append) {
  block->isNull = false;
  for (S_BIN_USER_COMM& u : block->users) {
    if (u.user.compare(user) != 0) continue;
    // With notes A and B, adding C with append off gives A and C. A user without notes has nothing
    // to replace, so the note is added.
    if (!append && !u.notes.empty()) u.notes.back() = S_BIN_NOTE{currentDate(), text};
    else u.addNote(text);
    return;
  }
  S_BIN_USER_COMM u;
  u.user = user;
  u.addNote(text);
  block->users.push_back(u);
}

int readBinaryComment(S_VKBNFILE* f, VekBinComment* block) {
  S_VKDIRENTRY* e = findDirByType(f, 49);
  if (!e) return 1;
  std::string bytes;
  // An offset or size that leaves the record area fails here, before anything is parsed.
  if (!rdRecordBytes(f, e->offset, e->size, &bytes)) return 0;
  IBinStream is(bytes.data(), static_cast<int64_t>(bytes.size()));
  return block->readBinary(&is) ? 1 : 0;
}

int writeBinaryComment(S_VKBNFILE* f, const VekBinComment& block) {
  // The block is packed in memory first, so a failure to pack leaves the file untouched.
  OBinStream os;
  if (!block.writeBinary(&os)) return 0;
  // With the directory at 400, a record at 100 of size 50 ends at 150 and is moved to 400, its old
  // bytes staying behind unreferenced. One at 350 of size 50 ends at 400 and is rewritten in
  // place.
  S_VKDIRENTRY* e = findDirByType(f, 49);
  // A comment record that is not the last one would overwrite the records
  // after it when it grows: it is written anew at the directory offset.
  if (e && static_cast<long long>(e->offset) + e->size != f->dirOffset) e->offset = f->dirOffset;
  if (!e) {
    if (!addDirEntry(49, "comment", f, f->dirOffset, 0, 0)) return 0;
    // addDirEntry may move the list, so the pointer is taken only after the call; the new entry is
    // the last one.
    e = &f->dir_list[f->nEntries - 1];
  }
  if (lseekbin(f, e->offset, 0) != e->offset) return 0;
  if (!wrbin(f, os.c_str(), os.length())) return 0;
  e->size = os.length();
  // The directory has to follow the record just written over its old place: a record of 70 bytes
  // at 400 puts it at 470.
  f->dirOffset = e->offset + e->size;
  return 1;
}

int writeBinaryCommentFromShell(S_VKBNFILE* f, const S_VAPTAY* filecomment) {
  if (!filecomment || filecomment->itemKind != PT_COMMENT || filecomment->size < 1 || !filecomment->pt ||
      !filecomment->pt[0])
    return 1;
  return writeBinaryComment(f, *static_cast<const VekBinComment*>(filecomment->pt[0]));
}

int readBinaryCommentIntoShell(S_VKBNFILE* f) {
  VekBinComment* block = new VekBinComment();
  // A damaged record is treated like a missing one: no array is made and the result is still 1.
  if (!readBinaryComment(f, block) || block->isNull) {
    delete block;
    return 1;
  }
  if (makeShellParray1(block, PT_COMMENT, KivString("filecomment"), 0) == static_cast<unsigned>(-1)) {
    // The block stays this function's to free until the array has been made.
    delete block;
    return 0;
  }
  return 1;
}

int vkWriteBinaryComment(const char* text) {
  bool append = gecmop(cm_append) != 0;
  std::string name = projectFileArgument();
  S_VKBNFILE f;
  VekBinComment block;
  const char* user = "";
  int type = 0;
  if (S_VAST* s = static_cast<S_VAST*>(fnimnaValue("USER.fullName", &type)); s && type == WD_STRING && s->vu)
    user = s->vu;
  // The comment is written into the named file itself.
  if (!pageMayWrite(name.c_str())) return 0;
  if (!binopen(name.c_str(), O_RDWR, &f)) return wrer("Error in write binary comment");
  // The chain stops at the first failure, so a damaged record is not replaced, and binclose is
  // then told to skip the write-back.
  bool ok = readBinaryComment(&f, &block) && (addComment(&block, user, text ? text : "", append), true) &&
            writeBinaryComment(&f, block);
  binclose(&f, ok ? 1 : 0);
  if (!ok) return wrer("Error in write binary comment");
  if (settingOn("l_info")) wrou(" Info> comment %s to %s\n", append ? "appended" : "written", name.c_str());
  return 1;
}

int vkListBinaryComment() {
  std::string name = projectFileArgument();
  if (!pageMayRead(name.c_str())) return 0;
  S_VKBNFILE f;
  // Flags 0 open for reading only, so a file too short for a header is refused instead of being
  // given one.
  if (!binopen(name.c_str(), 0, &f)) return wrer("Error in show binary comment");
  VekBinComment block;
  int ok = readBinaryComment(&f, &block);
  binclose(&f, 0);
  if (!ok) return wrer("Error in show binary comment");
  for (const S_BIN_USER_COMM& u : block.users) wrou("%s\n", u.toString().c_str());
  return 1;
}

// ---- parray items of kind 17: the block is carried, never written inside a
// parray record (the comment record holds it).

namespace comments {

void* copyItem(const void* item) { return new VekBinComment(*static_cast<const VekBinComment*>(item)); }
void releaseItem(void* item) { delete static_cast<VekBinComment*>(item); }

// The initialisers are positional and must keep the order of the S_PITEM_OWNER members.
const S_PITEM_OWNER kItemOwner = {
    []() -> void* { return new VekBinComment(); }, copyItem, releaseItem, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr};

}  // namespace comments

bool installCommentItems() { return pitem_set_owner(PT_COMMENT, &comments::kItemOwner) == 1; }

namespace comments {
// Initialised for its side effect; kItemOwner stands earlier in this file and is therefore ready.
[[maybe_unused]] const bool installedAtLoad = installCommentItems();
}
