// The built-in function Descriptor: standard fingerprints and the table
// of molecular descriptors of chemicals, and residue-property profiles,
// bit codes and residue-pair counts of sequences, the vectors carrying
// their element names, the input vectors of a prediction model, and
// fingerprint counts over a definition fitted to the chemicals.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "base/values/sparsevector.h"
#include "chem/fingerprints/chemfpset.h"
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/sequence/align/alphabet.h"
#include "engine/sequence/align/sequence.h"
#include "engine/sequence/align/vksequence.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/chempredict.h"   // vectorSetForChemarray
#include "learn/models/learnoptions.h"  // buildFPStat
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace fdescriptor {

// Answers Descriptor by matching the arguments against patterns and building one result item per
// chemical or sequence, or one table row per chemical. Apart from the table, the forms allocate an
// array of a fixed item kind, fill it with newly made vectors or bit sets and finish through one
// routine that types the word, so a failure on the way leaves the word unset. Forms whose elements
// have meanings attach the element names to the array before that. The model and count forms first
// build a shared set or definition from the whole input and then read each item out of it.
const char* syntax() {
  static const char* const text =
      "Syntax:\n"
      " Descriptor( <chemArr> ) => <bitvecArr>\n"
      " Descriptor( <chemArr> <P_model> ) => <rarrayArr>\n"
      " Descriptor( <seqArr> <s_prop> ) => <rvecArr>\n"
      " Descriptor( <seqArr> binary ) => <bitvecArr>\n"
      " Descriptor( <seqArr> number <i_gapfr> <i_gapto> ) => <sivecArr>\n";
  return text;
}

// Null arrays and null item tables count as empty, so every form can loop on this without further
// tests.
int count(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

int place(S_CMWD* w, S_VAPTAY* p) {
  w->type = WD_PARRAYCONST;
  // The kind is taken from the array itself, so the word cannot disagree with what the array
  // holds.
  w->code = p->itemKind;
  w->value = p;
  return 1;
}

int fingerprints(S_CMWD* w, const S_VAPTAY* chemicals) {
  const int n = count(chemicals);
  S_VAPTAY* p = mkbfptay(n, PT_BITVECTOR);
  if (!p) return wrer("[3942] unable to allocate bitsets");
  // Every item is a separate heap object whose pointer is kept in the array; a null chemical is
  // passed on to makeStandardFP as it is.
  for (int i = 0; i < n; i++)
    p->pt[i] = new KivBitSet(ChemFP_PS::makeStandardFP(static_cast<ChemicalData*>(chemicals->pt[i]), 0));
  return place(w, p);
}

// One row per chemical, one real column per descriptor name; a row whose
// values do not come out in full keeps the columns' initial values.
int descriptorTable(S_CMWD* w, const S_VAPTAY* chemicals) {
  const int n = count(chemicals);
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull()) return 0;
  KivStringVector names = ChemicalData::descriptorNames();
  // The column pointers are kept so the second pass can write by index. Column l belongs to
  // names[l], so calcDescriptors must give its values in the order of descriptorNames; a change to
  // one order needs the same change to the other.
  std::vector<S_VADBAY*> columns;
  for (int l = 0; l < names.size(); ++l) {
    S_VADBAY* c = t.addRarrayColumn(names[l], -1);
    if (!c) return 0;
    columns.push_back(c);
  }
  for (int k = 0; k < n; ++k) {
    NumVector<double> v = ChemicalData::calcDescriptors(static_cast<ChemicalData*>(chemicals->pt[k]));
    // The size is compared before anything is written, so a row is filled whole or not at all:
    // with 12 columns and 11 values none is stored.
    if (v.size() != int(columns.size())) continue;
    for (int l = 0; l < v.size(); ++l) columns[l]->pt[k] = v[l];
  }
  w->value = t.record();
  w->code = 0;  // every row
  return 1;
}

// The names are held in the array's extra record, which demandArrayExtra supplies, and travel with
// the result.
void nameElements(S_VAPTAY* p, const KivStringVector& names) { demandArrayExtra(p)->elementNames = names; }

// The model's input vector of each chemical; the set is built by the
// model's own recipe, so the vectors are what the model would be given.
int modelVectors(S_CMWD* w, const S_VAPTAY* chemicals, const S_VAPTAY* models) {
  // Reading entry 0 relies on the handler, which comes here just when the model array has exactly
  // one item. That item may still be null, hence the test below.
  const VekPredModel* model = static_cast<const VekPredModel*>(models->pt[0]);
  if (!model) return wrer("empty model in %s\n", models->name);
  // The reference-counted pointer gives the set up on every return path, so the vectors have to be
  // copied out of it before the end.
  URefPointer<VectorSet> set = vectorSetForChemarray(chemicals, model, nullptr);
  if (!set.get()) return 0;
  // The length comes from the set and not from the chemical array; negative counts and dimensions
  // are taken as 0.
  const int n = set->nofVectors > 0 ? set->nofVectors : 0;
  const int dim = set->vectorDim() > 0 ? set->vectorDim() : 0;
  S_VAPTAY* p = mkbfptay(n, PT_RVECTOR);
  if (!p) return wrer("[3942] unable to allocate\n");
  for (int k = 0; k < n; k++) {
    NumVector<double>* v = new NumVector<double>(dim);
    // The array takes the vector over when it was filled. Otherwise it is deleted at once, and the
    // entry stays as mkbfptay made it.
    if (set->asRVector(k, v->refData(), dim)) p->pt[k] = v;
    else delete v;
  }
  return place(w, p);
}

// Fingerprint counts: the integers give the least and greatest chain
// length, the size (negative: as the chemicals need) and the presence
// flag; the texts the atom, bond and triplet properties.
int fingerprintCounts(S_CMWD* w, const S_VAPTAY* chemicals, const S_VAIIAY* numbers, const S_VASTAY* texts) {
  // Numbers may be left off from the end. For example, 2 and 5 give chain lengths 2 to 5, size -1
  // and no presence flag; with no numbers the lengths are 1 to 4.
  const int given = numbers && numbers->pt ? numbers->size : 0;
  const int least = given > 0 ? numbers->pt[0] : 1;
  const int most = given > 1 ? numbers->pt[1] : 4;
  const int size = given > 2 ? numbers->pt[2] : -1;
  const bool presence = given > 3 && numbers->pt[3] != 0;
  const char* defaults[3] = {"cd,h", "bt", ""};
  const int named = texts && texts->pt ? texts->size : 0;
  const char* props[3];
  // Each text falls back on its own: a missing or null one takes the default of the same position,
  // the others stay as given.
  for (int i = 0; i < 3; i++) props[i] = i < named && texts->pt[i] ? texts->pt[i] : defaults[i];
  // A negative size starts the definition at 1024, and the last argument of buildFPStat below is
  // then true so that the size can be fitted.
  S_FP_STAT* def = new S_FP_STAT(size < 0 ? 1024 : size, least, most, props[0], props[1], props[2],
                                 presence ? FP_BINARY : FP_STRICT_WALKS);
  buildFPStat(def, chemicals, size < 0);
  const int n = count(chemicals);
  S_VAPTAY* p = mkbfptay(n, PT_IVECTOR);
  if (!p) {
    // The definition is held by a plain pointer, so this early return has to free it just as the
    // normal end does.
    delete def;
    return wrer("[3942] unable to allocate\n");
  }
  // Read after buildFPStat, because fitting can change the size and the item vectors must have the
  // final one.
  const int bits = def->nbits();
  // At least one element is kept, so data() stays usable when the definition has no bits.
  std::vector<float> counts(size_t(bits > 0 ? bits : 1));
  for (int i = 0; i < n; i++) {
    // The buffer is shared by all chemicals; without clearing it, counts of the previous one could
    // remain in the next.
    std::fill(counts.begin(), counts.end(), 0.0f);
    def->fp(static_cast<ChemicalData*>(chemicals->pt[i]), counts.data(), nullptr, -1, 0, 0);
    NumVector<int>* v = new NumVector<int>(bits);
    // Rounds to the nearest integer, halves upwards: 2.4 becomes 2 and 2.5 becomes 3.
    for (int b = 0; b < bits; b++) v->r(b) = static_cast<int>(std::floor(counts[size_t(b)] + 0.5));
    p->pt[i] = v;
  }
  // Must precede the delete, since the names come from the definition.
  nameElements(p, def->chain_names());
  delete def;
  return place(w, p);
}

const Sequence& itemOf(const S_VAPTAY* p, int i) {
  // A null entry is read as this one empty sequence. Being static, it outlives the call, so the
  // returned reference stays valid.
  static const Sequence empty;
  return p->pt[i] ? *static_cast<const Sequence*>(p->pt[i]) : empty;
}

// The property along each amino-acid sequence.
int propertyProfiles(S_CMWD* w, const S_VAPTAY* seqs, const char* name) {
  std::string lower(name ? name : "");
  // Makes the property name independent of case. The cast to unsigned char is needed because
  // tolower is undefined for negative char values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const AlphabetAmino& amino = AlphabetAmino::a();
  // Just the two full names are known; anything else, an abbreviation such as "flex" included,
  // gives -1 and the message below.
  int property = lower == "hydrophobicity" ? AlphabetAmino::Hydropathy
                 : lower == "flexibility"  ? AlphabetAmino::Flexibility
                                           : -1;
  if (property < 0) return wrer("unknown index\n");
  const int n = count(seqs);
  S_VAPTAY* p = mkbfptay(n, PT_RVECTOR);
  if (!p) return wrer("[3942] unable to allocate\n");
  for (int i = 0; i < n; i++) {
    const Sequence& s = itemOf(seqs, i);
    // Alphabets are compared by address, which works because a() returns a reference to the shared
    // alphabet. One sequence of another alphabet ends the whole call, with no partial result
    // placed on the word.
    if (s.alphabet != &amino) return wrer("only amino acid sequences supported\n");
    p->pt[i] = new NumVector<double>(s.weightsAlong(amino.properties[property]));
  }
  return place(w, p);
}

int bitCodes(S_CMWD* w, const S_VAPTAY* seqs) {
  const int n = count(seqs);
  S_VAPTAY* p = mkbfptay(n, PT_BITVECTOR);
  if (!p) return wrer(" unable to allocate\n");
  for (int i = 0; i < n; i++) p->pt[i] = new KivBitSet(itemOf(seqs, i).bitCodes());
  bool same = false;
  // The names are made for the whole array, from its alphabet and its longest sequence, so that
  // they reach as far as the longest item. The flag same is required by the call and not used
  // here.
  nameElements(p, Sequence::bitCodeNames(VekSequence::alphabet(seqs, &same), VekSequence::maxLength(seqs)));
  return place(w, p);
}

int pairCounts(S_CMWD* w, const S_VAPTAY* seqs, int from, int to) {
  // Checked before anything is allocated. Equal bounds are allowed and count a single gap: 2 to 2
  // passes, 3 to 2 is refused.
  if (from < 0 || from > to) return wrer(" range parameters should be 0<=fr<=to.\n");
  const int n = count(seqs);
  S_VAPTAY* p = mkbfptay(n, PT_SPARSE_IVECTOR);
  if (!p) return wrer(" unable to allocate\n");
  // The items are sparse vectors, and the names below are built from the same from and to; both
  // calls have to keep the same range for the names to fit the elements.
  for (int i = 0; i < n; i++) p->pt[i] = new SparseVector<int, int>(itemOf(seqs, i).pairCountRange(from, to));
  bool same = false;
  nameElements(p, Sequence::pairCountRangeNames(VekSequence::alphabet(seqs, &same), from, to));
  return place(w, p);
}

}  // namespace fdescriptor

