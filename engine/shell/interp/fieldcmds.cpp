// set field and delete field: numbered fields in the fixed slots of
// objects (16), molecules (16), residues (3) and atoms (1), named fields in
// the nodes' extra records, and the three column fields of an alignment.
// Every size and limit is checked before the first node changes.
#include "engine/shell/interp/fieldcmds.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "base/values/kivvariant.h"
#include "base/values/kivvariantvector.h"
#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/collections.h"  // wd2variant
#include "engine/shell/interp/interp_pending.h"  // compileLists, vkRedraw
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"

namespace fieldcmds {

const char kSyntax[] =
    " Syntax:\n set field name=<s_tag> <as|rs|ms|os> <i|r|s|I|R|S> [clear]  # also: Field or Select(<as> <s_tag>)\n"
    " set field <as>  <r|R>\n set field <rs_N|ms|os> number=<i> { <r> | <R_N> | clear }\n #\n"
    " # output: N stored in i_out\n # limits: 1 atom field, 3 res., 16 mol. or obj.\n"
    " # xstick thickness is stored in res. field number=3\n # set field ali_ R_ [i] [s_name] [ seq_ ]\n"
    " # limits: 3 fields (selected by i)\n # useful for coloring alignment columns according to a property\n";
const char kNamedSyntax[] =
    " Syntax:\n set field name=<s_name> <as>|<rs>|<ms>|<os> <I|R|S|i|r|s> [clear]\n";
const char kDeleteSyntax[] = " Syntax:\n  delete field <as>|<rs>|<ms>|<os> name=<s_name>\n";

// Numbered fields per level (index = level).
const int kLimits[5] = {0, 16, 16, 3, 1};

// One node of the tree at a level.
struct Node {
  void* p;
  // One of the LEVEL_ values; it decides which struct p is cast to, so the two must always be set
  // together.
  int level;
};

// The selected nodes at the slot's level in walk order. Objects are entered
// when marked; the numbered form reaches atoms through the object's atom
// chain, the named forms through marked residues.
void walk(int slot, bool numbered, const std::function<void(Node)>& visit) {
  const uint32_t bit = slotBit(slot);
  const int level = sh->slotLevel[slot];
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    // An unmarked object hides its whole subtree: marks on its molecules, residues or atoms are
    // then not looked at.
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      visit({ob, level});
      continue;
    }
    if (level == LEVEL_ATOM && numbered) {
      // Only the atom's own mark counts here; the marks of its molecule and residue are not
      // consulted, unlike in the nested loops below.
      for (S_AT* at = obFirstAtom(ob); at; at = at->next)
        if (at->selMask & bit) visit({at, level});
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        visit({ml, level});
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        // The residue chain can run on into the next molecule, so the change of owner ends the
        // loop, not just a null link. The atom loop below stops on at->re for the same reason.
        if (re->ml != ml) break;
        if (!(re->selMask & bit)) continue;
        if (level == LEVEL_RESIDUE) {
          visit({re, level});
          continue;
        }
        for (S_AT* at = residueAtoms(re); at && at->re == re; at = at->next)
          if (at->selMask & bit) visit({at, level});
      }
    }
  }
}

int countNodes(int slot, bool numbered) {
  int n = 0;
  walk(slot, numbered, [&](Node) { n++; });
  return n;
}

// Address of the float behind zero-based field k, which the caller must already have checked
// against kLimits. Null means the object's sixteenth field (number=16, k 15), which is no float
// and is written by setNumbered instead.
float* numberedField(Node n, int k) {
  switch (n.level) {
    case LEVEL_OBJECT: return k < 15 ? &static_cast<S_OB*>(n.p)->props[k] : nullptr;
    case LEVEL_MOLECULE: return &static_cast<S_ML*>(n.p)->props[k];
    case LEVEL_RESIDUE: {
      S_RE* re = static_cast<S_RE*>(n.p);
      return k == 0 ? &re->uVal : k == 1 ? &re->vVal : &re->wVal;
    }
    default: return &static_cast<S_AT*>(n.p)->uVal;
  }
}

