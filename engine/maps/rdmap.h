// read map: CCP4 map files (one or a comma-separated list) into map
// variables, and the map-variable binding that the XPLOR reader shares.
#ifndef VKB_ENGINE_MAPS_RDMAP_H
#define VKB_ENGINE_MAPS_RDMAP_H

struct S_VAMP;

// read map: option reverse, the file list (default "def", extension
// ".map"), option name= (map names in the files' order). Files without a
// CCP4 header go to the XPLOR reader. 1 when every file was read.
int rdMap();

// The map variable name, emptied and made the current map: a new one, or
// an existing map deleted and made anew (warned under l_warn). A name held
// by another kind of variable gives [3992]; null then.
S_VAMP* bindMap(const char* name);

// The default map name of a file's base name: "m_" + base, a valid name.
const char* defaultMapVarName(const char* base);

#endif
