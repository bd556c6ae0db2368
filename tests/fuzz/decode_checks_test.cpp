// Every input of the decoders' fuzz corpus, the seeds and every input that
// once broke a property or crashed, run through the fuzzer's own check. In
// the sanitizer build this catches a read out of bounds as the fuzzer did.
#include "fuzz/decode_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sb {
namespace {

TEST(DecodeChecks, EveryInputOfTheCorpusKeepsItsProperties) {
  const std::filesystem::path corpus =
      std::filesystem::path(SCENARIO_BUILDER_FUZZ_DIR) / "decode_corpus";
  std::size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(fuzz::check_decoding(bytes), "") << entry.path().filename();
    ++inputs;
  }
  EXPECT_GT(inputs, 0u) << corpus;
}

}  // namespace
}  // namespace sb
