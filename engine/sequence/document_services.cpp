// Least form of the document viewer: nothing is shown, success is reported.
#include "engine/sequence/document_services.h"

int dsTxdocOpen(const char*) { return 1; }
