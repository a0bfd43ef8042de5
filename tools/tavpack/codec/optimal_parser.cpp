/*
 * Attach seeds the parser's binary tree with the positions already in the window. Collect then
 * walks the segment once. It enters every position into both the tree and the caller's
 * MatchFinder, and records for each position the tree's candidates, the nearest short pair
 * distance, or that the position lies inside a match taken whole. Choose reads only those records
 * and the finder's compares: it relaxes every move out of each reached node of nodes_ in
 * increasing order, then follows the from links back from the end. Collect must come before
 * Choose, which may run several times over one collection.
 */
#include "tavpack/codec/optimal_parser.h"

#include <algorithm>

namespace tavpack {

void OptimalParser::Attach(const uint8_t* data, size_t size, size_t inserted) {
  tree_.Attach(data, size);
  Match none;
  for (size_t pos = 0; pos < inserted; ++pos) {
    // The tree may reach back no further than the window, and no further than the buffer's start
    // for early positions.
    uint32_t reach = static_cast<uint32_t>(std::min<size_t>(pos, kMaxDistance));
    // No length and no room for candidates, as for skipped positions in Collect: the position is
    // entered and nothing is returned.
    tree_.Insert(pos, 0, reach, depth_, &none, 0);
  }
}

void OptimalParser::Collect(MatchFinder* finder, const uint8_t* data, size_t start, size_t end) {
  finder_ = finder;
  data_ = data;
  start_ = start;
  end_ = end;
  size_t n = end - start;
  first_.assign(n, 0);
  count_.assign(n, 0);
  pair_.assign(n, 0);
  matches_.clear();
  size_t skipUntil = start;
  size_t barren = 0;
  Match found[kMaxCandidates];
  for (size_t pos = start; pos < end; ++pos) {
    size_t i = pos - start;
    uint32_t reach = static_cast<uint32_t>(std::min<size_t>(pos, kMaxDistance));
    // Inside a match taken whole: -1 keeps Choose from expanding this position, yet both finders
    // still get it so that later searches can find it.
    if (pos < skipUntil) {
      count_[i] = -1;
      finder->Insert(pos);
      tree_.Insert(pos, 0, reach, depth_, found, 0);
      continue;
    }
    uint32_t maxLength = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, end - pos));
    uint32_t pair = finder->PairDistance(pos);
    // Only pairs within kMaxShortDistance and the window are kept; 0 stands for none, as
    // PairDistance returns.
    if (pair <= std::min(kMaxShortDistance, reach)) pair_[i] = static_cast<uint16_t>(pair);
    // After kBarrenRun searches in a row whose longest match fell short of kUsefulLength, the
    // search runs at BarrenDepth until a useful match resets barren to 0.
    int depth = barren < kBarrenRun ? depth_ : BarrenDepth(depth_);
    int count = tree_.Insert(pos, maxLength, reach, depth, found, kMaxCandidates);
    barren = count > 0 && found[count - 1].length >= kUsefulLength ? 0 : barren + 1;
    // The finder gets pos only after the pair lookup; inserted first, PairDistance would find pos
    // itself and return 0.
    finder->Insert(pos);
    first_[i] = static_cast<uint32_t>(matches_.size());
    count_[i] = static_cast<int8_t>(count);
    matches_.insert(matches_.end(), found, found + count);
    // The last candidate is the longest. A 200-byte match at 1000 with nice_ 128 sets skipUntil to
    // 1200, so 1001 to 1199 are marked -1.
    if (count > 0 && found[count - 1].length >= nice_) skipUntil = pos + found[count - 1].length;
  }
}

