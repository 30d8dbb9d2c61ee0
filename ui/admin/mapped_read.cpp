#include "ui/admin/mapped_read.h"

#if defined(__unix__) || defined(__APPLE__)

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace mapped {
namespace {

thread_local sigjmp_buf* t_landing = nullptr;
struct sigaction g_previous {};

void on_bus_error(int signal, siginfo_t* info, void* context) {
  if (sigjmp_buf* landing = t_landing) {
    t_landing = nullptr;
    siglongjmp(*landing, 1);
  }
  // Not one of our reads: behave as if this handler were not there.
  if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
    g_previous.sa_sigaction(signal, info, context);
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
  } else {
    // Returning re-runs the faulting instruction, which now ends the program as it would have.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGBUS, &plain, nullptr);
  }
}

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous);
  });
}

}  // namespace

bool read_guarded(void (*read)(void*), void* context) {
  install();
  sigjmp_buf landing;
  sigjmp_buf* const outer = t_landing;
  if (sigsetjmp(landing, 1) != 0) {
    t_landing = outer;
    return false;
  }
  t_landing = &landing;
  read(context);
  t_landing = outer;
  return true;
}

}  // namespace mapped

#else

namespace mapped {

// Elsewhere a file cannot be shortened while it is mapped.
bool read_guarded(void (*read)(void*), void* context) {
  read(context);
  return true;
}

}  // namespace mapped

#endif
