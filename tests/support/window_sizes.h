#pragma once
// Which window sizes a screenshot test draws. A full run (`./test.sh`, and CI) draws every size
// a test names; `./test.sh --quick` sets PELKO_QUICK_TESTS=1 and draws each screen at the first
// of them only, so the quick loop stays short while the full run keeps every layout checked.
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace pelko_test {

/// The window sizes every screen is laid out for: desktop, a tablet and a phone held upright,
/// and a phone held sideways (the short side 360, the smallest accepted).
inline const std::vector<engine::Vector2>& screen_sizes() {
    static const std::vector<engine::Vector2> sizes = {
        {1280, 720}, {800, 1280}, {360, 640}, {640, 360}, {800, 360}};
    return sizes;
}

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

/// Every window size a test that goes through all of them draws: landscape, a large screen,
/// a tall tablet, a small phone and a phone held sideways. A quick run draws the first alone.
inline constexpr WindowSize WINDOW_SIZES[] = {{1280, 720}, {1920, 1080}, {800, 1280},
                                              {360, 640},  {640, 360},   {800, 360}};

inline bool quick_test_run() {
    const char* quick = std::getenv("PELKO_QUICK_TESTS");
    return quick && std::string_view(quick) == "1";
}

/// Every case in a full run; in a quick run the cases at the first case's window size (its
/// other languages and states included). `size_of` gives a case's size.
template <class Case, class SizeOf>
std::vector<Case> cases_for_this_run(std::initializer_list<Case> all, SizeOf size_of) {
    if (!quick_test_run() || all.size() == 0) return all;
    std::vector<Case> out;
    for (const Case& c : all)
        if (size_of(c) == size_of(*all.begin())) out.push_back(c);
    return out;
}

/// `cases_for_this_run` for plain sizes: all of them, or the first alone.
template <class Size>
std::vector<Size> sizes_for_this_run(std::initializer_list<Size> all) {
    return cases_for_this_run(all, [](const Size& s) { return s; });
}

/// `screen_sizes()` in a full run; its first size alone in a quick one.
inline std::vector<engine::Vector2> screen_sizes_for_this_run() {
    if (!quick_test_run()) return screen_sizes();
    return {screen_sizes().front()};
}

/// For a case of a parameterised test: true when a quick run leaves it out, being at another
/// size than `first`.
template <class Size>
bool skipped_in_quick_run(const Size& size, const Size& first) {
    return quick_test_run() && !(size == first);
}

}  // namespace pelko_test
