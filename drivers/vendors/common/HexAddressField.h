// For the drivers that include the address row from their own folder.
#pragma once

#include "hardware/framework/HexAddressField.h"
