/*
 * Turns the author's notes file into the notes document's bytes. UTF-16 text and binary text are
 * refused for the whole file. A UTF-8 text loses its mark, is scanned for the first character
 * Windows-1252 lacks, and is then converted. Any other text is kept as its bytes. The result is
 * cut into lines and each line is rewritten followed by CR LF.
 */
#include "documents/route_notes_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "compiler/source_text.h"
#include "support/text_encoding.h"
#include "translation/language.h"

namespace sb {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The length of the UTF-8 sequence that begins with `lead` (1 for a byte
// that begins none; the text is known to be well formed).
std::size_t sequence_length(unsigned char lead) {
  // The thresholds are the lead-byte ranges of 4-, 3- and 2-byte sequences. Continuation bytes
  // fall through to 1, so the scan still moves forward.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// "U+2192 (→)"
std::string character_name(std::string_view utf8) {
  char32_t c = 0;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  // The lead byte keeps only its payload bits: for a 3-byte sequence the mask is 0x7F >> 3 = 0x0F,
  // its low four bits. Each continuation byte then adds six bits.
  c = utf8.size() == 1 ? lead : lead & (0x7F >> utf8.size());
  for (std::size_t k = 1; k < utf8.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(utf8[k]) & 0x3F);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return std::string(code) + " (" + std::string(utf8) + ")";
}

NotesProblem problem_at(int line, int column, Message text) {
  return NotesProblem{line, column, english().say(text), std::move(text)};
}

// The first character of a UTF-8 text that Windows-1252 lacks.
std::optional<NotesProblem> unmapped_character(std::string_view text) {
  int line = 1, column = 1;
  for (std::size_t i = 0; i < text.size();) {
    // A line end restarts the column at 1 and is not itself checked for mapping.
    const std::size_t length = line_end_length(text, i);
    if (length > 0) {
      i += length;
      ++line;
      column = 1;
      continue;
    }
    // The clamp keeps a sequence cut short by the end of the text inside it.
    const std::size_t n =
        std::min(sequence_length(static_cast<unsigned char>(text[i])), text.size() - i);
    std::vector<std::size_t> unmapped;
    // Single bytes are ASCII in well-formed UTF-8, so only multi-byte sequences are looked up.
    if (n > 1) cp1252_from_utf8(text.substr(i, n), &unmapped);
    if (!unmapped.empty())
      return problem_at(line, column,
                        tr("the character {1} is not in Windows-1252, the code page of the crew "
                           "documents: write it otherwise",
                           character_name(text.substr(i, n))));
    i += n;
    ++column;
  }
  return std::nullopt;
}

}  // namespace

std::variant<std::string, NotesProblem> route_notes_text(std::string_view text) {
  const TextForm form = text_form(text);
  if (form == TextForm::kUtf16Le || form == TextForm::kUtf16Be || form == TextForm::kBinary)
    return problem_at(
        0, 0,
        form == TextForm::kBinary
            ? tr("it holds NUL bytes, and is no text: save it as UTF-8 or Windows-1252")
            : tr("it is saved as UTF-16: save it as UTF-8 or Windows-1252"));
  if (form == TextForm::kUtf8WithMark) text.remove_prefix(kUtf8Mark.size());
  std::string cp1252(text);
  // A text that is not valid UTF-8 is kept as it is, taken as Windows-1252.
  if (is_utf8(text)) {
    if (auto problem = unmapped_character(text)) return *problem;
    cp1252 = cp1252_from_utf8(text);
  }
  std::string bytes;
  // Each line, the last included, gets CR LF, whatever line end it had before.
  for (const TextLine& line : cut_lines(cp1252)) {
    bytes.append(cp1252, line.start, line.end - line.start);
    bytes += "\r\n";
  }
  return bytes;
}

}  // namespace sb
