#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

namespace zarvinek {

// The walk goes depth first into what it finds in the document it is at,
// so the tasks still queued below that document's record, in the tree of
// what the workers found (each record's `children`, tasks that point at
// records), are the ones to take next. Puts them into `into`, nearest
// first, looking at no more than `visits` records; `stack` is scratch.
template <typename Record, typename Task, typename IsQueued>
void CollectQueuedBelow(Record& top, std::size_t visits, std::vector<Record*>& stack,
                        std::deque<Task>& into, IsQueued isQueued) {
  into.clear();
  stack.assign(1, &top);
  for (std::size_t visited = 0; !stack.empty() && visited < visits; ++visited) {
    Record* node = stack.back();
    stack.pop_back();
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) {
      if (isQueued(*child->record))
        into.push_back(*child);
      else
        stack.push_back(child->record);
    }
  }
  // Pushed deepest last; the nearest go first.
  std::reverse(into.begin(), into.end());
}

}  // namespace zarvinek
