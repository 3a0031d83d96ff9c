// What the readers need of the maps and crystallography subsystem until it
// is built: the space-group settings table and its name lookups.
#ifndef VKB_ENGINE_IO_MAPS_SERVICES_H
#define VKB_ENGINE_IO_MAPS_SERVICES_H

struct S_SY;

// The settings-table entry of setting number n (0 to 535; "" past the end).
const char* spaceGroupEntry(int n);
// The position of a space-group name (blanks ignored, case-blind) in the
// settings table: byGroup 0 searches the first setting of every entry and
// gives the setting number 1 to 534; byGroup 1 searches every alternative
// of entries 0 to 230 and gives the group number. 0 when nothing matches.
int fnSymGroup(const char* name, int byGroup);
// The entry text of the record's group number (its settings separated by
// ";", synonyms by ","), and the record's name filled from its first
// setting; null and the record unchanged above 230.
const char* fnnaSymGroup230(S_SY* symmetry);

#endif
