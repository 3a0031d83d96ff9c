// What the object commands need of the project file's object commands until
// they are built: the fix command's index form.
#ifndef VKB_ENGINE_OBJECTS_PROJECTFILE_SERVICES_H
#define VKB_ENGINE_OBJECTS_PROJECTFILE_SERVICES_H

// The fix index command (repair of a database index file). Not built:
// "[2796] not supported in this configuration", 0.
int fixDB();

#endif
