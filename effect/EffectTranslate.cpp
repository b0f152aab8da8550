/*
 * Passes effect texts to the translation service's Effect table; the string overload returns a new
 * std::wstring built from the answer.
 */
#include "effect/EffectTranslate.h"

#include "system/TranslateService.h"

namespace Effect {

const wchar_t* translateEffect(const wchar_t* text) {
  return Translate::TranslateService::translate(Translate::TranslateService::Kind::Effect, text);
}

std::wstring translateEffect(const std::wstring& text) { return translateEffect(text.c_str()); }

}  // namespace Effect
