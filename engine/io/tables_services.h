// What the SD table reader needs of the tables subsystem until its own
// lands: a table's display property.
#ifndef VKB_ENGINE_IO_TABLES_SERVICES_H
#define VKB_ENGINE_IO_TABLES_SERVICES_H

struct S_VATB;

// The display property of a table: "[2796] not supported in this
// configuration" and 0 until the tables subsystem's own lands.
int setDisplayTableProperty(S_VATB* table, int property, int value);

#endif
