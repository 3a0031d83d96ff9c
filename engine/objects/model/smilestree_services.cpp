// Tree templates from SMILES. Matching a template against an object needs
// the substructure search over objects, which this build does not carry:
// no template matches, and the caller goes on with the object's own order.
#include "engine/objects/model/smilestree_services.h"

S_AT_* setTreeOrderFromSmiles(S_OB_*, const char*) { return nullptr; }
