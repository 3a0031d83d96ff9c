// VekMolob, the value handle of one molecular object: it owns one reference
// to an object record S_OB (the count lives in the record), destroys the
// record with its last reference, and can put its object into the shell.
#ifndef VKB_ENGINE_OBJECTS_MODEL_VEKMOLOB_H
#define VKB_ENGINE_OBJECTS_MODEL_VEKMOLOB_H

#include "base/values/kivstring.h"  // for names and the printed form

class OBinStream;
class IBinStream;
class Chemical;
struct S_OB_;
struct S_ML_;
struct S_AK;
struct S_COMPRESSED_AK;

class VekMolob {
public:
  VekMolob() : ob(nullptr), backboneChem(nullptr), fullChem(nullptr) {}
  // Shares the other's object; the caches of the copy start empty.
  VekMolob(const VekMolob& o);
  // Releases the reference and destroys both caches.
  ~VekMolob();
  // Takes the other's object; caches emptied when the object changes.
  VekMolob& operator=(const VekMolob& o);

  S_OB_* object() const { return ob; }

  // One zeroed record into ob (the old pointer is not released). False
  // after the out-of-memory message, ob then null.
  bool createObject();
  // Appends the object, renamed to a valid unique name, to the shell's
  // object chain with one more reference. False for an empty handle.
  bool insertIntoShell();
  // Drops one reference; the last one deletes and frees the record.
  static void decRef(S_OB_* object);
  // First object of the shell chain named name ("a_" prefix dropped).
  static S_OB_* findObByName(const KivString& name);

  // Counts along the tree links; 0 for null.
  static int countNat(const S_OB_* object);
  static int countNat(const S_ML_* molecule);
  static int countNre(const S_OB_* object);
  static int countNmol(const S_OB_* object);

  // The handle's object as one record (feature request 1).
  bool writeBinary(OBinStream* s, int compatibility) const;
  // The object writer: one record of object (null: the null record).
  static bool writeBinary(OBinStream* s, const S_OB_* object, int compatibility,
                          unsigned int features, long options, KivString* description);
  // Replaces the object by the record at the stream's position.
  bool readBinary(IBinStream* s);
  // "name[nat=atoms,nre=residues]"; the null string without an object.
  KivString print() const;

  // Stored conformation stacks (engine/objects/model/confstack.cpp).
  static bool setConfStack(S_OB_* object, const S_AK* stack);
  static bool setConfStack(S_OB_* object, const S_COMPRESSED_AK* stack);
  static void freeConfStack(S_OB_* object);
  // Unpacks the stored stack onto the heap of stack.
  bool assignConfStackTo(S_AK* stack) const;

  S_OB_* ob;
  // Chemical forms built on demand; destroyed through the registered
  // chemical table, since objects sit below the structure model.
  Chemical* backboneChem;
  Chemical* fullChem;

private:
  void emptyCaches();
};

// Reads one record from the n bytes at p. consumed receives the bytes read
// from the magic on, mask the record's feature mask, read is set when a
// record (null or not) was read. Returns the new object, or null for the
// null record and on failure.
S_OB_* object_from_bin(int n, const char* p, int* consumed, int* mask, long options,
                       bool* read);

#endif
