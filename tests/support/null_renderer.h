// A renderer that draws nothing: tests derive from it and override what
// they watch.
#pragma once

#include <vector>

#include "platform/renderer.h"

namespace lx::testing {

// Creating a texture returns handle 0, and uploads, copies and reads report failure. Back-buffer
// sizing and render-target changes report success, so setup code carries on. Everything else does
// nothing, and a test overrides only the calls it watches.
class NullRenderer : public platform::Renderer {
 public:
  platform::TextureHandle CreateTexture(int, int, bool, const uint32_t*, int*, int*) override {
    return 0;
  }
  bool UploadTexture(platform::TextureHandle, int, int, int, int, const uint32_t*, int) override {
    return false;
  }
  void DeleteTexture(platform::TextureHandle) override {}
  bool CopyTexture(platform::TextureHandle, int, int, platform::TextureHandle,
                   const platform::RRect&) override {
    return false;
  }
  bool ReadTexture(platform::TextureHandle, const platform::RRect&,
                   std::vector<uint32_t>&) override {
    return false;
  }
  bool SetBackBufferSize(int, int) override { return true; }
  bool SetRenderTarget(platform::TextureHandle) override { return true; }
  void SetTexture(platform::TextureHandle) override {}
  void SetStates(const platform::RenderStates&) override {}
  void SetTransforms(const platform::RMatrix&, const platform::RMatrix&,
                     const platform::RMatrix&) override {}
  void SetViewport(const platform::RRect&) override {}
  void Draw(platform::PrimitiveKind, const platform::RVertex*, int) override {}
  void Clear(uint32_t, bool, bool) override {}
  bool ReadPixels(const platform::RRect&, std::vector<uint32_t>&) override { return false; }
  void Present(const platform::RPresent&) override {}
  void Flush() override {}
  // Returns 0 on every call.
  int64_t TakeDrawCallCount() override { return 0; }
};

}  // namespace lx::testing
