// Least form of model building for the rename command: bdAtom's renaming
// half (element, name, atom code and colours of selected atoms) and the
// generic MMFF type of a name. Replaced when the build command lands.
#include "engine/shell/build_services.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "engine/forcefield/atomcodes.h"  // MMFFtoCD
#include "engine/objects/objtree.h"
#include "engine/objects/selslots.h"
#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"  // compileLists, vkRedraw, notSupported
#include "engine/shell/messages.h"
#include "engine/shell/nametable.h"  // settingOn
#include "engine/shell/rename_services.h"  // atomUniqueName
#include "engine/shell/vkshell.h"

// The element colour of an atom (graphics/dscolor.cpp). Programs without
// the display keep this one: 0 leaves the colours unassigned, and the
// display gives them when it first draws the atom.
__attribute__((weak)) int atkr(const S_AT*) { return 0; }

namespace build_services {

const char kAtomSyntax[] =
    "Syntax:\n"
    "  build atom <as_> <s_Element> <i_bondType> [simple] # adds atom\n"
    "  build atom <as_> <s_Element> 0 [simple]            # changes name and type\n";

// The element's letters as atom names spell them: "N" -> "n", "CL" -> "Cl".
// False for anything but one or two letters, which would make names that
// no selection can name (or that carry selection syntax of their own).
bool elementText(const char* element, char out[3]) {
  const size_t n = element ? std::strlen(element) : 0;
  if (n < 1 || n > 2) return false;
  for (size_t i = 0; i < n; i++)
    if (!std::isalpha(static_cast<unsigned char>(element[i]))) return false;
  out[0] = element[0];
  out[1] = n == 2 ? static_cast<char>(std::tolower(static_cast<unsigned char>(element[1]))) : 0;
  out[2] = 0;
  if (n == 1) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
  return true;
}

void colourAtom(S_AT* at) {
  const unsigned char c = static_cast<unsigned char>(atkr(at) & 0xFF);
  unsigned char* bytes[] = {&at->wireColor,      &at->stickColor,    &at->cpkColor,      &at->ballColor,
                            &at->surfaceColor,   &at->skinColor,     &at->atomLabelColor, &at->varLabelColor,
                            &at->atomBaseColor,  &at->atomSiteColor, &at->angleLabelColor};
  for (unsigned char* b : bytes) *b = c;
}

}  // namespace build_services

int fnMMFFty_generic(const S_AT_* atom) {
  const char* n = atom ? atom->name : "";
  switch (n[0]) {
    case 'B': return n[1] == 'r' ? 13 : 0;
    case 'C': return n[1] == 'l' ? 12 : 0;
    case 'b':
    case 'n': return 8;
    case 'c': return 1;
    case 'f': return 11;
    case 'h': return 5;
    case 'i': return 14;
    case 'o': return 6;
    case 'p': return 25;
    case 's': return 15;
    default: return 0;
  }
}

int bdAtom(int slot, const char* element, int bondType, unsigned long long flags) {
  using namespace build_services;
  S_AT* first = slot > 0 && slot < VK_SLOTS ? fnNextAtom(nullptr, slot) : nullptr;
  if (!first) return wrer(" Empty selection. %s", kAtomSyntax);
  if (bondType != 0) return notSupported();  // adding atoms belongs to the build command
  // Every atom is checked before the first changes.
  std::vector<S_AT*> atoms;
  for (S_AT* at = first; at; at = fnNextAtom(at, slot)) {
    const S_OB* ob = at->re && at->re->ml ? at->re->ml->ob : nullptr;
    if (!ob || ob->type == 0) return wrer(" can only add atoms in non-VEK object. %s", kAtomSyntax);
    atoms.push_back(at);
  }
  char name[3];
  if (!elementText(element, name)) return wrer(" illegal element '%s'. %s", element ? element : "", kAtomSyntax);
  // The generic type depends only on the element the names begin with.
  S_AT probe{};
  std::memcpy(probe.name, name, sizeof name);
  const int type = fnMMFFty_generic(&probe);
  S_ATCD* code = nullptr;
  if (type) {
    const int k = MMFFtoCD(type);
    if (k < 0 || !sh->atomCodes) return 0;
    code = &sh->atomCodes[k];
  }
  const bool info = settingOn("l_info");
  for (S_AT* at : atoms) {
    char old[5];
    std::memcpy(old, at->name, sizeof old);
    const char* unique = atomUniqueName(at, name);
    if (info) wrou(" Info> '%s' atom modified to '%s'\n", old, unique);
    std::memcpy(at->name, unique, sizeof at->name);
    at->name[sizeof at->name - 1] = 0;
    if (code && (!at->code || at->code->mmffType != type)) at->code = code;
    colourAtom(at);
  }
  if ((flags & KF_graphic) && sh->graphicsActive) {
    compileLists(64, 0);
    vkRedraw(1);
  }
  return 1;
}
