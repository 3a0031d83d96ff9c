// Creation of shell variables: nwshva appends a record to the store of its
// kind, names it in the name table at the right scope level; mkshva reuses
// an existing record of the same name and kind instead.
#include "engine/shell/vars/varstore.h"

#include <cstddef>
#include <cstring>

#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varfree.h"
#include "engine/shell/vars/vkvars.h"

namespace {

// One store as nwshva sees it: the record array, its count, the capacity
// and the record size.
struct Store {
  char* records;
  int* count;
  int capacity;
  size_t recordSize;
};

template <class T>
Store storeFor(T* records, int* count, int capacity) {
  return {reinterpret_cast<char*>(records), count, capacity, sizeof(T)};
}

// The store of a variable kind code; records is null for any other code.
Store storeOf(int type) {
  const int fixed = VK_SCALAR_STORE, sel = VK_SELECTION_STORE;
  switch (type) {
    case WD_INTEGER: return storeFor(sh->vaii, &sh->nIntegers, fixed);
    case WD_REAL: return storeFor(sh->vadb, &sh->nReals, fixed);
    case WD_LOGICAL: return storeFor(sh->valo, &sh->nLogicals, fixed);
    case WD_STRING: return storeFor(sh->vast, &sh->nStrings, fixed);
    case WD_IARRAY: return storeFor(sh->vaiiay, &sh->nIarrays, sh->MnArrays);
    case WD_RARRAY: return storeFor(sh->vadbay, &sh->nRarrays, sh->MnArrays);
    case WD_SARRAY: return storeFor(sh->vastay, &sh->nSarrays, sh->MnArrays);
    case WD_PARRAY: return storeFor(sh->vaptay, &sh->nParrays, fixed);
    case WD_MATRIX: return storeFor(sh->vamt, &sh->nMatrices, fixed);
    case WD_GROB: return storeFor(sh->vagrob, &sh->nGrobs, sh->MnGrobs);
    case WD_SEQUENCE: return storeFor(sh->vase, &sh->nSequences, sh->MnSequences);
    case WD_ALIGNMENT: return storeFor(sh->vaal, &sh->nAlignments, sh->MnAlignments);
    case WD_PROFILE: return storeFor(sh->vapf, &sh->nProfiles, sh->MnProfiles);
    case WD_MAP: return storeFor(sh->vamp, &sh->nMaps, sh->MnMaps);
    case WD_TABLE: return storeFor(sh->vatb, &sh->nTables, sh->MnTables);
    case WD_PREFERENCE: return storeFor(sh->vapref, &sh->nPreferences, fixed);
    case WD_ASELECTION: return storeFor(sh->vaslat, &sh->nAtomSelections, sel);
    case WD_VSELECTION: return storeFor(sh->vaslva, &sh->nVarSelections, sel);
    default: return {nullptr, nullptr, 0, 0};
  }
}

S_VAANY* recordAt(const Store& store, int index) {
  return reinterpret_cast<S_VAANY*>(store.records + store.recordSize * index);
}


// Name-table entries of these types point at a record whose level byte
// follows the name; vocabulary entries have level 0.
bool hasRecord(int type) {
  return type == WD_MACRO || (type >= WD_INTEGER && type <= WD_PARRAY && (type & 1));
}

int entryLevel(const S_VKSHOB& e) {
  return hasRecord(e.type) ? reinterpret_cast<const S_VAANY*>(e.name)->level : 0;
}

// The current macro frame: each macro call is three scope levels deeper.
int frameIndex() { return sh->macroLevel / 3; }

// Whether the innermost running macro call keeps variables of this kind
// ("keep" in its definition).
bool frameKeeps(int type) {
  return sh->innermostMacro > 0 && type >= 0 && type < 46 &&
         sh->levels[sh->innermostMacro].keepKinds[type];
}

// A name holds at least one character, each a letter, digit, "." or "_".
bool legalName(const char* name) {
  if (!*name) return false;
  for (const char* p = name; *p; p++) {
    char c = *p;
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Room for one more record of the kind: 1, or 0 after the kind's message.
int checkRoom(const char* name, int type, const Store& store) {
  if (!store.records) return wrer("[785] vek-absurd in nwshva for '%s'", name);
  int n = *store.count;
  switch (type) {
    case WD_INTEGER:
      return n < VK_SCALAR_STORE ? 1 : wrer("[768] cannot create '%s', too many integer shell variables [%d]", name, VK_SCALAR_STORE);
    case WD_REAL:
      return n < VK_SCALAR_STORE ? 1 : wrer("[769] cannot create '%s', too many real shell variables [%d]", name, VK_SCALAR_STORE);
    case WD_LOGICAL:
      return n < VK_SCALAR_STORE ? 1 : wrer("[770] cannot create '%s', too many logical shell variables [%d]", name, VK_SCALAR_STORE);
    case WD_STRING:
      return n < VK_SCALAR_STORE ? 1 : wrer("[771] cannot create '%s', too many string shell variables [%d]", name, VK_SCALAR_STORE);
    case WD_IARRAY:
      return n < sh->MnArrays ? 1 : wrer("[772] cannot create '%s', too many integer arrays [%d]. Change MnArrays in vek.cfg", name, sh->MnArrays);
    case WD_RARRAY:
      return n < sh->MnArrays ? 1 : wrer("[773] cannot create '%s', too many real arrays [%d]. Change MnArrays in vek.cfg", name, sh->MnArrays);
    case WD_SARRAY:
      return n < sh->MnArrays ? 1 : wrer("[774] cannot create '%s', too many string arrays [%d]. Change MnArrays in vek.cfg", name, sh->MnArrays);
    case WD_PARRAY:
      return n < VK_SCALAR_STORE ? 1 : wrer("[774] cannot create '%s', too many pointer arrays [%d]", name, VK_SCALAR_STORE);
    case WD_PREFERENCE:
      return n < VK_SCALAR_STORE ? 1 : wrer("[775] cannot create '%s', too many preferences [%d]", name, VK_SCALAR_STORE);
    case WD_MATRIX:
      return n < VK_SCALAR_STORE ? 1 : wrer("[776] cannot create '%s', too many matrices created already [%d]", name, VK_SCALAR_STORE);
    case WD_SEQUENCE:
      return 1;  // a full store may still have a freed slot: see sequenceSlot
    case WD_ALIGNMENT:
      return n < sh->MnAlignments ? 1 : wrer("[778] cannot create '%s', too many alignments created already. Change MnAlignments in vek.cfg", name);
    case WD_PROFILE:
      return n < sh->MnProfiles ? 1 : wrer("[779] cannot create '%s', too many profiles created already. Change MnProfiles in vek.cfg", name);
    case WD_TABLE:
      return n < sh->MnTables ? 1 : wrer("[780] cannot create '%s', too many tables created already. Change MnTables in vek.cfg", name);
    case WD_MAP:
      return n < sh->MnMaps ? 1 : wrer("[781] cannot create '%s', too many maps created already. Change MnMaps in vek.cfg", name);
    case WD_GROB:
      return n < sh->MnGrobs ? 1 : wrer("[782] cannot create '%s', too many grobs created already.\nSet 'MnGrobs  %d' in your vek.cfg file", name, 2 * sh->MnGrobs);
    case WD_ASELECTION:
      if (n >= VK_SELECTION_STORE) return wrer("[783] cannot create '%s', too many selections created already", name);
      // Named slots must stay clear of the temporaries handed out from 29 down.
      return n + 3 < sh->tmpAtomSlot ? 1 : wrer("too many a_selections");
    case WD_VSELECTION:
      if (n >= VK_SELECTION_STORE) return wrer("[784] cannot create '%s', too many selections created already", name);
      return n + 3 < sh->tmpVarSlot ? 1 : wrer("too many v_selections");
    default:
      return wrer("[785] vek-absurd in nwshva for '%s'", name);
  }
}

// The slot of a new sequence: appended while the store has room, else the
// first slot that a deleted sequence left with an empty name. -1 after the
// message.
int sequenceSlot(const char* name) {
  if (sh->nSequences < sh->MnSequences) return sh->nSequences;
  for (int i = 0; i < sh->nSequences && i < sh->MnSequences; i++)
    if (sh->vase[i].name[0] == '\0') return i;
  wrer("[777] cannot create '%s', too many sequences loaded already", name);
  return -1;
}

// Sets up a new record: zero content, the name and the kind's start values.
void initRecord(S_VAANY* record, const char* name, int type, size_t recordSize) {
  memset(record, 0, recordSize);
  strncpy(record->name, name, VA_NAME_MAX);
  record->name[VA_NAME_MAX] = '\0';
  switch (type) {
    case WD_STRING:
      static_cast<S_VAST*>(record)->taborder = static_cast<short>(getNextTaborder(type));
      break;
    case WD_SEQUENCE:
      // The shared built-in sequence extras are not part of the shell yet:
      // a new sequence starts with none.
      static_cast<S_VASE*>(record)->seex = nullptr;
      break;
    case WD_MAP:
      sh->currentMap = static_cast<S_VAMP*>(record);
      break;
    case WD_TABLE: {
      S_VATB* table = static_cast<S_VATB*>(record);
      table->taborder = static_cast<short>(getNextTaborder(type));
      table->chemicalViewOptions |= TB_NO_EXPLICIT_H;
      sh->currentTable = table;
      break;
    }
    case WD_ALIGNMENT: {
      S_VAAL* alignment = static_cast<S_VAAL*>(record);
      alignment->taborder = static_cast<short>(getNextTaborder(type));
      alignment->setting = 8;
      break;
    }
    case WD_GROB: {
      S_VAGROB* grob = static_cast<S_VAGROB*>(record);
      grob->krsolid = GROB_KR_SOLID;
      grob->krwire = GROB_KR_WIRE;
      grob->krdot = GROB_KR_DOT;
      grob->krlabel = GROB_KR_LABEL;
      break;
    }
    default:
      break;
  }
}

// Enters the new record's name: a fresh name is inserted; an existing one
// is shadowed unless its record already belongs to a deeper scope.
int enterName(S_VAANY* record, int type, int index) {
  int position = fnimshob(record->name);
  if (position >= 0) return ieimshob(position, record->name, type, index);
  position = ~position;
  int oldLevel = entryLevel(sh->vkshob[position]);
  if (oldLevel > sh->macroLevel) return 1;
  if (settingOn("l_bug")) wrou(" nwshva> pushing %s (lv=%d)\n", record->name, oldLevel);
  return ieimshob(position, record->name, type, index);
}

// Releases the old content of a reused record; the freeing routine's result.
int releaseContent(void* record, int type) { return releaseVarContent(record, type); }

}  // namespace

int getNextTaborder(int type) {
  int largest = 0;
  if (type == WD_STRING) {
    for (int i = sh->nSysStrings; i < sh->nStrings; i++)
      if ((sh->vast[i].flags & VA_HTML_TEXT) && sh->vast[i].taborder > largest)
        largest = sh->vast[i].taborder;
  } else if (type == WD_ALIGNMENT) {
    for (int i = sh->nSysAlignments; i < sh->nAlignments; i++)
      if (sh->vaal[i].taborder > largest) largest = sh->vaal[i].taborder;
  } else if (type == WD_TABLE) {
    for (int i = sh->nSysTables; i < sh->nTables; i++)
      if (sh->vatb[i].taborder > largest) largest = sh->vatb[i].taborder;
  }
  return largest + 1;
}

int nwshva(const char* name, int type, int* index) {
  char cut[VA_NAME_SIZE];
  size_t length = strlen(name);
  if (length > VA_NAME_MAX) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [38] new variable name '%s' is too long, truncated to %d chars\n", name,
             VA_NAME_MAX);
    memcpy(cut, name, VA_NAME_MAX);
    cut[VA_NAME_MAX] = '\0';
    name = cut;
  }
  if (!legalName(name))
    return wrer("[767] new shell variable '%s' is illegal (must use alphanumeric chars or . or _)",
                name);
  Store store = storeOf(type);
  if (!checkRoom(name, type, store)) return 0;
  int slot = type == WD_SEQUENCE ? sequenceSlot(name) : *store.count;
  if (slot < 0) return 0;

