// Object arrays: an object file read into a parray of objects that stay
// outside the shell's chain, such an array written back to one object
// file, and the objects or stored stacks the shell takes out of an array.
#include "engine/projectfile/objarray.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/io/ubinstream.h"
#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"
#include "engine/objects/model/objcopy.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"   // V_copycuob
#include "engine/objects/model/vekmolob.h"
#include "engine/projectfile/rdobject.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/pitem.h"

namespace {

const char* const kReadSyntax = "Syntax:\n read object parray <s_file> [name=<s_name>]\n";

// The big-endian int32 at p.
int be4(const char* p) {
  const unsigned char* q = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int>((static_cast<unsigned int>(q[0]) << 24) | (static_cast<unsigned int>(q[1]) << 16) |
                          (static_cast<unsigned int>(q[2]) << 8) | q[3]);
}

// How far the record at p (left bytes from its magic on) reaches, given
// that its reading consumed `consumed` bytes. A current record (magic
// 77899, version 50 on) states its length: one of a newer version may hold
// a tail its reader did not decode, and the next record starts after that
// tail. Records of the older forms state none and end where their reading
// did. 0 when the stated length runs past the bytes left.
long recordStep(const char* p, long left, int consumed) {
  if (left < 9 || be4(p) != VEK_OBJECT_MAGIC || static_cast<unsigned char>(p[4]) < 50) return consumed;
  long length = be4(p + 5);
  if (length <= consumed) return consumed;
  return length <= left ? length : 0;
}

// The objects of the records in the input buffer, in file order, each in a
// handle of its own. Reading stops at the empty-object record, at a record
// that cannot be read (its reader reported why) and at the end.
std::vector<VekMolob*> readRecords() {
  std::vector<VekMolob*> handles;
  const char* p = sh->gbfibf;
  long left = p ? static_cast<long>(sh->gbfiln) : 0;
  while (left > 8) {
    int consumed = 0;
    int n = left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left);
    S_OB* ob = object_from_bin(n, p, &consumed, nullptr, static_cast<long>(KF_local), nullptr);
    if (!ob) break;
    VekMolob* h = new VekMolob();
    ob->refCount = 1;
    h->ob = ob;
    handles.push_back(h);
    long step = recordStep(p, left, consumed);
    if (step <= 0 || step > left) break;
    p += step;
    left -= step;
  }
  return handles;
}

void release(std::vector<VekMolob*>& handles) {
  for (VekMolob* h : handles) delete h;
  handles.clear();
}

// Whether name may become an object array: free, a number, or an object
// array already. Anything else is refused with the message.
bool mayBecomeArray(const char* name) {
  int index = -1;
  int type = fnimna(name, &index);
  if (type == WD_PARRAY && sh->vaptay[index].itemKind == PT_OBJECT) return true;
  if (type == WD_UNKNOWN || type == WD_INTCONST || type == WD_REALCONST) return true;
  wrer(" cannot overwrite object '%s' of different type", name);
  return false;
}

// Deletes the object array name when there is one. False when its
// deletion was refused (a system variable keeps its items).
bool dropOldArray(const char* name) {
  int index = -1;
  if (fnimna(name, &index) != WD_PARRAY) return true;
  dtParray(index);
  return fnimna(name, &index) != WD_PARRAY;
}

// The names "name=" gives: a string array (one per item, by position) or
// one string.
std::vector<std::string> givenNames() {
  std::vector<std::string> names;
  S_CMWD* many = geopar(cm_name, WD_SARRAYCONST);
  if (!many) many = geopar(cm_name, WD_SARRAY);
  if (many) {
    const S_VASTAY* list = static_cast<const S_VASTAY*>(many->value);
    for (int i = 0; list && list->pt && i < list->size; i++) names.push_back(list->pt[i] ? list->pt[i] : "");
  } else if (const char* one = geopst(cm_name)) {
    names.push_back(one);
  }
  return names;
}

// The object copied into the shell under name (unique unless it may
// replace a namesake); the copy becomes current.
void copyIntoShell(S_OB* ob, const std::string& given, bool replace) {
  std::string name = given.empty() ? ob->name : given;
  if (!replace) name = makeVekName(name.c_str(), -1, MKNAME_OBJECT | MKNAME_UNIQUE | MKNAME_VALID);
  S_OB* copy = cpObject(ob, nullptr, 1, name.c_str(), 0, replace ? KF_table | KF_delete : KF_table);
  if (copy) sh->cuob = copy;
}

}  // namespace

