#include "readback/compiled_file.h"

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
  return "compiled file";
}

std::string refusal_message(std::string_view file, CompiledFileKind g, const FormatError& e) {
  std::string s(file);
  if (e.reason == kEmptyFile) {
    return s + ": " + kEmptyFile + ", which no " + describe_kind(g) +
           " is: compile the sources again";
  }
  s += ": not a valid ";
  s += describe_kind(g);
  s += ": record ";
  s += std::to_string(e.record);
  s += ", byte offset ";
  s += std::to_string(e.offset);
  s += ": ";
  s += e.reason;
  return s;
}

bool refuse_if_empty(std::string_view bytes, FormatError* err) {
  if (!bytes.empty()) return true;
  if (err != nullptr) *err = FormatError{0, 0, kEmptyFile};
  return false;
}

bool decode_route_file(std::string_view bytes, std::vector<cella>* out, FormatError* err) {
  return refuse_if_empty(bytes, err) && decode_route(bytes, out, err);
}

}  // namespace sb
