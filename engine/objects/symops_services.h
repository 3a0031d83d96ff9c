// The least form of the space-group operator table until the crystallography
// family is built: the operators of the settings the geometry commands are
// used with (P1 and P212121); other settings have none here.
#ifndef VKB_ENGINE_OBJECTS_SYMOPS_SERVICES_H
#define VKB_ENGINE_OBJECTS_SYMOPS_SERVICES_H

// The number of symmetry operators of the space-group setting (the
// identity first), 0 for a setting without operators. With ops, *ops
// points to them: 12 doubles each, fractional, row by row with the
// translation at the end of each row. The buffer belongs to the routine.
int Nsym(int setting, const double** ops);

#endif
