// The project writer: which records a save writes and in which order
// (wrBinaryAll), the write command's binary form around it (target,
// overwrite and lock questions, password and read-only marks, preview,
// settings record), and the autosave write. Every record goes through the
// one record writer wrBinaryVar, which adds its directory entry.
#include "engine/projectfile/projwrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/io/kivfilelock.h"
#include "base/values/kivstring.h"
#include "base/io/ubinstream.h"
#include "engine/objects/model/confstack.h"  // S_AK
#include "engine/objects/model/objtree.h"
#include "engine/projectfile/autosave.h"
#include "engine/projectfile/comments.h"
#include "engine/projectfile/container.h"
#include "engine/projectfile/display_services.h"
#include "engine/projectfile/records.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/vars/exprwords.h"  // unlinkWord
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/guistate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/vars/list.h"  // listBinaryStdout
#include "engine/shell/interp/objloops.h"  // vknolb
#include "engine/util/lineedit_services.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/nametable.h"
#include "tables/shell/pitem.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

int vkDesktopWindow = 0;

namespace projwrite {

// Names never saved: paths and outputs of this session, and settings
// tables rebuilt at start-up.
const char* const exclude_list[] = {"s_vekhome", "s_out",       "i_out",   "S_RecentFiles", "CHEMFILTER",
                                    "PROPDISTRIB", "WEBLINK", "WEBAUTOLINK", "DATABASE",      nullptr};

// The records of one variable kind in the shell's store.
struct Store {
  char* base = nullptr;
  size_t size = 0;
  int n = 0, nSys = 0;
  S_VAANY* at(int i) const { return reinterpret_cast<S_VAANY*>(base + size * static_cast<size_t>(i)); }
  bool holds(const void* r) const {
    const char* p = static_cast<const char*>(r);
    return base && p >= base && p < base + size * static_cast<size_t>(n) &&
           static_cast<size_t>(p - base) % size == 0;
  }
};

template <typename T>
Store store(T* base, int n, int nSys) {
  Store s;
  s.base = reinterpret_cast<char*>(base);
  s.size = sizeof(T);
  s.n = n;
  s.nSys = nSys;
  return s;
}

Store storeOf(int kind) {
  switch (kind) {
    case WD_INTEGER: return store(sh->vaii, sh->nIntegers, sh->nSysIntegers);
    case WD_REAL: return store(sh->vadb, sh->nReals, sh->nSysReals);
    case WD_LOGICAL: return store(sh->valo, sh->nLogicals, sh->nSysLogicals);
    case WD_STRING: return store(sh->vast, sh->nStrings, sh->nSysStrings);
    case WD_IARRAY: return store(sh->vaiiay, sh->nIarrays, sh->nSysIarrays);
    case WD_RARRAY: return store(sh->vadbay, sh->nRarrays, sh->nSysRarrays);
    case WD_SARRAY: return store(sh->vastay, sh->nSarrays, sh->nSysSarrays);
    case WD_PARRAY: return store(sh->vaptay, sh->nParrays, sh->nSysParrays);
    case WD_MATRIX: return store(sh->vamt, sh->nMatrices, sh->nSysMatrices);
    case WD_SEQUENCE: return store(sh->vase, sh->nSequences, sh->nSysSequences);
    case WD_ALIGNMENT: return store(sh->vaal, sh->nAlignments, sh->nSysAlignments);
    case WD_PROFILE: return store(sh->vapf, sh->nProfiles, sh->nSysProfiles);
    case WD_MAP: return store(sh->vamp, sh->nMaps, sh->nSysMaps);
    case WD_GROB: return store(sh->vagrob, sh->nGrobs, sh->nSysGrobs);
    case WD_TABLE: return store(sh->vatb, sh->nTables, sh->nSysTables);
    case WD_PREFERENCE: return store(sh->vapref, sh->nPreferences, sh->nSysPreferences);
    case WD_ASELECTION: return store(sh->vaslat, sh->nAtomSelections, sh->nSysAtomSelections);
    case WD_VSELECTION: return store(sh->vaslva, sh->nVarSelections, sh->nSysVarSelections);
    default: return Store();
  }
}

// One group of the save, in the order written. Parray groups name their
// item kinds; group 18 (sequences) is chosen by a selection flag.
struct Group {
  int kind;
  int keyword;
  int item1, item2;
};

const Group kVariableGroups[] = {
    {WD_INTEGER, cm_integer, 0, 0},      {WD_REAL, cm_real, 0, 0},
    {WD_LOGICAL, cm_logical, 0, 0},      {WD_STRING, cm_string, 0, 0},
    {WD_PREFERENCE, cm_preference, 0, 0}, {WD_IARRAY, cm_iarray, 0, 0},
    {WD_RARRAY, cm_rarray, 0, 0},        {WD_SARRAY, cm_sarray, 0, 0},
    {WD_PARRAY, cm_model, PT_MODEL, PT_MODEL},
    {WD_PARRAY, cm_tree, PT_TREE, PT_TREE},
    {WD_PARRAY, cm_image, PT_IMAGE, PT_IMAGE},
    {WD_PARRAY, cm_audio, PT_AUDIO, PT_AUDIO},
    {WD_PARRAY, cm_collection, PT_COLLECTION, PT_VARIANT},
    {WD_PARRAY, cm_slide, PT_SLIDE, PT_SLIDE},
    {WD_PARRAY, cm_distance, PT_LABEL3D, PT_LABEL3D},
    {WD_TABLE, cm_table, 0, 0},          {WD_SEQUENCE, -1, 0, 0},
    {WD_MATRIX, cm_matrix, 0, 0},        {WD_GROB, cm_grob, 0, 0},
    {WD_MAP, cm_map, 0, 0},              {WD_ALIGNMENT, cm_alignment, 0, 0},
};

// What one save is writing.
struct Save {
  S_VKBNFILE* f;
  int mode;
  unsigned long long sel;
  bool all, system, selected;
  int count = 0;
  unsigned long long objectFlags = 0;
  std::vector<S_OB*> objects;  // null-terminated
  std::set<const void*> columns;  // records that are columns of a table
  std::set<int> written;          // kinds written as a group
  std::set<int> given;            // the group keywords of the command
  bool keyword(int code) const { return all || given.count(code); }
};

// The keywords that choose groups, taken from the command's words so that
// only the named variables remain as arguments.
const int kKeywords[] = {cm_integer, cm_real,  cm_logical,    cm_string, cm_preference, cm_iarray,
                         cm_rarray,  cm_sarray, cm_model,     cm_tree,   cm_image,      cm_audio,
                         cm_collection, cm_slide, cm_distance, cm_table, cm_sequence,   cm_matrix,
                         cm_grob,    cm_map,   cm_alignment,  cm_object, cm_view,       cm_stack,
                         cm_tether,  cm_page};

int record(Save& s, int kind, void* variable, S_OB* object = nullptr, int embed = 0) {
  if (!wrBinaryVar(kind, variable, s.f, 1, object, embed, s.objects.data(), s.mode, s.objectFlags)) return 0;
  s.count++;
  return 1;
}

// The filters of one group item (see the table of groups).
bool passes(const Save& s, const Group& g, const S_VAANY* r) {
  int k = g.kind;
  if (!r->name[0]) return false;
  bool variableGroup = k != WD_TABLE && k != WD_SEQUENCE && k != WD_MATRIX && k != WD_GROB &&
                       k != WD_MAP && k != WD_ALIGNMENT;
  if (variableGroup && ((r->flags & 0x40) || s.columns.count(r))) return false;
  // A matrix header of a table is saved with its table too.
  if (k == WD_MATRIX && s.columns.count(r)) return false;
  if (contains_name(r->name, exclude_list)) return false;
  if (sh->macroLevel != 0 && r->level > sh->macroLevel) return false;
  bool array = k == WD_IARRAY || k == WD_RARRAY || k == WD_SARRAY || k == WD_PARRAY;
  if ((array || k == WD_SEQUENCE) && (r->flags & 1)) return false;
  if (s.selected && k != WD_INTEGER && k != WD_REAL && k != WD_LOGICAL && k != WD_STRING &&
      k != WD_PREFERENCE && !(r->flags & VA_SELECTED))
    return false;
  if (k == WD_PARRAY) {
    int item = static_cast<const S_VAPTAY*>(r)->itemKind;
    if (item != g.item1 && item != g.item2) return false;
  }
  if (k == WD_TABLE) return s.system ? !(r->flags & 0x142008) : !(r->flags & 0x142040);
  return true;
}

int writeGroup(Save& s, const Group& g) {
  Store st = storeOf(g.kind);
  int from = s.system ? 0 : st.nSys, to = s.system ? st.nSys : st.n;
  // System tables also include those flagged 8 among the user records.
  if (s.system && g.kind == WD_TABLE) to = st.n;
  for (int i = from; i < to; i++) {
    S_VAANY* r = st.at(i);
    if (s.system && g.kind == WD_TABLE && i >= st.nSys && !(r->flags & VA_PROTECTED)) continue;
    if (!passes(s, g, r)) continue;
    if (!record(s, g.kind, r)) return 0;
  }
  s.written.insert(g.kind);
  return 1;
}

// Group 5: the named atom selections, after the strings with "all".
int writeSelections(Save& s) {
  Store st = storeOf(WD_ASELECTION);
  int n = 0;
  for (int i = st.nSys; i < st.n; i++) {
    S_VAANY* r = st.at(i);
    if (!r->name[0] || contains_name(r->name, exclude_list)) continue;
    if (!record(s, 50, r)) return 0;
    n++;
  }
  if (n) s.objectFlags |= 0x20000000;
  s.written.insert(WD_ASELECTION);
  return 1;
}

// Group 24: the docking settings, only with "all". The selection and the
// receptor are written when they hold a text restored from a project, the
// box when one was set (a box of zeros is the start-up value, so that an
// empty shell saves only its settings record).
int writeLigand(Save& s) {
  const char* names[] = {"LIGAND.selection", "LIGAND.receptor", "LIGAND.box"};
  for (int k = 0; k < 3; k++) {
    int type = 0;
    S_VAANY* r = static_cast<S_VAANY*>(fnimnaValue(names[k], &type));
    if (!r || !(type >= WD_INTEGER && type <= WD_PARRAY && (type & 1))) continue;
    if (k < 2 && type == WD_STRING) {
      const S_VAST* t = static_cast<const S_VAST*>(r);
      if (!t->vu || !t->vu[0]) continue;
    }
    if (type == WD_RARRAY) {
      const S_VADBAY* a = static_cast<const S_VADBAY*>(r);
      bool set = false;
      for (int e = 0; a->pt && e < a->size; e++) set = set || a->pt[e] != 0;
      if (!set) continue;
    }
    if (!record(s, type, r)) return 0;
  }
  return 1;
}

// Group 25: the first object array of comments.
int writeComments(Save& s) {
  for (int i = 0; i < sh->nParrays; i++) {
    S_VAPTAY* p = &sh->vaptay[i];
    if (!p->name[0] || p->itemKind != PT_COMMENT) continue;
    if (!writeBinaryCommentFromShell(s.f, p)) return 0;
    if (findDirByType(s.f, 49)) s.count++;
    return 1;
  }
  return 1;
}

// Group 26: the variables named as arguments. Words are variables (odd
// types) or, once the command loop has read them, constants whose value
// is still the variable's record.
int writeArguments(Save& s) {
  bool warn = settingOn("l_warn");
  while (S_CMWD* w = gecmar(-1)) {
    int t = w->type;
    if (t == WD_UNKNOWN) {
      if (warn) wrwarn(" Warning> skipping unknown argument '%s'\n", w->value ? static_cast<const char*>(w->value) : "");
      continue;
    }
    if (t < WD_INTCONST || t > WD_PARRAY) {
      if (warn) wrwarn(" Warning> skipping non-value argument\n");
      continue;
    }
    int kind = (t & 1) ? t : t + 1;
    bool variable = (t & 1) || storeOf(kind).holds(w->value);
    if (kind == WD_ASELECTION && !variable) {
      // A selection of molecular objects: their records, kind 37.
      int slot = w->value ? static_cast<const S_VASLAT*>(w->value)->slot : static_cast<int>(w->code);
      S_VASLAT pick{};
      pick.slot = slot;
      if (!wrBinaryVar(37, &pick, s.f, 1, nullptr, 0, s.objects.data(), s.mode, s.objectFlags)) return 0;
      s.count++;
      continue;
    }
    if (!variable || !w->value) {
      if (warn) wrwarn(" Warning> skipping constant argument\n");
      continue;
    }
    if (kind == WD_ASELECTION) {
      s.objectFlags |= 0x20000000;
      if (!record(s, 50, w->value)) return 0;
      continue;
    }
    if (s.written.count(kind)) continue;
    if (kind == WD_TABLE && (static_cast<const S_VAANY*>(w->value)->flags & 0x2000)) continue;
    if (!record(s, kind, w->value)) return 0;
  }
  return 1;
}

// Group 23: the window parameters.
int writeGui(Save& s) {
  if (s.system) return 1;
  int gui = geoplo1(cm_gui, -1);
  if (!s.all && gui < 0) return 1;
  if (vkDesktopWindow) {
    int embed = gui < 0 ? 1 : gui;
    return record(s, 46, nullptr, nullptr, embed);
  }
  if (!guiParamsToSet.pending) return 1;
  return record(s, 46, nullptr, nullptr, 0);
}

// Groups 27 to 31: objects, view, stack, tethers and restraints, and the
// current object.
int writeSession(Save& s) {
  bool objects = s.keyword(cm_object);
  if (objects)
    for (S_OB* ob : s.objects)
      if (ob && !record(s, 37, nullptr, ob)) return 0;
  if (sh->graphicsActive && s.keyword(cm_view) && !record(s, 43, nullptr)) return 0;
  if (sh->ak && sh->ak->count > 0 && s.keyword(cm_stack) && !record(s, 44, nullptr)) return 0;
  if (s.objects.size() > 1 && !s.system && s.keyword(cm_tether)) {
    if (!record(s, 45, nullptr) || !record(s, 53, nullptr)) return 0;
  }
  // The current object's record goes with the objects; it does not fail
  // the save.
  if (objects && s.objects.size() > 1) record(s, 54, nullptr);
  return 1;
}

}  // namespace projwrite

