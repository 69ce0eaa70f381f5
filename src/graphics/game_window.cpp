/*
 * Holds the game window's state in one process-wide GameWindow and pushes it to a platform window
 * when one is bound. Setters that change the frame first call Remember to capture the live
 * windowed client bounds, then change a field, then call Apply. Apply restyles the window and
 * restores the remembered bounds, and updating_ makes Remember do nothing while it runs. The
 * region size and scale decide the minimum client size and, through Placement, where the scaled
 * region is centred; the two coordinate mappers use the same arithmetic. With no window bound, the
 * queries answer from the stored fields or from the desktop fallback.
 */
#include "graphics/game_window.h"

#include <algorithm>
#include <cmath>

#include "functions/rounding.h"
#include "platform/window.h"

namespace lx {

namespace {

// Rounds to the nearest integer: 640 at scale 1.5 gives 960.
int32_t Scaled(int32_t size, double scale) { return RoundToInt32(size * scale); }

// The desktop as the window's platform reports it; a usual one otherwise.
void DesktopSize(const platform::Window* window, int32_t& width, int32_t& height) {
  // 1024 by 768 is used when no window is bound.
  width = 1024;
  height = 768;
  if (window) {
    const platform::ScreenMode m = const_cast<platform::Window*>(window)->DesktopMode();
    width = m.width;
    height = m.height;
  }
}

}  // namespace

GameWindow& GetGameWindow() {
  static GameWindow window;
  return window;
}

// Assigning a fresh object returns every field, the handler and the binding to their defaults
// without calling any platform method.
void GameWindow::Reset() { *this = GameWindow(); }

void GameWindow::Bind(platform::Window* window) {
  window_ = window;
  if (!window_) return;
  // Settings made while unbound reach the window now. Caption, topmost and cursor are pushed
  // separately because Apply does not set them.
  window_->SetCaption(caption_);
  window_->SetStayOnTop(stay_on_top_);
  window_->SetCursor(cursor_);
  Apply();
}

// ---- Remembering and applying ------------------------------------------------

void GameWindow::Remember() {
  // Only windowed, bound state is recorded, so a full-screen size never overwrites the placement
  // to return to.
  if (full_screen_ || updating_ || !window_) return;
  int x = 0, y = 0, w = 0, h = 0;
  window_->ClientBounds(x, y, w, h);
  region_x_ = x;
  region_y_ = y;
  client_width_ = w;
  client_height_ = h;
  int fw = 0, fh = 0;
  window_->FrameExtra(fw, fh);
  frame_extra_width_ = fw;
  frame_extra_height_ = fh;
}

void GameWindow::Apply() {
  if (!window_) return;
  updating_ = true;
  if (full_screen_) {
    // Leaving full screen happens before the windowed style and bounds are set, so the remembered
    // bounds land on a windowed frame.
    window_->SetStyle(platform::BorderStyle::kNone, false);
    window_->SetFullScreen(true);
  } else {
    platform::BorderStyle style = platform::BorderStyle::kNone;
    // Without a border the style is kNone whatever sizeable_ says.
    if (show_border_) style = sizeable_ ? platform::BorderStyle::kSizeable
                                        : platform::BorderStyle::kSingle;
    window_->SetFullScreen(false);
    window_->SetStyle(style, show_icons_);
    window_->SetClientBounds(region_x_, region_y_, client_width_, client_height_);
  }
  UpdateMinimumSize();
  updating_ = false;
}

// The resize guard: with a fixed scale the user cannot shrink the window
// below the scaled region.
void GameWindow::UpdateMinimumSize() {
  if (!window_) return;
  // Only a fixed positive scale sets a real minimum: a 320 by 240 region at scale 2 needs at least
  // 640 by 480. Stretch (0) and fit (negative) allow any size from 1 by 1.
  if (region_scale_ > 0) {
    window_->SetMinimumClientSize(Scaled(region_width_, region_scale_),
                                  Scaled(region_height_, region_scale_));
  } else {
    window_->SetMinimumClientSize(1, 1);
  }
}

void GameWindow::Repaint() {
  if (repaint_) repaint_();
}

void GameWindow::OnResized() {
  Remember();
  Repaint();
}

void GameWindow::OnExposed() { Repaint(); }

// ---- Flags -------------------------------------------------------------------

void GameWindow::SetFullScreen(bool on) {
  // Setting the current value does nothing, so there is no restyle or repaint.
  if (on == full_screen_) return;
  Remember();
  full_screen_ = on;
  Apply();
  Repaint();
}

void GameWindow::SetShowBorder(bool on) {
  Remember();
  show_border_ = on;
  Apply();
}

void GameWindow::SetShowIcons(bool on) {
  Remember();
  show_icons_ = on;
  Apply();
}

void GameWindow::SetSizeable(bool on) {
  Remember();
  sizeable_ = on;
  Apply();
}

void GameWindow::SetStayOnTop(bool on) {
  // Topmost, caption and cursor do not change the frame's size, so they skip Remember and Apply.
  stay_on_top_ = on;
  if (window_) window_->SetStayOnTop(on);
}

void GameWindow::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (window_) window_->SetCaption(caption);
}

