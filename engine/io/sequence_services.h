// What the structure readers need of the sequence subsystem until it is
// built: the site kind of a feature key.
#ifndef VKB_ENGINE_IO_SEQUENCE_SERVICES_H
#define VKB_ENGINE_IO_SEQUENCE_SERVICES_H

// The one-letter site kind of a feature key and its class number: least
// form, kind 'F' and class 8 (an unknown key) for every key until the
// sequence-site tables are built.
char trSwissTo1(const char* key, int* classNumber);
// The sequence readers an index entry hands its text to (rdSequence of a
// format code, rd_swiss): "[2796] not supported in this configuration"
// and 0 until the sequence files are built.
int rdSequence(int format);
int rd_swiss();

#endif
