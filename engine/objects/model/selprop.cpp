// Special selections that filter a slot's own marks at its level: by a
// property relation (slProp), by relative solvent accessibility (slAccess)
// and by a plane perpendicular to the viewing direction (slXYZ). Each
// finishes by making the slot consistent again.
#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/objects/model/atomextra.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/objects/model/specialsel.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"

namespace selprop {

const float kUndefined = FLT_MAX;

// ---- the relation text

struct Relation {
  std::string name;       // property or field name, trailing blanks gone
  char op1 = 0, op2 = 0;  // operator characters, 0 when absent
  const char* value = nullptr;  // text after the operator
};

// Splits text at its first operator character. False after [3167].
bool parseRelation(const char* text, Relation* r) {
  size_t at = strcspn(text, "=><!~");
  size_t end = at;
  while (end > 0 && isspace(static_cast<unsigned char>(text[end - 1]))) end--;
  r->name.assign(text, end);
  if (!text[at]) return true;
  char c1 = text[at], c2 = text[at + 1];
  bool pair = (c2 == '=' && (c1 == '<' || c1 == '=' || c1 == '>' || c1 == '!' || c1 == '~')) || (c1 == '!' && c2 == '~');
  if (c1 == '!' && !pair) return wrer("[3167] relation [i.e. > < >= <= == !=] not found"), false;
  r->op1 = c1;
  r->op2 = pair ? c2 : 0;
  r->value = text + at + (pair ? 2 : 1);
  return true;
}

// The property letters of each level, as the lone-letter test knows them.
const char* const kLoneLetters[5] = {"", "n", "n", "xyzboauvw", "xyzboqcau"};
// The built-in numeric properties of each level.
const char* const kProperties[5] = {"", "n", "n", "abouvwxyz", "abcqfouxyz"};

bool isLetterOf(const char* letters, const std::string& name) {
  return name.size() == 1 && strchr(letters, tolower(static_cast<unsigned char>(name[0])));
}

// ---- values of the built-in properties

float atomProperty(const S_AT* a, char p) {
  switch (p) {
    case 'a': return a->area;
    case 'b': return a->bfac;
    case 'c': case 'q': return a->charge;
    case 'f': return a->fcharge12 / 12.0f;
    case 'o': return a->occ;
    case 'u': return a->uVal;
    case 'x': return static_cast<float>(a->x);
    case 'y': return static_cast<float>(a->y);
    default: return static_cast<float>(a->z);
  }
}

// Residues read B-factor, occupancy and coordinates through their label
// atom; without one these properties are undefined.
float residueProperty(const S_RE* re, char p) {
  switch (p) {
    case 'a': return re->area;
    case 'u': return re->uVal;
    case 'v': return re->vVal;
    case 'w': return re->wVal;
    default: return re->labelAtom ? atomProperty(re->labelAtom, p) : kUndefined;
  }
}

// Whether the value passes; an undefined value always does, and so does
// every value under the text operators.
bool passes(float x, const Relation& r, float v) {
  if (x == kUndefined) return true;
  switch (r.op1) {
    case '=': return r.op2 ? x == v : true;
    case '!': return r.op2 == '=' ? x != v : true;
    case '>': return r.op2 ? x >= v : x > v;
    case '<': return r.op2 ? x <= v : x < v;
    default: return true;
  }
}

// The node passes the field comparison of its level.
bool fieldPasses(const void* node, int level, const Relation& r) {
  const char* n = r.name.c_str();
  int len = static_cast<int>(r.name.size());
  switch (level) {
    case LEVEL_OBJECT: return obj_exfield_cmp(static_cast<const S_OB*>(node), n, len, r.op1, r.op2, r.value);
    case LEVEL_MOLECULE: return mol_exfield_cmp(static_cast<const S_ML*>(node), n, len, r.op1, r.op2, r.value);
    case LEVEL_RESIDUE: return res_exfield_cmp(static_cast<const S_RE*>(node), n, len, r.op1, r.op2, r.value);
    default: return atom_exfield_cmp(static_cast<const S_AT*>(node), n, len, r.op1, r.op2, r.value);
  }
}

// Calls keep(node) on every node of the level marked within marked
// ancestors; a node for which it answers false loses the bit.
template <class Keep>
void filterLevel(int level, uint32_t bit, Keep keep) {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!(ob->selMask & bit)) continue;
    if (level == LEVEL_OBJECT) {
      if (!keep(static_cast<void*>(ob))) ob->selMask &= ~bit;
      continue;
    }
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!(ml->selMask & bit)) continue;
      if (level == LEVEL_MOLECULE) {
        if (!keep(static_cast<void*>(ml))) ml->selMask &= ~bit;
        continue;
      }
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        if (!(re->selMask & bit)) continue;
        if (level == LEVEL_RESIDUE) {
          if (!keep(static_cast<void*>(re))) re->selMask &= ~bit;
          continue;
        }
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next)
          if ((a->selMask & bit) && !keep(static_cast<void*>(a))) a->selMask &= ~bit;
      }
    }
  }
}

