/*
 * Registers the built-in effect classes in a fixed order and connects script support to the effect
 * registry. Two constexpr tables pair each display name with a registration function. registerAll
 * walks a table and either registers the class or, for an entry without a function, only uses up
 * the registry's next index, so every later class keeps its number. install first sets the classes
 * that script files become and the camera_param hooks. It then hands the registry the catalogue as
 * three steps run in order: the first table, the caller's script registration, then the last
 * table.
 */
#include "effects/EffectCatalogue.h"

#include "effect/EffectService.h"
#include "edit/Object.h"
#include "effect/script/ScriptLoader.h"
#include "effects/audio/AudioFadeFilter.h"
#include "effects/audio/AudioMonoFilter.h"
#include "effects/audio/AudioVolume.h"
#include "effects/basic/BasicAlpha.h"
#include "effects/basic/BasicAngle.h"
#include "effects/basic/BasicExpand.h"
#include "effects/basic/BasicInvert.h"
#include "effects/basic/BasicMove.h"
#include "effects/basic/BasicScale.h"
#include "effects/figure/FigureLoad.h"
#include "effects/camera/CameraControl.h"
#include "effects/camera/CameraLight.h"
#include "effects/camera/CameraLightAmbient.h"
#include "effects/camera/CameraLightBloom.h"
#include "effects/camera/CameraOption.h"
#include "effects/camera/CameraScript.h"
#include "effects/camera/MaterialSetting.h"
#include "effects/group/GroupAudioControl.h"
#include "effects/group/GroupControl.h"
#include "effects/group/PartEffect.h"
#include "effects/blur/BlurDirectionFilter.h"
#include "effects/blur/BlurFilter.h"
#include "effects/blur/BokashiFilter.h"
#include "effects/blur/BokehFilter.h"
#include "effects/blur/BorderBlurFilter.h"
#include "effects/color/ColorChangeFilter.h"
#include "effects/color/ColorFilter.h"
#include "effects/color/GradationFilter.h"
#include "effects/color/MonochromeFilter.h"
#include "effects/key/ChromaKeyFilter.h"
#include "effects/key/ColorKeyFilter.h"
#include "effects/key/EdgeFilter.h"
#include "effects/key/LuminanceKeyFilter.h"
#include "effects/light/BloomFilter.h"
#include "effects/light/ColorShiftFilter.h"
#include "effects/light/DiffusionFilter.h"
#include "effects/light/FlashFilter.h"
#include "effects/light/GlowFilter.h"
#include "effects/light/LightFilter.h"
#include "effects/clip/AngleClipFilter.h"
#include "effects/clip/ClipFilter.h"
#include "effects/clip/LineClipFilter.h"
#include "effects/clip/MaskFilter.h"
#include "effects/decoration/BevelFilter.h"
#include "effects/decoration/BorderFilter.h"
#include "effects/decoration/DropShadowFilter.h"
#include "effects/deformation/DisplacementFilter.h"
#include "effects/deformation/PolarFilter.h"
#include "effects/deformation/RasterFilter.h"
#include "effects/deformation/ResizeFilter.h"
#include "effects/deformation/RippleFilter.h"
#include "effects/layout/FadeFilter.h"
#include "effects/layout/ImageLoop.h"
#include "effects/layout/ObjectDivide.h"
#include "effects/layout/QuakeFilter.h"
#include "effects/layout/TempDraw.h"
#include "effects/layout/WipeFilter.h"
#include "effects/media/AudioLoad.h"
#include "effects/media/BeforeObjectLoad.h"
#include "effects/media/FrameLoad.h"
#include "effects/media/ImageLoad.h"
#include "effects/media/MovieLoad.h"
#include "effects/media/SceneLoad.h"
#include "effects/output/AudioOutput.h"
#include "effects/output/MovieOutput.h"
#include "effects/output/ParticleOutput.h"
#include "effects/output/SimpleOutput.h"
#include "effects/processing/DeinterlaceFilter.h"
#include "effects/processing/MosaicFilter.h"
#include "effects/processing/NoiseFilter.h"
#include "effects/processing/NoiseReductionFilter.h"
#include "effects/processing/ShapeFilter.h"
#include "effects/output/VideoOutput.h"
#include "effects/script/ScriptEdit.h"
#include "effects/script/ScriptFilter.h"
#include "effects/script/ScriptInput.h"
#include "effects/text/TextInput.h"
#include "effects/waveform/WaveImageInput.h"
#include "effects/transition/SceneChange.h"
#include "effects/transition/SceneChangeScript.h"
#include "plugin/script/ScriptApi.h"

