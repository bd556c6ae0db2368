/*
 * Keeps one table row per compiler error code, holding its message text, up to two limits that
 * fill the text's places, a position flag, what the code points at (a row, a cell or nothing), the
 * placement of its cell if any, a second flag and a hint. Every lookup goes through error_code, a
 * linear search by code, and the message and hint functions fill the table's texts with that row's
 * limits. The English versions render those messages through english(), and ReadError keeps both
 * the English text and the message it came from.
 */
#include "compiler/error_codes.h"

#include <algorithm>
#include <array>

#include "compiler/compiled_files.h"
#include "compiler/input_limits.h"
#include "translation/language.h"

namespace sb {

namespace {

using P = Placement;
// Short names for the targets, so that each row of the table below stays compact.
constexpr auto kRow = CodeTarget::kRow;
constexpr auto kCell = CodeTarget::kCell;
constexpr auto kNothing = CodeTarget::kNothing;
// An empty placement, for the codes whose row names no cell placement.
constexpr std::optional<Placement> kNoCell;

// The declared count must match the rows written: one row too many fails to compile, and one too
// few leaves a trailing row zero-initialised with code 0, which the sorting check below then
// refuses. A row that gives one limit, such as {kMaxLineLength}, gets 0 as its second.
constexpr std::array<ErrorCodeInfo, 39> kTable = {{
    {kNoError, N_("no error"), {}, false, kNothing, kNoCell, false, ""},
    {kLineTooLong,
     N_("line length above {1} m"),
     {kMaxLineLength},
     false,
     kRow,
     kNoCell,
     false,
     N_("give a length of at most {1} m")},
    {kProgressiveNotMultiple,
     N_("kilometric progressive bound not a multiple of {1}"),
     {kCellLength},
     false,
     kNothing,
     kNoCell,
     false,
     N_("give bounds that are multiples of 50")},
    {kRepetitionStart,
     N_("signal repetition start not a multiple of {1}"),
     {kCellLength},
     false,
     kRow,
     kNoCell,
     false,
     N_("give a multiple of 50")},
    {kRepetitionEnd,
     N_("signal repetition end not a multiple of {1}"),
     {kCellLength},
     false,
     kRow,
     kNoCell,
     false,
     N_("give a multiple of 50, or 0 for no repetition")},
    {kRepetitionCodes,
     N_("signal repetition keyword holds neither \"4\" nor \"9\""),
     {},
     false,
     kRow,
     kNoCell,
     false,
     N_("write `ripetizione segnali 4 codici` or `ripetizione segnali 9 codici`")},
    {kSignCellTaken,
     N_("sign on a cell that is already taken"),
     {},
     true,
     kRow,
     P::kPoint,
     false,
     N_("move the sign to a cell of its own")},
    {kAbbattimentoCellTaken,
     N_("abbattimento point on a cell that is already taken"),
     {},
     true,
     kRow,
     P::kCellStart,
     false,
     N_("move the point by 50 m or more")},
    {kStationNotMultipleOf50,
     N_("station position not a multiple of {1}"),
     {kCellLength},
     true,
     kRow,
     kNoCell,
     false,
     N_("round the position to a multiple of 50")},
    {kStationLength,
     N_("station length not a multiple of {1}"),
     {kStationLengthUnit},
     true,
     kRow,
     kNoCell,
     false,
     N_("give a length that is a multiple of 100")},
    {kTooManyStations,
     N_("too many stations: the station items reached the sign texts"),
     {},
     false,
     kRow,
     kNoCell,
     false,
     N_("give fewer stations, or fewer signs in the line source")},
    {kNoRoomBeforeSignal,
     N_("no room for a mark before a signal that precedes a slowdown warning point"),
     {},
     true,
     kCell,
     P::kCellStart,
     false,
     N_("keep the 100 m before the signal free of other elements")},
    {kNoRoomBeforeSlowdown,
     N_("no room for a mark before a slowdown"),
     {},
     true,
     kCell,
     P::kCellStart,
     false,
     N_("clear one cell in each of the stretches 250 to 350, 550 to 650 and 900 to 1000 m before "
        "the "
        "slowdown")},
    {kNoRoomInSlowdown,
     N_("no room for a mark inside or after a slowdown"),
     {},
     true,
     kCell,
     P::kCellStart,
     false,
     N_("keep the slowdown, and the 100 m before the next signal after it, free of other "
        "elements")},
    {kBeyondRange,
     N_("position beyond the described range of the line"),
     {},
     true,
     kRow,
     kNoCell,
     false,
     N_("correct the position, or lengthen the line")},
    {kSignalCellTaken,
     N_("signal on a cell that is already taken"),
     {},
     true,
     kRow,
     P::kPoint,
     false,
     N_("move the signal to a cell of its own")},
    {kWarningCellTaken,
     N_("slowdown warning point on a cell that is already taken"),
     {},
     true,
     kRow,
     P::kWarningPoint,
     false,
     N_("move the slowdown, or the element 1200 m before its start")},
    {kStartCellTaken,
     N_("slowdown start on a cell that is already taken"),
     {},
     true,
     kRow,
     P::kPoint,
     false,
     N_("move the slowdown, or the element at its start")},
    {kEndCellTaken,
     N_("slowdown end on a cell that is already taken"),
     {},
     true,
     kRow,
     kNoCell,
     false,
     N_("shorten or lengthen the slowdown by 50 m, or move the element at its end")},
    {kBeforeWarningTaken,
     N_("a cell before the slowdown warning point is already taken"),
     {},
     true,
     kRow,
     kNoCell,
     false,
     N_("free the 200 m before the warning point, or give f_ta 0")},
    {kBoardsCellTaken,
     N_("speed indicator boards on a cell that is already taken"),
     {},
     true,
     kRow,
     P::kPoint,
     false,
     N_("move the boards to a cell of their own")},
    {kStationsTooClose,
     N_("station area begins less than {1} m after the previous station's area"),
     {kStationGap},
     true,
     kRow,
     kNoCell,
     false,
     N_("move the stations apart, or shorten their areas")},
    {kStationAtLineStart,
     N_("station area ends at or before {1} m"),
     {kStationEndMinimum},
     false,
     kRow,
     kNoCell,
     false,
     N_("move the station further along, or make it longer")},
    {kReadFailure, N_("the source cannot be read"), {}, false, kRow, kNoCell, false, ""},
    {kLineSourceMissing,
     N_("line source missing"),
     {},
     false,
     kNothing,
     kNoCell,
     false,
     N_("make sure that nothing else deletes or locks the sources")},
    {kNoGenerale,
     N_("no \"[generale]\" section in the line source"),
     {},
     false,
     kRow,
     kNoCell,
     false,
     N_("begin the file with [generale] and the general rows")},
    {kBadCurve,
     N_("curve keyword without a class digit 1 to 6, or track plan beyond {1} m"),
     {kGeometryLimit},
     false,
     kRow,
     kNoCell,
     false,
     N_("write `curvad` or `curvas` and a digit 1 to 6, and end the curves before metre 1000000")},
    {kNegativeLength,
     N_("line length below 0"),
     {},
     false,
     kRow,
     kNoCell,
     false,
     N_("give the length in metres, 0 or more")},
    {kBeforeRouteStart,
     N_("element before the start of the route"),
     {},
     true,
     kRow,
     kNoCell,
     false,
     N_("positions start at 0")},
    {kBeyondLastCell,
     N_("element reaches beyond the last cell of the route"),
     {},
     true,
     kRow,
     kNoCell,
     false,
     N_("shorten it, or lengthen the line")},
    {kTooManySigns,
     N_("too many signs: at most {1} sign texts fit"),
     {kSignSlots},
     true,
     kRow,
     kNoCell,
     false,
     N_("drop signs")},
    {kTooManyMountainSpans,
     N_("too many mountain spans: at most {1} fit"),
     {kMaxMountainSpans},
     true,
     kRow,
     kNoCell,
     false,
     N_("join neighbouring spans")},
    {kCurveBeyondTrackPlan,
     N_("curve runs past the end of the track plan"),
     {},
     true,
     kRow,
     kNoCell,
     false,
     N_("shorten the curve, or correct its start or length")},
    {kSourceTooLarge,
     N_("source file larger than {1} bytes"),
     {static_cast<std::int64_t>(kMaxSourceBytes)},
     false,
     kRow,
     kNoCell,
     false,
     N_("give the right file: a real source is far smaller")},
    {kFieldTooLong,
     N_("field longer than {1} bytes"),
     {static_cast<std::int64_t>(kMaxFieldBytes)},
     false,
     kRow,
     kNoCell,
     false,
     N_("give the right file, and end each row with a line end")},
    {kTrainNoGenerale,
     N_("no \"[generale]\" section in the train source"),
     {},
     false,
     kRow,
     kNoCell,
     false,
     N_("begin the file with [generale] and the train's rows")},
    {kNotText,
     N_("source file is not Windows-1252 text"),
     {},
     false,
     kRow,
     kNoCell,
     false,
     N_("save the file as Windows-1252 (ANSI) text")},
    {kReservedSlotSet,
     N_("a reserved slot (item 85 parametro1 or cell 1 dato1) was already set by the sources"),
     {},
     false,
     kCell,
     kNoCell,
     true,
     N_("keep the first 100 m of the line free of elements")},
    {kCheckCodeSlotSet,
     N_("a check code slot (item 85 valore_d or cell 1 dato2) was already set by the sources"),
     {},
     false,
     kCell,
     kNoCell,
     true,
     N_("keep the first 100 m of the line free of elements")},
}};

// std::is_sorted with < accepts equal neighbours, so a code written twice passes this check;
// error_code would then always return the first of the two rows.
static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const ErrorCodeInfo& a, const ErrorCodeInfo& b) {
                               return a.code < b.code;
                             }),
              "the code table is in ascending order of code");

}  // namespace

