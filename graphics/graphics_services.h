// What picking and the mouse actions need of chemistry in the shell, the
// display commands, the molecular object model, the undo stack and the
// cursor layer until their owners are built. Each is the least form that
// keeps the pointer paths meaningful.
#ifndef VKB_GRAPHICS_GRAPHICS_SERVICES_H
#define VKB_GRAPHICS_GRAPHICS_SERVICES_H

// The ligand tool of the display commands is never selected: false.
bool isLigandToolSelected();
// No molecule is connected as a ligand until chemistry lands: false.
bool isLigandConnected();
// The ligand undo state: nothing to push; 1.
int undoLigandPush();
// Rebuilt chemicals written back to their tables: none exist; 1.
int updateAutoObjects();

// Connected moves of the object model: the atoms of the molecules marked
// connected (slot 2) move, and with them the working copy of the connect
// reference points (connectRefPoints). atTranslate takes an eye-space
// displacement; atRotateConnected a model-space 4 x 4 transform (column
// order). 1.
int atTranslate(double dx, double dy, double dz);
int atRotateConnected(const double* transform, int withPoints);
// The working copy of the three reference points (unit vectors at start).
double* connectRefPoints();

#endif
