// The page's scriptable object of a viewer: the class record that leads
// from every object the browser makes back to its viewer, and the value
// conversions between the browser's variants and the engine's.
#ifndef VKB_PLUGIN_SCRIPTABLE_H
#define VKB_PLUGIN_SCRIPTABLE_H

#include "plugin/npapi.h"

class KivVariant;
class VekPluginInstance;

// A class record of structure version 1 followed by its viewer. Each
// request of the browser gets a record of its own; the record goes with
// its object (deallocate). A viewer that shuts sets `instance` to null, so
// an object that outlives it answers false.
struct VekNPClass : NPClass {
  VekPluginInstance* instance;
};

// Answers a new object of a new class record of the viewer, made through
// the browser's create-object call; null when the browser makes none.
NPObject* newScriptableObject(VekPluginInstance* viewer);
// The class record's function entries.
bool NPClass_HasMethod(NPObject* object, NPIdentifier name);
bool NPClass_Invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                    NPVariant* result);
bool NPClass_InvokeDefault(NPObject* object, const NPVariant* args, uint32_t count,
                           NPVariant* result);
bool NPClass_HasProperty(NPObject* object, NPIdentifier name);
bool NPClass_GetProperty(NPObject* object, NPIdentifier name, NPVariant* result);
bool NPClass_SetProperty(NPObject* object, NPIdentifier name, const NPVariant* value);
bool NPClass_RemoveProperty(NPObject* object, NPIdentifier name);

// bool to Logical, 32-bit integer to Int, double to Real, string to String
// (its bytes and length); every other kind to Null.
KivVariant npvariant2kivvariant(const NPVariant& value);
// String to a browser string (a copy in NPN_MemAlloc memory), Int to a
// 32-bit integer, Real to a double, Logical to a bool, Null to null; every
// other kind (a colour too) to void.
void kivvariant2npvariant(const KivVariant& value, NPVariant* out);
// bool as it is, an integer not 0, a string of some length; else false.
bool npvariant2bool(const NPVariant& value);

#endif
