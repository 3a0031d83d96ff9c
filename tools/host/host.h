// The running host: the loaded plug-in, the toplevel window with one socket
// per embedded element, the page script and the timed snapshot.
#ifndef VKB_HOST_HOST_H
#define VKB_HOST_HOST_H

#include "tools/host/options.h"
#include "tools/host/page.h"

#include <string>
#include <vector>

// Loads the plug-in, embeds the command line's element (when it names
// attributes or no page is given), runs the page and the GLib main loop.
// Answers the process exit code: 0 on a normal end, 1 when the plug-in
// cannot be loaded or initialised or a snapshot fails.
int runHost(const HostOptions& options, const std::string& pluginPath,
            const std::vector<PageCommand>& page);

#endif
