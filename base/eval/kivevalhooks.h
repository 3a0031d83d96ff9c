// The chemistry and sequence services that the evaluator's built-in
// functions reach without base depending on those layers: tables of plain
// functions that chem/ and engine/sequence/ install. Without a table the
// Chemical functions give their no-chemical values and NofSites gives 0.
#ifndef VKB_BASE_EVAL_KIVEVALHOOKS_H
#define VKB_BASE_EVAL_KIVEVALHOOKS_H

class KivString;
class KivVariant;

// Chemical access. A handle is a heap object made by open and freed by
// close; the other entries read it. Every entry must be set.
struct KivEvalChemHooks {
  // The chemical that value converts to (KivVariant::toChemical), or null
  // when it holds none.
  void* (*open)(const KivVariant& value);
  void (*close)(void* chem);

  double (*weight)(const void* chem);         // monoisotopic element masses summed
  KivString (*formula)(const void* chem);     // molecular formula
  KivString (*iupacName)(const void* chem);   // systematic name
  int (*nFragments)(const void* chem);        // connected fragments
  int (*nofAtoms)(const void* chem);          // atoms in the atom list
  // Atoms matching an element or SMARTS text.
  int (*atomCount)(const void* chem, const KivString& pattern);
  // Occurrences of the fragment value's chemical; 0 when it holds none.
  int (*countFragment)(const void* chem, const KivVariant& fragment);

  // Atom i (0 <= i < nofAtoms).
  int (*element)(const void* chem, int atom);        // atomic number
  int (*neighbours)(const void* chem, int atom);     // bonded heavy and explicit atoms
  int (*hydrogens)(const void* chem, int atom, bool all);
  int (*hybridisation)(const void* chem, int atom);  // 1 sp, 2 sp2, 3 sp3, else 0
  int (*charge)(const void* chem, int atom);         // formal charge
  int (*stereo)(const void* chem, int atom);         // 1 left, 2 right, 3 both, 0 none

  int (*nofBonds)(const void* chem);
  bool (*isRotb)(const void* chem, int bond);
  int (*nofRings)(const void* chem);                 // rings of the ring list
  int (*ringSize)(const void* chem, int ring);
  int (*maxFusedRings)(const void* chem);
  // The SMILES text with the writer's option mask.
  KivString (*smiles)(const void* chem, unsigned mask);
  // For a Reaction value with components: its reaction SMILES through out,
  // true. False for any other value.
  bool (*reactionSmiles)(const KivVariant& value, unsigned mask, KivString* out);
};

// Sequence access.
struct KivEvalSequenceHooks {
  // The number of sites of the sequence value selected by the site expression.
  int (*nofSites)(const KivVariant& sequence, const KivString& selection);
};

// The installed tables, or null. The tables must live for the process; a
// null table removes the installation.
const KivEvalChemHooks* kivEvalChemHooks();
const KivEvalSequenceHooks* kivEvalSequenceHooks();
void installKivEvalChemHooks(const KivEvalChemHooks* hooks);
void installKivEvalSequenceHooks(const KivEvalSequenceHooks* hooks);

#endif
