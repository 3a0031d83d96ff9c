// Small services of the command switch: plural nouns of keywords.
#ifndef VKB_ENGINE_SHELL_INTERP_SMALLCMDS_H
#define VKB_ENGINE_SHELL_INTERP_SMALLCMDS_H

struct S_CMWD;

// An unknown name that is the plural of a noun keyword (codes p_ambi up to
// p_misc: "atoms", "sequences", "matrices") becomes that keyword; any
// other word is left as it is.
void plurals(S_CMWD* word);

#endif
