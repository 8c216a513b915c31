/*
 * Finds scene children by position and reads bike ownership from the settings store. A bad index
 * ends in FailNullRef before the child list is read, and only a stored 1 counts as owned.
 */
#include "menus/MenuUtil.h"

#include "platform/store/SettingsStore.h"
#include "state/GameConstants.h"

namespace sl::menus {

Transform& Child(const Transform& t, int i) {
    if (i < 0 || i >= t.childCount()) FailNullRef("Transform (child)");
    return *t.children()[size_t(i)];
}

GameObject& ChildObject(const GameObject& go, int i) {
    return *Child(*go.transform(), i).gameObject();
}

bool BikeOwned(int index) {
    return PlayerPrefs::GetInt(GameConstants::Key(GameConstants::bike, index), 0) == 1;
}

}  // namespace sl::menus
