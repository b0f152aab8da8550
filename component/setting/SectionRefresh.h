#pragma once

#include <functional>

namespace Edit {
class UpdateSection;
}

namespace Component {

// A window's part of the end of every update section (the section's refresh flags), for as long as the object
// lives. The edit model has one hook for the setting windows; the first SectionRefresh chains itself behind
// whatever was installed there before and the last one puts it back, so each setting window adds its own part
// without knowing the others. Parts run in the order they were made, after the hook found installed.
class SectionRefresh {
 public:
  using Part = std::function<void(Edit::UpdateSection& section)>;

  explicit SectionRefresh(Part part);
  ~SectionRefresh();
  SectionRefresh(const SectionRefresh&) = delete;
  SectionRefresh& operator=(const SectionRefresh&) = delete;

 private:
  Part part_;
};

}  // namespace Component
