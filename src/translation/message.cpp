#include "translation/message.h"

namespace sb {

namespace {

// The place {n} that starts at `at`, with its length; 0 when none starts there.
int place_at(std::string_view text, std::size_t at, std::size_t* length) {
  if (text[at] != '{') return 0;
  int n = 0;
  std::size_t i = at + 1;
  // Up to three digits: no template has a thousand places.
  while (i < text.size() && i - at <= 3 && text[i] >= '0' && text[i] <= '9')
    n = n * 10 + (text[i++] - '0');
  if (i == at + 1 || i >= text.size() || text[i] != '}' || n == 0) return 0;
  *length = i + 1 - at;
  return n;
}

}  // namespace

std::vector<int> placeholders(std::string_view text) {
  std::vector<int> found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::size_t length = 0;
    if (const int n = place_at(text, i, &length)) {
      found.push_back(n);
      i += length - 1;
    }
  }
  return found;
}

std::string fill_places(std::string_view pattern, const std::vector<std::string>& parts) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    std::size_t length = 0;
    const int n = place_at(pattern, i, &length);
    if (n > 0 && static_cast<std::size_t>(n) <= parts.size()) {
      out += parts[static_cast<std::size_t>(n - 1)];
      i += length - 1;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

}  // namespace sb
