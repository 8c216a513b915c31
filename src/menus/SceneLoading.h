#pragma once
// The transitions between the two scenes: a loading screen with a progress bar (the
// splash load, a cosmetic timed fill and the way back to the menu), the intro movie, and a
// timed scene opener. Scene 0 is the menu "MainMenu", scene 1 the gameplay "scene2".
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/Scene.h"
#include "platform/ui/Selectable.h"

namespace sl {

template <typename C>
class TypeBuilder;

class LoadLevel_splashScript : public Behaviour {
  public:
    Ref<Slider> slider;  // optional, except for the way back to the menu
    std::shared_ptr<AsyncOperation> asyncOpr;
    bool is_splash = false;
    float load_val = 0;
    float load_started_value = 0.01f;

    void OnEnable() override;
    void Start() override;
    void show_ad();
    void hide_ads();
    void start_loading();
    void pass_loading_level(int level_number);
    void loading_menu_corotine();
    static void Describe(TypeBuilder<LoadLevel_splashScript>& t);

  private:
    Routine load_level();
    Routine load_level_number();
    Routine load_menu_level();
};

class SplashVideo : public Behaviour {
  public:
    static constexpr const char* kMovie = "splash-4.mp4";
    void Start() override;
    static void Describe(TypeBuilder<SplashVideo>&) {}

  private:
    Routine PlayThenOpen();
};

class TestScript : public Behaviour {
  public:
    void Start() override;
    void Update() override;
    void NewMethod();
    static void Describe(TypeBuilder<TestScript>& t);
};

}  // namespace sl
