/*
 * Converts between Windows-1252 bytes and UTF-8 text. Both directions share the 32-entry table for
 * 0x80-0x9F: cp1252_code_point reads it forward and cp1252_byte searches it backward.
 * cp1252_from_utf8 writes one output byte per UTF-16 unit so that columns line up, and is_utf8
 * checks a text's form.
 */
#include "support/text_encoding.h"

#include <array>
#include <optional>

namespace sb {

namespace {

// The 1252 table for 0x80-0x9F; the unassigned bytes keep their own value.
constexpr std::array<char16_t, 32> kFrom80To9F = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

void append_utf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char32_t cp1252_code_point(unsigned char b) {
  // at() checks the index, and the range test in this line keeps it between 0 and 31.
  if (b >= 0x80 && b <= 0x9F) return kFrom80To9F.at(b - 0x80u);
  return b;
}

std::string utf8_from_cp1252(std::string_view text) {
  std::string s;
  // Each input byte gives at least one UTF-8 byte, so the input size is a lower bound for the
  // result.
  s.reserve(text.size());
  for (const char ch : text) append_utf8(s, cp1252_code_point(static_cast<unsigned char>(ch)));
  return s;
}

namespace {

// The Windows-1252 byte of a code point; empty when the code page lacks it.
std::optional<unsigned char> cp1252_byte(char32_t c) {
  // These code points are their own byte; any other code point is found, if at all, by a linear
  // search of the 32 table entries.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (std::size_t i = 0; i < kFrom80To9F.size(); ++i) {
    if (kFrom80To9F[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

}  // namespace

std::string cp1252_from_utf8(std::string_view text, std::vector<std::size_t>* unmapped) {
  std::string s;
  s.reserve(text.size());
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // Records the offset where the run of '?' starts, before the run is appended.
  const auto mark = [&](int units) {
    if (unmapped != nullptr) unmapped->push_back(s.size());
    s.append(static_cast<std::size_t>(units), '?');
  };
  while (i < text.size()) {
    const unsigned char b = byte(i);
    if (b < 0x80) {  // a run of ASCII, copied at once
      std::size_t j = i + 1;
      while (j < text.size() && byte(j) < 0x80) ++j;
      s.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    // Bytes 0x80-0xBF give 0 and so count as stray; a lead of C0-DF takes 2 bytes, E0-EF 3, and
    // F0-F7 4.
    const int length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    // Keeps the lead byte's payload bits, and each continuation byte then shifts in six more.
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which becomes the byte 0xE9.
    char32_t c = length == 2 ? (b & 0x1Fu) : length == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char cont = byte(i + static_cast<std::size_t>(k));
      valid = (cont & 0xC0u) == 0x80u;
      c = (c << 6) | (cont & 0x3Fu);
    }
    if (!valid) {  // a stray byte: one unit of its own
      mark(1);
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(length);
    const std::optional<unsigned char> out = cp1252_byte(c);
    if (out) {
      s.push_back(static_cast<char>(*out));
    } else {
      // A code point above U+FFFF is two UTF-16 units, so it takes two '?' to keep the columns
      // aligned.
      mark(c > 0xFFFF ? 2 : 1);
    }
  }
  return s;
}

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Leads C0, C1 and F5 and above give 0 and fail, and so do lone continuation bytes.
    const std::size_t length = b < 0x80                ? 1
                               : b >= 0xF0 && b < 0xF5 ? 4
                               : b >= 0xE0 && b < 0xF0 ? 3
                               : b >= 0xC2 && b < 0xE0 ? 2
                                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0u) != 0x80u) return false;
    i += length;
  }
  return true;
}

}  // namespace sb
