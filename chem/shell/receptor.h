// The receptor objects named by LIGAND.receptor and their grid layers: the
// conformations of the receptor objects, taken in shell object order, form
// one sequence of layers (0-based here, 1-based for the user and in
// grid4Dlayer). Reading and writing the receptor text, numbering the
// layers, loading a layer into its object, the values of all layers, and
// storing coordinate vectors into a stack.
#ifndef VKB_CHEM_SHELL_RECEPTOR_H
#define VKB_CHEM_SHELL_RECEPTOR_H

#include "base/values/gvector.h"

class KivString;
struct S_OB_;
struct S_AK;
struct S_VADBAY;
struct S_VAPTAY;

// The names of a receptor text "a_" + names joined by "," + "."; a null
// list when the text has no ".".
GVector<KivString> splitObjSelection(const char* text);
// The object is named in LIGAND.receptor (exact, with case).
bool isReceptorObj(const S_OB_* object);
// The objects named in LIGAND.receptor, in shell object order.
GVector<S_OB_*> receptorObjList();
// LIGAND.receptor becomes "a_%1." with the objects' names joined by ",".
void setReceptorObj(const GVector<S_OB_*>& objects);

// The number of grid layers over the receptor objects (an unreadable stack
// header counts 1).
int nofReceptorConf();
// The receptor object holding layer (0-based) and the conformation index
// within it (-1: the object has no stack). False when no object holds it
// or a stack header on the way cannot be read.
bool getCurrentRecConf(int layer, S_OB_** object, int* conf);
// The same over the objects marked in the object selection slot.
bool getCurrentRecConf(int slot, int layer, S_OB_** object, int* conf);
// getCurrentRecConf of layer grid4Dlayer - 1 yields this object.
bool isCurrentReceptorObj(const S_OB_* object);
// The first layer (0-based) of a receptor object; -1 when it is none or a
// stack header before it cannot be read.
int getStartGridLayer(const S_OB_* object);
// The 0-based layer of "name:n" over the objects marked in slot; -1 when
// not found.
int get4DLayerFromString(int slot, const char* text);
// Marks in target (cleared first) the object of source holding layer,
// propagated from the object level to all levels.
void selectObjectByGridLayer(int source, int target, int layer);
// One of the objects (the receptor objects when null) carries tag "apf".
bool isAPFReceptor(const GVector<S_OB_*>* objects);

enum { RECEPTOR_UPDATE_DISPLAY = 0x200 };
// Loads layer (0-based) into its receptor object; with
// RECEPTOR_UPDATE_DISPLAY and several layers only the loaded object's
// selected atoms stay shown. Never writes grid4Dlayer. 1, or 0 after a
// reported error.
int loadReceptorConf(int layer, int flags);
// The values of every receptor conformation of the VEK receptor objects
// (a temporary array); null when a stack cannot be loaded.
S_VADBAY* valuesForRec4D();
// Stores each vector of 3n reals (n atoms of the current object) as a
// conformation at the end of stack; other lengths are skipped with a
// warning. The number stored.
int storeConfFromParray(S_AK* stack, const S_VAPTAY* vectors);

#endif
