// The text and packet forms of chemical and reaction handles: SMILES and
// SMARTS read with the reader's message handed back, Molfile, SD and RXN
// text, formulas, and the binary packets that project files and row pipes
// store. Packets come from files a page supplies: lengths are checked
// before the reader sees the bytes.
#include <cstdlib>
#include <cstring>

#include "chem/model/chemdata.h"
#include "chem/model/chemical.h"
#include "chem/model/molwriter.h"
#include "chem/shell/chemhandles.h"
#include "engine/shell/interp/environ.h"    // setNewlineStyleFromPref
#include "engine/shell/interp/messages.h"   // wrwarn
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/util/vkalloc.h"            // bstrdup

namespace chemhandletext {

// Set by the SMILES reader on a cis/trans mark it could not use.
enum : uint32_t { kAmbiguousCisTrans = 0x100000 };

// Writer options: unique with stereo; the Smiles function's default; the
// topology option; stereo only.
enum : unsigned { kUniqueStereo = 6, kDefaultSmiles = 0x504, kTopology = 8, kStereo = 4 };

// The options argument of chemical_as_molfile that asks for short lines.
enum { kShortLines = 0x40 };

// The first version whose chemical packets carry the partial charges
// their content byte announces.
const char kChargedPacketsSince[] = "3.5-1j";

// A malloc'd copy of the text ("" for the null string).
char* heapText(const KivString& s) {
  size_t n = s.isNull() ? 0 : static_cast<size_t>(s.length());
  char* t = static_cast<char*>(std::malloc(n + 1));
  if (!t) return nullptr;
  if (n) std::memcpy(t, s.c_str(), n);
  t[n] = '\0';
  return t;
}

char* heapBytes(const KivString& s, int* length) {
  if (length) *length = 0;
  if (s.isNull()) return nullptr;
  size_t n = static_cast<size_t>(s.length());
  char* b = static_cast<char*>(std::malloc(n > 0 ? n : 1));
  if (!b) return nullptr;
  if (n) std::memcpy(b, s.c_str(), n);
  if (length) *length = static_cast<int>(n);
  return b;
}

// The reader's message into the caller's buffer, cut to n - 1 bytes.
void copyError(char* err, int n, const KivString& message) {
  if (!err || n <= 0) return;
  size_t room = static_cast<size_t>(n - 1);
  size_t len = message.isNull() ? 0 : static_cast<size_t>(message.length());
  if (len > room) len = room;
  if (len) std::memcpy(err, message.c_str(), len);
  err[len] = '\0';
}

// True when the first seven bytes of version sort before "3.5-1j".
bool olderThanChargedPackets(const char* version) {
  if (!version) return false;
  for (size_t i = 0; i < sizeof kChargedPacketsSince; i++) {
    unsigned char a = static_cast<unsigned char>(version[i]);
    unsigned char b = static_cast<unsigned char>(kChargedPacketsSince[i]);
    if (a != b) return a < b;
    if (!a) break;
  }
  return false;
}

ChemicalData* withReference(const Chemical& c) {
  ChemicalData* d = c.data();
  if (d) d->refCount++;
  return d;
}

// SMILES or SMARTS text as a chemical with a 2D depiction unless the text
// carried coordinates; null with the reader's message in err.
ChemicalData* readText(const char* text, char* err, int n, bool smiles) {
  if (!text) {
    copyError(err, n, KivString(""));
    return nullptr;
  }
  Chemical c;
  KivString message;
  if (!c.fromSmarts(KivString(text), &message, 0) || c.isNull()) {
    copyError(err, n, message);
    return nullptr;
  }
  ChemicalData* d = withReference(c);
  d->flags |= CH_KEEP_HYDROGENS;
  if (!(d->flags & CH_SMILES_COORDS)) d->convertTo2D(true, false);
  if (smiles && (d->flags & kAmbiguousCisTrans) && settingOn("l_warn"))
    wrwarn(" Warning> Ambiguous cis/trans specification is ignored in '%s'\n", text);
  return d;
}

unsigned parityOption() { return settingOn("TOOLS.sdfStereoParityOutput") ? MOL_PARITIES : 0u; }

}  // namespace chemhandletext

using namespace chemhandletext;

// ---- reading text

ChemicalData* chemical_from_smiles(const char* text, char* err, int n) { return readText(text, err, n, true); }

ChemicalData* chemical_from_smarts(const char* text, char* err, int n) { return readText(text, err, n, false); }

ChemicalData* chemical_from_molfile(const char* text) {
  if (!text) return nullptr;
  Chemical c;
  if (!c.fromMol(KivString(text), nullptr) || c.isNull()) return chemical();
  return withReference(c);
}

