#include "tavpack/codec/huffman_builder.h"

#include <algorithm>

namespace tavpack {

namespace {

// Plain Huffman lengths by merging the two lightest nodes; ties go to the
// node made first, so the result depends on nothing but the frequencies.
void HuffmanLengths(const std::vector<uint64_t>& freqs, std::vector<uint8_t>* lengths) {
  struct Node {
    uint64_t weight;
    int parent;
  };
  std::vector<int> symbols;
  for (size_t s = 0; s < freqs.size(); ++s)
    if (freqs[s] != 0) symbols.push_back(static_cast<int>(s));
  lengths->assign(freqs.size(), 0);
  if (symbols.empty()) return;
  if (symbols.size() == 1) {
    (*lengths)[symbols[0]] = 1;
    return;
  }
  std::stable_sort(symbols.begin(), symbols.end(),
                   [&freqs](int a, int b) { return freqs[a] < freqs[b]; });
  std::vector<Node> nodes;
  for (int s : symbols) nodes.push_back({freqs[s], -1});
  // Two queues: the sorted leaves and the merged nodes, which come out in
  // order of weight by construction.
  size_t leaf = 0, merged = symbols.size();
  auto take = [&]() {
    bool useLeaf = leaf < symbols.size() &&
                   (merged >= nodes.size() || nodes[leaf].weight <= nodes[merged].weight);
    return static_cast<int>(useLeaf ? leaf++ : merged++);
  };
  while (nodes.size() < 2 * symbols.size() - 1) {
    int a = take(), b = take();
    nodes.push_back({nodes[a].weight + nodes[b].weight, -1});
    nodes[a].parent = nodes[b].parent = static_cast<int>(nodes.size() - 1);
  }
  std::vector<int> depth(nodes.size(), 0);
  for (int i = static_cast<int>(nodes.size()) - 2; i >= 0; --i) depth[i] = depth[nodes[i].parent] + 1;
  for (size_t i = 0; i < symbols.size(); ++i)
    (*lengths)[symbols[i]] = static_cast<uint8_t>(std::min(depth[i], 255));
}

}  // namespace

std::vector<uint8_t> BuildCodeLengths(const uint32_t* freqs, int count, int maxLength) {
  std::vector<uint64_t> weights(freqs, freqs + count);
  std::vector<uint8_t> lengths;
  for (;;) {
    HuffmanLengths(weights, &lengths);
    if (*std::max_element(lengths.begin(), lengths.end()) <= maxLength) return lengths;
    // Too deep: even out the weights and try again; the used symbols stay used.
    for (uint64_t& w : weights)
      if (w != 0) w = w / 2 + 1;
  }
}

std::vector<uint16_t> CanonicalCodes(const uint8_t* lengths, int count) {
  std::vector<uint16_t> codes(count, 0);
  uint32_t next = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    for (int s = 0; s < count; ++s)
      if (lengths[s] == length) codes[s] = static_cast<uint16_t>(next++);
    next <<= 1;
  }
  return codes;
}

}  // namespace tavpack
