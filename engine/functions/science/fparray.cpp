// Parray and Chemical: one handler makes parrays of typed items from its
// arguments, trying its forms in a fixed order: chemicals and reactions of
// texts, chemicals of selected atoms, copies, R-group lists and enumerated
// molecules, sequences, object copies, default items of a kind, vectors of
// matrix rows, bit sets, integer vectors and graphics-object copies.
#include <cstring>
#include <sstream>

#include "base/values/kivbitset.h"
#include "base/values/numvector.h"
#include "base/values/numvectortext.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/enumeration.h"
#include "chem/shell/chemhandles.h"
#include "chem/shell/chemtables.h"  // parray2chemarray
#include "chem/shell/recore.h"
#include "engine/objects/model/objcopy.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"  // fnFirstOb
#include "engine/objects/model/vekmolob.h"
#include "engine/sequence/align/seqitems.h"
#include "chem/shell/chemfromatoms.h"  // chemical_from_as, chemical_from_as_multy
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/objects/fnlines.h"
#include "engine/functions/objects/fnresult.h"
#include "engine/functions/objects/fnsel.h"  // fnSlotOf
#include "engine/shell/interp/interp_pending.h"  // notSupported
#include "engine/shell/interp/protos.h"
#include "engine/shell/interp/cmwords.h"  // KF_local
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/interp/vkshell.h"  // sh
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"  // vkRenew
#include "tables/shell/pitem.h"

