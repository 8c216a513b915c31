#pragma once
// A short notice at the bottom of the screen, shown for app.json's "toastSeconds" (2) of
// real time; a newer one replaces it. Every toast also goes to the log ("Toast: <text>")
// and, while shown, to the state dump as the object "Toast" with "text" and "visible".
// The renderer draws what text()/visible() say (fading over the last quarter second, if
// it likes, from remaining()).
#include <string>

namespace sl {

class Toast {
  public:
    static void Show(const std::string& text);
    static bool visible();
    static const std::string& text();  // the last one shown
    static float remaining();          // real seconds left on screen
};

}  // namespace sl