  // A failed name entry clears the record again and restores the current
  // map and table, so that the store stays unchanged.
  S_VAANY* record = recordAt(store, slot);
  S_VAMP* oldMap = sh->currentMap;
  S_VATB* oldTable = sh->currentTable;
  initRecord(record, name, type, store.recordSize);
  int level = sh->macroLevel + (frameIndex() > 0 && frameKeeps(type) ? 1 : 2);
  record->level = static_cast<signed char>(level);
  if (settingOn("l_bug"))
    wrou(" nwshva> %s (lv=%d , cumanslv=%d) \n", record->name, level, frameIndex());
  if (!enterName(record, type, slot)) {
    memset(record, 0, store.recordSize);
    sh->currentMap = oldMap;
    sh->currentTable = oldTable;
    return 0;
  }
  if (slot == *store.count) ++*store.count;
  *index = slot;
  return 1;
}

int mkshva(const char* name, int type, int* index) {
  // Look the name up as nwshva would store it.
  char cut[VA_NAME_SIZE];
  strncpy(cut, name, VA_NAME_MAX);
  cut[VA_NAME_MAX] = '\0';
  int position = fnimshob(cut);
  if (position >= 0) return nwshva(name, type, index);
  const S_VKSHOB& entry = sh->vkshob[~position];
  bool variable = hasRecord(entry.type) && entry.type != WD_MACRO;
  if (sh->macroLevel > 0 && variable && entryLevel(entry) <= sh->macroLevel && !frameKeeps(type))
    return nwshva(name, type, index);
  if (entry.type != type)
    return wrer("[765] Sorry, name  '%s'  is busy, use another name or delete it", name);
  *index = entry.index;
  return releaseContent(recordAt(storeOf(type), entry.index), type);
}