namespace fparray {

// Builds typed item arrays for one shell function that accepts many argument forms. f_pARRAY tries
// its prototypes in order with tryLineInto; a match leaves the arguments in the slots of s, and
// one helper per form does the work. The helpers allocate the array with mkbfptay or single, fill
// in item pointers and end in place, which hands the array to the function word. Chemicals are
// reference counted, so an item that something else also holds gets an extra reference through
// shared or by hand. The enumeration forms over linked lists turn their argument into zero-based
// choices and meet in enumeratedResult.
const char* const kSyntax =
    "Syntax:\n"
    "  Chemical( <s|S> [smiles|mol|reaction] ) => <X>\n"
    "  Chemical( <ms> [exact (3D) [label]] [hydrogen] [object] [unique] [pharmacophore] )\n"
    "  Parray( <M> ) => <P_vec> # eg add column t Parray(Matrix(10)); set property plot t.A\n"
    "  Parray( <seq> ) => <P_seq_1>\n"
    "  Parray(sequence <rs>) => <seq-with-loops[1]>\n"
    "  Parray(sequence [<S_seqs>]) => <P_seqs> # use Sequence( <S_seqs> ) instead\n"
    "  Parray(object [<os> [stack]] ) => <P> # see also: load object <T.Pob>\n"
    "  Parray(object|sequence|sarray|iarray|rarray|grob <i_nRows>) => <P_empty_n> # use P[i]=<vek_shell_ob> to "
    "fill it\n"
    "  Parray(logical <S_data[n]>) => <bitvecArr[n]> # takes bin (lower bits first) and hex (upper bits first) "
    "formats, example: Parray(logical {\"0101L\",\"BC3\"})\n"
    "  Parray(iarray <S_data[n]>) => <ivecArr[n]>\n";

// Prints the syntax text; the helpers also use it as their exit when an array could not be
// allocated.
int wrongArguments() { return wrer("[4026] wrong arguments. %s", kSyntax); }

// The parray as the call's result; the word carries its item kind.
int place(S_CMWD* w, S_VAPTAY* p) {
  // The kind is read from the array itself, so p must not be null and its itemKind must already
  // describe the items.
  w->type = WD_PARRAYCONST;
  w->code = p->itemKind;
  w->value = p;
  return 1;
}

// A null array, a missing item table and a non-positive size all count as 0. The handler relies on
// this before it calls helpers that read item 0 unchecked.
int itemCount(long long slot) {
  const S_VAPTAY* p = fnSlotPointer<const S_VAPTAY*>(slot);
  return p && p->pt && p->size > 0 ? p->size : 0;
}

int textCount(const S_VASTAY* a) { return a && a->pt && a->size > 0 ? a->size : 0; }
// A null entry reads as an empty text. The index is not checked and has to stay below textCount.
const char* textAt(const S_VASTAY* a, int i) { return a->pt[i] ? a->pt[i] : ""; }
int itemCount(const S_VAPTAY* p) { return p && p->pt && p->size > 0 ? p->size : 0; }

// Neither kind nor range is checked: the cast holds only for an array of PT_MOL items and an index
// below itemCount. The result may be null.
ChemicalData* chemicalAt(const S_VAPTAY* p, int i) { return static_cast<ChemicalData*>(p->pt[i]); }

// A one-item parray of kind holding item (null items stay).
S_VAPTAY* single(int kind, void* item) {
  // If the allocation fails, the item is not released here and remains the caller's, as grobCopy
  // shows by freeing it.
  S_VAPTAY* p = mkbfptay(1, kind);
  if (p) p->pt[0] = item;
  return p;
}

// Adds the reference that the new array slot will hold, so the array and the previous holder can
// let go independently. Null passes through.
ChemicalData* shared(ChemicalData* d) {
  if (d) d->refCount++;
  return d;
}

// The chemicals as a chemical parray, each shared.
int chemicalsResult(S_CMWD* w, const GVector<Chemical>& list) {
  S_VAPTAY* p = mkbfptay(list.size(), PT_MOL);
  if (!p) return wrongArguments();
  // The handles in list go away with the caller's vector; the added reference keeps the chemicals
  // alive in the array.
  for (int i = 0; i < list.size(); i++) p->pt[i] = shared(list[i].data());
  return place(w, p);
}

// One chemical or reaction of a text: the keyword decides, else the text.
int fromText(S_CMWD* w, const char* text, const S_CMWD* kind) {
  char error[200] = {0};
  S_VAPTAY* p = nullptr;
  // The keyword outranks the content. With no keyword, or with smiles, neither of the first two
  // branches applies and is_reaction_smiles decides between a reaction and a chemical.
  if (kind && isKeywordOf(kind, "mol")) {
    ChemicalData* c = chemical_from_molfile(text);
    if (!c) return wrer("error in molfile\n");
    p = single(PT_MOL, c);
  } else if (kind && isKeywordOf(kind, "reaction")) {
    Reaction* r = reaction_from_molfile(text, static_cast<int>(std::strlen(text)));
    if (!r) return wrer("error in rxn file\n");
    p = single(PT_REACTION, r);
  } else if (is_reaction_smiles(text)) {
    Reaction* r = reaction_from_smiles(text, error, sizeof error);
    if (!r) return wrer("error in smiles: '%s'\n", error);
    p = single(PT_REACTION, r);
  } else {
    ChemicalData* c = chemical_from_smiles(text, error, sizeof error);
    if (!c) return wrer("error in smiles: '%s'\n", error);
    p = single(PT_MOL, c);
  }
  return p ? place(w, p) : wrongArguments();
}

// One chemical or reaction per text; a text that does not read leaves its
// item null and is reported, and the others go on.
int fromTexts(S_CMWD* w, const S_VASTAY* texts, bool molfile) {
  const int n = textCount(texts);
  // An array has a single item kind, so the first text decides for all of them: if it is a
  // reaction, the later texts are read as reactions too, and otherwise as chemicals. An empty
  // input gives an empty chemical array.
  const bool reactions = !molfile && n > 0 && is_reaction_smiles(textAt(texts, 0));
  S_VAPTAY* p = mkbfptay(n, reactions ? PT_REACTION : PT_MOL);
  if (!p) return wrongArguments();
  for (int i = 0; i < n; i++) {
    const char* t = textAt(texts, i);
    char error[200] = {0};
    if (molfile) {
      ChemicalData* c = chemical_from_molfile(t);
      // A molfile that reads but holds no atoms is treated as illegal as well. Its reference is
      // then dropped here, because the chemical never reaches the array.
      if (!c || c->nAtoms() == 0) {
        if (c && --c->refCount == 0) delete c;
        wrer("[4116] illegal MOL entry # %d\n", i + 1);
        continue;
      }
      p->pt[i] = c;
    } else if (reactions) {
      // The assignment inside the condition is intended: a failed read stores null in the slot,
      // which keeps the numbering of the other items.
      if (!(p->pt[i] = reaction_from_smiles(t, error, sizeof error)))
        wrer("[4117] illegal smiles string # %d: '%s'\n", i + 1, error);
    } else if (!(p->pt[i] = chemical_from_smiles(t, error, sizeof error))) {
      wrer("[4117] illegal smiles string # %d: '%s'\n", i + 1, error);
    }
  }
  return place(w, p);
}

// The object split into scaffold and groups at its cut points.
int splitGroups(S_CMWD* w, const S_VASLAT* sel) {
  const int slot = fnSlotOf(sel);
  Chemical c = recore_splitGroups(fnFirstOb(slot), slot);
  // c releases its reference when the function returns, so the array needs one of its own.
  S_VAPTAY* p = single(PT_MOL, shared(c.data()));
  return p ? place(w, p) : wrongArguments();
}

int insertLinker(S_CMWD* w, const S_VAPTAY* scaffold, const S_VAPTAY* linker) {
  // The references added here are meant for the two Chemical temporaries built from bare pointers
  // in the call below; the argument arrays keep theirs. The handler has checked that both arrays
  // hold exactly one item.
  ChemicalData* a = shared(chemicalAt(scaffold, 0));
  ChemicalData* b = shared(chemicalAt(linker, 0));
  ChemicalData* d = recore_insertLinker(Chemical(a), Chemical(b));
  S_VAPTAY* p = single(PT_MOL, d);
  return p ? place(w, p) : wrongArguments();
}

// The k-th chemical of each reaction, reactants first.
int reactionMembers(S_CMWD* w, const S_VAPTAY* reactions, int k) {
  const int n = itemCount(reactions);
  S_VAPTAY* p = mkbfptay(n, PT_MOL);
  if (!p) return wrongArguments();
  for (int i = 0; i < n; i++) {
    const Reaction* r = static_cast<const Reaction*>(reactions->pt[i]);
    // k counts from 1 through the reactants and then the products. With 2 reactants and 1 product,
    // k = 3 gives products[3 - 1 - 2], the first product, and k = 4 leaves the item null. Null
    // reactions leave null items too.
    if (!r || k < 1) continue;
    const int nr = r->reactants.size(), np = r->products.size();
    if (k <= nr) p->pt[i] = shared(r->reactants[k - 1].data());
    else if (k <= nr + np) p->pt[i] = shared(r->products[k - 1 - nr].data());
  }
  return place(w, p);
}

// Deep copies without the linked R-group lists.
int copies(S_CMWD* w, const S_VAPTAY* chemicals) {
  const int n = itemCount(chemicals);
  S_VAPTAY* p = mkbfptay(n, PT_MOL);
  if (!p) return wrongArguments();
  for (int i = 0; i < n; i++) {
    ChemicalData* c = static_cast<ChemicalData*>(pitem_make_copy(PT_MOL, chemicalAt(chemicals, i)));
    // Only the copy loses its lists; the chemical in the argument still has them afterwards.
    if (c) c->rgroups = GVector<GVector<Chemical>>();
    p->pt[i] = c;
  }
  return place(w, p);
}

// A list number past the end counts as an empty list, so range checks against the result fail
// cleanly instead of reading outside rgroups. r is zero-based and must not be negative.
int listSize(const ChemicalData* s, int r) { return r < s->rgroups.size() ? s->rgroups[r].size() : 0; }

// The substituents of linked R-group list r (1-based).
int groupList(S_CMWD* w, const S_VAPTAY* scaffolds, int r) {
  const ChemicalData* s = chemicalAt(scaffolds, 0);
  // A null scaffold counts as having no lists, so the range check refuses every r before s is
  // dereferenced.
  const int lists = s ? s->rgroups.size() : 0;
  if (r < 1 || r > lists) return wrer("R-group index %d out of range [1:%d]\n", r, lists);
  return chemicalsResult(w, s->rgroups[r - 1]);
}

int enumeratedResult(S_CMWD* w, ChemicalData* scaffold, const NumVector<int>& choice) {
  GVector<Chemical> out;
  KivString message;
  // A false return is an error only when it comes with a message. Without one, whatever was
  // collected in out, possibly nothing, becomes the result. choice holds one zero-based index per
  // linked list.
  if (!scaffold->enumerate(out, true, choice, &message) && !message.isEmpty())
    return wrer("%s\n", message.c_str());
  return chemicalsResult(w, out);
}

// One molecule of the scaffold's lists: a choice per list (1-based).
int enumerateChoice(S_CMWD* w, const S_VAPTAY* scaffolds, const S_VAIIAY* choice) {
  ChemicalData* s = chemicalAt(scaffolds, 0);
  const int lists = s ? s->rgroups.size() : 0;
  if (!lists)
    return wrer("scaffold does not contain any linked R-groups. Use 'link group <scaffold> <i_num> <chemarray>'\n");
  const int n = choice->pt && choice->size > 0 ? choice->size : 0;
  if (n != lists) return wrer("number of rgroup mismatch array size [%d vs %d]\n", lists, n);
  NumVector<int> c(lists);
  for (int i = 0; i < lists; i++) {
    const int e = choice->pt[i];
    // The bound is taken per list, so an empty list refuses every choice. The user's numbers start
    // at 1 and are stored one lower.
    if (e < 1 || e > listSize(s, i)) return wrer("R-group index %d out of range [1-%d]\n", e, listSize(s, i));
    c.r(i) = e - 1;
  }
  return enumeratedResult(w, s, c);
}

// One molecule by its combination number, the first list varying fastest.
int enumerateNumber(S_CMWD* w, const S_VAPTAY* scaffolds, long long number) {
  ChemicalData* s = chemicalAt(scaffolds, 0);
  const int lists = s ? s->rgroups.size() : 0;
  if (!lists)
    return wrer("scaffold does not contain any linked R-groups. Use 'link group <scaffold> <i_num> <chemarray>'\n");
  long long total = 1;
  // The product is capped after every factor, so it cannot overflow however many lists there are.
  // One empty list makes the total 0, and then any number is out of range.
  for (int i = 0; i < lists; i++) total = std::min<long long>(total * listSize(s, i), INT32_MAX);
  if (number < 1 || number > total)
    return wrer("index %lld out of range [1-%lld]\n", number, total);
  NumVector<int> c(lists);
  // The number is split like a mixed-radix counter. With lists of 3 and 4 there are 12 molecules;
  // number 5 gives q = 4, then 4 % 3 = 1 and 4 / 3 = 1, then 1 % 4 = 1, so the second entry of
  // both lists is taken.
  long long q = number - 1;
  for (int i = 0; i < lists; i++) {
    const int size = listSize(s, i);
    c.r(i) = size ? static_cast<int>(q % size) : 0;
    if (size) q /= size;
  }
  return enumeratedResult(w, s, c);
}

// All molecules over the given lists, one list per R-point of the scaffold.
int enumerateLists(S_CMWD* w, const S_VAPTAY* scaffolds, const S_CMWD* words) {
  ChemicalData* s = chemicalAt(scaffolds, 0);
  GVector<GVector<Chemical>> lists;
  bool simple = false;
  // The remaining argument words form a linked chain in which chemical arrays and the word simple
  // may be mixed freely. The arrays are matched to R-points by their order; anything else ends the
  // call with the syntax text.
  for (const S_CMWD* k = words; k; k = k->next) {
    if (k->type == WD_PARRAYCONST || k->type == WD_PARRAY) {
      const S_VAPTAY* p = static_cast<const S_VAPTAY*>(k->value);
      if (p && p->itemKind == PT_MOL) {
        lists.append(parray2chemarray(p, false, -1));
        continue;
      }
    }
    if (isKeywordOf(k, "simple")) {
      simple = true;
      continue;
    }
    return wrer("%s", kSyntax);
  }
  if (!s) return wrongArguments();
  // The lists come from the arguments here, so they are counted against the R-point atoms of the
  // scaffold and not against its linked lists.
  const int points = s->rgroupAtoms().size();
  if (lists.size() != points)
    return wrer("R-points in scaffold vs input data size mismatch [%d vs %d]\n", lists.size(), points);
  // The loop runs only in simple mode and compares every list with the first one, which is why it
  // starts at 1.
  for (int i = 1; simple && i < lists.size(); i++)
    if (lists[i].size() != lists[0].size()) return wrer("R-group sizes should be equal in 'simple' mode\n");
  GVector<Chemical> out;
  KivString message;
  // The empty vector passes no particular choice, and EnumLimitScope supplies the limit. As in
  // enumeratedResult, a failure without a message still returns the molecules in out.
  if (!enumerateInternal(simple ? 1 : 0, s, out, lists, NumVector<int>(), true, EnumLimitScope::limit(),
                         &message) &&
      !message.isEmpty())
    return wrer("%s\n", message.c_str());
  return chemicalsResult(w, out);
}

int sequenceOfResidues(S_CMWD* w, const S_VASLAT* sel) {
  // sequence_from_rs takes a bit mask, so the slot number is turned into its single bit.
  void* q = sequence_from_rs(1u << fnSlotOf(sel));
  if (!q) return wrongArguments();
  S_VAPTAY* p = single(PT_SEQUENCE, q);
  return p ? place(w, p) : wrongArguments();
}

int sequencesOfTexts(S_CMWD* w, const S_VASTAY* texts) {
  const int n = textCount(texts);
  S_VAPTAY* p = mkbfptay(n, PT_SEQUENCE);
  if (!p) return wrongArguments();
  for (int i = 0; i < n; i++) p->pt[i] = sequence_from_string(textAt(texts, i), 0);
  return place(w, p);
}

// A handle on a copy of the object outside the shell's chain.
VekMolob* objectCopy(S_OB* source) {
  VekMolob* h = new VekMolob();
  if (!h->createObject()) {
    delete h;
    return nullptr;
  }
  const bool copied = cpObjectDataTo(h->ob, source, nullptr, ~0u, source->name, 0, KF_local | KF_graphic);
  // The count is set to 1 whatever the copying left there, and before the failure branch, so that
  // deleting h meets an object with exactly one reference.
  h->ob->refCount = 1;
  if (!copied) {
    delete h;
    return nullptr;
  }
  return h;
}

// One copy per selected object in chain order; stack stores the shell's
// conformation stack with each, preview needs a displayed object.
int objectCopies(S_CMWD* w, const S_VASLAT* sel, const S_CMWD* keyword) {
  const uint32_t bit = 1u << fnSlotOf(sel);
  int n = 0;
  // Counts with the same test that the filling loop uses, so i cannot run past the n items
  // allocated.
  for (S_OB* o = sh->firstObject; o; o = o->next) n += (o->selMask & bit) != 0;
  S_VAPTAY* p = mkbfptay(n, PT_OBJECT);
  if (!p) return wrongArguments();
  int i = 0;
  for (S_OB* o = sh->firstObject; o; o = o->next) {
    if (!(o->selMask & bit)) continue;
    VekMolob* h = objectCopy(o);
    // A failed copy is stored as null and still takes its place, so the items keep matching the
    // selected objects in chain order.
    p->pt[i++] = h;
    if (!h || !keyword) continue;
    // The stack is added to the finished copy, and a failure there costs only a warning. The
    // handler's prototype admits just preview and stack, so the other branch is the preview case.
    if (isKeywordOf(keyword, "stack")) {
      if (!VekMolob::setConfStack(h->ob, sh->ak) && settingOn("l_warn"))
        wrwarn(" Warning> problem adding stack to the molecule.\n");
    } else if (settingOn("l_warn")) {
      // The console has no graphics to render a preview from.
      wrwarn(" Warning> graphics is not initialized or object is not displayed, 'preview' is not generated\n");
    }
  }
  return place(w, p);
}

// Every shell sequence or every molecular object.
int allOf(S_CMWD* w, const S_CMWD* keyword) {
  if (isKeywordOf(keyword, "sequence")) {
    int n = 0;
    // An empty name marks a table entry that is skipped. Both loops apply this test, which keeps k
    // within n, and a null table gives an empty array.
    for (int i = 0; sh->vase && i < sh->nSequences; i++) n += sh->vase[i].name[0] != 0;
    S_VAPTAY* p = mkbfptay(n, PT_SEQUENCE);
    if (!p) return wrongArguments();
    int k = 0;
    for (int i = 0; sh->vase && i < sh->nSequences; i++)
      if (sh->vase[i].name[0]) p->pt[k++] = sequence_from_se(&sh->vase[i]);
    return place(w, p);
  }
  if (isKeywordOf(keyword, "object")) {
    int n = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) n++;
    S_VAPTAY* p = mkbfptay(n, PT_OBJECT);
    if (!p) return wrongArguments();
    int k = 0;
    for (S_OB* o = sh->firstObject; o; o = o->next) p->pt[k++] = objectCopy(o);
    return place(w, p);
  }
  return wrer("[4032] wrong arguments. %s", kSyntax);
}

