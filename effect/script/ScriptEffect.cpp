/*
 * Turns the header directives of an effect script into the effect's editable items, compiles the
 * shader blocks embedded in the script, and serves both to rendering and anchor dragging. A
 * prototype is set up with setScriptSection, which fills the shared CommonResource and parses the
 * header through makeScriptParams and readEffectDirective into addItem, recording each declaration
 * in order. Each instance then calls shareResource with that prototype, sharing its resource and
 * building its own items from the recorded declarations. Shaders are compiled lazily on first
 * request and cached in the resource under its mutex until the script text is replaced. Anchor
 * variables registered by scripts are kept under a separate mutex and read back when drag events
 * arrive.
 */
#include "effect/script/ScriptEffect.h"

#include <algorithm>
#include <cmath>

#include "edit/Object.h"
#include "effect/EffectItemCheck.h"
#include "effect/EffectItemColor.h"
#include "effect/EffectItemFigureSelect.h"
#include "effect/EffectItemFile.h"
#include "effect/EffectItemFontSelect.h"
#include "effect/EffectItemNumber.h"
#include "effect/EffectItemSelect.h"
#include "effect/EffectItemString.h"
#include "effect/MovementBase.h"
#include "effect/anchor/AnchorEvent.h"
#include "effect/script/ScriptFileParser.h"
#include "render/RenderContext.h"
#include "system/Exception.h"
#include "system/FileName.h"
#include "system/Format.h"
#include "system/Log.h"
#include "system/StringHelper.h"
#include "system/Text.h"

