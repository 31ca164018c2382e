#include "menus/MenuStates.h"

#include "menus/account/StateMenuPopupReminder.h"
#include "menus/dev/StateMenuCheats.h"
#include "menus/hub/StateMain.h"
#include "menus/misc/StateMenuProfile.h"
#include "menus/misc/StateWait.h"

namespace kv {

const int32_t MenuStateIds[5] = {StateMain::Id, StateMenuProfile::Id, StateWait::Id, StateMenuPopupReminder::Id,
                                 StateMenuCheats::Id};

f::StateI* makeMenuState(int32_t id, const char*)
{
    switch (id) {
        case StateMain::Id:
            return new StateMain();
        case StateMenuProfile::Id:
            return new StateMenuProfile();
        case StateWait::Id:
            return new StateWait();
        case StateMenuPopupReminder::Id:
            return new StateMenuPopupReminder();
        case StateMenuCheats::Id:
            return new StateMenuCheats();
        default:
            return nullptr;
    }
}

}  // namespace kv
