// The read index object command: a listing of the records of object files
// (name, title, resolution, molecule, residue and atom counts), read from
// the head of every record and stepping from record to record by the
// record lengths. Files holding old or short records cannot be listed.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/functions/text/fileopen.h"
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/objfiles.h"
#include "engine/projectfile/rdobject.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace objindex {

// One listing line, held as own copies because the object it is read from is gone before the line
// is printed.
struct S_OBINDEX {
  std::string name;
  std::string title;
  double resolution;
  int molecules, residues, atoms;
};

// Reads a big-endian value: bytes 00 01 30 4B give 0x1304B, that is 77899. Each byte is widened to
// unsigned before its shift, since a top byte of 0x80 or more would not fit a signed int shifted
// by 24.
unsigned int be4(const unsigned char* p) {
  return static_cast<unsigned int>(p[0]) << 24 | static_cast<unsigned int>(p[1]) << 16 |
         static_cast<unsigned int>(p[2]) << 8 | p[3];
}

const char kRewrite[] = "\n\tHint: reread it into a clean session and rewrite it";

// The entry of the record at p (its magic); false when its head does not
// read.
bool entryOf(const unsigned char* p, const unsigned char* end, S_OBINDEX* e) {
  // The head is read into a throwaway object, so indexing adds nothing to the shell's objects.
  S_OB* scratch = NEW0(S_OB);
  if (!scratch) return false;
  int counts[3] = {0, 0, 0};
  // Reading starts at the version byte, just behind the four magic bytes, and is bounded by the
  // end the caller passes, here the end of this record.
  bool ok = rdObjectHead(scratch, reinterpret_cast<const char*>(p + 4),
                         reinterpret_cast<const char*>(end), counts) == 1;
  // The strings are copied here, before the scratch object is torn down.
  if (ok) *e = {scratch->name, scratch->origName, scratch->resolution, counts[0], counts[1], counts[2]};
  // This runs after a failed read too, as a head read in part may already have filled some fields.
  // The struct itself is freed separately.
  dtObject(scratch, KF_local);
  free(scratch);
  return ok;
}

// The entries of the file in the input buffer. -1 after a message that
// ends the command at once; 0 when a record failed to read; 1.
int indexBuffer(const char* file, std::vector<S_OBINDEX>* entries) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(sh->gbfibf);
  const unsigned char* end = p + sh->gbfiln;
  while (p < end) {
    long long left = end - p;
    // With fewer than four bytes left the magic counts as 0, so a short tail ends in the [2515]
    // message instead of a read past the buffer.
    int magic = left >= 4 ? static_cast<int>(be4(p)) : 0;
    if (magic >= VEK_OLD_MAGIC_FIRST && magic <= VEK_OLD_MAGIC_LAST)
      return wrer("[2516] cannot index the file %s, containing old objects%s", file, kRewrite), -1;
    if (magic != VEK_OBJECT_MAGIC) {
      wrer("[2515] this file is not an VEK (or stripped) object. What is that? (%d bytes left, "
           "magic=0x%x)",
           static_cast<int>(left), static_cast<unsigned int>(magic));
      return -1;
    }
    // Magic (4 bytes), version (1) and length (4) must all be present before they are read.
    if (left < 9) return 0;
    int version = p[4];
    if (version < 50)
      return wrer("[2517] cannot index the file %s, containing short objects%s", file, kRewrite), -1;
    if (version < 52)
      return wrer("[2518] cannot index the file %s, containing old objects%s", file, kRewrite), -1;
    if (version > VEK_OBJECT_VERSION && settingOn("l_warn"))
      wrwarn(" Warning> ob-file (v.%d) was created with newer VEK binary. Newer fields may be "
             "skipped. The running version is %d\n",
             version, VEK_OBJECT_VERSION);
    // The length counts from the magic. The cast to int turns a value with the top bit set
    // negative, so the test below catches it along with lengths too small for the 9-byte head.
    long long length = static_cast<int>(be4(p + 5));
    if (length < 9)
      return wrer("[2521] cannot index the file %s, containing old objects%s", file, kRewrite), -1;
    // A record cut off by the end of the file yields 0, and the caller reports it with the file's
    // name and number.
    if (length > left) return 0;
    S_OBINDEX e;
    if (!entryOf(p, p + length, &e)) return 0;
    entries->push_back(e);
    // Steps by the stated length, not by what was decoded: a length of 300 puts the next magic 300
    // bytes after this one, past fields of a newer version.
    p += length;
  }
  return 1;
}

// The file names of database=.
std::vector<std::string> databaseFiles(bool* given) {
  std::vector<std::string> files;
  *given = true;
  if (S_CMWD* w = geopar(cm_database, WD_SARRAYCONST)) {
    const S_VASTAY* a = static_cast<const S_VASTAY*>(w->value);
    // A null item becomes an empty name, so the file numbers in messages still match the array
    // positions.
    for (int i = 0; a && a->pt && i < a->size; i++) files.push_back(a->pt[i] ? a->pt[i] : "");
    return files;
  }
  if (const char* one = geopst(cm_database)) {
    files.push_back(one);
    return files;
  }
  *given = false;
  return files;
}

}  // namespace objindex

int vkRdIndexObject() {
  using namespace objindex;
  bool given = false;
  std::vector<std::string> files = databaseFiles(&given);
  if (!given)
    return wrer("[2514] Use: read index object database=\"object_file_name\"|{\"object_file_names\"..} "
                "output=\"table_name\"");
  // Reached when database= was given as an array without items; a missing database= has already
  // ended in the usage message.
  if (files.empty()) return wrer("[2513] empty list of libraries");
  const char* output = geopst(cm_output);
  if (!output) {
    output = "def";
    if (settingOn("l_warn"))
      wrwarn(" Warning> [292] default project name '%s' is used. Use  output=s_projName\n", output);
  }
  // Entries of all files gather here and are printed only after the last file succeeds, so an
  // error in a later file leaves no partial listing.
  std::vector<S_OBINDEX> entries;
  for (size_t i = 0; i < files.size(); i++) {
    if (!vkuopen(UOPEN_BINARY, files[i].c_str(), nullptr, ".ob", nullptr, "object file")) return 0;
    // Copied so that the message after bclose does not depend on the shell's file state.
    std::string source = sh->gbfina;
    int r = indexBuffer(source.c_str(), &entries);
    // Closed before the result is looked at, so the error returns below need no close of their
    // own.
    bclose(0, nullptr);
    if (r < 0) return 0;
    if (r == 0)
      return wrer("[3636] while indexing file %s (#%d of %d files)", source.c_str(),
                  static_cast<int>(i) + 1, static_cast<int>(files.size()));
  }
  // The widths only pad: a name longer than 15 characters is printed whole and shifts the columns
  // after it.
  for (const S_OBINDEX& e : entries)
    wrou(":: %-15s %-31s %7.2f %7d %7d %7d\n", e.name.c_str(), e.title.c_str(), e.resolution,
         e.molecules, e.residues, e.atoms);
  if (settingOn("l_info"))
    wrou(" Info> %d object file%s indexed, index table  %s  created\n",
         static_cast<int>(entries.size()), entries.size() == 1 ? "" : "s", output);
  return 1;
}
