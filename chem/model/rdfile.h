// RD file records: one "$MFMT" (Molfile) or "$RFMT" (RXN) record with its
// "$DTYPE" / "$DATUM" data fields.
#ifndef VKB_CHEM_MODEL_RDFILE_H
#define VKB_CHEM_MODEL_RDFILE_H

#include "base/values/gvector.h"
#include "base/values/kivarray.h"  // for KivPair
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"

class RDFile {
public:
  // Reads one record: structure gets the chemical or the reaction, fields
  // the (name, value) pairs in the order the names first occur; a repeated
  // name (indices "(n)" removed) adds its value on a new line. False, with
  // both outputs empty, when the record is neither kind or its structure
  // cannot be read.
  static bool readRecord(const KivString& text, KivVariant& structure,
                         GVector<KivPair<KivString, KivVariant>>& fields);
};

#endif
