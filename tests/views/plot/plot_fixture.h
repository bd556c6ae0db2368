// What the tests of the plot share: a check that a document is well-formed
// XML, the reading back of a drawn picture, and the scenarios they draw (a
// small line built cell by cell, the built-in scenario and long generated
// lines, compiled from their sources).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/scenario_generator.h"
#include "compiler/cell_kinds.h"
#include "compiler/compile_step.h"
#include "compiler/track_plan.h"
#include "sources/line_source.h"
#include "sources/train_source.h"
#include "support/memory_sources.h"
#include "support/track_steps.h"
#include "views/plot/label_placement.h"
#include "views/plot/plot.h"

namespace sb::testing {

// ---- A small XML well-formedness check ----

inline bool name_character(char c, bool first) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  return letter || (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// Where `s` is not valid UTF-8 or holds a control byte that XML 1.0 forbids,
// or npos.
inline std::size_t utf8_fault(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const std::size_t l = b < 0x80         ? 1
                          : (b >> 5) == 6  ? 2
                          : (b >> 4) == 14 ? 3
                          : (b >> 3) == 30 ? 4
                                           : 0;
    if (l == 0 || i + l > s.size()) return i;
    for (std::size_t j = 1; j < l; ++j) {
      if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return i;
    }
    if (l == 1 && b < 0x20 && b != '\t' && b != '\n' && b != '\r') return i;
    i += l;
  }
  return std::string_view::npos;
}

// A small well-formedness check of XML: nesting, one root, quoted and unique
// attributes, entity references, no raw '<' or '&' in text. Each step
// returns "" or what is wrong and at which byte.
class XmlChecker {
 public:
  explicit XmlChecker(std::string_view s) : s_(s) {}

  std::string run() {
    if (const std::size_t bad = utf8_fault(s_); bad != std::string_view::npos) {
      return at(bad, "bad UTF-8 or control byte");
    }
    if (s_.substr(0, 5) == "<?xml") {
      i_ = s_.find("?>");
      if (i_ == std::string_view::npos) return "unterminated declaration";
      i_ += 2;
    }
    while (i_ < s_.size()) {
      std::string fault = s_[i_] == '&' ? text_entity() : s_[i_] != '<' ? text_byte() : tag();
      if (!fault.empty()) return fault;
    }
    if (!open_.empty()) return "<" + open_.back() + "> never closed";
    if (!root_) return "no root element";
    return "";
  }

 private:
  std::string at(std::size_t i, const std::string& what) const {
    const std::size_t from = i < 40 ? 0 : i - 40;
    return what + " at byte " + std::to_string(i) +
           ", after: " + std::string(s_.substr(from, i - from));
  }

  // Reads the entity reference at `i` and moves past it; false when it is
  // not one of XML's five.
  bool entity(std::size_t& i) const {
    const std::size_t end = s_.find(';', i);
    if (end == std::string_view::npos || end - i > 8) return false;
    const std::string_view e = s_.substr(i, end - i + 1);
    i = end + 1;
    return e == "&amp;" || e == "&lt;" || e == "&gt;" || e == "&quot;" || e == "&apos;";
  }

  std::string name_at(std::size_t& j) const {
    const std::size_t start = j;
    while (j < s_.size() && name_character(s_[j], j == start)) ++j;
    return std::string(s_.substr(start, j - start));
  }

  std::string text_entity() {
    if (open_.empty() || !entity(i_)) return at(i_, "bad entity or text outside the root");
    return "";
  }

  std::string text_byte() {
    if (open_.empty() && s_[i_] != '\n' && s_[i_] != ' ') return at(i_, "text outside the root");
    ++i_;
    return "";
  }

  std::string tag() {
    const bool closing = i_ + 1 < s_.size() && s_[i_ + 1] == '/';
    std::size_t j = i_ + (closing ? 2 : 1);
    const std::string name = name_at(j);
    if (name.empty()) return at(i_, "raw '<' or empty tag name");
    if (closing) {
      if (j >= s_.size() || s_[j] != '>') return at(j, "bad end tag");
      if (open_.empty() || open_.back() != name) return at(i_, "end tag </" + name + "> unmatched");
      open_.pop_back();
      i_ = j + 1;
      return "";
    }
    if (open_.empty() && root_) return at(i_, "second root element");
    root_ = true;
    bool empty = false;
    if (std::string fault = attributes(name, j, empty); !fault.empty()) return fault;
    if (!empty) open_.push_back(name);
    i_ = j + 1;
    return "";
  }

