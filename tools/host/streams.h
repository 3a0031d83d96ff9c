// Streams from the host to the plug-in: NPP_NewStream, WriteReady and Write
// in the largest chunks the plug-in accepts, the private local copy for
// StreamAsFile, DestroyStream and the optional URLNotify, driven step by
// step from the GLib main loop.
#ifndef VKB_HOST_STREAMS_H
#define VKB_HOST_STREAMS_H

#include "plugin/npapi.h"

#include <string>

// The bytes of one NPP_Write to a plug-in without NPP_WriteReady.
const int32_t kHostChunkBytes = 4096;

class HostStream {
 public:
  HostStream(const NPPluginFuncs* plugin, NPP npp, const std::string& url, std::string bytes,
             bool notify, void* notifyData);
  ~HostStream();
  HostStream(const HostStream&) = delete;
  HostStream& operator=(const HostStream&) = delete;

  // Runs the next step (open, one chunk, or the end); false once over.
  bool step();
  // Whether the last step found the plug-in not ready for bytes.
  bool waiting() const { return waiting_; }
  // Ends an opened stream early with NPRES_USER_BREAK.
  void cancel();

  NPP instance() const { return npp_; }
  // NewStream's answer (0 when accepted), -1 before it was asked.
  int refusal() const { return refusal_; }
  // The private file handed to StreamAsFile, empty when none; the stream
  // owns it and removes it when destroyed.
  const std::string& localFile() const { return localFile_; }

 private:
  void finish(NPReason reason);

  const NPPluginFuncs* plugin_;
  NPP npp_;
  std::string url_;
  std::string bytes_;
  bool notify_;
  void* notifyData_;
  NPStream stream_;
  uint16_t type_ = NP_NORMAL;
  int refusal_ = -1;
  uint32_t offset_ = 0;
  bool open_ = false;
  bool over_ = false;
  bool waiting_ = false;
  std::string localFile_;
};

// Starts a stream on the main loop; the stream lives until the instance's
// streams are dropped (hostDropStreams) or the host ends.
void hostStartStream(const NPPluginFuncs* plugin, NPP npp, const std::string& url,
                     std::string bytes, bool notify, void* notifyData);
// Cancels the instance's running streams and removes their local files;
// called before NPP_Destroy.
void hostDropStreams(NPP npp);
void hostDropAllStreams();

#endif
