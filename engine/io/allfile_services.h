// The section readers the all-file reader calls, declared with the entry
// points their owners give them (scalars, arrays, strings, preferences,
// matrices, profiles, macros, column tables, database texts); least forms
// in allfile_services.cpp until the owners land. Each reads the open input
// buffer: in section mode the current section, named after it.
#ifndef VKB_ENGINE_IO_ALLFILE_SERVICES_H
#define VKB_ENGINE_IO_ALLFILE_SERVICES_H

int rdInteger(const char* name);
int rdReal(const char* name);
int rdLogical(const char* name);
int rdStr(const char* name);
int rdIarray(const char* name);
int rdRarray(const char* name);
int rdPref();
int rdMatrix(const char* name);
int rdProfile();
int rdMacro();
int vkRdTableColumn(const char* name, unsigned long long flags);
int vkRdTableDatabase();

#endif
