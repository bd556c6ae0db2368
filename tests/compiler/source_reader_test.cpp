// The reader's state across the two sources of one reading.
#include "compiler/source_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "support/reader_fixture.h"

namespace sb {
namespace {

std::string lines(int count, const std::string& line) {
  std::string s;
  for (int i = 0; i < count; ++i) s += line;
  return s;
}

// Each source counts its own lines: an unknown keyword of the line source
// at a later line number than one of the train source hid the train's.
TEST(SourceReader, EachSourceWarnsOfItsOwnUnknownKeywords) {
  const std::string line = std::string(testing::kLineHead) + lines(42, "pendenza, 0, 0\n") +
                           "cartelo_indicatore, 9000, (A)\n[fine]\n";
  const std::string train = "[generale]\n" + lines(32, "velocita, 0, 30\n") +
                            "segnal, 11000, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0\n[fine]\n";
  for (const ReadMode mode : {ReadMode::kRules, ReadMode::kCheck}) {
    const testing::ReaderRun r = testing::read_sources(line, train, 1, mode);
    std::vector<std::pair<Source, int>> unknown;
    for (const ReaderWarning& w : r.report.warnings)
      if (w.warning == Warning::kUnknownKeyword) unknown.push_back({w.place.source, w.place.line});
    const std::vector<std::pair<Source, int>> expected = {{Source::kLine, 46},
                                                          {Source::kTrain, 34}};
    EXPECT_EQ(unknown, expected);
  }
}

}  // namespace
}  // namespace sb