float propertyOf(const void* node, int level, char p) {
  switch (level) {
    case LEVEL_OBJECT: return static_cast<const S_OB*>(node)->nMol;
    case LEVEL_MOLECULE: return static_cast<const S_ML*>(node)->nRes;
    case LEVEL_RESIDUE: return residueProperty(static_cast<const S_RE*>(node), p);
    default: return atomProperty(static_cast<const S_AT*>(node), p);
  }
}

void finish(int level, int slot) {
  a_ascend_lv(level, slot);
  a_propagate(level, slot);
}

// ---- accessibility

// Gives every residue the sum of its atoms' areas; whether any is non-zero.
bool sumResidueAreas() {
  bool any = false;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      for (S_RE* re = ml->firstRes; re; re = re->next) {
        float sum = 0;
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) sum += a->area;
        re->area = sum;
        any = any || sum != 0;
      }
  return any;
}

bool anyAtomArea() {
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_AT* a = obFirstAtom(ob); a; a = a->next)
      if (a->area != 0) return true;
  return false;
}

// ---- the plane

double dot(const double* d, const S_AT* a) { return d[0] * a->x + d[1] * a->y + d[2] * a->z; }

// The mean projection of the node's atoms; false for a node without atoms.
bool meanProjection(const void* node, int level, const double* d, double* mean) {
  double sum = 0;
  long n = 0;
  auto add = [&](const S_RE* re) {
    for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) sum += dot(d, a), n++;
  };
  switch (level) {
    case LEVEL_OBJECT:
      for (S_ML* ml = static_cast<const S_OB*>(node)->firstMol; ml; ml = ml->next)
        for (S_RE* re = ml->firstRes; re; re = re->next) add(re);
      break;
    case LEVEL_MOLECULE:
      for (S_RE* re = static_cast<const S_ML*>(node)->firstRes; re; re = re->next) add(re);
      break;
    case LEVEL_RESIDUE: add(static_cast<const S_RE*>(node)); break;
    default: sum = dot(d, static_cast<const S_AT*>(node)), n = 1;
  }
  if (!n) return false;
  *mean = sum / n;
  return true;
}

const char* functionName(int index) {
  for (int i = 0; sh->functionWords && sh->functionWords[i] && sh->functionWords[i][0]; i++)
    if (i == index) return sh->functionWords[i];
  return "";
}

}  // namespace selprop

using namespace selprop;

int slProp(int slot, const char* text, float value) {
  int level = sh->slotLevel[slot & 31];
  Relation r;
  if (!parseRelation(text ? text : "", &r)) return 0;
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return wrer("[3171] wrong selection level");
  if (!r.op1 && isLetterOf(kLoneLetters[level], r.name)) return wrer("[3166] relation [i.e. > < >= <= == !=] not found");
  uint32_t bit = slotBit(slot);
  // A name without an operator is a field name, whatever its letters.
  if (r.op1 && isLetterOf(kProperties[level], r.name)) {
    char p = static_cast<char>(tolower(static_cast<unsigned char>(r.name[0])));
    float v = value == kUndefined ? static_cast<float>(atof(r.value ? r.value : "")) : value;
    filterLevel(level, bit, [&](const void* node) { return passes(propertyOf(node, level, p), r, v); });
  } else {
    filterLevel(level, bit, [&](const void* node) { return fieldPasses(node, level, r); });
  }
  finish(level, slot);
  return 1;
}

namespace selprop {

// slPropFrom's walk of one object for a built-in atom property: an atom
// keeps bit d when it is marked in s and, within ancestors marked in s,
// passes; residues, molecules and the object become the unions. False
// when the residue runs do not tile the chain, found before the first run
// that starts elsewhere is written.
template <class Keep>
bool filterCopyIn(S_OB* ob, int source, int slot, Keep keep) {
  const uint32_t s = slotBit(source), d = slotBit(slot);
  const int from = source & 31, to = slot & 31;
  const bool obMarked = ob->selMask & s;
  S_AT* expect = obFirstAtom(ob);
  uint32_t obAny = 0;
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
    const bool mlMarked = obMarked && (ml->selMask & s);
    uint32_t mlAny = 0;
    for (S_RE* re = ml->firstRes; re; re = re->next) {
      const bool judged = mlMarked && (re->selMask & s);
      uint32_t any = 0;
      S_AT* a = residueAtoms(re);
      if (a) {
        if (a != expect) return false;
        for (; a && a->re == re; a = a->next) {
          prefetchAhead(a);
          uint32_t on = (a->selMask >> from) & 1u;
          if (on && judged && !keep(a)) on = 0;
          a->selMask = (a->selMask & ~d) | (on << to);
          any |= on;
        }
        expect = a;
      }
      re->selMask = (re->selMask & ~d) | (any << to);
      mlAny |= any;
    }
    ml->selMask = (ml->selMask & ~d) | (mlAny << to);
    obAny |= mlAny;
  }
  ob->selMask = (ob->selMask & ~d) | (obAny << to);
  return !expect;
}

}  // namespace selprop

