// The project reader: the source a read binary command names (a file, a
// PDB code path, a program's output, standard input or the engine's input
// buffer), the file lock, the settings records first and then every record
// in directory order (or a selection of them), the stored view, the
// comments, and the project's start-up scripts, queued with the start-up
// mark under which the unix command is refused. Also the view restore, the
// lazy loading of slide objects, unlocking and closing a project.
#include "engine/projectfile/projread.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/io/kivfilelock.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/commands/pipes.h"  // rdPipe
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // obFirstAtom
#include "engine/projectfile/rdobject.h"
#include "engine/projectfile/comments.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"
#include "engine/projectfile/projwrite.h"  // vkDesktopWindow
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/vars/vardelete.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/urladdr.h"  // urlShown
#include "engine/util/vkalloc.h"

// The atoms' display bits carried up to residues, molecules and objects
// of every object, selected or not (a project read selects nothing).
void ascendDisplayBitsAll() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    unsigned saved = ob->selMask;
    ob->selMask |= 1u;
    gf_ascend(1u, ob);
    ob->selMask = saved;
  }
}

bool anyAtomShowsSkin() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->dsw[0] & DS_SKIN) return true;
  return false;
}

namespace projread {

std::string lastFile;
std::vector<std::string> lazyList;

const unsigned long long kSkinRefresh = 0x1000;  // the skin rebuilt as it stands

const char* const kExclude[] = {"s_vekhome",    "s_out",        "i_out",
                                "S_RecentFiles", "mn_saveAll",  "l_internalHB",
                                "l_useBornApproximation", "l_maplessScore", "openFilePRJNAME", nullptr};

struct TypeWord {
  int code;
  const char* word;
};
const TypeWord kTypeWords[] = {
    {cm_integer, "integer"}, {cm_real, "real"},         {cm_string, "string"},
    {cm_iarray, "iarray"},   {cm_rarray, "rarray"},     {cm_sarray, "sarray"},
    {cm_parray, "parray"},   {cm_logical, "logical"},   {cm_matrix, "matrix"},
    {cm_sequence, "sequence"}, {cm_alignment, "alignment"}, {cm_map, "map"},
    {cm_grob, "grob"},       {cm_table, "table"},       {cm_preference, "preference"},
    {cm_object, "object"}};

// What the command asks of one read.
struct Request {
  std::string source;
  bool lock = false;
  unsigned long long options = 0;
  bool all = false;
  bool noDisplay = true;
  bool ownsInput = false;  // the input buffer holds what a pipe or stdin gave
  bool nameGiven = false;  // a name option, even an empty array of names
  std::vector<std::string> names;
  std::vector<const char*> types;
  bool selective() const { return nameGiven || !types.empty(); }
};

void emptyCurrentProject() {
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue("s_currentProject", &type));
  if (type != WD_STRING || !s) return;
  if (s->vu && s->vu != sh->emptyText) std::free(s->vu);
  s->vu = const_cast<char*>(sh->emptyText);
}

bool stringMarked(const S_VAST* s) { return (s->flags & 0x20000000u) != 0; }

void clearRunMarks() {
  for (int i = sh->nSysStrings; i < sh->nStrings; i++) sh->vast[i].flags &= ~0x20000000u;
}

// Standard input read whole into the engine's input buffer.
int readStdin() {
  std::string all;
  char chunk[65536];
  ssize_t n;
  while ((n = read(0, chunk, sizeof chunk)) > 0) all.append(chunk, static_cast<size_t>(n));
  if (n < 0) return 0;
  char* b = static_cast<char*>(std::malloc(all.size() + 1));
  if (!b) return 0;
  std::memcpy(b, all.data(), all.size());
  b[all.size()] = 0;
  std::free(sh->gbfibf);
  sh->gbfibf = sh->gbfipo = b;
  sh->gbfiln = static_cast<long long>(all.size());
  return 1;
}