namespace Effect {
namespace {

using Register = void (*)(EffectService&);

// A script's camera_param on a camera control object: the camera it sets up for this frame (eye, target, up,
// roll and focal length), which camera scripts read and change before the view is computed from it.
CameraControl* cameraOf(Edit::Object& object) {
  // Only the object's first effect is examined. An object with no effects, or whose first effect
  // is not a camera control, gives null, and both hooks below then report failure.
  return object.effects.empty() ? nullptr : dynamic_cast<CameraControl*>(object.effects.front().get());
}

// Copies the camera control's own view into the script's parameter block: eye to x, y and z, focal
// length to d, target to tx, ty and tz, tilt to rz, and the up vector to ux, uy and uz. It returns
// false and leaves param untouched when the object carries no camera control.
bool getCameraParam(Edit::Object& object, Plugin::ScriptApi::CameraParam& param) {
  CameraControl* camera = cameraOf(object);
  if (camera == nullptr) return false;
  const CameraControl::View& view = camera->ownView;
  param.x = view.eye.x;
  param.y = view.eye.y;
  param.z = view.eye.z;
  param.d = view.focal;
  param.tx = view.target.x;
  param.ty = view.target.y;
  param.tz = view.target.z;
  param.rz = view.tilt;
  param.ux = view.up.x;
  param.uy = view.up.y;
  param.uz = view.up.z;
  return true;
}

// Does the reverse of getCameraParam, narrowing each double to float. Eye and target are stored as
// points with w 1 and the up vector as a direction with w 0, so a homogeneous transform moves the
// positions but only turns the up vector.
bool setCameraParam(Edit::Object& object, const Plugin::ScriptApi::CameraParam& param) {
  CameraControl* camera = cameraOf(object);
  if (camera == nullptr) return false;
  CameraControl::View& view = camera->ownView;
  view.eye = {static_cast<float>(param.x), static_cast<float>(param.y), static_cast<float>(param.z), 1.0f};
  view.focal = static_cast<float>(param.d);
  view.target = {static_cast<float>(param.tx), static_cast<float>(param.ty), static_cast<float>(param.tz), 1.0f};
  view.tilt = static_cast<float>(param.rz);
  view.up = {static_cast<float>(param.ux), static_cast<float>(param.uy), static_cast<float>(param.uz), 0.0f};
  return true;
}

// Each instantiation turns the template registration into a plain function pointer, which lets the
// tables below be constexpr arrays of Register.
template <class T>
void add(EffectService& registry) {
  registry.registerEffect<T>();
}

// One line per class: its display name and its registration, or none while the class is not built.
struct Entry {
  const wchar_t* name;
  Register add;
};

// Registered first, before the scripts. The position in this array sets the class's registration
// number and default menu order, so inserting or reordering an entry renumbers every class after
// it.
constexpr Entry kFirst[] = {
    {L"動画ファイル", &add<MovieLoad>},
    {L"画像ファイル", &add<ImageLoad>},
    {L"音声ファイル", &add<AudioLoad>},
    {L"テキスト", &add<TextInput>},
    {L"図形", &add<FigureLoad>},
    {L"シーン", &add<SceneLoad>},
    {L"フレームバッファ", &add<FrameLoad>},
    {L"直前オブジェクト", &add<BeforeObjectLoad>},
    {L"標準描画", &add<VideoOutput>},
    {L"音声再生", &add<AudioOutput>},
    {L"映像再生", &add<MovieOutput>},
    {L"基本出力", &add<SimpleOutput>},
    {L"パーティクル出力", &add<ParticleOutput>},
    {L"部分フィルタ", &add<PartEffect>},
    {L"グループ制御", &add<GroupControl>},
    {L"グループ制御(音声)", &add<GroupAudioControl>},
    {L"カメラ制御", &add<CameraControl>},
    {L"音声波形表示", &add<WaveImageInput>},
    {L"色調補正", &add<ColorFilter>},
    {L"グラデーション", &add<GradationFilter>},
    {L"単色化", &add<MonochromeFilter>},
    {L"特定色域変換", &add<ColorChangeFilter>},
    {L"クリッピング", &add<ClipFilter>},
    {L"斜めクリッピング", &add<LineClipFilter>},
    {L"扇クリッピング", &add<AngleClipFilter>},
    {L"マスク", &add<MaskFilter>},
    {L"ぼかし", &add<BokashiFilter>},
    {L"レンズブラー", &add<BokehFilter>},
    {L"放射ブラー", &add<BlurFilter>},
    {L"方向ブラー", &add<BlurDirectionFilter>},
    {L"境界ぼかし", &add<BorderBlurFilter>},
    {L"グロー", &add<GlowFilter>},
    {L"発光", &add<BloomFilter>},
    {L"閃光", &add<FlashFilter>},
    {L"拡散光", &add<DiffusionFilter>},
    {L"ライト", &add<LightFilter>},
    {L"色ずれ", &add<ColorShiftFilter>},
    {L"縁取り", &add<BorderFilter>},
    {L"ドロップシャドウ", &add<DropShadowFilter>},
    {L"凸エッジ", &add<BevelFilter>},
    {L"クロマキー", &add<ChromaKeyFilter>},
    {L"ルミナンスキー", &add<LuminanceKeyFilter>},
    {L"カラーキー", &add<ColorKeyFilter>},
    {L"エッジ抽出", &add<EdgeFilter>},
    {L"波紋", &add<RippleFilter>},
    {L"ラスター", &add<RasterFilter>},
    {L"極座標変換", &add<PolarFilter>},
    {L"ディスプレイスメントマップ", &add<DisplacementFilter>},
    {L"リサイズ", &add<ResizeFilter>},
    {L"シャープ", &add<ShapeFilter>},
    {L"ノイズ除去", &add<NoiseReductionFilter>},
    {L"インターレース解除", &add<DeinterlaceFilter>},
    {L"ノイズ", &add<NoiseFilter>},
    {L"モザイク", &add<MosaicFilter>},
    {L"オフスクリーン描画", &add<TempDraw>},
    {L"画像ループ", &add<ImageLoop>},
    {L"オブジェクト分割", &add<ObjectDivide>},
    {L"フェード", &add<FadeFilter>},
    {L"ワイプ", &add<WipeFilter>},
    {L"シーンチェンジ", &add<SceneChange>},
    {L"振動", &add<QuakeFilter>},
};
// The count is pinned so that an added or dropped entry fails the build instead of shifting the
// numbers of everything registered later.
static_assert(std::size(kFirst) == 61);

// Registered after the script step; these are the catalogue's entries 62 to 76.
constexpr Entry kLast[] = {
    {L"スクリプト制御", &add<ScriptEdit>},
    {L"並行光源(カメラ制御)", &add<CameraLight>},
    {L"環境光(カメラ制御)", &add<CameraLightAmbient>},
    {L"ライトブルーム(カメラ制御)", &add<CameraLightBloom>},
    {L"材質設定(カメラ制御)", &add<MaterialSetting>},
    {L"カメラ制御オプション", &add<CameraOption>},
    {L"座標", &add<BasicMove>},
    {L"拡大率", &add<BasicScale>},
    {L"透明度", &add<BasicAlpha>},
    {L"回転", &add<BasicAngle>},
    {L"領域拡張", &add<BasicExpand>},
    {L"反転", &add<BasicInvert>},
    {L"音量フェード", &add<AudioFadeFilter>},
    {L"モノラル化", &add<AudioMonoFilter>},
    {L"音量調整", &add<AudioVolume>},
};
static_assert(std::size(kLast) == 15);

// Runs the entries in array order. A null add still calls takeRegistrationIndex so that slot's
// number is used up; without this call every following class would move down one place.
template <size_t N>
void registerAll(EffectService& registry, const Entry (&entries)[N]) {
  for (const Entry& entry : entries) {
    if (entry.add != nullptr) {
      entry.add(registry);
    } else {
      registry.takeRegistrationIndex();
    }
  }
}

}  // namespace

// Step one of the catalogue: the kFirst table.
void EffectCatalogue::registerFirstEffects(EffectService& registry) { registerAll(registry, kFirst); }

// Step three, run after the script step.
void EffectCatalogue::registerLastEffects(EffectService& registry) { registerAll(registry, kLast); }

// Sets the four script-backed classes in one setClasses call, then points the script API's camera
// hooks at the file-local functions above. A script's camera_param reaches a camera control only
// through these hooks.
void EffectCatalogue::installScriptClasses() {
  ScriptLoader::Classes classes;
  classes.input = ScriptLoader::classOf<ScriptInput>();
  classes.filter = ScriptLoader::classOf<ScriptFilter>();
  classes.camera = ScriptLoader::classOf<CameraScript>();
  classes.sceneChange = ScriptLoader::classOf<SceneChangeScript>();
  ScriptLoader::setClasses(std::move(classes));
  Plugin::ScriptApi::Hooks& hooks = Plugin::ScriptApi::hooks();
  hooks.getCameraParam = &getCameraParam;
  hooks.setCameraParam = &setCameraParam;
}

// installScriptClasses runs before setCatalogue, so the script classes and hooks are in place
// before the registry can run the script step. An empty registerScripts is passed on unchanged as
// the middle step.
void EffectCatalogue::install(std::function<void(EffectService&)> registerScripts) {
  installScriptClasses();
  EffectService::setCatalogue({&registerFirstEffects, std::move(registerScripts), &registerLastEffects});
}

}  // namespace Effect