void GameWindow::SetCursor(int32_t shape) {
  cursor_ = shape;
  if (window_) window_->SetCursor(shape);
}

void GameWindow::SetColour(int32_t game_colour) {
  colour_ = game_colour;
  Repaint();
}

void GameWindow::SetVisible(bool visible) {
  visible_ = visible;
  if (window_) window_->SetVisible(visible);
  // Remembered after the visibility change, so the bounds of a window just shown are recorded.
  Remember();
}

// ---- Placement ---------------------------------------------------------------

void GameWindow::SetPosition(int32_t x, int32_t y) {
  Remember();
  region_x_ = x;
  region_y_ = y;
  Apply();
}

void GameWindow::SetSize(int32_t width, int32_t height) {
  Remember();
  Resize(width, height);
}

void GameWindow::Resize(int32_t width, int32_t height) {
  // With a fixed scale the request is raised to the scaled region: with scale 2 and region 320 by
  // 240, a request for 500 by 300 becomes 640 by 480. Otherwise the only limit is 1 by 1.
  if (region_scale_ > 0) {
    width = std::max(width, Scaled(region_width_, region_scale_));
    height = std::max(height, Scaled(region_height_, region_scale_));
  }
  client_width_ = std::max(width, 1);
  client_height_ = std::max(height, 1);
  Apply();
  Repaint();
}

void GameWindow::SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
  Remember();
  region_x_ = x;
  region_y_ = y;
  Resize(width, height);
}

void GameWindow::Centre() {
  int32_t dw = 0, dh = 0;
  DesktopSize(window_, dw, dh);
  Remember();
  // Centres the client area, not the frame: desktop width 1920 and client width 640 give x = 640.
  SetPosition((dw - client_width_) / 2, (dh - client_height_) / 2);
}

void GameWindow::Default() {
  // Sizes the window to the region, scaled when the scale is fixed, and centres it. A 640 by 480
  // region at 1.5 on a 1920 by 1080 desktop gives 960 by 720 at (480, 180).
  int32_t a = region_width_, b = region_height_;
  if (region_scale_ > 0) {
    a = Scaled(a, region_scale_);
    b = Scaled(b, region_scale_);
  }
  int32_t dw = 0, dh = 0;
  DesktopSize(window_, dw, dh);
  SetRectangle((dw - a) / 2, (dh - b) / 2, a, b);
}

void GameWindow::ClientSize(int32_t& width, int32_t& height) const {
  // A bound window answers from the platform. An unbound full-screen window answers with
  // DesktopSize, which is 1024 by 768 without a window.
  if (window_) {
    int x = 0, y = 0, w = 0, h = 0;
    window_->ClientBounds(x, y, w, h);
    width = w;
    height = h;
  } else if (full_screen_) {
    DesktopSize(window_, width, height);
  } else {
    width = client_width_;
    height = client_height_;
  }
}

int32_t GameWindow::x() const {
  // An unbound full-screen window reports origin 0.
  if (!window_) return full_screen_ ? 0 : region_x_;
  int x = 0, y = 0, w = 0, h = 0;
  window_->ClientBounds(x, y, w, h);
  return x;
}

int32_t GameWindow::y() const {
  if (!window_) return full_screen_ ? 0 : region_y_;
  int x = 0, y = 0, w = 0, h = 0;
  window_->ClientBounds(x, y, w, h);
  return y;
}

int32_t GameWindow::width() const {
  int32_t w = 0, h = 0;
  ClientSize(w, h);
  return w;
}

int32_t GameWindow::height() const {
  int32_t w = 0, h = 0;
  ClientSize(w, h);
  return h;
}

// ---- The region --------------------------------------------------------------