Reaction* reaction_from_smiles(const char* text, char* err, int n) {
  Reaction* r = new Reaction();
  KivString message;
  if (!text || !r->fromSmiles(KivString(text), &message, true)) {
    delete r;
    copyError(err, n, message);
    return nullptr;
  }
  return r;
}

Reaction* reaction_from_molfile(const char* buffer, int length) {
  if (!buffer || length <= 0) return nullptr;
  Reaction* r = new Reaction();
  if (!r->fromRXN(KivString(buffer, length))) {
    delete r;
    return nullptr;
  }
  return r;
}

int is_reaction_smiles(const char* text) {
  if (!text || !*text) return 0;
  for (const char* p = text + 1; *p; p++)
    if (*p == '>' && p[-1] != '-') return 1;
  return 0;
}

// ---- writing text

char* chemical_as_smiles(ChemicalData* c, bool unique, bool topology) {
  if (!c) return heapText(KivString());
  unsigned options = (unique ? kUniqueStereo : kDefaultSmiles) | (topology ? kTopology : 0u);
  return heapText(c->smiles(options, -1));
}

const char* chemical_get_usmiles(ChemicalData* c) {
  const char* s = c ? c->usmiles(true).c_str() : nullptr;
  return s ? s : "";
}

const char* chemical_get_usmiles_ns(ChemicalData* c) {
  const char* s = c ? c->usmiles(false).c_str() : nullptr;
  return s ? s : "";
}

// A chemical beyond the three columns of the counts line has no Molfile
// text: null, so that callers do not pass an empty text for it.
char* chemical_as_molfile(ChemicalData* c, int, int options) {
  if (!c) return heapText(KivString());
  setNewlineStyleFromPref();
  unsigned flags = MOL_HEADER | parityOption() | ((options & kShortLines) ? MOL_SHORT_LINES : 0u);
  KivString text = chemAsString(c, flags, nullptr);
  return text.isNull() ? nullptr : heapText(text);
}

char* chemical_as_sdf(ChemicalData* const* list, int n) {
  KivString sd("");
  unsigned flags = MOL_HEADER | parityOption();
  for (int i = 0; list && i < n; i++) {
    KivString record = chemAsString(list[i], flags, nullptr);
    // A record no Molfile can hold stands as an empty one, so that the
    // records after it keep their places.
    if (record.isNull()) record = chemAsString(nullptr, flags, nullptr);
    sd += record;
    sd += ChemicalData::newline;
    sd += "$$$$";
    sd += ChemicalData::newline;
  }
  return heapText(sd);
}

char* chemical_get_formula(ChemicalData* c, bool engineAllocation) {
  KivString f = c ? c->formula(false, true) : KivString();
  if (engineAllocation) return bstrdup(f.isNull() ? "" : f.c_str());
  return heapText(f);
}

char* reaction_as_smiles(const Reaction* r, bool unique) {
  return heapText(r ? r->smiles(unique ? kUniqueStereo : kStereo) : KivString());
}

char* reaction_as_molfile(const Reaction* r, int) { return heapText(r ? r->asString() : KivString()); }

// ---- binary packets

char* chemical_as_bin(ChemicalData* c, int* length) {
  if (length) *length = 0;
  if (!c) return nullptr;
  return heapBytes(c->asBinString(false), length);
}

ChemicalData* chemical_from_bin(const char* bytes, int length, int* status, const char* version) {
  if (status) *status = 0;
  // A negative length would let the reader run unbounded.
  if (!bytes || length <= 0) return nullptr;
  Chemical c;
  int used = c.from_bin_packet(bytes, length, 0, olderThanChargedPackets(version) ? 1 : 0);
  if (status) *status = used;
  return used > 0 ? withReference(c) : nullptr;
}

char* reaction_as_bin(const Reaction* r, int* length) {
  if (length) *length = 0;
  if (!r) return nullptr;
  return heapBytes(r->asBinString(false), length);
}

Reaction* reaction_from_bin(const char* bytes, int length, int* status) {
  if (status) *status = 0;
  if (!bytes || length <= 0) return nullptr;
  Reaction* r = new Reaction();
  int used = r->from_bin_packet(bytes, length);
  if (status) *status = used;
  return r;
}

// ---- shell-wide values

const KivString _CUTPOINT_("_CUTPOINT_");
const KivString _CUTDIR_("_CUTDIR_");
const KivString _PH4OPTIONAL_("_PH4OPTIONAL_");
const KivString TreeOrderFieldName("__tree__");
const KivString RingClosureFieldName("__rclosure__");
Chemical chemicalToEdit;
KivString columnNameToFilter;
KivString tableSearchString;
