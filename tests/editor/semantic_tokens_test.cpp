// Semantic tokens: every kind of token, where each begins and how long it is.
#include "editor/semantic_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

TEST(SemanticTokens, NameHeadersKeywordsNumbersTextsAndComments) {
  using T = TokenType;
  const std::string text =
      "before\n[generale]\nvelocita, 0,  80\n-- note\nstazione, 0, 7, 700, 0, 1, 0, 1,1,0, "
      "4,1,1, 1, 7,35, 0, BORGO LUCE\norologio, 7  33\nnothing, 1\n";
  const std::vector<SemanticToken> tokens = semantic_tokens(text, Source::kTrain);
  const std::vector<SemanticToken> want_start = {
      {0, 0, 6, T::kComment},  // never read: before [generale]
      {1, 0, 10, T::kHeader}, {2, 0, 8, T::kKeyword}, {2, 10, 1, T::kNumber},
      {2, 14, 2, T::kNumber}, {3, 0, 7, T::kComment}, {4, 0, 8, T::kKeyword}};
  ASSERT_GE(tokens.size(), want_start.size() + 4);
  EXPECT_EQ(std::vector<SemanticToken>(tokens.begin(), tokens.begin() + 7), want_start);
  EXPECT_EQ(tokens[tokens.size() - 4], (SemanticToken{4, 56, 10, T::kText}));
  // "7  33": two numbers in one field; nothing for an unknown keyword.
  EXPECT_EQ(tokens[tokens.size() - 3], (SemanticToken{5, 0, 8, T::kKeyword}));
  EXPECT_EQ(tokens[tokens.size() - 2], (SemanticToken{5, 10, 1, T::kNumber}));
  EXPECT_EQ(tokens.back(), (SemanticToken{5, 13, 2, T::kNumber}));
  EXPECT_TRUE(semantic_tokens("", Source::kLine).empty());
}

}  // namespace
}  // namespace sb
