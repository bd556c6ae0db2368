// The one comparison of two records that `diff` and the round trip share:
// each field of either record, changed alone, is found under its own name
// with both values, so that no field is skipped or paired with another's
// value; unchanged records give nothing.
#include "readback/record_changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sb {
namespace {

// The names of a record's fields, in the schema's order.
template <typename Record>
std::vector<std::string_view> field_names() {
  std::vector<std::string_view> names;
  Record r{};
  visit_fields(r, [&](std::string_view name, const auto&) { names.push_back(name); });
  return names;
}

// A record whose field k holds k + 1 (a text "T" and k + 1), then with field
// `changed` set to 100 + changed (a text "x,é"): every value distinct, so that
// a value paired with another field's name shows.
template <typename Record>
Record numbered(std::optional<std::size_t> changed = std::nullopt) {
  Record r{};
  std::size_t k = 0;
  visit_fields(r, [&](std::string_view, auto& v) {
    using T = std::decay_t<decltype(v)>;
    const bool is_changed = changed == k;
    if constexpr (std::is_same_v<T, Text>) {
      v = is_changed ? "x,\xe9" : "T" + std::to_string(k + 1);
    } else {
      v = static_cast<T>(is_changed ? 100 + k : k + 1);
    }
    ++k;
  });
  return r;
}

template <typename Record>
void expect_each_field_found_alone() {
  const Record a = numbered<Record>();
  EXPECT_TRUE(record_changes(a, a).empty());
  const std::vector<std::string_view> names = field_names<Record>();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::vector<FieldChange> changes = record_changes(a, numbered<Record>(i));
    ASSERT_EQ(changes.size(), 1u) << names[i];
    EXPECT_EQ(changes[0].name, names[i]);
    const bool text = names[i] == "testo";
    EXPECT_EQ(changes[0].text, text) << names[i];
    EXPECT_EQ(changes[0].a, (text ? "T" : "") + std::to_string(i + 1)) << names[i];
    EXPECT_EQ(changes[0].b, text ? "x,\xe9" : std::to_string(100 + i)) << names[i];
  }
}

TEST(RecordChanges, EachFieldOfACellAndOfAnItemIsFoundAlone) {
  expect_each_field_found_alone<cella>();
  expect_each_field_found_alone<oggetto>();
}

TEST(RecordChanges, SeveralChangesComeInTheSchemasOrderWithTheTextAsStored) {
  oggetto a{};
  oggetto b{};
  b.valore_d = 27300;
  b.testo = "CASCINE \xc8";
  b.genere = 7;
  const std::vector<FieldChange> changes = record_changes(a, b);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].name, "genere");
  EXPECT_EQ(changes[1].name, "testo");
  EXPECT_EQ(changes[1].b, "CASCINE \xc8");
  EXPECT_EQ(changes[2].name, "valore_d");
  EXPECT_EQ(changes[2].a, "0");
  EXPECT_EQ(changes[2].b, "27300");
}

}  // namespace
}  // namespace sb
