// The text entry points of the structure model: a chemical from SMILES or
// SMARTS text through the parser, perceived, with the refusal of aromatic
// systems that cannot be given single and double bonds, the 2D depiction on
// request, and SMARTS with pharmacophore labels.
#include "chem/model/textentry.h"

#include "chem/fingerprints/ph4types.h"
#include "chem/model/chemdata.h"
#include "chem/smiles/smartsparser.h"

unsigned char* pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS = nullptr;

const char* const kUndefinedTautomerMessage =
    "Undefined tautomer provided. Cannot restore single/double bonds for aromatic system. "
    "(Example: 'c1ncnc1' -> 'c1[nH]cnc1')";

namespace textentry_cpp {

// A new body (one reference) from the text, or null with the parser's
// message in error (when given).
ChemicalData* parseText(const KivString& text, KivString* error) {
  SmartsParser parser(text, true);
  ChemicalData* d = parser.parse(true);
  if (!d && error) *error = parser.error;
  return d;
}

}  // namespace textentry_cpp

Chemical::Chemical(const KivString& text, KivString* error)
    : d_(textentry_cpp::parseText(text, error)) {
  if (!d_) return;
  d_->flags |= CH_SMILES_STEREO;
  d_->processChemical_new(true);
}

bool Chemical::fromSmarts(const KivString& text, KivString* error, unsigned flags) {
  release();
  d_ = textentry_cpp::parseText(text, error);
  if (!d_) return false;
  d_->flags |= flags | CH_SMILES_STEREO;
  d_->processChemical_new(true);
  return acceptPerceivedText(*this, error, flags);
}

bool acceptPerceivedText(Chemical& c, KivString* error, unsigned flags) {
  ChemicalData* d = c.data();
  if (!d) return false;
  bool ignore = pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS && *pTOOLS_SMILESIGNOREUNDEFINEDTAUTOMERS;
  if ((d->flags & CH_UNDEF_TAUTOMER) && !ignore) {
    c = Chemical();
    if (error) *error = kUndefinedTautomerMessage;
    return false;
  }
  // A 2D depiction on request, unless the text carried coordinates; the
  // flag stays on the body.
  if ((flags & CH_MAKE_2D) && !(d->flags & CH_SMILES_COORDS)) d->convertTo2D(false, false);
  return true;
}

bool Chemical::fromSmartsPh4(const KivString& text, KivString* error) {
  // Types in table order: a label shared by several types takes the first
  // type's SMARTS, since later types find no label left.
  KivString smarts = text;
  const GVector<Ph4TypeDesc>& types = ChemicalData::defaultPh4Types();
  for (int t = 0; t < types.size(); ++t)
    smarts.replace(types[t].code.data(), types[t].smarts.data());
  return fromSmarts(smarts, error, 0);
}
