// Where and how large the window was when the game last closed, so that it
// opens there again: its size (as a window, not full screen), the display it
// was on, and whether it filled that display. Kept in a small text file of
// its own, apart from the game's stored settings.
#pragma once

#include <string>

namespace engine::sdl {

struct WindowPlace {
    int width = 0, height = 0;  // 0: none known
    int display = 0;
    bool fullscreen = false;

    bool known() const { return width > 0 && height > 0; }
    bool operator==(const WindowPlace&) const = default;
};

// The file in the user's state folder: $XDG_STATE_HOME/sweetlink/window, or
// ~/.local/state/sweetlink/window.
std::string defaultWindowPlaceFile();

// The file's text and back. A text that is not a place written by
// placeText (or holds sizes out of 16 to 16384) reads as no place known.
std::string placeText(const WindowPlace& place);
WindowPlace parsePlace(const std::string& text);

// Reads the file; nothing known when it is missing or unreadable.
WindowPlace loadWindowPlace(const std::string& file);
// Writes the file whole (a temporary file renamed over it), making its
// folder when missing; false when it cannot.
bool saveWindowPlace(const std::string& file, const WindowPlace& place);

}  // namespace engine::sdl
