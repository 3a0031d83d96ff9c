// The residue tables and the renaming of MOL2 residues: a residue is
// recognised by the graph of its heavy atoms, not by its name alone, so a
// residue whose side chain is broken in the file still gets its backbone
// names from a generic pattern.
#include "chem/commands/stdresidues.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>

#include "chem/commands/mol2protein.h"
#include "chem/model/chemdata.h"
#include "base/values/numvector.h"
#include "chem/model/chemrecords.h"
#include "chem/smiles/matcher.h"
#include "engine/objects/build/bondlists.h"  // S_MOL2_BO
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn

// Gives the atoms of amino acid residues standard names by matching each residue's graph against
// templates. The tables pair a pattern with a name list in the pattern's atom order, so the two
// must be edited together. toChemVector parses them, and assignStandardNames keeps the parsed
// templates for later calls. It splits the atoms into residues, picks a template by residue name,
// builds a small chemical from the residue's own bonds and lets renameBy copy the names. The
// generic rows are the fallback, and the backbone hydrogen is named last because that step looks
// for the atom called n.
const S_STD_RES standardRes[] = {
    {"ala", "NC(C)C=O", "n,ca,cb,c,o", ""},
    {"asp", "NC(CC(~O)~O)C=O", "n,ca,cb,cg,od1,od2,c,o", ""},
    {"asn", "NC(CC(=O)N)C=O", "n,ca,cb,cg,od1,nd2,c,o", ""},
    {"cys", "NC(CS)C=O", "n,ca,cb,sg,c,o", ""},
    {"lys", "NC(CCCCN)C=O", "n,ca,cb,cg,cd,ce,nz,c,o", ""},
    {"arg", "NC(CCCN~C(~N)~N)C=O", "n,ca,cb,cg,cd,ne,cz,nh1,nh2,c,o", ""},
    {"gln", "NC(CCC(=O)N)C=O", "n,ca,cb,cg,cd,oe1,ne2,c,o", ""},
    {"glu", "NC(CCC(~O)~O)C=O", "n,ca,cb,cg,cd,oe1,oe2,c,o", ""},
    {"gly", "NCC=O", "n,ca,c,o", ""},
    {"phe", "NC(C[#6]1~[#6]~[#6]~[#6]~[#6]~[#6]~1)C=O", "n,ca,cb,cg,cd1,ce1,cz,ce2,cd2,c,o", ""},
    {"tyr", "NC(C[#6]1~[#6]~[#6]~[#6](O)~[#6]~[#6]~1)C=O", "n,ca,cb,cg,cd1,ce1,cz,oh,ce2,cd2,c,o", ""},
    {"trp", "NC([#6][#6](~[#6]~[#7]1)~[#6]2~[#6]~1~[#6]~[#6]~[#6]~[#6]~2)C=O",
     "n,ca,cb,cg,cd1,ne1,cd2,ce2,cz2,ch2,cz3,ce3,c,o", ""},
    {"thr", "NC(C(O)C)C=O", "n,ca,cb,og1,cg2,c,o", ""},
    {"ser", "NC(CO)C=O", "n,ca,cb,og,c,o", ""},
    {"his", "NC(C[#6]1~[#7]~[#6]~[#7]~[#6]~1)C=O", "n,ca,cb,cg,nd1,ce1,ne2,cd2,c,o", ""},
    {"met", "NC(CCSC)C=O", "n,ca,cb,cg,sd,ce,c,o", ""},
    {"leu", "NC(CC(C)C)C=O", "n,ca,cb,cg,cd1,cd2,c,o", ""},
    {"ile", "NC(C(C)CC)C=O", "n,ca,cb,cg2,cg1,cd1,c,o", ""},
    {"val", "NC(C(C)C)C=O", "n,ca,cb,cg1,cg2,c,o", ""},
    {"pro", "N1C(CCC1)C=O", "n,ca,cb,cg,cd,c,o", ""},
    {nullptr, nullptr, nullptr, nullptr},
};

// Generic backbones; the name is empty, the end row has a null name.
const S_STD_RES simpleRes[] = {
    {"", "NC(C[C;A1])C=O", "n,ca,cb,cg,c,o", "cg"},
    {"", "NC([C;A1])C=O", "n,ca,cb,c,o", "cb"},
    {"", "N[C;A1]C=O", "n,ca,c,o", "ca"},
    {"", "[!O;D1]CC=O", "n,ca,c,o", ""},
    {"", "[!O;D1]**=*", "n,ca,c,o", ""},
    {nullptr, nullptr, nullptr, nullptr},
};

