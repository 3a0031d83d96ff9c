// The procedural path layer over KivDir (the dir_ functions) through which
// start-up and the project-file code reach the path operations, and
// fimopen, the opener that tries a name with a default directory and a
// default extension.
#ifndef VKB_ENGINE_FUNCTIONS_TEXT_DIRPATHS_H
#define VKB_ENGINE_FUNCTIONS_TEXT_DIRPATHS_H

#include <cstdio>

#include "engine/shell/interp/filenames.h"

// Each text-returning function returns a new text: with flag 0 from the C
// library (free it), with a non-zero flag in the scratch area (bstrdup);
// null for a null path or when it cannot be had.
int dir_file_exists(const char* path);
char* dir_set_extension_if_none(const char* path, const char* ext, int flag);
char* dir_default_projects_dir(int flag);  // dir_user_data_home
char* dir_default_temp_dir(int flag);      // $TMPDIR or "/tmp", + "/"
char* dir_default_output_dir(int flag);    // "./"
char* dir_current(int flag);               // ends in "/"; "" when unreadable
char* dir_user_home(int flag);             // $HOME + "/", or "/"
char* dir_user_data_home(int flag);
char* dir_standardize_path(const char* path, int flag);
char* dir_standardize_dirpath(const char* path, int flag);  // ends in "/"
char* dir_make_absolute_path(const char* path, int flag);
// Standardizes the text of buf (capacity + 1 bytes) in place when the
// result fits in capacity characters: 1; otherwise 0, buf unchanged.
int dir_standardize_path_inplace(char* buf, int capacity);

// Opens the name whose parts fina holds (finadiv), trying the defaults
// where the name lacks a part: with ext, first the name's directory with
// its own or the default extension; with dir, the name's or the default
// directory with its own extension; last both defaults. Either default may
// be null. The stream of fmopen, or null; fina->full holds the last
// candidate tried.
FILE* fimopen(S_FINA* fina, const char* dir, const char* ext);

#endif
