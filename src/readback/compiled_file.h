// A compiled file as the tools take it from an author: its kind named for
// people, a refusal worded with the file's name, the record and the byte
// offset, and a route that must have cells.
#pragma once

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
// "FILE: not a valid route file: record R, byte offset O: REASON".
std::string refusal_message(std::string_view file, CompiledFileKind g, const FormatError& e);

// decode_route for a file that an author gives to a tool: an empty file is
// refused as well, since every compiled route has cells.
bool decode_route_file(std::string_view bytes, std::vector<cella>* out, FormatError* err);

}  // namespace sb
