// What the ligand undo records need of the receptor objects and their grid
// layers until the receptor family is built: the list of receptor objects
// named by LIGAND.receptor, the rewrite of that text, and the loading of a
// grid layer. Each is the least form that keeps the undo records
// meaningful.
#ifndef VKB_CHEM_SHELL_RECEPTOR_SERVICES_H
#define VKB_CHEM_SHELL_RECEPTOR_SERVICES_H

#include "base/values/gvector.h"

struct S_OB_;

// The objects named in LIGAND.receptor ("a_" + names joined by "," + "."),
// in shell object order; empty when the text names none (no "." or no
// object of those exact names).
GVector<S_OB_*> receptorObjList();
// LIGAND.receptor becomes "a_%1." with the objects' names joined by ",".
void setReceptorObj(const GVector<S_OB_*>& objects);
// Loading a grid layer into its receptor object is not built: nothing is
// loaded; 1.
int loadReceptorConf(int layer, int flags);

#endif
