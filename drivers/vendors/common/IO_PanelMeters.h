// Handheld and panel meters with a serial data output as rows of the
// instrument device: the PCE-910 manometer and PCE-T390 thermometer (with
// the display text), the Trumeter DPM812 and DPM822 panel meters.
#pragma once

#include "hardware/framework/DeviceRow.h"

#include <vector>

std::vector<const TDeviceRow*> PanelMeterRows();
