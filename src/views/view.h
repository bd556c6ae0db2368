// The viewer of a compiled scenario: one self-contained HTML page that shows
// the plan of the line, the profile (gradient and speed limit, with every
// element of the route) and the timetable graph, with zoom and pan along the
// kilometres, a tooltip on every element, a station search and a stretch
// named by the address's fragment (#km=40-60).
//
// The page is the template of views/view_page/ (HTML, CSS, and the script
// in files by concern that the build joins into one, all embedded into the
// program at build time) with the scenario inserted as one JSON object. It
// fetches nothing: no script, stylesheet, font or picture from elsewhere,
// and its content security policy forbids any.
//
// Building the page is a pure function of the decoded files; the `view`
// subcommand finds and reads them and writes the result.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/route_model.h"
#include "translation/language.h"

namespace sb {

struct ViewData {
  std::vector<cella> percorso;
  std::array<oggetto, kItemCount> oggetti{};
  // The track plan's points, one per metre: point m is (x[m], y[m]).
  std::optional<std::vector<TrackValue>> plan_x;
  std::optional<std::vector<TrackValue>> plan_y;
  std::string plan_note;  // shown in place of the plan when there is none
  std::string source;     // the route file's name, for the page's heading
};

// The tag of a language as the page names it (<html lang>): its code, and
// for the pseudo-language the pseudo-locale of English, "en-XA".
std::string page_language_tag(const Language& language);

// The whole HTML document, its words in a language (<html lang> too).
std::string view_page(const ViewData& d, const Language& language = english());

// The scenario as the page reads it (the element #scenario-data): one JSON
// object, made safe inside a <script> element (script_safe_json).
std::string view_json(const ViewData& d);
// The same in two parts: the plan's members ("plan" and "plan_note", the
// outline of the track plan, which is most of the work on a long line) and
// the rest with that part put in, so that a caller showing the same plan
// again (the live preview, after an edit of the train source) outlines it
// once.
std::string view_plan_json(const ViewData& d);
std::string view_json(const ViewData& d, std::string_view plan_json);

// The page as the live preview serves it: marked live (data-live="1" on
// <html>, which starts the script of live.js), allowed to connect to where
// it came from, and running only the scripts that carry `nonce` (a fresh
// value of letters and digits for each response).
std::string live_view_page(const ViewData& d, std::string_view nonce,
                           const Language& language = english());
// The content security policy of that page, for the header of its response.
std::string live_page_policy(std::string_view nonce);

// The track plan as few points as keep its shape: runs of metres whose
// points all stand, with finite coordinates, and within each run the metres
// of the points kept, first and last included, such that every point left
// out lies within `tolerance` metres of the straight line between the kept
// points around it.
std::vector<std::vector<std::size_t>> plan_outline(const std::vector<TrackValue>& x,
                                                   const std::vector<TrackValue>& y,
                                                   double tolerance);

// A JSON text made safe inside an HTML <script> element: every '<' written as
// \u003c, so that no "</script>" or "<!--" in a text can end or change it.
std::string script_safe_json(std::string_view json);

}  // namespace sb
