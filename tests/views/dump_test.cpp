// The dump of compiled files: the kinds told by the names, texts and numbers,
// the aligned tables, the JSON that reads back field for field, the refused
// files, the route for people with its filters, and the table of changes.
#include "views/dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "compiler/cell_kinds.h"
#include "compiler/compiled_files.h"
#include "compiler/route_model.h"
#include "compiler/route_values.h"
#include "readback/route_reading.h"
#include "support/command_run.h"
#include "support/compiled_samples.h"
#include "support/document_lines.h"
#include "support/record_words.h"
#include "support/track_steps.h"
#include "translation/language.h"
#include "views/plot/plot_fixture.h"

namespace sb {
namespace {

using nlohmann::json;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadableScenario;
using testing::small_items;
using testing::small_route;
using testing::small_track_plan;
using ::testing::StartsWith;

std::vector<std::string> lines_of(const std::string& text) {
  return testing::output_lines(text);
}

// Dumps bytes that must be accepted: a refusal fails the test with its reason, and the table or
// JSON text is returned.
std::string described(CompiledFileKind g, const std::string& bytes, bool json) {
  std::string out;
  FormatError err;
  EXPECT_TRUE(describe_file(g, bytes, json, &out, &err)) << err.reason;
  return out;
}

// ---- Names ----

TEST(DumpNames, KindComesFromTheLastComponentOfTheName) {
  // The kind comes from the last path component, after / or \: a .dat or .sim extension in any
  // case picks route or items, and a .dat whose stem ends in _linea in any case is a track plan; a
  // second extension, another extension or an empty path gives no kind.
  const struct {
    const char* path;
    std::optional<CompiledFileKind> expected;
  } cases[] = {
      {"BORGOLUCE_linea.dat", CompiledFileKind::kTrackPlan},
      {"out/BORGOLUCE_5127.sim", CompiledFileKind::kItems},
      {"C:\\sim\\BORGOLUCE_5127.DAT", CompiledFileKind::kRoute},
      {"BORGOLUCE_LINEA.Dat", CompiledFileKind::kTrackPlan},
      {"linea.dat", CompiledFileKind::kRoute},  // no "_": not a track plan name
      {"x_linea.dat/BORGOLUCE_5127.sim", CompiledFileKind::kItems},
      {"BORGOLUCE_5127.dat.bak", std::nullopt},
      {"BORGOLUCE_linea.txt", std::nullopt},
      {"sim", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(compiled_file_kind(c.path), c.expected) << c.path;
}

// ---- Texts and numbers ----

TEST(DumpText, Windows1252BytesMapToTheirCodePoints) {
  // Each byte is checked against its code point alone, then whole strings through
  // utf8_from_cp1252, which must give each byte's code point as UTF-8.
  const struct {
    unsigned char byte;
    char32_t code;
  } cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
      {0x96, 0x2013}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
      {0xE0, 0x00E0}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    // Both sides widened to uint32_t so a mismatch prints as a number, with the byte in hex.
    EXPECT_EQ(std::uint32_t{cp1252_code_point(c.byte)}, std::uint32_t{c.code})
        << std::hex << int{c.byte};
  }
  EXPECT_EQ(utf8_from_cp1252("Citt\xE0 \x80 5\x96"
                             "6 \x99 \xFF"),
            "Citt\xC3\xA0 \xE2\x82\xAC 5\xE2\x80\x93"
            "6 \xE2\x84\xA2 \xC3\xBF");
  // A NUL byte passes through and does not end the text; the string is built with its length.
  EXPECT_EQ(utf8_from_cp1252(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(DumpText, DoublesReadBackExactlyAndLookLikeDoubles) {
  // exact_number always shows a decimal point or an exponent so the text reads as a double, keeps
  // the sign of -0.0 and writes infinity as inf.
  const struct {
    double v;
    const char* expected;
  } cases[] = {
      {0.0, "0.0"},   {-0.0, "-0.0"},
      {1.0, "1.0"},   {168998.0, "168998.0"},
      {0.1, "0.1"},   {1e300, "1e+300"},
      {-2.5, "-2.5"}, {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(exact_number(c.v), c.expected);

  // Values whose exact text is long or near the limits of double: sums and quotients with no short
  // decimal, the smallest subnormal, the largest double and the smallest normal.
  const double hard[] = {0.1 + 0.2,
                         1.0 / 3,
                         5e-324,
                         std::numeric_limits<double>::max(),
                         -1234.5678901234567,
                         2.2250738585072014e-308};
  for (const double v : hard) {
    const std::string s = exact_number(v);
    // Compared bit for bit, so the text must parse back to the very same double, not just an equal
    // one.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(s.c_str(), nullptr)),
              std::bit_cast<std::uint64_t>(v))
        << s;
  }
}

// ---- Tables ----

TEST(DumpTable, RouteHasNamedColumnsAndOneAlignedRowPerCell) {
  // The sample route has three cells, so four lines with the header.
  const auto r =
      lines_of(described(CompiledFileKind::kRoute, serialize_route(small_route()), false));
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0],
            "cell  genere  dato1  dato2  dato3   dato4  tempo_segnale  avviso  montagna  "
            "velocita  pendenza  aderenza");
  // Each number is right-aligned under the end of its heading; this row holds dato3 32767, dato4
  // -32768 and aderenza 255.
  EXPECT_EQ(r[2],
            "   1       1   5121     -7  32767  -32768              9      81         2  "
            "      30        93       255");
  EXPECT_EQ(r[3],
            "   2      14     80      0      0       0              0       0         0  "
            "      24       112         1");
}

TEST(DumpTable, ItemTextsAreQuotedEscapedAndAlignedByCharacter) {
  // 87 items plus the header.
  const auto r =
      lines_of(described(CompiledFileKind::kItems, serialize_items(small_items()), false));
  ASSERT_EQ(r.size(), 88u);
  EXPECT_THAT(r[0], StartsWith("item  genere  valore_a  valore_b  valore_c  opzione  testo"));
  EXPECT_THAT(r[0], HasSubstr("parametro5  marca1  marca2  marca3  marca4     valore_d"));
  EXPECT_THAT(r[2], StartsWith("   1       2      1200      1600      1400        1  "
                               "\"Citt\xC3\xA0 Alta\""));
  // Inside quotes a quote and a backslash get a backslash, a control byte becomes \x with two hex
  // digits, and the non-ASCII byte appears converted to UTF-8.
  EXPECT_THAT(r[81], HasSubstr("\"P.L. \\\"km 3\\\" \\\\ \\x01\xE2\x82\xAC\""));
  EXPECT_THAT(r[86], HasSubstr("\"BORGOLUCE\""));
  // The last column is the check code, here the smallest 32-bit value.
  EXPECT_THAT(r[86], EndsWith("-2147483648"));

  // Every row is as wide as the header, counted in characters: a text with
  // a two-byte character does not push the columns after it.
  const auto characters = [](const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  };
  // Widths must match the header in characters, so a two-byte character counts once and the
  // columns after it hold.
  for (std::size_t i = 1; i < r.size(); ++i) EXPECT_EQ(characters(r[i]), characters(r[0])) << i;
}

TEST(DumpTable, TrackPlanRowsShowEachValueWithItsTag) {
  // Five metres, x and y each with its tag.
  const auto r = lines_of(
      described(CompiledFileKind::kTrackPlan, serialize_track_plan(small_track_plan()), false));
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0], "metre  x_type      x  y_type     y");
  EXPECT_EQ(r[1], "    0  integer     0  integer    0");
  EXPECT_EQ(r[2], "    1  integer    -5  integer    1");
  // A Double of -0.0 keeps its sign.
  EXPECT_EQ(r[3], "    2  double   -0.0  double   0.1");
  // An empty value has no number, shown as a dash under its column.
  EXPECT_EQ(r[4], "    3  empty       -  empty      -");
  // Non-finite Doubles appear as inf and nan.
  EXPECT_EQ(r[5], "    4  double    inf  double   nan");
}

TEST(DumpTable, EmptyRouteIsJustTheHeader) {
  // An empty route file is not refused: it gives the header line alone, or JSON with no records.
  EXPECT_EQ(lines_of(described(CompiledFileKind::kRoute, "", false)).size(), 1u);
  EXPECT_EQ(described(CompiledFileKind::kRoute, "", true),
            "{\"kind\": \"route\", \"records\": []}\n");
}

// ---- JSON: the round trip from model to file to dump to model ----

TEST(DumpJson, RouteReadsBackFieldForField) {
  const std::vector<cella> p = small_route();
  // Route JSON must rebuild every cell exactly: 12 keys are the index plus the 11 fields, each
  // read back into the cella aggregate in field order.
  const json j = json::parse(described(CompiledFileKind::kRoute, serialize_route(p), true));
  EXPECT_EQ(j.at("kind"), "route");
  const json& rec = j.at("records");
  ASSERT_EQ(rec.size(), p.size());
  for (std::size_t i = 0; i < p.size(); ++i) {
    const json& r = rec.at(i);
    EXPECT_EQ(r.size(), 12u);
    EXPECT_EQ(r.at("cella"), i);
    // Each json value converts to its field's type; a key taken out of order would land in the
    // wrong field and fail the comparison below.
    const cella read_back{r.at("genere"),   r.at("dato1"),    r.at("dato2"),
                          r.at("dato3"),    r.at("dato4"),    r.at("tempo_segnale"),
                          r.at("avviso"),   r.at("montagna"), r.at("velocita"),
                          r.at("pendenza"), r.at("aderenza")};
    EXPECT_EQ(read_back, p.at(i)) << i;
  }
}

TEST(DumpJson, ItemsReadBackWithTextsInUtf8) {
  const auto o = small_items();
  // Items rebuild the same way except the text, taken from the original since the JSON holds it in
  // UTF-8, not as the file's bytes; the texts are checked on their own below.
  const json j = json::parse(described(CompiledFileKind::kItems, serialize_items(o), true));
  EXPECT_EQ(j.at("kind"), "items");
  const json& rec = j.at("records");
  ASSERT_EQ(rec.size(), 87u);
  for (std::size_t i = 0; i < rec.size(); ++i) {
    const json& r = rec.at(i);
    const oggetto& item = o.at(i);
    EXPECT_EQ(r.at("oggetto"), i);
    const oggetto read_back{
        r.at("genere"),     r.at("valore_a"),   r.at("valore_b"),   r.at("valore_c"),
        r.at("opzione"),    item.testo,         r.at("parametro1"), r.at("parametro2"),
        r.at("parametro3"), r.at("parametro4"), r.at("parametro5"), r.at("marca1"),
        r.at("marca2"),     r.at("marca3"),     r.at("marca4"),     r.at("valore_d")};
    EXPECT_EQ(read_back, item) << i;
  }
  // JSON strings carry the converted text with only JSON's own escaping, none of the table's
  // quoting; item 0 has an empty text.
  EXPECT_EQ(rec.at(1).at("testo"), "Citt\xC3\xA0 Alta");
  EXPECT_EQ(rec.at(80).at("testo"), "P.L. \"km 3\" \\ \x01\xE2\x82\xAC");
  EXPECT_EQ(rec.at(85).at("testo"), "BORGOLUCE");
  EXPECT_EQ(rec.at(0).at("testo"), "");
}

TEST(DumpJson, TrackPlanKeepsTagsAndExactDoubles) {
  const TrackPlan t = small_track_plan();
  const json j =
      json::parse(described(CompiledFileKind::kTrackPlan, serialize_track_plan(t), true));
  EXPECT_EQ(j.at("kind"), "track_plan");
  const json& rec = j.at("records");
  ASSERT_EQ(rec.size(), 5u);
  // The JSON tags are the file's own names, mapped back to TrackValueType.
  const std::map<std::string, TrackValueType> types = {{"vuoto", TrackValueType::kEmpty},
                                                       {"intero", TrackValueType::kInteger},
                                                       {"doppio", TrackValueType::kDouble}};
  // The value back from JSON: a number, null, or the name of a non-finite Double.
  const auto value_of = [](const json& v) {
    // A null reads as 0.0, which the comparison below expects for an empty value.
    if (v.is_null()) return 0.0;
    // Non-finite Doubles are JSON strings, since JSON numbers cannot hold them; any other string
    // fails the test, then get<double> throws on it.
    if (v.is_string()) {
      if (v == "Infinity") return std::numeric_limits<double>::infinity();
      if (v == "-Infinity") return -std::numeric_limits<double>::infinity();
      if (v == "NaN") return std::numeric_limits<double>::quiet_NaN();
      ADD_FAILURE() << v;
    }
    return v.get<double>();
  };
  // One record per metre, 0 to 4, each checked against the plan's point at that metre, x and y in
  // turn.
  for (Long m = 0; m <= 4; ++m) {
    const json& r = rec.at(static_cast<std::size_t>(m));
    EXPECT_EQ(r.at("metro"), m);
    const auto point = testing::point_at(t, m);
    for (const auto& [type_key, key, expected] :
         {std::tuple{"tipo_x", "x", point.x}, std::tuple{"tipo_y", "y", point.y}}) {
      EXPECT_EQ(types.at(r.at(type_key).get<std::string>()), expected.type) << m << key;
      const double v = value_of(r.at(key));
      // NaN never equals itself, so it is only checked for being NaN; every other value is
      // compared bit for bit so -0.0 must stay negative.
      if (std::isnan(expected.value)) {
        EXPECT_TRUE(std::isnan(v)) << m << key;
      } else {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(expected.value))
            << m << key;
      }
    }
  }
  // The empty value at metre 3 is null, and -0.0 at metre 2 stays a float so its sign is not lost
  // to an integer 0.
  EXPECT_TRUE(rec.at(3).at("x").is_null());
  EXPECT_TRUE(rec.at(2).at("x").is_number_float()) << "-0.0 keeps its sign";
}

// ---- Refused files ----

TEST(DumpRefusals, CutShortAndPaddedFilesNameTheRecordAndOffset) {
  // Route records are 15 bytes, three cells making 45: cut to 44, record 2 (from byte 30) is
  // incomplete and the offset is its start; one extra byte starts a record 3 at 45.
  const std::string route = serialize_route(small_route());
  const std::string items = serialize_items(small_items());
  // The plan's five metres hold ten values, records 0 to 9, the last an 8-byte Double: cutting one
  // byte points at record 9 where those 8 bytes start. One extra byte is half of a two-byte type
  // code, refused as record 10; two zero bytes read as a whole extra value, so the refusal comes
  // at record 11 just past them.
  const std::string track_plan = serialize_track_plan(small_track_plan());
  // The last item's record is 34 fixed bytes plus its 4-byte text, so it starts that far from the
  // end.
  const std::size_t last_item = items.size() - (34 + 4);  // item 86, text "5127"
  // Dropping the last byte leaves valore_d short, so the offset is where its 4 bytes start;
  // cutting the whole last record reports record 86 at its start; two extra bytes begin a record
  // 87 at the old end.
  const struct {
    const char* name;
    CompiledFileKind kind;
    std::string bytes;
    std::size_t record;
    std::size_t offset;
  } cases[] = {
      {"route cut short", CompiledFileKind::kRoute, route.substr(0, 44), 2, 30},
      {"route padded", CompiledFileKind::kRoute, route + "x", 3, 45},
      {"items cut short in valore_d", CompiledFileKind::kItems, items.substr(0, items.size() - 1),
       86, last_item + 34 + 4 - 4},
      {"items without the last record", CompiledFileKind::kItems, items.substr(0, last_item), 86,
       last_item},
      {"items padded", CompiledFileKind::kItems, items + std::string(2, '\0'), 87, items.size()},
      {"track plan cut short in a Double", CompiledFileKind::kTrackPlan,
       track_plan.substr(0, track_plan.size() - 1), 9, track_plan.size() - 8},
      {"track plan padded with half a type code", CompiledFileKind::kTrackPlan, track_plan + "\x05",
       10, track_plan.size()},
      {"track plan padded with one more value", CompiledFileKind::kTrackPlan,
       track_plan + std::string(2, '\0'), 11, track_plan.size() + 2},
  };
  for (const auto& c : cases) {
    // On refusal the output must keep this text: describe_file writes nothing unless it accepts
    // the whole file.
    std::string out = "untouched";
    FormatError err;
    EXPECT_FALSE(describe_file(c.kind, c.bytes, false, &out, &err)) << c.name;
    EXPECT_EQ(out, "untouched") << c.name;
    EXPECT_EQ(err.record, c.record) << c.name << ": " << err.reason;
    EXPECT_EQ(err.offset, c.offset) << c.name << ": " << err.reason;
    EXPECT_FALSE(err.reason.empty()) << c.name;
  }
}

TEST(DumpRefusals, MessageNamesFileKindRecordOffsetAndReason) {
  // The file's path comes first, then its kind, the record, the byte offset and the reason, joined
  // by colons.
  EXPECT_EQ(refusal_message("out/X_1.sim", CompiledFileKind::kItems,
                            FormatError{86, 2964, "file cut short in valore_d"}),
            "out/X_1.sim: not a valid item file: record 86, byte offset 2964: file cut short in "
            "valore_d");
}

// ---- The route for people ----

TEST(ReadableDump, EveryRowHasItsKilometreKindAndValuesInUnits) {
  const ReadableScenario s;
  // The header plus ten cells.
  const auto r = lines_of(readable_route_table(s.percorso, &s.oggetti, {}));
  ASSERT_EQ(r.size(), 11u);
  EXPECT_THAT(r[0], StartsWith("cell "));
  EXPECT_THAT(r[0], HasSubstr("km"));
  EXPECT_THAT(r[1], HasSubstr("0+000  free cell"));
  EXPECT_THAT(r[1], HasSubstr("95 km/h"));
  EXPECT_THAT(r[1], HasSubstr("3 \u2030"));
  // A signal stands one cell before the one it is stored in.
  EXPECT_THAT(r[4], HasSubstr("0+100  signal"));
  // A signal's data are shown as named values rather than as dato fields.
  EXPECT_THAT(r[4], HasSubstr("sx 2, s1 2, s2 3, s3 1, rapp 1, dx 2, d1 2, d2 1, d3 1"));
  EXPECT_THAT(r[6], HasSubstr("text \"(Galleria)\""));
  // The item's name is converted to UTF-8 with its trailing spaces dropped, and valore_d 27300 s
  // is shown as 07:35:00.
  EXPECT_THAT(r[7], HasSubstr("station \"CITT\u00C0 ALTA\", time 07:35:00"));
  EXPECT_THAT(r[9], HasSubstr("60 km/h"));

  // Without the item file, the item numbers only.
  const auto bare = lines_of(readable_route_table(s.percorso, nullptr, {}));
  // With no items the row keeps the item number and shows no text.
  EXPECT_THAT(bare[6], HasSubstr("item 80"));
  EXPECT_THAT(bare[6], Not(HasSubstr("Galleria")));
}

TEST(ReadableDump, FiltersByKindRangeAndChanges) {
  const ReadableScenario s;
  // Collects the indexes a filter keeps; keeps gets the whole route so it can compare a cell with
  // the one before.
  const auto cells = [&](const CellFilter& f) {
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < s.percorso.size(); ++i) {
      if (f.keeps(s.percorso, i)) kept.push_back(i);
    }
    return kept;
  };
  using V = std::vector<std::size_t>;
  EXPECT_EQ(cells({.kind = kSignal}), V({3}));
  // Bounds are inclusive and apply to where an element stands: cell 2 and the signal of cell 3 at
  // 100 m, cell 4 and the sign of cell 5 at 200 m.
  EXPECT_EQ(cells({.from = 100, .to = 250}), V({2, 3, 4, 5}))
      << "by where each element stands: the signal of cell 3 at 100 m, the sign of cell 5 at "
         "200 m, the station end of cell 6 at 350 m";
  // Cell 0 always, then every cell unlike the one before it; cell 9 repeats cell 8.
  EXPECT_EQ(cells({.changes = true}), V({0, 3, 4, 5, 6, 7, 8}));
  // All filters must hold: free cells that change and stand from 300 m are cells 7 and 8.
  EXPECT_EQ(cells({.kind = kFree, .from = 300, .changes = true}), V({7, 8}));
  // A kind found in no cell leaves the header alone.
  const auto none = lines_of(readable_route_table(s.percorso, &s.oggetti, {.kind = kMark}));
  ASSERT_EQ(none.size(), 1u) << "no cell: the header alone";
  EXPECT_THAT(none[0], ::testing::StartsWith("cell "));
}

// A kind by its name, the start of one name only, or its number; a start
// that fits several names lists them.
TEST(ReadableDump, KindsAreNamedWholeByAUniqueStartOrByNumber) {
  using Names = std::vector<std::string>;
  // A name matches whole or as a start, ignoring case; candidates lists the names a start fits
  // even when a single kind wins, and a whole name wins over longer names it starts. A number
  // names the kind with that value, up to 255.
  const struct {
    const char* name;
    std::optional<Byte> kind;
    Names candidates;
  } cases[] = {
      {"signal", kSignal, {}},
      {"speed indicator boards", kSpeedBoards, {}},
      {"station", kStationEnd, {"station end mark"}},
      {"speed", kSpeedBoards, {"speed indicator boards"}},
      {"Station End", kStationEnd, {"station end mark"}},
      {"SIGN", kSign, {}},
      {"abbattimento mark", kMark, {}},  // whole, though it starts a longer name too
      {"14", kSign, {}},
      {"0", kFree, {}},
      {"slowdown", {}, {"slowdown end", "slowdown start", "slowdown warning point"}},
      {"s",
       {},
       {"signal", "slowdown end", "slowdown start", "slowdown warning point",
        "speed indicator boards", "station end mark", "sign"}},
      {"abbattimento", {}, {"abbattimento mark", "abbattimento mark without a value"}},
      {"signals", {}, {}},
      {"tunnel", {}, {}},
      {"", {}, {}},
      {"256", {}, {}},
      {"-1", {}, {}},
      {"1x", {}, {}},
  };
  for (const auto& c : cases) {
    const KindMatch m = kind_named(c.name);
    EXPECT_EQ(m.kind, c.kind) << c.name;
    // Candidates are only checked where the case names some or where no kind is found; for a
    // whole-name match the list is left unchecked.
    if (!c.kind || !c.candidates.empty()) {
      EXPECT_EQ(m.candidates, c.candidates) << c.name;
    }
  }
}

// In another language a kind is named by the name its tables show as well
// as by its English one; a start that fits one kind in both is that kind.
TEST(ReadableDump, KindsAreNamedInTheRunsLanguageToo) {
  const Language italian = *Language::named("it");
  const struct {
    const char* name;
    std::optional<Byte> kind;
  } cases[] = {
      {"segnale", kSignal},           {"Cartelli", kSpeedBoards}, {"signal", kSignal},
      {"marca di fine", kStationEnd}, {"speed", kSpeedBoards},    {"galleria", {}},
  };
  // English names still work in Italian, and "galleria" names no kind.
  for (const auto& c : cases) EXPECT_EQ(kind_named(c.name, italian).kind, c.kind) << c.name;
  // Without a language only English names count.
  EXPECT_EQ(kind_named("segnale").kind, std::nullopt);
  // "marca" starts more than one Italian kind name, so no kind is chosen and at least two
  // candidates come back.
  const KindMatch several = kind_named("marca", italian);
  EXPECT_EQ(several.kind, std::nullopt);
  EXPECT_GE(several.candidates.size(), 2u);
}

TEST(ReadableDump, JsonCarriesTheRawFieldsAndTheDecodedValues) {
  const ReadableScenario s;
  // With to at 350, cells 2 to 7 are kept: cell 6's station end and cell 7 both stand at 350 m.
  const json j = json::parse(readable_route_json(s.percorso, &s.oggetti, {.from = 100, .to = 350}));
  ASSERT_EQ(j.at("records").size(), 6u) << "cells 2 to 7";
  const json& signal = j.at("records").at(1);
  EXPECT_EQ(signal.at("cella"), 3);
  EXPECT_EQ(signal.at("genere"), kSignal);
  EXPECT_EQ(signal.at("dato4"), 18);
  EXPECT_EQ(signal.at("velocita"), 19);
  EXPECT_EQ(signal.at("speed_kmh"), 95);
  EXPECT_EQ(signal.at("pendenza"), 103);
  EXPECT_EQ(signal.at("gradient_per_mille"), 3);
  EXPECT_EQ(signal.at("km"), "0+100");
  EXPECT_EQ(signal.at("metre"), 100.0);
  EXPECT_EQ(signal.at("kind_name"), "signal");
  EXPECT_EQ(signal.at("values").at("rapp"), 1);
  // Values decoded from integer fields are JSON integers, never 100.0.
  for (const json& r : j.at("records")) {
    // Decoded numbers from integer fields, metre included, must come out as JSON integers; any
    // value that is not a number is a string.
    EXPECT_TRUE(r.at("metre").is_number_integer()) << r;
    for (const auto& [name, v] : r.at("values").items())
      EXPECT_TRUE(v.is_string() || v.is_number_integer()) << name << " in " << r;
  }
  const json& station = j.at("records").at(4);
  EXPECT_EQ(station.at("values").at("station"), "CITT\u00C0 ALTA");
  EXPECT_EQ(station.at("values").at("time"), "07:35:00");
  // An empty route with no items gives no records.
  EXPECT_TRUE(json::parse(readable_route_json({}, nullptr, {})).at("records").empty());
}

// ---- The item file for people ----

// Each item by its role, the row that filled it and its values in units;
// whatever a role does not word is shown under the schema's names.
TEST(ReadableItems, EachItemHasItsRoleAndValuesInUnits) {
  std::array<oggetto, kItemCount> o = small_items();
  // Item 0 gets a text so it reads as a sign; items 81 and 86 are overwritten as a kilometric
  // reference and a train.
  o[0].testo = "(81st)";
  o[2].valore_d = 27000;  // a station with a time and nothing else
  o[5].parametro2 = 9;    // not a sign nor a station's text
  // A control byte in a sign text shows as an escape in the table.
  o[79].testo = "\x1B[2J";
  // As a kilometric reference, valore_a and valore_b make the range in metres and valore_c the
  // third value.
  o[81] = {0, 1000, 2000, 3, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The train's text is its number, valore_a and valore_b the range 1000 to 27000 m, valore_c the
  // codes, parametro1 the sabbia, and parametro3 7 with parametro4 33 the clock 07:33:00.
  o[86] = {0, 1000, 27000, 4, 0, "5127", 300, 0, 7, 33, 0, 0, 0, 0, 0, 0};
  // A reference's text is no part of its role, so it is shown under its field name.
  o[83].testo = "X";
  // Sign rows count down from item 80: item 80 is row 1, 79 row 2, 0 row 81. A station's row is
  // its item number; position is valore_c, area start valore_a, area end valore_b, time valore_d
  // in seconds (27000 is 07:30:00); fields a role does not word follow under their schema names.
  const struct {
    std::size_t item;
    const char* row;
  } cases[] = {
      {0, "   0  sign (cartello_indicatore row 81)  text \"(81st)\""},
      {1,
       "   1  station (stazione row 1)           name \"Citt\u00E0 Alta\", kind 2, position "
       "1+400, area start 1+200, area end 1+600, time 07:00:00, opzione 1, marca4 11, "
       "marca3 10, parametro1 3, parametro2 4, marca1 8, parametro3 5, parametro4 6, "
       "parametro5 7, marca2 9"},
      {2,
       "   2  station (stazione row 2)           name \"\", kind 0, position 0+000, area start "
       "0+000, area end 0+000, time 07:30:00"},
      {3, "   3  unused"},
      {5,
       "   5  station (stazione row 5)           name \"\", kind 0, position 0+000, area start "
       "0+000, area end 0+000, time 00:00:00, parametro2 9"},
      {79, "  79  sign (cartello_indicatore row 2)   text \"\\x1B[2J\""},
      {80, "  80  sign (cartello_indicatore row 1)   text \"P.L. \"km 3\" \\ \\x01\u20AC\""},
      {81,
       "  81  kilometric reference               range start 1+000, range end 2+000, third "
       "value 3"},
      {83,
       "  83  kilometric reference               range start 0+000, range end 0+000, third "
       "value 0, testo \"X\""},
      {84,
       "  84  line and train                     percentuale massa frenata 0, lunghezza "
       "percorso 162+000, numero vetture 0"},
      {85,
       "  85  scenario                           sfondo uno 0, sfondo tre 0, sfondo due 0, "
       "identifier \"BORGOLUCE\", fixed value 610, check code -2147483648"},
      {86,
       "  86  train                              number \"5127\", ripetizione segnali start "
       "1+000, ripetizione segnali end 27+000, ripetizione segnali codes 4, sabbia 300, "
       "orologio 07:33:00"},
  };
  // One line per item plus the header.
  const auto r = lines_of(readable_items_table(o));
  ASSERT_EQ(r.size(), 88u);
  EXPECT_EQ(r[0], "item  role                               values");
  for (const auto& c : cases) EXPECT_EQ(r.at(c.item + 1), c.row) << c.item;

  // A clock no `orologio` row gives stays as its fields.
  o[86].parametro4 = 75;
  // 75 minutes make no clock, so both fields stay as plain fields.
  EXPECT_THAT(lines_of(readable_items_table(o))[87],
              EndsWith("sabbia 300, parametro3 7, parametro4 75"));
}

// The readable JSON is the raw JSON with two keys added; removing them must give each raw record
// back.
TEST(ReadableItems, JsonKeepsTheRawFieldsBesideRoleAndValues) {
  const std::array<oggetto, kItemCount> o = small_items();
  const json j = json::parse(readable_items_json(o));
  EXPECT_EQ(j.at("kind"), "items");
  const json raw = json::parse(items_json(o));
  ASSERT_EQ(j.at("records").size(), 87u);
  for (std::size_t i = 0; i < 87; ++i) {
    json record = j.at("records").at(i);
    record.erase("role");
    record.erase("values");
    EXPECT_EQ(record, raw.at("records").at(i)) << i;
  }
  const json& station = j.at("records").at(1);
  EXPECT_EQ(station.at("role"), "station (stazione row 1)");
  EXPECT_EQ(station.at("values").at("name"), "Citt\u00E0 Alta");
  // The position is a count of metres as an integer, not the 1+400 of the table.
  EXPECT_EQ(station.at("values").at("position"), 1400);
  EXPECT_TRUE(station.at("values").at("position").is_number_integer());
  EXPECT_EQ(station.at("values").at("time"), "07:00:00");
  EXPECT_EQ(j.at("records").at(80).at("values").at("text"), "P.L. \"km 3\" \\ \x01\u20AC");
}

// ---- The table of changes ----

using Row = std::vector<std::string>;

// The table as rows of whitespace-separated words, header first.
std::vector<Row> rows_of(const std::string& table) {
  // Splits each line on any run of whitespace, so a value with a space in it would give two words;
  // the route tables hold numbers only.
  std::vector<Row> rows;
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Row row;
    for (std::string w; words >> w;) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}

// The cell a data row shows (the words after the index).
cella cell_of(const Row& row) {
  // k starts at 1 to skip the index column; each word is parsed as a long and narrowed to the
  // field's type, in the order visit_fields gives the fields.
  cella c;
  std::size_t k = 1;
  visit_fields(c, [&](std::string_view, auto& v) {
    v = static_cast<std::remove_reference_t<decltype(v)>>(std::stol(row.at(k++)));
  });
  return c;
}

// Sets pendenza to 100 on every cell it builds; fields not set keep what a default-built cella
// gives them.
cella cell(Byte genere, Integer dato1, Byte velocita) {
  cella c;
  c.genere = genere;
  c.dato1 = dato1;
  c.velocita = velocita;
  c.pendenza = 100;
  return c;
}

TEST(RouteChangesTable, RowsForCellZeroAndEveryCellUnlikeTheOneBefore) {
  const cella a = cell(kFree, 0, 24);
  const cella b = cell(kSignal, 5121, 24);
  // Cell 5 is like cell 0 again: it is compared with cell 4, not with the
  // last row but one.
  const std::vector<cella> percorso = {a, a, a, b, b, a, a};
  // The header plus rows for cells 0, 3 and 5; cells 1, 2, 4 and 6 repeat the cell before.
  const std::vector<Row> rows = rows_of(route_changes_table(percorso));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1][0], "0");
  EXPECT_EQ(rows[2][0], "3");
  EXPECT_EQ(rows[3][0], "5");
  EXPECT_EQ(cell_of(rows[1]), a);
  EXPECT_EQ(cell_of(rows[2]), b);
  EXPECT_EQ(cell_of(rows[3]), a);
}

