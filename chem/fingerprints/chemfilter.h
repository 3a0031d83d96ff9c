// Chemical filters: lists of substructure alerts (a pattern, the range of
// match counts that is acceptable, a name and a comment), read from SD
// records or text lines, written back as SD records and applied to a
// chemical, which yields the names of the alerts it violates.
#ifndef VKB_CHEM_FINGERPRINTS_CHEMFILTER_H
#define VKB_CHEM_FINGERPRINTS_CHEMFILTER_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemical.h"

class KivIn;
class KivOut;
struct S_TEXT_ENTRY;

// Target flag bits of a filter run: the hit mark of the substructure
// search, its availability bit, and the atoms and bonds some alert matched.
enum : uint32_t { CF_HIT = 0x2, CF_AVAILABLE = 0x20, CF_COVERED = 0x100 };

// One alert. fr = to = 0: violated when the pattern occurs at all;
// otherwise violated when the number of matches lies outside fr..to (a NaN
// bound makes it a count alert that nothing violates).
struct ChemFilterElem {
  Chemical pattern;
  float fr = 0, to = 0;
  KivString name;
  KivString comment;

  bool isPresenceAlert() const { return fr == 0 && to == 0; }
  // One step of ChemFilter::match on a target prepared by it: the pattern
  // searched with options (0x802 and, for a count alert, 0x10 added), the
  // containment test against the covered atoms, the match covered. True
  // when the element is reported; labels (may be null) then gets one text
  // per matched fragment. A null pattern or target gives false.
  bool match(const Chemical& target, unsigned options, GVector<S_TEXT_ENTRY>* labels) const;
  // Fills the element from one SD record as the SD reader does (pattern,
  // R-group restrictions, bounds, name, comment, degree adjustment); false
  // when the record gives no usable element.
  bool fromRecord(const Chemical& record);
  // Whether the pattern occurs in the target (nothing marked).
  bool simpleMatch(const Chemical& target) const;
  // The element as one SD record without the "$$$$" line: the pattern with
  // the data items name, comment, fr and to (bounds truncated).
  KivString toString() const;
};

class ChemFilter {
public:
  KivString name;
  uint32_t mode = 0;
  GVector<ChemFilterElem> elements;

  // Appends one element per usable SD record of the stream; false when the
  // SD reader fails (the elements of the records before stay).
  bool readFromSDF(KivIn& in);
  // Appends one element per usable text line ("SMARTS fr to name comment");
  // false, with nothing appended, for a file stream that did not open.
  bool readFromFile(KivIn& in);
  // Every element as an SD record with its "$$$$" line; false when a write
  // failed.
  bool writeAsSDF(KivOut& out) const;
  // The same into a file; false when it could not be opened, written or
  // closed.
  bool writeAsSDF(const char* path) const;
  // The names of the violated elements in element order joined by sep;
  // empty when none is violated or the target has no structure. The
  // covered atoms and bonds keep CF_COVERED and, when mark is not 0, get
  // mark too. labels may be null.
  KivString match(const Chemical& target, const char* sep, uint32_t mark,
                  GVector<S_TEXT_ENTRY>* labels) const;
  // Whether some element's pattern occurs in the target.
  bool simpleMatch(const Chemical& target) const;
};

#endif
