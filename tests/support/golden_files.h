// Golden files for tests that pin what the program writes: each suite keeps
// its files in a folder of its own under tests/golden/ (SHA-256 of every file
// in sha256.txt, and readable dumps beside them). A difference is shown as the
// first lines that differ.
//
// When a change of the output is intended, SCENARIO_BUILDER_UPDATE_GOLDEN=1
// makes the tests rewrite their golden files in the source tree (and pass);
// the diff of the dumps then shows what the change did.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/sha256.h"

namespace sb::testing {

constexpr char kUpdateGoldenVariable[] = "SCENARIO_BUILDER_UPDATE_GOLDEN";

// The list of hashes in a golden folder.
constexpr char kGoldenHashes[] = "sha256.txt";

inline bool updating_golden() {
  const char* v = std::getenv(kUpdateGoldenVariable);
  return v != nullptr && std::string_view(v) == "1";
}

inline std::string update_advice() {
  return std::string("If the change is intended, run the tests with ") + kUpdateGoldenVariable +
         "=1 to rewrite the golden files, and review their diff.";
}

// ---- Readable differences ----

// ---- Readable differences ----

inline std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Where two lists of lines differ: the runs of lines that only one of them
// has, in order, from the shortest edit script (Myers' O(ND) algorithm).
// A hunk holds expected lines [expected_from, expected_to) where the actual
// text holds [actual_from, actual_to); either range may be empty.
struct Hunk {
  std::size_t expected_from, expected_to;
  std::size_t actual_from, actual_to;
  bool operator==(const Hunk&) const = default;
};

inline std::vector<Hunk> hunks_of(const std::vector<std::string_view>& a,
                                  const std::vector<std::string_view>& b) {
  // The common head and tail are no part of any hunk, and keep the search
  // below to the lines that changed.
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  const long n = static_cast<long>(a.size() - head - tail);
  const long m = static_cast<long>(b.size() - head - tail);
  if (n == 0 && m == 0) return {};
  auto same = [&](long x, long y) { return a[head + x] == b[head + y]; };

  // Beyond this many edits the texts have little in common: one hunk for all
  // that lies between the common head and tail says as much.
  constexpr long kMaxEdits = 1000;
  const long max_d = std::min(n + m, kMaxEdits);
  // trace[d][k + d]: the furthest x on diagonal k = x - y after d edits.
  std::vector<std::vector<long>> trace;
  std::vector<long> v(2 * max_d + 3, 0);
  const long offset = max_d + 1;
  long found = -1;
  for (long d = 0; d <= max_d && found < 0; ++d) {
    for (long k = -d; k <= d; k += 2) {
      long x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                   ? v[offset + k + 1]
                   : v[offset + k - 1] + 1;
      long y = x - k;
      while (x < n && y < m && same(x, y)) ++x, ++y;
      v[offset + k] = x;
      if (x >= n && y >= m) found = d;
    }
    trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
  }
  if (found < 0) return {{head, head + n, head, head + m}};

  // Back from the end: each edit is one line of a alone or one of b alone.
  std::vector<Hunk> hunks;
  long x = n, y = m;
  for (long d = found; d > 0; --d) {
    const std::vector<long>& before = trace[d - 1];
    const long k = x - y;
    auto at = [&](long kk) { return before[kk + d - 1]; };
    const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
    const long prev_k = down ? k + 1 : k - 1;
    const long prev_x = at(prev_k);
    const long prev_y = prev_x - prev_k;
    while (x > prev_x && y > prev_y) --x, --y;  // the lines in common
    const std::size_t ex = head + x, ey = head + y;
    if (!hunks.empty() && hunks.back().expected_from == ex && hunks.back().actual_from == ey) {
      // Next to the hunk after it: the same hunk.
      if (down)
        --hunks.back().actual_from;
      else
        --hunks.back().expected_from;
    } else {
      hunks.push_back(down ? Hunk{ex, ex, ey - 1, ey} : Hunk{ex - 1, ex, ey, ey});
    }
    x = prev_x;
    y = prev_y;
  }
  std::reverse(hunks.begin(), hunks.end());
  return hunks;
}

// The first places where two texts differ, each line with its number and
// whether it is expected or this run's; the header line of the table with
// them, for the column names.
inline std::string line_differences(std::string_view expected, std::string_view actual) {
  constexpr std::size_t kHunksShown = 5;
  constexpr std::size_t kLinesShown = 6;
  const std::vector<std::string_view> want = lines_of(expected);
  const std::vector<std::string_view> got = lines_of(actual);
  const std::vector<Hunk> hunks = hunks_of(want, got);

  std::ostringstream s;
  s << hunks.size() << (hunks.size() == 1 ? " place differs" : " places differ") << "; "
    << want.size() << " lines expected, " << got.size() << " in this run.\n";
  if (hunks.empty()) {
    s << "  (the lines are the same: the texts differ only in the end of the last line)\n";
    return s.str();
  }
  const std::size_t width = std::to_string(std::max(want.size(), got.size())).size();
  auto show = [&](const char* side, const std::vector<std::string_view>& lines, std::size_t from,
                  std::size_t to) {
    for (std::size_t i = from; i < to && i < from + kLinesShown; ++i) {
      s << "  " << side << " " << std::string(width - std::to_string(i + 1).size(), ' ') << i + 1
        << ": " << lines[i] << "\n";
    }
    if (to - from > kLinesShown) s << "  ... and " << to - from - kLinesShown << " more\n";
  };
  if (hunks.front().expected_from != 0 && hunks.front().actual_from != 0) {
    s << "  header   " << std::string(width, ' ') << ": " << got.front() << "\n";
  }
  for (std::size_t h = 0; h < hunks.size() && h < kHunksShown; ++h) {
    const Hunk& hunk = hunks[h];
    if (h != 0) s << "\n";
    if (hunk.expected_from == hunk.expected_to) {
      s << "  only in this run, "
        << (hunk.expected_from == 0 ? std::string("before the first expected line")
                                    : "after expected line " + std::to_string(hunk.expected_from))
        << ":\n";
    } else if (hunk.actual_from == hunk.actual_to) {
      s << "  missing in this run, "
        << (hunk.actual_from == 0 ? std::string("before its first line")
                                  : "after its line " + std::to_string(hunk.actual_from))
        << ":\n";
    }
    show("expected", want, hunk.expected_from, hunk.expected_to);
    show("actual  ", got, hunk.actual_from, hunk.actual_to);
  }
  if (hunks.size() > kHunksShown)
    s << "  ... and " << hunks.size() - kHunksShown << " more places\n";
  return s.str();
}

// ---- One folder of golden files ----

class GoldenFolder {
 public:
  // The folder NAME under SCENARIO_BUILDER_GOLDEN_DIR.
  explicit GoldenFolder(std::string name) : name_(std::move(name)) {}