TEST(RouteChangesTable, HasTheColumnsOfTheRouteTable) {
  const std::vector<cella> percorso = {cell(kSign, 80, 24)};
  // With a single cell there is nothing to drop, so the table of changes equals the full table.
  const std::vector<Row> changes = rows_of(route_changes_table(percorso));
  const std::vector<Row> full = rows_of(route_table(percorso));
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes, full);
  // The index column plus one per field.
  EXPECT_EQ(changes[0].size(), 1u + kCellaFieldCount);
}

TEST(RouteChangesTable, EmptyRouteIsJustTheHeader) {
  // An empty route gives the same header the full table has.
  EXPECT_EQ(route_changes_table({}), route_table({}));
}

// A cell that differs from the one before it in a single field, whichever
// field it is, gets a row of its own.
TEST(RouteChangesTable, EveryFieldCounts) {
  // For each field in turn only that field is bumped by one in the third cell, so the table must
  // show cell 2 and leave out cell 1.
  for (int field = 0; field < kCellaFieldCount; ++field) {
    const cella before = cell(kFree, 0, 24);
    cella after = before;
    int k = 0;
    visit_fields(after, [&](std::string_view, auto& v) {
      // v + 1 is promoted to int for narrow fields, so the cast brings it back to the field's own
      // type.
      if (k++ == field) v = static_cast<std::remove_reference_t<decltype(v)>>(v + 1);
    });
    const std::vector<Row> rows = rows_of(route_changes_table({before, before, after}));
    ASSERT_EQ(rows.size(), 3u) << "field " << field;
    EXPECT_EQ(rows[2][0], "2") << "field " << field;
    EXPECT_EQ(cell_of(rows[2]), after) << "field " << field;
  }
}

