#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "effect/EffectBase.h"
#include "effect/script/ScriptFile.h"
#include "plugin/script/ScriptInstance.h"

namespace Media {
class ComputeShader;
class PixelShader;
}  // namespace Media

namespace Render {
class RenderContext;
}  // namespace Render

namespace Effect {

class EffectItemNumber;

// The base of every effect whose behaviour comes from a Lua script section: custom objects, animation effects,
// camera effects and scene changes from script files, and the built-in effects that run scripts the user types.
// One parsed header becomes the items of each instance; the section's text, language and compiled shaders live
// in one resource shared by every instance of the section.
//
// Items are reached by the key the header gives them ("track0", "@local size", ...). The instance owns them;
// they are also in the effect's item list, in header order.
class ScriptEffect : public EffectBase, public Plugin::ScriptInstance {
 public:
  // One declared item: its key and the item.
  struct Declaration {
    std::string key;
    EffectItem* item;
  };

  // The run-time compilation of shader blocks, which the GPU layer's owner installs (the effect framework
  // does not link it). A compilation error throws with the compiler's message.
  struct ShaderCompiler {
    std::function<std::shared_ptr<Media::PixelShader>(const std::string& sourceName, const std::string& text,
                                                      const std::string& entryPoint)>
        pixel;
    std::function<std::shared_ptr<Media::ComputeShader>(const std::string& sourceName, const std::string& text,
                                                        const std::string& entryPoint)>
        compute;
  };
  static void setShaderCompiler(ShaderCompiler compiler);
  static bool hasShaderCompiler();

  // A shader block of a section: "--[[pixelshader@name:" or "--[[computeshader@name:" up to the next "]]".
  struct ShaderBlock {
    std::string name;
    bool compute = false;
    std::string source;
  };
  static std::vector<ShaderBlock> readShaderBlocks(const std::string& script);

  // What every instance of one section shares.
  class CommonResource : public ScriptFile {
   public:
    // The prototype's items in header order: the template of every instance.
    std::vector<Declaration> declarations;

    // The compiled shader of that name and kind, or none; the shaders are compiled on first use.
    std::shared_ptr<Media::PixelShader> getPixelShader(const std::string& name);
    std::shared_ptr<Media::ComputeShader> getComputeShader(const std::string& name);
    // The compiler's message for the block of that name when it failed to compile; empty otherwise.
    std::string getShaderError(const std::string& name);
    // Compiles the section's shader blocks, in order, until one fails (logged; those before it stay).
    void createShaderList();
    // Forgets the compiled shaders (a reload); the next use compiles them again.
    void dropShaders();

   private:
    struct Shader {
      std::shared_ptr<Media::PixelShader> pixel;
      std::shared_ptr<Media::ComputeShader> compute;
      std::string error;
    };
    using ShaderMap = std::unordered_map<std::string, Shader>;
    std::shared_ptr<const ShaderMap> shaderMap();

    std::mutex shaderMutex_;
    std::shared_ptr<const ShaderMap> shaders_;
  };

  // Kind from the second argument, media and type both from the third.
  ScriptEffect(const wchar_t* name, uint8_t kind, uint8_t mediaAndType, const wchar_t* category = L"");
  ~ScriptEffect() override;

  // Drags of the script's point handles write the values back.
  bool anchorEvent(Anchor::AnchorEvent& event) override;
  void createShareResource() override;
  // Takes the prototype's resource and makes a fresh item for every declaration.
  void shareResource(EffectBase* prototype) override;

  // The registry's side: the section's name, text and folder, then its header. menuLabel (or null) receives a
  // "--label" directive; defaultPluginKey (or null for the default) names the language when the header names
  // none.
  void setScriptSection(std::wstring sectionName, std::string text, std::wstring folder, std::wstring* menuLabel,
                        const char* defaultPluginKey);
  // Names a prototype before it is registered (the display name lives in the shared resource).
  void setSectionName(std::wstring sectionName);
  // A reload: the new text, the shaders dropped; the items stay as they are.
  void replaceScriptText(std::string text);
  // Reads the header of the resource's text into items. A malformed directive stops the reading there, logged.
  void makeScriptParams(std::wstring* menuLabel, const char* defaultPluginKey);

  // The run time's side.
  // "track0" to "track2" as number items, or null.
  EffectItemNumber* getTrackItem(int32_t index) const;
  // For each point, the values of the first trackCount tracks at that section point.
  std::vector<float> getTrackPointValues(const Render::RenderContext& context, int32_t trackCount,
                                         int32_t pointCount) const;
  // The numbers of the list item of that name (or "@local " + name); empty for anything else.
  std::vector<float> getItemValueList(const std::string& name) const;
  void setItemValueList(const std::string& name, const std::vector<float>& values);
  // The item declared under a key, or null.
  EffectItem* findVariable(const std::string& key) const;
  // This instance's items in header order, each under its key.
  const std::vector<Declaration>& getVariables() const { return variables; }
  const std::shared_ptr<CommonResource>& getResource() const { return resource; }

  // The script variable and value count of the point handles a run publishes, kept by number so that a
  // handle's reference points can carry them to the drag.
  int32_t registerAnchorVariable(const std::string& name, int32_t valueCount);

 protected:
  std::shared_ptr<CommonResource> resource;

 private:
  // Makes an item under a key unless the key is taken (a second declaration of a key is refused, logged).
  template <class T, class... Args>
  T* addItem(const std::string& key, Args&&... args);
  void readEffectDirective(const std::string& line, std::wstring* menuLabel, bool& pluginChosen);
  void addTextValue(const std::string& key, const std::wstring& label, const std::string& value);

  std::vector<std::unique_ptr<EffectItem>> ownedItems;
  std::vector<Declaration> variables;
  std::unordered_map<std::string, EffectItem*> itemMap;

  struct AnchorVariable {
    std::string name;
    int32_t valueCount;
  };
  mutable std::mutex anchorMutex;
  std::vector<AnchorVariable> anchorVariables;
};

}  // namespace Effect
