// VekSequence: the bridge between the shell's sequence records (S_VASE
// with its extension and site records) and the Sequence value with its
// sites, under a mask of the parts to carry; the sequence of the
// amino-acid residues of selected molecules with their accessibilities;
// the alphabet and length of an array of sequence items; and the scores
// and distance of two sequences under the shell's comparison matrix.
// Conversions live in vksequence.cpp and vksequence_slat.cpp, the scores
// in seqscore.cpp.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_VKSEQUENCE_H
#define VKB_ENGINE_SEQUENCE_ALIGN_VKSEQUENCE_H

class Alphabet;
class ASite;
class Sequence;
struct S_SWFT;
struct S_VASE;
struct S_VAPTAY;

class VekSequence {
public:
  // Parts of a conversion.
  enum : unsigned int {
    Residues = 0x1,        // letters and residue type
    Texts = 0x2,           // name and description
    PlainSites = 0x100,    // sites of kinds 0, 4 and 5 against the site records
    SStructSite = 0x200,   // the structure site against ss and SECSTRUC
    SurfaceSite = 0x400,   // the accessibility site against ac and SURF_ACC
    All = 0xFFFFFFFFu,
    ForStorage = 0xFFFF01u,  // residues and every site, no texts
    SitesOnly = 0xFFFF00u
  };

  // Fills s from the record; false for a null s, letters that give no
  // codes, or a site that cannot be built or added.
  static bool fromVASE(Sequence* s, const S_VASE* r, unsigned int mask);
  // Writes s into an existing record; heap or scratch space as asked.
  // With Residues the record's extension is replaced, so its old site
  // records, ss and ac go.
  static bool saveToVASE(const Sequence* s, S_VASE* r, bool scratch, unsigned int mask);
  // A new record (heap or scratch) holding s, or null.
  static S_VASE* asVASE(const Sequence* s, bool scratch, unsigned int mask);
  // Appends the site's ranges within the record's length as a run of site
  // records with key, description, open ends, colour and number.
  static bool addSiteToVASE(const ASite* site, S_VASE* r, bool scratch);
  // The record's description (name before ":: "), colour and number into
  // the site.
  static bool copySiteInformation(ASite* site, const S_SWFT* record);
  // s from the amino-acid residues of the molecules marked in the
  // selection slots of mask, with their relative accessibilities as a
  // surface site; residues that are incomplete, alternates, after a chain
  // break or distorted are left out with a warning.
  static bool fromSLAT(Sequence* s, unsigned int mask);

  // E_RESO residue type to SequenceType and back.
  static int sequenceTypeFromRESO(int reso);
  static int sequenceTypeAsRESO(int type);

  // The alphabet of an array of sequence items; *same tells whether all
  // items share its type (false whenever the answer comes early).
  static const Alphabet* alphabet(const S_VAPTAY* items, bool* same);
  // The greatest item length; 0 for a null or empty array.
  static int maxLength(const S_VAPTAY* items);

  // Scores under the shell's current comparison matrix (the default one
  // loaded first when none is) and its one-piece gap setting.
  static double selfScore(const Sequence& s);
  // Independent of the argument order.
  static double halignScore(const Sequence& s1, const Sequence& s2);
  // 1 - local score / self score of the first in canonical order; never
  // exactly 0 (see seqscore.cpp).
  static double distance(const Sequence& s1, const Sequence& s2);
};

#endif
