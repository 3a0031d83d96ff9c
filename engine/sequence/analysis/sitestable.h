// The SITES table of sequence-site matches, made or extended by the
// PROSITE pattern and generalized-profile scans.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_SITESTABLE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_SITESTABLE_H

// Makes the shell table SITES from n matches (or, with the command's
// option `append`, adds them to the existing one); sets i_out to n and,
// unless mute, prints the summary under l_info. 1, or 0 after a reported
// error. The strings are copied.
int mkSitesTable(int n, const char* const* ac, const char* const* de, const int* from, const int* to,
                 const double* score, const char* type, int mute);

#endif
