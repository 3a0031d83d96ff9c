// The residue class of sequences: set, or guessed from the letters'
// nucleotide and protein scores.
#ifndef VKB_ENGINE_OBJECTS_COMMANDS_SEQTYPE_H
#define VKB_ENGINE_OBJECTS_COMMANDS_SEQTYPE_H

struct S_VASE;

// Sets the class of the sequence (0 Amino, 2 Nucl, 13 Unknown), or guesses
// it with type -1 (" Info> cannot auto-assign type ..." under l_warn when
// neither fits). The class is the kind number of its extension record;
// a sequence on the shared default record gets a private one for another
// kind. 1, or 0 after the allocation message.
int vkSetSeqType_(S_VASE* sequence, int type);

// set type <sequence>|<alignment>|sequence [protein|nucleotide|unknown|auto]:
// reads the rest of the command. 1, or 0 after a message.
int setSequenceTypes();

#endif
