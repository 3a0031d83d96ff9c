// The version texts: the running program's short names are fixed for this
// build (one lower-case and one capitalised form).
#include "engine/util/versions.h"

#include "base/values/kivstringrep.h"
#include "engine/shell/interp/interrupt.h"  // for VEKversion, getVekVersionMajor
#include "engine/shell/interp/pagegate.h"

namespace {

const char* const kShortName = "vkb";
const char* const kCapitalName = "Vkb";

}  // namespace

KivString versionVek() {
  return KivString(VEKversion) + "/" + kShortName + " UNIX  ";
}

KivString versionVekFull() {
  // Page input is not told where the program lies.
  const char* program = pageInput() ? "" : VEKfilename;
  return KivStringRep(" %1 version %2 [%3], path=\"%4\" %5")
      .arg(KivString(kCapitalName), KivString(VEKversion), KivString(VEKfiledate))
      .arg(KivString(program), KivString(""));
}

KivString versionVekMajor() {
  int major = 0, minor = 0;
  getVekVersionMajor(&major, &minor);
  return KivStringRep("%1.%2").arg(major).arg(minor);
}

KivString versionSysid() { return KivStringRep("%1").arg(0); }
