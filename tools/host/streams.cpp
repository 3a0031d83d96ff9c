// Delivery of fetched bytes to the plug-in as NPAPI streams. Each stream is
// a small state machine advanced from the GLib main loop whenever it is
// idle: the bytes of a local file are at hand, so each Write carries as
// many as WriteReady accepts and the next follows at once, while X events
// and the plug-in's own timeouts still run between chunks. A plug-in that
// is not ready is asked again after a short pause.
#include "tools/host/streams.h"

#include "tools/host/fetch.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

static const char kStreamMime[] = "application/x-orvanta-vkb";

HostStream::HostStream(const NPPluginFuncs* plugin, NPP npp, const std::string& url,
                       std::string bytes, bool notify, void* notifyData)
    : plugin_(plugin), npp_(npp), url_(url), bytes_(std::move(bytes)), notify_(notify),
      notifyData_(notifyData) {
  std::memset(&stream_, 0, sizeof stream_);
  stream_.url = url_.c_str();
  stream_.end = static_cast<uint32_t>(bytes_.size());
  stream_.notifyData = notifyData;
}

HostStream::~HostStream() {
  if (!localFile_.empty()) unlink(localFile_.c_str());
}

void HostStream::finish(NPReason reason) {
  over_ = true;
  if (open_ && plugin_->destroystream) plugin_->destroystream(npp_, &stream_, reason);
  open_ = false;
  if (notify_ && plugin_->urlnotify) plugin_->urlnotify(npp_, url_.c_str(), reason, notifyData_);
  std::printf("stream %s: %s\n", reason == NPRES_DONE ? "done" : "ended", url_.c_str());
  std::fflush(stdout);
}

bool HostStream::step() {
  if (over_) return false;
  if (refusal_ < 0) {
    char mime[sizeof kStreamMime];
    std::memcpy(mime, kStreamMime, sizeof mime);
    refusal_ = plugin_->newstream ? plugin_->newstream(npp_, mime, &stream_, 0, &type_)
                                  : NPERR_GENERIC_ERROR;
    if (refusal_ != NPERR_NO_ERROR) {
      std::printf("stream refused: %s (%d)\n", url_.c_str(), refusal_);
      std::fflush(stdout);
      over_ = true;
      if (notify_ && plugin_->urlnotify)
        plugin_->urlnotify(npp_, url_.c_str(), NPRES_NETWORK_ERR, notifyData_);
      return false;
    }
    open_ = true;
    return true;
  }
  waiting_ = false;
  if (offset_ < stream_.end && type_ != NP_ASFILEONLY) {
    int32_t ready = plugin_->writeready ? plugin_->writeready(npp_, &stream_) : kHostChunkBytes;
    if (ready <= 0) {  // the plug-in is not ready: try again later
      waiting_ = true;
      return true;
    }
    uint32_t left = stream_.end - offset_;
    int32_t len = static_cast<int32_t>(std::min<uint32_t>(left, static_cast<uint32_t>(ready)));
    int32_t taken = plugin_->write ? plugin_->write(npp_, &stream_, static_cast<int32_t>(offset_),
                                                    len, &bytes_[offset_])
                                   : len;
    if (taken < 0) {
      finish(NPRES_NETWORK_ERR);
      return false;
    }
    offset_ += static_cast<uint32_t>(std::min(taken, len));
    return true;
  }
  if (type_ == NP_ASFILE || type_ == NP_ASFILEONLY) {
    // The plug-in gets a private copy, never the file the page named.
    localFile_ = writePrivateCopy(bytes_);
    if (localFile_.empty()) {
      finish(NPRES_NETWORK_ERR);
      return false;
    }
    if (plugin_->asfile) plugin_->asfile(npp_, &stream_, localFile_.c_str());
  }
  finish(NPRES_DONE);
  return false;
}

void HostStream::cancel() {
  if (!over_) finish(NPRES_USER_BREAK);
}

namespace {

// The pause before a plug-in that was not ready is asked again.
const guint kNotReadyPauseMs = 5;

struct Running {
  std::unique_ptr<HostStream> stream;
  guint source = 0;
};

std::vector<Running*>& running() {
  static std::vector<Running*> list;
  return list;
}

gboolean stepSource(gpointer data);

gboolean resumeSource(gpointer data) {
  Running* r = static_cast<Running*>(data);
  r->source = g_idle_add(stepSource, r);
  return FALSE;
}

gboolean stepSource(gpointer data) {
  Running* r = static_cast<Running*>(data);
  if (!r->stream->step()) {
    r->source = 0;  // finished: the record stays until the instance goes (local file)
    return FALSE;
  }
  if (!r->stream->waiting()) return TRUE;
  r->source = g_timeout_add(kNotReadyPauseMs, resumeSource, r);
  return FALSE;
}

}  // namespace

void hostStartStream(const NPPluginFuncs* plugin, NPP npp, const std::string& url,
                     std::string bytes, bool notify, void* notifyData) {
  Running* r = new Running;
  r->stream.reset(new HostStream(plugin, npp, url, std::move(bytes), notify, notifyData));
  r->source = g_idle_add(stepSource, r);
  running().push_back(r);
}

void hostDropStreams(NPP npp) {
  auto& list = running();
  for (auto it = list.begin(); it != list.end();) {
    Running* r = *it;
    if (npp && r->stream->instance() != npp) {
      ++it;
      continue;
    }
    if (r->source) g_source_remove(r->source);
    r->stream->cancel();
    delete r;
    it = list.erase(it);
  }
}

void hostDropAllStreams() { hostDropStreams(nullptr); }