int chooseSource(const char* name, unsigned long long flags, Request* r) {
  if (flags & RA_NAME_GIVEN) {
    r->source = name ? name : VKB_INTERNAL_BUFFER;
    r->lock = name && gecmop(cm_modify);
    r->all = true;
    r->options |= RB_WHOLE;
    return 1;
  }
  gecmop(cm_display);
  if (gecmop(cm_edit)) r->options |= RB_EDIT;
  if (gecmop(cm_append)) r->options |= RB_APPEND;
  if (gecmop(cm_html)) r->options |= RB_HTML;
  r->all = gecmop(cm_all) != 0;
  bool only = gecmop(cm_only) != 0;
  bool undisplay = gecmop(cm_undisplay) != 0;
  r->noDisplay = only || undisplay || !guiReady();
  bool modify = gecmop(cm_modify) != 0;
  // name="x" selects one record, name=<sarray> those records; the names
  // are copied before reading, which may change the array.
  if (const char* one = geopst(cm_name)) r->names.push_back(one), r->nameGiven = true;
  if (S_CMWD* many = geopar(cm_name, WD_SARRAYCONST)) {
    r->nameGiven = true;
    const S_VASTAY* list = static_cast<const S_VASTAY*>(many->value);
    for (int i = 0; list && i < list->size; i++)
      if (list->pt[i]) r->names.push_back(list->pt[i]);
  }
  for (const TypeWord& t : kTypeWords)
    if (gecmop(t.code)) r->types.push_back(t.word);
  bool pdb = gecmop(cm_pdb) != 0;
  // unix <command>: the rest of the line is the word's text, as for PDB.
  std::string unixText;
  if (S_CMWD* w = fncmar(0, cm_unix)) unixText = w->value ? static_cast<const char*>(w->value) : "";
  bool unixGiven = gecmop(cm_unix) != 0;
  const char* unixCommand = unixText.find_first_not_of(" \t") != std::string::npos ? unixText.c_str() : nullptr;
  bool stdinGiven = gecmop(cm_stdin) != 0;
  std::vector<std::string> files;
  while (const char* s = gecmst(nullptr)) files.push_back(s);
  if (unixGiven) {
    const char* command = unixCommand ? unixCommand : (files.empty() ? "" : files.back().c_str());
    long long n = 0;
    // The gate refuses a program for page input inside rdPipe.
    if (!rdPipe(command, &sh->gbfibf, &n, 0)) return wrer("[2778]. failed to read from pipe");
    sh->gbfipo = sh->gbfibf;
    sh->gbfiln = n > 0 ? n - 1 : 0;
    r->source = VKB_INTERNAL_BUFFER;
    r->ownsInput = true;
    return 1;
  }
  if (stdinGiven) {
    if (files.size() > 1)
      return wrer("[2778] more than one file specified: %s %s ..", files[0].c_str(), files[1].c_str());
    if (files.empty() || files[0] == "-") {
      if (!pageMayRun(PAGE_RUN_PIPE, "stdin")) return 0;
      if (!readStdin()) return wrer("[2778] %s failed to read from pipe", "stdin");
      r->source = VKB_INTERNAL_BUFFER;
      r->ownsInput = true;
      return 1;
    }
  }
  std::string file = files.empty() ? "vek.vkb" : files.back();
  if (pdb) {
    if (file.size() == 4 || file.size() == 8) {
      int type = 0;
      S_VAST* dir = static_cast<S_VAST*>(fnimnaValue("s_xpdbDir", &type));
      std::string path = dir && type == WD_STRING && dir->vu ? dir->vu : "";
      file = path + file.substr(1, 2) + "/" + file + (file.size() == 4 ? ".vkb" : "");
    } else if (settingOn("l_warn")) {
      wrou(" Warning> illegal pdb code '%s', expected '1crn' or '1crn.vkb'\n", file.c_str());
    }
  }
  // A page's refused name stays as given: the answer must not tell whether
  // the file exists.
  if (pageMayReadQuietly(file.c_str()) && !KivDir::fileExists(file.c_str()) &&
      KivDir::fileExtension(KivString(file.c_str())).isEmpty())
    file += ".vkb";
  r->source = file;
  r->lock = modify;
  return 1;
}

// Takes the lock of the source for this session; a lock file that cannot
// be made switches the project to read-only.
void lockOrReadOnly(KivFileLock& lock, const Request& r, unsigned* readOnlyMark) {
  if (lock.lock()) return;
  if (settingOn("l_warn")) wrou(" Warning> Cannot lock file '%s'. Switching to read-only mode\n", r.source.c_str());
  *readOnlyMark = 0x80;
}

