/*
 * Loads one language's Lua library and binds its function table, logging each step. A failed open
 * or a missing function becomes a System::Exception built from the codes below, and freeModule and
 * the destructor close the library again.
 */
#include "plugin/script/LuaModule.h"

#include "system/Exception.h"
#include "system/Log.h"
#include "system/Text.h"

namespace Plugin {
namespace {

constexpr const char* kPlace = "Plugin::LuaModule::loadModule";
constexpr uint32_t kModuleNotFound = 126;
constexpr uint32_t kProcedureNotFound = 127;

}  // namespace

LuaModule::~LuaModule() { module.close(); }

void LuaModule::loadModule(const std::wstring& fileName) {
  // Already loaded: every run may call this, and the bound table stays as it is.
  if (module.isOpen()) return;
  System::Log::info(kPlace, L"load script module [%s]", fileName.c_str());
  std::string reason;
  if (!module.open(System::wideToUtf8(fileName), &reason)) {
    System::Log::info(kPlace, "%s", reason.c_str());
    throw System::Exception::fromHResult("LoadLibrary", kPlace, System::Exception::hresultFromWin32(kModuleNotFound));
  }
  if (const char* missing = module.bind()) {
    System::Log::info(kPlace, "missing function [%s]", missing);
    // Closed before throwing, so isLoaded turns false and the next run opens the library anew.
    freeModule();
    throw System::Exception::fromHResult("GetProcAddress", kPlace,
                                         System::Exception::hresultFromWin32(kProcedureNotFound));
  }
}

void LuaModule::freeModule() {
  if (!module.isOpen()) return;
  System::Log::info("Plugin::LuaModule::freeModule", "free script module");
  module.close();
}

}  // namespace Plugin
