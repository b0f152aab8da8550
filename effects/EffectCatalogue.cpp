#include "effects/EffectCatalogue.h"

#include "effect/EffectService.h"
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
#include "effects/output/VideoOutput.h"
#include "effects/text/TextInput.h"
#include "effects/waveform/WaveImageInput.h"
#include "effects/transition/SceneChange.h"
#include "effects/transition/SceneChangeScript.h"

namespace Effect {
namespace {

using Register = void (*)(EffectService&);

template <class T>
void add(EffectService& registry) {
  registry.registerEffect<T>();
}

// One line per class: its display name and its registration, or none while the class is not built.
struct Entry {
  const wchar_t* name;
  Register add;
};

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
    {L"色調補正", nullptr},
    {L"グラデーション", nullptr},
    {L"単色化", nullptr},
    {L"特定色域変換", nullptr},
    {L"クリッピング", nullptr},
    {L"斜めクリッピング", nullptr},
    {L"扇クリッピング", nullptr},
    {L"マスク", nullptr},
    {L"ぼかし", nullptr},
    {L"レンズブラー", nullptr},
    {L"放射ブラー", nullptr},
    {L"方向ブラー", nullptr},
    {L"境界ぼかし", nullptr},
    {L"グロー", nullptr},
    {L"発光", nullptr},
    {L"閃光", nullptr},
    {L"拡散光", nullptr},
    {L"ライト", nullptr},
    {L"色ずれ", nullptr},
    {L"縁取り", nullptr},
    {L"ドロップシャドウ", nullptr},
    {L"凸エッジ", nullptr},
    {L"クロマキー", nullptr},
    {L"ルミナンスキー", nullptr},
    {L"カラーキー", nullptr},
    {L"エッジ抽出", nullptr},
    {L"波紋", nullptr},
    {L"ラスター", nullptr},
    {L"極座標変換", nullptr},
    {L"ディスプレイスメントマップ", nullptr},
    {L"リサイズ", nullptr},
    {L"シャープ", nullptr},
    {L"ノイズ除去", nullptr},
    {L"インターレース解除", nullptr},
    {L"ノイズ", nullptr},
    {L"モザイク", nullptr},
    {L"オフスクリーン描画", nullptr},
    {L"画像ループ", nullptr},
    {L"オブジェクト分割", nullptr},
    {L"フェード", nullptr},
    {L"ワイプ", nullptr},
    {L"シーンチェンジ", &add<SceneChange>},
    {L"振動", nullptr},
};
static_assert(std::size(kFirst) == 61);

constexpr Entry kLast[] = {
    {L"スクリプト制御", nullptr},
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

void EffectCatalogue::registerFirstEffects(EffectService& registry) { registerAll(registry, kFirst); }

void EffectCatalogue::registerLastEffects(EffectService& registry) { registerAll(registry, kLast); }

void EffectCatalogue::installScriptClasses() {
  ScriptLoader::Classes classes;
  classes.camera = ScriptLoader::classOf<CameraScript>();
  classes.sceneChange = ScriptLoader::classOf<SceneChangeScript>();
  ScriptLoader::setClasses(std::move(classes));
}

void EffectCatalogue::install(std::function<void(EffectService&)> registerScripts) {
  installScriptClasses();
  EffectService::setCatalogue({&registerFirstEffects, std::move(registerScripts), &registerLastEffects});
}

}  // namespace Effect