// Only the names are filled in, which is enough for the name lookup; these rows have no pattern to
// match.
const S_STD_RES nuclRes[] = {
    {"ra", "", "", ""}, {"rg", "", "", ""}, {"ru", "", "", ""}, {"rc", "", "", ""},
    {"da", "", "", ""}, {"dt", "", "", ""}, {"dg", "", "", ""}, {"dc", "", "", ""},
    {nullptr, nullptr, nullptr, nullptr},
};

std::vector<S_STD_RES::Template> S_STD_RES::toChemVector(const S_STD_RES* table, bool marked) {
  std::vector<Template> out;
  for (const S_STD_RES* row = table; row->name; row++) {
    // A marked call drops the rows without a side-chain end, so positions in the result then
    // differ from row numbers in the table.
    if (marked && !row->sideChainEnd[0]) continue;
    Template t;
    t.chem.fromSmarts(KivString(row->pattern), nullptr, 0);
    std::vector<std::string> names;
    // At the last name q stands on the terminator and p stops there instead of stepping past it;
    // "n,ca,c,o" gives four names.
    for (const char *p = row->atomNames, *q; *p; p = *q ? q + 1 : q) {
      q = std::strchr(p, ',');
      if (!q) q = p + std::strlen(p);
      names.emplace_back(p, static_cast<size_t>(q - p));
    }
    // On a mismatch the template stays in the list without names, and renameBy refuses it, so a
    // faulty row cannot shift names onto wrong atoms.
    if (!t.chem.isNull() && static_cast<int>(names.size()) == t.chem->nAtoms()) t.names = names;
    t.name = row->name;
    if (!t.chem.isNull()) t.chem->name = KivString(row->name);
    out.push_back(t);
  }
  return out;
}

int isStdName(const S_STD_RES* table, const char* name) {
  if (!name) return 0;
  // The tables are lower case and the comparison is exact, so "ALA" is not found here, although
  // assignStandardNames accepts it.
  for (const S_STD_RES* row = table; row->name; row++)
    if (!std::strcmp(row->name, name)) return 1;
  return 0;
}

int isStdResName(const char* name) { return isStdName(standardRes, name); }

int isStdResNameNucl(const char* name) { return isStdName(nuclRes, name); }

namespace stdresidues {

// Orders other than 2, 3 and 4, including 0 and negative ones, become single bonds.
uint8_t bondType(int order) {
  switch (order) {
    case 2: return BT_DOUBLE;
    case 3: return BT_TRIPLE;
    case 4: return BT_AROMATIC;
    default: return BT_SINGLE;
  }
}

// Renames the group's atoms by the template's match; false when it does
// not match.
bool renameBy(const S_STD_RES::Template& t, Chemical& residue, std::vector<S_MOL2_AT>& atoms, size_t from) {
  if (t.chem.isNull() || t.names.empty()) return false;
  NumVector<int> target, pattern;
  if (residue->match(0, t.chem.data(), 0, &target, &pattern) != 1) return false;
  // target holds atom indices within the residue and pattern those within the template. For
  // alanine with from = 20, target 3 paired with pattern 1 renames atoms[23] to ca. Atoms outside
  // the match keep their names.
  for (int k = 0; k < target.size() && k < pattern.size(); k++)
    if (pattern[k] >= 0 && pattern[k] < static_cast<int>(t.names.size()))
      atoms[from + static_cast<size_t>(target[k])].name = t.names[static_cast<size_t>(pattern[k])];
  return true;
}

}  // namespace stdresidues

