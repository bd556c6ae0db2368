/*
 * Turns a source into fields, one read at a time: start_field records where the field begins,
 * text_field_end or number_field_end finds its end, check_length enforces the size limit,
 * note_field counts it against the current row, and close_field consumes its separator. The
 * position, line and line start are shared by every read, so fields must be read in the order they
 * stand. begin_row and resume_after_row let a caller follow one row and pass over the rest of it
 * after a refusal.
 */
#include "compiler/field_reader.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "compiler/error_codes.h"
#include "compiler/input_limits.h"
#include "compiler/source_text.h"
#include "sources/ascii.h"

namespace sb {

// An empty word counts as found in any field; the second test is needed because std::search
// returns the start for it, which equals the end when the field is empty too.
bool contains(std::string_view field, std::string_view word) {
  const auto it = std::search(field.begin(), field.end(), word.begin(), word.end(),
                              [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
  return it != field.end() || word.empty();
}

bool contains_exact(std::string_view field, std::string_view word) {
  return field.find(word) != std::string_view::npos;
}

void FieldReader::skip_blanks() {
  pos_ = sb::skip_blanks(s_, pos_);
}

bool FieldReader::at_line_end() const {
  return line_end_length(s_, pos_) > 0;
}

void FieldReader::consume_line_end() {
  pos_ += line_end_length(s_, pos_);
  ++line_;
  line_start_ = pos_;
}

// Only one comma or one line end is taken; any other character is left for the next field, which
// is how numbers separated only by blanks become separate fields.
void FieldReader::close_field() {
  skip_blanks();
  if (pos_ >= s_.size()) return;
  if (s_[pos_] == ',') {
    ++pos_;
  } else if (at_line_end()) {
    consume_line_end();
  }
}

void FieldReader::start_field() {
  // The end test comes before blanks are skipped, so a read that finds only blanks left yields an
  // empty field instead of throwing; the place is recorded before the throw, so last() points at
  // the end of the source.
  const bool ended = at_end();
  skip_blanks();
  last_.line = line_;
  last_.column = column();
  last_.end_column = last_.column;
  last_.offset = pos_;
  last_.text.clear();
  field_start_ = pos_;
  if (ended) throw ReadError(tr("the file ends in the middle of a row"));
}

void FieldReader::end_field(std::size_t end) {
  pos_ = end;
  const std::size_t kept = trimmed_end(s_, field_start_, end);
  last_.end_column = last_.column + static_cast<int>(kept - field_start_);
}

void FieldReader::check_length() const {
  const std::size_t length = pos_ - field_start_;
  if (length > kMaxFieldBytes) {
    throw LimitError(kFieldTooLong,
                     tr("a field of {1} bytes, the longest is {2}", length, kMaxFieldBytes));
  }
}

Field FieldReader::read_text() {
  start_field();
  const FieldEnd f = text_field_end(s_, pos_);
  end_field(f.end);
  check_length();
  if (f.quoted) {
    // Anything between the closing quote and the end of the field is dropped.
    last_.text.assign(s_.substr(field_start_ + 1, f.quote_end - field_start_ - 1));
  } else {
    last_.text.assign(s_.substr(field_start_, trimmed_end(s_, field_start_, f.end) - field_start_));
  }
  note_field();
  close_field();
  return last_;
}

Long FieldReader::read_long() {
  start_field();
  const FieldEnd f = number_field_end(s_, pos_);
  end_field(f.end);
  check_length();
  const std::size_t begin = f.quoted ? field_start_ + 1 : field_start_;
  const std::string_view digits = s_.substr(begin, (f.quoted ? f.quote_end : f.end) - begin);
  // Text, place and separator are settled before parsing, so a ReadError below leaves last() on
  // this field and the reader already past it.
  last_.text.assign(digits);
  note_field();
  close_field();

  std::size_t i = 0;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  if (i == digits.size()) {
    if (digits.empty()) return 0;
    throw ReadError(tr("a sign without a number"));
  }
  std::int64_t value = 0;
  for (; i < digits.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(digits[i])))
      throw ReadError(tr("\"{1}\" is not a number", digits));
    value = value * 10 + (digits[i] - '0');
    // The bound is max()+1 so that the most negative Long survives until it is negated: with a
    // 32-bit Long, "-2147483648" passes both checks, while "2147483648" passes this one and fails
    // the one after negation.
    if (value > std::int64_t{std::numeric_limits<Long>::max()} + 1)
      throw ReadError(tr("{1} does not fit 32 bits", digits));
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<Long>::max())
    throw ReadError(tr("{1} does not fit 32 bits", digits));
  return static_cast<Long>(value);
}

void FieldReader::begin_row(const Field& keyword) {
  row_keyword_ = keyword;
  fields_on_row_line_ = 0;
  beyond_.reset();
}

void FieldReader::note_field() {
  if (last_.line == row_keyword_.line) {
    ++fields_on_row_line_;
  } else if (!beyond_) {
    beyond_ = last_;
  }
}

void FieldReader::resume_after_row() {
  // line_ goes back to the keyword's line because consume_line_end adds one to it; at the end of
  // the source there is no line end to pass, so only line_start_ moves.
  pos_ = end_of_line(s_, row_keyword_.offset);
  line_ = row_keyword_.line;
  if (pos_ < s_.size()) {
    consume_line_end();
  } else {
    line_start_ = pos_;
  }
}

Integer FieldReader::read_integer() {
  const Long v = read_long();
  if (v != low16(v) && on_truncation) on_truncation(last_, 16, v);
  return low16(v);
}

Byte FieldReader::read_byte() {
  const Long v = read_long();
  if (v != low8(v) && on_truncation) on_truncation(last_, 8, v);
  return low8(v);
}

}  // namespace sb