void OptimalParser::Choose(const Prices& prices, const Recent& recent, std::vector<Move>* moves) {
  constexpr uint32_t kUnreached = UINT32_MAX;
  size_t n = end_ - start_;
  nodes_.resize(n + 1);
  for (Node& node : nodes_) node.cost = kUnreached;
  nodes_[0].cost = 0;
  nodes_[0].from = 0;
  nodes_[0].recent = recent;

  for (size_t i = 0; i < n; ++i) {
    Node& node = nodes_[i];
    // Nodes are visited in order, so every move into i has been relaxed before i is expanded.
    if (node.cost == kUnreached || count_[i] < 0) continue;
    if (i > 0) {
      // The recent distances come from the predecessor on the cheapest way in plus the move that
      // reached this node.
      node.recent = nodes_[node.from].recent;
      node.recent.Apply(node.move);
    }
    const Recent& r = node.recent;
    const uint32_t base = node.cost;
    const uint32_t from = static_cast<uint32_t>(i);
    auto relax = [&](size_t to, uint32_t cost, const Move& move) {
      Node& target = nodes_[to];
      if (cost < target.cost) {
        target.cost = cost;
        target.from = from;
        target.move = move;
      }
    };
    size_t pos = start_ + i;
    relax(i + 1, base + prices.Literal(data_[pos]), Move());
    uint32_t maxLength = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, n - i));
    // With fewer than 2 bytes left, only the literal fits.
    if (maxLength < 2) continue;
    uint32_t reach = static_cast<uint32_t>(std::min<size_t>(pos, kMaxDistance));

    // The last match may be a long one, longer than maxLength.
    if (r.repeatLength != 0 && r.repeatLength <= n - i && r.old[0] != 0 && r.old[0] <= reach &&
        finder_->CommonLength(pos, pos - r.old[0], r.repeatLength) == r.repeatLength) {
      Move m;
      m.kind = MoveKind::kRepeat;
      m.length = static_cast<uint16_t>(r.repeatLength);
      m.distance = r.old[0];
      relax(i + r.repeatLength, base + prices.Repeat(), m);
    }
    for (int k = 0; k < lz::kOldDistances; ++k) {
      uint32_t d = r.old[k];
      if (d == 0 || d > reach) continue;
      bool seen = false;
      // A distance already at a lower index in old is skipped: it would copy the same bytes.
      for (int j = 0; j < k; ++j) seen = seen || r.old[j] == d;
      // The first two bytes are compared inline to rule out most distances before CommonLength.
      if (seen || data_[pos] != data_[pos - d] || data_[pos + 1] != data_[pos + 1 - d]) continue;
      uint32_t length = finder_->CommonLength(pos, pos - d, maxLength);
      Move m;
      m.kind = MoveKind::kOld;
      m.old = static_cast<uint8_t>(k);
      m.distance = d;
      // Every length from 2 up is relaxed, since a shorter copy may lead to a cheaper
      // continuation.
      for (uint32_t l = 2; l <= length; ++l) {
        m.length = static_cast<uint16_t>(l);
        relax(i + l, base + prices.Old(k, l), m);
      }
    }
    if (pair_[i] != 0) {
      Move m;
      m.kind = MoveKind::kShort;
      m.length = 2;
      m.distance = pair_[i];
      relax(i + 2, base + prices.Short(pair_[i]), m);
    }
    // Candidates come nearest and shortest first, so each one adds only lengths above the longest
    // already offered. With MinLongLength 3, candidates of 5 and 9 bytes offer 3 to 5 at the first
    // distance and 6 to 9 at the second.
    uint32_t covered = 2;
    const Match* found = matches_.data() + first_[i];
    for (int c = 0; c < count_[i]; ++c) {
      uint32_t d = found[c].distance;
      uint32_t distancePrice = base + prices.Distance(d);
      uint32_t bonus = Bonus(d);
      Move m;
      m.kind = MoveKind::kLong;
      m.distance = d;
      uint32_t longest = finder_->LongestLongMatch(pos, found[c], end_);
      for (uint32_t l = std::max(covered + 1, MinLongLength(d)); l <= longest; ++l) {
        m.length = static_cast<uint16_t>(l);
        // The distance is priced once per candidate; only the length, less Bonus(d), varies with
        // l.
        relax(i + l, distancePrice + prices.LongLength(l - bonus), m);
      }
      covered = std::max(covered, longest);
    }
  }

  size_t first = moves->size();
  // The from links lead from n back to 0 and give the moves end first. Reversing only the appended
  // part keeps the moves already in the vector in place.
  for (size_t i = n; i > 0; i = nodes_[i].from) moves->push_back(nodes_[i].move);
  std::reverse(moves->begin() + static_cast<std::ptrdiff_t>(first), moves->end());
}

}  // namespace tavpack
