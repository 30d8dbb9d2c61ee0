// Launch to the first paint of the sign-in window, against a bare Qt Widgets program that shows one
// line of text in the sign-in window's font (bench/startup/bare_window.cpp). Both are started the same
// way on a private Xvfb, alternately in the same run; the clock runs from just before fork() until
// the X server reports (DAMAGE extension) the first drawing into the program's mapped top-level window
// that holds more than one colour: the program's own first frame, not the server clearing the window.
// The MapNotify time, which comes before any drawing, is shown beside it. Target: within 1.3x.
//
//   build/bench/bench/startup_bench [--runs=N]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/schema.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPreferredDisplay = 77;
constexpr int kWarmUpRuns = 2;
constexpr double kTimeoutMs = 15000;

// Thrown rather than exiting, so the X server and the folder are cleaned up on the way out.
[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void silence_output() {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

// A private X server for the whole run; stopped when it goes.
class PrivateX {
 public:
  PrivateX() {
    // :77 when it is free; otherwise (another run holds it) the server picks a free display.
    if (!start(true) && !start(false)) fail("Xvfb did not start (install it: scripts/setup --bench)");
  }
  ~PrivateX() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PrivateX(const PrivateX&) = delete;
  PrivateX& operator=(const PrivateX&) = delete;

  std::string display;

 private:
  bool start(bool preferred) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) fail("pipe failed");
    pid_ = fork();
    if (pid_ < 0) fail("fork failed");
    if (pid_ == 0) {
      close(pipe_fds[0]);
      silence_output();
      const std::string fd = std::to_string(pipe_fds[1]);
      const std::string number = ":" + std::to_string(kPreferredDisplay);
      if (preferred)
        execlp("Xvfb", "Xvfb", number.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               "-displayfd", fd.c_str(), static_cast<char*>(nullptr));
      else
        execlp("Xvfb", "Xvfb", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-displayfd", fd.c_str(),
               static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_fds[1]);
    // The server writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (number.empty()) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return false;
    }
    display = ":" + number;
    return true;
  }

  pid_t pid_ = -1;
};

// A folder with a database that already has accounts, so the program shows its sign-in window
// rather than the first-run one; made the working directory that both programs start in.
class PreparedFolder {
 public:
  PreparedFolder() {
    std::string pattern = (fs::temp_directory_path() / "orvinta-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) fail("cannot create a temporary folder");
    path_ = pattern;
    try {
      fs::current_path(path_);
      store::init_db({"a-pw", "t-pw"});
      if (store::needs_first_run()) fail("the prepared database has no accounts");
    } catch (...) {
      remove();
      throw;
    }
  }
  ~PreparedFolder() { remove(); }
  PreparedFolder(const PreparedFolder&) = delete;
  PreparedFolder& operator=(const PreparedFolder&) = delete;

 private:
  void remove() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(path_, ignored);
  }

  fs::path path_;
};

// Our own client of the server, watching every window that appears on the root.
class Watcher {
 public:
  explicit Watcher(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) fail("cannot connect to " + display);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    utf8_string_ = atom("UTF8_STRING");
    net_wm_name_ = atom("_NET_WM_NAME");
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!damage || !damage->present) fail("the X server has no DAMAGE extension");
    damage_notify_ = static_cast<uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
    free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
  }
  ~Watcher() { xcb_disconnect(connection_); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  void drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
  }

  struct Shown {
    xcb_window_t window = 0;
    double mapped_ms = 0;   // MapNotify
    double painted_ms = 0;  // the first drawing that passed the check
  };

  // Waits for a top-level window (a child of the root, not override-redirect) to be mapped and then
  // drawn into. Every top-level window is watched for drawing from its creation, before it can draw.
  // With `with_content`, a drawing counts only once the window holds more than one colour.
  std::optional<Shown> wait_for_paint(Clock::time_point start, pid_t child, bool with_content) {
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    std::vector<xcb_damage_damage_t> damages;
    std::optional<Shown> shown;
    const auto finish = [&](std::optional<Shown> result) {
      for (xcb_damage_damage_t damage : damages) xcb_damage_destroy(connection_, damage);
      xcb_flush(connection_);
      return result;
    };
    while (ms_since(start) < kTimeoutMs) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const double at = ms_since(start);
        const uint8_t type = event->response_type & 0x7f;
        bool painted = false;
        if (type == XCB_CREATE_NOTIFY) {
          const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
          if (created->parent == root_ && !created->override_redirect) {
            damages.push_back(xcb_generate_id(connection_));
            xcb_damage_create(connection_, damages.back(), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            xcb_flush(connection_);
          }
        } else if (type == XCB_MAP_NOTIFY) {
          const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
          if (!shown && map->event == root_ && !map->override_redirect) shown = Shown{map->window, at, 0};
        } else if (type == damage_notify_ && shown) {
          const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
          painted = damage->drawable == shown->window && (!with_content || has_content(shown->window));
        }
        free(event);
        if (painted) {
          shown->painted_ms = at;
          return finish(shown);
        }
      }
      if (xcb_connection_has_error(connection_)) fail("lost the X connection");
      if (waitpid(child, nullptr, WNOHANG) == child) return finish(std::nullopt);
      poll(&fd, 1, 5);
    }
    return finish(std::nullopt);
  }

  // Whether the window's pixels are not all of one colour (a cleared window is).
  bool has_content(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return false;
    const uint16_t width = geometry->width, height = geometry->height;
    free(geometry);
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
        nullptr);
    if (!image) return false;
    const uint8_t* pixels = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool differs = false;
    for (int i = 4; i + 3 < length && !differs; i += 4) differs = std::memcmp(pixels, pixels + i, 3) != 0;
    free(image);
    return differs;
  }

  std::string title(xcb_window_t window) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, net_wm_name_, utf8_string_, 0, 256), nullptr);
    std::string text;
    if (reply) {
      text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                  static_cast<std::size_t>(xcb_get_property_value_length(reply)));
      free(reply);
    }
    return text;
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    if (!reply) fail(std::string("cannot intern ") + name);
    const xcb_atom_t value = reply->atom;
    free(reply);
    return value;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t utf8_string_ = 0;
  xcb_atom_t net_wm_name_ = 0;
  uint8_t damage_notify_ = 0;
};

