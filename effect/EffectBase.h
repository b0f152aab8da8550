#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/EffectEvent.h"
#include "effect/EffectItem.h"
#include "system/IniFile.h"

namespace Anchor {
struct AnchorEvent;
}  // namespace Anchor

namespace Component {
class EffectSetting;
}  // namespace Component

namespace Edit {
class Object;
class UpdateSection;
}  // namespace Edit

namespace Media {
class AudioBlockBuffer;
class AudioBuffer;
class RenderBuffer;
class ResourceBuffer;
}  // namespace Media

namespace Render {
class AudioRenderContext;
class OutputView;
class VideoRenderContext;
}  // namespace Render

namespace Effect {

class EffectDefine;
class EffectItemLayerRange;

// The base of every effect: its header (what it is), its items (what the user edits), three user flags and the
// 25 virtual operations through which the renderer, the windows and the registry use it.
//
// A concrete class passes its header to this constructor and declares its items as data members, which append
// themselves to `items` in declaration order. Instances are made from the registered prototype: createInstance,
// then shareResource with the prototype.
class EffectBase {
 public:
  using ImageHolder = std::unique_ptr<Media::ResourceBuffer>;
  using SampleHolder = std::unique_ptr<Media::AudioBlockBuffer>;

  enum KindCode : uint8_t { kSource = 1, kOutput = 2, kFilter = 3, kControl = 4 };
  enum MediaCode : uint8_t { kVideo = 1, kAudio = 2, kVideoAudio = 3, kCamera = 4 };
  // Type codes besides the media ones.
  enum TypeCode : uint8_t { kCameraControl = 4, kSceneChange = 5 };

  EffectBase(const wchar_t* name, uint8_t kind, uint8_t media, uint8_t type, const wchar_t* category);
  virtual ~EffectBase();
  EffectBase(const EffectBase&) = delete;
  EffectBase& operator=(const EffectBase&) = delete;

  // Processing operations, run on the render workers.
  virtual ImageHolder& inputVideo(ImageHolder& result, Render::VideoRenderContext& context);
  virtual void preInputVideo(Render::VideoRenderContext& context);
  virtual void outputVideo(Render::VideoRenderContext& context, Media::RenderBuffer& frame, ImageHolder& image);
  virtual void collectAnchor(Render::VideoRenderContext& context, int32_t width, int32_t height);
  virtual Render::OutputView& getOutputView(Render::OutputView& result, Render::VideoRenderContext& context);
  // An empty result ends the chain for this frame.
  virtual ImageHolder& filterVideo(ImageHolder& result, Render::VideoRenderContext& context, ImageHolder&& input);
  virtual void controlVideo(Render::VideoRenderContext& context);
  virtual SampleHolder& inputAudio(SampleHolder& result, Render::AudioRenderContext& context);
  virtual void preInputAudio(Render::AudioRenderContext& context);
  virtual void outputAudio(Render::AudioRenderContext& context, Media::AudioBuffer& frame, SampleHolder& samples);
  virtual SampleHolder& filterAudio(SampleHolder& result, Render::AudioRenderContext& context,
                                    SampleHolder&& input);
  virtual void controlAudio(Render::AudioRenderContext& context);

  // Queries and events, on the user-interface thread.
  // The source effect an object made from this effect starts with, or null.
  virtual EffectDefine* getDefaultInputEffect();
  // The display name, translated while a language is active.
  virtual std::wstring getDisplayName();
  virtual bool hasAudio(int32_t index);
  virtual EffectItemLayerRange& getLayerRange();
  // A drag step, click or double click on one of the effect's anchors in the preview.
  virtual bool anchorEvent(Anchor::AnchorEvent& event);
  virtual bool itemEvent(const EffectEvent& event);
  virtual bool isSupportedFile(EffectItem& fileItem, const std::wstring& path);
  virtual void updateItemVisible();
  virtual void setItemControlCallback(Component::EffectSetting& block);

  // Creation: a fresh instance with the declared defaults; the class's shared resource, built once on the
  // prototype; and the prototype's resource taken by a new instance.
  virtual std::shared_ptr<EffectBase> createInstance() = 0;
  virtual void createShareResource();
  virtual void shareResource(EffectBase* prototype);

  // Reports an item edited in the object setting window to itemEvent (code 1) when the item asks for it;
  // previous, when given, is the item as it was before the edit.
  void notifyItemEdit(Edit::UpdateSection* section, Edit::Object* object, const std::shared_ptr<EffectBase>& self,
                      EffectItem& item, const EffectItem* previous = nullptr);

  // Effect sections: the body of one ini section, written after the caller's section header.
  // Writes "effect.name", the flags that are set and one line per item ("<label>=<text form>").
  void saveIniSectionParameter(System::File& file) const;
  // Reads the flags (a value that is not an integer throws) and every item whose label is a key; an item that
  // rejects its text is logged and keeps its value. "effect.name" is the caller's.
  void loadIniSectionParameter(const System::IniFile::SectionRef& section);
  // Reads a section of the legacy exchange form; bad keys are logged and skipped.
  void loadStoSectionParameter(const System::IniFile::SectionRef& section);
  // The item that the effect settings' section "OldScript.<display name>" maps a legacy parameter name to.
  EffectItem* findOldScriptItem(const std::wstring& legacyName) const;
  // Copies every item value from another instance of the same class; flags are not copied.
  void setItemData(const EffectBase& source);

  const wchar_t* name;  // unique among registered classes: its text (not its address) recognises a class
  uint8_t kind;
  uint8_t media;
  uint8_t type;
  const wchar_t* category;  // menu category, empty when none
  std::vector<EffectItem*> items;
  bool disable = false;
  bool hide = false;
  bool lock = false;

 protected:
  // For setItemControlCallback: the mouse resting on the item's row in the block sends this effect the
  // control-action event (code 100, no other field). The row's control keeps the effect alive.
  void bindControlHover(Component::EffectSetting& block, const EffectItem& item);

 private:
  [[noreturn]] static void notImplemented(const char* place);
};

}  // namespace Effect