void GameWindow::AdaptToRegion(bool adapt) {
  // Only a fixed scale resizes the window. With adapt, the client becomes exactly the scaled
  // region; without it, the client only grows to hold the region. Stretch and fit scales just
  // update the minimum and repaint.
  if (region_scale_ > 0) {
    const int32_t sw = Scaled(region_width_, region_scale_);
    const int32_t sh = Scaled(region_height_, region_scale_);
    Remember();
    if (adapt) {
      Resize(sw, sh);
    } else {
      Resize(std::max(sw, client_width_), std::max(sh, client_height_));
    }
  }
  UpdateMinimumSize();
  Repaint();
}

void GameWindow::SetRegionSize(int32_t width, int32_t height, bool adapt) {
  if (width > 0) region_width_ = width;
  if (height > 0) region_height_ = height;
  AdaptToRegion(adapt);
}

void GameWindow::SetRegionScale(double scale, bool adapt) {
  // NaN becomes 1. Any other value, including 0 and negatives, is stored as given and selects
  // stretch or fit in Placement.
  region_scale_ = std::isnan(scale) ? 1.0 : scale;
  AdaptToRegion(adapt);
}

RPlacement GameWindow::Placement() const {
  int32_t cw = 0, ch = 0;
  ClientSize(cw, ch);
  // Scale 0 stretches the region over the whole client area, each axis on its own.
  if (region_scale_ == 0) return RPlacement{0, 0, cw, ch};
  double s = region_scale_;
  // A negative scale fits the region and keeps its aspect. A 1000 by 600 client with a 640 by 480
  // region gives min(1.25, 1.5625) = 1.25, so 800 by 600 at x 100.
  if (s < 0) {
    s = std::min(static_cast<double>(ch) / std::max(region_height_, 1),
                 static_cast<double>(cw) / std::max(region_width_, 1));
  }
  RPlacement p;
  p.width = Scaled(region_width_, s);
  p.height = Scaled(region_height_, s);
  p.x = (cw - p.width) / 2;
  p.y = (ch - p.height) / 2;
  return p;
}

void GameWindow::DesktopToRegion(int32_t dx, int32_t dy, int32_t& rx, int32_t& ry) const {
  const int32_t ox = x(), oy = y();
  int32_t cw = 0, ch = 0;
  ClientSize(cw, ch);
  if (region_scale_ == 0) {
    // Stretch maps each axis by its own ratio; an empty client gives 0.
    rx = cw > 0 ? RoundToInt32(static_cast<double>(dx - ox) * region_width_ / cw) : 0;
    ry = ch > 0 ? RoundToInt32(static_cast<double>(dy - oy) * region_height_ / ch) : 0;
    return;
  }
  double s = region_scale_;
  if (s < 0) {
    s = std::min(static_cast<double>(ch) / std::max(region_height_, 1),
                 static_cast<double>(cw) / std::max(region_width_, 1));
  }
  // The fit scale is 0 when the client has no width or height, so this returns 0 instead of
  // dividing by it.
  if (s == 0) {
    rx = ry = 0;
    return;
  }
  const RPlacement p = Placement();
  // Removes the client origin and the placement offset, then divides by the scale. With client x
  // 100, placement x 40 and scale 2, desktop x 300 gives (300 - 100 - 40) / 2 = 80.
  rx = RoundToInt32((dx - ox - p.x) / s);
  ry = RoundToInt32((dy - oy - p.y) / s);
}

void GameWindow::RegionToDesktop(int32_t rx, int32_t ry, int32_t& dx, int32_t& dy) const {
  const int32_t ox = x(), oy = y();
  int32_t cw = 0, ch = 0;
  ClientSize(cw, ch);
  if (region_scale_ == 0) {
    dx = ox + RoundToInt32(static_cast<double>(rx) * cw / std::max(region_width_, 1));
    dy = oy + RoundToInt32(static_cast<double>(ry) * ch / std::max(region_height_, 1));
    return;
  }
  double s = region_scale_;
  if (s < 0) {
    s = std::min(static_cast<double>(ch) / std::max(region_height_, 1),
                 static_cast<double>(cw) / std::max(region_width_, 1));
  }
  // Recomputes Placement's centring directly. With client x 100, client width 720, region width
  // 320 and scale 2: 100 + 360 + 160 - 320 = 300, which reverses the example in DesktopToRegion.
  dx = ox + cw / 2 + RoundToInt32(rx * s) - Scaled(region_width_, s) / 2;
  dy = oy + ch / 2 + RoundToInt32(ry * s) - Scaled(region_height_, s) / 2;
}

}  // namespace lx