// The object's sixteenth field is its integer property.
void setNumbered(Node n, int k, double value) {
  // The value is narrowed to float, or cut toward zero for the integer property: 2.9 is stored
  // there as 2.
  if (float* f = numberedField(n, k)) *f = static_cast<float>(value);
  else static_cast<S_OB*>(n.p)->intProp = static_cast<int32_t>(value);
}

// The node's extra record, made when missing: a molecule's pool serves its
// molecule, residues and atoms; an object's record stands alone.
AtomExtra*& extraOf(Node n) {
  // The result is a reference to the node's own pointer, so demand can store a new record through
  // it, while vkDeleteField can look without creating one.
  switch (n.level) {
    case LEVEL_OBJECT: return static_cast<S_OB*>(n.p)->extra;
    case LEVEL_MOLECULE: return static_cast<S_ML*>(n.p)->extra;
    case LEVEL_RESIDUE: return static_cast<S_RE*>(n.p)->extra;
    default: return static_cast<S_AT*>(n.p)->extra;
  }
}

// The molecule handed to a new extra record; null for an object and for an atom that has no
// residue.
S_ML* poolOwner(Node n) {
  switch (n.level) {
    case LEVEL_MOLECULE: return static_cast<S_ML*>(n.p);
    case LEVEL_RESIDUE: return static_cast<S_RE*>(n.p)->ml;
    case LEVEL_ATOM: {
      S_RE* re = static_cast<S_AT*>(n.p)->re;
      return re ? re->ml : nullptr;
    }
    default: return nullptr;
  }
}

AtomExtra* demand(Node n) {
  AtomExtra*& e = extraOf(n);
  if (!e) {
    S_ML* ml = poolOwner(n);
    e = new (ml) AtomExtra(ml);
  }
  return e;
}

// Flags each object marked in the slot as changed. The named set and delete call it only after
// their last check, so a refused command leaves the flags alone.
void markObjects(int slot) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    if (ob->selMask & slotBit(slot)) ob->flags |= OB_STACK_CHANGED;
}

// The slot of the next atom-selection word, -1 when none.
int selectionSlot() {
  S_CMWD* w = gecmar(WD_ASELCONST);
  return w ? static_cast<int>(w->code) : -1;
}

void setOut(long long value) {
  int type = 0;
  // Without an integer variable i_out the count is dropped silently.
  S_VAII* v = static_cast<S_VAII*>(fnimnaValue("i_out", &type));
  if (v && type == WD_INTEGER) v->value = value;
}

// Stores one of the three column fields. Without a sequence the array holds one value per
// alignment column; with one it holds a value per residue, which is spread over the columns
// through that sequence's row. Size and field number are checked before the alignment is touched.
int alignmentField(S_VAAL* a) {
  S_CMWD* sw = gecmar(WD_SEQCONST);
  S_VASE* seq = sw ? static_cast<S_VASE*>(sw->value) : nullptr;
  int row = -1;
  for (int k = 0; seq && a->se && k < a->nseq; k++)
    if (a->se[k] == seq) row = k;
  if (seq && row < 0) return wrer(" sequence %s is not in the alignment %s", seq->name, a->name);
  S_VADBAY* values = gecmdbay();
  const int wanted = seq ? seq->length : a->length;
  if (!values || values->size != wanted)
    return wrer(" rarray of the same length as the %s (%d) is required", seq ? "sequence" : "alignment", wanted);
  const int field = gecmii(1);
  if (field < 1 || field > 3) return wrer(" field number should be in 1:%d range", 3);
  const int k = field - 1;
  if (!a->fields && !(a->fields = NEW0(S_ALFIELD))) return 0;
  S_ALFIELD* f = a->fields;
  // The old name goes even when the command gives no new one, so leaving the name out makes the
  // field nameless.
  free(f->name[k]);
  f->name[k] = nullptr;
  if (const char* name = gecmst(nullptr)) f->name[k] = msncpy(name, -1);
  // The copy loop writes a->length values, so a buffer made for another length cannot be reused:
  // one of 120 columns is dropped when the alignment now has 150.
  if (f->values[k] && f->columns[k] != a->length) {
    free(f->values[k]);
    f->values[k] = nullptr;
  }
  if (!f->values[k]) {
    // At least one element is requested, so an alignment of length zero does not ask for an empty
    // block.
    f->values[k] = static_cast<double*>(vkNNew0(sizeof(double), a->length > 0 ? a->length : 1, "double",
                                                "../vkcommands", 4540));
    if (!f->values[k]) return 0;
    f->columns[k] = a->length;
  }
  for (int c = 0; c < a->length; c++) {
    if (!seq) {
      f->values[k][c] = values->pt[c];
      continue;
    }
    // Residue index shown in column c, negative where there is none; such a column keeps what the
    // buffer held. With a row of 0, -1, 1 and values 5 and 7, the first column gets 5, the third
    // 7, and the second is left as it was.
    const int at = a->al && a->al[row] ? a->al[row][c] : -1;
    if (at >= 0 && at < values->size) f->values[k][c] = values->pt[at];
  }
  a->flags |= VA_MODIFIED;
  return 1;
}

}  // namespace fieldcmds

