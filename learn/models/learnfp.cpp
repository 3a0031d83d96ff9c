// The fingerprint options of the learn commands (print=, map=) and the
// statistics of a fingerprint definition over the training chemicals,
// whole molecules or the atoms marked for prediction, with the automatic
// choice of the fingerprint size.
#include <cstring>

#include "base/values/kivstringvector.h"
#include "chem/fingerprints/countfpset.h"  // kFpSelectedAtom
#include "chem/fingerprints/fpdefinition.h"
#include "chem/model/chemdata.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/shell/vars/vkvars.h"
#include "learn/models/learnoptions.h"
#include "tables/shell/shellarrays.h"

namespace learnfp {

// The largest fingerprint an automatic size gives.
const int kMaxAutoSize = 4096;

NumVector<int> intArrayOption(int code) {
  const S_CMWD* w = geopar(code, WD_IARRAYCONST);
  if (!w) w = geopar(code, WD_IARRAY);
  return w ? iarrayAsVec(static_cast<const S_VAIIAY*>(w->value)) : NumVector<int>();
}

KivStringVector stringArrayOption(int code) {
  const S_CMWD* w = geopar(code, WD_SARRAYCONST);
  if (!w) w = geopar(code, WD_SARRAY);
  return w ? sarrayAsVec(static_cast<const S_VASTAY*>(w->value)) : KivStringVector();
}

// Adds the chains of every chemical (or of its marked atoms) to the
// statistics of the definition.
void gather(S_FP_STAT* def, const S_VAPTAY* chemicals) {
  int n = chemicals && chemicals->pt ? chemicals->size : 0;
  bool atoms = (def->options & FP_DEPTH_MASKS) != 0;
  for (int i = 0; i < n; ++i) {
    def->clear_fpstat_molfreqflag();
    ChemicalData* c = static_cast<ChemicalData*>(chemicals->pt[i]);
    if (!c || c->nAtoms() == 0) continue;
    if (!atoms) {
      def->fp(c, nullptr, nullptr, -1, 0, 0);
      continue;
    }
    for (int a = 0; a < c->nAtoms(); ++a)
      if (c->atom(a).flags & kFpSelectedAtom) def->fp(c, nullptr, nullptr, a, 0, 0);
  }
}

// An empty definition of size positions with the old one's chain lengths,
// switches, property settings and flags.
S_FP_STAT* resized(const S_FP_STAT* old, int size) {
  S_FP_STAT* def = new S_FP_STAT(size, old->minLen, old->maxLen, "", "", "", old->options);
  def->kind = old->kind;
  std::memcpy(def->atomMasks, old->atomMasks, sizeof def->atomMasks);
  std::memcpy(def->bondMasks, old->bondMasks, sizeof def->bondMasks);
  def->tripletMask = old->tripletMask;
  def->fuzzyMask = old->fuzzyMask;
  def->weightMin = 3.4028234663852886e38;
  def->weightMax = -3.4028234663852886e38;
  return def;
}

}  // namespace learnfp

int autoFPSize(int used) {
  int size = (used > 0 ? used / 32 * 32 : 0) + 64;
  return size > learnfp::kMaxAutoSize ? learnfp::kMaxAutoSize : size;
}

S_FP_STAT* vkParseFPArgs(bool* autoSize) {
  int minLen = 1, maxLen = 4, size = 1024;
  bool presence = false, flag2048 = false;
  NumVector<int> print = learnfp::intArrayOption(cm_print);
  if (print.size() > 0) minLen = print[0];
  if (print.size() > 1) maxLen = print[1];
  if (print.size() > 2) size = print[2];
  if (print.size() > 3) presence = print[3] != 0;
  if (print.size() > 4) flag2048 = print[4] != 0;
  KivString texts[3] = {KivString("cd"), KivString("bt"), KivString("")};
  KivStringVector map = learnfp::stringArrayOption(cm_map);
  for (int i = 0; i < 3 && i < map.size(); ++i) texts[i] = map[i];
  if (autoSize) *autoSize = size < 0;
  if (size < 0) size = 1024;
  uint32_t flags = presence ? FP_BINARY : FP_STRICT_WALKS;
  if (flag2048) flags |= FP_STAR_FRAGMENTS;
  return new S_FP_STAT(size, minLen, maxLen, texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), flags);
}

void buildFPStat(S_FP_STAT*& definition, const S_VAPTAY* chemicals, bool autoSize) {
  if (!definition) return;
  int n = chemicals && chemicals->pt ? chemicals->size : 0;
  learnfp::gather(definition, chemicals);
  if (autoSize) {
    // Every fingerprint is made twice: once to count the positions the
    // chains need, once at the size chosen from that count.
    S_FP_STAT* def = learnfp::resized(definition, autoFPSize(definition->used_sz()));
    delete definition;
    definition = def;
    learnfp::gather(definition, chemicals);
  }
  definition->process_fpstat(n, true);
  if (settingOn("l_info")) {
    bool collisions = definition->collisions != 0;
    wrou(" Info> %sFP statistics: size=%d %s=%d\n", autoSize ? "Auto " : "", definition->nbits(),
         collisions ? "collisions" : "empty", collisions ? definition->collisions : definition->emptyBits);
  }
}

S_FP_STAT* buildFPStatFromArgs(const S_VAPTAY* chemicals, unsigned extraFlags) {
  bool autoSize = false;
  S_FP_STAT* def = vkParseFPArgs(&autoSize);
  def->options |= extraFlags;
  buildFPStat(def, chemicals, autoSize);
  return def;
}
