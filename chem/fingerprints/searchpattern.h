// Compiled search patterns of the chemical database's SQL functions: one
// record per SQL call (or per default pattern) holding the parsed patterns,
// their screening keys or prepared match tables, so that every row is only
// tested, never made to re-parse the pattern: key screening (fpmatch), key
// distance (fpdist) and the substructure or 2D pharmacophore match
// (molmatch). The 3D pharmacophore callers take the pharmacophore state.
#ifndef VKB_CHEM_FINGERPRINTS_SEARCHPATTERN_H
#define VKB_CHEM_FINGERPRINTS_SEARCHPATTERN_H

#include <cstddef>
#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "chem/model/chemical.h"

struct PH4_MATCH_INFO;
struct PacketGraph;
struct mt_data_t;
struct S_MM_2D;

// Words of one key set: 1536 bits, the stored key column's size.
enum : int { kMmKeyWords = 48, kMmKeyBytes = kMmKeyWords * 4 };
enum : int { kMmPooledAtoms = 64 };

// The prepared form of one pattern: its key sets, or its match tables.
struct multi_match_data_item {
  uint32_t* keys = nullptr;      // kMmKeyWords words per key set
  int32_t nKeys = 0;
  mt_data_t* tables = nullptr;   // the pattern's side of the substructure search
  // Atoms with at least 1, 2, 3 and 4 neighbours joined by bonds on cycles:
  // a row with fewer such atoms for any count holds no match.
  int32_t cyclic[4] = {0, 0, 0, 0};
};

struct multi_match_data_t {
  int32_t mode = 0;         // 0 "sss", 1 "sim", 2 "3d", 3 "triplett"
  uint8_t countAll = 0;     // "all": molmatch counts every match
  uint8_t reverse = 0;      // "rev": the stored molecule is the query
  uint8_t ph4_2d = 0;       // one pattern with distance bonds
  uint32_t options = 2;     // match flags: "stereo" 4, "nosalt" 0x40
  GVector<multi_match_data_item*> items;
  GVector<Chemical> patterns;
  PH4_MATCH_INFO* ph4 = nullptr;   // fragments of a 3D pharmacophore query
  mt_data_t* target = nullptr;     // the stored molecule's side, reused per row
  // The row side by atom count, for rows up to kMmPooledAtoms atoms: rows
  // of different sizes take turns without making their state anew.
  GVector<mt_data_t*> targets;
  // Limits and result of the 3D pharmacophore callers.
  double limit = 3.4028234663852886e38;
  double result = 0;
  double limit2 = 3.4028234663852886e38;
  S_MM_2D* points2d = nullptr;     // 2D pharmacophore points and point pairs

  multi_match_data_t();
  ~multi_match_data_t();
  multi_match_data_t(const multi_match_data_t&) = delete;
  multi_match_data_t& operator=(const multi_match_data_t&) = delete;

  // Comma-separated "all", "stereo", "nosalt", "rev"; other words ignored.
  bool setupMolmatchOptions(const KivString& text);
  // "sss", "sim", "3d" or "triplett"; false (mode unchanged) otherwise.
  bool setupFpmatchOptions(const KivString& text);
  // format "mol" or "smarts"; error (may be null) gets the message.
  bool fromPattern(const KivString& text, const KivString& format, KivString* error);
  // SD records; "||"-separated SMARTS alternatives, every one of which
  // must compile ("Error in SMARTS string." otherwise).
  bool fromMol(const KivString& text);
  bool fromSmarts(const KivString& text);
  // The items, once per record: screening keys of every pattern, or match
  // tables (a lone pattern with distance bonds: 2D pharmacophore points);
  // whichever is called first, the other then does nothing.
  void init_keys();
  void init_match();
  // Unless forced, only one pattern of several fragments: it moves into
  // the pharmacophore state and the pattern list is emptied.
  bool preparePh4(bool force);
  // stored: kMmKeyWords words of a row's key.
  int fpmatch(const uint32_t* stored) const;
  double fpdist(const uint32_t* stored) const;
  // 0, or the matches found (1 unless counting all); exact: only patterns
  // of the row's atom and bond counts. Reverse mode sets the row's bonds'
  // ring or chain queries.
  int molmatch(Chemical& molecule, bool exact);
  // Whether every pattern asks for atoms on fused or bridged rings (the
  // first test molmatch makes of a row, after init_match), so that
  // cyclesExclude can answer for a row before it is read.
  bool screensCycles() const;
  // True when molmatch answers 0 for the row of the packet graph (of at
  // least one atom) at its first test: no pattern's ring atoms fit the
  // row's cycles. False whenever molmatch would go on to the match.
  bool cyclesExclude(const PacketGraph& row) const;

private:
  KivString lastError_;
  bool prepared_ = false;
};

// A stored key column's bytes (little-endian words) into kMmKeyWords words;
// 0 unless the column holds exactly kMmKeyBytes bytes.
int mm_stored_key(const void* bytes, size_t length, uint32_t* out);

#endif