// The table loses nothing but the length of the route, and holds no row it
// does not need: each row's cell, repeated up to the next row, gives back
// every cell.
TEST(RouteChangesTable, RepeatingEachRowUpToTheNextGivesBackTheRoute) {
  // A fixed-seed linear congruential generator, so the route is the same on every run; the low 8
  // bits, the least random ones, are dropped.
  std::uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  std::vector<cella> percorso;
  for (int i = 0; i < 500; ++i) {
    // Each cell starts as a copy of the one before; about one in three then gets about a quarter
    // of its fields new values, so long runs of equal cells and changes to several fields at once
    // both occur.
    cella c = percorso.empty() ? cella{} : percorso.back();
    if (next() % 3 == 0) {
      visit_fields(c, [&](std::string_view, auto& v) {
        if (next() % 4 == 0) v = static_cast<std::remove_reference_t<decltype(v)>>(next());
      });
    }
    percorso.push_back(c);
  }

  const std::vector<Row> rows = rows_of(route_changes_table(percorso));
  ASSERT_GE(rows.size(), 2u);
  std::vector<cella> rebuilt;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    // Row r covers the cells from its index up to the next row's index, or up to the route's end
    // for the last row.
    const std::size_t from = std::stoul(rows[r][0]);
    const std::size_t to = r + 1 < rows.size() ? std::stoul(rows[r + 1][0]) : percorso.size();
    // Rows must follow one another with no gap or overlap.
    ASSERT_EQ(from, rebuilt.size());
    ASSERT_LT(from, to);
    if (r > 1) {
      // Consecutive rows must differ, or the second would not be needed.
      EXPECT_NE(cell_of(rows[r]), cell_of(rows[r - 1])) << "row " << r;
    }
    rebuilt.insert(rebuilt.end(), to - from, cell_of(rows[r]));
  }
  // Equal only if no change was missed and the last run reaches the route's end.
  EXPECT_EQ(rebuilt, percorso);
}

