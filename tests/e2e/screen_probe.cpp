// Looks at and talks to a real X display for the end-to-end run and the screenshot script:
//   screen_probe grab FILE [X Y W H]  saves the screen (or that part of it) as a PNG file
//   screen_probe pixel X Y            prints the colour at that point as #rrggbb
//   screen_probe nav-items X Y H      prints the middle row of every sidebar item's text, top to bottom,
//                                     for the window whose top-left corner is X Y and height H
//   screen_probe close WINDOW         asks the window to close, as a window manager's close button does
// Exit status 0 on success, 1 on failure, 2 on wrong use.

// Qt first: Xlib's macros (Status, Bool, None) break Qt's headers.
#include <QImage>
#include <QString>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

// The normal look of an item's text on the dark sidebar.
constexpr Rgb kItemText{0x8d, 0xa4, 0xb5};
// Item texts start right of the icons and end before the sidebar's edge.
constexpr int kTextLeft = 60;
constexpr int kTextRight = 228;

bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

struct DisplayConnection {
  Display* handle = XOpenDisplay(nullptr);
  ~DisplayConnection() {
    if (handle) XCloseDisplay(handle);
  }
};

// A part of the screen read once; pixels are read from the copy. The part is cut to the screen,
// since the server refuses a read that reaches beyond it.
class Capture {
 public:
  Capture(Display* display, int x, int y, int width, int height) {
    const Screen* screen = DefaultScreenOfDisplay(display);
    const int right = std::min(x + width, WidthOfScreen(screen));
    const int bottom = std::min(y + height, HeightOfScreen(screen));
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (right > x && bottom > y)
      image_ = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(right - x),
                         static_cast<unsigned>(bottom - y), AllPlanes, ZPixmap);
  }
  ~Capture() {
    if (image_) XDestroyImage(image_);
  }
  bool ok() const { return image_ != nullptr; }
  int width() const { return image_->width; }
  int height() const { return image_->height; }
  Rgb at(int x, int y) const {
    const unsigned long p = XGetPixel(image_, x, y);
    return {static_cast<int>((p & image_->red_mask) >> shift(image_->red_mask)),
            static_cast<int>((p & image_->green_mask) >> shift(image_->green_mask)),
            static_cast<int>((p & image_->blue_mask) >> shift(image_->blue_mask))};
  }

 private:
  static int shift(unsigned long mask) {
    int n = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++n;
    }
    return n;
  }
  XImage* image_ = nullptr;
};

int usage() {
  std::fprintf(stderr,
               "usage: screen_probe grab FILE [X Y W H] | pixel X Y | nav-items X Y H | close WINDOW\n");
  return 2;
}

int grab(Display* display, const char* file, int x, int y, int width, int height) {
  Capture capture(display, x, y, width, height);
  if (!capture.ok()) return 1;
  QImage image(capture.width(), capture.height(), QImage::Format_RGB32);
  for (int row = 0; row < capture.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (int column = 0; column < capture.width(); ++column) {
      const Rgb c = capture.at(column, row);
      line[column] = qRgb(c.r, c.g, c.b);
    }
  }
  return image.save(QString::fromLocal8Bit(file), "PNG") ? 0 : 1;
}

int pixel(Display* display, int x, int y) {
  Capture capture(display, x, y, 1, 1);
  if (!capture.ok()) return 1;
  const Rgb c = capture.at(0, 0);
  std::printf("#%02x%02x%02x\n", c.r, c.g, c.b);
  return 0;
}

// Rows that hold item text come in runs, one run per item; the middle of a run is where a click
// lands on the item whatever the fonts make its height.
int nav_items(Display* display, int x, int y, int height) {
  Capture capture(display, x + kTextLeft, y, kTextRight - kTextLeft, height);
  if (!capture.ok()) return 1;
  std::vector<std::pair<int, int>> runs;
  for (int row = 0; row < capture.height(); ++row) {
    bool text = false;
    for (int column = 0; column < capture.width() && !text; ++column)
      text = near(capture.at(column, row), kItemText);
    if (!text) continue;
    if (!runs.empty() && row - runs.back().second <= 4)
      runs.back().second = row;
    else
      runs.emplace_back(row, row);
  }
  for (const auto& [first, last] : runs) std::printf("%d\n", y + (first + last) / 2);
  return 0;
}

int close_window(Display* display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return sent ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  DisplayConnection display;
  if (!display.handle) {
    std::fprintf(stderr, "screen_probe: cannot open the display\n");
    return 1;
  }
  const std::string command = argv[1];
  auto number = [&](int i) { return std::atoi(argv[i]); };
  if (command == "grab" && argc == 3) {
    const Screen* screen = DefaultScreenOfDisplay(display.handle);
    return grab(display.handle, argv[2], 0, 0, WidthOfScreen(screen), HeightOfScreen(screen));
  }
  if (command == "grab" && argc == 7)
    return grab(display.handle, argv[2], number(3), number(4), number(5), number(6));
  if (command == "pixel" && argc == 4) return pixel(display.handle, number(2), number(3));
  if (command == "nav-items" && argc == 5) return nav_items(display.handle, number(2), number(3), number(4));
  if (command == "close" && argc == 3)
    return close_window(display.handle, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  return usage();
}