struct Program {
  const char* label;
  const char* path;
  const char* option;             // one argument, or null
  const char* expected_title;     // proves that the window mapped is the one meant
  bool with_content;              // its first frame holds more than one colour
  std::vector<double> ms;         // to the first paint
  std::vector<double> mapped_ms;  // to MapNotify
};

Watcher::Shown launch_to_painted(Watcher& watcher, const Program& program) {
  watcher.drain();
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) fail("fork failed");
  if (pid == 0) {
    silence_output();
    execl(program.path, program.path, program.option, static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::optional<Watcher::Shown> shown = watcher.wait_for_paint(start, pid, program.with_content);
  const std::string title = shown ? watcher.title(shown->window) : std::string();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (!shown) fail(std::string(program.label) + ": no window was mapped and painted");
  if (title != program.expected_title)
    fail(std::string(program.label) + ": the mapped window is \"" + title + "\", not \"" +
         program.expected_title + "\"");
  return *shown;
}

struct Spread {
  double median, q1, q3, min, max;
};

double quantile(const std::vector<double>& sorted, double q) {
  const double pos = q * static_cast<double>(sorted.size() - 1);
  const auto low = static_cast<std::size_t>(pos);
  const std::size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (pos - static_cast<double>(low)) * (sorted[high] - sorted[low]);
}

Spread spread(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {quantile(values, 0.5), quantile(values, 0.25), quantile(values, 0.75), values.front(),
          values.back()};
}

}  // namespace

int measure(int argc, char** argv) {
  int runs = 30;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--runs=", 0) == 0)
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    else if (arg.rfind("--benchmark_", 0) != 0)  // flags meant for the other suites are ignored
      fail("unknown option " + arg + " (use --runs=N)");
  }

  PrivateX x;
  PreparedFolder folder;
  // Both programs get exactly the same environment: the private display, Qt's default platform.
  setenv("DISPLAY", x.display.c_str(), 1);
  unsetenv("QT_QPA_PLATFORM");
  Watcher watcher(x.display);

  std::vector<Program> programs{
      {"orvinta sign-in window", ORVINTA_APP_PROGRAM, nullptr, "Orvinta — Login", true, {}, {}},
      {"bare window, one line of text", ORVINTA_BARE_PROGRAM, nullptr, "bare window", true, {}, {}},
      // Not the yardstick, only for comparison: what a window costs before any text is set. Its
      // first frame is of one colour, so its first drawing counts.
      {"bare window, no text", ORVINTA_BARE_PROGRAM, "--no-text", "bare window", false, {}, {}}};
  std::fprintf(stderr, "startup: %d warm-up and %d measured runs of each, interleaved, on %s ...\n",
               kWarmUpRuns, runs, x.display.c_str());
  for (int i = 0; i < kWarmUpRuns + runs; ++i) {
    // A different program goes first in each round, so none always follows another.
    for (std::size_t k = 0; k < programs.size(); ++k) {
      Program& program = programs[(k + static_cast<std::size_t>(i)) % programs.size()];
      const Watcher::Shown shown = launch_to_painted(watcher, program);
      if (i >= kWarmUpRuns) {
        program.ms.push_back(shown.painted_ms);
        program.mapped_ms.push_back(shown.mapped_ms);
      }
    }
  }

  std::vector<Spread> figures, mapped;
  for (const Program& program : programs) {
    figures.push_back(spread(program.ms));
    mapped.push_back(spread(program.mapped_ms));
  }
  for (auto [title, table] : {std::pair{"first paint", &figures}, std::pair{"MapNotify", &mapped}}) {
    std::printf("\nLaunch to %s, %d runs each (ms)\n", title, runs);
    std::printf("%-32s %8s %8s %8s %8s %8s\n", "program", "median", "q1", "q3", "min", "max");
    for (std::size_t k = 0; k < programs.size(); ++k) {
      const Spread& f = (*table)[k];
      std::printf("%-32s %8.1f %8.1f %8.1f %8.1f %8.1f\n", programs[k].label, f.median, f.q1, f.q3, f.min,
                  f.max);
    }
  }
  std::printf(
      "\nratio of medians to first paint, sign-in / bare with one line of text: %.2f   target <= 1.3\n",
      figures[0].median / figures[1].median);
  std::printf("ratio of medians to MapNotify, sign-in / bare with one line of text:   %.2f\n",
              mapped[0].median / mapped[1].median);
  return 0;
}

int main(int argc, char** argv) {
  try {
    return measure(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_bench: %s\n", e.what());
    return 1;
  }
}
