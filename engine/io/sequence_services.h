// What the structure readers need of the sequence subsystem until it is
// built: the sequence readers of index entries.
#ifndef VKB_ENGINE_IO_SEQUENCE_SERVICES_H
#define VKB_ENGINE_IO_SEQUENCE_SERVICES_H

// The sequence readers an index entry hands its text to (rdSequence of a
// format code, rd_swiss): "[2796] not supported in this configuration"
// and 0 until the sequence files are built.
int rdSequence(int format);
int rd_swiss();

#endif
