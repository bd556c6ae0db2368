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
// "FILE: not a valid route file: record R, byte offset O: REASON", or for an
// empty file the words of refuse_if_empty.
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

}  // namespace sb
