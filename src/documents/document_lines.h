// The bytes of a crew document made for a scenario: each line followed by
// CR LF, as the one-shot run writes its documents (sources/righe.h), but
// with no bound on the number of lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sb {

inline std::string document_bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

// `text` padded with blanks to `width`; a longer text loses blanks at its
// end down to `width`, and nothing else: a number or a name is never cut.
inline std::string fit(std::string text, std::size_t width) {
  if (text.size() < width) return text + std::string(width - text.size(), ' ');
  while (text.size() > width && text.back() == ' ') text.pop_back();
  return text;
}

// `text` right-aligned in `width` characters (as it is when longer).
inline std::string right(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace sb
