#include "platform/reply_stream.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/memory.hpp"

namespace vellicor::platform {

namespace {

// Once this much of the body has been read since the last release, its pages
// go back to the system.
constexpr size_t kReleaseStep = size_t{1} << 20;

struct ReplyBytes {
    std::string head;
    std::string body;
    std::function<void()> drained;
    size_t at = 0;        // bytes given out, head and body together
    size_t released = 0;  // bytes of the body given back up to here
};

// Copies what comes next into `buffer` and gives back the body's pages read past.
gssize read_into(ReplyBytes& bytes, void* buffer, gsize count) {
    auto* out = static_cast<char*>(buffer);
    gsize given = 0;
    while (given < count) {
        const bool in_head = bytes.at < bytes.head.size();
        const std::string& part = in_head ? bytes.head : bytes.body;
        const size_t from = in_head ? bytes.at : bytes.at - bytes.head.size();
        if (from >= part.size()) break;
        const size_t n = std::min<size_t>(count - given, part.size() - from);
        std::memcpy(out + given, part.data() + from, n);
        given += n;
        bytes.at += n;
    }
    const size_t body_read = bytes.at > bytes.head.size() ? bytes.at - bytes.head.size() : 0;
    if (body_read - bytes.released >= kReleaseStep) {
        bytes.released += release_pages(bytes.body.data() + bytes.released, body_read - bytes.released);
    }
    return static_cast<gssize>(given);
}

}  // namespace

}  // namespace vellicor::platform

// A GObject type of its own: the stream reads without blocking, so the web
// view's reads are answered on the main loop rather than through a thread.
extern "C" {

struct VellicorReplyStream {
    GInputStream parent_instance;
    vellicor::platform::ReplyBytes* bytes;
};

struct VellicorReplyStreamClass {
    GInputStreamClass parent_class;
};

static void vellicor_reply_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(VellicorReplyStream, vellicor_reply_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, vellicor_reply_stream_pollable_init))

// A read never waits, so a blocking read is the same as one that does not.
static gssize vellicor_reply_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count,
                                                     GError**) {
    return vellicor::platform::read_into(*reinterpret_cast<VellicorReplyStream*>(stream)->bytes, buffer, count);
}

static gssize vellicor_reply_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                                         GError** error) {
    return vellicor_reply_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(stream), buffer, count, error);
}

static gboolean vellicor_reply_stream_is_readable(GPollableInputStream*) { return TRUE; }

static GSource* vellicor_reply_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
    // Always readable: a source that is ready at once.
    GSource* ready = g_timeout_source_new(0);
    GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
    g_source_unref(ready);
    return source;
}

static void vellicor_reply_stream_finalize(GObject* object) {
    if (auto* bytes = reinterpret_cast<VellicorReplyStream*>(object)->bytes) {
        auto drained = std::move(bytes->drained);
        delete bytes;
        if (drained) drained();
    }
    G_OBJECT_CLASS(vellicor_reply_stream_parent_class)->finalize(object);
}

static void vellicor_reply_stream_class_init(VellicorReplyStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = vellicor_reply_stream_finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = vellicor_reply_stream_read;
}

static void vellicor_reply_stream_init(VellicorReplyStream* stream) { stream->bytes = nullptr; }

static void vellicor_reply_stream_pollable_init(GPollableInputStreamInterface* iface) {
    iface->is_readable = vellicor_reply_stream_is_readable;
    iface->create_source = vellicor_reply_stream_create_source;
    iface->read_nonblocking = vellicor_reply_stream_read_nonblocking;
}

}  // extern "C"

namespace vellicor::platform {

GInputStream* new_reply_stream(std::string head, std::string body, std::function<void()> drained) {
    auto* stream = static_cast<VellicorReplyStream*>(g_object_new(vellicor_reply_stream_get_type(), nullptr));
    stream->bytes = new ReplyBytes{std::move(head), std::move(body), std::move(drained)};
    return G_INPUT_STREAM(stream);
}

}  // namespace vellicor::platform
