// LigandRecord, one state of the ligand undo and redo stacks: a detached
// copy of the ligand object with the LIGAND.score values, optionally the
// internal-coordinate values of the receptor objects and the grid layer of
// the moment it was made. A value type: copies share the detached object
// by its reference count, the values and the names.
#ifndef VKB_CHEM_SHELL_LIGANDRECORD_H
#define VKB_CHEM_SHELL_LIGANDRECORD_H

#include "base/values/gvector.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "engine/objects/model/vekmolob.h"

struct S_OB_;
class KivStringVector;

class LigandRecord {
public:
  // Nothing recorded: null handle, variant, values and names; no layer.
  LigandRecord();
  // A ligand state; the grid layer is grid4Dlayer when there are receptor
  // objects, else -1.
  LigandRecord(const VekMolob& object, const KivVariant& score);
  // A receptor-only state.
  explicit LigandRecord(const GVector<S_OB_*>& receptors);

  // The three internal-coordinate values of every atom of the objects in
  // list order (null when any object is not an internal-coordinate one),
  // their names joined by ","; the grid layer becomes -1.
  void setReceptor(const GVector<S_OB_*>& objects);
  // Writes values, three per atom of the objects in atom-chain order, into
  // the atoms' internal-coordinate records and places the atoms from them.
  // False, with nothing changed, unless the count is exactly three per atom
  // and every object is an internal-coordinate one.
  static bool setObjVars(const GVector<S_OB_*>& objects, const NumVector<double>& values);
  static KivStringVector getObjNames(const GVector<S_OB_*>& objects);

  VekMolob ligandObject;             // null in receptor-only records
  KivVariant score;                  // null in receptor-only records
  NumVector<double> receptorValues;  // null when not recorded
  KivString receptorNames;           // null when not recorded
  int gridLayer;                     // 1-based, -1 for none
};

#endif
