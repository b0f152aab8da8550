/*
 * Turns processor-fault signals raised inside a guarded call into a failed return carrying a
 * Windows-style code, the faulting address and the module holding it. The first runGuarded call
 * installs, once per process, one handler for the four signals and keeps their earlier actions.
 * Each thread keeps a chain of GuardFrames on its own stack, headed by currentFrame. The handler
 * fills the innermost frame and siglongjmps back into its runGuarded; with no frame it hands the
 * signal to the earlier action.
 */
#include "system/StructuredException.h"

#include <dlfcn.h>
#include <setjmp.h>
#include <signal.h>
#include <ucontext.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace System::Exception {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// Indexed like kSignals: the action each signal had before installHandlers replaced it.
struct sigaction previousActions[4];

// Lives on the stack of one runGuarded call; outer links to the enclosing guard, so nested guards
// unwind one level at a time.
struct GuardFrame {
  sigjmp_buf jump;
  GuardFrame* outer;
  void* address;
  uint32_t code;
};

// Null outside guarded code, which is how the handler tells a guarded signal from any other.
thread_local GuardFrame* currentFrame = nullptr;

// Each guarding thread gets an alternate signal stack so that a stack overflow in guarded code is caught too.
struct AltStack {
  void* memory = nullptr;
  AltStack() {
    // If malloc or sigaltstack fails, memory stays null and the handler runs on the thread's own
    // stack.
    size_t size = 64 * 1024;
    memory = std::malloc(size);
    if (!memory) return;
    stack_t st{};
    st.ss_sp = memory;
    st.ss_size = size;
    if (sigaltstack(&st, nullptr) != 0) {
      std::free(memory);
      memory = nullptr;
    }
  }
  // Runs at thread exit; the stack is disabled before it is freed, so no signal is delivered onto
  // freed memory.
  ~AltStack() {
    if (!memory) return;
    stack_t st{};
    st.ss_flags = SS_DISABLE;
    sigaltstack(&st, nullptr);
    std::free(memory);
  }
};

// SIGBUS splits into misalignment and in-page error; any SIGFPE code not listed gives invalid
// operation; any other signal gives 0.
uint32_t codeOf(int signal, int sigCode) {
  switch (signal) {
    case SIGSEGV: return kAccessViolation;
    case SIGBUS: return sigCode == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL: return kIllegalInstruction;
    case SIGFPE:
      switch (sigCode) {
        case FPE_INTDIV: return kIntegerDivideByZero;
        case FPE_INTOVF: return kIntegerOverflow;
        case FPE_FLTDIV: return kFloatDivideByZero;
        case FPE_FLTOVF: return kFloatOverflow;
        case FPE_FLTUND: return kFloatUnderflow;
        case FPE_FLTRES: return kFloatInexactResult;
        default: return kFloatInvalidOperation;
      }
    default: return 0;
  }
}

// On x86 this is the saved instruction pointer; elsewhere si_addr, which for SIGSEGV and SIGBUS is
// the data address touched.
void* instructionOf(void* context, siginfo_t* info) {
  auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
  return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
  return reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_EIP]);
#else
  (void)uc;
  return info->si_addr;
#endif
}

void handler(int signal, siginfo_t* info, void* context) {
  GuardFrame* frame = currentFrame;
  if (frame) {
    frame->code = codeOf(signal, info->si_code);
    frame->address = instructionOf(context, info);
    // sigsetjmp saved the signal mask, so this jump also unblocks the signal being handled for
    // later guarded calls.
    siglongjmp(frame->jump, 1);
  }
  // Not in guarded code: put back the previous action; returning re-raises the fault under it.
  for (size_t i = 0; i < 4; ++i) {
    if (kSignals[i] != signal) continue;
    const struct sigaction& previous = previousActions[i];
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
      previous.sa_sigaction(signal, info, context);
      return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
      previous.sa_handler(signal);
      return;
    }
    sigaction(signal, &previous, nullptr);
    if (info->si_code <= 0) raise(signal);  // a signal sent by a process would not repeat by itself
    return;
  }
}

// call_once keeps previousActions written once; a second install would record this handler as its
// own previous action.
void installHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action{};
    action.sa_sigaction = handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 4; ++i) sigaction(kSignals[i], &action, &previousActions[i]);
  });
}

// Keeps the file name after the last '/', truncated to 255 characters, or "unknown" when dladdr
// finds no module.
void findModule(void* address, char (&module)[256]) {
  std::strcpy(module, "unknown");
  Dl_info dl{};
  if (!dladdr(address, &dl) || !dl.dli_fname || !*dl.dli_fname) return;
  const char* name = std::strrchr(dl.dli_fname, '/');
  name = name ? name + 1 : dl.dli_fname;
  std::strncpy(module, name, 255);
  module[255] = 0;
}

}  // namespace

bool runGuarded(void (*call)(void*), void* context, StructuredExceptionInfo& info) {
  installHandlers();
  thread_local AltStack altStack;
  (void)altStack;

  GuardFrame frame{};
  frame.outer = currentFrame;
  // Puts the outer frame back when call leaves by a C++ exception, so no frame on an unwound stack
  // stays current.
  struct Restore {
    GuardFrame* outer;
    ~Restore() { currentFrame = outer; }
  } restore{frame.outer};

  if (sigsetjmp(frame.jump, 1) != 0) {
    // Reset before findModule, so a signal inside it goes to the outer guard.
    currentFrame = frame.outer;
    info.address = frame.address;
    info.code = frame.code;
    findModule(frame.address, info.module);
    return false;
  }
  // Set only after sigsetjmp has saved the context the handler jumps to.
  currentFrame = &frame;
  call(context);
  return true;
}

}  // namespace System::Exception
