// VekMolob, the value handle of one molecular object: a counted pointer to
// the object record plus two cached chemical handles. This is the handle
// interface that the molecular object subsystem fills in; until then the
// record holds a name and counts only and the binary form reports failure.
#ifndef VKB_ENGINE_OBJECTS_VEKMOLOB_H
#define VKB_ENGINE_OBJECTS_VEKMOLOB_H

#include "base/kivstring.h"  // for the object's name

class OBinStream;
class IBinStream;
class Chemical;

// The object record; its plain reference count counts the handles.
class VekMolobRecord {
public:
  int refCount = 0;
  KivString name;
  int nAtoms = 0;
  int nResidues = 0;
};

class VekMolob {
public:
  VekMolob() : obj_(nullptr), cached_{nullptr, nullptr} {}
  // Takes one reference to the record (null: no object).
  explicit VekMolob(VekMolobRecord* obj);
  // Shares the object; the caches of the copy start null.
  VekMolob(const VekMolob& o);
  // Shares the other's object; the caches are left as they are.
  VekMolob& operator=(const VekMolob& o);
  ~VekMolob();

  VekMolobRecord* object() const { return obj_; }

  bool writeBinary(OBinStream* s, int option) const;
  bool readBinary(IBinStream* s);
  // "name[nat=atoms,nre=residues]"; the null string without an object.
  KivString print() const;

private:
  void release();

  VekMolobRecord* obj_;
  // Chemicals built from the object on demand. Objects sit below the
  // structure model, so they are destroyed through its registered table.
  Chemical* cached_[2];
};

#endif
