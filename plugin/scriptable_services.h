// Least forms of what the scriptable object needs of later subsystems: a
// shell value as a variant and the background colour setter.
#ifndef VKB_PLUGIN_SCRIPTABLE_SERVICES_H
#define VKB_PLUGIN_SCRIPTABLE_SERVICES_H

class KivVariant;
struct S_VAANY;

// A shell value of a constant word kind as a variant: Int (6), Real with
// its qualifier (8), String (10), IVector (12), RVector without the
// qualifiers (14), SVector (16), Logical (18). A null record and every
// other kind give the Null variant.
KivVariant item2variant(int type, const S_VAANY* record);

// Makes palette index the background of the current shell's graphics.
// 1, or 0 after "[1180] vkSetBackgroundColor(<0) not active".
int vkSetBackgroundColor(int index);

#endif
