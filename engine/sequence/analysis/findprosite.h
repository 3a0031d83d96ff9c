// The PROSITE pattern scan (find prosite): one sequence against every
// pattern of a PROSITE data file, the matches into the table SITES.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_FINDPROSITE_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_FINDPROSITE_H

// find prosite [sequence] [r_threshold [i_maximum]] [mute|number]
// [s_file] [append] on the current command. 1, or 0 after an error (an
// error in the file leaves no table).
int vkFindProsite();

#endif
