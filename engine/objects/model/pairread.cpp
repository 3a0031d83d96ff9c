// The read distance command (pairs of atom tokens and a label per line),
// findAtomByRenu, atnumMap, the saving of pairs' atom names and the
// restoring of their references into an edited ligand, the renaming of an
// object in every set, and the short text forms of sets and references.
#include "engine/objects/model/pairread.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/io/kivdir.h"
#include "base/io/kivregex.h"
#include "chem/shell/ligand.h"  // isLigandObj
#include "engine/functions/objects/vekname.h"
#include "engine/functions/text/fileopen.h"  // vkuopen
#include "engine/objects/build/objnames.h"  // atst
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selection_services.h"  // isLigandObj
#include "engine/objects/model/selslots.h"           // obFirstAtom
#include "engine/objects/model/vekmolob.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/names.h"  // tr321
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vardelete.h"  // dtParray
#include "engine/shell/vars/vkvars.h"
#include "engine/util/inbuffer.h"  // bgets
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"

namespace pairread {

const char kSyntax[] = "Syntax:\n read distance a_mol <s_file> [name=<s_name>] [delete] [add=<i_offs>]\n";
const unsigned long long kCloseError = 1ULL << 61;
// A token longer than this names no atom (molecule names hold 31
// characters, atom names 4): it is refused before it is split.
const int kTokenMax = 64;
// Residue numbers are 16-bit: more digits than this cannot name one and
// would overflow the sum with the offset.
const int kDigitsMax = 9;

// One atom token split and checked: molecule name (empty: any), residue
// letters (empty: none given), residue number as written and atom name.
struct Token {
  std::string molecule;
  std::string letters;
  int number = 0;
  std::string atom;
};

std::string group(const KivRegex& re, const std::string& text, int g) {
  int s = -1, l = -1, ws = 0, wl = 0, e = 0;
  if (!re.match(text.c_str(), s, l, ws, wl, e, static_cast<int>(text.size()), g) || s < 0) return "";
  return text.substr(static_cast<size_t>(s), static_cast<size_t>(l));
}

// Splits "mol/res/atom", "res/atom" or "res" (one part or four and more:
// the first is the residue, no atom name) and checks the residue part.
bool splitToken(const KivRegex& residue, const std::string& text, Token* t) {
  if (static_cast<int>(text.size()) > kTokenMax) return false;
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t slash = text.find('/', from);
    parts.push_back(text.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  std::string res = parts[0];
  if (parts.size() == 3) {
    t->molecule = parts[0];
    res = parts[1];
    t->atom = parts[2];
  } else if (parts.size() == 2) {
    t->atom = parts[1];
  }
  if (!residue.match(KivString(res.c_str(), static_cast<int>(res.size())))) return false;
  t->letters = group(residue, res, 1);
  std::string digits = group(residue, res, 2);
  if (digits.empty() || static_cast<int>(digits.size()) > kDigitsMax) return false;
  t->number = std::atoi(digits.c_str());
  if (t->atom.empty()) t->atom = "ca";
  return true;
}

bool sameLetters(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Warns when the letters given name neither the found residue nor its
// one-letter code.
void checkResidueName(const Token& t, const S_AT* atom, int which) {
  if (t.letters.empty() || !atom->re) return;
  const char* name = atom->re->name;
  if (sameLetters(t.letters, name)) return;
  if (t.letters.size() == 1 &&
      std::toupper(static_cast<unsigned char>(t.letters[0])) == std::toupper(static_cast<unsigned char>(tr321(name))))
    return;
  if (settingOn("l_warn"))
    wrwarn(" Warning> residue number %d has a different name: '%s' vs '%s' (%d).\n", t.number, name,
           t.letters.c_str(), which);
}

// The variable name: name= (an existing parray of that name is deleted at
// once) or the file's base name, made a valid shell name.
std::string variableName(const char* file, const char* given) {
  std::string name;
  if (given) {
    int index = -1;
    if (fnimna(given, &index) == WD_PARRAY) dtParray(index);
    name = given;
  } else {
    name = KivDir::fileNameSplit(KivString(file ? file : "def")).c_str();
  }
  return makeVekName(name.c_str(), -1, MKNAME_VALID);
}

// The one object whose selection mask holds the slot's bit; null after
// the message.
S_OB* selectedObject(unsigned int mask) {
  S_OB* found = nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & mask)) continue;
    if (found) return wrer("[4064] more than one object specified.%s", kSyntax), nullptr;
    found = ob;
  }
  if (!found) wrer("[4064] object not specified.%s", kSyntax);
  return found;
}

