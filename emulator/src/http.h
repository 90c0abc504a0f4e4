// The device's reading of command requests and writing of replies.
#pragma once

#include <string>

#include "emu/device.h"

namespace emu::detail {

// Parses a request head (up to and including the empty line) into `req`.
// Returns the announced body length (0 without a Content-Length line), or
// -1 when the head is not a GET request.
long ParseRequestHead(const std::string& head, Request& req);

// How a reply is to be written; the modes produce the malformed replies a
// test can script.
struct ReplyStyle {
  bool no_length = false;          // leave out Content-Length
  bool length_no_blank = false;    // "Content-Length:<n>"
  bool no_reason = false;          // "HTTP/1.1 200" without reason text
  bool lower_case_length = false;  // "content-length: <n>"
  bool short_length = false;       // announces half the body; all of it is sent
};

// The leading decimal number of a query value (`fallback` when there is
// none); values beyond the int range are held at its ends.
int QueryInt(const std::string& value, int fallback = 0);

std::string BuildReply(int status, const std::string& body, const ReplyStyle& style = {});
const char* ReasonText(int status);

}  // namespace emu::detail
