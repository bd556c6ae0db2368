// A text for people that can be said in any language: an English template,
// marked for the catalogue, with numbered places ({1}, {2}, ...) for its
// arguments, which are themselves messages or plain text that stays as it is
// in every language (numbers, names, pieces of a source).
//
// Marking, which xgettext extracts (po/update.sh):
//   tr("sign at {1} m", position)   a message with its arguments
//   N_("no error")                  a table entry, made into a message later
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Marks a text for the catalogue where a message cannot be made yet (a table
// entry); the text is unchanged.
#define N_(text) text

namespace sb {

struct Message {
  // The English template; for plain text, the text itself.
  std::string text;
  // Plain text is said as it is in every language: no translation, no places.
  bool plain = false;
  // What {1}, {2}, ... stand for.
  std::vector<Message> args;

  bool empty() const { return text.empty() && args.empty(); }
  bool operator==(const Message&) const = default;
};

// Plain text, said as it is in every language.
inline Message plain(std::string text) {
  return Message{std::move(text), true, {}};
}

namespace message_detail {
inline Message arg(Message m) {
  return m;
}
inline Message arg(std::string_view text) {
  return plain(std::string(text));
}
inline Message arg(const char* text) {
  return plain(text);
}
inline Message arg(const std::string& text) {
  return plain(text);
}
template <std::integral N>
Message arg(N n) {
  return plain(std::to_string(n));
}
}  // namespace message_detail

// A message: the English template and what its places stand for. A string
// argument is plain text; a message argument is translated in its turn.
template <class... Args>
Message tr(std::string_view english, Args&&... args) {
  return Message{std::string(english), false, {message_detail::arg(std::forward<Args>(args))...}};
}

// The numbers of the places a template holds, in the order they appear
// ("{2} then {1}" gives 2, 1); a brace that opens no place is text.
std::vector<int> placeholders(std::string_view text);

// `pattern` with each place {n} replaced by parts[n - 1]; a place with no
// part is left as it is written.
std::string fill_places(std::string_view pattern, const std::vector<std::string>& parts);

}  // namespace sb