  // The attributes of the start tag `name`, from `j` to its '>' or "/>".
  std::string attributes(const std::string& name, std::size_t& j, bool& empty) const {
    std::set<std::string> seen;
    while (true) {
      while (j < s_.size() && (s_[j] == ' ' || s_[j] == '\n')) ++j;
      if (j >= s_.size()) return at(j, "unterminated tag");
      if (s_[j] == '>') return "";
      if (s_.substr(j, 2) == "/>") {
        empty = true;
        ++j;
        return "";
      }
      const std::size_t k = j;
      const std::string attribute = name_at(j);
      if (attribute.empty() || j + 1 >= s_.size() || s_[j] != '=' ||
          (s_[j + 1] != '"' && s_[j + 1] != '\'')) {
        return at(j, "bad attribute in <" + name + ">");
      }
      if (!seen.insert(attribute).second) return at(k, "attribute " + attribute + " repeated");
      if (std::string fault = value(j); !fault.empty()) return fault;
    }
  }

  // The quoted value that starts at `j` (on its '='), moving past it.
  std::string value(std::size_t& j) const {
    const char quote = s_[j + 1];
    j += 2;
    while (j < s_.size() && s_[j] != quote) {
      if (s_[j] == '<') return at(j, "'<' in an attribute");
      if (s_[j] != '&') {
        ++j;
      } else if (!entity(j)) {
        return at(j, "bad entity in an attribute");
      }
    }
    if (j >= s_.size()) return at(j, "unterminated attribute");
    ++j;
    return "";
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<std::string> open_;
  bool root_ = false;
};

// "" when `s` is one well-formed XML document in valid UTF-8; otherwise what
// is wrong and at which byte.
inline std::string xml_fault(std::string_view s) {
  return XmlChecker(s).run();
}

// ---- Reading the picture back ----

// The opening tags of the elements named `name`, in document order.
inline std::vector<std::string> tags(const std::string& svg, std::string_view name) {
  std::vector<std::string> found;
  const std::string start = "<" + std::string(name) + " ";
  for (std::size_t i = svg.find(start); i != std::string::npos; i = svg.find(start, i + 1)) {
    found.push_back(svg.substr(i, svg.find('>', i) - i + 1));
  }
  return found;
}

// The value of the attribute `name` of an opening tag, or "" when it has none.
inline std::string attribute(std::string_view tag, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t i = tag.find(key);
  if (i == std::string_view::npos) return "";
  const std::size_t from = i + key.size();
  return std::string(tag.substr(from, tag.find('"', from) - from));
}

// The value of a number attribute, or NaN when the tag has none.
inline double number_attribute(std::string_view tag, std::string_view name) {
  const std::string v = attribute(tag, name);
  return v.empty() ? std::numeric_limits<double>::quiet_NaN() : std::strtod(v.c_str(), nullptr);
}

inline bool has_attribute(const std::string& tag, std::string_view name, std::string_view value) {
  return tag.find(" " + std::string(name) + "=\"" + std::string(value) + "\"") != std::string::npos;
}

inline Box box_of_rect(std::string_view tag) {
  const double x = number_attribute(tag, "x"), y = number_attribute(tag, "y");
  return {x, y, x + number_attribute(tag, "width"), y + number_attribute(tag, "height")};
}

inline std::size_t occurrences(const std::string& s, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + 1)) ++n;
  return n;
}

// The frames of the picture: the plan's, the profile's, the time-distance
// graph's and the box of a note.
inline std::vector<Box> frames(const std::string& svg) {
  std::vector<Box> found;
  for (std::size_t i = svg.find("<rect "); i != std::string::npos; i = svg.find("<rect ", i + 1)) {
    const std::string_view tag(svg.data() + i, svg.find('>', i) - i + 1);
    const std::string fill = attribute(tag, "fill");
    if (fill != "#fbfbf8" && fill != "#fcfcfc" && fill != "#f6f6f6") continue;
    found.push_back(box_of_rect(tag));
  }
  return found;
}

// ---- Scenarios ----

// The track plan of a 10 km line (points 0 to 17000) with one right-hand
// curve from 3 to 4 km.
inline TrackPlan plot_track_plan() {
  TrackPlan t;
  t.allocate(17000);
  t.set_integer(0, 0, 0);
  t.set_integer(1, 0, 1);
  t.add_straight(2, 3000);
  t.add_curve(3001, 4000, 0.001);
  t.add_straight(4001, 17000 - 2);
  return t;
}

inline LinePlan line_plan_of(const TrackPlan& t) {
  TrackPoints points = all_points(t);
  return LinePlan{std::move(points.x), std::move(points.y)};
}

