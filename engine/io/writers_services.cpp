// Least forms of the show command's text writers that are not built yet.
#include "engine/io/writers_services.h"

#include "engine/shell/interp_pending.h"  // notSupported

// stand-in until the writer lands
int shIarray(S_VAIIAY*, unsigned long long) { return notSupported(); }
// stand-in until the writer lands
int shRarray(S_VADBAY*, unsigned long long) { return notSupported(); }
// stand-in until the writer lands
int shSarray(S_VASTAY*, unsigned long long) { return notSupported(); }
// stand-in until the writer lands
int shMatrix(S_VAMT*, unsigned long long) { return notSupported(); }
// stand-in until the writer lands
int shMacro(int, unsigned long long) { return notSupported(); }
// stand-in until the writer lands
int shTable(S_VATB*, int, char, unsigned long long) { return notSupported(); }
// stand-in until the writer lands
int shSequence(S_VASE*) { return notSupported(); }
// stand-in until the writer lands
int shAlignment(S_VAAL*, int) { return notSupported(); }
// stand-in until the writer lands
int shProfile(S_VAPF*) { return notSupported(); }
// stand-in until the writer lands
int shPdb(int, unsigned long long, int*) { return notSupported(); }
// stand-in until the writer lands
int shSSbond() { return notSupported(); }
// stand-in until the writer lands
int shMol(int, const char*, S_VASTAY*, unsigned long long) { return notSupported(); }
// stand-in until the writer lands
int shMol2(int) { return notSupported(); }
