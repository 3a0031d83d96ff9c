// The host's browser-function table: memory, identifiers, scripting objects,
// the values the plug-in asks of the browser, and address requests that the
// host turns into streams.
#ifndef VKB_HOST_BROWSER_H
#define VKB_HOST_BROWSER_H

#include "plugin/npapi.h"

#include <string>

// Called for NPN_GetURL and NPN_GetURLNotify with a null or a named target;
// answers the NPAPI error code the plug-in gets back.
typedef NPError (*HostUrlHandler)(NPP npp, const char* url, const char* target, bool notify,
                                  void* notifyData);

// Fills every entry of the table; size is sizeof(NPNetscapeFuncs) and the
// version 0.minor (major in the high byte).
void hostFillBrowserFuncs(NPNetscapeFuncs* funcs);

void hostSetUrlHandler(HostUrlHandler handler);
void hostSetDisplay(void* xDisplay);
const char* hostUserAgent();

// The scripts the plug-in asked the page to evaluate, in order.
const std::string& hostEvaluatedScripts();

// Texts of NPVariants as the page script prints them: void and null by
// name, booleans as true/false, numbers, strings as they are.
std::string hostVariantText(const NPVariant& v);

// A string variant owning a copy of text in browser memory (freed by the
// release call).
void hostMakeStringVariant(const std::string& text, NPVariant* out);

#endif