int f_dESCRIPTOR(S_CMWD* w) {
  using namespace fdescriptor;
  void* p = nullptr;
  S_CMWD* k = nullptr;
  const char* text = nullptr;
  int from = 0, to = 0;
  if (gefuar(0, "L(X)", &p)) return fingerprints(w, static_cast<S_VAPTAY*>(p));
  if (gefuar(0, "T(X{number})", &p, &k)) return descriptorTable(w, static_cast<S_VAPTAY*>(p));
  void* q = nullptr;
  // The item count is part of the match: two models fail here, and the call goes on to the later
  // patterns. By then p and q may have been set, which does no harm because a later match sets
  // what it uses again.
  if (gefuar(0, "B(XF)", &p, &q) && count(static_cast<S_VAPTAY*>(q)) == 1)
    return modelVectors(w, static_cast<S_VAPTAY*>(p), static_cast<S_VAPTAY*>(q));
  if (gefuar(0, "B(Es)", &p, &text)) return propertyProfiles(w, static_cast<S_VAPTAY*>(p), text);
  void* r = nullptr;
  if (gefuar(0, "N(XIS)", &p, &q, &r))
    return fingerprintCounts(w, static_cast<S_VAPTAY*>(p), static_cast<S_VAIIAY*>(q), static_cast<S_VASTAY*>(r));
  if (gefuar(0, "L(E{binary})", &p, &k)) return bitCodes(w, static_cast<S_VAPTAY*>(p));
  if (gefuar(0, "n(E{number}ii)", &p, &k, &from, &to)) return pairCounts(w, static_cast<S_VAPTAY*>(p), from, to);
  return wrer("[4019] wrong arguments. %s", syntax());
}
