/*
 * Checks how message templates find and fill their numbered places, and how a Message is said in a
 * language. placeholders reports places in text order. fill_places puts parts in by one-based
 * number. A Language built from a catalogue translates the template and each nested message
 * argument on its own, while plain arguments pass through as written.
 */
#include "translation/message.h"

#include <gtest/gtest.h>

#include "translation/language.h"

namespace sb {
namespace {

// Two digits make a place and four do not; zero, letters and an unclosed brace never do, even
// inside backquotes.
TEST(Message, PlacesAreFoundInTheirOrderAndOnlyWhereABraceOpensOne) {
  const struct {
    const char* text;
    std::vector<int> places;
  } cases[] = {
      {"no place", {}},
      {"{1} then {2}", {1, 2}},
      {"{2} before {1}", {2, 1}},
      {"{12}", {12}},
      {"{} {0} {x} {1", {}},  // not places: empty, zero, a letter,
                              // unclosed
      {"{1234}", {}},         // more digits than any template has
      {"`{row}` at {1}", {1}},
  };
  for (const auto& c : cases) EXPECT_EQ(placeholders(c.text), c.places) << c.text;
}

// A place with no matching part stays as written, and a repeated place is filled each time.
TEST(Message, FillingNeverReadsBeyondItsParts) {
  EXPECT_EQ(fill_places("{2} m, {1}", {"a", "b"}), "b m, a");
  EXPECT_EQ(fill_places("{1} and {3}", {"a"}), "a and {3}");
  EXPECT_EQ(fill_places("{", {}), "{");
  EXPECT_EQ(fill_places("{1}{1}", {"x"}), "xx");
}

TEST(Message, ArgumentsArePlainTextOrMessagesTranslatedInTheirTurn) {
  const Language italian = Language::from_catalogue("it",
                                                    "msgid \"{1}, {2}\"\nmsgstr \"{2}; {1}\"\n"
                                                    "msgid \"1 error\"\nmsgstr \"1 errore\"\n"
                                                    "msgid \"at {1} m\"\nmsgstr \"a {1} m\"\n");
  const Message m = tr("{1}, {2}", tr("1 error"), tr("at {1} m", 27750));
  EXPECT_EQ(english().say(m), "1 error, at 27750 m");
  // The Italian template swaps the order of its places, so the two translated arguments come out
  // reversed.
  EXPECT_EQ(italian.say(m), "a 27750 m; 1 errore");
  // A plain argument is never looked up, even when it reads as a msgid.
  EXPECT_EQ(italian.say(tr("{1}, {2}", "1 error", std::string("x"))), "x; 1 error");
}

}  // namespace
}  // namespace sb
