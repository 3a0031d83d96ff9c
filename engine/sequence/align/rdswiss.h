// The SWISS-PROT flat-file reader (every entry of the loaded buffer, or one
// index entry with the system field list), the painting of a sequence's
// sites into its feature mask and secondary structure, and the test of a
// field list's "-KEY" exclusions.
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_RDSWISS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_RDSWISS_H

struct S_VASE;

// Reads every entry of the loaded buffer into a sequence variable; the
// field texts choose the other line codes kept as extra records ("RN",
// "R?", "?T", "*") and the feature keys dropped ("-VARIANT"). The number
// of entries (1 sets s_out to its name), the number made so far when a
// variable can not be made, or 0 after the message.
int rdSwiss(int nFields, const char* const* fields);
// rdSwiss with the system string array swissFields.
int rd_swiss();

// Paints the sites of the sequence into its feature mask and, with
// secondary, its secondary-structure text. 1, or 0 when memory runs out.
int swft2ft(S_VASE* sequence, bool secondary);

// 1 when some field text begins with '-' and key begins with the rest of
// it; 0 otherwise and for a null key, null texts or no texts.
int excludeField(const char* key, int nFields, const char* const* fields);

#endif
