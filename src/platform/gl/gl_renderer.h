// The renderer on OpenGL 3.3 core (through libepoxy): one shader program
// stands in for the fixed-function states, the back buffer is a framebuffer
// object whose rows are stored top first, and presenting scales a part of it
// into the window.
#pragma once

#include <memory>
#include <string>

#include "platform/renderer.h"

namespace lx::platform {

// What the renderer needs of the window that owns its context.
class GlSurface {
 public:
  virtual ~GlSurface() = default;
  // False: nobody sees the window; presenting only finishes the drawing.
  virtual bool Shown() = 0;
  virtual void DrawableSize(int& width, int& height) = 0;  // pixels
  virtual void WindowSize(int& width, int& height) = 0;    // points
  virtual void SetSwapInterval(int interval) = 0;
  virtual void Swap() = 0;
};

// Needs a current OpenGL 3.3 core context. Null, with `error` set, when the
// context cannot do what the renderer needs.
std::unique_ptr<Renderer> CreateGlRenderer(GlSurface& surface, std::string& error);

}  // namespace lx::platform
