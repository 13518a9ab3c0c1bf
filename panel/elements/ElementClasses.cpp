/*
 * Passes the class records of the panel's elements, taken from their StaticClass(), one after
 * another to RegisterClass. The work is split over two lists that are handled alike, one loop
 * after the other. Nothing is kept here between calls.
 */
#include "panel/elements/ElementClasses.h"

#include "panel/elements/FP_7Segment.h"
#include "panel/elements/FP_ASCII_Display.h"
#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_Balken.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/FP_HEX_Eingabe.h"
#include "panel/elements/FP_Joystick.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Lampe.h"
#include "panel/elements/FP_Meter.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/elements/FP_NumEingabe.h"
#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/FP_Slider.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "panel/elements/FP_Tabelle.h"

// Has to run before an element is created from a stored class name. A new element class needs its
// header included above and its StaticClass() added to one of the two lists; without that entry
// this function does not register it.
void RegisterElementClasses()
{
    // The list holds pointers because the records are passed on by reference and not copied into
    // the list.
    for (const TClassInfo* info : {&TPLED::StaticClass(), &TDuoLED::StaticClass(), &TRGBLED::StaticClass(),
                                   &TPLampe::StaticClass(), &TSchalter::StaticClass(), &TMeter::StaticClass(),
                                   &T7Segment::StaticClass(), &TCounter::StaticClass(),
                                   &TLEDBAR::StaticClass(), &TLeuchtbalken::StaticClass(), &TNumDisplay::StaticClass(),
                                   &TLEDDisplay::StaticClass(), &TTDisplay::StaticClass(), &TPoti::StaticClass(),
                                   &TDPoti::StaticClass(), &TSlider::StaticClass(), &TDSlider::StaticClass(),
                                   &TNumEingabe::StaticClass(), &TAuswahlliste::StaticClass(),
                                   &TSetliste::StaticClass(), &TFPJoystick::StaticClass(),
                                   &TFPRaendel::StaticClass()})
        RegisterClass(*info);
    // Same treatment as the first list; an entry may stand in either one.
    for (const TClassInfo* info : {&THexDisplay::StaticClass(), &THexInput::StaticClass(), &TTabelle::StaticClass(),
                                   &TASCII_Display::StaticClass(), &TTastatur::StaticClass(),
                                   &TFP_Str_Edit::StaticClass()})
        RegisterClass(*info);
}
