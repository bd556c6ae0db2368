// The language a browser asks for: the choice from an HTTP request's
// Accept-Language header ("it-IT,it;q=0.9,en;q=0.8"), among the languages
// the program speaks to people (English and its catalogues; never the
// pseudo-language of the tests).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

// A header longer than this is not read at all (a browser sends a few dozen
// bytes), and of a header within it no more than this many ranges are read.
inline constexpr std::size_t kMaxAcceptLanguageBytes = 1024;
inline constexpr std::size_t kMaxAcceptLanguageRanges = 32;

// The code of the language the header prefers ("it"): of the ranges that
// name a language the program speaks by their first subtag, in any letter
// case, the one of the highest weight (q), the first written of equals. None
// when no range names one, when "*" outweighs them all (any language: the
// caller's own stands), and for a header that is too long. A range whose
// weight is malformed, or a weight of 0 (refused), counts for nothing.
std::optional<std::string> accepted_language(std::string_view header);

}  // namespace sb