namespace Effect {
namespace {

// Windows file-dialog filter: display text and pattern pairs, each NUL-terminated, with an extra
// NUL ending the list.
constexpr const wchar_t* kAllFilesFilter = L"AllFile (*.*)\0*.*\0\0";

// A function-local static, so every script effect uses the same compiler, which is created on
// first use.
ScriptEffect::ShaderCompiler& shaderCompiler() {
  static ScriptEffect::ShaderCompiler value;
  return value;
}

std::wstring wide(const std::string& text) { return System::utf8ToWide(text); }

// "0x" prefixes and leading blanks as std::stoi takes them.
int32_t hexValue(const std::string& text) { return System::toInt(text, 16); }

// Double quotes around a text removed.
std::string unquote(const std::string& text) {
  // "\"abc\"" gives abc; a lone '"' or unquoted text is returned unchanged.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The value is taken as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99, and any bits
// above the low 24 are ignored.
void setColor(EffectItemColor& item, int32_t value) {
  item.setColor(static_cast<uint8_t>((value >> 16) & 255), static_cast<uint8_t>((value >> 8) & 255),
                static_cast<uint8_t>(value & 255));
}

bool endsWith(const std::wstring& text, const wchar_t* suffix) {
  const std::wstring tail(suffix);
  // The size test comes first, so the subtraction cannot wrap for a text shorter than the suffix.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Replaces the compiler for all script effects; shader maps that are already built keep the
// shaders they hold.
void ScriptEffect::setShaderCompiler(ShaderCompiler compiler) { shaderCompiler() = std::move(compiler); }

// True only when both the pixel and the compute compiler are set.
bool ScriptEffect::hasShaderCompiler() { return shaderCompiler().pixel && shaderCompiler().compute; }

ScriptEffect::ScriptEffect(const wchar_t* name, uint8_t kind, uint8_t mediaAndType, const wchar_t* category)
    : EffectBase(name, kind, mediaAndType, mediaAndType, category) {}

ScriptEffect::~ScriptEffect() {
  // Items leave the list before they go, so nothing is left pointing at them.
  items.clear();
  ownedItems.clear();
}

template <class T, class... Args>
T* ScriptEffect::addItem(const std::string& key, Args&&... args) {
  // A repeated key logs a warning and answers null, so callers that go on to use the item check
  // for null first.
  if (itemMap.count(key) != 0) {
    System::Log::warn("Effect::ScriptEffect::makeScriptParams", L"duplicate script variable [%s] [%s]", name,
                      wide(key).c_str());
    return nullptr;
  }
  // Each item is built with the items list as its first argument and owned by ownedItems; itemMap
  // finds it by key, and variables keeps the declaration order.
  auto item = std::make_unique<T>(items, std::forward<Args>(args)...);
  T* raw = item.get();
  ownedItems.push_back(std::move(item));
  itemMap.emplace(key, raw);
  variables.push_back({key, raw});
  return raw;
}

void ScriptEffect::createShareResource() {
  // A script prototype gets its resource (and with it its display name) before it is registered.
  if (!resource) resource = std::make_shared<CommonResource>();
}

// Sets only the name; no directives are read.
void ScriptEffect::setSectionName(std::wstring sectionName) {
  createShareResource();
  resource->name = std::move(sectionName);
  // name points into the shared resource's string, so it is taken again after every assignment to
  // resource->name.
  name = resource->name.c_str();
}

void ScriptEffect::setScriptSection(std::wstring sectionName, std::string text, std::wstring folder,
                                    std::wstring* menuLabel, const char* defaultPluginKey) {
  // The resource fields are filled before makeScriptParams runs, because parsing reads
  // resource->script.
  createShareResource();
  resource->name = std::move(sectionName);
  resource->script = std::move(text);
  resource->folder = std::move(folder);
  name = resource->name.c_str();
  makeScriptParams(menuLabel, defaultPluginKey);
}

// Only the compiled shaders are dropped, so the next request recompiles them from the new text;
// the item declarations stay as they were.
void ScriptEffect::replaceScriptText(std::string text) {
  resource->script = std::move(text);
  resource->dropShaders();
}

void ScriptEffect::makeScriptParams(std::wstring* menuLabel, const char* defaultPluginKey) {
  bool pluginChosen = false;
  bool stopped = false;
  // Once a line throws, the remaining header lines are skipped, but items already added are kept.
  ScriptFileParser::forEachHeaderLine(resource->script, [&](const std::string& line) {
    if (stopped) return;
    try {
      readEffectDirective(line, menuLabel, pluginChosen);
    } catch (const std::exception& e) {
      stopped = true;
      System::Log::warn("Effect::ScriptEffect::makeScriptParams", L"script params load faild [%s]\n%s", name,
                        System::utf8ToWide(std::string(e.what())).c_str());
    }
  });
  // The declarations go into the shared resource in declaration order; shareResource rebuilds each
  // instance's items from this list.
  for (const Declaration& declaration : variables) resource->declarations.push_back(declaration);
  // The default plugin applies only when no --script line has chosen one.
  if (!pluginChosen) resource->plugin = scriptService->findScriptPlugin(defaultPluginKey);
}

// "\"abc\"" gives a kString item with text abc, "{1,2}" gives a kScriptStringAlt item with text
// 1,2 (the form getItemValueList reads), and anything else is stored as written as kScriptString.
void ScriptEffect::addTextValue(const std::string& key, const std::wstring& label, const std::string& value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    addItem<EffectItemString>(key, label, wide(value.substr(1, value.size() - 2)), EffectItem::kString);
  } else if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
    addItem<EffectItemString>(key, label, wide(value.substr(1, value.size() - 2)), EffectItem::kScriptStringAlt);
  } else {
    addItem<EffectItemString>(key, label, wide(value), EffectItem::kScriptString);
  }
}

void ScriptEffect::readEffectDirective(const std::string& line, std::wstring* menuLabel, bool& pluginChosen) {
  using P = ScriptFileParser;
  std::string key;
  std::string rest;
  // Directives are tried in a fixed order, and the first one that matches handles the line and
  // returns.
  if (P::readDirective(line, "--track", true, key, rest)) {
    const std::vector<std::string> f = P::splitFields(rest);
    // A missing or empty field gives the fallback.
    const auto number = [&f](size_t i, double fallback) {
      return i < f.size() && !f[i].empty() ? System::toDouble(f[i]) : fallback;
    };
    // Fields are label, minimum, maximum, default and step: {"Size","0","100","50"} gives a range
    // of 0 to 100, a value of 50 and the fallback step.
    const double minimum = number(1, 0.0);
    const double maximum = number(2, 0.0);
    const double value = number(3, 0.0);
    // The fallback step is 0.1 rounded to float and then widened, not the double 0.1.
    const double step = number(4, static_cast<double>(0.1f));
    addItem<EffectItemNumber>(key, wide(f[0]), value, minimum, maximum, step);
    return;
  }
  if (P::readDirective(line, "--check", true, key, rest)) {
    const std::vector<std::string> f = P::splitFields(rest);
    // The check starts on only when a second field is present and parses as a nonzero integer.
    const bool on = f.size() > 1 && !f[1].empty() && System::toInt(f[1]) != 0;
    addItem<EffectItemCheck>(key, wide(f[0]), on);
    return;
  }
  if (P::readDirective(line, "--color", true, key, rest)) {
    const std::vector<std::string> f = P::splitFields(rest);
    // A single field is the colour value under the default label; with two fields, the first is
    // the label and the second the value.
    std::wstring label = L"色";
    std::string value = f[0];
    if (f.size() > 1 && !f[1].empty()) {
      label = wide(f[0]);
      value = f[1];
    }
    // An empty value or "nil" makes a colour item that allows "no colour" and starts with none.
    if (value.empty() || value == "nil") {
      if (auto* item = addItem<EffectItemColor>(key, label, EffectItem::kColorOrNone)) item->noColor = true;
    } else {
      // Parsed as hex: "0xff0000" gives red 255, green 0, blue 0.
      const int32_t color = hexValue(value);
      if (auto* item = addItem<EffectItemColor>(key, label, EffectItem::kColor)) setColor(*item, color);
    }
    return;
  }
  if (P::readDirective(line, "--file", true, key, rest)) {
    const std::vector<std::string> f = P::splitFields(rest);
    // An empty first field gives the default caption.
    addItem<EffectItemFile>(key, f[0].empty() ? std::wstring(L"ファイル") : wide(f[0]), kAllFilesFilter);
    return;
  }
  if (P::readDirective(line, "--font", true, key, rest)) {
    const std::vector<std::string> f = P::splitFields(rest);
    // A missing family name throws, and through makeScriptParams this ends the parsing of the rest
    // of the header.
    if (f.size() < 2 || f[1].empty()) throw std::invalid_argument("no font name.");
    const std::wstring family = wide(f[1]);
    addItem<EffectItemFontSelect>(key, wide(f[0]), family.c_str());
    return;
  }
  if (P::readDirective(line, "--figure", true, key, rest)) {
    const std::vector<std::string> f = P::splitFields(rest);
    if (f.size() < 2 || f[1].empty()) throw std::invalid_argument("no figure name.");
    const std::wstring figure = wide(f[1]);
    addItem<EffectItemFigureSelect>(key, wide(f[0]), figure.c_str(), EffectItem::kScriptFigureSelect);
    return;
  }
  if (P::readDirective(line, "--value", true, key, rest)) {
    // The label is the text before the first comma, and the value runs from after it up to the
    // next ';': "Name,\"abc\";" gives label Name and a kString item with text abc.
    const size_t comma = rest.find(',');
    const std::string label = P::trim(rest.substr(0, comma));
    std::string value;
    if (comma != std::string::npos) value = P::trim(rest.substr(comma + 1, rest.find(';', comma + 1) - comma - 1));
    addTextValue(key, wide(label), value);
    return;
  }
  if (P::readDirective(line, "--select", true, key, rest)) {
    const std::vector<std::string> f = P::splitFields(rest);
    std::wstring label = wide(f[0]);
    int32_t value = 0;
    // A first field of "Mode=2" gives the label Mode and the starting value 2; with no '=' or with
    // more than one, the whole field is the label and the value stays 0.
    const size_t equals = f[0].find('=');
    if (equals != std::string::npos && f[0].find('=', equals + 1) == std::string::npos) {
      label = wide(P::trim(f[0].substr(0, equals)));
      value = System::toInt(P::trim(f[0].substr(equals + 1)));
    }
    auto options = EffectItemSelect::SharedList::create();
    for (size_t i = 1; i < f.size(); ++i) {
      const size_t at = f[i].find('=');
      // Options are read until the first field that is not of the form text=number:
      // "A=0","B=1","C" gives two options.
      if (f[i].empty() || at == std::string::npos || f[i].find('=', at + 1) != std::string::npos) break;
      options->addItem(System::toInt(P::trim(f[i].substr(at + 1))), wide(P::trim(f[i].substr(0, at))));
    }
    // The item gets the raw options pointer together with the owning shared list, which
    // shareResource later hands on to each instance's copy.
    addItem<EffectItemSelect>(key, label, value, options.get(), options);
    return;
  }
  // Reads repeated "label,variable=value;" entries. "Size/chk,local s=1;Tint/col,c=0xff0000" gives
  // a check item "@s" captioned Size that starts on, and a colour item "@c" captioned Tint set to
  // red; reading stops at the first malformed entry.
  if (line.compare(0, 8, "--dialog") == 0 && P::afterColon(line, rest)) {
    size_t pos = 0;
    while (pos < rest.size()) {
      const size_t comma = rest.find(',', pos);
      if (comma == std::string::npos) break;
      const std::string label = P::trim(rest.substr(pos, comma - pos));
      if (label.empty()) break;
      const size_t equals = rest.find('=', comma + 1);
      if (equals == std::string::npos) break;
      std::string variable = P::trim(rest.substr(comma + 1, equals - comma - 1));
      // The "local " prefix is dropped, so the key is built from the bare variable name.
      if (variable.compare(0, 6, "local ") == 0) variable = P::trim(variable.substr(6));
      if (variable.empty()) break;
      const size_t semicolon = rest.find(';', equals + 1);
      const std::string value =
          P::trim(rest.substr(equals + 1, semicolon == std::string::npos ? std::string::npos : semicolon - equals - 1));
      pos = semicolon == std::string::npos ? rest.size() : semicolon + 1;
      std::wstring caption = wide(label);
      if (caption.size() > 3 && endsWith(caption, L"/chk")) {
        caption.resize(caption.size() - 4);
        // Check, colour and figure entries are keyed "@" plus the variable, while plain text
        // entries are keyed by the bare variable.
        addItem<EffectItemCheck>("@" + variable, caption, !value.empty() && System::toInt(value) != 0);
      } else if (caption.size() > 3 && endsWith(caption, L"/col")) {
        caption.resize(caption.size() - 4);
        const std::string text = unquote(value);
        // An empty value gives black.
        const int32_t color = text.empty() ? 0 : hexValue(text);
        if (auto* item = addItem<EffectItemColor>("@" + variable, caption, EffectItem::kColor)) setColor(*item, color);
      } else if (caption.size() > 3 && endsWith(caption, L"/fig")) {
        caption.resize(caption.size() - 4);
        const std::string figure = unquote(value);
        if (figure.empty()) throw std::invalid_argument("no figure name.");
        addItem<EffectItemFigureSelect>("@" + variable, caption, wide(figure).c_str(), EffectItem::kScriptFigureSelect);
      } else {
        addTextValue(variable, caption, value);
      }
    }
    return;
  }
  // "a=1;b={2,3}" gives text items a and b, each labelled with its own name; the variable text is
  // not trimmed.
  if (line.compare(0, 7, "--param") == 0 && P::afterColon(line, rest)) {
    size_t pos = 0;
    while (pos < rest.size()) {
      const size_t equals = rest.find('=', pos);
      if (equals == std::string::npos) break;
      const std::string variable = rest.substr(pos, equals - pos);
      const size_t semicolon = rest.find(';', equals + 1);
      const std::string value =
          P::trim(rest.substr(equals + 1, semicolon == std::string::npos ? std::string::npos : semicolon - equals - 1));
      pos = semicolon == std::string::npos ? rest.size() : semicolon + 1;
      addTextValue(variable, wide(variable), value);
    }
    return;
  }
  if (line.compare(0, 8, "--script") == 0 && P::afterColon(line, rest)) {
    // The plugin is looked up by the rest of the line, and the flag stops makeScriptParams from
    // applying the default plugin.
    resource->plugin = scriptService->findScriptPlugin(rest.c_str());
    pluginChosen = true;
    return;
  }
  if (line.compare(0, 7, "--label") == 0 && P::afterColon(line, rest)) {
    // The label is written only when the caller asked for it.
    if (menuLabel != nullptr) *menuLabel = wide(rest);
    return;
  }
  if (line.compare(0, 13, "--information") == 0 && P::afterColon(line, rest)) {
    resource->information = wide(rest);
  }
}

// An instance shares the prototype's resource and builds its own items from the declarations,
// starting from the prototype's current values; a prototype that is not a ScriptEffect leaves this
// effect unchanged.
void ScriptEffect::shareResource(EffectBase* prototype) {
  auto* source = dynamic_cast<ScriptEffect*>(prototype);
  if (source == nullptr) return;
  resource = source->resource;
  for (const Declaration& declaration : resource->declarations) {
    const EffectItem& item = *declaration.item;
    const std::string& key = declaration.key;
    switch (item.kind) {
      case EffectItem::kNumber: {
        const auto& number = item.to<EffectItemNumber>();
        // Number items store scaled values, so dividing brings them back to the units addItem
        // takes: with a scale of 10, a stored default of 500 gives 50 and a step of 0.1.
        const double scale = number.scale;
        addItem<EffectItemNumber>(key, item.label, number.defaultValue / scale, number.minimum / scale,
                                  number.maximum / scale, 1.0 / scale);
        break;
      }
      case EffectItem::kCheck:
        addItem<EffectItemCheck>(key, item.label, item.to<EffectItemCheck>().value);
        break;
      case EffectItem::kString:
      case EffectItem::kScriptString:
      case EffectItem::kScriptStringAlt:
        addItem<EffectItemString>(key, item.label, item.to<EffectItemString>().text, item.kind);
        break;
      case EffectItem::kFile: {
        auto* file = addItem<EffectItemFile>(key, item.label, kAllFilesFilter);
        std::wstring path = item.to<EffectItemFile>().path;
        // Path variables are expanded before the path is copied.
        System::FileName::expandVariable(path);
        if (file != nullptr) file->path = path;
        break;
      }
      case EffectItem::kColor: {
        const auto& color = item.to<EffectItemColor>();
        if (auto* copy = addItem<EffectItemColor>(key, item.label, EffectItem::kColor)) {
          copy->setColor(color.red, color.green, color.blue);
        }
        break;
      }
      case EffectItem::kSelect: {
        const auto& select = item.to<EffectItemSelect>();
        // The copy shares the prototype's option list rather than building a new one.
        addItem<EffectItemSelect>(key, item.label, select.value, select.options, select.sharedOptions);
        break;
      }
      case EffectItem::kColorOrNone: {
        const auto& color = item.to<EffectItemColor>();
        if (auto* copy = addItem<EffectItemColor>(key, item.label, EffectItem::kColorOrNone)) {
          copy->setColor(color.red, color.green, color.blue);
          // A copy of a colour-or-none item counts pure black as no colour.
          copy->noColor = color.red == 0 && color.green == 0 && color.blue == 0;
        }
        break;
      }
      case EffectItem::kFontSelect: {
        const auto& font = item.to<EffectItemFontSelect>();
        // The font is chosen again by its family text.
        const std::wstring family = font.options->getText(font.value);
        addItem<EffectItemFontSelect>(key, item.label, family.c_str());
        break;
      }
      case EffectItem::kScriptFigureSelect: {
        const auto& figure = item.to<EffectItemFigureSelect>();
        // A negative index means the figure came from a file, so the copy takes the path;
        // otherwise the figure is chosen again by its name.
        if (figure.index < 0) {
          auto* copy = addItem<EffectItemFigureSelect>(key, item.label, nullptr, EffectItem::kScriptFigureSelect);
          if (copy != nullptr) copy->setFilePath(figure.path);
        } else {
          const std::wstring figureName = figure.options->getText(figure.index);
          addItem<EffectItemFigureSelect>(key, item.label, figureName.c_str(), EffectItem::kScriptFigureSelect);
        }
        break;
      }
      default:
        // Any other item kind throws.
        throw System::Exception::fromMessage("Effect::ScriptEffect::shareResource", "not implement.");
    }
  }
}

EffectItem* ScriptEffect::findVariable(const std::string& key) const {
  auto found = itemMap.find(key);
  return found == itemMap.end() ? nullptr : found->second;
}

EffectItemNumber* ScriptEffect::getTrackItem(int32_t index) const {
  // Index 2 looks up "track2"; only number items count as tracks.
  EffectItem* item = findVariable("track" + std::to_string(index));
  if (item == nullptr || item->kind != EffectItem::kNumber) return nullptr;
  return &item->to<EffectItemNumber>();
}

// Values are ordered point by point, with one value per track for each point: 2 tracks and 3
// points give t0p0, t1p0, t0p1, t1p1, t0p2, t1p2.
std::vector<float> ScriptEffect::getTrackPointValues(const Render::RenderContext& context, int32_t trackCount,
                                                     int32_t pointCount) const {
  std::vector<float> values;
  if (trackCount <= 0 || pointCount <= 0) return values;
  values.reserve(static_cast<size_t>(trackCount) * pointCount);
  const Render::ObjectFrames& object = context.objectFrames;
  const auto sections = static_cast<int32_t>(object.sections.size());
  for (int32_t j = 0; j < pointCount; ++j) {
    for (int32_t i = 0; i < trackCount; ++i) {
      const EffectItemNumber* track = getTrackItem(i);
      if (track == nullptr || track->values.empty()) {
        // A missing or empty track gives 0.
        values.push_back(0.0f);
        continue;
      }
      const auto stored = static_cast<int32_t>(track->values.size());
      const double scale = track->scale;
      double value;
      // Point 0, or a track with a single stored value, takes the first value; points past the
      // section count take the last; a track holding exactly sections + 2 values takes value j
      // directly; in every other case the value is computed by the track's movement at the frame
      // where section j-1 starts.
      if (stored < 2 || j == 0) {
        value = track->values[0] / scale;
      } else if (j > sections) {
        value = track->values.back() / scale;
      } else if (stored == sections + 2) {
        value = track->values[j] / scale;
      } else {
        // The frame is the object's start plus the offset of section j-1.
        const int32_t frame = object.start + object.sections[j - 1];
        Render::FramePosition position;
        // Two-point tracks treat the whole object as one section; taking max with 1 keeps a
        // single-frame object from giving a zero length.
        if ((track->flags & EffectItemNumber::kTwoPoint) != 0) {
          position.sectionIndex = 0;
          position.sectionCount = 1;
          position.sectionOffset = frame - object.start;
          position.sectionLength = std::max(object.end - object.start, 1);
          position.progress = position.sectionOffset / position.sectionLength;
        } else {
          position = Render::FramePosition::calculate(object, frame, frame);
        }
        value = track->movement->getValue(*track, position, &context);
      }
      values.push_back(static_cast<float>(value));
    }
  }
  return values;
}

std::vector<float> ScriptEffect::getItemValueList(const std::string& listName) const {
  std::vector<float> values;
  EffectItem* item = findVariable(listName);
  if (item == nullptr) item = findVariable("@local " + listName);
  if (item == nullptr || item->kind != EffectItem::kScriptStringAlt) return values;
  const std::string text = System::wideToUtf8(item->to<EffectItemString>().text);
  size_t pos = 0;
  while (pos <= text.size()) {
    const size_t comma = text.find(',', pos);
    const std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    try {
      values.push_back(static_cast<float>(System::toDouble(part)));
    } catch (const std::exception&) {
      break;
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return values;
}

void ScriptEffect::setItemValueList(const std::string& listName, const std::vector<float>& values) {
  EffectItem* item = findVariable(listName);
  if (item == nullptr) item = findVariable("@local " + listName);
  if (item == nullptr || item->kind != EffectItem::kScriptStringAlt) return;
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i != 0) text += ",";
    // Written with two decimals, so 1.234 is stored as "1.23" and finer movement is rounded away.
    text += System::format("%1.2f", static_cast<double>(values[i]));
  }
  item->to<EffectItemString>().text = wide(text);
}

int32_t ScriptEffect::registerAnchorVariable(const std::string& variable, int32_t valueCount) {
  // anchorEvent reads the list under the same mutex.
  std::lock_guard lock(anchorMutex);
  // A name already registered keeps its index and only has its value count updated.
  for (size_t i = 0; i < anchorVariables.size(); ++i) {
    if (anchorVariables[i].name == variable) {
      anchorVariables[i].valueCount = valueCount;
      return static_cast<int32_t>(i);
    }
  }
  anchorVariables.push_back({variable, valueCount});
  return static_cast<int32_t>(anchorVariables.size() - 1);
}

bool ScriptEffect::anchorEvent(Anchor::AnchorEvent& event) {
  // Only drag events are handled; anything else answers false.
  if (event.code != Anchor::AnchorEvent::kDrag) return false;
  // The handle's object-space point is reference 0, what the drag applied so far reference 1, and its variable
  // (by the number registerAnchorVariable gave) and value count reference 2.
  AnchorVariable variable;
  {
    std::lock_guard lock(anchorMutex);
    const auto index = static_cast<size_t>(event.reference[2].x);
    // An index that was never registered answers false.
    if (index >= anchorVariables.size()) return false;
    variable = anchorVariables[index];
  }
  const System::Vector4 moved = Anchor::convertScreenDelta(event.view, event.reference[0], event.matrix,
                                                           static_cast<float>(event.dx), static_cast<float>(event.dy));
  const System::Vector4 previous = event.reference[1];
  // The moved point is stored back into reference 1, so the next drag event's delta is measured
  // from this one.
  event.reference[1] = moved;
  const float mx = moved.x - previous.x;
  const float my = moved.y - previous.y;
  const float mz = moved.z - previous.z;
  const bool flat = (event.flags & Anchor::AnchorItem::kScript2D) != 0;
  const bool deep = (event.flags & Anchor::AnchorItem::kScript3D) != 0;
  // A handle that is neither 2D nor 3D takes the event without changing anything.
  if (!flat && !deep) return true;
  const int32_t n = event.pointIndex;
  // A "track" variable adds the x, y and, in 3D, z delta to tracks 0 to 2 at point n.
  if (variable.name == "track") {
    if (!event.object) return true;
    const Render::ObjectFrames frames = event.object->frames();
    const float delta[3] = {mx, my, mz};
    for (int32_t i = 0; i < (deep ? 3 : 2); ++i) {
      if (EffectItemNumber* track = getTrackItem(i)) track->addValue(n, frames, delta[i]);
    }
    return true;
  }
  std::vector<float> list = getItemValueList(variable.name);
  // The list is padded with zeros or cut to the registered count, and point n occupies dims values
  // starting at n*dims: in 3D, point 2 uses indices 6, 7 and 8, which needs a count of at least 9.
  list.resize(static_cast<size_t>(std::max(variable.valueCount, 0)), 0.0f);
  const size_t dims = deep ? 3 : 2;
  const size_t first = dims * static_cast<size_t>(std::max(n, 0));
  // A point outside the list changes nothing, but the padded or cut list is still written back.
  if (first + dims - 1 < list.size()) {
    list[first] += mx;
    list[first + 1] += my;
    if (deep) list[first + 2] += mz;
  }
  setItemValueList(variable.name, list);
  return true;
}

// Shaders.

std::vector<ScriptEffect::ShaderBlock> ScriptEffect::readShaderBlocks(const std::string& script) {
  // Finds blocks of the form "--[[pixelshader@name:source]]" (or computeshader) at the start of a
  // line. With an '@' right after the keyword, the name is the text between '@' and ':'; otherwise
  // it is everything from the keyword up to ':', so "--[[pixelshader:...]]" is named
  // "pixelshader".
  std::vector<ShaderBlock> blocks;
  size_t pos = 0;
  while (pos < script.size()) {
    const size_t lineEnd = std::min(script.find_first_of("\r\n", pos), script.size());
    bool compute = false;
    size_t word = std::string::npos;
    if (script.compare(pos, 15, "--[[pixelshader") == 0) {
      word = pos + 4;
    } else if (script.compare(pos, 17, "--[[computeshader") == 0) {
      word = pos + 4;
      compute = true;
    }
    if (word != std::string::npos) {
      const size_t colon = script.find(':', word);
      const size_t close = script.find("]]", word);
      // The colon must be on the same line and before "]]"; otherwise the line is skipped.
      if (colon != std::string::npos && colon < lineEnd && close != std::string::npos && colon < close) {
        const size_t wordEnd = word + (compute ? 13 : 11);
        ShaderBlock block;
        block.compute = compute;
        block.name = ScriptFileParser::trim(
            script[wordEnd] == '@' ? script.substr(wordEnd + 1, colon - wordEnd - 1) : script.substr(word, colon - word));
        block.source = script.substr(colon + 1, close - colon - 1);
        blocks.push_back(std::move(block));
        // Scanning resumes right after "]]", which can be in the middle of a line.
        pos = close + 2;
        continue;
      }
    }
    pos = script.find_first_of("\r\n", pos);
    if (pos == std::string::npos) break;
    ++pos;
  }
  return blocks;
}

// Compiles once, holding the mutex throughout, so a concurrent caller waits and then finds the map
// built. Blank blocks and repeated names are skipped, so the first block with a name wins. The
// source name is folder/name.block: folder fx, name Blur and block main give "fx/Blur.main".
void ScriptEffect::CommonResource::createShaderList() {
  std::lock_guard lock(shaderMutex_);
  if (shaders_) return;
  auto map = std::make_shared<ShaderMap>();
  const ScriptEffect::ShaderCompiler& compiler = shaderCompiler();
  for (const ShaderBlock& block : readShaderBlocks(script)) {
    // A block of blanks and line breaks alone has nothing to compile.
    if (block.source.find_first_not_of(" \t\r\n\f\v") == std::string::npos || map->count(block.name) != 0)
      continue;
    const std::string sourceName =
        System::wideToUtf8(folder) + "/" + System::wideToUtf8(name) + "." + block.name;
    try {
      Shader shader;
      if (block.compute) {
        if (!compiler.compute) throw std::runtime_error("no shader compiler.");
        shader.compute = compiler.compute(sourceName, block.source, block.name);
      } else {
        if (!compiler.pixel) throw std::runtime_error("no shader compiler.");
        shader.pixel = compiler.pixel(sourceName, block.source, block.name);
      }
      map->emplace(block.name, std::move(shader));
    } catch (const std::exception& e) {
      System::Log::warn("Effect::ScriptEffect::CommonResource::createShaderList", L"script shader load faild [%s]\n%s",
                        name.c_str(), System::utf8ToWide(std::string(e.what())).c_str());
      // Kept so that a script calling the block learns why it is missing.
      Shader failed;
      failed.error = "script shader load failed. name=" + block.name + "\n" + e.what();
      map->emplace(block.name, std::move(failed));
      // After the first failure the later blocks are left out, so lookups for them answer null and
      // an empty error.
      break;
    }
  }
  // The map is published even when it is partial, and it stays cached until dropShaders.
  shaders_ = std::move(map);
}

std::shared_ptr<const ScriptEffect::CommonResource::ShaderMap> ScriptEffect::CommonResource::shaderMap() {
  {
    // Fast path: an already built map is returned under a short lock.
    std::lock_guard lock(shaderMutex_);
    if (shaders_) return shaders_;
  }
  createShaderList();
  std::lock_guard lock(shaderMutex_);
  return shaders_;
}

void ScriptEffect::CommonResource::dropShaders() {
  std::lock_guard lock(shaderMutex_);
  shaders_.reset();
}

std::shared_ptr<Media::PixelShader> ScriptEffect::CommonResource::getPixelShader(const std::string& shaderName) {
  // Answers null when the name is absent, or when the block is a compute shader or failed to
  // compile.
  const std::shared_ptr<const ShaderMap> map = shaderMap();
  auto found = map->find(shaderName);
  return found == map->end() ? nullptr : found->second.pixel;
}

std::shared_ptr<Media::ComputeShader> ScriptEffect::CommonResource::getComputeShader(const std::string& shaderName) {
  const std::shared_ptr<const ShaderMap> map = shaderMap();
  auto found = map->find(shaderName);
  return found == map->end() ? nullptr : found->second.compute;
}

std::string ScriptEffect::CommonResource::getShaderError(const std::string& shaderName) {
  const std::shared_ptr<const ShaderMap> map = shaderMap();
  auto found = map->find(shaderName);
  // Empty when the block is absent or compiled without error.
  return found == map->end() ? std::string() : found->second.error;
}

}  // namespace Effect
