// The fields in which two records of the same kind differ, named and in the
// order of the schema (SB_CELLA_FIELDS, SB_OGGETTO_FIELDS in
// compiler/route_model.h). `diff` and the round trip of `decompile` word
// them with worded_changes, each quoting a text in its own way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/route_model.h"

namespace sb {

// One field that differs: its name, and its value in each record, a number
// in decimal or a text as it is stored (Windows-1252, without quotes).
struct FieldChange {
  std::string_view name;
  std::string a;
  std::string b;
  bool text = false;  // the field is a text
};

std::vector<FieldChange> record_changes(const cella& a, const cella& b);
std::vector<FieldChange> record_changes(const oggetto& a, const oggetto& b);

// "dato1 22 → 23, testo "A" → "B"": the changes one after another, but for
// the field named `skip`; a text's values as `quoted` words them.
std::string worded_changes(const std::vector<FieldChange>& changes,
                           std::string (*quoted)(std::string_view), std::string_view skip = {});

}  // namespace sb
