// The code table against the rules that use it and against the authors'
// documentation.
#include "compiler/error_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/docs.h"

namespace sb {
namespace {

using testing::read_doc;

TEST(CodeTable, EveryCodeIsDocumentedWithItsMessage) {
  const std::string doc = read_doc("error-codes.md");
  for (const ErrorCodeInfo& info : error_code_table()) {
    if (info.code == kNoError) continue;
    // The message opens the row's second column; the column may go on to say
    // what the diagnostic adds to it.
    const std::string row = "| " + std::to_string(info.code) + " | " + error_message(info.code);
    const std::size_t at = doc.find(row);
    ASSERT_NE(at, std::string::npos) << "docs/error-codes.md has no row " << row;
    const char next = doc.at(at + row.size());
    EXPECT_TRUE(next == ' ' || next == ',') << row;
  }
}

TEST(CodeTable, MessagesQuoteTheNamedLimits) {
  EXPECT_EQ(error_message(kLineTooLong), "line length above 1000000 m");
  EXPECT_EQ(error_message(kTooManySigns), "too many signs: at most 81 sign texts fit");
  EXPECT_EQ(error_message(kTooManyMountainSpans), "too many mountain spans: at most 80 fit");
  EXPECT_EQ(error_message(kSourceTooLarge), "source file larger than 16777216 bytes");
  EXPECT_EQ(error_message(kFieldTooLong), "field longer than 65535 bytes");
  EXPECT_EQ(error_message(9999), "unknown error code");
  for (const ErrorCodeInfo& info : error_code_table()) {
    EXPECT_EQ(error_message(info.code).find("{}"), std::string::npos) << info.code;
  }
}

TEST(CodeTable, FactsOfEachCodeAgree) {
  std::set<Long> seen;
  for (const ErrorCodeInfo& info : error_code_table()) {
    EXPECT_TRUE(seen.insert(info.code).second) << "code " << info.code << " twice";
    // A cell named from a position needs the position.
    if (info.cell) {
      EXPECT_TRUE(info.has_position) << info.code;
    }
    EXPECT_EQ(code_has_position(info.code), info.has_position);
  }
  // Only the two guards of the compile step are fatal.
  for (const ErrorCodeInfo& info : error_code_table()) {
    EXPECT_EQ(info.fatal, info.code == kReservedSlotSet || info.code == kCheckCodeSlotSet)
        << info.code;
  }
  EXPECT_EQ(error_code(kProgressiveNotMultiple)->target, CodeTarget::kNothing);
  EXPECT_EQ(error_code(kNoRoomInSlowdown)->target, CodeTarget::kCell);
  EXPECT_EQ(error_code(kSignCellTaken)->target, CodeTarget::kRow);
}

}  // namespace
}  // namespace sb
