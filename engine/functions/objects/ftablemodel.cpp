// Table of data of the molecular model: the internal-coordinate variables
// of a variable selection, the pairs of a pair-distance array with their
// measured values, and the conformations of the shell's stack with their
// energies and chosen variable values. Each table carries the scripts of
// its row actions as headers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/values/kivbitset.h"
#include "base/values/kivcolor.h"
#include "base/values/kivstring.h"
#include "base/values/kivstringvector.h"
#include "base/values/numvector.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/functions/objects/ftable.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/commands/confload.h"
#include "engine/objects/model/compare.h"
#include "engine/objects/model/confstack.h"
#include "engine/objects/model/objlookup.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"  // nofColors
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/tempvals.h"
#include "engine/shell/vars/vkvars.h"
#include "tables/shell/arrayextra.h"
#include "tables/shell/pitem.h"
#include "tables/shell/vektable.h"

namespace ftablemodel {

// Builds three tables from the current state of the molecular model. Each builder first gathers
// its rows into vectors, then adds them as columns to a scratch VekTable with scripts as headers,
// and ends in tableResult. The scripts name columns of their own table, so a renamed column needs
// its scripts changed too. The variable table and the stack table walk the atoms of the current
// object in the same order, and within an atom take torsion, angle and bond in turn; angles are
// turned from radians into degrees and bonds are left as they are.
const double kDegrees = 57.29577951308232;

// Reads the column Selection, which tableOfVariables adds under exactly that name.
const char kVariableClick[] =
    "s_out = \"V_\" +  %@.Selection[%#]\ndisplay variable label $s_out\nas_graph = Atom( $s_out full)\ncenter as_graph";

// Byte offsets of a conformation record.
enum { CF_NAFT = 0, CF_NVIS = 2, CF_ENERGY = 8, CF_RMSD = 224, CF_VALUES = 240 };
// The atom level of selections.
enum { ATOM_LEVEL = 4 };

// Reads a value of type T at a byte offset. The record is raw bytes, and memcpy avoids both a
// misaligned read and an aliasing problem; the caller must keep at + sizeof(T) within the record.
template <class T>
T field(const unsigned char* record, size_t at) {
  T v;
  std::memcpy(&v, record + at, sizeof v);
  return v;
}

// The colour of a pair as a name or hexadecimal text.
KivString colorName(int index) {
  // Without a loaded palette every colour is opaque white.
  static const S_KRCD white = {"white", 1, 1, 1, 1};
  // fukrna is asked only when colours are loaded, and a null answer falls back to white as well.
  const S_KRCD* k = nofColors() > 0 ? fukrna(index) : &white;
  if (!k) k = &white;
  // Scales 0 to 1 to 0 to 255 with rounding: 0.5 gives floor(128.0) = 128, and 1 gives 255.
  auto byte = [](float c) { return static_cast<unsigned int>(std::floor(c * 255 + 0.5)) & 0xff; };
  // Alpha is the top byte, followed by red, green and blue, so opaque white is 0xffffffff.
  unsigned int packed = byte(k->a) << 24 | byte(k->r) << 16 | byte(k->g) << 8 | byte(k->b);
  // A colour that happens to equal the marker for an unknown colour is replaced by 0, so that it
  // is not taken for the marker.
  if (packed == KivColor::Unknown) packed = 0;
  return KivColor(packed).niceName();
}

// A missing label or text gives an empty string, so the label column still gets one entry per
// pair.
KivString labelText(const AtomPair& pair) {
  const S_STLA* l = pair.label.record();
  return KivString(l && l->text ? l->text : "");
}

}  // namespace ftablemodel