int sequenceItem(S_CMWD* w, const S_VASE* seq) {
  S_VAPTAY* p = single(PT_SEQUENCE, sequence_from_se(seq));
  return p ? place(w, p) : wrongArguments();
}

// A graphics-object item owning a deep copy (grob_copy) of the argument.
int grobCopy(S_CMWD* w, const S_VAGROB* g) {
  void* item = pitem_from_shell_object(PT_GROB, WD_GROBCONST, g);
  if (!item) return 0;
  S_VAPTAY* p = single(PT_GROB, item);
  if (!p) {
    // single has not taken the item when it fails, so the copy is freed here.
    pitem_free(PT_GROB, item);
    return 0;
  }
  return place(w, p);
}

// Chemicals of the selected atoms: the option words set the conversion's
// flags; one chemical per selected molecule, or with object or link one of
// all selected atoms.
int selectedChemicals(S_CMWD* w, const S_VASLAT* selection, const S_CMWD* options) {
  // One row per option word: flag is or-ed into the conversion flags and is 0 where the word sets
  // only switches. flat turns make2D off, single asks for one chemical of all selected atoms, and
  // pharmacophore sets the argument of that name. The word link, for example, sets CF_LINK, clears
  // make2D and asks for a single chemical.
  struct Option {
    const char* keyword;
    unsigned long long flag;
    bool flat, single, pharmacophore;
  } const table[] = {
      {"query", CF_QUERY, true, false, false},       {"hydrogen", CF_HYDROGEN, false, false, false},
      {"charge", CF_NOCHARGE, false, false, false},  {"graphic", CF_GRAPHIC, false, false, false},
      {"link", CF_LINK, true, true, false},          {"label", CF_LABEL, false, false, false},
      {"nosort", CF_NOSORT, false, false, false},    {"exact", 0, true, false, false},
      {"pharmacophore", CF_HYDROGEN, true, false, true}, {"unique", CF_UNIQUE, false, false, false},
      {"object", 0, false, true, false},
  };
  unsigned long long flags = 0;
  // Within this function single is a switch and hides the helper of the same name.
  bool make2D = true, single = false, pharmacophore = false;
  for (const S_CMWD* o = options; o; o = o->next) {
    // Words of other types in the argument chain are passed over silently; only unknown command
    // words are reported.
    if (o->type != WD_COMMAND) continue;
    const Option* found = nullptr;
    for (const Option& t : table)
      if (isKeywordOf(o, t.keyword)) found = &t;
    if (!found) {
      if (settingOn("l_warn")) wrwarn(" Warning> skipping unknown option '%s'\n", sh->commandWords[o->code]);
      continue;
    }
    flags |= found->flag;
    // Every switch moves one way only, make2D to false and the others to true, so the order and
    // repetition of the option words do not matter.
    make2D = make2D && !found->flat;
    single = single || found->single;
    pharmacophore = pharmacophore || found->pharmacophore;
  }
  const int slot = fnSlotOf(selection);
  // Starts empty because the number of molecules is not known yet; chemical_from_as_multy receives
  // the array itself, and a negative return from it means failure.
  S_VAPTAY* p = mkbfptay(0, PT_MOL);
  if (!p) return wrongArguments();
  if (single) {
    Chemical c = chemical_from_as(1u << slot, nullptr, nullptr, nullptr, make2D, pharmacophore, flags);
    ChemicalData* d = c.data();
    // The array was made for no items, so its table is first enlarged to one pointer. p->pt is
    // replaced only when that worked.
    void** one = static_cast<void**>(vkRenew(p->pt, sizeof(void*), 1, "pt", "void*", __FILE__, __LINE__));
    if (!one) return 0;
    p->pt = one;
    // c is destroyed at the end of this block; the extra reference keeps the chemical for the
    // array.
    d->refCount++;
    p->pt[p->size++] = d;
  } else if (chemical_from_as_multy(p, slot, make2D, pharmacophore, flags) < 0) {
    return 0;
  }
  return place(w, p);
}

