// The one cutter of lines and fields: the reader's rules, which the field
// reader, the source line under a diagnostic and the editor's view share.
#include "compiler/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sb {
namespace {

std::vector<std::string> line_texts(std::string_view text) {
  std::vector<std::string> out;
  for (const TextLine& l : cut_lines(text)) {
    EXPECT_LE(l.start, l.end);
    EXPECT_LE(l.end, l.next);
    out.emplace_back(text.substr(l.start, l.end - l.start));
  }
  return out;
}

TEST(SourceText, LinesEndAtCrLfLoneLfAndLoneCr) {
  using V = std::vector<std::string>;
  const struct {
    std::string text;
    V lines;
  } cases[] = {
      {"", V{}},
      {"a", V{"a"}},
      {"a\r\n", V{"a"}},
      {"a\r\nb", V{"a", "b"}},
      {"a\nb\rc\r\nd", V{"a", "b", "c", "d"}},
      {"\r\n\r\n", V{"", ""}},
      {"a\n\rb", V{"a", "", "b"}},  // LF CR is two line ends
      {"a\r\r\nb", V{"a", "", "b"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_texts(c.text), c.lines) << c.text;
  }
  const std::vector<TextLine> lines = cut_lines("ab\r\ncd");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].next, 4u);
  EXPECT_EQ(lines[1].next, lines[1].end);  // the last line has no line end
  EXPECT_EQ(line_end_length("a\r\n", 1), 2u);
  EXPECT_EQ(line_end_length("a\r", 1), 1u);
  EXPECT_EQ(line_end_length("a\r", 0), 0u);
  EXPECT_EQ(line_end_length("a", 5), 0u);  // past the text
  EXPECT_EQ(end_of_line("ab\ncd", 0), 2u);
  EXPECT_EQ(end_of_line("ab", 9), 2u);
}

// Each line's fields as text: "[begin,trimmed_end)" of each.
std::vector<std::string> field_texts(std::string_view line, bool* unclosed) {
  std::vector<std::string> out;
  for (const TextField& f : cut_fields(line, unclosed)) {
    EXPECT_LE(f.begin, f.trimmed_end);
    EXPECT_LE(f.trimmed_end, f.end);
    out.emplace_back(line.substr(f.begin, f.trimmed_end - f.begin));
  }
  return out;
}

TEST(SourceText, FieldsEndAtCommasAndQuotesHoldThem) {
  using V = std::vector<std::string>;
  const struct {
    std::string line;
    V fields;
    bool unclosed;
  } cases[] = {
      {"", V{""}, false},
      {"pendenza,  100 ,\t-7", V{"pendenza", "100", "-7"}, false},
      {"a,,b,", V{"a", "", "b", ""}, false},
      {"orologio, 7   33   0", V{"orologio", "7   33   0"}, false},  // a text field
      {"stazione, \"BORGO, ALTO\" x , next", V{"stazione", "\"BORGO, ALTO\" x", "next"}, false},
      {"a, \"open, still open", V{"a", "\"open, still open"}, true},
      {"(P.L.   )(AUTO)  ", V{"(P.L.   )(AUTO)"}, false},
  };
  for (const auto& c : cases) {
    bool unclosed = !c.unclosed;
    EXPECT_EQ(field_texts(c.line, &unclosed), c.fields) << c.line;
    EXPECT_EQ(unclosed, c.unclosed) << c.line;
  }
  const std::vector<TextField> f = cut_fields("a , b");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].end, 2u);  // at the comma, its blank inside
  EXPECT_EQ(f[0].trimmed_end, 1u);
  EXPECT_EQ(f[1].begin, 4u);
}

TEST(SourceText, NumbersAlsoEndAtBlanksAndQuotesEndAtTheirLine) {
  const std::string_view text = "7   33,\"12\"x,\"4\r\n5";
  EXPECT_EQ(number_field_end(text, 0).end, 1u);
  EXPECT_EQ(number_field_end(text, 4).end, 6u);
  const FieldEnd quoted = number_field_end(text, 7);
  EXPECT_TRUE(quoted.quoted);
  EXPECT_TRUE(quoted.closed);
  EXPECT_EQ(quoted.quote_end, 10u);
  EXPECT_EQ(quoted.end, 11u);  // right after the closing quote
  // As text, what follows the closing quote belongs to the field.
  EXPECT_EQ(text_field_end(text, 7).end, 12u);
  const FieldEnd open = text_field_end(text, 13);
  EXPECT_FALSE(open.closed);
  EXPECT_EQ(open.quote_end, 15u);  // the line's end
  EXPECT_EQ(open.end, 15u);
  // Offsets past the text are the text's end.
  EXPECT_EQ(text_field_end(text, 99).end, text.size());
  EXPECT_EQ(number_field_end(text, 99).end, text.size());
  EXPECT_EQ(skip_blanks("  ", 0), 2u);
  EXPECT_EQ(trimmed_end("a  ", 0, 9), 1u);
}

TEST(SourceText, HowASourceWasSavedIsToldByItsFirstBytes) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    TextForm form;
  } cases[] = {
      {"", TextForm::kPlain},
      {"[generale]\r\nCITT\xC0", TextForm::kPlain},
      {"\xEF\xBB\xBF[generale]", TextForm::kUtf8WithMark},
      {"\xFF\xFE[\0g\0"s, TextForm::kUtf16Le},
      {"\xFE\xFF\0[\0g"s, TextForm::kUtf16Be},
      {"[\0g\0e\0n\0"s, TextForm::kUtf16Le},
      {"\0[\0g\0e\0n"s, TextForm::kUtf16Be},
      {"[generale]\0\0\x01"s, TextForm::kBinary},
      {"\0"s, TextForm::kBinary},
  };
  for (const auto& c : cases) EXPECT_EQ(text_form(c.text), c.form) << c.text;
}

}  // namespace
}  // namespace sb
