// The inverse of the track plan: its tagged values read in place, the step
// from each point to the next matched against the rule's (straight on, or
// turned by one of the curvatures of the curve classes), and the runs of
// turned metres written as curve rows.
#include <bit>
#include <cstring>

#include "compiler/route_values.h"
#include "compiler/track_plan.h"
#include "decompile/decompiler_parts.h"

namespace sb::decompiler {

namespace {

// The tagged values of a track plan, read in place.
struct TaggedValues {
  std::string_view bytes;
  std::size_t pos = 0;

  std::uint64_t byte(std::size_t i) const {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
  }

  bool next(TrackValue* v) {
    if (pos + 2 > bytes.size()) return false;
    const std::uint64_t tag = byte(pos) | byte(pos + 1) << 8;
    pos += 2;
    if (tag == static_cast<std::uint64_t>(TrackValueType::kEmpty)) {
      *v = {};
      return true;
    }
    if (tag == static_cast<std::uint64_t>(TrackValueType::kInteger)) {
      if (pos + 2 > bytes.size()) return false;
      const auto raw = static_cast<std::uint16_t>(byte(pos) | byte(pos + 1) << 8);
      pos += 2;
      *v = {TrackValueType::kInteger, static_cast<double>(static_cast<Integer>(raw))};
      return true;
    }
    if (tag == static_cast<std::uint64_t>(TrackValueType::kDouble)) {
      if (pos + 8 > bytes.size()) return false;
      std::uint64_t raw = 0;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&raw, bytes.data() + pos, 8);
      } else {
        for (std::size_t i = 0; i < 8; ++i) raw |= byte(pos + i) << (8 * i);
      }
      pos += 8;
      *v = {TrackValueType::kDouble, std::bit_cast<double>(raw)};
      return true;
    }
    return false;
  }
};

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct CurveRun {
  Long first;  // the first metre turned
  Long last;
  std::size_t cls;
  bool left;
};

// What the steps of the points say: the runs of curves, the first thing
// that follows no step of the rule, and how many points there are (counted
// only when the x half was read to its end).
struct StepScan {
  std::vector<CurveRun> runs;
  Message doubt;
  std::size_t points = 0;
};

// A curvature the rule knows, with its class and side.
struct Candidate {
  double k;
  std::size_t cls;
  bool left;
};

std::vector<Candidate> candidates() {
  std::vector<Candidate> out;
  const auto classes = curve_classes();
  for (std::size_t i = 0; i < classes.size(); ++i) {
    out.push_back({classes[i].curvature, i, false});
    out.push_back({-classes[i].curvature, i, true});
  }
  return out;
}

Message no_step_doubt(std::size_t m) {
  return tr("metre {1} of the track plan follows no step of the rule",
            number(static_cast<std::int64_t>(m)));
}

// Follows the points one by one, each from the two before it.
class StepFollower {
 public:
  StepFollower(StepScan& scan, Long expected) : scan_(scan), expected_(expected) {}

  void point(std::size_t m, const TrackValue& x, const TrackValue& y) {
    if (m < 2) {
      const double want_y = m == 0 ? 0 : 1;
      if (x.type != TrackValueType::kInteger || x.value != 0 || y.value != want_y)
        scan_.doubt = tr("the track plan does not start at (0, 0) heading along +y");
      move_to(x, y);
      return;
    }
    if (x.type == TrackValueType::kEmpty) {
      empty_seen_ = true;
      return;
    }
    if (empty_seen_ || x.type != TrackValueType::kDouble) {
      if (scan_.doubt.empty()) scan_.doubt = no_step_doubt(m);
      return;
    }
    int step = step_of(x, y);
    if (step == kNoStep) {
      if (scan_.doubt.empty()) scan_.doubt = no_step_doubt(m);
      step = kStraight;
    }
    const Long metre = static_cast<Long>(m);
    if (step >= 0) {
      const Candidate& c = candidates_[static_cast<std::size_t>(step)];
      if (step == previous_ && !scan_.runs.empty() && scan_.runs.back().last == metre - 1) {
        scan_.runs.back().last = metre;
      } else {
        scan_.runs.push_back({metre, metre, c.cls, c.left});
      }
    }
    previous_ = step;
    last_step_ = metre;
    move_to(x, y);
  }

  // The reader draws straight track to metre E - 2 after the last curve:
  // steps beyond it come only from a curve.
  void end() {
    if (scan_.doubt.empty() && last_step_ >= 0 && last_step_ != expected_ - 2 &&
        (scan_.runs.empty() || scan_.runs.back().last != last_step_)) {
      scan_.doubt = tr("the track plan ends at metre {1}, not {2}", number(last_step_),
                       number(std::int64_t{expected_} - 2));
    }
  }

