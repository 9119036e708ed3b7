#pragma once
// The device camera plug-in as the album sees it: registered with the engine under
// "PelkoCamera" in builds that have a camera, absent elsewhere. Optional parts are asked for
// through capability queries rather than guessed.
#include <string>

#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace pelko::camera {

class CameraPlugin : public engine::Object {
  public:
    static constexpr const char* PLUGIN_NAME = "PelkoCamera";

    /// Opens the device camera to store one photo for `photo_id`; answered later by
    /// `photo_saved` or `photo_failed`.
    virtual void take_photo(const std::string& photo_id) = 0;

    /// Whether it can report a photo taken while the album was not running.
    virtual bool can_recover_pending_photo() const { return false; }
    virtual void recover_pending_photo() {}
    /// Whether it wants to hear that a reported photo is safely recorded.
    virtual bool can_acknowledge_photo() const { return false; }
    virtual void acknowledge_photo(const std::string& photo_id) { (void)photo_id; }
    /// Whether it reports through the two signals below.
    virtual bool has_photo_signals() const { return true; }

    /// A photo was stored at a path (photo id, path); a blank id means storing it failed.
    engine::Signal<std::string, std::string> photo_saved;
    /// Taking a photo failed; a blank message means the child cancelled.
    engine::Signal<std::string> photo_failed;
};

}  // namespace pelko::camera
