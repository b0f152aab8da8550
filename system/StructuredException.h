#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "system/Exception.h"

namespace System::Exception {

// A processor exception (SIGSEGV, SIGBUS, SIGFPE, SIGILL) raised while a guarded call runs on this thread is
// turned into the exception of fromStructuredException. Outside guarded calls these signals keep their own
// action: nothing is swallowed.
//   auto size = System::Exception::guardedCall("table.func_read", "Plugin::InputFile::readVideo",
//                                               [&] { return table->func_read(handle, frame, buffer); });
bool runGuarded(void (*call)(void*), void* context, StructuredExceptionInfo& info);

// Windows exception codes of the signals, as reported in StructuredExceptionInfo::code.
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;
constexpr uint32_t kDatatypeMisalignment = 0x80000002;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kIntegerDivideByZero = 0xC0000094;
constexpr uint32_t kIntegerOverflow = 0xC0000095;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatInexactResult = 0xC000008F;
constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;

template <class F>
auto guardedCall(const char* api, const char* place, F&& call) -> std::invoke_result_t<F> {
  using R = std::invoke_result_t<F>;
  StructuredExceptionInfo info;
  if constexpr (std::is_void_v<R>) {
    auto thunk = [](void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(); };
    if (!runGuarded(thunk, static_cast<void*>(&call), info)) throw fromStructuredException(api, place, info);
  } else {
    struct Context {
      std::remove_reference_t<F>* call;
      std::optional<R> result;
    } context{&call, std::nullopt};
    auto thunk = [](void* c) {
      auto* ctx = static_cast<Context*>(c);
      ctx->result.emplace((*ctx->call)());
    };
    if (!runGuarded(thunk, &context, info)) throw fromStructuredException(api, place, info);
    return std::move(*context.result);
  }
}

}  // namespace System::Exception
