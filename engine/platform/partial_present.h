#pragma once
// Copying parts of the back buffer to the window without a swap, where the driver offers it
// (GLX_MESA_copy_sub_buffer on X11). Without a swap the back buffer keeps the frame, so the
// next frame need add only what changed to it and copy only that: on a software rasteriser the
// copy of a whole window is most of what a frame with a few moving animals costs.
struct SDL_Window;

namespace engine {

class PartialPresent {
  public:
    /// Sets up for `window`, its GL context current; false when the driver cannot copy parts.
    bool start(SDL_Window* window);
    bool available() const { return display_ != nullptr; }
    /// Copies the rectangles (GL window pixels, origin bottom left; `count` of them, four ints
    /// each) to the screen. False when X refused a copy (a rectangle beyond the driver's back
    /// buffer); the error is caught instead of ending the program.
    bool copy(const int* rects, int count) const;

  private:
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
};

}  // namespace engine