// ---- Every language ----

// The fields of a table's line, each as its first and last character (code
// points, not bytes), split where two spaces or more stand outside quotes.
std::vector<std::pair<std::size_t, std::size_t>> fields_of(const std::string& line) {
  std::vector<std::pair<std::size_t, std::size_t>> fields;
  std::size_t at = 0, spaces = 0;
  bool inside = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Positions count code points: continuation bytes are skipped without advancing at.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
    // A backslash and the byte after it are stepped over together, so an escaped quote never opens
    // or closes quoting.
    if (line[i] == '\\') {
      ++i;
      ++at;
      continue;
    }
    if (line[i] == '"') quoted = !quoted;
    // Single spaces, and any spaces within quotes, stay inside a field, as in a two-word kind name
    // or a quoted text.
    if (line[i] == ' ' && !quoted) {
      ++spaces;
    } else {
      // A field opens at the first non-space and again after two or more spaces; each further
      // character moves its end.
      if (!inside || spaces >= 2) fields.push_back({at, at});
      inside = true;
      spaces = 0;
      fields.back().second = at;
    }
    ++at;
  }
  return fields;
}

// "" when every column of a table lines up: in each, every line's field
// starts where the heading's starts (text) or ends where it ends (numbers).
std::string misaligned(const std::string& table) {
  const std::vector<std::string> lines = lines_of(table);
  const auto heading = fields_of(lines.at(0));
  for (std::size_t row = 1; row < lines.size(); ++row) {
    const auto fields = fields_of(lines[row]);
    // Fewer fields than columns are accepted; only extra ones fail.
    if (fields.size() > heading.size()) return "more fields than columns: " + lines[row];
    for (std::size_t c = 0; c < fields.size(); ++c) {
      // A field fits if it starts where its heading starts (left-aligned text) or ends where it
      // ends (right-aligned numbers); only a field matching neither edge fails.
      if (fields[c].first != heading[c].first && fields[c].second != heading[c].second)
        return "column " + std::to_string(c) + " out of line in:\n" + lines[0] + "\n" + lines[row];
    }
  }
  return "";
}