// Reads the pair lines of the open buffer into set; 0 after the message
// (the buffer is closed then).
int readPairs(VekPairDist* set, S_OB* ob, int slot, unsigned int mask, int offset) {
  KivRegex line(KivString("^(\\S+)\\s+(\\S+)\\s+(\\S.*)$"));
  KivRegex residue(KivString("^([A-Za-z]*)[\\-]*(\\d+)[']*$"));
  for (KivRegex* re : {&line, &residue})
    if (int e = re->compile(0)) {
      bclose(0, nullptr);
      return wrer("error in regular expression: '%s'", RegMessages[e < RegexErrorCount ? e : 1]);
    }
  for (char* text = bgets(); text; text = bgets()) {
    std::string s = text;
    if (s.find_first_not_of(" \t\r\n\f\v") == std::string::npos) continue;
    if (!line.match(KivString(s.c_str(), static_cast<int>(s.size())))) {
      KivString shown = KivString(s.c_str(), static_cast<int>(s.size())).truncated(20, KivString("..."));
      return bclose(kCloseError, "line '%s' does not match the format", shown.c_str());
    }
    AtomDescr refs[2];
    for (int t = 1; t <= 2; t++) {
      std::string token = group(line, s, t);
      Token k;
      if (!splitToken(residue, token, &k)) {
        KivString shown = KivString(token.c_str(), static_cast<int>(token.size())).truncated(kTokenMax, KivString("..."));
        return bclose(kCloseError, "expression '%s' does not match the format", shown.c_str());
      }
      int number = 0;
      S_AT* atom = findAtomByRenu(ob, mask, k.number + offset, k.atom.c_str(), k.molecule.c_str(), &number);
      if (!atom)
        return bclose(kCloseError, "atom %s/%d/%s not found (%d).", k.molecule.c_str(), k.number, k.atom.c_str(), t);
      checkResidueName(k, atom, t);
      refs[t - 1].obIndex = slot;
      refs[t - 1].atomIndex = number;
    }
    std::string label = group(line, s, 3);
    set->qAddPair(AtomPair(refs[0], refs[1], Vek2DLabel(label.c_str(), -1, 0, 0, 0), set->defaultGfMask()));
  }
  return 1;
}

}  // namespace pairread

int vkReadPairDist() {
  using namespace pairread;
  const char* given = gecmst(nullptr);
  const std::string file = given ? given : "";
  const int offset = geopii1(cm_add, 0);
  const char* option = geopst(cm_name);
  // The syntax names "delete": an existing variable of the name goes in
  // any case, so the word is taken and has no effect of its own.
  gecmop(cm_delete);
  const std::string name = variableName(given ? file.c_str() : nullptr, option);
  const int slotBit = gecmsl(-1);
  if (slotBit < 0 || slotBit > 31) return wrer("as_ is required. %s\n", kSyntax);
  const unsigned int mask = 1u << slotBit;
  S_OB* ob = selectedObject(mask);
  if (!ob) return 0;
  if (!vkuopen(0, given ? file.c_str() : nullptr, nullptr, nullptr, nullptr, "Residue pairs")) return 0;
  std::unique_ptr<VekPairDist> set(new VekPairDist());
  set->type = ADIST_DISTANCE;
  const int slot = set->qAddObject(ob);
  if (!readPairs(set.get(), ob, slot, mask, offset)) return 0;
  VekPairDist* kept = set.get();
  if (makeShellParray1(kept, PT_LABEL3D, KivString(name.c_str()), 0) == static_cast<unsigned int>(-1))
    return bclose(kCloseError, "unable to create shell object '%s'.", name.c_str());
  set.release();  // the variable owns it now
  kept->prepareCoordinates();
  return bclose(0, " Info> %d distance pairs successfully read from the file %s into variable %s",
                kept->pairs.size(), file.c_str(), name.c_str());
}

S_AT* findAtomByRenu(const S_OB* object, unsigned int mask, int number, const char* atomName,
                     const char* molName, int* atomNumber) {
  if (atomNumber) *atomNumber = 0;
  if (!object || !atomName) return nullptr;
  const bool anyMol = !molName || !*molName;
  int n = 0;
  for (S_AT* a = obFirstAtom(object); a; a = a->next, n++) {
    const S_RE* re = a->re;
    if (!re || !re->ml || re->number != number || !(re->selMask & mask)) continue;
    if (!anyMol && std::strcmp(re->ml->name, molName) != 0) continue;
    if (std::strcmp(a->name, atomName) != 0) continue;
    if (atomNumber) *atomNumber = n;
    return a;
  }
  return nullptr;
}

