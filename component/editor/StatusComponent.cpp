/*
 * Builds the footer's left and right texts and the window title from the current scene and
 * project. The templates are read once, at construction. Listeners for a scene change, a frame
 * change and an object update refresh cached strings, one per template variable, and
 * expandTemplate substitutes those strings into the templates. followFrame skips the refresh when
 * neither the cursor nor the scene length has changed.
 */
#include "component/editor/StatusComponent.h"

#include "edit/FrameRate.h"
#include "edit/Scene.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/SettingService.h"
#include "system/StringHelper.h"
#include "system/Text.h"
#include "system/TimeText.h"
#include "window/FooterBar.h"
#include "window/WindowService.h"

namespace Component {
namespace {

// The time and frame texts are formatted into buffers of this many characters.
constexpr size_t kVariableSize = 32;

// Gives an empty template when there is no settings service or the key holds nothing.
std::wstring readTemplate(const char* key) {
  Setting::SettingService* settings = System::Service<Setting::SettingService>::get();
  if (!settings) return {};
  return settings->format().ref().findValue(key).toString(L"");
}

std::wstring bounded(std::wstring text) {
  // Keeps at most 31 characters, the size of a kVariableSize buffer less its terminator.
  if (text.size() > kVariableSize - 1) text.resize(kVariableSize - 1);
  return text;
}

std::wstring numberText(double value) { return System::utf8ToWide(System::shortNumberText(value)); }

std::wstring timeText(int32_t frame, const Edit::Scene& scene) {
  wchar_t buffer[kVariableSize] = {};
  // Seconds are frame * scale / rate: frame 90 at rate 30 and scale 1 is 3.0 seconds.
  System::formatTimeCentisecond(buffer, static_cast<double>(frame) * scene.videoScale / scene.videoRate);
  return buffer;
}

}  // namespace

StatusComponent::StatusComponent()
    : leftTemplate(readTemplate("FooterLeft")), rightTemplate(readTemplate("FooterRight")) {
  Event::EventService& events = eventService();
  // Project and time info come before the footer because the footer reads both.
  events.currentSceneListeners.push_back(guard_.bind([this](int) {
    updateProjectInfo();
    updateTimeInfo();
    updateFooterText();
    updateWindowTitle();
  }));
  events.currentFrameListeners.push_back(guard_.bind([this](int frame) { followFrame(frame); }));
  events.objectUpdateListeners.push_back(guard_.bind([this](std::shared_ptr<Edit::Object>&) {
    // An object edit can change the scene length while the cursor stays put, and followFrame also
    // compares the length.
    if (const auto& scene = editService().getCurrentScene()) followFrame(scene->cursorFrame);
  }));
}

StatusComponent::~StatusComponent() = default;

void StatusComponent::followFrame(int32_t frame) {
  const auto& scene = editService().getCurrentScene();
  if (!scene) return;
  // Both the frame and the length must match the cached values for the refresh to be skipped.
  if (frame == cursorFrame && scene->length == lastFrame) return;
  cursorFrame = frame;
  lastFrame = scene->length;
  updateTimeInfo();
  updateFooterText();
}

std::wstring StatusComponent::getFileName(const std::wstring& path) {
  // Both slash kinds count as separators; a path with neither is returned whole.
  const size_t separator = path.find_last_of(L"/\\");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring StatusComponent::getFileTitle(const std::wstring& path) {
  std::wstring name = getFileName(path);
  // Only the last dot is removed, so "a.b.txt" becomes "a.b", and a name without a dot stays
  // whole.
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  return name;
}

void StatusComponent::updateProjectInfo() {
  const std::wstring& path = editService().project.path;
  projectName = path.empty() ? std::wstring() : getFileTitle(System::FileName::getExpandedPath(path));
  const auto& scene = editService().getCurrentScene();
  // With no current scene, the scene fields keep their earlier values.
  if (!scene) return;
  sceneName = scene->name;
  resolution = bounded(System::format(L"%dx%d", scene->videoWidth, scene->videoHeight));
  frameRate = bounded(numberText(Edit::FrameRate::toFps(scene->videoRate, scene->videoScale)) + L"fps");
  // The rate is shown in kilohertz: 48000 is passed as 48.0.
  samplingRate = bounded(numberText(scene->audioRate / 1000.0) + L"khz");
}

void StatusComponent::updateTimeInfo() {
  const auto& scene = editService().getCurrentScene();
  if (!scene) return;
  currentTime = timeText(scene->cursorFrame, *scene);
  totalTime = timeText(scene->length, *scene);
  // Frame numbers are shown counting from 1: cursor 0 shows "1", and the total shows length + 1.
  currentFrame = bounded(System::format(L"%d", scene->cursorFrame + 1));
  totalFrame = bounded(System::format(L"%d", scene->length + 1));
}

std::wstring StatusComponent::expandStatusVariable(const std::wstring& name) const {
  const std::pair<const wchar_t*, const std::wstring*> variables[] = {
      {L"ProjectName", &projectName},   {L"SceneName", &sceneName},       {L"Resolution", &resolution},
      {L"FrameRate", &frameRate},       {L"SamplingRate", &samplingRate}, {L"CurrentTime", &currentTime},
      {L"TotalTime", &totalTime},       {L"CurrentFrame", &currentFrame}, {L"TotalFrame", &totalFrame},
  };
  // An unknown variable name is logged and expands to an empty string.
  for (const auto& [key, value] : variables)
    if (name == key) return *value;
  System::Log::warn("Component::StatusComponent::expandStatusVariable", L"invalid footer text variable. {%s}",
                    name.c_str());
  return {};
}

std::wstring StatusComponent::expandTemplate(const std::wstring& text) const {
  // One pass over the template as written: a scene or project name that itself holds "{...}" is shown as it
  // is, never expanded as a further tag. The template comes from the style file, so its length is anyone's.
  std::wstring result;
  size_t copied = 0;
  for (const System::MarkedSpan& tag : System::findMarkedSpans(text, L"{", L"}", 1)) {
    // Copies the literal text between the previous tag and this one.
    result.append(text, copied, tag.begin - copied);
    result += expandStatusVariable(text.substr(tag.innerBegin, tag.innerEnd - tag.innerBegin));
    copied = tag.end;
  }
  // Copies the tail after the last tag; a template with no tags is copied whole.
  result.append(text, copied, std::wstring::npos);
  return result;
}

void StatusComponent::updateFooterText() {
  leftText = expandTemplate(leftTemplate);
  rightText = expandTemplate(rightTemplate);
  // The texts are kept even when there is no footer bar to show them.
  if (Window::FooterBar* footer = windowService_->footer()) footer->setText(leftText.c_str(), rightText.c_str());
}

void StatusComponent::updateWindowTitle() {
  std::wstring title = getFileName(System::FileName::getExpandedPath(editService().project.path));
  // A project without a file name shows the fixed window title.
  if (title.empty()) title = Window::WindowService::kTitle;
  windowService_->setWindowTitle(title);
}

}  // namespace Component
