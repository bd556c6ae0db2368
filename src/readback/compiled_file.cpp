/*
 * Names compiled file kinds for messages, words the refusal of a file a decoder rejected, and
 * walks a track plan's type codes piece by piece. refuse_if_empty stores a fixed reason, and
 * refusal_text recognises an empty file by comparing FormatError::reason with that same constant,
 * so the check and its special wording stay paired. TrackPlanShape keeps its position between
 * calls to walk, so a type code or a value cut between two pieces resumes where the last piece
 * ended.
 */
#include "readback/compiled_file.h"

#include <algorithm>

#include "translation/language.h"

namespace sb {

namespace {

// The reason of refuse_if_empty, by which refusal_message knows it.
constexpr const char* kEmptyFile = "the file is empty (0 bytes)";

}  // namespace

const char* describe_kind(CompiledFileKind g) {
  switch (g) {
    case CompiledFileKind::kRoute:
      return "route file";
    case CompiledFileKind::kItems:
      return "item file";
    case CompiledFileKind::kTrackPlan:
      return "track plan";
  }
  // Reached only for a value outside the three enumerators.
  return "compiled file";
}

namespace {

Message reason_of(const FormatError& e) {
  // An explicit message text takes precedence; otherwise the bare reason is shown untranslated.
  return e.text.empty() ? plain(e.reason) : e.text;
}

}  // namespace

Message refusal_text(std::string_view file, CompiledFileKind g, const FormatError& e) {
  const bool empty = e.reason == kEmptyFile;
  switch (g) {
    case CompiledFileKind::kRoute:
      if (empty)
        return tr(
            "{1}: the file is empty (0 bytes), which no route file is: compile the "
            "sources again",
            file);
      return tr("{1}: not a valid route file: record {2}, byte offset {3}: {4}", file, e.record,
                e.offset, reason_of(e));
    case CompiledFileKind::kItems:
      if (empty)
        return tr(
            "{1}: the file is empty (0 bytes), which no item file is: compile the "
            "sources again",
            file);
      return tr("{1}: not a valid item file: record {2}, byte offset {3}: {4}", file, e.record,
                e.offset, reason_of(e));
    case CompiledFileKind::kTrackPlan:
      // The track plan leaves the switch to share the wording below, as any unlisted kind does.
      break;
  }
  if (empty)
    return tr(
        "{1}: the file is empty (0 bytes), which no track plan is: compile the "
        "sources again",
        file);
  return tr("{1}: not a valid track plan: record {2}, byte offset {3}: {4}", file, e.record,
            e.offset, reason_of(e));
}

std::string refusal_message(std::string_view file, CompiledFileKind g, const FormatError& e) {
  return english().say(refusal_text(file, g, e));
}

bool refuse_if_empty(std::string_view bytes, FormatError* err) {
  if (!bytes.empty()) return true;
  // The error is reported at record 0, byte offset 0.
  if (err != nullptr) *err = FormatError{0, 0, kEmptyFile};
  return false;
}

bool decode_route_file(std::string_view bytes, std::vector<cella>* out, FormatError* err) {
  // The && short-circuits, so decode_route never sees empty bytes.
  return refuse_if_empty(bytes, err) && decode_route(bytes, out, err);
}

bool TrackPlanShape::walk(std::string_view piece) {
  std::size_t i = 0;
  const std::size_t n = piece.size();
  // good_ never becomes true again, so after one bad code every later piece returns false at once.
  while (good_ && i < n) {
    if (skip_ > 0) {
      // A value's payload may run past this piece. A double with 3 bytes left in the piece carries
      // skip_ 5 into the next call.
      const std::size_t k = std::min(skip_, n - i);
      i += k;
      skip_ -= k;
      continue;
    }
    // The type code is two bytes, low byte first. A code cut after its first byte keeps
    // code_bytes_ at 1 for the next piece.
    code_ |= unsigned{static_cast<Byte>(piece[i++])} << (8 * code_bytes_);
    if (++code_bytes_ < 2) continue;
    if (code_ == static_cast<unsigned>(TrackValueType::kInteger)) {
      skip_ = 2;
    } else if (code_ == static_cast<unsigned>(TrackValueType::kDouble)) {
      skip_ = 8;
    } else if (code_ != static_cast<unsigned>(TrackValueType::kEmpty)) {
      good_ = false;
    }
    code_ = 0;
    code_bytes_ = 0;
    // Each value counts, empty ones included, which is the count whose parity complete() checks.
    ++count_;
  }
  return good_;
}

}  // namespace sb
