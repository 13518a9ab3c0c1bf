/*
 * Gathers the rows of the text component families by handing their row functions to
 * RowsOfFamilies; a further family is added by naming its function in this list.
 */
#include "components/strings/StringFamilies.h"

#include "components/strings/BT_StrCRC.h"
#include "components/strings/BT_StrConvert.h"
#include "components/strings/BT_StrInfo.h"
#include "components/strings/BT_StrMemory.h"
#include "components/strings/BT_StrOperations.h"
#include "components/strings/BT_StrPanel.h"
#include "engine/RowsOfFamilies.h"

TRowList StringComponentRows()
{
    return RowsOfFamilies({
        &StrPanelRows,
        &StrConvertRows,
        &StrOperationRows,
        &StrMemoryRows,
        &StrInfoRows,
        &StrCrcRows,
    });
}
