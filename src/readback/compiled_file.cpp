#include "readback/compiled_file.h"

namespace sb {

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

bool decode_route_file(std::string_view bytes, std::vector<cella>* out, FormatError* err) {
  if (bytes.empty()) {
    if (err != nullptr) *err = FormatError{0, 0, "the file is empty; a compiled route has cells"};
    return false;
  }
  return decode_route(bytes, out, err);
}

}  // namespace sb
