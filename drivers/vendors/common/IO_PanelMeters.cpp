/*
 * Describes the serial meters purely as data: each table row makes a TDMMInterface device under
 * its own class name, with its own models and captions, and PanelMeterRows hands out pointers to
 * these rows.
 */
#include "drivers/vendors/common/IO_PanelMeters.h"

#include "drivers/instruments/IO_DMM.h"
#include "engine/AnsiLiteral.h"

namespace {

constexpr TMeterModel PCEModels[] = {{"PCE-910", 34}, {"PCE-T390", 35}};
// Both models carry the same number, 25, which is also the row's UnknownType, so choosing either
// one leaves that number as it was.
constexpr TMeterModel TrumeterModels[] = {{"DPM812", 25}, {"DPM822", 25}};

const TDMMRow PanelMeterDeviceRows[] = {
    // "PCE" until a model is chosen: the manometer's decoder.
    {.Device = {.Class = DeviceRowClass<TDMMInterface>("TPCEInterface"),
                .PortName = {"PCE"},
                .Praefix = "PCE",
                .BiboName = {"PCE\rMessgeräte"_ansi, "PCE\rmeter", "PCE\rvumètre"_ansi},
                .Beschriftung = {"PCE"},
                .HelpContext = 36000},
     .Models = PCEModels,
     .UnknownType = 34,
     .PortCaption = {"DMM-Kanäle"_ansi, "DMM channels", "Canaux DMM"},
     .DialogCaption = "PCE",
     .TextPin = true},
    {.Device = {.Class = DeviceRowClass<TDMMInterface>("TTrumeter"),
                .PortName = {"DPM822"},
                .Praefix = "DPM",
                .BiboName = {"Trumeter\rpanel meter"},
                .Beschriftung = {"DPM"},
                .HelpContext = 36000},
     .Models = TrumeterModels,
     .UnknownType = 25,
     .PortCaption = {"Trumeter"},
     .DialogCaption = "Trumeter"},
};

} // namespace

std::vector<const TDeviceRow*> PanelMeterRows()
{
    // The pointers lead into the static table, so they stay valid for the whole run.
    return DeviceRowList(PanelMeterDeviceRows);
}