// A view of the table itself, which lives in static storage, so the span stays valid for the whole
// run of the program.
std::span<const ErrorCodeInfo> error_code_table() {
  return kTable;
}

// A plain scan that does not use the sorted order; with 39 rows that is cheap. Any code that has
// no row, including negative or large values, gives nullptr.
const ErrorCodeInfo* error_code(Long code) {
  const auto it = std::find_if(kTable.begin(), kTable.end(),
                               [&](const ErrorCodeInfo& v) { return v.code == code; });
  return it == kTable.end() ? nullptr : &*it;
}

namespace {

// A text of the table as a message, its places filled by the limits.
Message with_limits(std::string_view text, const std::int64_t (&limits)[2]) {
  // Both limits are always passed. A text with only {1}, or with no place at all, leaves the rest
  // unused, and a row without limits passes zeros.
  return tr(text, limits[0], limits[1]);
}

}  // namespace

// An unknown code still gets a message, never an empty one, so callers can print any code they
// meet.
Message error_message_text(Long code) {
  const ErrorCodeInfo* info = error_code(code);
  if (info == nullptr) return tr("unknown error code");
  return with_limits(info->text, info->limits);
}

// An empty Message means there is no hint: the code is unknown, or its row has an empty hint, as
// kNoError and kReadFailure have.
Message error_hint_text(Long code) {
  const ErrorCodeInfo* info = error_code(code);
  if (info == nullptr || info->hint.empty()) return {};
  return with_limits(info->hint, info->limits);
}

// The English text for scripts and logs. It is built from the same message as the translated one,
// so the two cannot drift apart.
std::string error_message(Long code) {
  return english().say(error_message_text(code));
}

std::string error_hint(Long code) {
  return english().say(error_hint_text(code));
}

// what() carries the English text, while reason_ keeps the message itself so that it can later be
// shown in another language.
ReadError::ReadError(Message reason)
    : std::runtime_error(english().say(reason)), reason_(std::move(reason)) {}

// False both for an unknown code and for a row whose position flag is unset; callers cannot tell
// these two cases apart from the result alone.
bool code_has_position(Long code) {
  const ErrorCodeInfo* info = error_code(code);
  return info != nullptr && info->has_position;
}

}  // namespace sb
