// The fingerprint definition S_FP_STAT: which fragments of a chemical are
// counted (linear chains of 1 to 8 atoms, branch-point star fragments,
// atom triplets with their pairwise distances), how each is written as a
// sequence of 16-bit letters (chem/fingerprints/propmaps.h) and how a letter
// sequence becomes a bit. fp enumerates the fragments and records them as
// counts, bits of an attached bit set and per-atom weight shares, or, with
// no output asked for, adds them to the fragment dictionary. Stored models
// and keys depend on every walk order, letter and hash rule here.
#ifndef VKB_CHEM_FINGERPRINTS_FPDEFINITION_H
#define VKB_CHEM_FINGERPRINTS_FPDEFINITION_H

#include <cstdint>

#include "base/values/gvector.h"
#include "base/values/kivarray.h"
#include "base/values/kivbitset.h"
#include "base/values/kivstring.h"

class ChemicalData;
struct S_KIV_AT;
template <class K, class V>
class KivMap;

// Option bits of S_FP_STAT::options.
enum : uint32_t {
  FP_BINARY = 0x2,            // counts become presence marks
  FP_PATH_COUNTS = 0x4,       // count pattern sets use the model's path counts (fp ignores it)
  FP_DEPTH_MASKS = 0x40,      // atom masks by depth from the nearer chain end; directed chains
  FP_HASHED = 0x80,           // a fragment's bit is its hash; no dictionary
  FP_FUZZY_DISTANCES = 0x100, // 3D triplets also at distances shifted by -0.15 and +0.15
  FP_PH4_POINTS = 0x200,      // triplets of pharmacophore point atoms only
  FP_STRICT_WALKS = 0x400,    // no straight step back at walk positions 5 to 8
  FP_STAR_FRAGMENTS = 0x800,  // branch-point fragments after the chains
};

// Bits of S_FP_STAT::kind.
enum : int32_t { FP_KIND_CHAINS = 0x1, FP_KIND_TRIPLETS = 0x2, FP_KIND_TRIPLETS_3D = 0x4 };

// Mode bit of fp: atoms receive raw weight sums, not scaled contributions.
const uint32_t FP_MODE_RAW_WEIGHTS = 0x2000;

// One dictionary fragment: its letters and how often it was met.
struct mol_fpchain_stat_t : Array<unsigned short> {
  int32_t count = 1;     // occurrences
  int32_t molCount = 1;  // molecules it occurred in
  uint8_t flags = 0;     // bit 0 pending in this molecule, bit 1 last added as a star
  int32_t bit = -1;      // the bit it owns when not first of its bucket

  mol_fpchain_stat_t() : Array<unsigned short>(0) {}
  // The number of letters (the array's own count, hidden by count above).
  int nLetters() const { return Array<unsigned short>::count; }
  // n, n letters, count, molCount, flags, bit: 17 + 2n bytes.
  KivString asBinString() const;
  // Appends the letters and reads the fields from at most left bytes; the
  // bytes read, or 0 when the record does not fit.
  int fromBinString(const char* p, int left);
};
typedef Array<mol_fpchain_stat_t*> S_FP_BUCKET;

// Letter sequences without a bit, counted for pattern sets.
typedef KivMap<GVector<uint16_t>, int> S_FP_UNKNOWN;

class S_FP_STAT {
public:
  GVector<S_FP_BUCKET*> buckets;  // nbits entries, null or owned
  int32_t collisions = 0;
  int32_t emptyBits = 0;
  int32_t minLen = 0;
  int32_t maxLen = 0;
  int32_t kind = 0;
  int32_t nFragments = 0;
  uint32_t atomMasks[8] = {};
  uint32_t bondMasks[8] = {};
  uint32_t tripletMask = 0;
  uint32_t fuzzyMask = 0;
  float* tripletCounts = nullptr;  // nbits, made on first use
  double* atomAcc = nullptr;       // per-atom weight sums of the last fp
  int32_t nAtoms = 0;
  double weightMin = 3.4028234663852886e38;
  double weightMax = -3.4028234663852886e38;
  KivBitSet bits;                  // attached by callers; null otherwise
  uint32_t options = 0;
  uint32_t mode = 0;
  KivString label;
  S_FP_UNKNOWN* unknownFragments = nullptr;  // not owned
  // The atom contributions of the last fp with weights: value and 16-bit
  // level per atom (nAtoms entries).
  float* atomValue = nullptr;
  uint16_t* atomLevel = nullptr;
  ChemicalData* current = nullptr;  // the chemical of the running enumeration

