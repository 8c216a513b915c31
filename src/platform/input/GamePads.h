#pragma once
// Game pads through SDL's game-controller layer. Its mapping database (SDL's own, and
// content/gamecontrollerdb.txt when there is one, in SDL's community format) turns a known
// pad into the Xbox-style layout that Input names. Pads may come and go while the game runs:
// one plugged in is opened, one pulled out is closed and every control it held goes back
// to rest. All pads feed the one pad that Input reports.
//
//   GamePads pads;                 // the window's event loop hands it its events:
//   if (pads.Handle(event)) ...    // or, with no window, pads.Pump() once a frame
#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace sl {

class GamePads {
  public:
    // `mappings`: a mapping file to add to SDL's database; by default the content's
    // gamecontrollerdb.txt, skipped when it is not there.
    GamePads();
    explicit GamePads(const std::string& mappings);
    ~GamePads();
    GamePads(const GamePads&) = delete;
    GamePads& operator=(const GamePads&) = delete;

    // One event from SDL's queue; true when it was a pad's (and is taken care of).
    bool Handle(const SDL_Event& e);
    // Reads SDL's waiting events itself, for a run without a window to read them.
    void Pump();
    int count() const { return int(pads_.size()); }

  private:
    void Open(int deviceIndex);
    void Close(int instanceId);

    std::vector<_SDL_GameController*> pads_;
    bool ready_ = false;
};

}  // namespace sl
