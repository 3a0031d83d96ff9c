// What every sequence reader shares: the list of sequences the current read
// made, its start and end (the store grown once, name-table entries
// appended unsorted meanwhile), the variable made from a file's name,
// storing residues and description, the reconciliation of identically
// named entries afterwards and the progress line of large reads.
#include "engine/sequence/align/seqread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/functions/objects/vekname.h"
#include "engine/sequence/align/alitext.h"  // seqInAli
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/delparts.h"  // dtSeqPre, dtSeqPost
#include "engine/shell/vars/varstore.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"

S_VASE** pseli = nullptr;
int npseli = 0;
S_VAAL* cual = nullptr;
char groupName[128] = "";

namespace seqread_common {

const char kOrigMarker[] = " Orig.name: ";

int capacity = 0;                          // entries pseli has room for
std::unordered_set<std::string> readNames;  // names this read made (appended, so lookups miss them)
// The first number not yet tried for each name read again: every number
// below it gave a name already taken, and names are only added during a
// read, so a file of one name repeated costs one probe per entry.
std::unordered_map<std::string, int> nextRepeat;

// One more entry in the list: a larger scratch copy when it is full (a
// reader that counted too few entries), and a store slot for it.
bool roomInList() {
  if (npseli < capacity) return true;
  int more = capacity > 0 ? capacity : 16;
  S_VASE** list = static_cast<S_VASE**>(banew(sizeof(S_VASE*) * static_cast<size_t>(capacity + more)));
  if (!list) return false;
  if (npseli) std::memcpy(list, pseli, sizeof(S_VASE*) * static_cast<size_t>(npseli));
  pseli = list;
  capacity += more;
  return true;
}

// A name not used by any variable nor by a sequence of this read.
std::string uniqueRepeatName(const std::string& name) {
  auto numbered = [&](int n) {
    std::string digits = std::to_string(n);
    return name.substr(0, VA_NAME_MAX - digits.size()) + digits;
  };
  auto taken = [](const std::string& c) { return readNames.count(c) || fnimna(c.c_str(), nullptr) != WD_UNKNOWN; };
  // The name itself, then the name with 2, 3, ... the first one free.
  auto next = nextRepeat.find(name);
  int n = next == nextRepeat.end() ? 2 : next->second;
  std::string candidate = n > 2 ? numbered(n++) : makeVekName(name.c_str(), -1, MKNAME_VALID | MKNAME_UNIQUE);
  for (; taken(candidate); n++) candidate = numbered(n);
  nextRepeat[name] = n;
  return candidate;
}

// The level byte an entry's record keeps after its name field.
int levelOf(const S_VKSHOB& e) { return e.name[VA_NAME_SIZE]; }

}  // namespace seqread_common

int seqReadBegin(int entries) {
  if (entries < 0) entries = 0;
  seqread_common::readNames.clear();
  seqread_common::nextRepeat.clear();
  cual = nullptr;
  npseli = 0;
  seqread_common::capacity = 0;
  pseli = nullptr;
  if (!expand_vase(entries)) return 0;
  pseli = static_cast<S_VASE**>(banew(sizeof(S_VASE*) * static_cast<size_t>(entries > 0 ? entries : 1)));
  if (!pseli) return 0;
  seqread_common::capacity = entries > 0 ? entries : 1;
  sh->appendMode = 1;
  return 1;
}

void seqReadEnd() {
  // A read that failed before its reconciliation leaves names appended
  // unsorted, perhaps twice: reconciled here, lookups work again.
  if (sh->appendMode) seqReadReconcile();
  sh->appendMode = 0;
  seqread_common::readNames.clear();
  seqread_common::nextRepeat.clear();
}

