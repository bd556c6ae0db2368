/*
 * Tests FieldReader, which walks a source text one field at a time: read_text stops at a comma or
 * line end, read_long also stops at a blank, and read_integer and read_byte keep only the low
 * bits. Each Field it returns carries its line and its start and end columns, and last() gives the
 * place of the latest numeric field, even after a read that threw. Unreadable numbers, values
 * outside 32 bits and reads past the end throw ReadError. The last test covers the keyword
 * matchers contains and contains_exact.
 */
#include "compiler/field_reader.h"

#include <gtest/gtest.h>

#include <utility>

#include "compiler/error_codes.h"

namespace sb {
namespace {

TEST(FieldReader, FieldsEndAtCommasAndLineEnds) {
  FieldReader in("cartello_indicatore,  27750,   (P.L.      )(AUTOMATICO)\r\n[fine]\r\n");
  EXPECT_EQ(in.read_text().text, "cartello_indicatore");
  EXPECT_EQ(in.read_long(), 27750);
  const Field sign_text = in.read_text();
  EXPECT_EQ(sign_text.text, "(P.L.      )(AUTOMATICO)");
  EXPECT_EQ(sign_text.line, 1);
  // Columns are 1-based and leading blanks are skipped: "cartello_indicatore," takes 1 to 20, "
  // 27750," takes 21 to 28, and three blanks put the opening parenthesis at 32.
  EXPECT_EQ(sign_text.column, 32);
  EXPECT_FALSE(in.at_end());
  const Field end_row = in.read_text();
  EXPECT_EQ(end_row.text, "[fine]");
  EXPECT_EQ(end_row.line, 2);
  EXPECT_EQ(end_row.column, 1);
  EXPECT_TRUE(in.at_end()) << "the line end after the last field is consumed";
}

TEST(FieldReader, NumbersAlsoEndAtBlanks) {
  FieldReader in("orologio,    7               33            0 \r\n[aderenze]\r\n");
  EXPECT_EQ(in.read_text().text, "orologio");
  EXPECT_EQ(in.read_long(), 7);
  EXPECT_EQ(in.read_long(), 33);
  EXPECT_EQ(in.read_long(), 0);
  EXPECT_EQ(in.read_text().text, "[aderenze]");
  EXPECT_TRUE(in.at_end());
}

TEST(FieldReader, EmptyNumericFieldsAreZero) {
  // A field that holds only blanks between two commas reads as 0, so the last three numbers are 0,
  // 0 and the written 0.
  FieldReader in("indicatori_vmax,  900,  90,  ,  ,  0\n");
  in.read_text();
  EXPECT_EQ(in.read_long(), 900);
  EXPECT_EQ(in.read_long(), 90);
  EXPECT_EQ(in.read_long(), 0);
  EXPECT_EQ(in.read_long(), 0);
  EXPECT_EQ(in.read_long(), 0);
  EXPECT_TRUE(in.at_end());
}

TEST(FieldReader, QuotedTextMayHoldCommas) {
  // The quotes are dropped, the blank after the closing quote is skipped before the comma, and
  // "last" has no line end after it but still reads as a field.
  FieldReader in("stazione, \"BORGO, ALTO\" , next\nlast");
  in.read_text();
  EXPECT_EQ(in.read_text().text, "BORGO, ALTO");
  EXPECT_EQ(in.read_text().text, "next");
  EXPECT_EQ(in.read_text().text, "last");
  EXPECT_TRUE(in.at_end());
}

TEST(FieldReader, UnquotedTextEndsAtAComma) {
  FieldReader in("BORGO, ALTO\n");
  EXPECT_EQ(in.read_text().text, "BORGO");
  EXPECT_EQ(in.read_text().text, "ALTO");
}

TEST(FieldReader, NegativeAndSignedNumbers) {
  FieldReader in("-7,+12, -2147483648, 2147483647\n");
  EXPECT_EQ(in.read_long(), -7);
  EXPECT_EQ(in.read_long(), 12);
  // The expected value is written as a sum because 2147483648 does not fit an int, so the literal
  // -2147483648 is not an int.
  EXPECT_EQ(in.read_long(), -2147483647 - 1);
  EXPECT_EQ(in.read_long(), 2147483647);
}

TEST(FieldReader, NarrowFieldsKeepTheLowBits) {
  FieldReader in("40000, 300\n");
  // 40000 is 0x9C40, which read as a signed 16-bit value is 40000 - 65536 = -25536, and 300 - 256
  // = 44.
  EXPECT_EQ(in.read_integer(), -25536);
  EXPECT_EQ(in.read_byte(), 44);
}

TEST(FieldReader, UnreadableInputThrows) {
  // A non-digit, trailing letters, one past each end of the 32-bit range, a lone sign and a number
  // far too long.
  const char* cases[] = {"abc\n",         "12abc\n", "2147483648\n",
                         "-2147483649\n", "-\n",     "99999999999999999999999\n"};
  for (const char* text : cases) {
    FieldReader in(text);
    EXPECT_THROW(in.read_long(), ReadError) << text;
  }
  FieldReader empty("");
  EXPECT_THROW(empty.read_text(), ReadError);
  FieldReader finished("1\r\n");
  finished.read_long();
  EXPECT_THROW(finished.read_long(), ReadError) << "reading past the end of the file";
}

TEST(FieldReader, LoneLineFeedsAndCarriageReturnsEndLines) {
  // "\r\n" ends one line, while a lone "\n" and a lone "\r" each end a line too, giving four
  // lines.
  FieldReader in("a\nb\rc\r\nd");
  EXPECT_EQ(in.read_text().line, 1);
  EXPECT_EQ(in.read_text().line, 2);
  EXPECT_EQ(in.read_text().line, 3);
  const Field d = in.read_text();
  EXPECT_EQ(d.text, "d");
  EXPECT_EQ(d.line, 4);
  EXPECT_TRUE(in.at_end());
}

// Each field knows where it ends, so that a diagnostic marks the whole field
// the reader refused: blanks after it are not counted, a number ends at a
// blank, a quoted field takes its closing quote and what follows it.
TEST(FieldReader, FieldsKnowTheirEndColumn) {
  FieldReader in("pendenza ,  7   33 , \"A, B\" x ,,\"12\"\r\n  end");
  const auto columns = [](const Field& f) { return std::pair(f.column, f.end_column); };
  // The end column is one past the last character: "pendenza" takes 1 to 8, so (1, 9), and the
  // blank before the comma is left out.
  EXPECT_EQ(columns(in.read_text()), std::pair(1, 9));
  in.read_long();
  EXPECT_EQ(columns(in.last()), std::pair(13, 14));
  in.read_long();
  EXPECT_EQ(columns(in.last()), std::pair(17, 19));
  // The quoted field begins at its opening quote in column 22 and takes the closing quote, the
  // blank and the x, ending at 30.
  EXPECT_EQ(columns(in.read_text()), std::pair(22, 30));
  in.read_long();  // empty: it ends where it begins
  EXPECT_EQ(columns(in.last()), std::pair(32, 32));
  in.read_long();
  EXPECT_EQ(columns(in.last()), std::pair(33, 37));
  const Field end = in.read_text();
  EXPECT_EQ(end.line, 2);
  EXPECT_EQ(columns(end), std::pair(3, 6));
  // Reading past the end: the place where the text ends, empty.
  EXPECT_THROW(in.read_long(), ReadError);
  EXPECT_EQ(columns(in.last()), std::pair(6, 6));
}

TEST(KeywordTests, CaseRules) {
  // contains ignores case, while contains_exact matches case, so "Uno" and "Progressiva" do not
  // match their lowercase keys.
  EXPECT_TRUE(contains("Pendenza", "pendenza"));
  EXPECT_TRUE(contains("[GENERALE]", "[generale]"));
  EXPECT_TRUE(contains("VELOCITA", "velocit"));
  EXPECT_FALSE(contains_exact("progressiva chilometrica Uno", "uno"));
  EXPECT_FALSE(contains_exact("Progressiva chilometrica uno", "progressiva"));
  EXPECT_TRUE(contains_exact("progressiva chilometrica uno", "uno"));
}

}  // namespace
}  // namespace sb
