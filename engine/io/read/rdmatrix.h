// The readers whose formats hold more than one value per line: matrices
// (full, lower- or upper-triangular layouts), sequence profiles with their
// column ruler, macro texts of all-file sections, and the prediction
// models of the installation directory.
#ifndef VKB_ENGINE_IO_READ_RDMATRIX_H
#define VKB_ENGINE_IO_READ_RDMATRIX_H

// Each reads the engine input buffer opened from the current command's
// file (default "def"); 1, or 0 after a reported error.
// name, when not null, names the matrix; else the name option or the
// file's base name. The variable is deleted on every failure.
int rdMatrix(const char* name);
// The profile named by the name option or the file's base name.
int rdProfile();
// The macro named by the base name (the section's name): checked, then
// its text replaces the old text of that macro in place or goes after the
// last macro text.
int rdMacro();
// read model: the models of s_vekhome.
int rdPredictionModel();

// Reads the model files of directory into the shell's model list, their
// number in *count; 1 or 0. A weak least form finds no models.
int rdPredictionModels(const char* directory, int* count);

#endif
