// One decoding of arbitrary bytes by the decoders of the compiled files, and
// what `dump`, `diff`, `view` and `decompile` make of whatever they accept,
// with the properties the result must have whatever the bytes are. The fuzzer
// aborts on the first violation; the regression test runs every input of
// fuzz/decode_corpus (the seeds and every past finding) through the same
// check.
//
// The first byte chooses the kind of file, the rest is the file; from 0x80 on
// it chooses a whole compiled scenario for the decompiler (see
// check_decompile). A file the decoder accepts must be exactly the bytes its
// serialiser writes for what was decoded; a refused one must name an offset
// within the file. Either way nothing reads outside the buffer
// (AddressSanitizer) and nothing is undefined (UndefinedBehaviorSanitizer).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiled_files.h"
#include "decompile/round_trip.h"
#include "views/diff.h"
#include "views/dump.h"
#include "views/view.h"

namespace sb::fuzz {

// Empty when the refusal names an offset within the file and a reason.
inline std::string check_refusal(const FormatError& e, std::string_view bytes) {
  if (e.offset > bytes.size()) return "a refusal names an offset beyond the file";
  if (e.reason.empty()) return "a refusal gives no reason";
  return {};
}

// Empty when a text for the terminal holds no control character but its line
// ends, in UTF-8 neither C0 nor DEL nor C1 (C2 80 to C2 9F): no compiled file
// can drive the terminal that a dump, a diff or a decompile prints to.
inline std::string check_terminal_text(std::string_view text, const char* what) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c1 = b == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if ((b < 0x20 && b != '\n') || b == 0x7F || c1)
      return std::string(what) + " lets a control character through to the terminal";
  }
  return {};
}

// A compiled scenario in one input: two 4-byte little-endian lengths, of
// the route file and of the item file, then the two files, then the track
// plan (when the mode byte is odd). Lengths beyond the input are cut to it.
inline std::string check_decompile(std::uint8_t mode, std::string_view rest) {
  const auto length = [&](std::size_t at) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < 4 && at + i < rest.size(); ++i)
      n |= static_cast<std::size_t>(static_cast<unsigned char>(rest[at + i])) << (8 * i);
    return n;
  };
  const std::size_t route_length = length(0);
  const std::size_t items_length = length(4);
  rest.remove_prefix(std::min<std::size_t>(8, rest.size()));
  CompiledBytes files;
  files.route = rest.substr(0, std::min(route_length, rest.size()));
  rest.remove_prefix(files.route.size());
  files.items = rest.substr(0, std::min(items_length, rest.size()));
  rest.remove_prefix(files.items.size());
  if (mode % 2 == 1) files.track_plan = rest;
  RoundTrip t;
  RefusedFile refused;
  if (!round_trip(files, &t, &refused)) {
    const std::string_view file = refused.kind == CompiledFileKind::kRoute   ? files.route
                                  : refused.kind == CompiledFileKind::kItems ? files.items
                                                                             : *files.track_plan;
    return check_refusal(refused.error, file);
  }
  // The same files give the same sources again.
  RoundTrip again;
  if (!round_trip(files, &again, &refused)) return "a decompile is not repeatable";
  if (again.sources.line.text() != t.sources.line.text() ||
      again.sources.train.text() != t.sources.train.text())
    return "a decompile is not deterministic";
  return {};
}

inline std::string check_route(std::string_view bytes) {
  std::vector<cella> percorso;
  FormatError e;
  if (!decode_route(bytes, &percorso, &e)) return check_refusal(e, bytes);
  if (serialize_route(percorso) != bytes) return "a route reads back different";
  // Every cell worded, with an item table of empty texts for what the
  // cells name, and the route compared with itself and with none.
  const std::array<oggetto, kItemCount> oggetti{};
  (void)readable_route_table(percorso, &oggetti, {});
  (void)readable_route_json(percorso, &oggetti,
                            {.kind = {}, .from = {}, .to = {}, .changes = true});
  CompiledScenario a;
  a.percorso = percorso;
  if (!compare_scenarios(a, a).empty()) return "a route differs from itself";
  (void)compare_scenarios(a, CompiledScenario{});
  ViewData page;
  page.percorso = percorso;
  (void)view_page(page);
  return {};
}

inline std::string check_items(std::string_view bytes) {
  std::array<oggetto, kItemCount> oggetti{};
  FormatError e;
  if (!decode_items(bytes, &oggetti, &e)) return check_refusal(e, bytes);
  if (serialize_items(oggetti) != bytes) return "an item file reads back different";
  (void)items_json(oggetti);
  // Signs and station ends naming every item, so that every text is worded.
  std::vector<cella> percorso(kItemCount * 2);
  for (std::size_t i = 0; i < percorso.size(); ++i) {
    percorso[i].genere = i % 2 == 0 ? kSign : kStationEnd;
    percorso[i].dato1 = static_cast<Integer>(i / 2);
  }
  std::string fault =
      check_terminal_text(readable_route_table(percorso, &oggetti, {}), "the route's dump");
  if (!fault.empty()) return fault;
  fault = check_terminal_text(item_table(oggetti), "the item file's dump");
  if (!fault.empty()) return fault;
  fault = check_terminal_text(readable_items_table(oggetti), "the item file's dump for people");
  if (!fault.empty()) return fault;
  (void)readable_items_json(oggetti);
  CompiledScenario a;
  a.percorso = percorso;
  a.oggetti = oggetti;
  if (!compare_scenarios(a, a).empty()) return "an item table differs from itself";
  fault =
      check_terminal_text(differences_text(compare_scenarios(a, CompiledScenario{})), "the diff");
  if (!fault.empty()) return fault;
  ViewData page;
  page.percorso = percorso;
  page.oggetti = oggetti;
  (void)view_page(page);
  return {};
}

inline std::string check_track_plan(std::string_view bytes) {
  std::vector<TrackValue> x;
  std::vector<TrackValue> y;
  FormatError e;
  const bool decoded = decode_track_plan(bytes, &x, &y, &e);
  FormatError checked;
  if (track_plan_is_well_formed(bytes, &checked) != decoded)
    return "the check of a track plan and its decoder disagree";
  if (!decoded) return check_refusal(e, bytes);
  (void)track_plan_json(x, y);
  CompiledScenario a;
  a.track_plan = std::string(bytes);
  CompiledScenario b;
  b.track_plan = std::string(bytes.substr(0, bytes.size() / 2));
  (void)compare_scenarios(a, b);
  ViewData page;
  page.percorso.resize(x.size() / kCellLength + 1);
  page.plan_x = std::move(x);
  page.plan_y = std::move(y);
  (void)view_page(page);
  return {};
}

// The check of one input: empty, or the property it breaks.
inline std::string check_decoding(std::string_view input) {
  if (input.empty()) return {};
  const auto mode = static_cast<std::uint8_t>(input[0]);
  const std::string_view bytes = input.substr(1);
  if (mode >= 0x80) return check_decompile(mode, bytes);
  switch (mode % 3) {
    case 0:
      return check_route(bytes);
    case 1:
      return check_items(bytes);
    default:
      return check_track_plan(bytes);
  }
}

}  // namespace sb::fuzz
