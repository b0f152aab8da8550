#include "component/setting/SectionRefresh.h"

#include <algorithm>
#include <vector>

#include "edit/EditHooks.h"

namespace Component {
namespace {

struct Chain {
  std::vector<SectionRefresh::Part*> parts;
  // The hook that was installed before the first part, run first.
  std::function<void(Edit::UpdateSection&)> previous;
};

Chain& chain() {
  static Chain instance;
  return instance;
}

void runParts(Edit::UpdateSection& section) {
  Chain& c = chain();
  if (c.previous) c.previous(section);
  // A part may make or destroy windows: walk a copy, skipping parts that went away.
  const std::vector<SectionRefresh::Part*> snapshot = c.parts;
  for (SectionRefresh::Part* part : snapshot)
    if (std::find(c.parts.begin(), c.parts.end(), part) != c.parts.end()) (*part)(section);
}

}  // namespace

SectionRefresh::SectionRefresh(Part part) : part_(std::move(part)) {
  Chain& c = chain();
  if (c.parts.empty()) {
    auto& hook = Edit::EditHooks::get().refreshSettingWindows;
    c.previous = std::move(hook);
    hook = runParts;
  }
  c.parts.push_back(&part_);
}

SectionRefresh::~SectionRefresh() {
  Chain& c = chain();
  c.parts.erase(std::remove(c.parts.begin(), c.parts.end(), &part_), c.parts.end());
  if (!c.parts.empty()) return;
  auto& hook = Edit::EditHooks::get().refreshSettingWindows;
  // Put the earlier hook back only when nobody replaced ours meanwhile.
  using Fn = void (*)(Edit::UpdateSection&);
  const Fn* installed = hook.target<Fn>();
  if (installed && *installed == runParts) hook = std::move(c.previous);
  c.previous = nullptr;
}

}  // namespace Component
