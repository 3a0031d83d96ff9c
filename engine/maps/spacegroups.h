// The space-group settings: the settings table (names of the 230 groups and
// their 534 settings), the name lookups, and the symmetry operators of
// every setting decoded from their letter texts.
#ifndef VKB_ENGINE_MAPS_SPACEGROUPS_H
#define VKB_ENGINE_MAPS_SPACEGROUPS_H

struct S_SY;

// The settings-table entry of setting number n (0 to 535; "" past the end).
const char* spaceGroupEntry(int n);
// The operator letters of setting n (1 to 534; "" otherwise): one letter
// triple per operator after the identity.
const char* spaceGroupOperators(int n);
// The position of a space-group name (blanks ignored, case-blind) in the
// settings table: byGroup 0 searches the first setting of every entry and
// gives the setting number 1 to 534; byGroup 1 searches every alternative
// of entries 0 to 230 and gives the group number. 0 when nothing matches.
int fnSymGroup(const char* name, int byGroup);
// The entry text of the record's group number (its settings separated by
// ";", synonyms by ","), and the record's name filled from its first
// setting (Z and the second group number defaulted); null and the record
// unchanged above 230.
const char* fnnaSymGroup230(S_SY* symmetry);
// The number of symmetry operators of setting n (the identity first), 0
// outside 1 to 534. With ops, *ops points to them: 12 doubles each,
// fractional, row by row with the translation at the end of each row. The
// buffer is shared: it holds one setting's operators until the next call.
int Nsym(int setting, const double** ops);

#endif
