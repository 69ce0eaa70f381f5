// The game window's state and rules: full screen, border, icons, resizing,
// the remembered windowed placement, the drawing region with its scale and
// where it sits in the window, and the mapping of desktop points to region
// points. The platform window only carries the state out; without one (before
// the graphics start) the state is kept all the same.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lx {

namespace platform {
class Window;
}

// Where the region sits in the client area.
struct RPlacement {
  int32_t x = 0, y = 0;           // origin in the client area
  int32_t width = 0, height = 0;  // placed (scaled) size
};

class GameWindow {
 public:
  // Remembers the window, applies the state and from then on carries out
  // every change. Null unbinds.
  void Bind(platform::Window* window);
  platform::Window* window() const { return window_; }
  // Called when the window must show the last frame again.
  void SetRepaintHandler(std::function<void()> repaint) { repaint_ = std::move(repaint); }

  void SetFullScreen(bool on);
  bool full_screen() const { return full_screen_; }
  void SetShowBorder(bool on);
  bool show_border() const { return show_border_; }
  void SetShowIcons(bool on);
  bool show_icons() const { return show_icons_; }
  void SetSizeable(bool on);
  bool sizeable() const { return sizeable_; }
  void SetStayOnTop(bool on);
  bool stay_on_top() const { return stay_on_top_; }
  void SetCaption(const std::string& caption);
  const std::string& caption() const { return caption_; }
  void SetCursor(int32_t shape);
  int32_t cursor() const { return cursor_; }
  void SetColour(int32_t game_colour);
  int32_t colour() const { return colour_; }
  void SetVisible(bool visible);
  bool visible() const { return visible_; }

  void SetPosition(int32_t x, int32_t y);
  void SetSize(int32_t width, int32_t height);
  void SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
  void Centre();
  void Default();
  // Client origin on the desktop and client size.
  int32_t x() const;
  int32_t y() const;
  int32_t width() const;
  int32_t height() const;

  // A size of 0 or less leaves that dimension.
  void SetRegionSize(int32_t width, int32_t height, bool adapt);
  void SetRegionScale(double scale, bool adapt);
  int32_t region_width() const { return region_width_; }
  int32_t region_height() const { return region_height_; }
  double region_scale() const { return region_scale_; }

  RPlacement Placement() const;
  // Desktop points to region points and back.
  void DesktopToRegion(int32_t dx, int32_t dy, int32_t& rx, int32_t& ry) const;
  void RegionToDesktop(int32_t rx, int32_t ry, int32_t& dx, int32_t& dy) const;

  // The window was resized or uncovered by the user.
  void OnResized();
  void OnExposed();

  // Back to the state at program start, unbound.
  void Reset();

 private:
  void Remember();
  void Apply();
  void AdaptToRegion(bool adapt);
  // The new client size (no remembering first).
  void Resize(int32_t width, int32_t height);
  void UpdateMinimumSize();
  void Repaint();
  void ClientSize(int32_t& width, int32_t& height) const;

  platform::Window* window_ = nullptr;
  std::function<void()> repaint_;
  bool full_screen_ = false;
  bool show_border_ = true;
  bool show_icons_ = true;
  bool sizeable_ = true;
  bool stay_on_top_ = false;
  // Shown with the first frame unless hidden before.
  bool visible_ = true;
  std::string caption_;
  int32_t cursor_ = 0;
  int32_t colour_ = 0;
  int32_t region_x_ = 100;  // the remembered windowed client origin
  int32_t region_y_ = 100;
  int32_t client_width_ = 640;  // the remembered windowed client size
  int32_t client_height_ = 480;
  int32_t region_width_ = 640;
  int32_t region_height_ = 480;
  double region_scale_ = 1.0;
  int32_t frame_extra_width_ = 0;
  int32_t frame_extra_height_ = 0;
  bool updating_ = false;
};

GameWindow& GetGameWindow();

}  // namespace lx
