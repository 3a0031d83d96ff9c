// The ligand interaction plot (see ligplot.h). Only the first receptor
// object takes part, even when LIGAND.receptor names several.
#include "chem/shell/ligplot.h"

#include <cstring>
#include <vector>

#include "base/io/wgeometry.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemrecords.h"
#include "chem/shell/chemfromatoms.h"
#include "chem/shell/ligand.h"
#include "chem/shell/receptor.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // residueAtoms
#include "engine/shell/interp/vkshell.h"
#include "tables/shell/vektable.h"

namespace ligplot_cpp {

// The largest finite float held as a double, so narrowing it to float in findClosestAtom is exact
// and a smaller squared distance replaces it.
const double kNoContact = 3.4028234663852886e38;
// A squared distance: contacts reach about 3.16 length units.
const double kCutoff = 10.0;

}  // namespace ligplot_cpp

double findClosestAtom(const S_RE* residue, const S_ML* molecule, S_AT** atom) {
  using namespace ligplot_cpp;
  *atom = nullptr;
  S_AT* first = residueAtoms(residue);
  if (!first) return kNoContact;
  float best = static_cast<float>(kNoContact);
  // The atom chain runs on past a residue's last atom, so both atom walks stop when re changes and
  // not just at the chain's end.
  for (const S_AT* r = first; r && r->re == residue; r = r->next)
    for (S_RE* lr = molecule->firstRes; lr; lr = lr->next)
      for (S_AT* a = residueAtoms(lr); a && a->re == lr; a = a->next) {
        if (a->name[0] == 'h') continue;
        const float dx = static_cast<float>(r->x - a->x);
        const float dy = static_cast<float>(r->y - a->y);
        const float dz = static_cast<float>(r->z - a->z);
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) best = d, *atom = a;
      }
  return *atom ? static_cast<double>(best) : kNoContact;
}

// Contacts are collected first, from the 3D atoms; the sites follow once the chemical exists,
// since each needs its atom's number there. A null ligand or receptor gives a null chemical.
Chemical makeLigPlot(S_ML* ligand, const S_OB* receptor, double cutoff) {
  if (!ligand || !receptor) return Chemical();
  std::vector<S_RES_CONTACT> contacts;
  for (S_ML* ml = receptor->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      S_AT* nearest = nullptr;
      const double d = findClosestAtom(re, ligand, &nearest);
      if (nearest && d <= cutoff) contacts.push_back({re, nearest, d});
    }
  std::vector<int> map;
  S_ATLI atoms;
  Chemical plot = chemical_from_as_li(1u, nullptr, ligand, &map, true, HM_REMOVE, &atoms, 0, nullptr, nullptr);
  ChemicalData* d = plot.data();
  if (!d) return plot;
  for (const S_RES_CONTACT& c : contacts) {
    int at = -1;
    // map leads from a chemical atom to its entry in atoms, so the 3D atom is looked up backwards:
    // with map {2, 0} and the contact atom at atoms[0], at becomes 1.
    for (int i = 0; i < d->nAtoms() && i < static_cast<int>(map.size()); i++)
      if (map[i] >= 0 && map[i] < static_cast<int>(atoms.size()) && atoms[map[i]] == c.atom) {
        at = i;
        break;
      }
    // The nearest atom was sought without regard to the chemical; when it has no counterpart
    // there, the residue gets no site.
    if (at < 0) continue;
    const S_KIV_AT& a = d->atom(at);
    NumVector<int> list;
    list.append(at);
    // The name field need not hold its terminating zero when full.
    const KivString name(c.residue->name, static_cast<int>(strnlen(c.residue->name, sizeof c.residue->name)));
    // distance is a squared value: a contact 3.0 units long holds 9.0 and passes 0.7 * 9.0 = 6.3.
    d->addSite(WPoint(a.x, a.y, a.z), list, name, KivString(), 0.7 * c.distance, KivString());
  }
  return plot;
}

int vkMakeLigPlot() {
  if (!sh || !sh->firstObject) return 0;
  S_ML* ligand = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !ligand; ob = ob->next) {
    if (!isLigandObj(ob)) continue;
    for (S_ML* ml = ob->firstMol; ml && !ligand; ml = ml->next)
      if (isLigandMol(ml)) ligand = ml;
  }
  if (!ligand) return 0;
  S_OB* receptor = nullptr;
  for (S_OB* ob = sh->firstObject; ob && !receptor; ob = ob->next)
    if (isReceptorObj(ob)) receptor = ob;
  if (!receptor) return 0;
  Chemical plot = makeLigPlot(ligand, receptor, ligplot_cpp::kCutoff);
  if (plot.isNull()) return 0;
  VekTable t;
  t.makeInShell(KivString("ligplot"), 1, false);
  if (t.isNull()) return 0;
  // The table is already in the shell here, so a failed column has to take it out again, or a
  // "ligplot" without its chemical would remain.
  if (!t.addParrayColumn(KivString("mol"), std::vector<Chemical>{plot}, -1)) {
    VekTable::killInShell(t);
    return 0;
  }
  return 1;
}