// takeLock for a local file of trusted input.
int takeLockOf(const Request& r, unsigned* readOnlyMark, bool* took) {
  int type = 0;
  S_VAPREF* behaviour = static_cast<S_VAPREF*>(fnimnaValue("GUI.fileLockBehavior", &type));
  if (behaviour && type == WD_PREFERENCE && behaviour->current == 1) return 1;
  KivFileLock lock{KivString(r.source.c_str())};
  if (lock.isReadOnly()) return 1;
  const bool held = lock.isLockedInCurrentSession();
  KivString owner;
  if (!lock.isLockedInOtherSession(&owner)) {
    lockOrReadOnly(lock, r, readOnlyMark);
    *took = !held && lock.isLockedInCurrentSession();
    return 1;
  }
  // Locked by another session: without a desktop window nobody can be
  // asked, and the file is read without a lock and without the mark.
  if (!vkDesktopWindow) return 1;
  std::string question = "File '" + r.source + "' is locked " + owner.c_str() + ".\n";
  switch (vkMultiConfirm(question.c_str(), "&Open Read Only;;&Cancel;;&Delete Lock")) {
    case 0:
      if (settingOn("l_warn"))
        wrou(" Warning> File '%s' is locked %s. Switching to read-only mode\n", r.source.c_str(), owner.c_str());
      *readOnlyMark = 0x80;
      return 1;
    case 1: return 0;  // cancelled: no message
    case 2:
      if (!lock.unlock(false)) return wrer("Can not remove lock file for '%s'\n", r.source.c_str());
      lockOrReadOnly(lock, r, readOnlyMark);
      *took = lock.isLockedInCurrentSession();
      return 1;
    default: return 1;
  }
}

// The lock of the source; 0 when the read must end (the message given).
// A page takes none: its lock file would lie beside the user's project and
// the owner record of another session names the user. *took tells whether
// this call took a lock the session did not hold before.
int takeLock(const Request& r, unsigned* readOnlyMark, bool* took) {
  *readOnlyMark = 0;
  *took = false;
  if (!r.lock || r.source == VKB_INTERNAL_BUFFER || pageInput()) return 1;
  return takeLockOf(r, readOnlyMark, took);
}

void countRead(void* r, int* read, int* skipped) { r ? ++*read : ++*skipped; }

// Queues the start-up scripts of the marked strings, in variable order,
// with the start-up mark.
void queueStartupScripts() {
  for (int i = sh->nSysStrings; i < sh->nStrings; i++) {
    S_VAST* s = &sh->vast[i];
    if (!stringMarked(s)) continue;
    s->flags &= ~0x20000000u;
    std::string text = std::string(s->vu ? s->vu : "") + "\n";
    char* copy = msncpy(text.c_str(), -1);
    if (copy && oecmbf(copy, 0)) sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  }
}

// Reads the directory entries of the request into the shell; 0 when the
// read must end with failure.
int readEntries(S_VKBNFILE* f, const Request& r, unsigned long long flags, bool lazy, unsigned long long options,
                int* read, int* skipped, int* kept, bool* viewRead) {
  bool stop = (flags & RA_STOP_ON_FAILURE) != 0;
  if (r.selective()) {
    for (const std::string& n : r.names) {
      S_VKDIRENTRY* e = dirByName(f, n.c_str());
      if (!e) {
        wrou("can not find object '%s' in file '%s'\n", n.c_str(), r.source.c_str());
        return 0;
      }
      void* got = rdBinaryVar(f, e, nullptr, options, nullptr);
      countRead(got, read, skipped);
      if (!got && stop) return 0;
    }
    for (const char* word : r.types)
      for (S_VKDIRENTRY* e = dirByType(f, word, nullptr); e; e = dirByType(f, word, e)) {
        // The entry array stays where it is while records are read.
        void* got = rdBinaryVar(f, e, nullptr, options, nullptr);
        countRead(got, read, skipped);
        if (!got && stop) return 0;
      }
    return 1;
  }
  for (int i = 0; i < f->nEntries; i++) {
    S_VKDIRENTRY* e = &f->dir_list[i];
    if ((e->flags & DE_SKIP) || e->kind == 48) {
      ++*skipped;
      continue;
    }
    if (contains_name(e->name, kExclude)) continue;
    if (lazy && (e->kind == 29 || e->kind == 28 || e->kind == 31 || e->kind == 30 || e->kind == 37)) {
      ++*kept;
      continue;
    }
    void* got = rdBinaryVar(f, e, nullptr, options, nullptr);
    if (got && e->kind == 43) *viewRead = true;
    countRead(got, read, skipped);
    if (!got && stop) return 0;
  }
  return 1;
}

