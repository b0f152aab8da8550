/*
 * Compiles HLSL text to SPIR-V with glslang at run time. compile prepends the rasterizer-ordered
 * defines, shifts each HLSL register class to its binding base, parses with a FileIncluder that
 * reads includes from disk, links, maps I/O and converts to SPIR-V, gathering every log into the
 * Output. stageOfTarget turns a Direct3D profile name into the stage that compile takes.
 */
#include "platform/gpu/ShaderCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <fstream>
#include <mutex>
#include <sstream>

namespace Gpu {
namespace {

// #include "file": the including file's folder first, then the source's folder.
class FileIncluder : public glslang::TShader::Includer {
 public:
  explicit FileIncluder(std::string sourceName) : sourceName_(std::move(sourceName)) {}

  // Tries the includer's folder, then the source's folder; with no includer, the first try is the
  // header path as given. The text lives in a heap string passed as userData, so releaseInclude
  // can free it. A null result tells glslang the file was not found.
  IncludeResult* includeLocal(const char* header, const char* includer, size_t) override {
    for (const std::string& base : {std::string(includer ? includer : ""), sourceName_}) {
      std::string path = folderOf(base) + header;
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;
      std::ostringstream text;
      text << in.rdbuf();
      auto* content = new std::string(text.str());
      return new IncludeResult(path, content->data(), content->size(), content);
    }
    return nullptr;
  }
  IncludeResult* includeSystem(const char* header, const char* includer, size_t depth) override {
    return includeLocal(header, includer, depth);
  }
  void releaseInclude(IncludeResult* result) override {
    if (!result) return;
    delete static_cast<std::string*>(result->userData);
    delete result;
  }

 private:
  // Keeps everything up to and including the last '/', or returns empty when there is none, so a
  // bare file name resolves against the working directory.
  static std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }
  std::string sourceName_;
};

}  // namespace

const char* const ShaderCompiler::kRasterizerOrderedDefines =
    "#define RasterizerOrderedBuffer RWBuffer\n"
    "#define RasterizerOrderedByteAddressBuffer RWByteAddressBuffer\n"
    "#define RasterizerOrderedStructuredBuffer RWStructuredBuffer\n"
    "#define RasterizerOrderedTexture1D RWTexture1D\n"
    "#define RasterizerOrderedTexture1DArray RWTexture1DArray\n"
    "#define RasterizerOrderedTexture2D RWTexture2D\n"
    "#define RasterizerOrderedTexture2DArray RWTexture2DArray\n"
    "#define RasterizerOrderedTexture3D RWTexture3D\n";

// Only the prefix counts, so "ps_6_0" is also a pixel shader; on false, stage is left untouched.
bool ShaderCompiler::stageOfTarget(const std::string& target, ShaderStage* stage) {
  if (target.rfind("ps_", 0) == 0) *stage = ShaderStage::kPixel;
  else if (target.rfind("cs_", 0) == 0) *stage = ShaderStage::kCompute;
  else if (target.rfind("vs_", 0) == 0) *stage = ShaderStage::kVertex;
  else return false;
  return true;
}

Result ShaderCompiler::compile(const std::string& sourceName, const std::string& text, const std::string& entryPoint,
                               ShaderStage stage, bool warningsAsErrors, Output* out) {
  // glslang needs one process-wide initialisation before any shader; call_once also covers
  // concurrent first calls.
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });

  EShLanguage language = stage == ShaderStage::kVertex  ? EShLangVertex
                         : stage == ShaderStage::kPixel ? EShLangFragment
                                                        : EShLangCompute;
  glslang::TShader shader(language);
  // The defines go first as their own null-terminated (length -1) string, so the source keeps
  // sourceName in messages.
  const char* strings[] = {kRasterizerOrderedDefines, text.c_str()};
  const int lengths[] = {-1, static_cast<int>(text.size())};
  const char* names[] = {"", sourceName.c_str()};
  shader.setStringsWithLengthsAndNames(strings, lengths, names, 2);
  // The SPIR-V entry point is always named main; entryPoint names the HLSL function it wraps.
  shader.setEntryPoint("main");
  shader.setSourceEntryPoint(entryPoint.c_str());
  shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_3);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_6);
  shader.setEnvTargetHlslFunctionality1();
  shader.setHlslIoMapping(true);
  shader.setAutoMapBindings(true);
  // Each register class is moved to its binding base; images, UAVs and storage buffers share the
  // unordered-access base, so u3 lands at that base plus 3.
  shader.setShiftBinding(glslang::EResTexture, kTextureBindingBase);
  shader.setShiftBinding(glslang::EResSampler, kSamplerBindingBase);
  shader.setShiftBinding(glslang::EResUbo, kConstantBufferBindingBase);
  shader.setShiftBinding(glslang::EResImage, kUnorderedAccessBindingBase);
  shader.setShiftBinding(glslang::EResUav, kUnorderedAccessBindingBase);
  shader.setShiftBinding(glslang::EResSsbo, kUnorderedAccessBindingBase);

  auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets |
                                           EShMsgHlslLegalization);
  FileIncluder includer(sourceName);
  // Cleared first so that spirv stays empty on every failure; it is filled only just before kOk.
  out->spirv.clear();
  out->messages.clear();
  bool ok = shader.parse(GetDefaultResources(), 100, false, messages, includer);
  out->messages = shader.getInfoLog();
  if (!ok) return kFail;
  glslang::TProgram program;
  program.addShader(&shader);
  ok = program.link(messages) && program.mapIO();
  // Link messages are appended to the parse log, so messages collects every stage.
  out->messages += program.getInfoLog();
  if (!ok) return kFail;
  // A warning is detected by the text WARNING anywhere in the logs.
  if (warningsAsErrors && out->messages.find("WARNING") != std::string::npos) return kFail;

  glslang::SpvOptions options;
  options.disableOptimizer = false;
  options.validate = false;
  spv::SpvBuildLogger logger;
  std::vector<unsigned int> spirv;
  glslang::GlslangToSpv(*program.getIntermediate(language), spirv, &logger, &options);
  std::string log = logger.getAllMessages();
  if (!log.empty()) out->messages += log;
  // An empty result counts as failure, with the converter's log already added to messages.
  if (spirv.empty()) return kFail;
  out->spirv.assign(spirv.begin(), spirv.end());
  return kOk;
}

}  // namespace Gpu