bool isReservedFieldName(const char* name) {
  using namespace fieldcmds;
  if (!name) return false;
  // The test of name[0] must come first, because strchr also finds the terminating zero and would
  // report the empty name as taken.
  if (name[0] && !name[1] && std::strchr("xyzboqcauXYZBOQCAU", name[0])) return true;
  // strstr finds an empty name at once, and a name with a leading space could match the blank that
  // starts the list, so both leave here.
  if (!name[0] || name[0] == ' ') return false;
  static const char kTaken[] = " vw,14,el,hb,cn,tz,biomolecule,biomt";
  const size_t n = std::strlen(name);
  // Only a match of whole words counts, so the search goes on after a partial one. "mt" is found
  // inside "biomt" but has a letter before it and stays free; "hb" stands between commas and is
  // taken. The comparison is case-sensitive, unlike that of the single letters.
  for (const char* p = std::strstr(kTaken, name); p; p = std::strstr(p + 1, name)) {
    const bool before = p > kTaken && std::isalnum(static_cast<unsigned char>(p[-1]));
    const bool after = std::isalnum(static_cast<unsigned char>(p[n]));
    if (!before && !after) return true;
  }
  return false;
}

// The pointer is cleared at the end, so a second call does nothing.
void freeAlignmentFields(S_VAAL* a) {
  using namespace fieldcmds;
  if (!a || !a->fields) return;
  for (int k = 0; k < 3; k++) {
    free(a->fields->name[k]);
    free(a->fields->values[k]);
  }
  free(a->fields);
  a->fields = nullptr;
}

int vkSetNamedField(const char* name) {
  using namespace fieldcmds;
  if (isReservedFieldName(name))
    return wrer("field name '%s' is taken by the vek (a b c q o u x y z) or other user fields. Select other name.\n",
                name);
  const int slot = selectionSlot();
  if (slot < 0) return wrer(" [3419] selection not specified\n%s", kNamedSyntax);
  S_CMWD* w = gecmar(-1);
  KivVariant value;
  // Accepts the constant words, which have even type numbers in this range, except logicals. For
  // another word, or none, value stays as default-constructed, and that is what the nodes receive.
  if (w && w->type >= WD_INTCONST && w->type <= WD_SARRAYCONST && (w->type & 1) == 0 &&
      w->type != WD_LOGCONST)
    value = wd2variant(w);
  // Counted with the same form of walk as the one that stores, so that items[i] below stays within
  // the array.
  const int count = countNodes(slot, false);
  KivVariantVector items;
  // A string is kept out of the vector case, so each node gets the whole text and not one element
  // of it.
  const bool vector = KivVariant::isVectorType(value.type()) && value.type() != KV_String;
  if (vector) {
    items = value.toVVector();
    if (items.size() != count) return wrer("selection size vs array size mismatch [%d vs %d]\n", count, items.size());
  }
  markObjects(slot);
  const KivString key(name);
  int i = 0;
  walk(slot, false, [&](Node n) {
    demand(n)->fields[key] = vector ? items[i] : value;
    i++;
  });
  if (settingOn("l_info"))
    wrou(" Info> %d %s fields %s (  name=\"%s\" )\n", i, stslatty_[sh->slotLevel[slot]], "set", name);
  return 1;
}