int wrBinaryAll(S_VKBNFILE* f, int mode, unsigned long long selection, int* count) {
  using namespace projwrite;
  Save s;
  s.f = f;
  s.mode = mode;
  s.sel = selection;
  s.all = (selection & WB_ALL) != 0;
  s.system = (selection & WB_SYSTEM) != 0;
  s.selected = (selection & WB_SELECTED) != 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) s.objects.push_back(ob);
  s.objects.push_back(nullptr);
  // Table columns are saved with their table, not as variables.
  for (int i = 0; i < sh->nTables; i++)
    for (int c = 0; sh->vatb[i].tb && c < sh->vatb[i].nCol + sh->vatb[i].nHeader; c++)
      s.columns.insert(sh->vatb[i].tb[c]);
  for (int code : kKeywords)
    if (gecmop(code)) s.given.insert(code);
  int ok = 1;
  for (const Group& g : kVariableGroups) {
    bool chosen = g.kind == WD_SEQUENCE ? (s.all || (selection & WB_SEQUENCE)) : s.keyword(g.keyword);
    if (chosen && !writeGroup(s, g)) {
      ok = 0;
      break;
    }
    if (g.kind == WD_STRING && s.all && !writeSelections(s)) {
      ok = 0;
      break;
    }
  }
  if (ok) ok = writeGui(s);
  if (ok && s.all) ok = writeLigand(s) && writeComments(s);
  if (ok) ok = writeArguments(s);
  if (ok) ok = writeSession(s);
  if (count) *count = s.count;
  return ok;
}

