#include "documents/scenario_form.h"

#include <algorithm>

#include "compiler/route_values.h"
#include "documents/card_route.h"
#include "documents/document_lines.h"

namespace sb {

namespace {

// The table is six cells between bars, 82 characters a line; the rule closes
// the heading and the table. The form's own words are kept as the one-shot
// run's form has them.
constexpr char kRule[] =
    " |___|____________________________|____________|__________|_________|____________|";
constexpr char kEmptyRow[] =
    " |   |                            |            |          |         |            |";
constexpr std::size_t kTableRows = 21;
constexpr std::size_t kBetweenWidth = 27;  // the stations' cell, after its first blank

// The stations a slowdown lies between, or the station in whose area it starts.
std::string between_text(const std::vector<TimetableStation>& timetable, Long x) {
  const TimetableStation* before = nullptr;
  const TimetableStation* after = nullptr;
  for (const TimetableStation& s : timetable) {
    if (s.area_start <= x && x <= s.area_end) return s.name;
    if (s.position < x) before = &s;
    if (s.position > x && after == nullptr) after = &s;
  }
  if (before != nullptr && after != nullptr) return before->name + " - " + after->name;
  if (before != nullptr) return before->name;
  return after != nullptr ? after->name : std::string();
}

// The pieces of a text in cells of `width`: cut at the last blank that fits,
// or at the width when none does.
std::vector<std::string> wrapped(std::string text, std::size_t width) {
  std::vector<std::string> pieces;
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    pieces.push_back(text.substr(0, cut));
    text = text.substr(cut);
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  }
  pieces.push_back(text);
  return pieces;
}

std::string table_row(const std::string& number, const std::string& between, const std::string& km,
                      const std::string& speed, const std::string& length) {
  return " |" + fit(right(number, 3), 3) + "| " + fit(between, kBetweenWidth) + "|" +
         fit(km.empty() ? km : " " + km, 12) + "|" + fit(right(speed, 9), 10) + "|" +
         fit(right(length, 8), 9) + "|            |";
}

std::vector<std::string> slowdown_rows(const RouteModel& m, const ReaderReport& r) {
  const std::vector<TimetableStation> timetable = timetable_of(m, r);
  std::vector<SlowdownRow> slowdowns = r.slowdowns;
  std::stable_sort(
      slowdowns.begin(), slowdowns.end(),
      [](const SlowdownRow& a, const SlowdownRow& b) { return a.position < b.position; });
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < slowdowns.size(); ++i) {
    const SlowdownRow& s = slowdowns[i];
    const std::vector<std::string> between =
        wrapped(between_text(timetable, s.position), kBetweenWidth);
    rows.push_back(table_row(std::to_string(i + 1), between.front(), kilometre_text(s.position),
                             std::to_string(s.speed), std::to_string(s.length)));
    for (std::size_t k = 1; k < between.size(); ++k)
      rows.push_back(table_row("", between[k], "", "", ""));
  }
  if (rows.empty())
    rows.emplace_back(
        " |   |    NESSUN RALLENTAMENTO    |            |          |         |   ---      |");
  while (rows.size() < kTableRows) rows.emplace_back(kEmptyRow);
  return rows;
}

// "FIRST - LAST": the line from the first station of the timetable to the last.
std::string line_name(const RouteModel& m, const ReaderReport& r) {
  const std::vector<TimetableStation> timetable = timetable_of(m, r);
  if (timetable.empty()) return {};
  return timetable.front().name + " - " + timetable.back().name;
}

}  // namespace

std::string slowdown_form_text(const RouteModel& m, const ReaderReport& r) {
  std::vector<std::string> out{
      "",
      "                               Modulo M. 3",
      "                           ORDINE DI RALLENTAMENTO",
      " " + std::string(80, '_'),
      "  Linea  " + line_name(m, r),
      "",
      "  Si ordina al macchinista del treno " + m.treno + " di effettura i seguenti rallentamenti",
      "  " + std::string(79, '_'),
      " |   |                            |Inizio dopo |          |         |            |",
      " | N.|      FRA LE STAZIONI       | il cippo   | Velocita'|Lunghezza|Prescrizioni|",
      " |   |   (o nelle Stazioni di)    |chilometrico|          |   metri | specifiche |",
      kRule};
  for (std::string& row : slowdown_rows(m, r)) out.push_back(std::move(row));
  out.insert(out.end(), {kRule, "", "              Prescrizioni specifiche",
                         " A - Da rispettare con tutto il treno (per i treni viaggiatori)",
                         " B - Interessa anche la stazione di.......",
                         " D - Rallentamneto N. ... e N. ...  sono contigui",
                         " C - Da rispettare dalle ore ....  alle ore ..... di tutti",
                         "     i giorni esclusi i seguenti:........."});
  return document_bytes(out);
}

}  // namespace sb
