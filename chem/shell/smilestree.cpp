// The SMILES tree order of objects: setTreeOrderFromSmiles matches a
// SMILES onto an object's atoms and stores on every atom its place in the
// SMILES ("__tree__") and the ring-closure bonds of the SMILES
// ("__rclosure__"), so that the tree builder walks the object as the
// SMILES is written and closes its rings where the SMILES closes them.
#include "chem/shell/smilestree.h"

#include <vector>

#include "base/values/numvector.h"
#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"        // chemical_from_atli
#include "engine/objects/build/wrlib.h"       // TrGreek2int
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/restype.h"     // S_RETY, RETY_HETERO_CLASS
#include "engine/objects/model/selslots.h"    // obFirstAtom
#include "engine/shell/interp/cmwords.h"      // KF_tree
#include "engine/shell/interp/vkshell.h"

namespace smilestree {

const char* const kTree = "__tree__";
const char* const kClosure = "__rclosure__";

// The integer field of the atom's extra, or false without one.
bool intField(const S_AT* a, const char* name, int* value) {
  if (!a || !a->extra || a->extra->fields.isNull()) return false;
  KivVariantMap::ConstIterator it = a->extra->fields.find(KivString(name));
  if (it == a->extra->fields.end() || it.value().type() != KV_Int) return false;
  *value = static_cast<int>(it.value().toInt());
  return true;
}

void setIntField(S_AT* a, const char* name, int value) {
  S_ML* ml = a->re ? a->re->ml : nullptr;
  if (!a->extra) a->extra = new (ml) AtomExtra(ml);
  a->extra->fields[KivString(name)] = KivVariant(value);
}

// The atoms the object's chemical is made of: selection bit 0, no virtual
// or pseudo atoms, in chain order (the chemical keeps that order).
std::vector<S_AT*> treeAtoms(S_OB* ob) {
  std::vector<S_AT*> atoms;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!(a->selMask & 1u) || !a->code) continue;
    if (a->code >= sh->firstVirtualCode && a->code <= sh->lastVirtualCode) continue;
    atoms.push_back(a);
  }
  return atoms;
}

// Pairs the SMILES atoms with the object chemical's atoms: the bond types
// of the object count first, then only the atoms.
bool matchSmiles(ChemicalData* object, ChemicalData* smiles, NumVector<int>* target, NumVector<int>* pattern) {
  if (object->match(2, smiles, 0, target, pattern) > 0) return true;
  return object->match(2, smiles, 0x4000, target, pattern) > 0;
}

}  // namespace smilestree

S_AT* setTreeOrderFromSmiles(S_OB* ob, const char* text) {
  using namespace smilestree;
  if (!ob || !text) return nullptr;
  const std::vector<S_AT*> atoms = treeAtoms(ob);
  // The object's atoms in chain order, hydrogens kept, as they stand in
  // 3D; map takes each chemical atom back to its place in atoms.
  std::vector<int> map;
  Chemical chemical = chemical_from_atli(atoms, 1u, &map, false, HM_KEEP, CF_NOSORT | CF_KEEP3D, nullptr);
  if (chemical.isNull() || chemical->nAtoms() == 0) return nullptr;
  chemical->replaceAfterVek();
  Chemical smiles;
  if (!smiles.fromSmarts(KivString(text), nullptr, 1) || smiles.isNull()) return nullptr;
  NumVector<int> target, pattern;
  if (!matchSmiles(chemical.data(), smiles.data(), &target, &pattern)) return nullptr;
  const int n = static_cast<int>(atoms.size());
  const int ns = smiles->nAtoms();
  // The object atom of every SMILES atom, -1 when unmatched.
  std::vector<int> objectOf(static_cast<size_t>(ns), -1);
  std::vector<bool> matched(static_cast<size_t>(n), false);
  S_AT* root = nullptr;
  for (int k = 0; k < target.size() && k < pattern.size(); k++) {
    const int c = target[k], p = pattern[k];
    const int t = c >= 0 && c < static_cast<int>(map.size()) ? map[static_cast<size_t>(c)] : -1;
    if (t < 0 || t >= n || p < 0 || p >= ns) continue;
    objectOf[static_cast<size_t>(p)] = t;
    matched[static_cast<size_t>(t)] = true;
    setIntField(atoms[static_cast<size_t>(t)], kTree, p);
    if (p == 0) root = atoms[static_cast<size_t>(t)];
  }
  int next = ns;
  for (int i = 0; i < n; i++)
    if (!matched[static_cast<size_t>(i)]) setIntField(atoms[static_cast<size_t>(i)], kTree, next++);
  int closure = 0;
  for (int b = 0; b < smiles->nBonds(); b++) {
    const S_BO& bo = smiles->bond(b);
    if (bo.flags & BO_TREE) continue;
    const int x = bo.atomA < ns ? objectOf[bo.atomA] : -1, y = bo.atomB < ns ? objectOf[bo.atomB] : -1;
    if (x < 0 || y < 0) continue;
    closure++;
    setIntField(atoms[static_cast<size_t>(x)], kClosure, closure);
    setIntField(atoms[static_cast<size_t>(y)], kClosure, closure);
  }
  return root;
}

int isSmilesRingClosure(const S_AT* a, const S_AT* b) {
  int x = 0, y = 0;
  if (!smilestree::intField(a, smilestree::kClosure, &x) || !smilestree::intField(b, smilestree::kClosure, &y))
    return 0;
  return x == y ? x : 0;
}

long long clbrwt(const S_AT* a, unsigned long long flags) {
  if (!a) return 0;
  const bool tree = (flags & KF_tree) != 0;
  int order = 0;
  if (tree && smilestree::intField(a, smilestree::kTree, &order)) return order;
  const S_RETY* t = a->re ? a->re->rety : nullptr;
  if (!t || t->classIndex != RETY_HETERO_CLASS) {
    long long w = TrGreek2int(a->name);
    if (a->stereo & 3u) w += 1000000;
    return w;
  }
  long long w = 0;
  bool ended = false;
  for (int i = 0; i < 4; i++) {
    const unsigned char c = ended ? 0 : static_cast<unsigned char>(a->name[i]);
    ended = ended || !c;
    w = w * 256 + c;
  }
  return tree ? w + 500 : w;
}
