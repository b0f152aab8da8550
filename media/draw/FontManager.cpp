/*
 * Builds and serves the table of registered font families. registerFont walks every family of a
 * collection and takes each upright face. It names the face by its Win32 family name in the user's
 * locale or en-us when the face has one, else by the family's display name. It keeps the first
 * face per name with a running order number. getFontList and getFontMenuList hand out those
 * entries sorted two ways. getFont turns a name plus bold and italic flags into a face, falling
 * back to the default family when the name is unknown.
 */
#include "media/draw/FontManager.h"

#include <algorithm>

#include "platform/qt/FontCollection.h"
#include "platform/qt/TextFactory.h"
#include "system/CompareNatural.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/SettingService.h"

namespace Media {
namespace {

// Every error raised while registering carries this place name, including errors from the overload
// that takes a factory.
const char* const kPlace = "Media::FontManager::registerFont";

// Holds the literal until the settings service runs the reader below; the same literal is the
// reader's default when the style value gives no string.
std::wstring defaultFamilyValue = L"Yu Gothic UI";
const bool defaultFamilyBound = Setting::SettingService::bindStyleValue<std::wstring>(
    defaultFamilyValue, [](Setting::SettingService& service) {
      return service.font().getValue("DefaultFamily").toString(L"Yu Gothic UI");
    });

// Negative result codes are failures, as with HRESULTs; zero and positive codes pass.
void check(int32_t hr, const char* api, const char* place) {
  if (hr < 0) throw System::Exception::fromHResult(api, place, hr);
}

}  // namespace

// A load factor of 1, with the reserve in registerFont, keeps on average at most one name per
// bucket.
FontManager::FontManager() { entries.max_load_factor(1.0f); }

const std::wstring& FontManager::defaultFamily() {
  (void)defaultFamilyBound;
  return defaultFamilyValue;
}

void FontManager::registerFont(const Platform::TextFactory& writeFactory) {
  std::shared_ptr<const Platform::FontCollection> collection;
  // A failure to get the system collection throws here, before the stored collection or any entry
  // is touched.
  check(writeFactory.getSystemFontCollection(&collection), "writeFactory->GetSystemFontCollection", kPlace);
  registerFont(std::move(collection), Platform::userLocaleName());
}

void FontManager::registerFont(std::shared_ptr<const Platform::FontCollection> collection,
                               const std::wstring& localeName) {
  // Replaces any earlier collection; entries already registered are kept, so a second call adds
  // only names not yet present.
  this->collection = std::move(collection);
  // With an empty locale the user-locale lookups are skipped and only the en-us names are tried.
  const bool hasLocale = !localeName.empty();
  entries.reserve(this->collection->familyCount());
  for (uint32_t i = 0; i < this->collection->familyCount(); ++i) {
    try {
      std::shared_ptr<const Platform::FontFamily> family = this->collection->family(i);
      // check with a failure code always throws, so a missing family drops into the catch below
      // and registration moves on to the next family.
      if (!family) check(Platform::kDrawInvalidArgument, "collection->GetFontFamily", kPlace);
      const Platform::LocalizedStrings& familyNames = family->familyNames();
      // Marks a family whose name was found under the user's locale; it is stored in the entry and
      // logged as '*'.
      bool localized = false;
      uint32_t index = Platform::LocalizedStrings::kNotFound;
      if (hasLocale) index = familyNames.findLocaleName(localeName);
      if (index != Platform::LocalizedStrings::kNotFound) localized = true;
      else index = familyNames.findLocaleName(L"en-us");
      // No fallback to another name: a family named in neither locale is skipped.
      std::wstring displayName;
      check(familyNames.getString(index, &displayName), "familyNames->GetString", kPlace);

      for (uint32_t j = 0; j < family->fontCount(); ++j) {
        std::shared_ptr<const Platform::Font> font = family->font(j);
        if (!font) check(Platform::kDrawInvalidArgument, "family->GetFont", kPlace);
        // Slanted faces are reached through their upright family.
        if (font->style() != Platform::FontStyle::Normal) continue;
        // A face's own Win32 family name replaces the display name, so a family whose faces carry
        // different Win32 names yields one entry per name.
        std::wstring name = displayName;
        Platform::LocalizedStrings win32Names;
        if (font->win32FamilyNames(&win32Names)) {
          uint32_t k = Platform::LocalizedStrings::kNotFound;
          if (hasLocale) k = win32Names.findLocaleName(localeName);
          if (k == Platform::LocalizedStrings::kNotFound) k = win32Names.findLocaleName(L"en-us");
          // A name found in neither locale makes getString fail and throw, which abandons the
          // remaining faces of this family.
          check(win32Names.getString(k, &name), "fontNames->GetString", kPlace);
        }
        // The order is drawn before the duplicate test, so skipped duplicates still use up a
        // number: faces named A, A, B give entries A = 0 and B = 2.
        const int32_t fontOrder = order++;
        // The first face registered under a name wins.
        if (entries.find(name) != entries.end()) continue;
        entries.emplace(name, std::make_unique<FontDefine>("Font", name, font, fontOrder, L"", localized));
        System::Log::info(kPlace, L"register font [%s]%c", name.c_str(), localized ? L'*' : L' ');
      }
    } catch (const std::exception&) {
      // Logged by the exception builder; the next family is registered.
    }
  }
}

// The pointers stay owned by entries and are valid only while the map's values are not removed or
// replaced.
std::vector<FontDefine*> FontManager::getFontList() const {
  std::vector<FontDefine*> list;
  list.reserve(entries.size());
  for (const auto& entry : entries) list.push_back(entry.second.get());
  std::sort(list.begin(), list.end(),
            [](FontDefine* a, FontDefine* b) { return System::compareNatural(a->name, b->name) < 0; });
  return list;
}

std::vector<FontDefine*> FontManager::getFontMenuList() const {
  std::vector<FontDefine*> list;
  list.reserve(entries.size());
  for (const auto& entry : entries) list.push_back(entry.second.get());
  // Sorts by the order number each entry got when it was registered.
  std::sort(list.begin(), list.end(), [](FontDefine* a, FontDefine* b) { return a->order < b->order; });
  return list;
}

std::shared_ptr<const Platform::Font> FontManager::getFont(const std::wstring& name, bool bold, bool italic) const {
  const char* const place = "Media::FontManager::getFont";
  auto found = entries.find(name);
  if (found == entries.end()) {
    // Without a registered collection the system collection is used, so this works even before
    // registerFont.
    std::shared_ptr<const Platform::FontCollection> source = collection;
    if (!source) source = Platform::FontCollection::system();
    uint32_t index = 0;
    // An unknown default family falls back to the collection's first family.
    if (!source->findFamilyName(defaultFamily(), &index)) index = 0;
    std::shared_ptr<const Platform::FontFamily> family = source->family(index);
    if (!family) check(Platform::kDrawInvalidArgument, "collection->GetFontFamily", place);
    // Asks for weight 600 when bold and 400 otherwise, with stretch 5 and the requested slant.
    std::shared_ptr<const Platform::Font> font = family->firstMatchingFont(
        bold ? 600 : 400, 5, italic ? Platform::FontStyle::Italic : Platform::FontStyle::Normal);
    if (!font) check(Platform::kDrawInvalidArgument, "family->GetFirstMatchingFont", place);
    return font;
  }
  const std::shared_ptr<const Platform::Font>& font = found->second->font;
  // A plain request returns the registered upright face itself, with no new match.
  if (!bold && !italic) return font;
  int weight = font->weight();
  // Bold raises the registered weight by 200 within 1..999: 400 becomes 600, and 900 becomes 999
  // rather than 1100.
  if (bold) weight = std::clamp(weight + 200, 1, 999);
  // Without italic the face's own style is kept, which is Normal for every registered face.
  const Platform::FontStyle style = italic ? Platform::FontStyle::Italic : font->style();
  // The match is searched in the face's own family with its own stretch, so only weight and slant
  // change.
  std::shared_ptr<const Platform::Font> match = font->family().firstMatchingFont(weight, font->stretch(), style);
  if (!match) check(Platform::kDrawInvalidArgument, "family->GetFirstMatchingFont", place);
  return match;
}

}  // namespace Media
