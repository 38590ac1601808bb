// The stream through which the web view reads a reply the host has made.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

namespace vellicor::platform {

// A stream that takes over `head` and then `body` and gives them out in turn.
// The web view reads a reply as fast as the stream gives it and holds what it
// has read until the page has taken it, so the stream gives the memory of
// each mebibyte of the body back to the system once it is read: a reply of
// tens of megabytes is then held about once while it crosses, not twice.
// `drained`, when given, runs once the stream is gone, the body read or not.
GInputStream* new_reply_stream(std::string head, std::string body, std::function<void()> drained = {});

}  // namespace vellicor::platform