int vkReadObjectParray() {
  gecmop(cm_parray);
  const char* given = gecmst(nullptr);
  if (!given) return wrer(" file name not specified. %s", kReadSyntax);
  const std::string file = given;
  const char* option = geopst(cm_name);
  std::string name = option ? option
                            : makeVekName(KivDir::fileNameSplit(KivString(file.c_str())).c_str(), -1,
                                          MKNAME_VALID | MKNAME_UNIQUE);
  // The name is checked before reading; the old array goes only once the
  // file has been read, so a missing file leaves it in place.
  if (!mayBecomeArray(name.c_str())) return 0;
  if (!vkuopen(UOPEN_BINARY, file.c_str(), nullptr, ".ob", nullptr, "object")) return 0;
  const std::string path = KivDir::makeAbsolutePath(KivString(sh->fina.full)).c_str();
  std::vector<VekMolob*> handles = readRecords();
  if (!bclose(0, nullptr)) return release(handles), 0;
  int index = -1;
  if (!dropOldArray(name.c_str()) || !mkshva(name.c_str(), WD_PARRAY, &index)) {
    release(handles);
    return wrer(" error creating variable '%s'.", name.c_str());
  }
  S_VAPTAY* a = &sh->vaptay[index];
  a->itemKind = PT_OBJECT;
  int count = static_cast<int>(handles.size());
  if (count > 0) {
    a->pt = NNEW0(void*, count);
    if (!a->pt) return release(handles), 0;
    for (int i = 0; i < count; i++) a->pt[i] = handles[static_cast<size_t>(i)];
  }
  a->size = count;
  if (settingOn("l_info"))
    wrou(" Info> %d object%s successfully read from file '%s' into array %s.\n", count, count == 1 ? "" : "s",
         path.c_str(), name.c_str());
  return 1;
}

int vkWriteObjectParray(S_VAPTAY* array, int mode) {
  if (!array) return 0;
  if (array->itemKind != PT_OBJECT) return wrer("[4036] unsupported parray type.");
  const char* given = gecmst(nullptr);
  std::string file;
  if (given) {
    file = given;
  } else {
    const S_OB* single = array->size == 1 && array->pt && array->pt[0]
                             ? static_cast<const VekMolob*>(array->pt[0])->object()
                             : nullptr;
    file = single ? single->name : "def";
    // Object names come from files: page input must not make a path of one.
    if (!pageMayName(file.c_str())) return 0;
  }
  file = KivDir::setExtensionIfNone(KivString(file.c_str()), KivString("ob")).c_str();
  OBinStream bytes;
  int written = 0;
  for (int i = 0; array->pt && i < array->size; i++) {
    const VekMolob* item = static_cast<const VekMolob*>(array->pt[i]);
    const S_OB* ob = item ? item->object() : nullptr;
    if (!ob) continue;
    int before = bytes.length();
    if (item->writeBinary(&bytes, mode)) {
      written++;
    } else {
      // A failed record leaves no partial bytes behind.
      bytes.resize(before);
      wrer("[4038] error writing object '%s' (%s[%d]).", ob->name, array->name, i + 1);
    }
  }
  FILE* f = efopen(file.c_str(), "wb");
  if (!f) return wrer("[4037] unable to open file '%s' for writing.", file.c_str());
  size_t n = static_cast<size_t>(bytes.length());
  bool ok = std::fwrite(bytes.c_str(), 1, n, f) == n;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return wrer("[4037] unable to open file '%s' for writing.", file.c_str());
  if (settingOn("l_info"))
    wrou(" Info> %d object%s successfully stored in file '%s'\n", written, written == 1 ? "" : "s",
         KivDir::makeAbsolutePath(KivString(file.c_str())).c_str());
  return 1;
}

int vkLoadObject(S_VAPTAY* array, unsigned long long mode) {
  bool stack = gecmop(cm_stack) || (mode & LOADOB_STACK);
  bool copy = (mode & LOADOB_COPY) != 0;
  bool replace = gecmop(cm_delete) != 0;
  std::vector<std::string> names = givenNames();
  bool info = settingOn("l_info");
  for (int i = 0; array && array->itemKind == PT_OBJECT && array->pt && i < array->size; i++) {
    const VekMolob* item = static_cast<const VekMolob*>(array->pt[i]);
    S_OB* ob = item ? item->object() : nullptr;
    if (!ob) continue;
    if (copy) copyIntoShell(ob, i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : "", replace);
    if (!stack) continue;
    if (!item->assignConfStackTo(sh->ak)) {
      wrer(" stack not found in parray stored object '%s'", ob->name);
      continue;
    }
    if (info) wrou(" Info> stack loaded from parray stored object '%s'\n", ob->name);
    V_copycuob(0, 1);
  }
  if (sh->graphicsActive) {
    compileLists(0xF7FFF, 0);
    vkRedraw(0);
  }
  return 1;
}
