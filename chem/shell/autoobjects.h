// The automatic objects of chemical tables: the 3D objects a table display
// makes from its rows' chemicals (object flag 0x80, the table's name in
// tableName, the row's value of the integer column "O" in tableRow). They
// go with their table, become ordinary objects when a slide keeps them,
// and write a chemical rebuilt from their atoms back into their row after
// the user changed them in 3D.
#ifndef VKB_CHEM_SHELL_AUTOOBJECTS_H
#define VKB_CHEM_SHELL_AUTOOBJECTS_H

struct S_VATB;

// The object flag of an automatic object.
enum : unsigned int { OB_AUTOMATIC = 0x80 };

// Deletes every automatic object made from the table (tableName equal to
// the table's name), without a redraw per object: with an open graphics
// window the display lists are rebuilt and the scene redrawn once after.
void rmAutoObjects(S_VATB* table);

// Every automatic object becomes an ordinary one tagged "usedInSlide"; 1.
int renameAutoObjects();

// For every displayed automatic object whose table, "O" column, chemical
// column and row are found: the chemical of its atoms replaces the row's
// chemical when the structures differ (keeping the old one's sites and
// atom colours), else only refreshes the row's atom flags and display
// data. Objects that find nothing are skipped silently; 1.
int updateAutoObjects();

#endif
