// Feature keys of site records: the one-letter site kind and the class of
// a SWISS-PROT feature key (HELIX, DISULFID, ...).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_FEATUREKEYS_H
#define VKB_ENGINE_SEQUENCE_ALIGN_FEATUREKEYS_H

// The kind letter of the feature key that begins key (the key must not be
// followed by a letter); *classNumber (when not null) gets its class: 0
// secondary structure, 1 to 7 features, 8 any other text, which gives 'F'.
// span is the site's last residue minus its first: HELIX over three
// residues (span 2) gives 'G', STRAND over one (span 0) 'B'.
char trSwissTo1(const char* key, int* classNumber, int span);

#endif