KivMap<KivString, int> atnumMap(const S_OB* object) {
  KivMap<KivString, int> map;
  int n = 0;
  for (const S_AT* a = object ? obFirstAtom(object) : nullptr; a; a = a->next, n++)
    map.insert(KivString(a->name), n);  // a later atom of the same name replaces the earlier
  return map;
}

// ---- atom names across a ligand edit

void VekPairDist::saveAtomNames() {
  buildCache();
  savedAtomNames.unlink();
  savedAtomNames.clear();
  for (const AtomPair& p : pairs) {
    KivStringVector names;
    for (const AtomDescr& d : p.atoms) names.append(d.atom ? KivString(d.atom->name) : KivString());
    savedAtomNames.append(names);
  }
}

bool VekPairDist::restoreFromAtomNames() {
  if (savedAtomNames.size() != pairs.size()) return false;
  GVector<KivMap<KivString, int>> maps(objects.size());
  for (int j = 0; j < objects.size(); j++) {
    if (objects[j].name.isNull()) continue;
    S_OB* ob = VekMolob::findObByName(objects[j].name);
    if (ob && isLigandObj(ob)) maps.r(j) = atnumMap(ob);
  }
  auto mapOf = [&](int slot) -> const KivMap<KivString, int>* {
    return slot >= 0 && slot < maps.size() && !maps[slot].isNull() ? &maps[slot] : nullptr;
  };
  pairs.unlink();
  GVector<AtomPair> kept;
  for (int i = 0; i < pairs.size(); i++) {
    AtomPair p = pairs[i];
    const KivStringVector& names = savedAtomNames[i];
    p.atoms.unlink();
    bool found = true;
    for (int k = 0; k < p.atoms.size() && found; k++) {
      AtomDescr& d = p.atoms.r(k);
      const KivMap<KivString, int>* map = mapOf(d.obIndex);
      if (!map) continue;
      auto it = k < names.size() ? map->find(names[k]) : map->end();
      if (it == map->end()) found = false;
      else d.atomIndex = it.value();
    }
    if (found) kept.append(p);
  }
  pairs = kept;
  prepareCoordinates();
  return true;
}

int saveCnAtomNames() {
  VekPairDist::forEachUserSet([](VekPairDist* s) {
    if (s->type != ADIST_DRESTRAINT) return;
    s->saveAtomNames();
    s->clearCache();
  });
  return 1;
}

int restoreCnAtomNames() {
  VekPairDist::forEachUserSet([](VekPairDist* s) {
    if (s->type == ADIST_DRESTRAINT) s->restoreFromAtomNames();
  });
  return 1;
}

// ---- renaming

bool VekPairDist::renameObject(const KivString& oldName, const KivString& newName) {
  int slot = -1;
  if (!objHash.take(oldName, &slot)) return false;
  clearCache();
  objHash.add(newName, slot);  // a name already there keeps its index
  objects.unlink();
  if (slot >= 0 && slot < objects.size()) objects.r(slot).name = newName;
  return true;
}

int rename_in_pairdist(const char* oldName, const char* newName) {
  if (!oldName || !newName) return 1;
  const KivString from(oldName), to(newName);
  VekPairDist::forEachUserSet([&](VekPairDist* s) { s->renameObject(from, to); });
  return 1;
}

// ---- text forms

KivString VekPairDist::print() const {
  char text[32];
  std::snprintf(text, sizeof text, "distances[%d]", pairs.size());
  return KivString(text);
}

KivString VekPairDist::printAdescr(const AtomDescr& d) const {
  char text[1024];  // room for three huge coordinates
  if (d.obIndex == -1) {
    std::snprintf(text, sizeof text, "(%.2f,%.2f,%.2f)", d.xyz[0], d.xyz[1], d.xyz[2]);
  } else if (d.obIndex < 0) {
    return KivString("null");
  } else if (d.atom) {
    return KivString(atst(d.atom));
  } else {
    const S_OB* ob = findOb(d.obIndex);
    std::snprintf(text, sizeof text, "%s.//%d", ob ? ob->name : "?", d.atomIndex + 1);
  }
  return KivString(text);
}