// ---- the preview ---------------------------------------------------------------

long writePreviewBlock(S_VKBNFILE* f, const char* png, int n) {
  if (!png || n <= 0) return 0;
  OBinStream os;
  os.write4(static_cast<unsigned int>(VKB_PREVIEW_MARKER));
  KivString picture(png, n);
  if (!picture.writeBinary(&os)) return 0;
  if (lseekbin(f, f->dirOffset, 0) != f->dirOffset) return 0;
  if (!wrbin(f, os.c_str(), os.length())) return 0;
  f->dirOffset += os.length();
  return os.length();
}

namespace projwrite {

// Step 7 of the command: the scene as a 300-pixel-wide picture.
void preview(S_VKBNFILE* f) {
  GF_WINDOW* w = sh->ext ? sh->ext->currentWindow : nullptr;
  if (!sh->graphicsActive || !w || w->width <= 0) return;
  int h = static_cast<int>(static_cast<double>(w->height) / w->width * 300 + 0.5);
  KivString png = renderGlAsPng(300, h, false, true);
  long n = writePreviewBlock(f, png.c_str(), png.length());
  if (n > 0 && settingOn("l_info"))
    wrou(" Info> preview %dx%d (size = %dK) is stored\n", 300, h, static_cast<int>(n / 1024));
}

S_VALO* logical(const char* name) {
  int type = 0;
  S_VALO* r = static_cast<S_VALO*>(fnimnaValue(name, &type));
  return type == WD_LOGICAL ? r : nullptr;
}

// Keeps l_confirm and puts it back when the command ends.
struct ConfirmGuard {
  S_VALO* r = logical("l_confirm");
  unsigned char saved = r ? r->value : 0;
  ~ConfirmGuard() {
    if (r) r->value = saved;
  }
};

// Step 9: the password of the key option; 0 after " illegal password.".
int takeKey(const char* key, bool readOnly) {
  if (sh->projectLockText && std::strcmp(sh->projectLockText, key)) {
    askString_g(nullptr, "/p This file is protected with a different password. Enter an old password:");
    if (!sh->wkinst || std::strcmp(sh->wkinst, sh->projectLockText)) {
      wrer(" illegal password.\n");
      return 0;
    }
  }
  char* copy = static_cast<char*>(std::malloc(std::strlen(key) + 1));
  if (!copy) return 0;
  std::strcpy(copy, key);
  std::free(sh->projectLockText);
  sh->projectLockText = copy;
  if (readOnly) sh->projectLock = (sh->projectLock | 0x4) & ~0x2u;
  else sh->projectLock |= 0x2;
  return 1;
}

// Copies the temporary file of "stdout" to the standard output.
void copyToStdout(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in) {
    char block[8192];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, in)) > 0) std::fwrite(block, 1, n, stdout);
    std::fclose(in);
    std::fflush(stdout);
  }
  KivDir::deleteFile(path.c_str());
}