int slPropFrom(int source, int slot, const char* text, float value) {
  const int level = sh->slotLevel[source & 31];
  const char* t = text ? text : "";
  Relation r;
  // A lone '!' is parseRelation's error: slProp reports it.
  const bool quiet = t[strcspn(t, "=><!~")] != '!';
  const bool oneWalk = slot != source && level == LEVEL_ATOM && quiet && parseRelation(t, &r) && r.op1 &&
                       isLetterOf(kProperties[LEVEL_ATOM], r.name) && !settingOn("l_bug");
  if (oneWalk) {
    const char p = static_cast<char>(tolower(static_cast<unsigned char>(r.name[0])));
    const float v = value == kUndefined ? static_cast<float>(atof(r.value ? r.value : "")) : value;
    auto keep = [&](const S_AT* a) { return passes(atomProperty(a, p), r, v); };
    bool tiled = true;
    for (S_OB* ob = sh->firstObject; ob && tiled; ob = ob->next) tiled = filterCopyIn(ob, source, slot, keep);
    sh->slotLevel[slot & 31] = LEVEL_ATOM;
    if (tiled) return 1;
    // What was written is the copy's to write over.
  }
  a_copy(slot, source);
  return slProp(slot, text, value);
}

int slAccess(int slot, double fraction) {
  int level = sh->slotLevel[slot & 31];
  if (settingOn("l_bug"))
    wrou("selecting according to surface accessibility ....  lv=%d fraction acc.=%f\n", level, fraction);
  uint32_t bit = slotBit(slot);
  switch (level) {
    case LEVEL_OBJECT: return wrer("[3162] invalid  accesibility  selection at the Object level");
    case LEVEL_MOLECULE: return wrer("[3163] invalid  accesibility  selection at the Molecule level");
    case LEVEL_RESIDUE: {
      if (!sumResidueAreas())
        return wrer("[3164] surface not calculated; use command:  show surface area [a_select1 [a_select2]] ");
      bool debug = settingOn("l_bug");
      filterLevel(level, bit, [&](const void* node) {
        const S_RE* re = static_cast<const S_RE*>(node);
        // Without a reference area the residue cannot be judged: it stays.
        if (!re->rety || re->rety->referenceArea <= 0) return true;
        double exposed = static_cast<double>(re->area) / re->rety->referenceArea;
        if (debug) wrou("res.=%f exposed=%f\n", static_cast<double>(re->area), exposed);
        return exposed >= fraction;
      });
      break;
    }
    case LEVEL_ATOM:
      if (!anyAtomArea())
        return wrer("[3165] surface not calculated; use command:  show surface area [a_select1 [a_select2]] ");
      filterLevel(level, bit, [&](const void* node) {
        const S_AT* a = static_cast<const S_AT*>(node);
        double reference = a->code ? a->code->surface : 0;
        return reference >= 0.0001 && a->area / reference > fraction;
      });
      break;
    default: return wrer("[3171] wrong selection level");
  }
  a_ascend(slot);
  return 1;
}

int slXYZ(int slot, int reference, int function, double threshold) {
  int level = sh->slotLevel[slot & 31];
  if (level < LEVEL_OBJECT || level > LEVEL_ATOM) return wrer("[3174] vek-absurd in slXYZ");
  double d[3] = {0, 0, 1}, m[16];
  if (sh->graphicsActive && currentModelView(m)) {
    // The third row of the column-major matrix.
    d[0] = m[2], d[1] = m[6], d[2] = m[10];
  } else if (settingOn("l_warn")) {
    wrwarn(" Warning> [430] absolute coords considered, since there's no graphics\n");
  }
  bool debug = settingOn("l_bug");
  if (debug)
    wrou("XYZ option ....function=%s a=%f b=%f c=%f d=%f\n", functionName(function), d[0], d[1], d[2], threshold);
  if (reference >= 0) {
    double c[3] = {0, 0, 0};
    int n = 0;
    for (S_AT* a = fnNextAtom(nullptr, reference); a; a = fnNextAtom(a, reference)) c[0] += a->x, c[1] += a->y, c[2] += a->z, n++;
    if (!n) return wrer("[3173] no atoms in reference selection");
    for (double& v : c) v /= n;
    threshold = d[0] * c[0] + d[1] * c[1] + d[2] * c[2];
    if (debug) wrou("Center: {%f, %f, %f} d=%f n=%d\n", c[0], c[1], c[2], threshold, n);
  }
  filterLevel(level, slotBit(slot), [&](const void* node) {
    double mean;
    return meanProjection(node, level, d, &mean) && mean >= threshold;
  });
  finish(level, slot);
  return 1;
}
