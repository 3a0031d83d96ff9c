// Reactions over arrays of candidate reactants: every R-labelled reactant
// of a reaction is a template matched once against each candidate of its
// array, and every combination of matching candidates (the first array
// fastest) is handed to the reaction's application; the products are kept
// in memory or written as SD records, with the candidates used recorded
// as item numbers, used-item marks and (in the file) "rct..." data items.
#ifndef VKB_CHEM_SHELL_REACTARRAYS_H
#define VKB_CHEM_SHELL_REACTARRAYS_H

#include "base/values/gvector.h"
#include "base/values/kivarray.h"

class ChemicalData;
class KivBitSet;
class KivString;
class KivVariantVector;
class Reaction;
struct S_VAPTAY;

// Flag word of makeReaction (the make reaction command's words).
enum : long {
  MKRX_ALL = 0x4L,                  // every match applied; multi-match candidates kept
  MKRX_AS_DRAWN = 0x400L,           // templates' as-drawn degrees reset; application bit 0
  MKRX_ONLY = 0x400000L,            // first match applied; multi-match candidates kept
  MKRX_KEEP = 0x1000000000000L,     // application bit 1
  MKRX_RING = 0x40000000000000L,    // application bit 2
};

// Renumbers a reaction's R labels for the life of the object and gives
// them back on every way out, exceptions included.
class ReactionReorder_h {
public:
  explicit ReactionReorder_h(Reaction* r);
  ~ReactionReorder_h();
  ReactionReorder_h(const ReactionReorder_h&) = delete;
  ReactionReorder_h& operator=(const ReactionReorder_h&) = delete;

private:
  Reaction* reaction_;
  GVector<KivPair<int, int>> map_;
};

// Runs reaction over one array per template (columns, used and fileName
// may be null; filter null or empty: none). index becomes one vector of
// 1-based item numbers per array, used (when given) one bit set per array
// of its size; accepted products are appended to products (one reference
// each for the caller) unless they go to a file: fileName when not empty,
// else a new "react<n>.sdf" when the combinations exceed
// GUI.enumerationMemoryLimit (its full path written back). The number of
// combinations (held at INT_MAX) when every template matched a candidate,
// else 0; 0 after a message for a filter that does not compile, a count
// mismatch and an output file that cannot be created or written.
int makeReaction(Reaction* reaction, const GVector<S_VAPTAY*>& arrays,
                 const GVector<GVector<KivVariantVector>>* columns,
                 GVector<ChemicalData*>& products, GVector<GVector<int>>& index,
                 GVector<KivBitSet>* used, long flags, KivString* fileName, const char* filter);

#endif