S_VASE* seqReadVariable(const char* fileName, bool* renamed, bool uniqueRepeat) {
  using namespace seqread_common;
  const char* given = nullptr;
  std::string name = legalSeqName(fileName, static_cast<int>(std::strlen(fileName)), &given);
  if (renamed) *renamed = given != nullptr;
  // A member of an alignment keeps its record: the new one gets a name of
  // its own.
  if (sh->nAlignments > 0 && fnimna(name.c_str(), nullptr) == WD_SEQUENCE && seqInAli(name.c_str(), nullptr, nullptr) >= 0)
    name = uniqueRepeatName(name);
  if (uniqueRepeat && readNames.count(name)) {
    std::string unique = uniqueRepeatName(name);
    if (settingOn("l_info"))
      wrou(" Info> sequence %s occurs again in file %s and is read as %s\n", name.c_str(), sh->gbfina, unique.c_str());
    name = unique;
  }
  if (!roomInList()) return nullptr;
  if (sh->nSequences >= sh->MnSequences && !expand_vase(1)) return nullptr;
  int index = -1;
  if (!mkshva(name.c_str(), WD_SEQUENCE, &index) || index < 0 || index >= sh->MnSequences) return nullptr;
  S_VASE* s = &sh->vase[index];
  pseli[npseli++] = s;
  readNames.insert(name);
  return s;
}

int seqReadStore(S_VASE* s, const char* residues, int n, const char* description, const char* fileName,
                 bool renamed) {
  using namespace seqread_common;
  if (n < 0) n = 0;
  char* text = msnew(n);
  if (!text) return 0;
  if (n) std::memcpy(text, residues, static_cast<size_t>(n));
  char* de = nullptr;
  if (renamed) {
    std::string d = description ? description : "";
    d += kOrigMarker;
    d += fileName ? fileName : "";
    de = msncpy(d.c_str(), -1);
    if (!de) return std::free(text), 0;
  } else if (description && *description) {
    de = msncpy(description, -1);
    if (!de) return std::free(text), 0;
  }
  std::free(s->se);
  std::free(s->de);
  s->se = text;
  s->de = de;
  s->length = n;
  return 1;
}

int seqReadReconcile() {
  using namespace seqread_common;
  sh->appendMode = 0;
  soimshob();
  // Of each run of equally named sequence entries of one level, all but
  // the record of the highest store index go.
  std::vector<int> gone;
  for (int i = 0; i < sh->nNames;) {
    const S_VKSHOB& e = sh->vkshob[i];
    int j = i + 1;
    if (e.type == WD_SEQUENCE) {
      int keep = e.index;
      while (j < sh->nNames && sh->vkshob[j].type == WD_SEQUENCE && !std::strcmp(sh->vkshob[j].name, e.name) &&
             levelOf(sh->vkshob[j]) == levelOf(e)) {
        int k = sh->vkshob[j].index;
        gone.push_back(k < keep ? k : keep);
        if (k > keep) keep = k;
        j++;
      }
    }
    i = j;
  }
  // Emptied first, the name table tidied once after: one pass however
  // many entries of the file share a name.
  int deleted = 0;
  for (int index : gone)
    if (index >= 0 && index < sh->nSequences && sh->vase[index].name[0] &&
        !(sh->vase[index].flags & VA_PROTECTED)) {
      dtSeqPre(index);
      deleted++;
    }
  if (deleted) dtSeqPost(deleted);
  if (deleted && settingOn("l_info"))
    wrou(" Info> %d sequence%s have same names and are overwritten\n", deleted, deleted > 1 ? "s" : "");
  // The list keeps each live sequence once: a record taken over twice or
  // deleted above must not reach a group or an alignment.
  if (pseli && npseli) {
    std::vector<unsigned char> seen(static_cast<size_t>(sh->MnSequences) + 1, 0);
    int n = 0;
    for (int i = 0; i < npseli; i++) {
      S_VASE* s = pseli[i];
      long k = s - sh->vase;
      if (k < 0 || k >= sh->MnSequences || !s->name[0] || seen[static_cast<size_t>(k)]) continue;
      seen[static_cast<size_t>(k)] = 1;
      pseli[n++] = s;
    }
    npseli = n;
  }
  return deleted;
}

void seqReadProgress(long done, long entries) {
  if (done <= 0 || done % 100000 || !settingOn("l_info")) return;
  wrou("\r %.1f/%.3f million seq. read\r", done / 1e6, entries / 1e6);
  std::fflush(sh->fpou ? sh->fpou : stdout);
}
