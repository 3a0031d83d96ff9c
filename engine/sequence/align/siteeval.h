// SequenceSiteEval: the expression evaluator over the sites of a sequence,
// whose names NAME, DESCR and KEY read the current site's texts; with it
// Sequence::filterSites selects sites by an expression.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SITEEVAL_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SITEEVAL_H

#include "base/eval/kiveval.h"     // the base class
#include "base/values/kivpointer.h"  // for the current site

class ASite;

class SequenceSiteEval : public KivEval {
public:
  // The ids of the site names.
  enum : int { SiteName = 0, SiteDescription = 1, SiteKey = 2 };

  explicit SequenceSiteEval(int flags);
  ~SequenceSiteEval() override;

  // A String of the current site's text of that id; Null without a site.
  KivVariant funcI(int index, const KivVariantVector& args) const override;
  // NAME 0, DESCR 1, KEY 2 (exact case); any other name UnknownName. The
  // type is left as it is.
  int funcHash(const KivString& name, int nofArgs, KivVariantType& type) override;

  URefPointer<ASite> site;  // the current site
};

#endif
