// The transport of the language server: frames read, refused or passed over
// so that the stream stays in step.
#include "lsp/protocol.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sb {
namespace {

std::string framed(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(LspProtocol, FramesAreReadOrRefusedAndTheStreamStaysInStep) {
  using K = IncomingMessage::Kind;
  struct Case {
    const char* name;
    std::string stream;
    std::vector<K> kinds;  // what successive reads give, the last kEnd
  };
  const std::string ok = framed("{}");
  const std::vector<Case> cases = {
      {"one message", ok, {K::kMessage, K::kEnd}},
      {"other headers, any case, LF only",
       "content-type: x\ncontent-length:  2 \n\n{}",
       {K::kMessage, K::kEnd}},
      {"no length", "Content-Type: x\r\n\r\n" + ok, {K::kBadFrame, K::kMessage, K::kEnd}},
      {"a length that is no number",
       "Content-Length: 2x\r\n\r\n" + ok,
       {K::kBadFrame, K::kMessage, K::kEnd}},
      {"a negative length",
       "Content-Length: -2\r\n\r\n" + ok,
       {K::kBadFrame, K::kMessage, K::kEnd}},
      // A frame whose end cannot be told: what follows is read as headers.
      {"two lengths",
       "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}" + ok,
       {K::kBadFrame, K::kBadFrame, K::kEnd}},
      {"over the limit", framed(std::string(100, ' ')) + ok, {K::kTooLarge, K::kMessage, K::kEnd}},
      {"a body cut short", "Content-Length: 10\r\n\r\n{}", {K::kEnd}},
      {"a header cut short", "Content-Len", {K::kEnd}},
      {"a length beyond any memory",
       "Content-Length: 99999999999999999999999\r\n\r\n" + ok,
       {K::kBadFrame, K::kMessage, K::kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.stream);
    std::vector<K> kinds;
    for (std::size_t i = 0; i < c.kinds.size() + 2; ++i) {
      kinds.push_back(read_message(in, 64).kind);
      if (kinds.back() == K::kEnd) break;
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

}  // namespace
}  // namespace sb