int finish(S_VKBNFILE* f, char** handOver, long long* size, int result) {
  if (handOver && f->buffer) {
    *handOver = f->buffer;
    if (size) *size = f->bufferSize;
    if (f->buffer == sh->gbfibf) sh->gbfibf = sh->gbfipo = nullptr, sh->gbfiln = 0;
    f->buffer = nullptr;
    f->inputBuffer = 0;
  }
  binclose(f, 0);
  return result;
}

}  // namespace projread

int rdBinaryAll(const char* name, unsigned long long flags, char** handOver, long long* size) {
  using namespace projread;
  Request r;
  if (!chooseSource(name, flags, &r)) return 0;
  // What a pipe or stdin read into the input buffer is this read's own: the
  // container forgets the input buffer when it closes, so it is freed here
  // unless the caller takes it.
  struct OwnedInput {
    char* bytes;
    ~OwnedInput() {
      if (!bytes) return;
      if (sh->gbfibf == bytes) sh->gbfibf = sh->gbfipo = nullptr, sh->gbfiln = 0;
      std::free(bytes);
    }
  } owned{r.ownsInput && !handOver ? sh->gbfibf : nullptr};
  // A page reaches the engine's reader only through the streamed bytes.
  bool local = r.source != VKB_INTERNAL_BUFFER && r.source.compare(0, 6, "ftp://") &&
               r.source.compare(0, 7, "http://");
  if (local && !pageMayRead(r.source.c_str())) return 0;
  sh->viewRead = sh->viewStored = 0;
  guiParamsToSet.pending = false;
  clearRunMarks();
  lastFile = r.source;
  S_VKBNFILE f;
  if (!binopenEx(r.source.c_str(), 0, &f, flags)) {
    wrou("can not open '%s' for reading\n", urlShown(r.source.c_str()).c_str());
    return 0;
  }
  // Only a file that opened is locked, and a read that fails after that
  // leaves no lock of its own behind.
  struct ReadLock {
    std::string path;  // the lock this read took, empty: none
    bool keep = false;
    ~ReadLock() {
      if (path.empty() || keep) return;
      KivFileLock lock{KivString(path.c_str())};
      lock.unlock(true);
    }
  } readLock;
  unsigned readOnlyMark = 0;
  bool took = false;
  if (!takeLock(r, &readOnlyMark, &took)) return finish(&f, handOver, size, 0);
  if (took) readLock.path = r.source;
  bool lazy = false;
  bool viewWanted = false;
  if (!r.selective()) {
    for (int i = 0; i < f.nEntries; i++) {
      S_VKDIRENTRY* e = &f.dir_list[i];
      if (!std::strcmp(e->name, "slideshow")) lazy = (flags & RA_LAZY) != 0;
      if (e->kind == 48 && !rdBinaryVar(&f, e, nullptr, r.options, nullptr)) return finish(&f, handOver, size, 0);
    }
    viewWanted = dirByName(&f, "displayView") != nullptr;
  }
  sh->projectLock |= readOnlyMark;
  if (r.noDisplay && !(flags & RA_VIEW_ALWAYS)) viewWanted = false;
  unsigned long long options = r.options;
  if (viewWanted || r.all) options |= RB_WHOLE;
  int read = 0, skipped = 0, kept = 0;
  bool viewRead = false;
  if (!readEntries(&f, r, flags, lazy, options, &read, &skipped, &kept, &viewRead))
    return finish(&f, handOver, size, 0);
  if (r.selective()) clearRunMarks();
  ascendDisplayBitsAll();
  if (viewWanted) {
    if (!sh->graphicsActive) ginit();
    S_VKDIRENTRY* e = dirByName(&f, "displayView");
    if (!viewRead && e && !rdBinaryVar(&f, e, nullptr, options, nullptr)) return finish(&f, handOver, size, 0);
    if (!(flags & RA_NO_VIEW)) vkRestoreView(VKB_REDRAW_FLAG);
  }
  if (!r.selective()) readBinaryCommentIntoShell(&f);
  queueStartupScripts();
  readLock.keep = true;
  finish(&f, handOver, size, 1);
  if (settingOn("l_info")) {
    wrou(" Info> %d shell objects read (skipped %d) from %s\n", read, skipped, r.source.c_str());
    if (kept) wrou(" Info> %d shell objects are kept for lazy-load\n", kept);
  }
  if (lazy) {
    char* copy = msncpy("display slide index=1\n", -1);
    if (copy && oecmbf(copy, 0)) sh->inputSource.lineMode |= CMFI_AUTO_STARTUP;
  }
  return 1;
}

