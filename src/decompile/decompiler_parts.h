// The pieces of the decompiler (decompiler.h says what it does and why).
//
// The decoded records are read once into a DecodedScenario: the route's cells
// and the item table with the compiler's fixed slots cleared, and what every
// part needs to know of them (which items are stations, which signs, the
// cells that name each sign). The three parts read it and never change it:
//   line_rows.cpp   the line source: generale, kilometric references,
//                   gradients, mountain spans, speed boards, signs;
//   train_rows.cpp  the train source: generale, adhesion, speeds, stations,
//                   signals and the order of their approach codes,
//                   slowdowns, abbattimento points;
//   curve_rows.cpp  the inverse of the track plan: its tagged values, the
//                   steps of its points and the curve rows they make.
// The helpers below are the rows' common shape: their origins, the way a
// number or a text is written, the runs of a running value.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/route_model.h"
#include "decompile/decompiler.h"
#include "sources/row_syntax.h"

namespace sb::decompiler {

// The records as the rows gave them: the decoded ones less what the compiler
// writes itself, and what every part needs to know of them.
struct DecodedScenario {
  std::vector<cella> cells;
  std::array<oggetto, kItemCount> items{};
  std::optional<std::string_view> track_plan;
  std::int64_t last_cell = -1;                                  // the route's last cell
  std::map<std::size_t, std::vector<std::int64_t>> sign_cells;  // item -> the cells naming it
  std::vector<std::int64_t> station_end_cells;
  std::size_t last_station = 0;  // the last station item
  std::size_t lowest_sign = 81;  // the lowest sign item

  const cella& cell(std::int64_t c) const { return cells[static_cast<std::size_t>(c)]; }
};

DecodedScenario decoded_scenario(const std::vector<cella>& percorso,
                                 const std::array<oggetto, kItemCount>& oggetti,
                                 std::optional<std::string_view> track_plan);

// The two sources. *track_plan_read: every tagged value of the track plan
// was read (see Decompiled::track_plan_read).
DecompiledSource line_source(const DecodedScenario& s, bool* track_plan_read);
DecompiledSource train_source(const DecodedScenario& s);

using Rows = std::vector<DecompiledRow>;

// The curve rows of the track plan, appended to r (whose last row is the
// header of the curves); returns whether every tagged value was read.
bool curve_rows(const DecodedScenario& s, Rows& r);

// ---- the rows' common shape ----

void add(Rows& rows, std::string text, RowOrigin origin = {}, Message doubt = {});
RowOrigin cells(std::int64_t first, std::int64_t last);
RowOrigin item(std::size_t i, std::vector<std::string_view> fields = {});

// The header of a section of the built-in sources, by its place in
// section_headers().
std::string header(Source s, int section);
std::string_view keyword(Row r);
std::string number(std::int64_t v);
// v right-aligned in `width` characters (wider when it does not fit).
std::string pad(std::int64_t v, std::size_t width);
// A [generale] row: the keyword and its values.
std::string generale_row(Row row, std::initializer_list<std::int64_t> values);

// A text as the last field of a row: quoted when the reader would otherwise
// drop or cut part of it. Sets *doubt when no field reads back as `t`.
std::string text_field(const std::string& t, Message* doubt);

// The position that a point element (signal, boards, sign, slowdown start)
// needs to land in cell c: the inverse of indice_cella.
Long point_position(std::int64_t c);
// The position of a running value's row or an abbattimento point for cell c.
Long cell_start_position(std::int64_t c);

// An element in cell 1, where the compiler keeps its fixed values.
Message element_doubt(std::int64_t c);

// ---- running values ----

struct RunStart {
  std::int64_t cell;
  int value;
};
using CellValue = int (*)(const cella&);

// The rows of a running value: a row at 0 with the value of cell 0, then a
// row at each cell whose value differs from the one before, up to the cell
// that the last row fills to the end (last - 3); a value in cell last - 2
// needs a row there of its own.
std::vector<RunStart> runs(const DecodedScenario& s, CellValue value);
// A value in the last two cells, which no row reaches.
Message tail_doubt(const DecodedScenario& s, Byte cella::*field);
// The cells the run row i gives back: from its own to the next row's.
RowOrigin run_origin(const DecodedScenario& s, const std::vector<RunStart>& rs, std::size_t i);

}  // namespace sb::decompiler
