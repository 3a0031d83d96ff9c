// Reading trajectory files: header, variable map and frames.
#include "engine/maps/trajfile.h"

int trajOpen(TrajIn&, const char*) { return 0; }
void trajClose(TrajIn&) {}
int trajHeader(TrajIn&, int) { return 0; }
int trajFreeFromMap(TrajIn&, S_OB_*) { return 0; }
int trajSkipMap(TrajIn&) { return 0; }
void trajCount(TrajIn&) {}
int trajSeek(TrajIn&, int) { return 0; }
int trajFrame(TrajIn&, double*, std::vector<double>*, std::vector<double>*) { return 0; }
void trajSetTerms(const std::vector<double>&) {}
void trajSetValues(S_OB_*, const std::vector<double>&) {}
std::vector<double> trajGetValues(const S_OB_*) { return {}; }
