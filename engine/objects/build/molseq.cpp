// Sequences from molecules: the letters of a molecule's residues of one
// class as a sequence variable linked to the molecule.
#include "engine/objects/build/molseq.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // for legalName
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/varstore.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace molseq {

enum { AMINO = 0, NUCL = 2, NAME_ROOM = 31 };

int classOf(const S_RE* re) { return re->rety ? re->rety->classIndex : -1; }

// The name of the new sequence before it is made legal and unique.
std::string baseName(const S_ML* ml, int withResolution, const char* given) {
  if (given) return std::string(given).substr(0, NAME_ROOM);
  const S_OB* ob = ml->ob;
  if (!ob) return ml->name;
  std::string name = std::string(ob->name).substr(0, NAME_ROOM) + "_" + ml->name;
  if (withResolution) {
    int tenths = static_cast<int>(10 * ob->resolution);
    char digits[8];
    if (ob->type == 1 && tenths >= 1 && tenths <= 99) snprintf(digits, sizeof digits, "%02d", tenths);
    else snprintf(digits, sizeof digits, "No");
    name += digits;
  }
  return name;
}

bool nameUsed(const char* name) {
  for (int i = 0; sh->vase && i < sh->nSequences; i++)
    if (!std::strcmp(sh->vase[i].name, name)) return true;
  return false;
}

// The name with the highest number used after it plus one.
std::string unique(const std::string& name) {
  if (!nameUsed(name.c_str())) return name;
  long long top = 0;
  for (int i = 0; sh->vase && i < sh->nSequences; i++) {
    const char* s = sh->vase[i].name;
    if (std::strncmp(s, name.c_str(), name.size()) || !std::isdigit(static_cast<unsigned char>(s[name.size()])))
      continue;
    long long v = std::strtoll(s + name.size(), nullptr, 10);
    if (v > top) top = v;
  }
  return name + std::to_string(top + 1);
}

char letterOf(const S_RE* re) {
  char c = re->rety ? re->rety->code : 0;
  return std::isalpha(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : 'X';
}

// The first line of the object's remark.
std::string comment(const S_ML* ml) {
  if (!ml->ob || !ml->ob->remark) return "";
  std::string r = ml->ob->remark;
  return r.substr(0, r.find('\n'));
}

}  // namespace molseq

int mkmlse(S_ML* ml, int withResolution, const char* given) {
  using namespace molseq;
  if (!ml) return 0;
  int amino = 0, nucl = 0;
  for (const S_RE* re = ml->firstRes; re; re = re->next) {
    amino += classOf(re) == AMINO;
    nucl += classOf(re) == NUCL;
  }
  if (amino + nucl == 0) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [52] %s in molecule %s ; no sequence formed\n", "no amino/nucl residues",
             ml->ob ? ml->name : "TZ");
    return 0;
  }
  int kind = nucl > (amino + nucl) / 2 ? NUCL : AMINO;
  std::string letters;
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (classOf(re) == kind) letters += letterOf(re);
  // A linked sequence with these letters stays (and the given name, when
  // one is given): checked first, since a new one of the same name would
  // take over its record.
  S_VASE* old = ml->seq;
  if (old && old->se && old->length == static_cast<int>(letters.size()) && letters == old->se &&
      (!given || !std::strcmp(old->name, given))) {
    if (settingOn("l_warn"))
      wrwarn(" Warning> [457] matching sequence '%s' already linked to a_%s.%s . Updating only the '%s' sstructure\n",
             old->name, ml->ob ? ml->ob->name : "", ml->name, old->name);
    return static_cast<int>(old - sh->vase) + 1;
  }
  std::string name = baseName(ml, withResolution, given);
  // A name that reads as a selection gets an x: a_1 becomes ax1.
  if (name.size() > 1 && name[1] == '_' && std::strchr("aAvV", name[0])) name[1] = 'x';
  name = legalName(name.c_str());
  if (!given) name = unique(name);
  int index = -1;
  if (!mkshva(name.c_str(), WD_SEQUENCE, &index) || index < 0) return wrer("[832] can not create sequence %s", name.c_str());
  S_VASE* s = &sh->vase[index];
  free(s->se);
  s->se = msncpy(letters.c_str(), -1);
  if (!s->se) return wrer("[833] can not allocate sequence for sequence %s", name.c_str());
  s->length = static_cast<int>(letters.size());
  free(s->de);
  s->de = msncpy(comment(ml).c_str(), -1);
  ml->seq = s;
  if (settingOn("l_bug")) wrou(">%s %s\n%s\n", s->name, s->de ? s->de : "", s->se);
  return index + 1;
}