  std::filesystem::path path(std::string_view file) const {
    return std::filesystem::path(SCENARIO_BUILDER_GOLDEN_DIR) / name_ / file;
  }

  std::optional<std::string> read(std::string_view file) const {
    std::ifstream in(path(file), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Writes the golden file when its bytes are not these already, and says so.
  void rewrite(std::string_view file, const std::string& bytes) const {
    const std::filesystem::path p = path(file);
    if (read(file) == bytes) {
      std::cout << "golden file up to date: " << p.string() << "\n";
      return;
    }
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + p.string());
    std::cout << "golden file rewritten: " << p.string() << "\n";
  }

  std::string missing(std::string_view file) const {
    return "golden file " + path(file).string() + " is missing. " + update_advice();
  }

  // A text of this run against its golden file, or the golden file rewritten.
  void check_text(std::string_view file, std::string_view what, const std::string& actual) const {
    if (updating_golden()) {
      rewrite(file, actual);
      return;
    }
    const std::optional<std::string> expected = read(file);
    ASSERT_TRUE(expected.has_value()) << missing(file);
    if (*expected != actual) {
      ADD_FAILURE() << path(file).string() << " does not match " << what << ":\n"
                    << line_differences(*expected, actual) << update_advice();
    }
  }

  // Every file of this run, by name, against the hashes of sha256.txt: a
  // file that differs, one pinned but not made, and one made but not
  // pinned each fail. where_to_look(name) says what else pins a file.
  void check_hashes(const std::map<std::string, std::string>& files,
                    const std::function<std::string(const std::string&)>& where_to_look) const {
    if (updating_golden()) {
      rewrite(kGoldenHashes, hash_list(files));
      return;
    }
    const std::optional<std::string> golden = read(kGoldenHashes);
    ASSERT_TRUE(golden.has_value()) << missing(kGoldenHashes);
    const std::map<std::string, std::string> expected = parse_hash_list(*golden);
    for (const auto& [name, hash] : expected) {
      const auto it = files.find(name);
      if (it == files.end()) {
        ADD_FAILURE() << name << ": pinned in " << path(kGoldenHashes).string()
                      << " but this run did not make it";
        continue;
      }
      const std::string actual = sha256_hex(it->second);
      if (actual != hash) {
        ADD_FAILURE() << name << ": SHA-256 differs\n  expected: " << hash
                      << "\n  actual:   " << actual << "\n  " << where_to_look(name)
                      << "\n  this run's file: " << keep_for_inspection(name, it->second) << "\n"
                      << update_advice();
      }
    }
    for (const auto& [name, bytes] : files) {
      if (expected.count(name) == 0) {
        ADD_FAILURE() << name << ": made by this run but not pinned in "
                      << path(kGoldenHashes).string() << "\n"
                      << update_advice();
      }
    }
  }

  // sha256.txt: "HEX  NAME" per line, as sha256sum prints and checks it.
  static std::string hash_list(const std::map<std::string, std::string>& files) {
    std::string s;
    for (const auto& [name, bytes] : files) s += sha256_hex(bytes) + "  " + name + "\n";
    return s;
  }

  static std::map<std::string, std::string> parse_hash_list(std::string_view text) {
    std::map<std::string, std::string> hashes;
    for (const std::string_view line : lines_of(text)) {
      const std::size_t gap = line.find("  ");
      if (gap == std::string_view::npos)
        throw std::runtime_error("not a hash line: " + std::string(line));
      hashes.emplace(std::string(line.substr(gap + 2)), std::string(line.substr(0, gap)));
    }
    return hashes;
  }

 private:
  // Writes a file of this run where it can be compared with the pinned
  // one's, and returns its path.
  std::string keep_for_inspection(const std::string& file, const std::string& bytes) const {
    const std::filesystem::path p =
        std::filesystem::path(::testing::TempDir()) / "scenario-builder-golden" / name_ / file;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return out ? p.string() : "(could not be written to " + p.string() + ")";
  }

  std::string name_;
};

}  // namespace sb::testing