  // Masks from the property texts; kind 0x1 with an atom text, 0x2
  // with a triplet text.
  S_FP_STAT(int nbits, int minLen, int maxLen, const char* atomProps, const char* bondProps,
            const char* tripletProps, uint32_t options);
  ~S_FP_STAT();
  S_FP_STAT(const S_FP_STAT&) = delete;
  S_FP_STAT& operator=(const S_FP_STAT&) = delete;

  int nbits() const { return buckets.size(); }

  // Enumerates and records the fragments of c (counts: nbits floats,
  // weights: nbits doubles, either may be null; focus an atom or -1;
  // tripletAtomFlags, when not 0, admits only atoms sharing a flag bit).
  void fp(ChemicalData* c, float* counts, double* weights, int focus, uint32_t tripletAtomFlags,
          uint32_t mode);
  void chains(ChemicalData* c, float* counts, double* weights, int focus);
  int triplets(ChemicalData* c, float* buffer, double* weights, uint32_t atomFlags);
  // Records one fragment of n letters over its atoms (times over: as many
  // calls in a row, the letters hashed once).
  void set_bit(S_KIV_AT* const* atoms, const unsigned short* letters, int n, unsigned modulus,
               int offset, float* counts, double* weights, bool noNearMatch, int times = 1);
  // h = (37 h + letter) mod modulus; odd sequences of undirected chains
  // take the smaller of the two reading directions.
  unsigned chain_hash_sym(const unsigned short* letters, int n, unsigned modulus,
                          unsigned multiplier) const;
  // The mask slot number of position p (1-based) of a chain of k atoms.
  int LV(int k, int p) const;
  int norm_atomw() { return 0; }

  // ---- fragment dictionary (chem/fingerprints/fpdictionary.cpp) ----
  void add_chain(const unsigned short* letters, int n, unsigned modulus, int offset, bool star);
  bool chain_eq(const mol_fpchain_stat_t* r, const unsigned short* letters, int n) const;
  // The bit of a fragment, or -1; a fragment not in the dictionary may
  // borrow the bit of the nearest one unless noNearMatch.
  int frag_pos(const unsigned short* letters, int n, unsigned modulus, int offset, bool noNearMatch);
  double chain_dist(const mol_fpchain_stat_t* r, const unsigned short* letters, int n) const;
  void clear_fpstat_molfreqflag();
  // Counts per occurrence, prunes to nbits records, hands out free bits.
  void process_fpstat(int nMolecules, int unused);
  int used_sz() const;
  void calc_weight_range(ChemicalData* const* chemicals, int n, double* weights, bool trim);
  // Deletes every record and bucket; nbits becomes 0.
  void free_buckets();

  // ---- stored form (chem/fingerprints/fpdictstore.cpp) ----
  KivString asBinString() const;
  // Reads a stored form of n bytes (withLength: it starts with its int32
  // length); the bytes read, or 0 for a short or malformed form, which
  // leaves no buckets.
  int fromBinString(const char* p, int n, bool withLength);
  int fromBinString(const KivString& s, bool withLength) {
    return fromBinString(s.data(), s.length(), withLength);
  }
  // An int32 length and that many bytes: a new definition, or null for
  // length 0 or a refused form.
  static S_FP_STAT* readBinary(IBinStream* is);

  // ---- readable texts and bit names (chem/fingerprints/fpdictnames.cpp) ----
  KivString print_fpstat_chain(const mol_fpchain_stat_t* r, const unsigned short* letters,
                               int n) const;
  KivString print_fpstat_chain(const mol_fpchain_stat_t* r) const;
  KivStringVector build_fpstr() const;
  KivStringVector chain_names() const;
  void print_fpstat(int bucket) const;
  // The atom text, the bond text and an empty text.
  KivStringVector print_fpms() const;
};

// Triplet distance bins: topological bond counts and Euclidean distances.
int dist_2D_map(int d);
int dist_3D_map(double d);

#endif
