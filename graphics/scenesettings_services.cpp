// Least forms for the scene settings commands. The ball grid checks its
// period but leaves out the parray argument, the selection and kind
// filters and the pairs themselves: no pair-distance sets exist yet, so
// a valid period changes nothing. The scheme table is not built: loading
// it reports that the form is not supported, so set color on an
// alignment stops there; the alignment record keeps no scheme yet.
#include "graphics/scenesettings_services.h"

#include "engine/shell/cmwords.h"
#include "engine/shell/interp_pending.h"  // notSupported
#include "engine/shell/messages.h"
#include "engine/shell/vkwords.h"

namespace {

const char kBallGridSyntax[] = "\n set ball grid [<pairDistArr>] [distance] [selection] <r_relStep>\n";

}  // namespace

__attribute__((weak)) int vkSetBallPeriodPairDist() {
  const S_CMWD* w = gecmnu();
  const double period = w ? w->real : -1;
  if (period < 0) return wrer("[4085] period is non-positive or is not specified. %s", kBallGridSyntax);
  if (period < 0.10000000139011612)
    return wrer("[4086] period values smaller than %.1f1 are not practical.\n", 0.10000000149011612);
  return 1;
}

__attribute__((weak)) bool load_ali_colors(int) { return notSupported(), false; }

__attribute__((weak)) int aliColorSchemaCount() { return 0; }

__attribute__((weak)) int findAliColorSchemeByName(const S_VAAL*, const char*) { return -1; }

__attribute__((weak)) int setAliColorScheme(S_VAAL*, int) { return notSupported(); }
