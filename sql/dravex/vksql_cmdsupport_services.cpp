// The reading of the database commands' text options. The connection
// choice is the connection commands' (vksql_connect.cpp).
#include "sql/dravex/vksql_cmdsupport.h"

#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/vocabulary.h"

KivString dravexOptionText(int code) { return KivString(geopst(code)); }