// A 10 km line: stations, elements of every drawn kind, a mountain span and
// a curved track plan. Names carry XML's markup characters, a control byte
// and Windows-1252 letters.
inline PlotData small_scenario() {
  RouteModel m;
  m.create_cells(10000);  // cells 0 to 340; 200 to 340 are the run-out, all zero
  for (std::size_t c = 0; c < 200; ++c) {
    cella& x = m.percorso.at(c);
    x.pendenza = low8((c < 100 ? 12 : -8) + 100);
    x.velocita = low8((c < 60 ? 80 : 140) / 5);
    if (c >= 100 && c < 120) x.montagna = 1;
  }
  const auto put = [&](Long p, Byte genere, Integer dato1) -> cella& {
    cella& x = m.percorso.at(static_cast<std::size_t>(indice_cella(p)));
    x.genere = genere;
    x.dato1 = dato1;
    return x;
  };
  cella& signal = put(3200, kSignal, 22);
  signal.dato2 = -7;
  signal.tempo_segnale = 3;
  cella& boards = put(4000, kSpeedBoards, 1800);  // 90, 95 and 100 km/h
  boards.dato2 = 1900;
  boards.dato3 = 2000;
  put(5000, kSign, 80);
  put(6800, kSlowdownWarning, 30);
  put(8000, kSlowdownStart, 30);
  put(8500, kSlowdownEnd, 30);
  m.percorso.at(40).genere = kMark;  // cell arrotonda(2000 / 50)
  m.percorso.at(40).dato1 = 180;
  m.percorso.at(50).genere = kMarkWithoutValue;

  const struct {
    const char* name;
    Long position;
  } stations[] = {{"Borgo <Nord>", 1000}, {"Caff\xE8 & \"Latte\"\x01", 6000}, {"  Pieve  ", 9600}};
  for (int i = 0; i < 3; ++i) {
    oggetto& o = m.oggetti.at(static_cast<std::size_t>(i + 1));
    o.genere = 1;
    o.testo = stations[i].name;
    o.valore_c = stations[i].position;
    o.valore_b = stations[i].position + 150;
    const auto end = static_cast<std::size_t>(arrotonda(o.valore_b / 50.0 - 1));
    m.percorso.at(end).genere = kStationEnd;
    m.percorso.at(end).dato1 = low16(i + 1);
  }
  m.oggetti.at(80).testo = "(P.L. 'Mulino')(km 5)";
  m.oggetti.at(84).valore_b = 10000;
  m.oggetti.at(85).testo = "BORGOLUCE";
  m.oggetti.at(86).testo = "5127";

  PlotData d;
  d.percorso = m.percorso;
  d.oggetti = m.oggetti;
  d.plan = line_plan_of(plot_track_plan());
  return d;
}

// The small scenario with 80 stations 100 m apart from 500 m on: more names
// than either view has room for.
inline PlotData crowded_scenario() {
  PlotData d = small_scenario();
  for (int i = 1; i <= 80; ++i) {
    oggetto& o = d.oggetti.at(static_cast<std::size_t>(i));
    o.genere = 1;
    o.testo = "STAZIONE " + std::to_string(i);
    o.valore_c = 400 + 100 * i;
  }
  return d;
}

// The scenario that two sources compile to, with its track plan; the
// built-in one; a generated line of `length` metres, made once.
inline PlotData compiled(const std::string& line, const std::string& train, const char* scenario,
                         const char* treno) {
  auto m = std::make_unique<RouteModel>();
  m->scenario = scenario;
  m->treno = treno;
  MemorySources sources(line, train);
  CompileReport report;
  const CompileOutcome outcome = memorizza_percorso(*m, sources, TrackPlanOutput::kWrite, &report);
  EXPECT_EQ(outcome.kind, CompileOutcome::Kind::kComplete);
  PlotData d;
  d.percorso = m->percorso;
  d.oggetti = m->oggetti;
  d.plan = line_plan_of(m->tracciato);
  return d;
}

inline const PlotData& builtin_plot() {
  static const PlotData d =
      compiled(document_text(dati_linea()), document_text(dati_treno()), "BORGOLUCE", "5127");
  return d;
}

inline const PlotData& generated(Long length) {
  static std::vector<std::pair<Long, std::unique_ptr<PlotData>>> made;
  for (const auto& [l, d] : made) {
    if (l == length) return *d;
  }
  const GeneratedSources s = generate_sources(length);
  made.emplace_back(length, std::make_unique<PlotData>(compiled(s.line, s.train, "GEN", "9000")));
  return *made.back().second;
}

}  // namespace sb::testing
