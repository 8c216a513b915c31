/*
 * Gives the level controller's enum values their field names and turns its nullable lookups into
 * failing ones. ObjectOf and LabelOf call the virtual FindObject and FindLabel, and FieldName
 * supplies the text of the failure when a lookup returns null. Code that can do without a field
 * can call the Find methods itself and check for null.
 */
#include "ride/RideLevel.h"

#include <string>

namespace sl {

// With no default in the switch, a compiler that warns on unhandled enumerators points out one
// added without a name; the return after it serves values outside the enum.
const char* FieldName(LevelObject which) {
    switch (which) {
        case LevelObject::HUD:
            return "HUD";
        case LevelObject::map:
            return "map";
        case LevelObject::mainCamera:
            return "mainCamera";
        case LevelObject::_fireWorksParticles:
            return "_fireWorksParticles";
        case LevelObject::backflipParticle:
            return "backflipParticle";
        case LevelObject::frontflipParticle:
            return "frontflipParticle";
        case LevelObject::LevelFailPanel:
            return "LevelFailPanel";
        case LevelObject::LevelRetryPanel:
            return "LevelRetryPanel";
    }
    return "?";
}

const char* FieldName(LevelLabel which) {
    switch (which) {
        case LevelLabel::backflipText:
            return "backflipText";
        case LevelLabel::frontflipText:
            return "frontflipText";
        case LevelLabel::BFCount:
            return "BFCount";
        case LevelLabel::FFCount:
            return "FFCount";
        case LevelLabel::coinsScore:
            return "coinsScore";
        case LevelLabel::LevelCompletedNumber:
            return "LevelCompletedNumber";
        case LevelLabel::timeScore:
            return "timeScore";
        case LevelLabel::TimerText:
            return "TimerText";
    }
    return "?";
}

const char* FieldName(LevelCount which) {
    switch (which) {
        case LevelCount::FFScore:
            return "FFScore";
        case LevelCount::BFScore:
            return "BFScore";
        case LevelCount::LevelCompleteScore:
            return "LevelCompleteScore";
        case LevelCount::timeBonus:
            return "timeBonus";
        case LevelCount::totalScore:
            return "totalScore";
    }
    return "?";
}

GameObject& RideLevel::ObjectOf(LevelObject which) const {
    GameObject* go = FindObject(which);
    // An empty HUD field, for example, fails as "GamePlayDesign.HUD"; a successful lookup builds
    // no message.
    if (!go) FailNullRef((std::string("GamePlayDesign.") + FieldName(which)).c_str());
    return *go;
}

Text& RideLevel::LabelOf(LevelLabel which) const {
    Text* t = FindLabel(which);
    if (!t) FailNullRef((std::string("GamePlayDesign.") + FieldName(which)).c_str());
    return *t;
}

}  // namespace sl
