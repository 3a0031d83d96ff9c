// The atom-code reader. A " vw5 " column header switches "cod " records
// from the seven-field form to the eight-field form with the ECEPP/05 type;
// names go into the list of distinct names in order of first appearance.
// The word after the name, when it is an element symbol, is the code's
// element ("-": none); without it the element is the name's beginning.
#include "engine/forcefield/energy/atomcodes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>  // for free
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/forcefield/energy/elements.h"
#include "engine/forcefield/energy/fieldscan.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/partexts.h"
#include "engine/objects/model/objtree.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/util/vkalloc.h"

namespace atomcodes {

typedef char S_ATCDNAME[7];

// Column 13, counted from 1, of code 1's line holds '5' in a text laid out
// for this reader: the last digit of the MMFF type in "cod %4d %4d".
const int kLayoutColumn = 12;
const int kLastVirtualDefault = 303;

// The positions (1-based) of the names a read has entered, by name: each
// record would otherwise search the list of a few hundred names.
typedef std::unordered_map<std::string, int> NameIndex;

// The position of name in the list (1-based), entering it when new; the
// read's index of the list's names goes along.
int enterName(const char* name, NameIndex* index) {
  auto known = index->find(name);
  if (known != index->end()) return known->second;
  std::snprintf(sh->atcdNames[sh->natcdNames], 7, "%s", name);
  index->emplace(name, ++sh->natcdNames);
  return sh->natcdNames;
}

// A symbol as written in the periodic table ("H", "Cl", "D" deuterium),
// looked up in the engine's table, which writes one-letter symbols in lower
// case.
bool isElementSymbol(const char* word) {
  if (!std::isupper(static_cast<unsigned char>(word[0]))) return false;
  if (word[1] && (!std::islower(static_cast<unsigned char>(word[1])) || word[2])) return false;
  char symbol[3] = {word[0], word[1], 0};
  if (!word[1]) symbol[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  return fnMendel_old(symbol) >= 0;
}

// The element of a record: the element word after the name, none for "-",
// else (libraries without the word) the first characters of the name.
void setElement(S_ATCD_* c, const char* word) {
  if (!std::strcmp(word, "-")) {
    c->element[0] = 0;
    return;
  }
  // At most three characters, as "%.3s" writes them (without a formatter
  // call per record).
  const char* from = isElementSymbol(word) ? word : c->name;
  size_t n = 0;
  while (n < 3 && n + 1 < sizeof c->element && from[n]) n++;
  std::memcpy(c->element, from, n);
  c->element[n] = 0;
}

// One "cod " record; 0 when it does not scan or the code is out of range.
// bug: the debug listing is on (looked up once per text, not per line).
int codeRecord(const char* line, int withEcepp05, bool bug, NameIndex* names) {
  int code = -1;
  short mmff = 0, vw = 0, vw5 = 0, hb = 0, hd = 0;
  float weight = 0, surface = 0;
  char name[7] = "", word[4] = "";
  int n = withEcepp05 ? ffScan(line + 4, "%d%hd%hd%hd%hd%hd%f%f%6s%3s", &code, &mmff, &vw, &vw5, &hb,
                                    &hd, &weight, &surface, name, word)
                      : ffScan(line + 4, "%d%hd%hd%hd%hd%f%f%6s%3s", &code, &mmff, &vw, &hb, &hd,
                                    &weight, &surface, name, word);
  if (n < (withEcepp05 ? 9 : 8) || code < 0 || code >= VK_ATOM_CODES) return 0;
  if (code == 1 && (static_cast<int>(std::strlen(line)) <= kLayoutColumn || line[kLayoutColumn] != '5') &&
      settingOn("l_warn"))
    wrwarn(" Warning> [256] vek.cod may be incompatible with the current VEK executable\n"
           "   The 1st line was changed or the MMFF code column is missing (add it from new vek.cod)\n");
  S_ATCD_* c = &sh->atomCodes[code];
  c->mmffType = mmff;
  c->vdwType = c->vdwType2 = vw;
  c->vdwTypeEcepp05 = withEcepp05 ? vw5 : 0;
  c->hbondType = hb;
  c->hydrationType = hd;
  c->weight = weight;
  c->surface = surface;
  std::memcpy(c->name, name, sizeof c->name);
  setElement(c, word);
  c->nameNumber = static_cast<int16_t>(enterName(name, names));
  c->defined = 1;
  if (code + 1 > sh->natcd) sh->natcd = code + 1;
  if (bug)
    wrou("atcd>  %4d %4d %4d %4d %7.3f %7.2f %-4s\n", code, mmff, vw, hb, weight, surface, name);
  return 1;
}

// The virtual atoms 300-303 when the text stops before them.
void addVirtualCodes(NameIndex* names) {
  int warn = settingOn("l_warn");
  if (warn)
    wrwarn(" Warning> [257] incomplete atom code library %s : virtual atom types (e.g. %d) are missing\n",
           ffLabel(), kLastVirtualDefault);
  for (int code = VK_FIRST_VIRTUAL; code <= kLastVirtualDefault; code++) {
    S_ATCD_* c = &sh->atomCodes[code];
    if (c->defined) continue;
    std::memset(c, 0, sizeof *c);
    std::strcpy(c->name, "v");
    c->hbondType = 1;
    c->nameNumber = static_cast<int16_t>(enterName("v", names));
    c->defined = 1;
  }
  sh->natcd = kLastVirtualDefault + 1;
  if (warn)
    wrwarn(" Warning> [258] default virtual atom types (%d..%d) are added\n", VK_FIRST_VIRTUAL,
           kLastVirtualDefault);
}

S_ATCDNAME* newNames() { return NNEW0(S_ATCDNAME, VK_ATOM_CODES + 2); }

}  // namespace atomcodes

int rd_atcd(const char*, unsigned long long) {
  using namespace atomcodes;
  ffLibName("LIBRARY.cod");
  if (!sh->atomCodes) return 0;
  if (!sh->atcdNames && !(sh->atcdNames = atomcodes::newNames())) return 0;
  sh->natcdNames = 0;
  sh->natcd = 0;
  std::strcpy(sh->atomCodes[0].name, "?");
  if (!ffOpenText(parText(PT_VEKCOD), parTextLabel(PT_VEKCOD))) return 0;
  int lineNo = 0, withEcepp05 = 0;
  const bool bug = settingOn("l_bug");
  NameIndex names;
  for (char* line; (line = ffLine(&lineNo));) {
    if (std::strstr(line, " vw5 ")) withEcepp05 = 1;
    if (!ffRecord(line, "cod ")) continue;
    if (!codeRecord(line, withEcepp05, bug, &names)) return ffClose(1, "[3529] while reading line %d from %s", lineNo, ffLabel());
  }
  // United atoms take the van der Waals type of their heavy atom.
  const int united[3][2] = {{150, 111}, {160, 112}, {170, 113}};
  for (const auto& u : united)
    if (sh->atomCodes[u[0]].defined) sh->atomCodes[u[0]].vdwType2 = sh->atomCodes[u[1]].vdwType;
  if (sh->natcd <= kLastVirtualDefault) addVirtualCodes(&names);
  sh->atcdNames[sh->natcdNames][0] = 0;
  rehash_mmff2atcd();
  return ffClose(0, " Info> %4d atom codes read from %s", sh->natcd, ffLabel());
}

int MMFFtoCD(int type) {
  if (type == 0) return 0;
  if (type < 0 || type > 199) return (wrer("[634] Invalid mmff type %d", type), -1);
  if (!sh->mmff2atcd[type]) return (wrer("[635] Could not find appropriate atom code for mmff type %d", type), -1);
  return sh->mmff2atcd[type];
}

void rehash_mmff2atcd() {
  std::memset(sh->mmff2atcd, 0, sizeof sh->mmff2atcd);
  for (int code = VK_ATOM_CODES - 1; sh->atomCodes && code >= 0; code--) {
    const S_ATCD_& c = sh->atomCodes[code];
    if (c.defined && c.mmffType > 0 && c.mmffType < 200) sh->mmff2atcd[c.mmffType] = code;
  }
  if (!settingOn("l_bug")) return;
  for (int t = 0; t < 200; t++) {
    wrou("%s %4d", t % 10 ? "" : "mmff2atcd ", sh->mmff2atcd[t]);
    if (t % 10 == 9) wrou("\n");
  }
}

void freeAtomCodeNames() {
  free(sh->atcdNames);
  sh->atcdNames = nullptr;
  sh->natcdNames = 0;
}
