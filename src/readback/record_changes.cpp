#include "readback/record_changes.h"

#include <type_traits>

namespace sb {

namespace {

// A field's value as FieldChange holds it.
template <typename Value>
std::string value_text(const Value& v) {
  if constexpr (std::is_same_v<Value, Text>) {
    return v;
  } else {
    return std::to_string(v);
  }
}

// The values of b are read in the same order as those of a: visit_fields
// walks the schema, so the i-th value of each is the same field.
template <typename Record>
std::vector<FieldChange> changes(const Record& a, const Record& b) {
  std::vector<FieldChange> out;
  if (a == b) return out;
  std::vector<std::string> in_a;
  visit_fields(a, [&](std::string_view, const auto& v) { in_a.push_back(value_text(v)); });
  std::size_t i = 0;
  visit_fields(b, [&](std::string_view name, const auto& v) {
    std::string in_b = value_text(v);
    if (in_b != in_a[i]) {
      const bool text = std::is_same_v<std::decay_t<decltype(v)>, Text>;
      out.push_back({name, std::move(in_a[i]), std::move(in_b), text});
    }
    ++i;
  });
  return out;
}

}  // namespace

std::vector<FieldChange> record_changes(const cella& a, const cella& b) {
  return changes(a, b);
}

std::vector<FieldChange> record_changes(const oggetto& a, const oggetto& b) {
  return changes(a, b);
}

std::string worded_changes(const std::vector<FieldChange>& changes,
                           std::string (*quoted)(std::string_view), std::string_view skip) {
  std::string s;
  for (const FieldChange& c : changes) {
    if (c.name == skip) continue;
    if (!s.empty()) s += ", ";
    s += c.name;
    s += ' ';
    s += c.text ? quoted(c.a) : c.a;
    s += " \u2192 ";
    s += c.text ? quoted(c.b) : c.b;
  }
  return s;
}

}  // namespace sb