int vkRestoreView(unsigned long long flags) {
  using namespace projread;
  if (!sh->graphicsActive) return 0;
  // A stored view is set as it was saved; a project without one is fitted
  // to what it shows.
  if (sh->viewStored) {
    dsSetView(sh->savedView, nullptr, 37, 0, nullptr, 0);
    if (settingReal("fogStart", 0) > 0) vkFog(1);
  } else {
    centerStatic(0, 0, 1.0);
  }
  if (sh->ext) vkSetBackgroundColor(sh->ext->backgroundIndex);
  compileLists(0xf7fff, 0);
  if (anyAtomShowsSkin()) dsSkin(-1, nullptr, kSkinRefresh);
  ascendDisplayBitsAll();
  if (flags & VKB_REDRAW_FLAG) vkRedraw(1);
  return sh->viewStored ? 1 : 0;
}

void lazyLoadObjects(const std::vector<std::string>& load, const std::vector<std::string>& keep) {
  using namespace projread;
  if (lastFile.empty() || load.empty()) return;
  S_VKBNFILE f;
  if (!binopen(lastFile.c_str(), 0, &f)) return;
  std::vector<std::string> want = load;
  std::vector<std::string> still;
  for (const std::string& n : lazyList) {
    bool wanted = false;
    for (size_t i = 0; i < want.size(); i++)
      if (want[i] == n) want.erase(want.begin() + static_cast<long>(i)), wanted = true;
    bool keepIt = wanted;
    for (const std::string& k : keep) keepIt = keepIt || k == n;
    if (keepIt) {
      still.push_back(n);
      continue;
    }
    int index = -1;
    int type = fnimna(n.c_str(), &index);
    if (type == WD_GROB) dtGrobNoRedraw(index, nullptr);
    else if (type == WD_TABLE) dtTable(index, 0);
    else if (type == WD_MAP) dtMap(index);
    else if (S_OB* ob = fnob(n.c_str())) dtObject(ob, 0);
  }
  int loaded = 0;
  for (const std::string& n : want) {
    S_VKDIRENTRY* e = dirByName(&f, n.c_str());
    if (e && rdBinaryVar(&f, e, nullptr, 0, nullptr)) still.push_back(n), loaded++;
  }
  lazyList = still;
  if (loaded && settingOn("l_info")) wrou(" Info> %d object lazy-loaded\n", loaded);
  binclose(&f, 0);
}

const std::vector<std::string>& lazyLoadedObjects() { return projread::lazyList; }
const std::string& lastBinaryFile() { return projread::lastFile; }

int vkMultiConfirm(const char* question, const char* choices) {
  std::string text = std::string(question ? question : "") + ";;" + (choices ? choices : "");
  vkControlGui("askchoice", text.c_str());
  return sh->choiceAnswer;
}

int unlockAllFiles() { return KivFileLock::unlockAll() ? 1 : 0; }

int vkClearProject() {
  projread::emptyCurrentProject();
  unlockAllFiles();
  return 1;
}

int vkUnlockVKBFile() {
  if (!(sh->projectLock & 0x6)) return 1;
  if (sh->projectLockText) {
    std::string answer;
    if (const char* given = gecmst(nullptr)) {
      answer = given;
    } else if (!sh->embedded) {
      sh->wkinst[0] = 0;
      askString_g(nullptr, "/p This file is password-protected. Enter password:");
      answer = sh->wkinst;
    }
    if (answer != sh->projectLockText) return wrer("[4122] incorrect password. File is NOT unlocked\n");
  }
  sh->projectLock &= ~0x6u;
  std::free(sh->projectLockText);
  sh->projectLockText = nullptr;
  if (settingOn("l_info")) wrou(" Info> current project is unlocked\n");
  return 1;
}

std::string projectFileArgument() {
  std::string file = "vek.vkb";
  while (const char* s = gecmst(nullptr)) file = s;
  // A page's refused name stays as given: the answer must not tell whether
  // the file exists.
  if (pageMayReadQuietly(file.c_str()) && !KivDir::fileExists(file.c_str()) &&
      KivDir::fileExtension(KivString(file.c_str())).isEmpty())
    file += ".vkb";
  return file;
}