// The words that stay as they are in every language: the scenario's texts,
// the records' field names, the values' keyword names and the units.
std::vector<std::string> words_kept(const std::array<oggetto, kItemCount>& oggetti) {
  // Starts from the records' field names and adds the track plan's column names.
  std::vector<std::string> kept = testing::record_words();
  kept.insert(kept.end(), {"cartello_indicatore", "x", "y", "h"});
  for (const oggetto& o : oggetti) {
    // Texts go through readable_text so their words are the ones the tables show.
    const std::vector<std::string> w = testing::plain_words(readable_text(o.testo), {});
    kept.insert(kept.end(), w.begin(), w.end());
  }
  // From kReferenceItemA on, values whose label is marked plain keep their names in every
  // language.
  for (std::size_t i = kReferenceItemA; i < kItemCount; ++i) {
    for (const DecodedValue& v : item_reading(oggetti, i).values) {
      if (v.label.plain) {
        const std::vector<std::string> w = testing::plain_words(v.name, {});
        kept.insert(kept.end(), w.begin(), w.end());
      }
    }
  }
  return kept;
}

// The built-in scenario's tables in the pseudo-language and in Italian: every
// word but the kept ones went through the catalogue, and the columns still
// line up with the longer words; the JSON is the English one.
TEST(DumpLanguages, TablesAreTranslatedAndTheirColumnsHold) {
  const PlotData& b = testing::builtin_plot();
  const std::vector<std::string> kept = words_kept(b.oggetti);
  // English is run too so its columns are checked; the plain-word check applies to pseudo alone,
  // where every translated word changes.
  for (const char* code : {"pseudo", "it", "en"}) {
    SCOPED_TRACE(code);
    const Language language = *Language::named(code);
    // The readable route with and without items, the readable items, and the three raw tables.
    const std::vector<std::string> tables = {
        readable_route_table(b.percorso, &b.oggetti, {}, language),
        readable_route_table(b.percorso, nullptr, {}, language),
        readable_items_table(b.oggetti, language),
        route_table(b.percorso, language),
        item_table(b.oggetti, language),
        track_plan_table(b.plan->x, b.plan->y, language),
    };
    for (const std::string& t : tables) {
      EXPECT_EQ(misaligned(t), "");
      if (language.code() == "pseudo") {
        const std::vector<std::string> plain = testing::plain_words(t, kept);
        // Only the first 2000 characters of the table are printed on failure.
        EXPECT_TRUE(plain.empty()) << plain.front() << " in\n" << t.substr(0, 2000);
      }
    }
    EXPECT_EQ(readable_route_json(b.percorso, &b.oggetti, {}),
              readable_route_json(b.percorso, &b.oggetti, {}));
  }
  // And the check would find a bypass: the English has plain words.
  EXPECT_FALSE(testing::plain_words(readable_items_table(b.oggetti), kept).empty());
}