void assignStandardNames(std::vector<S_MOL2_AT>& atoms, const S_MOL2_BO* bonds, int nBonds) {
  using namespace stdresidues;
  // Parsed on the first call and shared by later ones, as the templates do not depend on the
  // input.
  static std::vector<S_STD_RES::Template> stdamino, simpleamino;
  if (simpleamino.empty()) simpleamino = S_STD_RES::toChemVector(simpleRes, false);
  if (stdamino.empty()) stdamino = S_STD_RES::toChemVector(standardRes, false);
  const bool warn = settingOn("l_warn");
  // The residues' atom spans, and each residue's own bonds (in file order)
  // gathered in one walk over the bonds rather than one walk per residue.
  std::vector<std::pair<size_t, size_t> > spans;
  // Atoms that no span covers keep -1, which makes the bond walk below skip their bonds.
  std::vector<int> spanOf(atoms.size(), -1);
  for (size_t from = 0, to; from < atoms.size(); from = to) {
    // The walk ends at the first later group that starts with order INT_MAX; that group and
    // everything after it keep their names.
    if (from > 0 && atoms[from].order == INT_MAX) break;
    to = from + 1;
    while (to < atoms.size() && atoms[to].resNum == atoms[from].resNum) to++;
    for (size_t k = from; k < to; k++) spanOf[k] = static_cast<int>(spans.size());
    spans.push_back({from, to});
  }
  std::vector<std::vector<int> > ownBonds(spans.size());
  for (int b = 0; bonds && b < nBonds; b++) {
    // A negative index turns into a huge unsigned value, so the upper bound test below rejects it
    // too.
    size_t i = static_cast<size_t>(bonds[b].orig), j = static_cast<size_t>(bonds[b].targ);
    // Bonds between two residues, such as the peptide bond, are left out, so each residue is
    // matched as a separate graph.
    if (i >= atoms.size() || j >= atoms.size() || spanOf[i] < 0 || spanOf[i] != spanOf[j]) continue;
    ownBonds[static_cast<size_t>(spanOf[i])].push_back(b);
  }
  for (size_t span = 0; span < spans.size(); span++) {
    const size_t from = spans[span].first, to = spans[span].second;
    const S_STD_RES::Template* t = nullptr;
    // Only as many characters as the template name has are compared, ignoring case, so "ALA12"
    // selects ala. A residue whose name fits no row is left untouched.
    for (const S_STD_RES::Template& c : stdamino)
      if (!strncasecmp(atoms[from].resName.c_str(), c.name.c_str(), c.name.size())) {
        t = &c;
        break;
      }
    if (!t) continue;
    Chemical residue(new ChemicalData());
    for (size_t k = from; k < to; k++) {
      S_KIV_AT a;
      int e = S_KIV_AT::elementByName(atoms[k].element.c_str(), nullptr, nullptr);
      // An unknown element is added as a wildcard rather than skipped; leaving it out would shift
      // the residue's atom indices against the atoms array.
      a.common.element = static_cast<int16_t>(e <= 0 ? EL_ANY : e);
      residue->addAtom(a);
    }
    for (int b : ownBonds[span]) {
      size_t i = static_cast<size_t>(bonds[b].orig), j = static_cast<size_t>(bonds[b].targ);
      residue->addBond(S_BO(static_cast<int>(i - from), static_cast<int>(j - from), bondType(bonds[b].bord)));
    }
    // Perception has to wait until the atoms and bonds are complete, and has to precede the
    // matching that follows.
    residue->flags |= CH_SHORT_PERCEPTION;
    residue->processChemical_new(true);
    bool named = renameBy(*t, residue, atoms, from);
    // The generic rows are tried in table order until one fits. The first names six atoms and the
    // later ones fewer, so reordering them could lose names such as cb and cg.
    for (size_t g = 0; !named && g < simpleamino.size(); g++) named = renameBy(simpleamino[g], residue, atoms, from);
    if (!named && warn)
      wrwarn(" Warning> cannot set atom names for %s%d. Probably incorrect connectivity is provided (%s)\n",
             t->name.c_str(), atoms[from].resNum, residue->smiles(6, 0).c_str());
    // This runs even when no template matched, working with the names from the file. Only the
    // first n to hydrogen bond in bond order counts: of h1, h2 and h3 on one nitrogen, a single
    // one becomes hn.
    for (int b = 0; b < residue->nBonds(); b++) {
      const S_BO& bo = residue->bond(b);
      S_MOL2_AT &x = atoms[from + bo.atomA], &y = atoms[from + bo.atomB];
      S_MOL2_AT* h = x.name == "n" && !y.name.empty() && y.name[0] == 'h'   ? &y
                     : y.name == "n" && !x.name.empty() && x.name[0] == 'h' ? &x
                                                                            : nullptr;
      if (h) {
        h->name = "hn";
        break;
      }
    }
  }
}
