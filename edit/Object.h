#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "edit/EffectManager.h"
#include "render/FramePosition.h"
#include "system/IniFile.h"

namespace Effect {
struct EffectEvent;
}  // namespace Effect

namespace System {
class File;
}  // namespace System

namespace Edit {

class Group;
class GroupIndexMap;
class Scene;

// An object on a layer row: an inclusive frame range divided into sections, flags and an effect chain.
//
// With n section offsets o[0] < ... < o[n-1] (from the start frame) the points are P0 = start, Pk = start +
// o[k-1] and P(n+1) = end; section k runs from Pk to P(k+1) and its span is P(k+1) - Pk. Every numeric item
// holds one value per point unless its movement keeps a fixed count.
class Object : public EffectManager {
 public:
  // Section points beyond the start and the end that one object may have: every numeric item of every effect
  // holds a value per point, so a damaged file must not be able to ask for millions of them.
  static constexpr int32_t kMaxSectionOffsets = 10000;

  Object(int32_t start, int32_t end, int32_t layer);
  ~Object() override;

  // The frames as the effect and render code reads them (a view of the offsets).
  Render::ObjectFrames frames() const { return {start, end, sectionOffsets}; }
  int32_t getOffsetCount() const { return static_cast<int32_t>(sectionOffsets.size()); }
  // Point k (0 = start, offset count + 1 = end) and the span of section k.
  int32_t getPoint(int32_t k) const;
  int32_t getSectionSpan(int32_t k) const;

  // The index of the section holding the frame (the number of offsets at most frame - start).
  int32_t getSectionIndex(int32_t frame) const;
  // Leaves the group (removed from its member set) and drops the pointer.
  void leaveGroup();
  // Leaves any group and joins this one.
  void joinGroup(const std::shared_ptr<Group>& newGroup);

  // Section points.
  bool hasLongSection(int32_t frame) const;
  // False once the object has kMaxSectionOffsets offsets; addSection then adds nothing.
  bool canCreateSection(int32_t frame) const;
  void addSection(int32_t frame, const ValueMap* values);
  void deleteSection(int32_t point);
  bool canSplit(int32_t frame) const;
  // Copies this object into left and right, cut at (about) the frame; false when no section can be split.
  bool split(int32_t frame, const std::shared_ptr<Object>& left, const std::shared_ptr<Object>& right,
             const std::shared_ptr<Scene>& scene) const;
  // Passes an event to the input effect, when the first effect is one.
  void notifyInputEffect(Effect::EffectEvent& event);

  // Project and alias files.
  // "frame": the start, every further section's start and the end, joined by ",".
  void saveFrameIniFile(System::File& file) const;
  // "camera" (0, only when off) and "clipping" (1, only when on).
  void saveFlagIniFile(System::File& file) const;
  // Each effect as "[<section>.m]" and its body.
  void saveEffectIniFile(System::File& file, const std::string& section) const;
  void loadFlagIniFile(const System::IniFile::SectionRef& section);
  // Builds the chain from the sections "<section>.0", "<section>.1" ...; none gives "no effect defined.".
  void loadEffectIniFile(const System::IniFile& store, const std::string& section);
  // Adds the effects of an effect alias ("Effect.0", "Effect.1" ...), a filter right after the anchor.
  void loadEffectAliasFile(const System::IniFile& store, const Effect::EffectBase* anchor);

  std::shared_ptr<Group> group;
  int32_t start;
  int32_t end;
  std::vector<int32_t> sectionOffsets;
  int32_t layer;
  uint8_t clipping = 0;
  uint8_t camera = 1;
  uint8_t selected = 0;

 protected:
  int32_t getSectionCount() const override { return getOffsetCount() + 1; }
};

}  // namespace Edit