int tableOfVariables(S_CMWD* w, const S_VASLVA* variables) {
  using namespace ftablemodel;
  // Without a selection slot 0 is used.
  const int slot = variables ? variables->slot : 0;
  char** selections = nullptr;
  // The count returned here sizes the vectors and the table. With none or a failure the function
  // returns 0 without adding a message of its own.
  const int n = rsStrings(slot, &selections, "variable");
  if (n <= 0) return 0;
  KivStringVector names(n), types(n), texts(n);
  NumVector<double> values(n, 0.0);
  int row = 0;
  const uint32_t bit = slotBit(slot);
  // Without a current object the walk does not start. Atoms without variables are skipped and take
  // no row.
  for (S_AT* a = sh->cuob ? obFirstAtom(sh->cuob) : nullptr; a && row < n; a = a->next) {
    const S_VK* v = a->vk;
    if (!v) continue;
    // Up to three variables belong to an atom. Their order here fixes the row order, and it must
    // agree with the order of the texts from rsStrings, which are picked by row number below.
    struct {
      uint32_t mask;
      const char* name;
      double value;
      const char* type;
    } kinds[3] = {{v->tMask, v->tName, v->torsion * kDegrees, v->tKind ? "T" : "Ph"},
                  {v->aMask, v->aName, v->angle * kDegrees, "A"},
                  {v->bMask, v->bName, v->bond, "B"}};
    for (const auto& k : kinds) {
      // The row limit is tested here as well as in the atom loop, because one atom can add three
      // rows: with one row left, only its first selected variable fits.
      if (!(k.mask & bit) || row >= n) continue;
      // Names are read up to 5 characters, as they may lack a terminator.
      names.r(row) = KivString(k.name, static_cast<int>(strnlen(k.name, 5)));
      values.r(row) = k.value;
      types.r(row) = KivString(k.type);
      texts.r(row) = KivString(selections && selections[row] ? selections[row] : "");
      row++;
    }
  }
  VekTable t;
  t.makeInBuffer(n);
  if (t.isNull() || !t.addSarrayColumn("Name", names, -1, 0) || !t.addRarrayColumn("Value", values, -1, 0) ||
      !t.addSarrayColumn("Type", types, -1, 0) || !t.addSarrayColumn("Selection", texts, -1, 0) ||
      !t.addSHeader("doubleClick", kVariableClick, -1, 0))
    return tableWrongArguments();
  return tableResult(w, t.record());
}

int tableOfPairs(S_CMWD* w, S_VAPTAY* pairs) {
  using namespace ftablemodel;
  const int kind = pairdist_type(pairs);
  const int n = pairdist_size(pairs);
  // An angle has three atoms, a torsion four, and any other kind two; this is also the number of
  // atom columns.
  const int members = kind == ADIST_ANGLE ? 3 : kind == ADIST_TORSION ? 4 : 2;
  std::vector<KivStringVector> atoms(static_cast<size_t>(members));
  KivStringVector colors, labels;
  NumVector<double> values;
  for (int i = 0; pairs->pt && i < pairs->size; ++i) {
    VekPairDist* set = static_cast<VekPairDist*>(pairs->pt[i]);
    if (!set) continue;
    set->buildCache();
    for (int k = 0; k < set->pairs.size(); ++k) {
      const AtomPair& pair = set->pairs[k];
      // Members beyond the columns (sets of several kinds) are left out.
      for (int m = 0; m < members; ++m) {
        // One name is appended per column even when the pair has fewer members, and is then empty,
        // so the columns keep equal lengths. A member without an atom appears as "<point>".
        KivString name("");
        if (m < pair.atoms.size()) name = pair.atoms[m].atom ? KivString(atst(pair.atoms[m].atom)) : KivString("<point>");
        atoms[static_cast<size_t>(m)].append(name);
      }
      values.append(pair.value());
      colors.append(colorName(pair.color));
      labels.append(labelText(pair));
    }
  }
  VekTable t;
  t.makeInBuffer(n);
  // The table was sized by pairdist_size, so a different number of collected pairs is refused
  // rather than stored in columns of the wrong length.
  if (t.isNull() || values.size() != n) return tableWrongArguments();
  for (int m = 0; m < members; ++m)
    if (!t.addSarrayColumn(KivString(("atom" + std::to_string(m + 1)).c_str()), atoms[static_cast<size_t>(m)], -1, 0))
      return tableWrongArguments();
  const bool distances = kind == ADIST_DISTANCE || kind == ADIST_HBOND;
  // The record of the colour column is kept because its display format is attached further down.
  S_VASTAY* color = nullptr;
  if (!t.addRarrayColumn(distances ? "dist" : "angle", values, -1, 0) ||
      !(color = t.addSarrayColumn("color", colors, -1, 0)) || !t.addSarrayColumn("label", labels, -1, 0))
    return tableWrongArguments();
  // The column's extras live as long as the scratch table: a temporary
  // parray of no items holds them, and the command loop frees it (and
  // them) with the other temporaries; an assignment copies them.
  S_VAPTAY* holder = mkbfptay(-1, 0);
  if (!holder) return tableWrongArguments();
  // The column only borrows the extra, which belongs to holder. If none can be had, the table is
  // still returned, without the "%C" format.
  if (ArrayExtra* extra = demandArrayExtra(holder)) {
    extra->format = KivString("%C");
    color->extra = extra;
  }
  // The script must name as many atom columns as were added above: atom1 to atom3 for an angle,
  // atom1 to atom4 for a torsion, otherwise two.
  const char* click = kind == ADIST_ANGLE   ? "as_graph= %atom1 | %atom2 | %atom3 \ndisplay as_graph xstick"
                      : kind == ADIST_TORSION ? "as_graph= %atom1 | %atom2 | %atom3 | %atom4  \ndisplay as_graph xstick"
                                              : "as_graph= %atom1 | %atom2 \ndisplay as_graph xstick";
  if (!t.addSHeader("doubleClick", click, -1, 0)) return tableWrongArguments();
  return tableResult(w, t.record());
}

