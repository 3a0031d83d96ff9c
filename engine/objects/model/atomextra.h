// Per-node extra records (label, display radius, named fields and tags) of
// objects, molecules, residues and atoms; the per-molecule pool they come
// from, their copies, their little-endian binary form and the field test
// of the selection language.
#ifndef VKB_ENGINE_OBJECTS_MODEL_ATOMEXTRA_H
#define VKB_ENGINE_OBJECTS_MODEL_ATOMEXTRA_H

#include <cstddef>  // for size_t

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariantvector.h"
#include "engine/objects/model/objtree.h"

class OBinStream;
class IBinStream;
struct S_VASTAY;

class AtomExtra {
public:
  // The owner is the molecule whose pool holds the record, null for a
  // record allocated on its own; it must be the one given to operator new.
  explicit AtomExtra(S_ML* owner) : radius(0.0f), owner(owner) {}
  // Releases the fields (the shared payload goes with its last reference)
  // and the label.
  ~AtomExtra();

  // With a null molecule one record on its own, else an entry of the
  // molecule's pool (created on first use, grown by blocks that start at
  // four entries and double up to 1024).
  static void* operator new(size_t size, S_ML* ml);
  // Matches the placement form when a constructor throws.
  static void operator delete(void* p, S_ML* ml);
  // Frees a record allocated on its own; pool records are left alone.
  static void operator delete(void* p);

  // size (uint64, patched), version, label, radius, fields.
  bool writeBinary(OBinStream* s) const;
  // Reads that form and ends after the size field plus the size whenever
  // the size lies within the stream, also after a failure. False on short
  // or inconsistent data; what was read stays.
  bool readBinary(IBinStream* s);

  static const int binaryVersion = 2;

  KivString label;      // null or empty: no label
  float radius;         // 0: none
  KivVariantMap fields; // null map: no fields; a null value is a tag
  S_ML* owner;          // pool owner, null for a record on its own
};

// The pool of one molecule's extras (the molecule's extraPool).
class AtomExtraPool {
public:
  void* freeList = nullptr;     // first free entry; its first word links on
  GVector<void*> blocks;        // the blocks allocated so far
  int blockSize = 1024;         // entries of the largest block
};

// Frees every block, the block vector and the pool itself.
void dtMemoryPool(AtomExtraPool* pool);

// Destroys the record and gives its memory back to the pool of the
// molecule that owns it, or to the heap for a record on its own.
void giveBackExtra(AtomExtra* extra);

// Destroy the node's extra and give it back (pool of the node's molecule,
// or the heap for an object or a node without molecule); the
// node's extra becomes null. Atoms and residues are deleted by the
// thousand and most have no extra: their test is inline.
inline void delete_atom_extra(S_AT* atom) {
  if (!atom || !atom->extra) return;
  giveBackExtra(atom->extra);
  atom->extra = nullptr;
}
inline void delete_res_extra(S_RE* residue) {
  if (!residue || !residue->extra) return;
  giveBackExtra(residue->extra);
  residue->extra = nullptr;
}
void delete_ml_extra(S_ML* molecule);
void delete_ob_extra(S_OB* object);

// The target gets a new record (from the target molecule's pool; an
// object's on its own) with the source's label, radius and shared fields,
// or a null extra when the source has none.
void copy_atom_extra(S_AT* target, S_ML* targetMl, const S_AT* source);
void copy_res_extra(S_RE* target, S_ML* targetMl, const S_RE* source);
void copy_ml_extra(S_ML* target, const S_ML* source);
void copy_ob_extra(S_OB* target, const S_OB* source);

// Labels and radii of atoms.
const char* atom_exlabel(const S_AT* atom);
void set_atom_label(S_AT* atom, const char* text);
void set_atoms_label(int slot, const char* text);
void set_atoms_labels(int slot, const S_VASTAY* texts);
float atom_exradius(const S_AT* atom);
void set_atom_exradius(S_AT* atom, float radius);
void setAtomStickRadius(S_AT* atom, double radius);
double bondStickRadius(const S_AT* first, const S_AT* second, double byDefault);

// Fields and tags.
void set_obj_tag(S_OB* object, const char* name);
void set_mol_tag(S_ML* molecule, const char* name);
void set_res_tag(S_RE* residue, const char* name);
void set_atom_tag(S_AT* atom, const char* name);
void clear_obj_tag(S_OB* object, const char* name);
void clear_mol_tag(S_ML* molecule, const char* name);
void clear_res_tag(S_RE* residue, const char* name);
void clear_atom_tag(S_AT* atom, const char* name);
void set_obj_int(S_OB* object, const char* name, int value);
void set_obj_str(S_OB* object, const char* name, const char* text);
int get_obj_int(const S_OB* object, const char* name, int byDefault);
double atom_exfield(const S_AT* atom, const char* name, int nameLength);
bool atom_exfield_exist(const S_AT* atom, const char* name, int nameLength);
const char* atom_doubleClickAction(const S_AT* atom);

// The selection language's field test: (node, name, name length, first
// and second operator character, value text or null).
bool obj_exfield_cmp(const S_OB* node, const char* name, int nameLength, char op1, char op2,
                     const char* value);
bool mol_exfield_cmp(const S_ML* node, const char* name, int nameLength, char op1, char op2,
                     const char* value);
bool res_exfield_cmp(const S_RE* node, const char* name, int nameLength, char op1, char op2,
                     const char* value);
bool atom_exfield_cmp(const S_AT* node, const char* name, int nameLength, char op1, char op2,
                      const char* value);

// One binary extra from the shell's input buffer at its read position into
// the node's extra (created when missing); the position moves on by the
// bytes consumed. True on success.
bool bmrd_atex_ob(S_OB* object);
bool bmrd_atex_ml(S_ML* molecule);
bool bmrd_atex_re(S_RE* residue);
bool bmrd_atex_at(S_AT* atom);

#endif
