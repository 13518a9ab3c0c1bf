/*
 * Joins the component rows of the system families into one list.
 */
#include "components/system/SystemFamilies.h"

#include "components/system/BT_Audio_Trigger.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_EXE.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_Files.h"
#include "components/system/BT_FrontplatteAktivieren.h"
#include "components/system/BT_Hotkey.h"
#include "components/system/BT_Messwertrekorder.h"
#include "components/system/BT_Sampler.h"
#include "components/system/BT_SendMessage.h"
#include "components/system/BT_Sound.h"
#include "engine/RowsOfFamilies.h"

TRowList SystemComponentRows()
{
    // A family takes part only when its function is listed here. The functions are passed by
    // address, and RowsOfFamilies makes the one list from them.
    return RowsOfFamilies({
        &FrontplatteAktivierenRows,
        &HotkeyRows,
        &MesswertrekorderRows,
        &SamplerRows,
        &FileRows,
        &SoundRows,
        &SendMessageRows,
        &AudioTriggerRows,
        &ExeRows,
        &DllRows,
        &EmailRows,
    });
}