const char kSyntax[] =
    " Syntax:\n  write binary [<list>] [<options>] [ <s_file> | stdout ] \n    List: "
    "<var_names>|all|alignment|distance|grob|iarray|image|integer|logical|map|matrix|model|object|"
    "page|preference|rarray|real|sarray|sequence|slide|string|table|tree|\n    Options: "
    "append,auto,comment,delete,key=<s_pass>,preview,read (r-only),select,system\n";

// The file: the last string word, or a bare word that ends the command
// (write binary all f.vkb); "vek.vkb" without either.
std::string fileArgument() {
  if (const char* s = gelsst(nullptr)) return s;
  S_CMWD* last = nullptr;
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next) last = w;
  if (last && last->type == WD_UNKNOWN && last->value && last->prev && last->prev->type != WD_OPTION) {
    std::string text = static_cast<const char*>(last->value);
    unlinkWord(last);
    return text;
  }
  return "vek.vkb";
}

// The name with the project extension when it has none.
std::string withExtension(const char* name) {
  std::string file = name;
  size_t slash = file.rfind('/');
  size_t dot = file.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".vkb";
  return file;
}

}  // namespace projwrite

int vkWriteBinary(int mode, unsigned long long flags) {
  using namespace projwrite;
  if (gecmop(cm_help)) {
    wrou("%s", kSyntax);
    return 1;
  }
  // Object records name their residue types and atom codes from the
  // libraries: they are loaded before anything is written (a failure is
  // reported by the loader; the other records are still written).
  vknolb(1, 0);
  if (const char* text = geopst(cm_comment)) return vkWriteBinaryComment(text);
  if (gecmop(cm_auto)) return writeAutosave();
  bool toStdout = gecmop(cm_stdout) != 0;
  std::string file, shown;
  if (toStdout) {
    // A project is no text for a terminal: it gets the list of what would
    // be saved instead.
    if (isatty(STDOUT_FILENO)) return listBinaryStdout();
    KivString t = KivDir::tempFileName("tmbin", KivDir::temporary(), false);
    if (t.isNull()) return wrer("cannot create temporary file\b");
    file = t.c_str();
    shown = "stdout";
  } else {
    file = withExtension(fileArgument().c_str());
    shown = file;
  }
  if (sh->projectLock & 0x4) return wrer("Can not write in read-only mode");
  if (!toStdout && !pageMayWrite(file.c_str())) return 0;
  ConfirmGuard confirm;
  bool append = gecmop(cm_append) != 0;
  if (gecmop(cm_delete) && confirm.r) confirm.r->value = 0;
  if (!toStdout && confirm.r && confirm.r->value) {
    KivFileLock lock{KivString(file.c_str())};
    KivString owner;
    if (lock.isLockedInOtherSession(&owner)) return wrer("File '%s' is locked %s\n", file.c_str(), owner.c_str());
  }
  int openFlags = O_RDWR | O_CREAT;
  if (!append && !toStdout) {
    if (!confirmOver(file.c_str())) return 0;
    openFlags |= O_TRUNC;
  }
  S_VKBNFILE f;
  if (!binopen(file.c_str(), openFlags, &f)) {
    wrer("Cannot open '%s' for writing\n", file.c_str());
    return wrer(" [3679] in binary write to %s\n", shown.c_str());
  }
  bool wantPreview = gecmop(cm_preview) != 0;
  bool all = gecmop(cm_all) != 0;
  bool readOnly = gecmop(cm_read) != 0;
  std::string keyText;
  const char* key = nullptr;
  if (const char* k = geopst(cm_key)) keyText = k, key = keyText.c_str();
  // A bare word after key= is the password as typed.
  else if (S_CMWD* w = geopar(cm_key, WD_UNKNOWN)) keyText = static_cast<const char*>(w->value), key = keyText.c_str();
  bool select = gecmop(cm_select) || gecmop(cm_selection);
  bool sequence = fncmop(cm_sequence) != 0;
  if (wantPreview) preview(&f);
  bool settings = false;
  if (all) {
    sh->projectLock |= 0x1000000;
    settings = true;
  }
  auto fail = [&]() {
    binclose(&f, 1);
    return wrer(" [3679] in binary write to %s\n", shown.c_str());
  };
  if (key) {
    if (!takeKey(key, readOnly)) return fail();
    f.magic = VKB_MAGIC_LOCKED;
    settings = true;
  }
  if (sh->projectLock & 0x2) {
    f.magic = VKB_MAGIC_LOCKED;
    settings = true;
  }
  int count = 0;
  if (settings) {
    const char* entry = "userinfo";
    if (!wrBinaryVar(48, &entry, &f, 1, nullptr, 0, nullptr, mode, 0)) return fail();
    sh->projectLock &= ~0x4u;
    count = 1;
  }
  unsigned long long selection = (flags & WB_SYSTEM) | (all ? WB_ALL : 0ULL) | (select ? WB_SELECTED : 0ULL) |
                                 (sequence ? WB_SEQUENCE : 0ULL);
  // "all" was taken from the words: the groups see it through the flags.
  int n = 0;
  if (!wrBinaryAll(&f, mode, selection, &n)) return fail();
  binclose(&f, 1);
  if (toStdout) copyToStdout(file);
  if (settingOn("l_info")) wrou(" Info> %d vek shell objects saved to %s\n", count + n, shown.c_str());
  return 1;
}

int wrBinaryAuto(const char* file, int mode) {
  S_VKBNFILE f;
  if (!file || !binopen(file, O_RDWR | O_CREAT | O_TRUNC, &f)) return wrer(" in autosave to %s\n", file ? file : "");
  int n = 0;
  // The autosave writes everything, whatever words the current command has.
  S_CMWD* command = sh->command;
  sh->command = nullptr;
  int ok = wrBinaryAll(&f, mode, WB_ALL, &n);
  sh->command = command;
  if (!ok) {
    binclose(&f, 0);
    KivDir::deleteFile(file);
    return wrer(" in autosave to %s\n", file);
  }
  binclose(&f, 1);
  if (settingOn("l_info")) wrou(" Info> Autosave. %d vek shell objects saved to %s\n", n, file);
  return 1;
}
