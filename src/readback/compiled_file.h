// A compiled file as the tools take it from an author: its kind named for
// people, a refusal worded with the file's name, the record and the byte
// offset, and a route that must have cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiled_files.h"
#include "compiler/route_model.h"
#include "sources/file_names.h"

namespace sb {

// "route file", "item file", "track plan": for messages.
const char* describe_kind(CompiledFileKind g);

// The text that a refused file gets on the error stream:
// "FILE: not a valid route file: record R, byte offset O: REASON", or for an
// empty file the words of refuse_if_empty.
Message refusal_text(std::string_view file, CompiledFileKind g, const FormatError& e);
// The same in English.
std::string refusal_message(std::string_view file, CompiledFileKind g, const FormatError& e);

// Every compiled file holds records, so that a file of no bytes is none of
// them (a write cut short, a file emptied by hand). Every tool refuses it
// before its decoder sees it, through this check, and refusal_message words
// it "FILE: the file is empty (0 bytes), which no route file is: compile the
// sources again". False with *err set when `bytes` is empty.
bool refuse_if_empty(std::string_view bytes, FormatError* err);

// decode_route for a file that an author gives to a tool: an empty file is
// refused as well (refuse_if_empty).
bool decode_route_file(std::string_view bytes, std::vector<cella>* out, FormatError* err);

// The walk of track_plan_is_well_formed over the type codes of a track plan,
// given piece by piece: a value may straddle two pieces. It names no fault;
// a plan it does not call complete is for the decoder to name.
class TrackPlanShape {
 public:
  // Walks the next piece; false at a type code that is not 0, 2 or 5.
  bool walk(std::string_view piece);
  // True when every code was good, the last value whole and the values
  // come in pairs.
  bool complete() const { return good_ && skip_ == 0 && code_bytes_ == 0 && count_ % 2 == 0; }

 private:
  bool good_ = true;
  std::size_t skip_ = 0;  // bytes of the current value still to pass over
  int code_bytes_ = 0;    // bytes of the current type code seen so far
  unsigned code_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace sb