 private:
  static constexpr int kStraight = -1;
  static constexpr int kNoStep = -2;

  void move_to(const TrackValue& x, const TrackValue& y) {
    x0_ = x1_;
    y0_ = y1_;
    x1_ = x.value;
    y1_ = y.value;
  }

  // Whether (x, y) follows the last two points straight on (kStraight) or
  // turned by a candidate's curvature, to the bit.
  bool step_is(int candidate, const TrackValue& x, const TrackValue& y) const {
    const double dx = x1_ - x0_;
    const double dy = y1_ - y0_;
    if (candidate < 0) return same_bits(x.value, x1_ + dx) && same_bits(y.value, y1_ + dy);
    const double k = candidates_[static_cast<std::size_t>(candidate)].k;
    const double kdy = k * dy;
    const double kdx = k * dx;
    return same_bits(x.value, x1_ + (dx + kdy)) && same_bits(y.value, y1_ + (dy - kdx));
  }

  // The step to (x, y): the one before it first, then straight on, then
  // each candidate in turn; kNoStep when none.
  int step_of(const TrackValue& x, const TrackValue& y) const {
    if (step_is(previous_, x, y)) return previous_;
    if (step_is(kStraight, x, y)) return kStraight;
    for (int i = 0; i < static_cast<int>(candidates_.size()); ++i)
      if (step_is(i, x, y)) return i;
    return kNoStep;
  }

  StepScan& scan_;
  const Long expected_;
  const std::vector<Candidate> candidates_ = candidates();
  double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  int previous_ = kStraight;  // the candidate of the step before, or kStraight
  Long last_step_ = -1;
  bool empty_seen_ = false;
};

// The steps of the points, x values from the start of the file and y values
// from y_start, into *scan. Returns false when the two halves do not end
// where they should.
bool scan_steps(std::string_view bytes, std::size_t y_start, Long expected, StepScan* scan) {
  TaggedValues xs{bytes.substr(0, y_start)};
  TaggedValues ys{bytes, y_start};
  StepFollower follower(*scan, expected);
  std::size_t m = 0;
  for (; xs.pos < xs.bytes.size(); ++m) {
    TrackValue x, y;
    if (!xs.next(&x) || !ys.next(&y)) return false;
    follower.point(m, x, y);
  }
  follower.end();
  scan->points = m;
  return ys.pos == bytes.size();
}

// Where the y half begins when the x half is counted through: after half of
// all the values that can be read.
std::size_t counted_y_start(std::string_view bytes) {
  TaggedValues all{bytes};
  std::size_t count = 0;
  for (TrackValue v; all.next(&v);) ++count;
  TaggedValues x_half{bytes};
  TrackValue ignored;
  for (std::size_t i = 0; i < count / 2 && x_half.next(&ignored); ++i) {
  }
  return x_half.pos;
}

}  // namespace

bool curve_rows(const DecodedScenario& s, Rows& r) {
  if (!s.track_plan) return false;
  // The y values follow the x values, and the two coordinates of a point
  // have the same type: the y half begins in the middle of the file. A file
  // where it does not is counted through instead.
  const Long expected = s.items[kLineItem].valore_b + kRunOut;
  const std::string_view bytes = *s.track_plan;
  StepScan scan;
  bool read = scan_steps(bytes, bytes.size() / 2, expected, &scan);
  if (!read) {
    scan.runs.clear();
    scan.doubt = {};
    read = scan_steps(bytes, counted_y_start(bytes), expected, &scan);
  }
  if (static_cast<std::int64_t>(scan.points) != std::int64_t{expected} + 1) {
    scan.doubt =
        tr("the track plan has {1} points; a line of this length has {2}",
           number(static_cast<std::int64_t>(scan.points)), number(std::int64_t{expected} + 1));
  }
  const auto classes = curve_classes();
  for (const CurveRun& c : scan.runs) {
    // A curve row turns the metres start + 1 to start + length.
    const Long start = c.first - 1;
    const Long length = c.last - c.first + 1;
    RowOrigin o;
    o.first_metre = c.first;
    o.last_metre = c.last;
    std::string row = curve_keyword(classes[c.cls], c.left);
    row += ",  ";
    row += number(start);
    row += ",  ";
    row += number(length);
    add(r, row, o);
  }
  // On the last curve row, or on the header when there is none.
  if (!scan.doubt.empty()) r.back().doubt = scan.doubt;
  return read;
}

}  // namespace sb::decompiler
