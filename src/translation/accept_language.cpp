#include "translation/accept_language.h"

#include "translation/language.h"

namespace sb {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A weight as HTTP writes it, in thousandths: "0", "0.5", "1.000"; none
// for anything else.
std::optional<int> weight(std::string_view q) {
  if (q.empty() || (q[0] != '0' && q[0] != '1')) return std::nullopt;
  int value = q[0] == '1' ? 1000 : 0;
  if (q.size() == 1) return value;
  if (q[1] != '.' || q.size() > 5) return std::nullopt;
  int scale = 100;
  for (const char c : q.substr(2)) {
    if (!is_digit(c) || (value == 1000 && c != '0')) return std::nullopt;
    value += (c - '0') * scale;
    scale /= 10;
  }
  return value;
}

// The first subtag of a language range in lower case ("it" of "IT-it"),
// "*" for any language; none for a range that is not well formed.
std::optional<std::string> primary_subtag(std::string_view range) {
  if (range == "*") return std::string("*");
  std::string primary;
  std::size_t i = 0;
  for (; i < range.size() && is_alpha(range[i]); ++i) primary += static_cast<char>(range[i] | 0x20);
  if (primary.empty() || primary.size() > 8) return std::nullopt;
  // The subtags after it: letters and digits, 1 to 8 of them each.
  while (i < range.size()) {
    if (range[i] != '-') return std::nullopt;
    const std::size_t start = ++i;
    while (i < range.size() && (is_alpha(range[i]) || is_digit(range[i]))) ++i;
    if (i == start || i - start > 8) return std::nullopt;
  }
  return primary;
}

// The weight of a range's parameters (";q=0.8"): 1000 when none is given,
// none when one is malformed. Parameters other than q are passed over.
std::optional<int> weight_of(std::string_view parameters) {
  int q = 1000;
  while (!parameters.empty()) {
    const std::size_t semicolon = parameters.find(';');
    const std::string_view p = trimmed(parameters.substr(0, semicolon));
    parameters =
        semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
    if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
      const std::optional<int> w = weight(p.substr(2));
      if (!w) return std::nullopt;
      q = *w;
    }
  }
  return q;
}

}  // namespace

std::optional<std::string> accepted_language(std::string_view header) {
  if (header.size() > kMaxAcceptLanguageBytes) return std::nullopt;
  std::optional<std::string> best;
  int best_weight = 0;
  std::size_t ranges = 0;
  while (!header.empty() && ranges < kMaxAcceptLanguageRanges) {
    const std::size_t comma = header.find(',');
    const std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    const std::size_t semicolon = item.find(';');
    const std::string_view range = trimmed(item.substr(0, semicolon));
    if (range.empty()) continue;  // an empty element of the list, as HTTP allows
    ++ranges;
    const std::optional<std::string> code = primary_subtag(range);
    const std::optional<int> q = weight_of(
        semicolon == std::string_view::npos ? std::string_view() : item.substr(semicolon + 1));
    if (!code || !q || *q <= best_weight) continue;
    if (*code != "*" && !Language::speaks_to_people(*code)) continue;
    best = *code;
    best_weight = *q;
  }
  if (best && *best == "*") return std::nullopt;
  return best;
}

}  // namespace sb
