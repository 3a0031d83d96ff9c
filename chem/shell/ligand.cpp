// The ligand setting: the tests that read LIGAND.selection in place, the
// ligand marks on molecules, the rewrites of the text after renames,
// splits and deletions, and the detached copy of the ligand.
#include "chem/shell/ligand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "engine/objects/commands/stripcopy.h"  // vkStripObject
#include "engine/objects/model/objcopy.h"       // cpObjectDataTo, ptobna, ptmlna
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // slotBit
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"  // KF_*
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace ligand {

const char kSetting[] = "LIGAND.selection";

// The setting's text in place; "" when it is missing or not a string.
const char* text() {
  if (!sh) return "";
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue(kSetting, &type));
  return type == WD_STRING && s && s->vu ? s->vu : "";
}

// The setting takes a copy of t; an allocation failure leaves it as it was.
void setText(const char* t) {
  if (!sh) return;
  int type = 0;
  S_VAST* s = static_cast<S_VAST*>(fnimnaValue(kSetting, &type));
  if (type != WD_STRING || !s) return;
  char* copy = *t ? msncpy(t, -1) : nullptr;
  if (*t && !copy) return;
  if (s->vu && s->vu != sh->emptyText) free(s->vu);
  s->vu = copy ? copy : const_cast<char*>(sh->emptyText);
}

size_t nameLength(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) n++;
  return n;
}

// [p, p + n) spells the NUL-padded name field exactly.
bool sameName(const char* p, size_t n, const char* field, size_t size) {
  return nameLength(field, size) == n && std::strncmp(p, field, n) == 0;
}

// The object name of a text: from its third character up to dot (empty
// when the dot comes earlier).
void objectPart(const char* t, const char* dot, const char** start, size_t* n) {
  *start = dot - t >= 2 ? t + 2 : dot;
  *n = static_cast<size_t>(dot - *start);
}

KivString joined(const KivString& objectName, const KivStringVector& names) {
  KivString out("a_");
  out += objectName;
  out.append('.');
  for (int i = 0; i < names.size(); i++) {
    if (i) out.append(',');
    out += names[i];
  }
  return out;
}

}  // namespace ligand

bool isLigandObj(const S_OB* object) {
  if (!object) return false;
  const char* t = ligand::text();
  if (std::strlen(t) < 2) return false;
  size_t n = ligand::nameLength(object->name, sizeof object->name);
  return n && std::strncmp(t + 2, object->name, n) == 0 && t[2 + n] == '.';
}

S_OB* fnLigandObj() {
  for (S_OB* ob = sh ? sh->firstObject : nullptr; ob; ob = ob->next)
    if (isLigandObj(ob)) return ob;
  return nullptr;
}

bool isLigandSelObj() {
  const char* dot = std::strchr(ligand::text(), '.');
  return dot && !dot[1];
}

bool isLigandConnected() {
  for (const S_OB* ob = sh ? sh->firstObject : nullptr; ob; ob = ob->next)
    if ((ob->selMask & slotBit(2)) && isLigandObj(ob)) return true;
  return false;
}

bool isLigandMol(const S_ML* molecule) {
  if (!molecule || !molecule->ob) return false;
  const char* t = ligand::text();
  const char* dot = std::strchr(t, '.');
  if (!dot) return false;
  const char* start;
  size_t n;
  ligand::objectPart(t, dot, &start, &n);
  if (!ligand::sameName(start, n, molecule->ob->name, sizeof molecule->ob->name)) return false;
  const char* p = dot + 1;
  if (!*p) return true;
  for (;;) {
    const char* comma = std::strchr(p, ',');
    size_t len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    if (ligand::sameName(p, len, molecule->name, sizeof molecule->name)) return true;
    if (!comma) return false;
    p = comma + 1;
  }
}

void selectLigands(S_OB* object) {
  for (S_ML* ml = object ? object->firstMol : nullptr; ml; ml = ml->next) {
    if (isLigandMol(ml)) {
      ml->flags |= NODE_LIGAND;
      ml->selMask |= LIGAND_MARK;
    } else {
      ml->flags &= ~NODE_LIGAND;
      ml->selMask &= ~LIGAND_MARK;
    }
  }
}

void clearLigands(S_OB* object) {
  for (S_ML* ml = object ? object->firstMol : nullptr; ml; ml = ml->next) {
    ml->flags &= ~NODE_LIGAND;
    ml->selMask &= ~LIGAND_MARK;
  }
}

void setLigandsFromSelection(S_OB* object) {
  if (!object) return;
  KivString out("a_");
  out += object->name;
  out.append('.');
  bool any = false;
  for (const S_ML* ml = object->firstMol; ml; ml = ml->next) {
    if (!(ml->flags & NODE_LIGAND)) continue;
    if (any) out.append(',');
    out += ml->name;
    any = true;
  }
  // No flagged molecule means no ligand, not the whole object.
  ligand::setText(any ? out.c_str() : "");
}

void setLigandObj(S_OB* object) {
  if (!object) return;
  const char* dot = std::strchr(ligand::text(), '.');
  if (!dot) return;
  KivString out("a_");
  out += object->name;
  out += dot;  // the "." and the molecule list
  ligand::setText(out.c_str());
}

void setLigandMol(S_ML* molecule) {
  if (!molecule || !molecule->ob) return;
  KivString out("a_");
  out += molecule->ob->name;
  out.append('.');
  out += molecule->name;
  ligand::setText(out.c_str());
}

int splitMolSelection(const KivString& text, KivString* objectName, KivStringVector* names) {
  const char* t = text.c_str();
  const char* dot = std::strchr(t, '.');
  if (!dot) return -1;
  const char* start;
  size_t n;
  ligand::objectPart(t, dot, &start, &n);
  if (objectName) *objectName = KivString(start, static_cast<int>(n));
  if (!dot[1]) return 0;
  KivStringVector list(KivString(dot + 1).split(','));
  if (names) *names = list;
  return list.size();
}

KivString removeMolFromSelection(const KivString& text, const S_ML* molecule) {
  if (!molecule) return text;
  KivString objectName("");
  KivStringVector names;
  splitMolSelection(text, &objectName, &names);
  KivString name(molecule->name, static_cast<int>(ligand::nameLength(molecule->name, sizeof molecule->name)));
  names.removeAllOf(name);
  return ligand::joined(objectName, names);
}

S_ML* fnMoleculeByName(const KivString& text) {
  const char* t = text.c_str();
  const char* dot = std::strchr(t, '.');
  if (!dot || std::strlen(t) < 2) return nullptr;
  // The object name is looked for within its first 128 characters.
  char objectName[129];
  std::snprintf(objectName, sizeof objectName, "%s", t + 2);
  if (char* cut = std::strchr(objectName, '.')) *cut = 0;
  S_OB* ob = ptobna(objectName);
  return ob ? ptmlna(dot + 1, ob) : nullptr;
}

VekMolob getLigand(S_OB* object, uint32_t mask) {
  VekMolob copy;
  if (!object || !copy.createObject()) return VekMolob();
  const unsigned long long options = KF_local | KF_selection | KF_strip | KF_graphic;
  const bool copied = cpObjectDataTo(copy.ob, object, nullptr, mask, object->name, 0, options);
  // The copy takes the source's record fields, its count among them: the
  // handle is the one owner, and a failed copy is freed with it.
  copy.ob->refCount = 1;
  if (!copied) return VekMolob();
  if (copy.ob->type == 0 && !vkStripObject(copy.ob, 1)) return VekMolob();
  return copy;
}
