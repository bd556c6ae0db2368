/*
 * Keeps the page's words in one constant table of key and English template pairs, and serves it
 * three ways: the whole table as a span, one word's English by key, and the whole table translated
 * into a language as a JSON object for the page's script. The table is the only state, and nothing
 * here changes it. If a key were listed twice, page_word_english would answer with the first
 * entry, while the JSON object would keep the later translation, since assigning a key again
 * overwrites it.
 */
#include "views/page_words.h"

#include <array>
#include <nlohmann/json.hpp>

#include "translation/message.h"
#include "views/view.h"

namespace sb {

namespace {

// The element type and the size of the array are deduced from the initialisers, so a word is added
// by adding a line. The order of the lines is the order page_words() hands back and the order of
// the keys in page_words_json. Places such as {1} stay in the English text and go through
// translation untouched, so a translation must keep the same numbered places for the script to
// fill.
constexpr std::array kWords = {
    // The heading and the line of facts under it.
    PageWord{"title", N_("Scenario {1} \u2014 train {2}")},
    PageWord{"no_identifier", N_("(no identifier)")},
    PageWord{"no_number", N_("(no number)")},
    PageWord{"line_length", N_("line of {1} km")},
    PageWord{"station_count", N_("{1} stations")},
    PageWord{"element_count", N_("{1} elements on {2} cells of {3} m")},
    PageWord{"timetable_within_limits", N_("timetable within the speed limits")},
    PageWord{"one_stretch_too_fast", N_("{1} stretch faster than the speed limits allow")},
    PageWord{"stretches_too_fast", N_("{1} stretches faster than the speed limits allow")},
    // The search and the buttons.
    PageWord{"search_placeholder", N_("Find a station")},
    PageWord{"search_label", N_("Station name")},
    PageWord{"search_go", N_("Go")},
    PageWord{"search_empty", N_("Type a station\u2019s name")},
    PageWord{"search_none", N_("No station named \u201c{1}\u201d")},
    PageWord{"controls_label", N_("Stretch shown")},
    PageWord{"pan_back", N_("Back along the line (left arrow)")},
    PageWord{"zoom_out", N_("Zoom out (-)")},
    PageWord{"zoom_in", N_("Zoom in (+)")},
    PageWord{"pan_ahead", N_("Ahead along the line (right arrow)")},
    PageWord{"whole_line_title", N_("The whole line (0)")},
    PageWord{"whole_line_button", N_("Whole line")},
    // The plan.
    PageWord{"plan_heading", N_("Plan of the line")},
    PageWord{"plan_aside",
             N_("the stretch shown, with the whole line in the corner; equal scales, +y up")},
    PageWord{"plan_no_points", N_("The track plan holds no points.")},
    PageWord{"plan_overview", N_("whole line")},
    // The profile.
    PageWord{"profile_heading", N_("Profile")},
    PageWord{"profile_aside",
             N_("gradient and speed limit along the line, and every element of the route")},
    PageWord{"gradient_axis", N_("gradient \u2030")},
    PageWord{"gradient_legend", N_("gradient (\u2030, left scale)")},
    PageWord{"speed_legend", N_("speed limit (km/h, right scale)")},
    PageWord{"mountain_legend", N_("mountain span")},
    PageWord{"beyond_line_end", N_("beyond the end of the line")},
    PageWord{"other_lane", N_("Other marks")},
    // The timetable graph.
    PageWord{"timetable_heading", N_("Timetable graph")},
    PageWord{"timetable_aside", N_("time of day against the kilometres")},
    // TRANSLATORS: {1} is the command, shown as code.
    PageWord{"timetable_explain",
             N_("The solid line is the scheduled run from station to station. The dashed line "
                "beside it is the fastest run the speed limits allow, started at each scheduled "
                "departure: every 50 m cell run at its own limit, with no acceleration or "
                "braking. It is a lower bound: no real train is faster. Where the timetable "
                "gives less time than that bound, the stretch is marked in red; {1} warns of the "
                "same stretches.")},
    PageWord{"scheduled_legend", N_("scheduled run")},
    PageWord{"fastest_legend", N_("fastest run at the speed limits (a lower bound)")},
    PageWord{"too_fast_legend", N_("timetable faster than the limits allow")},
    PageWord{"time_axis", N_("time of day")},
    PageWord{"too_fast_mark", N_("too fast")},
    PageWord{"no_timetable",
             N_("The timetable gives no station a time, so there is no graph to draw.")},
    // TRANSLATORS: {1} is an address's fragment, shown as code.
    PageWord{"help",
             N_("Wheel or buttons to zoom, drag to move along the line, arrow keys and + / "
                "\u2212 too; hover any element for its values. The address keeps the stretch "
                "shown ({1}).")},
    // The tooltips.
    PageWord{"speed_row", N_("speed")},
    PageWord{"gradient_row", N_("gradient")},
    PageWord{"time_row", N_("time")},
    // TRANSLATORS: {1} is a kilometre ("12+350"), {2} a cell's number, {3} the
    // kind's name in the sources.
    PageWord{"element_place", N_("km {1} \u00b7 cell {2} ({3})")},
    PageWord{"station_tip", N_("station")},
    PageWord{"on_line", N_("on the line")},
    PageWord{"stretch_too_fast", N_("The timetable is faster than the speed limits allow")},
    // TRANSLATORS: {1} and {2} are durations ("5 min 0 s").
    PageWord{"stretch_bound",
             N_("The timetable gives {1}; the speed limits need at least {2} (a lower bound: "
                "every cell at its limit, no acceleration or braking).")},
    // TRANSLATORS: {1} is a duration ("5 min 0 s").
    PageWord{"stretch_no_bound",
             N_("The timetable gives {1}; the speed limits give no bound (a cell on the way has "
                "no limit).")},
    // The live preview.
    PageWord{"live_connecting", N_("Connecting\u2026")},
    PageWord{"live_lost", N_("Lost the server: reconnecting\u2026")},
    PageWord{"live_heading", N_("Errors and warnings")},
    PageWord{"live_none", N_("none")},
    // TRANSLATORS: {1} is why the sources do not compile now.
    PageWord{"live_problem", N_("The page shows the last scenario that compiled: {1}")},
    PageWord{"live_error", N_("error")},
    PageWord{"live_warning", N_("warning")},
};

}  // namespace

// The span views the static array itself, so it stays valid for the whole run and copies nothing.
std::span<const PageWord> page_words() {
  return kWords;
}

std::string_view page_word_english(std::string_view key) {
  // A linear scan from the front, comparing keys by content; the first entry with the key wins.
  for (const PageWord& w : kWords)
    if (w.key == key) return w.english;
  // A default string_view means an unknown key, and it is empty. No entry in the table has empty
  // English, so callers can tell an unknown key from a word.
  return {};
}

std::string page_words_json(const Language& language) {
  // ordered_json keeps keys in insertion order, so the object follows the table's order rather
  // than being sorted by key.
  nlohmann::ordered_json words = nlohmann::ordered_json::object();
  // Each English template goes through the language's catalogue, and the result becomes the value
  // under its key.
  for (const PageWord& w : kWords) words[std::string(w.key)] = language.translate(w.english);
  // dump(-1) writes the object on one line with no indentation. ensure_ascii set to false leaves
  // non-ASCII text as UTF-8 instead of escapes, and the replace handler puts U+FFFD in place of
  // invalid UTF-8 rather than throwing.
  return script_safe_json(words.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace sb
