// What the interpreter needs of the built-in functions on text, files and
// the system until that subsystem is built: the default-directory helpers
// of the procedural path layer.
#ifndef VKB_ENGINE_FUNCTIONS_DIRPATHS_SERVICES_H
#define VKB_ENGINE_FUNCTIONS_DIRPATHS_SERVICES_H

// Each returns a new text: with flag 0 from the C library (free it), with a
// non-zero flag in the scratch area (bstrdup); null when it cannot be had.
char* dir_default_projects_dir(int flag);  // $HOME + "/", standardized
char* dir_default_temp_dir(int flag);      // $TMPDIR or "/tmp", + "/"
char* dir_default_output_dir(int flag);    // "./"
char* dir_standardize_path(const char* path, int flag);
char* dir_standardize_dirpath(const char* path, int flag);  // ends in "/"

#endif
