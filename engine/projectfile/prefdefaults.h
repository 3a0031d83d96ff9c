// Preference defaults: the snapshot of every preference variable (flag
// 0x1000000) taken when a console shell starts, the restore preference
// command that puts those values back, and the question whether any
// preference was changed since start (flag 0x4000000).
#ifndef VKB_ENGINE_PROJECTFILE_PREFDEFAULTS_H
#define VKB_ENGINE_PROJECTFILE_PREFDEFAULTS_H

#include "base/values/kivmap.h"
#include "base/values/kivstring.h"
#include "base/values/kivvariant.h"

// The start-up values by variable name, for the process.
extern KivMap<KivString, KivVariant> sysPreferencesDefaults;

// Called once as a shell is made: takes the snapshot outside the plug-in
// (the embedded shell keeps the map as it is). 1.
int rdSystemPreferences();
// Stores the current value of every preference variable of the covered
// kinds (integer, logical, real, string, preference, rarray, iarray,
// sarray) under its name.
void saveDefaultPreferences();
// Puts the saved value of name back and clears its changed flag; false
// when nothing was saved or the name is no variable of a covered kind.
bool restorePreferenceDefault(const KivString& name);
// restore preference [all | <names>].
int vkRestorePreference();
// 1 when a preference variable (the covered kinds and parray) has been
// changed since start.
int preferecesChanged();

#endif
