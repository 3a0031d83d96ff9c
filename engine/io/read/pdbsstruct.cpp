// HELIX and SHEET lines of the PDB reader: one pass over those lines of the
// text (noted as the text is split) after the last model sets the
// secondary-structure codes and identifiers of the residues they cover in
// every object of the read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/io/read/pdbread.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"

namespace {

const char kSsCodes[] = "?HWIYGLLTBPE_";

struct HelixSheet {
  char chain;
  long start, end;
  char startIns, endIns;
  char id[4];
  int cls;
};

// A residue as the records see it: number, insertion code, where it is.
struct Spot {
  int16_t number;
  char ins;
  S_RE* re;
};

// The molecules of every object of the read with their residues in
// chain order, gathered once: each record then walks these short rows
// instead of the residue records spread over the heap.
struct Chains {
  struct Molecule {
    char chain;
    std::vector<Spot> residues;
  };
  std::vector<Molecule> molecules;
  bool made = false;
  void make(const S_PDBRD& r) {
    made = true;
    for (S_OB* ob : r.objects)
      for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
        molecules.push_back({ml->chain, {}});
        for (S_RE* re = ml->firstRes; re; re = re->next) molecules.back().residues.push_back({re->number, re->ins, re});
      }
  }
};

bool startsAt(const Spot& re, const HelixSheet& s) {
  return re.number > s.start || (re.number == s.start && re.ins >= s.startIns);
}

bool notPastEnd(const Spot& re, const HelixSheet& s) {
  return re.number < s.end || (re.number == s.end && re.ins <= s.endIns);
}

// Applies the record to every molecule of the chain; true when any took it.
bool applyHelixSheet(const S_PDBRD& r, Chains& chains, const HelixSheet& s) {
  if (!chains.made) chains.make(r);
  bool applied = false;
  for (const Chains::Molecule& ml : chains.molecules) {
    if (ml.chain != s.chain) continue;
    size_t k = 0, n = ml.residues.size();
    while (k < n && !startsAt(ml.residues[k], s)) k++;
    if (k == n || !ml.residues[k].re->rety || ml.residues[k].re->rety->classIndex != PDB_AMINO) continue;
    for (; k < n && notPastEnd(ml.residues[k], s); k++) {
      ml.residues[k].re->ss = kSsCodes[s.cls];
      std::memcpy(ml.residues[k].re->ssid, s.id, sizeof s.id);
      applied = true;
    }
  }
  return applied;
}

// The class of a HELIX line; 0 for a class that is not used.
int helixClass(const S_PDBRD& r, const char* l, int i) {
  std::string text = pdbText(l, 39, 40);
  if (text.find_first_not_of(' ') == std::string::npos) {
    if (r.warn) wrwarn(" Warning> [388] bad HELIX record \"%s\", line %d of file %s\n", text.c_str(), i + 1, r.source);
    return 0;
  }
  char* end = nullptr;
  long c = std::strtol(text.c_str(), &end, 10);
  bool numeric = end != text.c_str() && std::string(end).find_first_not_of(' ') == std::string::npos;
  if (numeric && c >= 0 && c <= 10) {
    if (c == 1 || c == 3 || c == 5) return static_cast<int>(c);
    if (r.warn)
      wrwarn(" Warning> [3865] bad HELIX type \"%s\", (allowed 1,3, or 5) line %d of file %s. Use: assign sstructure\n",
             text.c_str(), i + 1, r.source);
    return 0;
  }
  if (r.warn) wrwarn(" Warning> [3115] bad HELIX record \"%s\", line %d of file %s\n", text.c_str(), i + 1, r.source);
  return 0;
}

}  // namespace

void pdbSecondaryStructure(S_PDBRD& r) {
  Chains chains;
  for (int i : r.ssLines) {
    const char* l = r.lines[static_cast<size_t>(i)];
    bool helix = pdbPrefix(l, "helix", 5), sheet = pdbPrefix(l, "sheet", 5);
    if (!helix && !sheet) continue;
    r.sstruct = false;
    int line = static_cast<int>(i);
    HelixSheet s{};
    s.chain = pdbColumn(l, helix ? 20 : 22);
    if (!pdbNumber(l, helix ? 22 : 23, helix ? 25 : 26, &s.start)) {
      if (helix) wrer("[3114] bad HELIX start, line %d of file %s", line + 1, r.source);
      else wrer("[3116] bad SHEET start, line %d of file %s\n%s", line + 1, r.source, l);
      continue;
    }
    s.startIns = pdbColumn(l, helix ? 26 : 27);
    if (!pdbNumber(l, 34, 37, &s.end)) {
      wrer("[3113] bad HELIX/SHEET end, line %d of file %s", line + 1, r.source);
      continue;
    }
    s.endIns = pdbColumn(l, 38);
    std::snprintf(s.id, sizeof s.id, "%s", pdbText(l, 12, 14).c_str());
    s.cls = helix ? helixClass(r, l, line) : 11;
    if (r.bug) {
      if (helix)
        wrou(" debug> HELIX(class %d) in chain %c:%4ld%c--%4ld%c\n", s.cls, s.chain, s.start, s.startIns, s.end,
             s.endIns);
      else
        wrou(" debug> SHEET in chain %c:%4ld%c--%4ld%c\n", s.chain, s.start, s.startIns, s.end, s.endIns);
    }
    if (applyHelixSheet(r, chains, s)) r.ssFound = true;
  }
}
