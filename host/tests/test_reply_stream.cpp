// The stream a reply crosses to the web view in: every byte in order,
// however it is read, and the memory of the body read given back as it goes.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/reply_stream.hpp"

using vellicor::platform::new_reply_stream;

namespace {

// 131 is odd, so the bytes run through all 256 values before they repeat. That alone would make
// every 4096-byte page the same; the i / 4099 term shifts the pattern as it goes, so lost or
// swapped pages show. The seed sets head and body apart.
std::string pattern(size_t size, unsigned seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 131 + seed + i / 4099) & 0xff);
    return text;
}

// How many of the pages wholly inside [data, data + size) are resident.
size_t resident_pages(const char* data, size_t size) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounds the start up and the end down to page borders: with 4096-byte pages, 0x3000 bytes
    // from 0x1010 cover 0x2000 to 0x4000, two whole pages.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (last <= first) return 0;
    std::vector<unsigned char> map((last - first) / page);
    EXPECT_EQ(mincore(reinterpret_cast<void*>(first), last - first, map.data()), 0);
    size_t count = 0;
    // Only the lowest bit of each mincore entry is defined.
    for (unsigned char entry : map) count += entry & 1;
    return count;
}

// Reads as the web view does: asynchronously on the main loop, 8 KiB at a time.
struct Reading {
    GInputStream* stream;
    GMainLoop* loop;
    // Compared with all bytes read so far, not those of one round; the last read may pass it by
    // part of a buffer.
    size_t stop_at;
    std::vector<char> buffer = std::vector<char>(8192);
    std::string read;
    bool failed = false;
};

void read_next(Reading* reading);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* reading = static_cast<Reading*>(data);
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    if (count < 0) reading->failed = true;
    if (count > 0) reading->read.append(reading->buffer.data(), static_cast<size_t>(count));
    // 0 is the end of the stream and a negative count an error; either one ends the loop, as does
    // reaching stop_at.
    if (count <= 0 || reading->read.size() >= reading->stop_at) {
        g_main_loop_quit(reading->loop);
        return;
    }
    // The next read starts only after the last has finished, since a GInputStream allows one
    // pending operation and all reads share one buffer.
    read_next(reading);
}

void read_next(Reading* reading) {
    g_input_stream_read_async(reading->stream, reading->buffer.data(), reading->buffer.size(), G_PRIORITY_DEFAULT,
                              nullptr, on_read, reading);
}

void read_until(Reading& reading, size_t stop_at) {
    reading.stop_at = stop_at;
    read_next(&reading);
    g_main_loop_run(reading.loop);
}

}  // namespace

TEST(ReplyStream, GivesTheHeadThenTheBodyByteForByteInReadsOfAnySize) {
    struct Case {
        size_t head, body, read;
    };
    // Covers an empty head, an empty body, sizes just past a mebibyte border, and single-byte
    // reads.
    const Case cases[] = {{0, 0, 8192}, {0, 5, 8192}, {7, 0, 3}, {40, (3 << 20) + 17, 8192}, {3, (2 << 20) + 1, 65537},
                          {1, 4 << 20, 1}};
    for (const Case& item : cases) {
        const std::string head = pattern(item.head, 1), body = pattern(item.body, 2);
        bool drained = false;
        GInputStream* stream = new_reply_stream(head, body, [&] { drained = true; });
        std::string read;
        std::vector<char> buffer(item.read);
        for (;;) {
            GError* error = nullptr;
            const gssize count = g_input_stream_read(stream, buffer.data(), buffer.size(), nullptr, &error);
            ASSERT_GE(count, 0) << (error ? error->message : "");
            if (count == 0) break;
            read.append(buffer.data(), static_cast<size_t>(count));
        }
        EXPECT_TRUE(read == head + body) << item.head << " + " << item.body << " read by " << item.read;
        // Reaching the end does not run the callback; dropping the last reference does.
        EXPECT_FALSE(drained);
        g_object_unref(stream);
        EXPECT_TRUE(drained);
    }
}

TEST(ReplyStream, ReadsOnTheMainLoopAndGivesBackTheBodyItHasRead) {
    constexpr size_t kMiB = size_t{1} << 20;
    const std::string head = "{\"id\":1,\"plan\":";
    const std::string expected = pattern(24 * kMiB, 3);
    std::string body = expected;
    // Taken before the move: a string this long lives on the heap and the move hands its buffer
    // over, so the address still shows the stream's memory.
    const char* data = body.data();
    bool drained = false;
    GInputStream* stream = new_reply_stream(head, std::move(body), [&] { drained = true; });
    ASSERT_TRUE(G_IS_POLLABLE_INPUT_STREAM(stream));
    ASSERT_TRUE(g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(stream)));

    Reading reading{stream, g_main_loop_new(nullptr, FALSE), 0};
    // Halfway: the body's first half is given back, all but its last
    // mebibyte or so; the unread half is all there.
    read_until(reading, head.size() + 12 * kMiB);
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    EXPECT_LE(resident_pages(data, 10 * kMiB), size_t{1});
    // Skips the page at the halfway point, which the last read may have touched. With 4 KiB pages
    // at least 3072 - 3 = 3069 must be resident.
    EXPECT_GE(resident_pages(data + 12 * kMiB + page, 12 * kMiB - page), (12 * kMiB) / page - 3);

    // This bound is out of reach, so only the end of the stream or a failure stops the loop.
    read_until(reading, SIZE_MAX);
    EXPECT_FALSE(reading.failed);
    EXPECT_TRUE(reading.read == head + expected);
    g_main_loop_unref(reading.loop);
    g_object_unref(stream);
    EXPECT_TRUE(drained);
}
