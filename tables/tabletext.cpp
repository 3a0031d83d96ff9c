// HTML and TeX text of tables and the row pipe's summary line.
#include "tables/vektable.h"

KivString VekTable::showAsHtml(bool) const { return KivString(); }
KivString VekTable::showAsTex(bool) const { return KivString(); }
int VekTable::showBinaryInfo(int) const { return 1; }