// Item kind of the keyword of the default-items form, or -1.
int defaultKind(const S_CMWD* keyword) {
  // These are the kinds that can be made without any data. Another keyword gives -1, which
  // defaultItems reports as wrong arguments.
  switch (keyword->code) {
    case cm_grob: return PT_GROB;
    case cm_iarray: return PT_IVECTOR;
    case cm_object: return PT_OBJECT;
    case cm_rarray: return PT_RVECTOR;
    case cm_sarray: return PT_SVECTOR;
    case cm_sequence: return PT_SEQUENCE;
    default: return -1;
  }
}

// n default items of the keyword's kind.
int defaultItems(S_CMWD* w, const S_CMWD* keyword, int n) {
  // A negative count is refused before anything is allocated, while 0 is valid and gives an empty
  // array of the requested kind.
  if (n < 0) return wrer("negative array size.");
  int kind = defaultKind(keyword);
  if (kind < 0) return wrer("wrong arguments. %s", kSyntax);
  // Items of a kind whose owning subsystem is not installed cannot be made;
  // start-up installs every owner, so only programs without one get here.
  if (pitem_is_owned_kind(kind) && !pitem_owner(kind)) return notSupported();
  S_VAPTAY* p = mkbfptay(n, kind);
  if (!p) return wrongArguments();
  for (int i = 0; i < n; i++) p->pt[i] = pitem_make_default(kind);
  return place(w, p);
}

