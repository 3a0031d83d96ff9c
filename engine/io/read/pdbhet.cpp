// HET, HETNAM and MODRES lines of the PDB reader: the table of HET groups
// (name, text, atom count, bound mark) that decides which groups join the
// residue they share a number with, and the list of modified residues
// with their "MOD_RES" sites.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/io/read/pdbread.h"
#include "chem/commands/stdresidues.h"  // isStdResName
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

namespace {

void hetTrim(std::string* s) {
  while (!s->empty() && s->back() == ' ') s->pop_back();
}

// The first word from column c on, at most three characters.
std::string hetGroupName(const char* l, int c) {
  std::string f = pdbText(l, c, static_cast<int>(std::strlen(l)));
  size_t a = f.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = f.find(' ', a);
  std::string w = f.substr(a, b == std::string::npos ? std::string::npos : b - a);
  return w.substr(0, 3);
}

bool boundText(const std::string& t) {
  return t.find("bound") != std::string::npos || t.find("bonded") != std::string::npos ||
         t.find("linked") != std::string::npos;
}

// The pointer leads into the vector r.het, so it holds only until the next push_back there.
S_PDBRD::Het* hetFind(S_PDBRD& r, const std::string& name) {
  for (S_PDBRD::Het& h : r.het)
    if (name == h.name) return &h;
  return nullptr;
}

// Works from both text and count, so it must run again after either changes. A group of 3 atoms is
// bound whatever its text says; one of 4 needs a word that boundText looks for.
void markBound(S_PDBRD::Het& h) { h.bound = boundText(h.text) || h.atoms < 4; }

}  // namespace

const S_PDBRD::Het* pdbHetGroup(const S_PDBRD& r, const char* name) {
  for (const S_PDBRD::Het& h : r.het)
    if (!std::strcmp(h.name, name)) return &h;
  return nullptr;
}

void pdbHetLine(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  std::string name = hetGroupName(l, 8);
  if (name.empty()) return;
  long atoms = std::strtol(pdbText(l, 21, static_cast<int>(std::strlen(l))).c_str(), nullptr, 10);
  S_PDBRD::Het* h = hetFind(r, name);
  if (h) {
    // Several HET lines of one group share an entry that keeps the largest count: 43 and then 40
    // leaves 43.
    if (atoms > h->atoms) h->atoms = static_cast<int>(atoms);
  } else if (atoms > 0 && r.het.size() < 128) {
    // A new group needs a positive count and a table of fewer than 128 entries; otherwise h stays
    // null and the line is dropped.
    S_PDBRD::Het made{};
    std::snprintf(made.name, sizeof made.name, "%s", name.c_str());
    made.atoms = static_cast<int>(atoms);
    r.het.push_back(made);
    h = &r.het.back();
  }
  if (!h) return;
  if (h->text.size() < 3 && std::strlen(l) >= 31 && l[30] != ' ') {
    h->text += pdbText(l, 31, 70);
    hetTrim(&h->text);
  }
  markBound(*h);
  if (r.bug) wrou(">HET  |%s|  %d %s\n", h->name, h->atoms, h->text.c_str());
}

void pdbHetnamLine(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  std::string name = hetGroupName(l, 11);
  S_PDBRD::Het* h = name.empty() ? nullptr : hetFind(r, name);
  if (!h) return;
  int index = static_cast<int>(h - r.het.data());
  // Successive HETNAM lines of one group build up its text, while a change of group starts it
  // anew. An index is remembered because a pointer would go stale when r.het grows.
  if (r.lastHetnam != index) h->text.clear();
  r.lastHetnam = index;
  // The text starts at the first non-blank after the name.
  size_t at = std::string(l).find(name, 10) + name.size();
  // The offset counts from 0 and pdbText from 1: a name at offsets 11 to 13 gives at = 14, and the
  // text is read from column 15.
  std::string t = std::strlen(l) > at ? pdbText(l, static_cast<int>(at) + 1, 60) : "";
  size_t a = t.find_first_not_of(' ');
  if (a != std::string::npos && h->text.size() < 240) h->text += t.substr(a);
  hetTrim(&h->text);
  markBound(*h);
}

void pdbModresLine(S_PDBRD& r, int i) {
  const char* l = r.lines[i];
  if (std::strlen(l) < 23) {
    wrer("[3106] bad MODRES record in line %d of file %s", i + 1, r.source);
    return;
  }
  std::string modified = hetGroupName(l, 13), standard = hetGroupName(l, 25);
  // Only a standard parent residue puts the group on the modres list; the site below is made
  // either way.
  if (isStdResName(standard.c_str())) r.modres.push_back(modified);
  // Ten characters: name in four, chain, number in four, insertion code. The padding keeps that
  // width.
  std::string residue = pdbText(l, 13, 16) + pdbText(l, 17, 17) + pdbText(l, 19, 22) + pdbText(l, 23, 23);
  residue.resize(10, ' ');
  std::string description;
  if (modified == standard) {
    description = pdbText(l, 30, static_cast<int>(std::strlen(l)));
  } else {
    // Column 29 is taken along so that its blank parts the names from the text, as in "met->mse
    // selenomethionine".
    description = standard + "->" + modified + pdbText(l, 29, static_cast<int>(std::strlen(l)));
  }
  hetTrim(&description);
  S_PDBRD::Site& s = pdbNewSite(r, "MOD_RES", description);
  s.residues.push_back(residue);
  // Keeps resolved in step with residues, one entry for each.
  s.resolved.push_back(nullptr);
}
