// Chemicals and reactions as items of shell parrays: the owners through
// which tables, project files and row pipes make, copy, free, compare,
// store and show them, and the chemistry that the table code asks (does a
// text read as SMILES, the name of a chemical).
#include <climits>

#include "chem/model/bondorders3d.h"  // norm_rules
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/labels.h"  // S_ATOM_LABEL_FEATURE
#include "chem/shell/chemhandles.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "tables/shell/pitem.h"
#include "tables/shell/vktable.h"  // VKTableCompareSmilesFunc

namespace chemitems {

ChemicalData* chemicalOf(const void* item) {
  return const_cast<ChemicalData*>(static_cast<const ChemicalData*>(item));
}

const Reaction* reactionOf(const void* item) { return static_cast<const Reaction*>(item); }

void* makeChemical() { return chemical(); }
void* copyChemical(const void* item) { return make_chemical_copy(static_cast<const ChemicalData*>(item), 0); }
void releaseChemical(void* item) { free_chemical(static_cast<ChemicalData*>(item)); }
// Only a chemical nothing else refers to is handed on.
void* takeChemical(void* item) {
  ChemicalData* c = static_cast<ChemicalData*>(item);
  if (c->refCount != 1) return nullptr;
  c->settleAsCopy();
  return c;
}
int compareChemicals(const void* a, const void* b) { return chemical_compare(chemicalOf(a), chemicalOf(b)); }
int equalChemicals(const void* a, const void* b) { return chemical_eq(chemicalOf(a), chemicalOf(b)); }

char* chemicalBytes(const void* item, unsigned int* length, int) {
  int n = 0;
  char* bytes = chemical_as_bin(chemicalOf(item), &n);
  *length = static_cast<unsigned int>(n);
  return bytes;
}

void* chemicalFromBytes(const char* bytes, unsigned int length, unsigned int* consumed, const char* version) {
  if (consumed) *consumed = 0;
  if (length > static_cast<unsigned int>(INT_MAX)) return nullptr;
  int used = 0;
  ChemicalData* c = chemical_from_bin(bytes, static_cast<int>(length), &used, version);
  if (consumed) *consumed = static_cast<unsigned int>(used);
  return c;
}

// A cell's text: SMILES (unique when TOOLS.smilesExportAsUnique is on, else
// as written), or with the full option the Molfile text (stereo parities
// when TOOLS.sdfStereoParityOutput is on).
KivString chemicalText(const void* item, unsigned long long options) {
  ChemicalData* d = chemicalOf(item);
  if (!d) return KivString();
  if (options & PITEM_TEXT_FULL) return d->asString(settingOn("TOOLS.sdfStereoParityOutput") ? 6 : 2, nullptr);
  return d->smiles(settingOn("TOOLS.smilesExportAsUnique") ? 6 : 1284, -1);
}

const S_PITEM_OWNER kChemicalOwner = {makeChemical,  copyChemical,  releaseChemical, compareChemicals,
                                      compareChemicals, equalChemicals, nullptr,      chemicalBytes,
                                      chemicalFromBytes, chemicalText};

void* makeReaction() { return reaction(); }
void* copyReaction(const void* item) { return item ? make_reaction_copy(reactionOf(item)) : nullptr; }
void releaseReaction(void* item) { free_reaction(static_cast<Reaction*>(item)); }
int equalReactions(const void* a, const void* b) { return reaction_eq(reactionOf(a), reactionOf(b)); }

char* reactionBytes(const void* item, unsigned int* length, int) {
  int n = 0;
  char* bytes = reaction_as_bin(reactionOf(item), &n);
  *length = static_cast<unsigned int>(n);
  return bytes;
}

// A packet that does not read whole gives no item: a reaction missing the
// chemicals after the damage would pass for the stored one.
void* reactionFromBytes(const char* bytes, unsigned int length, unsigned int* consumed, const char*) {
  if (consumed) *consumed = 0;
  if (length > static_cast<unsigned int>(INT_MAX)) return nullptr;
  int used = 0;
  Reaction* r = reaction_from_bin(bytes, static_cast<int>(length), &used);
  if (r && used <= 0) {
    free_reaction(r);
    return nullptr;
  }
  if (consumed) *consumed = static_cast<unsigned int>(used);
  return r;
}

KivString reactionText(const void* item, unsigned long long) {
  return item ? reactionOf(item)->asString() : KivString();
}

const S_PITEM_OWNER kReactionOwner = {makeReaction, copyReaction, releaseReaction, nullptr,      nullptr,
                                      equalReactions, nullptr,    reactionBytes,   reactionFromBytes,
                                      reactionText};

// Whether the text reads as a chemical or, with a reaction arrow, as a
// reaction; no depiction is made for the test.
int parsesAsSmiles(const char* text) {
  if (!text) return 0;
  if (is_reaction_smiles(text)) {
    Reaction r;
    return r.fromSmiles(KivString(text), nullptr, false) ? 1 : 0;
  }
  Chemical c;
  return c.fromSmarts(KivString(text), nullptr, 0) ? 1 : 0;
}

// The text table sorts and groups order chemicals by.
const char* usmilesOfItem(const void* item) { return chemical_get_usmiles(chemicalOf(item)); }

const char* nameOf(const void* item) { return chemical_get_name_const(static_cast<const ChemicalData*>(item)); }
void setNameOf(void* item, const char* text) { chemical_set_name(static_cast<ChemicalData*>(item), text); }

// The atom-label features named by their letters; letters of no feature
// are passed over.
int labelFeatures(const char* text, unsigned int* mask) {
  *mask = S_ATOM_LABEL_FEATURE::fromString(text ? text : "");
  return 1;
}

// What a join on a chemical column compares: a copy without hydrogens with
// the general group rules applied, so that two drawings of one charged
// group meet.
void* joinKey(const void* item) {
  ChemicalData* key = make_chemical_copy(static_cast<const ChemicalData*>(item), 0);
  if (!key) return nullptr;
  key->deleteHydrogensSimple();
  for (const NormRule* rule = norm_rules; rule->pattern; rule++) {
    if (!(rule->ruleFlags & 1)) continue;
    Chemical pattern(KivString(rule->pattern), nullptr);
    Chemical replacement(KivString(rule->replacement), nullptr);
    if (key->replaceExact(pattern, replacement, 0, false) > 0) key->processChemical_new(true);
  }
  return key;
}

const S_TABLE_CHEMISTRY kTableChemistry = {parsesAsSmiles, nameOf, setNameOf, labelFeatures, joinKey};

}  // namespace chemitems

void installChemicalItems() {
  pitem_set_owner(PT_MOL, &chemitems::kChemicalOwner);
  pitem_set_taker(PT_MOL, chemitems::takeChemical);
  setTableChemistry(&chemitems::kTableChemistry);
  VKTableCompareSmilesFunc = chemitems::usmilesOfItem;
}

void installReactionItems() { pitem_set_owner(PT_REACTION, &chemitems::kReactionOwner); }

namespace chemitems {
// Values read from project files and pages may come before start-up.
[[maybe_unused]] const bool installedAtLoad = (installChemicalItems(), installReactionItems(), true);
}  // namespace chemitems
