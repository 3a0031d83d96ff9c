// make directory, delete directory, delete stack of an object parray and
// set sstructure. Page input reaches the file system only below the
// viewer's private directory, each new step judged after resolving its
// existing parent.
#include "engine/shell/interp/dircmds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "engine/objects/model/vekmolob.h"
#include "engine/sequence/align/sequence.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/objects/commands/seqsstruct.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "tables/shell/pitem.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"

namespace dircmds {

const char kSStructureSyntax[] =
    "Syntax:\n set sstructure <seq> <s_sstructure> [<i_from> <i_to>]\n set sstructure <seqArray> <S_sstructures>\n";

// The parts of a path between slashes and backslashes, empty ones dropped.
std::vector<std::string> pathParts(const char* path) {
  // The terminating NUL is handled like a separator, so the last part is stored before the loop
  // ends: "/a//b\c" gives a, b, c. A path of separators alone gives no parts.
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = path;; p++) {
    if (*p == '/' || *p == '\\' || !*p) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (!*p) break;
    } else {
      part += *p;
    }
  }
  return parts;
}

// Pairs the two arrays by index and needs equal sizes. It stops at the first string that
// setSStructureString refuses; sequences before that index have already taken theirs.
int setSequenceArray() {
  S_VAPTAY* p = gecmptay(PT_SEQUENCE);
  S_VASTAY* texts = p ? gecmstay() : nullptr;
  if (!p || !texts) return wrer("wrong arguments. %s", kSStructureSyntax);
  // An array without storage counts as size 0, so pt is never indexed when it is null.
  int n = p->pt ? p->size : 0, m = texts->pt ? texts->size : 0;
  if (n != m) return wrer("sequence and sstructure array sizes do not match (%d vs %d).", n, m);
  for (int i = 0; i < n; i++) {
    Sequence* s = static_cast<Sequence*>(p->pt[i]);
    // A null sequence is skipped but still uses up its index, which keeps the later strings lined
    // up. A null string is passed on as an empty one.
    if (!s) continue;
    if (!s->setSStructureString(KivString(texts->pt[i] ? texts->pt[i] : "")))
      return wrer("trying to assign incorrect sstructure string to %s[%d].", p->name, i + 1);
  }
  return 1;
}

}  // namespace dircmds

int vkMkDir() {
  const char* path = gecmst(nullptr);
  if (!path || !*path) return wrer("[3640] wrong arguments in 'make directory'");
  std::string built;
  bool absolute = KivDir::isAbsolutePath(KivString(path));
  // built grows by one part per turn, so each parent exists before its child is tried: "/a/b" is
  // handled as "/a", then "/a/b", and the relative "a/b" as "a", then "a/b".
  for (const std::string& part : dircmds::pathParts(path)) {
    if (!built.empty() || absolute) built += '/';
    built += part;
    struct stat st;
    // stat follows links, so a link to a directory counts as an existing directory and the walk
    // goes on through it.
    if (stat(built.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return wrer("'%s' exists and it is not a directory", built.c_str());
      continue;
    }
    // Judged now that its parent exists, so that links are resolved.
    if (!pageMayWrite(built.c_str())) return 0;
    if (mkdir(built.c_str(), 0777) != 0) return wrer("[3641] cannot create directory '%s'", built.c_str());
  }
  // Reached with nothing built when the path holds only separators, such as "/".
  if (built.empty()) return wrer("[3640] wrong arguments in 'make directory'");
  // Parts that already existed skipped the check in the loop, so the whole path is judged here
  // once more before success is reported.
  if (!pageMayWrite(built.c_str())) return 0;
  if (settingOn("l_info")) wrou(" Info> '%s' is created\n", built.c_str());
  return 1;
}

int vkDtDir() {
  const char* path = gecmst(nullptr);
  if (!path) return wrer("[3643] wrong arguments in 'delete directory'");
  if (!pageMayWrite(path)) return 0;
  // rmdir refuses a directory that still has entries, so nothing below the path is removed.
  if (rmdir(path) != 0) return wrer("[3644] cannot delete directory '%s'", path);
  if (settingOn("l_info")) wrou(" Info> '%s' is deleted\n", path);
  return 1;
}

int vkDeleteObjectStack(S_VAPTAY* p) {
  if (!p) return 0;
  // The cast in the loop relies on this test: only PT_OBJECT items may be read as VekMolob.
  if (p->itemKind != PT_OBJECT) return wrer(" wrong parray type.");
  for (int i = 0; p->pt && i < p->size; i++) {
    const VekMolob* m = static_cast<const VekMolob*>(p->pt[i]);
    if (m && m->object()) VekMolob::freeConfStack(m->object());
  }
  return 1;
}

int vkSetSStructure() {
  S_CMWD* w = gecmar(WD_SEQCONST);
  if (!w) w = gecmar(WD_SEQUENCE);
  if (w) {
    // Declarators are evaluated left to right, so first gets the result of the earlier gecmii
    // call. The call below passes second ahead of first; keep both orders together.
    int first = gecmii(0), second = gecmii(0);
    const char* text = gecmst(nullptr);
    return vkSetSeqSstructure(static_cast<S_VASE*>(w->value), text, second, first);
  }
  return dircmds::setSequenceArray();
}
