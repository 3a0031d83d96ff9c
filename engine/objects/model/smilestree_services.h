// Ordering an object's atom tree after a SMILES template, as the convert
// command's tree= option asks.
#ifndef VKB_ENGINE_OBJECTS_MODEL_SMILESTREE_SERVICES_H
#define VKB_ENGINE_OBJECTS_MODEL_SMILESTREE_SERVICES_H

struct S_OB_;
struct S_AT_;

// Orders the object's atom tree after the SMILES text and returns the root
// atom; null when the template does not match the object.
S_AT_* setTreeOrderFromSmiles(S_OB_* object, const char* smiles);

#endif
