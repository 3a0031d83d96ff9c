// The version texts of the Version function and of reports, built from
// the start-up version data (VEKversion, VEKfilename, VEKfiledate).
#ifndef VKB_ENGINE_UTIL_VERSIONS_H
#define VKB_ENGINE_UTIL_VERSIONS_H

#include "base/values/kivstring.h"

// VEKversion, "/", the short name, " UNIX " and one more blank.
KivString versionVek();
// " %1 version %2 [%3], path=\"%4\" %5": capitalised name, version, file
// date, program file ("" for page input), "".
KivString versionVekFull();
// "major.minor".
KivString versionVekMajor();
// "0".
KivString versionSysid();
// The running program's product name, as the writers' "Created by" lines
// give it.
inline const char* productName() { return "vkb"; }

#endif
