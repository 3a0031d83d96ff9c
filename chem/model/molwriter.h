// The Molfile and SD writer: one chemical as a V2000 record (header,
// counts, atoms, bonds, sketch texts, the published and the system's own
// property lines, the R-group query wrapper, SD data items). The readers
// of Molfile, SD and RXN text read back what it writes.
#ifndef VKB_CHEM_MODEL_MOLWRITER_H
#define VKB_CHEM_MODEL_MOLWRITER_H

#include <ctime>  // for std::tm of the header clock

#include "base/values/gvector.h"
#include "base/values/kivstring.h"

class ChemicalData;
class KivVariant;
template <class T, class U> struct KivPair;

// Bits of the writer's flags.
enum : unsigned {
  MOL_SHORT_LINES = 1,  // atom lines end after the parity, bond lines after the stereo
  MOL_HEADER = 2,       // the three header lines
  MOL_PARITIES = 4,     // atom parities (else 0)
  MOL_NO_APO_CHG = 8,   // no "APO" and "CHG" lines
};

// The record of data (null: an empty record) by the flags, with items (may
// be null) as SD data items after it; no "$$$$". The null string when a
// count exceeds the three columns of the counts line, which no reader
// could read back.
KivString chemAsString(ChemicalData* data, unsigned flags,
                       GVector<KivPair<KivString, KivVariant>>* items);

// Fills the local time that the header's date shows; null (the default):
// the time of writing. Tests point it at a fixed time.
extern void (*molWriterClock)(std::tm* out);

#endif
