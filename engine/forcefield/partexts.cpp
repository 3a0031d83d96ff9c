// The built-in parameter texts. Only the distance-restraint types are held
// here so far; the other sixteen texts are still empty, so their readers
// find no records.
#include "engine/forcefield/partexts.h"

namespace {

// Indexed by the same k as parText, so the order here has to follow the PT_ indices: a label moved
// out of place would name a different text.
const char* const kLabels[PT_NTEXTS] = {
    "built-in vekbst", "built-in vekbbt",  "built-in vektot", "built-in vektor",
    "built-in mmffbst", "built-in mmffbbt", "built-in mmfftot", "built-in vekvwt",
    "built-in mmffvwt", "built-in vekhbt", "built-in vekhdt", "built-in vekbci",
    "built-in vekcod", "built-in vekres", "built-in vekcmp", "built-in vekcnt",
    "built-in vekrst"};

// Static storage starts these as null, and null means that no replacement is set for that index.
const char* overrides[PT_NTEXTS];

}  // namespace

// Adjacent literals join into one string, so the newline ending each piece is what separates the
// records. By the column heading, "global    2" has weight 1.0, lower bound 0.0 and upper bound
// 3.30; the bracketed last columns may be absent.
const char vekcnt[] =
    "# distance restraint types\n"
    "#\n"
    "# special types: disulfide, peptide, thioester and hydrogen-bond geometry\n"
    "#     weight   lower    upper  sharpness\n"
    "ssSS1 10.0     2.04     2.04   10.0\n"
    "ssSS2  2.0     2.04     2.04    1.0\n"
    "ssSC   5.0     3.052    3.052  10.0\n"
    "ssCC   3.0     3.855    3.855  10.0\n"
    "ssCN  20.0     1.325    1.325\n"
    "ssCH   5.0     2.058    2.059\n"
    "ssON   5.0     2.261    2.262\n"
    "ssOH   5.0     3.171    3.172\n"
    "ssCCN  5.0     2.41     2.41\n"
    "ssCNC  5.0     2.42     2.42\n"
    "ssCCC  5.0     3.78     3.78\n"
    "scSC  20.0     1.76     1.76\n"
    "scSO   5.0     2.646    2.646\n"
    "scSCC  5.0     2.79     2.79\n"
    "scCSC  5.0     2.737    2.737\n"
    "scCSO  5.0     2.857    2.857\n"
    "shHO   1.0     1.8      1.8\n"
    "shNC   0.5     4.2      4.2\n"
    "#\n"
    "#      type    weight   lower    upper  [target_dist] [sharpness]\n"
    "# 1: quadratic restraint tethering a virtual atom to another atom\n"
    "global    1    1.0      0.0      0.0\n"
    "global    2    1.0      0.0      3.30\n"
    "global    3    1.0      0.0      3.80\n"
    "global    4    1.0      0.0      4.50\n"
    "global    5    1.0      0.0      5.50\n"
    "# 6, 7: disulfide sg-sg and sg-cb distances\n"
    "global    6   10.0      2.04     2.04\n"
    "global    7   10.0      3.05     3.052\n"
    "global    8    1.0      3.85     3.855\n"
    "global    9    0.0      0.0      0.0\n"
    "global   10    1.0      2.0      2.0\n"
    "global   11    1.0      3.2      3.2\n"
    "global   12    1.0      2.3      2.3\n"
    "global   13    1.0      1.8      2.0\n"
    "global   14    1.0      0.0     15.0\n"
    "global   15    1.0      0.0     30.0\n"
    "global   16    1.0     50.0     50.0\n"
    "local    17    1.0      2.5      2.5      1.0\n"
    "local    18    1.0      3.855    3.855   10.0\n"
    "global   19   10.0      5.0     11.0\n"
    "global   20    1.0      0.0      0.2\n";

// Never returns null: an index outside 0 to PT_NTEXTS - 1 gives an empty string, as does an index
// with neither a replacement nor a built-in text.
const char* parText(int k) {
  if (k < 0 || k >= PT_NTEXTS) return "";
  // The test is on the pointer, not the content, so an empty replacement still hides the built-in
  // text.
  if (overrides[k]) return overrides[k];
  return k == PT_VEKCNT ? vekcnt : "";
}

// Depends on k alone, so setting a replacement does not change the label.
const char* parTextLabel(int k) { return k >= 0 && k < PT_NTEXTS ? kLabels[k] : ""; }

// Keeps the pointer without copying, so the caller's text must stay alive and in place while it is
// set. Passing null brings the built-in text back; an index out of range is ignored.
void parTextOverride(int k, const char* text) {
  if (k >= 0 && k < PT_NTEXTS) overrides[k] = text;
}