// Tries the three forms in a fixed order: an alignment word wins, then name=, and only then the
// numbered form.
int vkSetField() {
  using namespace fieldcmds;
  if (S_CMWD* a = gecmar(WD_ALIGNCONST)) return alignmentField(static_cast<S_VAAL*>(a->value));
  if (const char* name = geopst(cm_name)) return vkSetNamedField(name);
  const int slot = selectionSlot();
  if (slot < 0) return wrer(" [3419] selection not specified\n%s", kSyntax);
  // The command counts fields from 1 and the code from 0: number=3 gives k 2.
  int k = geopii1(cm_number, 1) - 1;
  const bool pharmacophore = gecmop(cm_pharmacophore) != 0;
  if (pharmacophore) {
    // These words override number=, with keep or find (field 13) before error (15) and weight
    // (14). The single | calls gecmop for both words, where || would skip the second once the
    // first is found. On residues or atoms the limit check below refuses these fields.
    if (gecmop(cm_keep) | gecmop(cm_find)) k = 12;
    else if (gecmop(cm_error)) k = 14;
    else if (gecmop(cm_weight)) k = 13;
  }
  const int level = sh->slotLevel[slot];
  // Must precede the lookup, since level indexes kLimits.
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return wrer("[1154] assertion failed: wrong selection level");
  const int limit = kLimits[level];
  // number=0 gives k -1 and number=4 on residues gives k 3 against a limit of 3; both are refused,
  // and the message shows the number as typed.
  if (k < 0 || k >= limit) return wrer(" field number %d beyond its limits [%d:%d]\n", k + 1, 1, limit);
  if (settingOn("l_bug")) wrou(" DEBUG k=%d level limit: %d\n", k, limit);
  const bool clear = gecmop(cm_clear) != 0;
  S_CMWD* number = gecmnu();
  if (!number && !clear) {
    S_VADBAY* values = gecmdbay();
    if (!values) return wrer("[2636]\n%s", kSyntax);
    // This count comes from n_slat and not from the walk, so the visitor below tests i against the
    // array size as well.
    const int count = n_slat(level, slot);
    if (values->size != count)
      return wrer("[3418] non-matching sizes of array (%d elements) and selection (%d elements)\n%s", values->size,
                  count, kSyntax);
    int i = 0;
    walk(slot, true, [&](Node n) {
      if (i < values->size) setNumbered(n, k, values->pt[i]);
      i++;
    });
    if (i > 0 && settingOn("l_info")) wrou(" Info> %d field re-set\n", i);
    setOut(sh->firstObject ? i : 0);
    return 1;
  }
  // clear wins over a number given with it. number is not null otherwise, because the branch above
  // has returned when both were missing.
  const double value = clear ? 0 : number->real;
  walk(slot, true, [&](Node n) { setNumbered(n, k, value); });
  if (pharmacophore && sh->graphicsActive) {
    compileLists(64, 0);
    vkRedraw(1);
  }
  return 1;
}

int vkDeleteField() {
  using namespace fieldcmds;
  const char* name = geopst(cm_name);
  if (!name) return wrer("%s", kDeleteSyntax);
  const int slot = selectionSlot();
  if (slot < 0) return wrer(" [3419] selection not specified\n%s", kDeleteSyntax);
  markObjects(slot);
  const KivString key(name);
  int count = 0;
  walk(slot, false, [&](Node n) {
    // Reads the pointer without demand, so deleting never creates a record. Nodes lacking the
    // field are passed over, and a count of 0 still ends in success.
    AtomExtra* e = extraOf(n);
    if (e && e->fields.erase(key)) count++;
  });
  if (settingOn("l_info"))
    wrou(" Info> %d %s fields %s ( name=\"%s\" )\n", count, stslatty_[sh->slotLevel[slot]], "deleted", name);
  return 1;
}