int tableOfStack(S_CMWD* w, const S_VASLVA* variables, const S_VASLAT* atoms, bool vectors) {
  using namespace ftablemodel;
  S_AK* stack = sh->ak;
  if (!stack || stack->count < 1 || !stack->data) return wrer("[1681] stack is empty");
  // A slot of -1 stands for no selection; the bits made from it later are used only after
  // variables or atoms has been tested.
  const int vslot = variables ? variables->slot : -1;
  const int aslot = atoms ? atoms->slot : -1;
  const int nv = variables ? n_slva(vslot) : 0;
  const int na = atoms ? n_slat(ATOM_LEVEL, aslot) : 0;
  const int count = stack->count;
  const bool masks = stack->flags < 0;  // bit 63: per-atom bit sets
  S_OB* ob = sh->cuob;
  int chain = 0;
  for (S_AT* a = ob ? obFirstAtom(ob) : nullptr; a; a = a->next) chain++;
  // The stack must have as many atoms as the current object before loadConfFast and vkdicf are
  // used on it. The PREPARE and END calls enclose vkdicf and have to stay paired.
  if (ob && chain == stack->nAtoms) {
    loadConfFast(stack, 0, CONF_FAST_PREPARE);
    vkdicf(0, count, DICF_CURRENT);
    loadConfFast(stack, 0, CONF_FAST_END);
  }
  NumVector<int> numbers, nafts, nviss;
  NumVector<double> energies, rmsds;
  // One vector of nv zeros per conformation, filled by position in the walk, so a value that is
  // not reached stays 0.
  std::vector<NumVector<double>> chosen(static_cast<size_t>(count), NumVector<double>(nv, 0.0));
  std::vector<KivBitSet> bits(static_cast<size_t>(count), KivBitSet(na));
  // Records lie one after another, and their length is a number of blocks; record r starts at
  // stride * r.
  const size_t stride = static_cast<size_t>(stack->blocks) * CF_BLOCK;
  // Variables and atom marks can be matched only to a current object of type 0. Otherwise the rows
  // still get the five fixed fields, and the selected values keep their starting state.
  const bool walk = sh->firstObject && ob && ob->type == 0;
  for (int r = 0; r < count; ++r) {
    const unsigned char* record = static_cast<const unsigned char*>(stack->data) + stride * static_cast<size_t>(r);
    numbers.append(r + 1);
    nafts.append(field<uint16_t>(record, CF_NAFT));
    nviss.append(field<uint16_t>(record, CF_NVIS));
    energies.append(field<double>(record, CF_ENERGY));
    rmsds.append(field<double>(record, CF_RMSD));
    if (!walk) continue;
    int value = 0, atom = 0, marked = 0;
    const uint32_t vbit = slotBit(vslot), abit = slotBit(aslot);
    // Atom numbers of the record and atoms of the object advance together; the limit nAtoms keeps
    // a longer object from reading beyond the stored values.
    for (S_AT* a = obFirstAtom(ob); a && atom < stack->nAtoms; a = a->next, ++atom) {
      // Three doubles are stored per atom, torsion, angle and bond: atom 2 starts at byte 240 + 2
      // * 24 = 288.
      const double* v = reinterpret_cast<const double*>(record + CF_VALUES) + 3 * atom;
      double t, g, b;
      std::memcpy(&t, v, sizeof t);
      std::memcpy(&g, v + 1, sizeof g);
      std::memcpy(&b, v + 2, sizeof b);
      if (a->vk && variables) {
        // value counts selected variables over all atoms, so position k means the same variable in
        // each row. The test against nv keeps the write inside the vector.
        if ((a->vk->tMask & vbit) && value < nv) chosen[static_cast<size_t>(r)].r(value++) = t * kDegrees;
        if ((a->vk->aMask & vbit) && value < nv) chosen[static_cast<size_t>(r)].r(value++) = g * kDegrees;
        if ((a->vk->bMask & vbit) && value < nv) chosen[static_cast<size_t>(r)].r(value++) = b;
      }
      if (atoms && masks && (a->selMask & abit) && marked < na) {
        // The mask bits follow the values of all atoms. With 12 atoms they start at 240 + 24 * 12
        // = 528, and atom 11 is bit 3 of byte 529.
        const unsigned char* m = record + CF_VALUES + 24 * static_cast<size_t>(stack->nAtoms);
        // Bits are packed by selection: position marked is the running number of the selected
        // atom, not its number in the object.
        bits[static_cast<size_t>(r)].setBit(marked, (m[atom / 8] >> (atom % 8)) & 1);
        marked++;
      }
    }
  }
  VekTable t;
  t.makeInBuffer(count);
  if (t.isNull() || !t.addIarrayColumn("i", numbers, -1, 0) || !t.addRarrayColumn("ener", energies, -1, 0) ||
      !t.addRarrayColumn("rmsd", rmsds, -1, 0) || !t.addIarrayColumn("naft", nafts, -1, 0) ||
      !t.addIarrayColumn("nvis", nviss, -1, 0))
    return tableWrongArguments();
  if (!vectors) {
    for (int k = 0; k < nv; ++k) {
      NumVector<double> column(count, 0.0);
      // Turns the data around: chosen holds one vector per conformation, while a column needs
      // variable k of all conformations.
      for (int r = 0; r < count; ++r) column.r(r) = chosen[static_cast<size_t>(r)][k];
      if (!t.addRarrayColumn(KivString(("v" + std::to_string(k + 1)).c_str()), column, -1, 0))
        return tableWrongArguments();
    }
  } else {
    // The column's size is checked before its slots are filled. Each slot gets a newly allocated
    // vector, which is left to the parray and not freed here.
    S_VAPTAY* v = t.addParrayColumn("v", PT_RVECTOR, -1);
    if (!v || v->size < count) return tableWrongArguments();
    for (int r = 0; r < count; ++r) v->pt[r] = new NumVector<double>(chosen[static_cast<size_t>(r)]);
    if (atoms && masks) {
      S_VAPTAY* a = t.addParrayColumn("a", PT_BITVECTOR, -1);
      if (!a || a->size < count) return tableWrongArguments();
      for (int r = 0; r < count; ++r) a->pt[r] = new KivBitSet(bits[static_cast<size_t>(r)]);
    } else if (atoms && settingOn("l_warn")) {
      // Atoms were selected but the stack stores no masks: the table is still returned, without
      // column a, and the warning depends on the setting l_warn.
      wrwarn(" Warning> stack has no atom masks\n");
    }
  }
  bool ok;
  if (vectors) {
    // These scripts set the variables from the vector in column v, which exists only in this
    // layout.
    ok = t.addSHeader("cursor", "set V_//* Rarray( %@.v[%i] )", -1, 0) &&
         t.addSHeader("doubleClick", "set V_//* Rarray( %@.v[%i] )\ncopy a_ Name(a_)[1]+ \"_conf%i\" delete display", -1, 0);
  } else {
    // The cursor script loads the conformation numbered in column i and then refreshes rmsd from a
    // new stack table, indexed by i, so rows that were reordered still find their own value.
    ok = t.addSHeader("cursor", "load conf %i sstructure\n%@.rmsd = Table(stack).rmsd[%@.i]", -1, 0) &&
         t.addSHeader("deleteAction", "delete conf Sort( %@.i [ %# ])", -1, 0) &&
         t.addSHeader("doubleClick", "load conf %i sstructure\ncopy a_ Name(a_)[1]+ \"_conf%i\" delete display", -1, 0);
  }
  // The plot takes its axes and colour from the columns ener, nvis and naft, which are present in
  // both layouts.
  KivStringVector plot(1, KivString("x=ener;y=nvis;color=naft;size=5;;title=Best Conformations"));
  // ok is false when one of the scripts could not be stored, and the whole table is then given up.
  if (!ok || !t.addSarrayHeader("plot", plot, -1, 0)) return tableWrongArguments();
  return tableResult(w, t.record());
}