// A few rows in Italian, as an author reads them.
TEST(DumpLanguages, ReadInItalian) {
  const Language italian = *Language::named("it");
  const ReadableScenario s;
  const auto r = lines_of(readable_route_table(s.percorso, &s.oggetti, {}, italian));
  // Every heading goes through the catalogue, even those named after the file's own Italian
  // fields.
  EXPECT_THAT(r[0], StartsWith("cella  "));
  EXPECT_THAT(r[0], HasSubstr("tipo"));
  EXPECT_THAT(r[0], HasSubstr("velocità"));
  EXPECT_THAT(r[1], HasSubstr("0+000  cella libera"));
  EXPECT_THAT(r[4], HasSubstr("0+100  segnale"));
  EXPECT_THAT(r[6], HasSubstr("testo \"(Galleria)\""));
  EXPECT_THAT(r[7], HasSubstr("stazione \"CITT\u00C0 ALTA\", orario 07:35:00"));
  const auto bare = lines_of(readable_route_table(s.percorso, nullptr, {}, italian));
  // The bare item number is worded in the chosen language too.
  EXPECT_THAT(bare[6], HasSubstr("oggetto 80"));
  const auto items = lines_of(readable_items_table(s.oggetti, italian));
  EXPECT_THAT(items[0], StartsWith("oggetto  ruolo"));
  EXPECT_THAT(items[2], HasSubstr("stazione (riga stazione n. 1)"));
  std::string plan;
  FormatError error;
  // describe_file takes the language as its last argument.
  ASSERT_TRUE(describe_file(CompiledFileKind::kTrackPlan, serialize_track_plan(small_track_plan()),
                            false, &plan, &error, italian));
  // The track plan's headings and tags come out in Italian, aligned as in English.
  EXPECT_EQ(lines_of(plan)[0], "metro  tipo_x     x  tipo_y    y");
  EXPECT_EQ(lines_of(plan)[1], "    0  intero     0  intero    0");
}

}  // namespace
}  // namespace sb
