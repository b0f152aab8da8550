/*
 * Ties the slider button to the player service's volume. getValue and getText read the volume, and
 * a drag calls setValue with the value at the press plus the delta. Every change goes through
 * storeVolume, which clamps the value to 0..100 and, when an XAudio2 service exists, applies it to
 * the sound. The context menu offers the tens as radio items.
 */
#include "component/editor/VolulmeButtonControl.h"

#include <algorithm>

#include "media/audio/XAudio2Service.h"
#include "system/Format.h"
#include "window/ToolTips.h"
#include "window/WindowService.h"
#include "window/menu/PopupMenu.h"

namespace Component {

VolulmeButtonControl::VolulmeButtonControl(Window::WindowControl& parent, int x, int y, int w, int h)
    : SliderButtonControl(parent, x, y, w, h) {
  bitmap = windowService.icons.get(Window::IconBitmapSet::Loudspeaker);
  contextMenuEnabled = true;
  toolTip = L"プレビュー再生の音量を変更";
}

int VolulmeButtonControl::getValue() { return playerService.volume; }

std::wstring VolulmeButtonControl::getText() { return System::format(L"%d%%", playerService.volume); }

void VolulmeButtonControl::setValue(int start, int delta) { storeVolume(start + delta); }

void VolulmeButtonControl::storeVolume(int volume) {
  playerService.volume = std::clamp(volume, 0, 100);
  // Without an audio service only the stored value changes.
  if (Media::XAudio2Service* audio = System::Service<Media::XAudio2Service>::get()) {
    audio->setVolume(playerService.volume);
  }
}

void VolulmeButtonControl::procCaptureRelease() {
  SliderButtonControl::procCaptureRelease();
  // The tool tip that showed the value during the drag is hidden when the capture ends.
  Window::ToolTips::hide();
}

void VolulmeButtonControl::procContextMenu(int, int) {
  Window::PopupMenu popup;
  for (int volume = 0; volume <= 100; volume += 10) {
    const std::wstring text = System::format(L"%d%%", volume);
    const Window::MenuItem item = popup.insertItem(text.c_str(), [this, volume] { storeVolume(volume); });
    popup.setRadioItem(item);
    // Only the item equal to the current volume is checked, so a volume such as 35 checks none.
    popup.checkItem(item, volume == playerService.volume);
  }
  popup.show();
}

}  // namespace Component