// One real vector per row; the matrix's single-precision values widened.
int matrixRows(S_CMWD* w, const S_VAMT* m) {
  // A matrix without a row table or with no rows gives an empty array; one with rows but no
  // columns gives that many empty vectors.
  int rows = m->mt && m->rows > 0 ? m->rows : 0;
  int cols = m->cols > 0 ? m->cols : 0;
  S_VAPTAY* p = mkbfptay(rows, PT_RVECTOR);
  if (!p) return 0;
  for (int r = 0; r < rows; r++) {
    NumVector<double>* v = new NumVector<double>(cols);
    for (int c = 0; c < cols; c++) v->r(c) = m->mt[r][c];
    p->pt[r] = v;
  }
  return place(w, p);
}


// One bit set per text: binary digits, lowest bit first, when the text
// ends with "L"; otherwise one hexadecimal number.
int bitSets(S_CMWD* w, const S_VASTAY* texts) {
  int n = textCount(texts);
  S_VAPTAY* p = mkbfptay(n, PT_BITVECTOR);
  if (!p) return wrer("[4095] unable to allocate bitsets\n");
  for (int i = 0; i < n; i++) {
    const char* s = textAt(texts, i);
    size_t len = std::strlen(s);
    KivBitSet* b = new KivBitSet();
    // Only a capital L at the very end selects the binary form. "0101L" is read from bit 0 upwards
    // and sets bits 1 and 3, while "BC3" is read as a hexadecimal number with its highest digit
    // first. An empty text takes the hexadecimal branch.
    if (len && s[len - 1] == 'L') b->mask(s);
    else b->hex(s);
    p->pt[i] = b;
  }
  return place(w, p);
}

