// Installation of the sequence value's tables in the base library: the
// variant's foreign-type entry of Sequence and the evaluator's sequence
// table. Programs that read Sequence values from bytes call it at start-up
// (a static library's file is linked only when something refers to it).
#ifndef VKB_ENGINE_SEQUENCE_ALIGN_SEQUENCE_VARIANT_H
#define VKB_ENGINE_SEQUENCE_ALIGN_SEQUENCE_VARIANT_H

// Installs both tables; true. Repeated calls change nothing.
bool installSequenceTypes();

#endif
