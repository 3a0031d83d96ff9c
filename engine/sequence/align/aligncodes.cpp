// Residue codes from letters and gap-opening penalties per position, the
// latter raised for buried residues of a molecule linked to the sequence.
#include "engine/sequence/align/aligncodes.h"

#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"

namespace aligncodes {

// gapFunction[k] x AVIDCMMT; a missing value counts as 0.
double gapValue(int k) {
  if (!sh) return 0;
  int type = 0;
  const S_VADBAY* g = static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type));
  if (!g || type != WD_RARRAY || !g->pt || g->size <= k) return 0;
  return g->pt[k] * sh->cmIdentity;
}

// First molecule of a true engine object (type 0; converted structure
// files are skipped) whose linked sequence is this record.
S_ML* linkedMolecule(const S_VASE* sequence, S_OB** object) {
  if (!sh || !sequence) return nullptr;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (ob->type != 0) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
      if (ml->seq == sequence) {
        *object = ob;
        return ml;
      }
  }
  return nullptr;
}

bool hasArea(const S_ML* ml) {
  for (const S_RE* re = ml->firstRes; re; re = re->next)
    if (re->area != 0) return true;
  return false;
}

// Amino acids (class 0) and nucleotides (class 2) take sequence positions.
bool countsAsPosition(const S_RE* re) {
  return re->rety && (re->rety->classIndex == 0 || re->rety->classIndex == 2);
}

}  // namespace aligncodes

int gapFunctionValues(const double** g) {
  static const double zero = 0;
  int type = 0;
  const S_VADBAY* a = sh ? static_cast<const S_VADBAY*>(fnimnaValue("gapFunction", &type)) : nullptr;
  if (!a || type != WD_RARRAY || !a->pt || a->size < 1) {
    *g = &zero;
    return 1;
  }
  *g = a->pt;
  return a->size;
}

int residueCode(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c == '*' || c == '-' || c == '[' || c == '{') return 26;
  return 23;
}

char* futrse(const char* text, char* buffer) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  char* out = buffer;
  for (; *p; p++) *out++ = static_cast<char>(residueCode(*p));
  return buffer;
}

float gapOpenPenalty() { return static_cast<float>(aligncodes::gapValue(0)); }
float gapExtensionPenalty() { return static_cast<float>(aligncodes::gapValue(1)); }

float* pdgpoe(const void*, float* values, int n, const S_VASE* sequence) {
  float open = gapOpenPenalty();
  for (int k = 0; k < n; k++) values[k] = open;
  S_OB* ob = nullptr;
  S_ML* ml = aligncodes::linkedMolecule(sequence, &ob);
  if (!ml || !aligncodes::hasArea(ml)) return values;
  if (settingOn("l_warn"))
    wrwarn(" Warning> [30] in a_%s.%s gapOpen is %s doubled for buried residues\n", ob->name, ml->name, "");
  int limit = sequence->length < n ? sequence->length : n;
  int k = 0;
  for (const S_RE* re = ml->firstRes; re && k < limit; re = re->next) {
    if (!aligncodes::countsAsPosition(re)) continue;
    float ref = re->rety->referenceArea;
    // A type without a reference area cannot be judged buried.
    if (ref > 0) {
      float r = re->area / ref;
      if (r < 0.25f) values[k] *= 2 - 4 * r;
    }
    k++;
  }
  return values;
}
