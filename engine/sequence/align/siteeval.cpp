// The site evaluator and Sequence::filterSites: one parse of the
// expression, one evaluation per site.
#include "engine/sequence/align/siteeval.h"

#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"
#include "engine/sequence/align/asite.h"
#include "engine/sequence/align/sequence.h"

namespace siteeval_cpp {

// Names by id, in the order of the ids.
const char* const kSiteNames[] = {"NAME", "DESCR", "KEY"};
const int kSiteNameCount = 3;

// The site's text of each id.
const int kSiteTexts[] = {ASite::TextName, ASite::TextDescription, ASite::TextKey};

// No folding: the names need a current site, which a parse has not.
const int kFilterFlags = 1;

}  // namespace siteeval_cpp

using namespace siteeval_cpp;

SequenceSiteEval::SequenceSiteEval(int flags) : KivEval(flags) {}

SequenceSiteEval::~SequenceSiteEval() {}

KivVariant SequenceSiteEval::funcI(int index, const KivVariantVector&) const {
  if (!site || index < 0 || index >= kSiteNameCount) return KivVariant();
  return KivVariant(site->text(kSiteTexts[index]));
}

int SequenceSiteEval::funcHash(const KivString& name, int, KivVariantType&) {
  for (int i = 0; i < kSiteNameCount; ++i)
    if (name == kSiteNames[i]) return i;
  return UnknownName;
}

KivBitSet Sequence::filterSites(const KivString& expression) const {
  int n = sites.size();
  KivBitSet selected(n);
  SequenceSiteEval eval(kFilterFlags);
  if (!eval.setExpression(expression.data())) return selected;
  for (int i = 0; i < n; ++i) {
    if (!sites[i]) continue;
    eval.site = sites[i];
    selected.setBit(i, eval.eval().toBool());
  }
  return selected;
}
