// The document viewer that the web command, the HTML reader and the image
// writer hand an address or file name to. This system shows no documents:
// the least form only reports success.
#ifndef VKB_ENGINE_SEQUENCE_DOCUMENT_SERVICES_H
#define VKB_ENGINE_SEQUENCE_DOCUMENT_SERVICES_H

// Opens a document for display; 1.
int dsTxdocOpen(const char* address);

#endif