// One integer vector per text, in the text form items are written in. A
// text that is no such vector fails the call rather than giving a vector
// that differs from what it says.
int intVectors(S_CMWD* w, const S_VASTAY* texts) {
  int n = textCount(texts);
  S_VAPTAY* p = mkbfptay(n, PT_IVECTOR);
  if (!p) return wrer("[4095] unable to allocate ivectors\n");
  for (int i = 0; i < n; i++) {
    std::istringstream in(textAt(texts, i));
    NumVector<int> v;
    // The text is read into a local vector first, so a heap item is made only for a text that was
    // read in full by read. The number in the message counts from 1.
    if (!read(in, v)) return wrer("illegal integer vector # %d: '%s'\n", i + 1, textAt(texts, i));
    p->pt[i] = new NumVector<int>(v);
  }
  return place(w, p);
}

}  // namespace fparray

int f_pARRAY(S_CMWD* w) {
  using namespace fparray;
  // Receives the matched arguments as pointers or integers in pattern order. A word in braces
  // takes a slot too: the selection of "O({object}a)" is in s[1], that of "O(a{object})" in s[0].
  // P and W only reinterpret a slot, so their use must agree with the pattern just matched.
  long long s[12];
  auto P = [&s](int i) { return fnSlotPointer<S_VAPTAY*>(s[i]); };
  auto W = [&s](int i) { return fnSlotPointer<const S_CMWD*>(s[i]); };
  if (tryLineInto({"X()", -1, nullptr}, s)) return place(w, mkbfptay(0, PT_MOL));
  if (tryLineInto({"X(i)", -1, nullptr}, s)) {
    // -1 is the empty parray; below it the maker fails.
    const int n = static_cast<int>(s[0]);
    S_VAPTAY* p = n < -1 ? nullptr : mkbfptay(n == -1 ? 0 : n, PT_MOL);
    return p ? place(w, p) : wrongArguments();
  }
  if (tryLineInto({"X(s)", -1, nullptr}, s)) return fromText(w, fnSlotPointer<const char*>(s[0]), nullptr);
  // The number beside the pattern is the slot of the free keyword and the list names the words
  // allowed there; patterns without such a list pass -1 and a null pointer.
  if (tryLineInto({"X(sc)", 1, "mol reaction smiles"}, s)) return fromText(w, fnSlotPointer<const char*>(s[0]), W(1));
  if (tryLineInto({"X(a{split}{frame})", -1, nullptr}, s)) return splitGroups(w, fnSlotPointer<const S_VASLAT*>(s[0]));
  if (tryLineInto({"X(XX{link}{frame})", -1, nullptr}, s)) {
    if (itemCount(s[0]) == 1 && itemCount(s[1]) == 1) return insertLinker(w, P(0), P(1));
    return wrongArguments();
  }
  if (tryLineInto({"X(Ri)", -1, nullptr}, s)) return reactionMembers(w, P(0), static_cast<int>(s[1]));
  if (tryLineInto({"X(S)", -1, nullptr}, s)) return fromTexts(w, fnSlotPointer<const S_VASTAY*>(s[0]), false);
  if (tryLineInto({"X(Sc)", 1, "mol smiles"}, s))
    return fromTexts(w, fnSlotPointer<const S_VASTAY*>(s[0]), isKeywordOf(W(1), "mol"));
  // The open tail accepts any further words, so this form must stay behind the split form, whose
  // words would otherwise end up as options of selectedChemicals.
  if (tryLineInto({"X(a..)", -1, nullptr}, s))
    return selectedChemicals(w, fnSlotPointer<const S_VASLAT*>(s[0]), W(1));
  if (tryLineInto({"X(X)", -1, nullptr}, s)) return copies(w, P(0));
  if (tryLineInto({"X(Xi{group})", -1, nullptr}, s)) {
    // groupList and the enumeration helpers read item 0 of the scaffold array unchecked, hence the
    // count test here and in the forms below.
    if (itemCount(s[0]) > 0) return groupList(w, P(0), static_cast<int>(s[1]));
    return wrongArguments();
  }
  if (tryLineInto({"X(XI{enumerate})", -1, nullptr}, s)) {
    if (itemCount(s[0]) > 0) return enumerateChoice(w, P(0), fnSlotPointer<const S_VAIIAY*>(s[1]));
    return wrongArguments();
  }
  if (tryLineInto({"X(Xi{enumerate})", -1, nullptr}, s)) {
    if (itemCount(s[0]) > 0) return enumerateNumber(w, P(0), static_cast<int>(s[1]));
    return wrongArguments();
  }
  if (tryLineInto({"X({enumerate}X..)", -1, nullptr}, s)) {
    if (itemCount(s[1]) > 0) return enumerateLists(w, P(1), W(2));
    return wrongArguments();
  }
  if (tryLineInto({"E({sequence}a)", -1, nullptr}, s)) return sequenceOfResidues(w, fnSlotPointer<const S_VASLAT*>(s[1]));
  if (tryLineInto({"E(a{sequence})", -1, nullptr}, s)) return sequenceOfResidues(w, fnSlotPointer<const S_VASLAT*>(s[0]));
  if (tryLineInto({"O({object}a)", -1, nullptr}, s)) return objectCopies(w, fnSlotPointer<const S_VASLAT*>(s[1]), nullptr);
  if (tryLineInto({"O(a{object})", -1, nullptr}, s)) return objectCopies(w, fnSlotPointer<const S_VASLAT*>(s[0]), nullptr);
  if (tryLineInto({"O({object}ac)", 2, "preview stack"}, s))
    return objectCopies(w, fnSlotPointer<const S_VASLAT*>(s[1]), W(2));
  if (tryLineInto({"E({sequence}S)", -1, nullptr}, s)) return sequencesOfTexts(w, fnSlotPointer<const S_VASTAY*>(s[1]));
  // With a count the keyword asks for that many default items; without one, the next form copies
  // every sequence or object the shell holds.
  if (tryLineInto({"P(ci)", -1, nullptr}, s)) return defaultItems(w, W(0), static_cast<int>(s[1]));
  if (tryLineInto({"P(c)", -1, nullptr}, s)) return allOf(w, W(0));
  if (tryLineInto({"B(M)", -1, nullptr}, s)) return matrixRows(w, fnSlotPointer<const S_VAMT*>(s[0]));
  if (tryLineInto({"E(C)", -1, nullptr}, s)) return sequenceItem(w, fnSlotPointer<const S_VASE*>(s[0]));
  if (tryLineInto({"L({logical}S)", -1, nullptr}, s)) return bitSets(w, fnSlotPointer<const S_VASTAY*>(s[1]));
  if (tryLineInto({"N({iarray}S)", -1, nullptr}, s)) return intVectors(w, fnSlotPointer<const S_VASTAY*>(s[1]));
  if (tryLineInto({"G(g)", -1, nullptr}, s)) return grobCopy(w, fnSlotPointer<const S_VAGROB*>(s[0]));
  return wrongArguments();
}
