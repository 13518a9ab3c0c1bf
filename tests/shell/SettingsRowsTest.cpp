// Every class's settings sheet, row by row (kind and caption), as its
// description gives it: in edit mode, while the simulation runs and in the
// run-only program, in the three languages. Every sheet closed without a
// change (Cancel, Esc, the close box, OK) leaves the project's bytes, also
// while the board really runs, and so does every window a sheet opens from
// one of its buttons, closed without a change. Components and the text label
// are placed as the palette places them; an element owned by a component is
// opened as the component's, the panel's own elements on the panel. Shared
// code adds no row a class does not list: the standard options section of a
// component and the heading above an element's hint row appear only where
// the class has them. A wired, selected component's sheet opened by a double
// click and closed without a change keeps every wire, dot and pin mark.
#include "shell/InstalledDevices.h"
#include "shell/EverySheet.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/SettingFields.h"
#include "dialogs/Props.h"
#include "engine/Bauteil.h"
#include "engine/Bibo.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/GrundBT.h"
#include "engine/ObjectTree.h"
#include "engine/Segment.h"
#include "engine/TermTable.h"
#include "fakes/FakePortSpace.h"
#include "hardware/framework/IO_Interface.h"
#include "ui/controls/UCLSpinEdit.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Element.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/PreviewDlg.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/Graf.h"
#include "panel/instruments/InstrumentWindow.h"
#include "panel/instruments/RecorderElement.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/Printing.h"
#include "platform/StoredLimits.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "project/ProjectFile.h"
#include "shell/ComponentClasses.h"
#include "shell/MaterialsList.h"
#include "support/AccessKeys.h"
#include "support/ProjectRig.h"
#include "support/SameRow.h"
#include "support/TestComponents.h"
#include "support/TestNames.h"
#include "support/TypedNumbers.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTreeWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The sheet of each class, its rows in edit mode in order as "Kind Caption",
// separated by "; ". A row marked "-" is left out while the simulation runs
// and in the run-only program (an element's: while the panel is not edited).
// OPTIONS is a component's standard options section ("Optionen", "Name",
// "Zur Laufzeit einstellbar", each marked "-"); HOTKEYS n is the heading
// "Hotkeys" and the rows "Hotkey 1" to "Hotkey n". An element is named by its
// own class. A device's sheet ends with the hardware component's row
// "Zur Laufzeit einstellbar". "form X" is a window of its own (the rows of a
// sheet it holds follow; the controls of the element's own windows are
// checked in SettingsFormsTest); an empty list is no window at all (a device
// that shows a message instead).
struct TSheet {
    const char* Class;
    const char* Rows;
};
const TSheet Sheets[] = {
    {"TBT_DDE_Server", "Combo Eingänge"_utf8},
    {"TBT_DDE_Client", "Edit Server; Edit Thema; Edit Objekt; OPTIONS"},
    {"TBT_DDE_Client_Poke", "Edit Server; Edit Thema; Edit Objekt; OPTIONS"},
    {"TBTLed", "Check Sensorausgänge"_utf8},
    {"TPLED",
     "Color Farbe; Combo Stil; Caption Text; Edit Text; FontName Schriftart; FontStyle Stil; "
     "Color Farbe; Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TDuoLED",
     "Color Farbe [LED1]; Color Farbe [LED2]; Color Farbe [LED1 + LED2]; Combo Stil; "
     "Caption Text; Edit Text; FontName Schriftart; FontStyle Stil; Color Farbe; "
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TRGBLED",
     "Color Farbe; Combo Stil; Caption Text; Edit Text; FontName Schriftart; FontStyle Stil; "
     "Color Farbe; Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TPLampe",
     "Edit Spannung [V]; Color Farbe; Combo Form; Combo Drehung; Caption Rand; Combo Stil; "
     "Spin Breite; Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TLEDBAR",
     "Range Bereich; Combo Orientierung; Combo Modus; Spin Anstiegszeit; Spin Abfallzeit; "
     "Check Peak hold; Caption LEDs; Spin Anzahl [LEDs]; Spin Abstand; Combo Form; "
     "Caption Farbe; Color Farbe 1; Spin Grenze 1 [%]; Color Farbe 2; Spin Grenze 2 [%]; "
     "Color Farbe 3; Spin Grenze 3 [%]; Color Farbe 4; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TLeuchtbalken",
     "Range Bereich; Combo Orientierung; Combo Modus; Spin Anstiegszeit; Spin Abfallzeit; "
     "Caption Farbe; Color Farbe 1; Spin Grenze 1 [%]; Color Farbe 2; Spin Grenze 2 [%]; "
     "Color Farbe 3; Spin Grenze 3 [%]; Color Farbe 4; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TNumDisplay",
     "Caption Farbe; Color Text; Color Hintergrund; Caption Schriftart; FontName Schriftart; "
     "FontStyle Stil; Caption Anzeige; Format Format; Edit Einheit; Check AutoRange; "
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TLEDDisplay",
     "Caption Farbe; Color Inaktive Segmente; Color Hintergrund; Caption LED; Spin Höhe; "_utf8
     "Spin Breite; Spin Dicke; Caption Anzeige; Format Format; Edit Einheit; Check AutoRange; "_utf8
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBTTextDisplay",
     "Caption Text; Edit E = 0; Edit E = 1; Edit E = 2; Edit E = 3; Edit E = 4; Edit E = 5; "
     "Edit E = 6; Edit E = 7; Edit E = 8; Edit E = 9; Edit E = 10; Edit E = 11; Edit E = 12; "
     "Edit E = 13; Edit E = 14; Edit E = 15; OPTIONS"},
    {"TTDisplay",
     "Caption Farbe; Color Text; Color Hintergrund; Caption Schriftart; FontName Schriftart; "
     "FontStyle Stil; Combo Ausrichtung; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"THexDisplay", "Color Farbe; Color Hintergrund; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"T7Segment", "Color Segment [H]; Color Segment [L]; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TCounter",
     "Spin Stellen; Edit Vorgabe; Color Farbe; Color Hintergrund; HOTKEYS 10; Caption Optionen; "
     "Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TMeter",
     "Caption Farbe; Color Skale; Color Zeiger; Color Spiegel; Color Hintergrund; "_utf8
     "Caption Messwerk; Range Bereich; Edit Einheit; Combo Charakteristik; Spin Trägheit; "_utf8
     "ImageCombo Typ; Caption Skale; Combo Skale; Spin Teilungen; Spin Abstand; Spin Start; "_utf8
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBTTabelle", "Combo Kanäle"_utf8},
    {"TTabelle",
     "Caption Farbe; Color Text; Color Hintergrund; Color Titel; Caption Überschrift; "_utf8
     "Edit Spalte 1; Caption Breite; Spin Spalte 1; Caption Format; Format Spalte 1; "_utf8
     "Caption Schriftart; FontName Schriftart; Caption Vorlagen; File MS-Word; File MS-Excel; "_utf8
     "HOTKEYS 10; Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBTGraf", "Caption Optionen; Edit Name; -Check Wiedergabe"},
    {"TFPGraf",
     "Caption Bereich; Range Bereich; Edit Einheit; Caption Zeitbasis; Combo Abtastrate; "_utf8
     "Combo Anzeige; Edit Zeitfenster [s]; Caption Farbe; Color Kanal 1; Color Kanal 2; "_utf8
     "Color Kanal 3; Color Kanal 4; Caption Stiftbreite; Spin Kanal 1; Spin Kanal 2; "_utf8
     "Spin Kanal 3; Spin Kanal 4; Caption Farbe; Color Hintergrund; Color Raster; "_utf8
     "Color Nulllinien; Color Text; Caption Export; Edit Dateipräfix; "_utf8
     "Check Datei überschreiben; Caption Import; File Datei; HOTKEYS 10; Caption Optionen; "_utf8
     "Check Soft-Scrolling; Check Auto-Zoom; Edit Hinweistext"_utf8},
    {"TFPXY",
     "Caption Bereich X; Range Bereich; Edit Einheit; Caption Bereich Y; Range Bereich; "
     "Edit Einheit; Caption Farbe; Color Hintergrund; Color Raster; Color Nulllinien; "
     "Color Text; HOTKEYS 10; Caption Optionen; Edit Hinweistext"},
    {"TFP_Scope",
     "Caption Farbe; Combo Anzeige; HOTKEYS 10; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TProjektor", "form Projektor_Dlg"},
    {"TMediPlayer",
     "Caption Media; File Datei [*.*]; HOTKEYS 10; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TStiftplotter",
     "Edit Einheit [X]; Edit Einheit [Y]; Caption Bereich; Check Oben; Check Unten; "
     "Check Links; Check Rechts; Caption Raster; Combo Raster; Check Mittellinie [X]; "
     "Check Mittellinie [Y]; Check Raster im Vordergrund; Caption Farbe; Color Raster; "
     "Color Text; Color Hintergrund; Caption Export; Combo Format; HOTKEYS 10; "
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TFP_Browser", "Caption HOME; Edit URL"},
    {"TSchalter", "form SchalterDlg"},
    {"TDPoti",
     "Edit Vorgabe; Combo Charakteristik; Caption Knopf; Combo Knopf; Color Zeiger; "
     "Check Mittelstellung einrastend; Caption Skale; Color Farbe; Spin Teilungen; "
     "Spin Abstand; Spin Start; Combo Charakteristik; HOTKEYS 10; Caption Optionen; "
     "Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TDSlider",
     "Check Ganze Werte; Edit Vorgabe; Combo Charakteristik; Check Senkrecht; Caption Knopf; "
     "Check Mittelstellung einrastend; Caption Skale; Color Farbe; Spin Teilungen; "
     "Spin Abstand; Spin Start; Combo Charakteristik; HOTKEYS 10; Caption Optionen; "
     "Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"THexInput",
     "Color Farbe; Color Hintergrund; Combo Bereich; Spin Vorgabe; HOTKEYS 10; "
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TBTAuswahlliste", "Combo Ausgang"},
    {"TAuswahlliste",
     "Color Farbe; Color Hintergrund; Spin Vorgabe; Caption Text; Memo Text; HOTKEYS 10; "
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TTastatur",
     "Caption Farbe; Color Text; Color Hintergrund; Caption Schriftart; FontName Schriftart; "
     "FontStyle Stil; HOTKEYS 5; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TFPRaendel",
     "Color Rändelung; Color Rad; Check Waagerecht; HOTKEYS 10; Caption Optionen; "_utf8
     "Edit Hinweistext; -Check Zur Laufzeit einstellbar"_utf8},
    {"TSetliste",
     "Color Text; Color Hintergrund; HOTKEYS 10; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TPoti",
     "Range Bereich; Edit Vorgabe; Spin Auflösung; Combo Charakteristik; Caption Knopf; "_utf8
     "Combo Knopf; Color Zeiger; Check Mittelstellung einrastend; Caption Skale; Color Farbe; "_utf8
     "Spin Teilungen; Spin Abstand; Spin Start; Combo Charakteristik; HOTKEYS 10; "_utf8
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"_utf8},
    {"TSlider",
     "Range Bereich; Check Ganze Werte; Edit Vorgabe; Combo Charakteristik; Check Senkrecht; "
     "Caption Knopf; Check Mittelstellung einrastend; Caption Skale; Color Farbe; "
     "Spin Teilungen; Spin Abstand; Spin Start; Combo Charakteristik; HOTKEYS 10; "
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TNumEingabe",
     "Color Farbe; Color Hintergrund; Edit Vorgabe; HOTKEYS 5; Caption Optionen; "
     "Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TFPJoystick",
     "Color Farbe; Color Hintergrund; Spin Vorgabe [X]; Spin Vorgabe [Y]; "_utf8
     "Check Mittelstellung einrastend; Check Automatische Rückstellung; HOTKEYS 10; "_utf8
     "Caption Optionen; Edit Hinweistext; -Check Zur Laufzeit einstellbar"_utf8},
    {"TStopUhr",
     "Color Farbe; Color Hintergrund; HOTKEYS 10; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TSchaltUhr",
     "Caption Alarm; DayTime Zeit; Combo Wochentag; Caption Farbe; Color Zeit; Color Alarm; "
     "Color Hintergrund; HOTKEYS 5; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TTagesSchaltuhr", "form WochenUhr_Dlg"},
    {"TWochenSchaltuhr", "form WochenUhr_Dlg"},
    {"TBTAnd", "Combo Eingänge"_utf8},
    {"TBTOr", "Combo Eingänge"_utf8},
    {"TBTNand", "Combo Eingänge"_utf8},
    {"TBTNor", "Combo Eingänge"_utf8},
    {"TBTExor", "Combo Eingänge"_utf8},
    {"TBTTaktgeber", "Spin Intervall [x100ms]; OPTIONS"},
    {"TBTHiTakt", "Spin Frequenz [Hz]; OPTIONS"},
    {"TBTMonoFlop", "Edit Dauer [s]; Check Retrigger; OPTIONS"},
    {"TBTMonoFlopDyn", "Check Retrigger; OPTIONS"},
    {"TBTOnOffDelay", "Spin Einschaltverzögerung [x 50ms]; Spin Ausschaltverzögerung [x 50ms]; OPTIONS"_utf8},
    {"TBTVerzoegerung", "Spin Systemtakte; OPTIONS"},
    {"TBTADC", "-Spin Auflösung [bit]; Range Bereich [min/max]; OPTIONS"_utf8},
    {"TBTDAC", "-Spin Auflösung [bit]; Range Bereich [min/max]; OPTIONS"_utf8},
    {"TBTRandom", "Combo Ausgang; Spin Bereich [min]; Spin Bereich [max]"},
    {"TBTSound", "File Datei [*.wav]; OPTIONS"},
    {"TBtSendMessage", "Combo Funktion [wparam]; OPTIONS"},
    {"TBTFPActivate", "Spin Frontplatte #; Check Drucken; OPTIONS"},
    {"TBTJump", "Edit Name"},
    {"TBTJumpTarget", "Combo Sprung"},
    {"TBTFest", "Edit Wert; OPTIONS"},
    {"TRelaiskarte", "Combo LPT; -Check Zur Laufzeit einstellbar"},
    {"TSerRelais", "Combo COM; -Spin Karten; -Check Zur Laufzeit einstellbar"},
    {"TLPTInterface",
     "Caption LPT1=0378 LPT2=0278 LPT3=03BC; Edit Adresse [LPT]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TK8056", "Combo COM; Spin Adresse (Karte); -Check Zur Laufzeit einstellbar"},
    {"THT_USB_REL", "Spin Karte # [0..31]; -Check Zur Laufzeit einstellbar"},
    {"TQuancom_USBREL8", "Combo Karte; Combo Typ; -Check Zur Laufzeit einstellbar"},
    {"TSuper4Rel", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TText", "Edit Text; Caption Schriftart; FontName Name; FontStyle Stil; Color Farbe"},
    {"TLCD",
     "Caption LPT1=0378 LPT2=0278 LPT3=03BC; Edit Adresse [LPT]; Caption LCD; "
     "Dialog Konfiguration; -Check Zur Laufzeit einstellbar"},
    {"TTCP",
     "-Combo Typ; Edit Port [TCP]; Edit Host; Caption Übertragung; Spin Kanal; -Combo Signal; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TPureTCP",
     "Caption TCP; -Combo Typ; Edit Host; Edit Port [TCP]; Caption RX; Combo Synchronisation; "
     "Sync Trennzeichen; Spin Fest (n Bytes); Caption TX; Sync Rahmen; Caption Optionen; "
     "-Check Zur Laufzeit einstellbar"},
    {"TCW100",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TCW110",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TCW180",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TCW181",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TCW121",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TCW112",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TCW122",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TCW240B",
     "Caption Host; Edit IP; Spin SNMP Port; Spin Request Delay [x 100ms]; Caption SNMP; "
     "Edit Read Community; Edit Write Community; -Check Zur Laufzeit einstellbar"},
    {"TJoystick", "Combo Joystick; -Check Zur Laufzeit einstellbar"},
    {"TGamePad", "Combo Joystick; -Check Zur Laufzeit einstellbar"},
    {"T8255Interface",
     "Edit Basisadresse [hex]; -Caption Richtung; -Combo Port A; -Combo Port B; -Combo Port CL; "
     "-Combo Port CH; -Check Zur Laufzeit einstellbar"},
    {"TCOM_D", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TEasyBus",
     "Combo COM; Combo Converter; Spin Adresse [0..255]; Combo Function; "
     "-Check Zur Laufzeit einstellbar"},
    {"TQuorinRelais", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_Qyr", "Spin Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TQuorinFreq",
     "Combo COM; Caption ADC VREF; Combo SOURCE; Spin VREF [mV] ; Caption Konfiguration; "
     "Check B0 = RESET input (Counter); Check B4 = ENABLE input (Counter) ; "
     "Check B1 = SYNC/TRG input (Generator 2); Check D7 = CLOCK output (Gate); "
     "Caption Optionen; Spin Request Delay [ms] ; -Check Zur Laufzeit einstellbar"},
    {"TQuorinFreqNet",
     "Caption UDP; Edit IP / Host; Edit Port; Dialog Ravlin / FREQ; Caption ADC VREF; "
     "Combo SOURCE; Spin VREF [mV] ; Caption Konfiguration; Check B0 = RESET input (Counter); "
     "Check B4 = ENABLE input (Counter) ; Check B1 = SYNC/TRG input (Generator 2); "
     "Check D7 = CLOCK output (Gate); Caption Optionen; Spin Request Delay [ms] ; "
     "Check Schreibzugriff verbieten; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_Multi",
     "Combo COM; Caption ADC VREF; Combo SOURCE; Spin VREF [mV] ; Caption Optionen; "
     "Spin Request Delay [ms] ; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_Garlo_NET",
     "Caption UDP; Edit IP / Host; Edit Port; Dialog Ravlin / Garlo; Caption ADC VREF; "
     "Combo SOURCE; Spin VREF [mV] ; Caption Optionen; Spin Request Delay [ms] ; "
     "Check Schreibzugriff verbieten; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_Dadu", "Combo COM; Caption Optionen; Spin Request Delay [ms] ; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_Pindle_NET",
     "Caption UDP; Edit IP / Host; Edit Port; Dialog Ravlin / Pindle; Caption Optionen; "
     "Spin Request Delay [ms] ; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_AUX_NET",
     "Caption UDP; Edit IP / Host; Edit Port; Dialog Ravlin / AUX; Caption Optionen; "
     "Spin Request Delay [ms] ; Check Schreibzugriff verbieten; "
     "-Check Zur Laufzeit einstellbar"},
    {"TCH341A", "Spin Gerät; Combo Funktion; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBTStrPlus", "Combo Eingänge"_utf8},
    {"TBTStrMux", "Combo Kanäle"_utf8},
    {"TFP_Str_Edit",
     "Color Farbe; Color Hintergrund; Edit Vorgabe; HOTKEYS 5; Caption Optionen; "
     "Edit Hinweistext; -Check Zur Laufzeit einstellbar"},
    {"TBTStrInfo", "Combo Info; OPTIONS"},
    {"TBTStrFormat", "Format Format; OPTIONS"},
    {"TBTStrParts", "Combo Trennzeichen; -Combo Ausgänge; OPTIONS"_utf8},
    {"TBTStrBytes", "-Spin Eingänge; -Spin Ausgänge; OPTIONS"_utf8},
    {"TBTStrCSV", "Combo Trennzeichen; -Combo Eingänge; OPTIONS"_utf8},
    {"TBT_Str_Fest", "Edit String; OPTIONS"},
    {"TBTHotkey_Senden", "Hotkey Hotkey; OPTIONS"},
    {"TBTHotkey_Empfangen", "Hotkey Hotkey; OPTIONS"},
    {"TBT_I2C_Master", "form I2C_Dlg"},
    {"TELV_BAT", "Combo Gerät; Combo @Stop; -Check Zur Laufzeit einstellbar"_utf8},
    {"THID_OAK", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_OptoIn", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Relais", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Pressure", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Feuchte", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Lux", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Distance", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Motion", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Tilt", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_Acc", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_MagR", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_420mA", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_10V", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOak_DIO", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TDLP_IOR4", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TUserInterface",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Kanäle; Spin Kanäle; Edit ASCII-Separator; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBMC_LIBADX", "Edit Open; Combo Function; Edit Index; Edit Range/Line; -Check Zur Laufzeit einstellbar"},
    {"TELV_CSI8", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBTGain", "Edit Verstärkung; OPTIONS"_utf8},
    {"TBTOffset", "Edit Offset; OPTIONS"},
    {"TBTKorrekturtabelle", "form Korrekturtabelle"},
    {"TBTTrigger", "Edit Schwelle; OPTIONS"},
    {"TBTMittelwert", "Combo Abtastrate; Spin Anzahl der Messwerte zur Bildung des Mittelwertes; OPTIONS"},
    {"TBTAnalogMux", "Combo Kanäle"_utf8},
    {"TBTAnalogDemux", "Combo Kanäle"_utf8},
    {"TBTFormel", "-Spin Eingänge; Edit Formel; OPTIONS"_utf8},
    {"TBTAdd", "Combo Eingänge"_utf8},
    {"TBTSub", "Combo Eingänge"_utf8},
    {"TBTMul", "Combo Eingänge"_utf8},
    {"TBTDiv", "Combo Eingänge"_utf8},
    {"TBTIntegrierer", "Combo Abtastrate; OPTIONS"},
    {"TBTDifferenzierer", "Combo Abtastrate; Caption Filter; Check Aktivieren; Edit Filter fo [Hz]; OPTIONS"},
    {"TBTPT1", "Combo Abtastrate; OPTIONS"},
    {"TBTPT2", "Combo Abtastrate; OPTIONS"},
    {"TBTDT1", "Combo Abtastrate; Caption Filter; Check Aktivieren; Edit Filter fo [Hz]; OPTIONS"},
    {"TBT_PI_Regler",
     "Combo Abtastrate; Caption Ausgang; Range Grenze [min/max]; Caption Integration; "
     "Edit Init; OPTIONS"},
    {"TBT_PID_Regler",
     "Combo Abtastrate; Caption Ausgang; Range Grenze [min/max]; Caption Integration; "
     "Edit Init; Caption Filter; Check Aktivieren; Edit Filter fo [Hz]; OPTIONS"},
    {"TBT_PD_Regler",
     "Combo Abtastrate; Caption Ausgang; Range Grenze [min/max]; Caption Filter; "
     "Check Aktivieren; Edit Filter fo [Hz]; OPTIONS"},
    {"TBT_AnalogDelay", "Spin Verzögerung [x CLK]; OPTIONS"_utf8},
    {"TBTMath", "Combo Funktion"},
    {"TBTPolynom", "Spin n-Polynom"},
    {"TBTMesswertRecorder",
     "-Spin Kanäle; Edit Dateipräfix; Check Datei überschreiben; Check Zeit aufzeichnen; "_utf8
     "Check Datum aufzeichnen; Caption Format; Format Kanal 1; OPTIONS"_utf8},
    {"TBTSampler",
     "-Spin Kanäle; Spin Abtastrate [ms]; Check Wiedergabeschleife; "_utf8
     "Check Aufzeichnung in Datei; SaveFile Datei [*.smp]; OPTIONS"_utf8},
    {"TDMMInterface", "-Combo Gerät; Combo COM; -Check Zur Laufzeit einstellbar"_utf8},
    {"TDMMStringInterface", "-Combo Gerät; Combo COM; -Check Zur Laufzeit einstellbar"_utf8},
    {"TPCEInterface", "-Combo Gerät; Combo COM; -Check Zur Laufzeit einstellbar"_utf8},
    {"TTrumeter", "-Combo Gerät; Combo COM; -Check Zur Laufzeit einstellbar"_utf8},
    {"THID_DMM", "-Combo Gerät; Combo Treiber [HID]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TLCR4080", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TAN80", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TIR365RF", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TMakro", "Edit Bezeichnung"},
    {"TFP_Analyser",
     "Caption Name; Edit Kanal 0; Edit Kanal 1; Edit Kanal 2; Edit Kanal 3; Edit Kanal 4; "
     "Edit Kanal 5; Edit Kanal 6; Edit Kanal 7; Caption Farbe; Color Kanal 0; Color Kanal 1; "
     "Color Kanal 2; Color Kanal 3; Color Kanal 4; Color Kanal 5; Color Kanal 6; Color Kanal 7; "
     "Color Hintergrund; HOTKEYS 10; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TASCII_Display",
     "Caption Farbe; Color Text; Color Hintergrund; Caption Schriftart; FontName Schriftart; "
     "FontStyle Stil; HOTKEYS 5; Caption Optionen; Edit Hinweistext; "
     "-Check Zur Laufzeit einstellbar"},
    {"TBTBustreiber", "Combo Kanäle"_utf8},
    {"TBTAdressdekoder", "-Combo Eingänge; Range Adressbereich [hex]; OPTIONS"_utf8},
    {"TBTRAM", "form HexEditor"},
    {"TBTROM", "form HexEditor"},
    {"TBTPin", "Edit Bezeichnung"},
    {"TBTFileRead", "File Datei [*.*]; OPTIONS"},
    {"TBTFileReadLine", "File Datei [*.*]; OPTIONS"},
    {"TBTFileWrite", "SaveFile Datei [*.*]; OPTIONS"},
    {"TTop16", "Combo Gerät; Combo Funktion; Spin Kanal; -Check Zur Laufzeit einstellbar"_utf8},
    {"TCompuLab", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TCompulab_USB",
     "Combo Gerät; Caption Modus; Combo DI0 .. DI3; Combo DI4 .. DI7; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TSios", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TWR64", "Combo COM; Caption Adresse; Spin Gerät; Spin Gruppe; -Check Zur Laufzeit einstellbar"_utf8},
    {"TRD30", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TRelInt", "Combo COM; Caption Adresse; Spin Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TPIO32", "Edit Basisadresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TELVAnalyser",
     "Caption LPT1=0378 LPT2=0278 LPT3=03BC; Edit Adresse [LPT]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TELVInterface", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TCSI7001",
     "Caption LPT1=0378 LPT2=0278 LPT3=03BC; Edit Adresse [LPT]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TCSI7002", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TIO88", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TUIO88", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBMCMEMPIO",
     "Edit Gerät [hex]; -Caption Richtung; -Combo Port A; -Combo Port B; -Combo Port CL; "_utf8
     "-Combo Port CH; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBMCUSBPIO",
     "Edit Gerät [hex]; -Caption Richtung; -Combo Port A; -Combo Port B; -Combo Port CL; "_utf8
     "-Combo Port CH; -Check Zur Laufzeit einstellbar"_utf8},
    {"TWasco", "-Check Zur Laufzeit einstellbar; Combo Board; Combo Funktion; Combo Port"},
    {"TRavar_USB_IO24",
     "Combo COM; Caption Digital; Combo Port A; Combo Port B; Combo Port C; "
     "-Check Zur Laufzeit einstellbar"},
    {"TWarrior", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TWarrior56", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TUSBTolva", "Spin Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"THT_USB_32In32Out", "Spin Karte # [0..31]; -Check Zur Laufzeit einstellbar"},
    {"TPMD1024",
     "Combo Gerät (InstaCal Bd#); Caption Digital; Combo Port A; Combo Port B; Combo Port C; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TME1000", "Combo Karte; Combo Port; Combo Richtung; -Check Zur Laufzeit einstellbar"},
    {"TFT_Intelligent", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TFT_IntelligentExtension", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TRoboInterface", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TQuancom_ReadDI",
     "Caption QUANCOM QLIB; Combo Funktion; Caption Parameter (QLIB); Combo CardID; "
     "Combo DevNo; Spin Channel; Spin Mode; Caption Optionen; -Check Zur Laufzeit einstellbar"},
    {"TQuancom_WriteDO",
     "Caption QUANCOM QLIB; Combo Funktion; Caption Parameter (QLIB); Combo CardID; "
     "Combo DevNo; Spin Channel; Spin Mode; Caption Optionen; -Check Zur Laufzeit einstellbar"},
    {"TQuancom_SpecialFunc", "Caption QUANCOM QLIB; Combo CardID; Combo DevNo; -Check Zur Laufzeit einstellbar"},
    {"TDEDITEC_ReadDI",
     "Caption DEDITEC DELIB; Combo Funktion; Caption Parameter (DELIB); Combo Interface; "
     "Spin DevNo; Spin Channel; Caption Optionen; Spin Request Delay [ms]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TDEDITEC_WriteDO",
     "Caption DEDITEC DELIB API; Combo Funktion; Caption Parameter (DELIB); Combo Interface; "
     "Spin DevNo; Spin Channel; Caption Optionen; Spin Request Delay [ms]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TDEDITEC_Timeout",
     "Caption Parameter (DELIB); Combo Interface; Spin DevNo; Spin Timeout [s]; "
     "Caption Optionen; Spin Request Delay [ms]; -Check Zur Laufzeit einstellbar"},
    {"TDEDITEC_SpecialCmd",
     "Caption Parameter (DELIB); Combo Interface; Spin DevNo; -Check Zur Laufzeit einstellbar"},
    {"TBTIntConv",
     "Caption Input Integer Format; Combo Signed/Unsigned; Spin Bits; "
     "Caption Output Integer Format; Combo Signed/Unsigned; Spin Bits"},
    {"TBTIntOp", "Caption Integer Operation; Combo Operation"},
    {"TBTIntCheckBit", "Caption Integer Bit; Combo Bit #"},
    {"TBTIntBit", "Caption Integer Bit; Combo Bit #"},
    {"TBTEmailSenden",
     "Spin Eingänge; Caption SMTP; Edit Server; Edit Port; Combo Verschlüsselung; "_utf8
     "Caption ACCOUNT; Edit Login name; Edit Password; Edit Email address; Caption MESSAGE; "_utf8
     "Memo Empfänger; Memo Text; Memo Attachments; OPTIONS"_utf8},
    {"TBTDLL", "form DLL-Import"},
    {"TBTEXE", "File Datei [*.*]; File Parameter; Combo Fenster; EditCombo Aktion; OPTIONS"},
    {"TOPC_DA2_ReadClient", "form OPCclientDlg"},
    {"TOPC_DA2_WriteClient", "form OPCclientDlg"},
    {"TDLP_IO8", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TModbusList", "Dialog Konfiguration; Check AutoWrite; Caption Optionen; -Check Zur Laufzeit einstellbar"},
    {"TModbusTCP",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion Unsupported function 0; "_utf8
     "Spin Start address; Spin Kanäle; Caption Optionen; Spin Unit ID; "_utf8
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbus_WriteSingleCoil",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 05 Write Single Coil; "
     "Spin Start address; Caption Optionen; Spin Unit ID; Spin Response timeout [ms]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TModbus_ReadCoils",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 01 Read Coils; "_utf8
     "Spin Start address; Spin Kanäle; Caption Optionen; Spin Unit ID; "_utf8
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbus_ReadDiscreteInputs",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 02 Read Discrete Inputs; "_utf8
     "Spin Start address; Spin Kanäle; Caption Optionen; Spin Unit ID; "_utf8
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbus_ReadInputRegs",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 04 Read Input Registers; "_utf8
     "Spin Start address; Spin Kanäle; Caption Optionen; Spin Unit ID; "_utf8
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbus_ReadRegs",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 03 Read Holding Registers; "_utf8
     "Spin Start address; Spin Kanäle; Caption Optionen; Spin Unit ID; "_utf8
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbus_WriteSingleReg",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 06 Write Single Register; "
     "Spin Start address; Caption Optionen; Spin Unit ID; Spin Response timeout [ms]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TModbus_WriteRegs",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; "_utf8
     "Caption Funktion 16 Write Multiple Registers; Spin Start address; Spin Kanäle; "_utf8
     "Caption Optionen; Spin Unit ID; Spin Response timeout [ms]; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TModbus_WriteCoils",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 15 Write Multiple Coils; "_utf8
     "Spin Start address; Spin Kanäle; Caption Optionen; Spin Unit ID; "_utf8
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbusRTU",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Funktion Unsupported function 0; Spin Start address; Spin Kanäle; "_utf8
     "Caption Optionen; Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbusRTU_WriteSingleCoil",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Funktion 05 Write Single Coil; Spin Start address; Caption Optionen; "
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"},
    {"TModbusRTU_ReadCoils",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Funktion 01 Read Coils; Spin Start address; Spin Kanäle; Caption Optionen; "_utf8
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbusRTU_ReadDiscreteInputs",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Funktion 02 Read Discrete Inputs; Spin Start address; Spin Kanäle; "_utf8
     "Caption Optionen; Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbusRTU_ReadInputRegs",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Funktion 04 Read Input Registers; Spin Start address; Spin Kanäle; "_utf8
     "Caption Optionen; Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbusRTU_ReadRegs",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Funktion 03 Read Holding Registers; Spin Start address; Spin Kanäle; "_utf8
     "Caption Optionen; Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbusRTU_WriteSingleReg",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Funktion 06 Write Single Register; Spin Start address; Caption Optionen; "
     "Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"},
    {"TModbusRTU_WriteRegs",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Funktion 16 Write Multiple Registers; Spin Start address; Spin Kanäle; "_utf8
     "Caption Optionen; Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TModbusRTU_WriteCoils",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "_utf8
     "Caption Funktion 15 Write Multiple Coils; Spin Start address; Spin Kanäle; "_utf8
     "Caption Optionen; Spin Response timeout [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TIBP", "Combo COM; Spin Kanäle; -Check Zur Laufzeit einstellbar"_utf8},
    {"TOpenLayer_AD",
     "Combo Gerät; Caption A/D Subsystem; Spin Subsystem #; Spin Kanäle; Combo Modus; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TOpenLayer_DA",
     "Combo Gerät; Caption D/A Subsystem; Spin Subsystem #; Spin Kanäle; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TOpenLayer_DOUT",
     "Combo Gerät; Caption Digital OUT Subsystem; Spin Subsystem #; Combo Port; Spin Kanäle; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TOpenLayer_DIN",
     "Combo Gerät; Caption Digital IN Subsystem; Spin Subsystem #; Combo Port; Spin Kanäle; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TOpenLayer_CT",
     "Combo Gerät; Caption Counter/Timer Subsystem; Spin Subsystem #; Combo Mode; "_utf8
     "Combo Clock Source; Combo Gate Type; Combo Cascade; Combo Pulse Type; "_utf8
     "Caption Edge-to-edge measurement; Combo Start Edge; Combo Stop Edge; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TMIDIInterface", "Edit Name; Caption MIDI; Combo Ausgang; -Combo MSG; -Check Zur Laufzeit einstellbar"},
    {"TMIDIReceiveInterface",
     "Edit Name; Caption MIDI; Combo Eingang; -Combo MSG; -Caption Filter; -Check Channel; "
     "-Check Note; -Check Zur Laufzeit einstellbar"},
    {"TMIDIThruInterface", "Caption MIDI; Combo Eingang; Combo Thru to; -Check Zur Laufzeit einstellbar"},
    {"TBTAudioTrigger", "Combo Eingang; OPTIONS"},
    {"TwPort", "Edit Adresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TrPort", "Edit Adresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TrPort16", "Edit Adresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TwPort16", "Edit Adresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TComByteSenden",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Optionen; Sync Rahmen; -Check Zur Laufzeit einstellbar"},
    {"TComBytefolgeSenden",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Optionen; Dialog Abfolgen; Sync Rahmen; -Check Zur Laufzeit einstellbar"},
    {"TComZahlSenden",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Optionen; Format Format; Sync Rahmen; -Check Zur Laufzeit einstellbar"},
    {"TComStringSenden",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Optionen; Sync Rahmen; -Check Zur Laufzeit einstellbar"},
    {"TComStringEmpfangen",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Optionen; Sync Trennzeichen; -Check Zur Laufzeit einstellbar"},
    {"TComByteEmpfangen",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Optionen; -Check Zur Laufzeit einstellbar"},
    {"TComZahlEmpfangen",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Optionen; Sync Trennzeichen; -Check Zur Laufzeit einstellbar"},
    {"TComControl", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TComRequestResponse",
     "Combo COM; Caption Parameter; Combo Baud; Combo Data; Combo Parity; Combo Stop; "
     "Caption Request; Sync Rahmen; Caption Response; Sync Trennzeichen; Caption Optionen; "
     "-Check Zur Laufzeit einstellbar"},
    {"THygrotecInterface", "-Combo Gerät; Combo COM; -Check Zur Laufzeit einstellbar"_utf8},
    {"THT_Feuchte", "Combo COM; Spin Kanäle; -Check Zur Laufzeit einstellbar"_utf8},
    {"THT_Wetter", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"THT_Temp16", "Combo COM; Spin Kanäle; -Check Zur Laufzeit einstellbar"_utf8},
    {"TWatchdogRel",
     "Caption LPT1=0378 LPT2=0278 LPT3=03BC; Edit Adresse [LPT]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TBMC_PC20",
     "Edit Gerät; Caption Spannung; Combo Bereich [Jumper]; -Caption Richtung; "_utf8
     "-Combo Digital [01..08]; -Combo Digital [09..16]; -Combo Digital [17..24]; "_utf8
     "-Combo Digital [25..32]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBMCMEMADFO", "Edit Gerät [hex]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBMC_AD25A", "Edit Adresse (IP); Caption Spannung; Combo Bereich; -Check Zur Laufzeit einstellbar"},
    {"TAD16f", "Edit Open; -Check Zur Laufzeit einstellbar"},
    {"TM232",
     "Combo COM; -Caption I/O (Digital); -Combo Digital 0; -Combo Digital 1; -Combo Digital 2; "
     "-Combo Digital 3; -Combo Digital 4; -Combo Digital 5; -Combo Digital 6; -Combo Digital 7; "
     "-Check Zur Laufzeit einstellbar"},
    {"TADS12",
     "Caption COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8; Edit Adresse [COM]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TADS12_API", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TADA8", "Edit Basisadresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TADA162", "Edit Basisadresse [hex]; Combo Auflösung; -Check Zur Laufzeit einstellbar"_utf8},
    {"TWettersensor", "Combo COM; -Combo Sensor; Spin Adresse; -Check Zur Laufzeit einstellbar"},
    {"TUAD8", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TUDA7", "Combo Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TLTC2400", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TELV_SLA1", "Caption BAUDRATE => 9600; Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TSerai18",
     "Caption COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8; Edit Adresse [COM]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TSerai18_API", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TSerai610",
     "Caption COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8; Edit Adresse [COM]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TSerai610_API", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TSerai812",
     "Caption COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8; Edit Adresse [COM]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TSerai812_API", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TSerai812_USB", "Combo Gerät; Combo Port C; -Check Zur Laufzeit einstellbar"_utf8},
    {"TAD210", "Combo COM; Caption Optionen; Spin Request Delay [ms] ; -Check Zur Laufzeit einstellbar"},
    {"TSartoriusInterface", "-Combo Gerät; Combo COM; -Check Zur Laufzeit einstellbar"_utf8},
    {"T8KanalInterface",
     "Caption COM1=03F8 COM2=02F8 COM3=03E8 COM4=02E8; Edit Adresse [COM]; "
     "-Check Zur Laufzeit einstellbar"},
    {"T8KanalInterface_API", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TP500", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TMotech_LPS305", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TVoltcraft_MXG9810A", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TVoltcraft_Digi35CPU", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TVoltcraft_AD_USB3", "Spin Gerät #; -Check Zur Laufzeit einstellbar"_utf8},
    {"TVoltcraft_AD_USB4", "Spin Gerät #; -Check Zur Laufzeit einstellbar"_utf8},
    {"TPSVC", "Combo COM; Check Auto OFF; -Check Zur Laufzeit einstellbar"},
    {"THTronic_USB_Modul", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"THTronic_BT_Modul", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"THTronic_HB627", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"THTronic_HB628", "Combo COM; Check Watchdog [3s]; -Check Zur Laufzeit einstellbar"},
    {"TChromoFlex", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TLabJack_U12", "Edit Local ID (LJControlPanel); -Check Zur Laufzeit einstellbar"},
    {"TLabJack_UE9",
     "Caption (@USB: Local ID)   (@Ethernet: IP); Edit Adresse (->LJControlPanel); "
     "-Check Zur Laufzeit einstellbar"},
    {"TLabJack_UE9_Timer_Counter",
     "Caption (@USB: Local ID)   (@Ethernet: IP); Edit Adresse (->LJControlPanel); "
     "Caption Timers; Spin Number of timers enabled; Caption Timer clock; Combo Base; "
     "Spin Divisor; Caption Timer mode; Combo Timer 0; Combo Timer 1; Combo Timer 2; "
     "Combo Timer 3; Combo Timer 4; Combo Timer 5; Caption Counter; Check Counter 0 enabled; "
     "Check Counter 1 enabled; -Check Zur Laufzeit einstellbar"},
    {"TLabJack_U3",
     "Caption Local ID; Edit Adresse (->LJControlPanel); Caption Timers; "
     "Spin Number of timers enabled; Combo Pin offset; Caption Timer clock; Combo Base; "
     "Spin Divisor; Caption Timer mode; Combo Timer 0; Combo Timer 1; Caption Counter; "
     "Check Counter 0 enabled; Check Counter 1 enabled; -Check Zur Laufzeit einstellbar"},
    {"TLabJack_U6",
     "Caption Local ID; Edit Adresse (->LJControlPanel); Caption Timers; "
     "Spin Number of timers enabled; Combo Pin offset; Caption Timer clock; Combo Base; "
     "Spin Divisor; Caption Timer mode; Combo Timer 0; Combo Timer 1; Combo Timer 2; "
     "Combo Timer 3; Caption Counter; Check Counter 0 enabled; Check Counter 1 enabled; "
     "-Check Zur Laufzeit einstellbar"},
    {"TK8000", "Combo Port [LPT]; Combo Karte; -Check Zur Laufzeit einstellbar"},
    {"TK8000N", "Edit Adresse [hex]; Combo Karte; -Check Zur Laufzeit einstellbar"},
    {"TK8055", "Spin Adresse [0..3]; -Check Zur Laufzeit einstellbar"},
    {"TK8061", "Spin Adresse [0..7]; -Check Zur Laufzeit einstellbar"},
    {"THT_USB_8841", "Spin Karte # [0..31]; Combo Modus; -Check Zur Laufzeit einstellbar"},
    {"TAD12LC", "Edit Basisadresse [hex]; Combo Analog; Combo Digital; -Check Zur Laufzeit einstellbar"},
    {"TOpto3", "Edit Basisadresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TDAC4", ""},
    {"TADGVT", "Edit Basisadresse [hex]; Combo Bereich; -Check Zur Laufzeit einstellbar"},
    {"TPCIAnalogkarte",
     "-Combo Typ; Edit Basisadresse [hex]; Combo Bereich [Jumper]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TPCIDigitalkarte", "-Combo Typ; Edit Basisadresse [hex]; -Check Zur Laufzeit einstellbar"},
    {"TVModul", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TVModulUSB", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TVModulAD", "Combo COM; Combo Bereich [Jumper]; -Check Zur Laufzeit einstellbar"},
    {"TVModulADUSB", "Combo COM; Combo Bereich [Jumper]; -Check Zur Laufzeit einstellbar"},
    {"TCounter1", "Edit Basisadresse [hex]; Combo Oszillator; -Check Zur Laufzeit einstellbar"},
    {"TDAC416", "Edit Basisadresse [hex]; Combo Bereich; Combo Modus; -Check Zur Laufzeit einstellbar"},
    {"TxcomUSB", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TMini_Counter", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TMini_DAC", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TMini_IO", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TMini_Proto", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TMini_AD", "Combo COM; Combo Bereich [Jumper]; -Check Zur Laufzeit einstellbar"},
    {"TOpto4Out", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TOpto4In", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TPMD1008",
     "Combo Gerät (InstaCal Bd#); Caption Digital; Combo Port A; Combo Port B; Combo Port C; "_utf8
     "Caption Analog; Combo Modus; -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD1208LS",
     "Combo Gerät (InstaCal Bd#); Caption Digital; Combo Port A; Combo Port B; Caption Analog; "_utf8
     "Combo Modus; -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD1208FS",
     "Combo Gerät (InstaCal Bd#); Caption Digital; Combo Port A; Combo Port B; Caption Analog; "_utf8
     "Combo Modus; -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD1408FS",
     "Combo Gerät (InstaCal Bd#); Caption Digital; Combo Port A; Combo Port B; Caption Analog; "_utf8
     "Combo Modus; -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD1608", "Combo Gerät (InstaCal Bd#); -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD_Temp", "Combo Gerät (InstaCal Bd#); -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD_RLTempAI", "Combo Gerät (InstaCal Bd#); -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD_RL5201", "Combo Gerät (InstaCal Bd#); -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD_RL5203", "Combo Gerät (InstaCal Bd#); -Check Zur Laufzeit einstellbar"_utf8},
    {"TPMD_31xx", "Combo Gerät (InstaCal Bd#); -Check Zur Laufzeit einstellbar"_utf8},
    {"TME94", "Combo Karte; -Check Zur Laufzeit einstellbar"},
    {"TME95", "Combo Karte; -Check Zur Laufzeit einstellbar"},
    {"TME96", "Combo Karte; -Check Zur Laufzeit einstellbar"},
    {"TME630", "Spin Board number; -Check Zur Laufzeit einstellbar"},
    {"TME1400", "Combo Karte; Combo Port; Combo Richtung; -Check Zur Laufzeit einstellbar"},
    {"TME8100", "Combo Karte; Combo Port; Combo Richtung; Combo Modus; -Check Zur Laufzeit einstellbar"},
    {"TME8254",
     "Combo Typ; Combo Karte; Combo Zähler; Combo Modus; Combo Source; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TME4600",
     "Combo Karte; Caption A/D; Spin Kanäle; Caption Richtung; Combo Port A; Combo Port B; "_utf8
     "Combo Port C; Combo Port D; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBMCMEMADDA", "Edit Gerät [hex]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TBMC_USB_AD12", "Edit Gerät [hex]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TIDSInterface",
     "Combo Device; Combo Subdevice; Combo Mode; Combo Dir0; Combo Dir1; Combo Dir2; "
     "Combo Dir3; Combo Mode; Combo Clock source; -Check Zur Laufzeit einstellbar"},
    {"TBK1856D", "Combo COM; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_IFK", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_TEMP", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_ACCEL", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_Servo", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_AdvancedServo", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_Encoder", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_Spatial", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TPhidgets_Motor", "Edit Seriennummer; -Check Zur Laufzeit einstellbar"},
    {"TNetAVRTCP",
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Optionen; Spin Request Delay [ms]; "
     "Spin Vref [mV]; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_DAC", "Spin Gerät; -Check Zur Laufzeit einstellbar"_utf8},
    {"TQUORIN_ADC",
     "Spin Gerät; Caption Optionen; Spin REFCMP [mV]; Spin Request Delay [ms]; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
    {"TQUORIN_ADC_PT100",
     "Spin Gerät; Caption Optionen; Spin Request Delay [ms]; -Check Zur Laufzeit einstellbar"_utf8},
    {"TQUORIN_Kalvo",
     "Combo COM; Dialog Konfiguration; Check Auto-Upload; Caption Optionen; "
     "Spin Request Delay [ms] ; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_KalvoNET",
     "Dialog Konfiguration; Check Auto-Upload; Caption Optionen; Spin Request Delay [ms] ; "
     "Check Schreibzugriff verbieten; -Check Zur Laufzeit einstellbar"},
    {"TQUORIN_Mardo",
     "Dialog Konfiguration; Caption Optionen; Spin Request Delay [ms] ; "
     "Check Schreibzugriff verbieten; -Check Zur Laufzeit einstellbar"},
    {"TQuancom_WriteDA",
     "Caption QUANCOM QLIB; Combo Funktion; Caption Parameter (QLIB); Combo CardID; "
     "Combo DevNo; Spin Channel; Spin Mode; Caption Optionen; -Check Zur Laufzeit einstellbar"},
    {"TQuancom_ReadAD",
     "Caption QUANCOM QLIB; Combo Funktion; Caption Parameter (QLIB); Combo CardID; "
     "Combo DevNo; Spin Channel; Spin Mode; Caption Optionen; -Check Zur Laufzeit einstellbar"},
    {"TDEDITEC_WriteDA",
     "Caption DEDITEC DELIB; Combo Funktion; Caption Parameter (DELIB); Combo Interface; "
     "Spin DevNo; Spin Channel; Combo Mode; Caption Optionen; Spin Request Delay [ms]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TDEDITEC_ReadAD",
     "Caption DEDITEC DELIB; Combo Funktion; Caption Parameter (DELIB); Combo Interface; "
     "Spin DevNo; Spin Channel; Combo Mode; Caption Optionen; Spin Request Delay [ms]; "
     "-Check Zur Laufzeit einstellbar"},
    {"TETDL_ReadDI",
     "Caption ETDL; Edit IP; Spin Module; Caption Optionen; Spin Request Delay [ms] ; "
     "-Check Zur Laufzeit einstellbar"},
    {"TETDL_WriteDO",
     "Caption ETDL; Edit IP; Spin Module; Caption Optionen; Spin Request Delay [ms] ; "
     "-Check Zur Laufzeit einstellbar"},
    {"TETDL_ReadAI",
     "Caption ETDL; Edit IP; Spin Module; Spin Type; Spin Channel; Caption Optionen; "
     "Spin Request Delay [ms] ; -Check Zur Laufzeit einstellbar"},
    {"TBTHardware", ""},
    {"TSkale",
     "Combo Orientierung; Spin Teilungen; Spin Abstand; Spin Start; Color Farbe; "
     "Color Hintergrund; -Check Zur Laufzeit einstellbar"},
    {"TBeschriftung",
     "Edit Text; FontName Schriftart; FontStyle Stil; Color Farbe; Combo Ausrichtung; "
     "-Check Zur Laufzeit einstellbar"},
    {"TRahmen", "Combo Stil; Combo Linie; -Check Zur Laufzeit einstellbar"},
    {"TLogo", "File Bitmap; Check Grösse 1:1; -Check Zur Laufzeit einstellbar"_utf8},
    {"TFlaeche",
     "Combo Stil; Spin Stiftbreite; Color Stiftfarbe; Color Füllfarbe; "_utf8
     "-Check Zur Laufzeit einstellbar"_utf8},
};

// Captions that stay German in English and French, as their descriptions keep them.
const std::set<std::string> KeptGerman = {
    "Server",   // the e-mail component's dialog is untranslated but for four rows
};

struct TExpected {
    std::vector<std::string> Edit, Running;
};

TExpected Expand(const char* rows)
{
    std::vector<std::string> all;
    std::stringstream list{std::string(rows)};
    for (std::string row; std::getline(list, row, ';');) {
        row.erase(0, row.find_first_not_of(' '));
        if (row == "OPTIONS") {
            for (const char* option : {"Caption Optionen", "Edit Name", "Check Zur Laufzeit einstellbar"})
                all.push_back(std::string("-") + option);
        } else if (row.rfind("HOTKEYS ", 0) == 0) {
            all.push_back("Caption Hotkeys");
            for (int n = 1; n <= std::stoi(row.substr(8)); ++n)
                all.push_back("Hotkey Hotkey " + std::to_string(n));
        } else {
            all.push_back(row);
        }
    }
    TExpected expected;
    for (const std::string& row : all) {
        const bool hidden = row.front() == '-';
        expected.Edit.push_back(hidden ? row.substr(1) : row);
        if (!hidden)
            expected.Running.push_back(row);
    }
    return expected;
}

// The kind of a row: its editor's class without "T" and "PropEditor".
std::string Kind(const TPropEditor& editor)
{
    std::string name = editor.metaObject()->className();
    name.erase(0, 1);
    name.erase(name.rfind("PropEditor"));
    return name;
}

std::string Joined(const std::vector<std::string>& rows)
{
    std::string text;
    for (const std::string& row : rows)
        text += (text.empty() ? "" : "; ") + row;
    return text;
}

// The German term of a caption or of its head (before " [", " (" or a
// number), when the term table holds one: its text in the language.
std::string OwnTerm(const std::string& caption, Integer language)
{
    std::vector<std::string> heads{caption};
    for (const char* end : {" [", " (", " #"})
        if (const auto at = caption.find(end); at != std::string::npos)
            heads.push_back(caption.substr(0, at));
    if (const auto space = caption.rfind(' '); space != std::string::npos &&
                                                caption.find_first_not_of("0123456789", space + 1) == std::string::npos)
        heads.push_back(caption.substr(0, space));
    for (const std::string& head : heads)
        for (const TTranslation& term : TermTable())
            if (AnsiToQString(term.Text[0]).toStdString() == head)
                return AnsiToQString(term.Text[language]).toStdString() == head ? std::string() : head;
    return {};
}

class SettingsRowsTest : public TInstalledDevicesFixture {
protected:
    // The rows of the sheets an opener shows, "Kind Caption" each; a window
    // other than the sheet is named by its object name, else its title.
    static std::vector<std::string> Rows(const std::function<void()>& open)
    {
        std::vector<std::string> rows;
        TModalHook questions(std::vector<TModalAnswer>{});
        const TFormHook::TAction list = [&](TModalForm& form) {
            auto* sheet = dynamic_cast<TDefault_Dlg*>(&form);
            if (!sheet || form.metaObject() != &TDefault_Dlg::staticMetaObject) {
                const QString name = form.objectName().isEmpty() ? form.windowTitle() : form.objectName();
                rows.push_back("form " + name.toStdString());
            }
            if (!sheet)
                return;
            for (const auto& row : sheet->Props->Rows)
                rows.push_back(Kind(*row->Editor) + " " + row->Editor->CaptionText().toStdString());
        };
        TFormHook forms(std::vector<TFormHook::TAction>(4, list));
        open();
        return rows;
    }
    // Opens the sheet and hands its first window to the action; every
    // question is answered with its default and every further window
    // cancelled.
    static void OpenSheet(TBauteil* object, TFP_Element* element, const TFormHook::TAction& action)
    {
        TModalHook questions(std::vector<TModalAnswer>{});
        TFormHook forms({action});
        element ? element->EditProperties() : object->EditProperties();
    }
    // The sheet of every device, each deleted again after it.
    using TOpenDeviceSheet = std::function<void(const std::string& name, TBauteil* object, TIOInterface* device)>;
    static void ForEveryDevice(TForm1& form, const TOpenDeviceSheet& check)
    {
        ForEverySheet(
            form,
            [&](const std::string& name, TBauteil* object, TFP_Element* element) {
                if (TIOInterface* device = element ? nullptr : DeviceOf(object))
                    check(name, object, device);
            },
            true);
    }
    // Every difference a sweep found, one a line, with their count.
    static void ExpectNoDifferences(const std::vector<std::string>& differences)
    {
        std::string found;
        for (const std::string& difference : differences)
            found += "\n" + difference;
        EXPECT_TRUE(differences.empty()) << differences.size() << " found:" << found;
    }
};

TEST_F(SettingsRowsTest, EveryClassShowsTheRowsItsDescriptionGives)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    std::map<std::string, TExpected> expected;
    for (const TSheet& sheet : Sheets)
        EXPECT_TRUE(expected.emplace(sheet.Class, Expand(sheet.Rows)).second) << sheet.Class;

    std::vector<std::string> differences;
    // The German rows of each sheet and mode, for the other languages.
    std::map<std::pair<std::string, int>, std::vector<std::string>> german;
    std::set<std::string> opened;
    for (Integer language : {0, 1, 2}) {
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        ASSERT_EQ(LanguageIndex, language);
        const auto check = [&](const std::string& name, TBauteil* object, TFP_Element* element) {
            opened.insert(name);
            const auto found = expected.find(name);
            for (const int mode : {0, 1, 2}) {
                SimulationRunning = mode > 0;
                RunOnlyMode = mode == 2;
                if (element)
                    element->userEdit = mode == 0;
                const std::vector<std::string> rows = Rows([&] { element ? element->EditProperties() : object->EditProperties(); });
                SimulationRunning = false;
                RunOnlyMode = false;
                if (element)
                    element->userEdit = true;
                static const char* const modes[] = {"edit mode", "running", "run-only"};
                const std::string where = name + " (" + modes[mode] + ", language " + std::to_string(language) + ")";
                if (language == 0) {
                    german[{name, mode}] = rows;
                    if (found == expected.end()) {
                        differences.push_back(where + ": not in the table: " + Joined(rows));
                        continue;
                    }
                    const auto& want = mode == 0 ? found->second.Edit : found->second.Running;
                    if (rows != want)
                        differences.push_back(where + ": " + Joined(rows) + "\n    instead of " + Joined(want));
                    continue;
                }
                const auto& rowsDe = german[{name, mode}];
                if (rows.size() != rowsDe.size()) {
                    differences.push_back(where + ": " + Joined(rows) + "\n    against German " + Joined(rowsDe));
                    continue;
                }
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const std::string kind = rowsDe[i].substr(0, rowsDe[i].find(' '));
                    if (rows[i].substr(0, rows[i].find(' ')) != kind)
                        differences.push_back(where + ": row " + rows[i] + " against German " + rowsDe[i]);
                    else if (rows[i] == rowsDe[i] && kind != "form") {
                        const std::string caption = rows[i].substr(kind.size() + 1);
                        if (!KeptGerman.count(caption) && !OwnTerm(caption, language).empty())
                            differences.push_back(where + ": row " + rows[i] + " reads German");
                    }
                }
            }
        };
        ForEverySheet(form, check);
        form_.reset();
        ResetGlobals();
    }
    for (const TSheet& sheet : Sheets)
        if (!opened.count(sheet.Class))
            differences.push_back(std::string(sheet.Class) + ": no sheet");
    EXPECT_EQ(differences, std::vector<std::string>{});
}

} // namespace

namespace {

// How a person closes a sheet: the Cancel button, Esc, the window's close
// box, or OK without a change. Each gives false when the window has no such
// way; a window the way does not close is told apart afterwards.
struct TSheetClose {
    const char* Name;
    bool (*Close)(TModalForm& form);
};

// The window's button with the caption (without its access key) in one of
// the languages, or named by its object name.
bool ClickIfShown(QAbstractButton* button)
{
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

const TSheetClose SheetCloses[] = {
    {"Cancel", [](TModalForm& form) { return ClickIfShown(FormButton(form, "CancelBtn", {"Abbrechen", "Cancel", "Annuler"})); }},
    {"Esc",
     [](TModalForm& form) {
         QTest::keyClick(&form, Qt::Key_Escape);
         return true;
     }},
    {"close box", [](TModalForm& form) { return form.close() || true; }},
    {"OK", [](TModalForm& form) { return ClickIfShown(FormButton(form, "OKBtn", {"OK"})); }},
};

// A number row's text: what a person types with more digits than a sheet
// shows.
bool IsTypedNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?[0-9]+([.,][0-9]*)?([eE][-+]?[0-9]+)?\\s*$"));
    return number.match(text).hasMatch();
}

} // namespace

namespace {

// The project as a save writes it, also while it runs (a save asks for a
// stopped board).
QByteArray SavedBytes(TForm1& form)
{
    const bool running = SimulationRunning;
    SimulationRunning = false;
    const QByteArray bytes = form.ProjectBytes();
    SimulationRunning = running;
    return bytes;
}

} // namespace

// Every sheet of every class, closed without a change in each way a person
// closes it, in the three languages, in edit mode and while running: the
// next save writes the bytes it wrote before (so the pins, their wires, the
// chosen devices and every value stay, and no "save changes?" comes). A
// number typed with more digits than its row shows keeps them through a
// later Cancel and OK without a change.
TEST_F(SettingsRowsTest, EveryClassesSheetClosedWithoutAChangeChangesNothing)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    std::vector<std::string> differences;
    std::size_t closed = 0;
    for (Integer language : {0, 1, 2}) {
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        ASSERT_EQ(LanguageIndex, language);
        const auto saved = [&form] { return SavedBytes(form); };
        const auto check = [&](const std::string& name, TBauteil* object, TFP_Element* element) {
            const std::string inLanguage = name + " (language " + std::to_string(language) + ")";
            QByteArray before = saved();
            for (const bool running : {false, true}) {
                const std::string where = inLanguage + (running ? ", running" : ", edit mode");
                for (const TSheetClose& close : SheetCloses) {
                    SimulationRunning = running;
                    if (element)
                        element->userEdit = !running;
                    bool offered = true;
                    bool stayedOpen = false;
                    OpenSheet(object, element, [&](TModalForm& form) {
                        offered = close.Close(form);
                        stayedOpen = offered && form.isVisible();
                    });
                    SimulationRunning = false;
                    if (element)
                        element->userEdit = true;
                    if (stayedOpen)
                        differences.push_back(where + ": " + close.Name + " leaves the window open");
                    if (!offered)
                        continue;
                    ++closed;
                    const QByteArray after = saved();
                    if (after != before)
                        differences.push_back(where + ": " + close.Name + " changes the project");
                    before = after;
                }
            }
            if (language != 0 || (object && dynamic_cast<IHardwareComponent*>(object)))
                return;
            // Numbers typed with twelve digits, confirmed; then closed again.
            bool typed = false;
            OpenSheet(object, element, [&](TModalForm& form) {
                for (QLineEdit* edit : form.findChildren<QLineEdit*>())
                    if (edit->isVisible() && !edit->isReadOnly() && IsTypedNumber(edit->text())) {
                        edit->setText(typed ? "9.87654321098" : "1.23456789012");
                        typed = true;
                    }
                ClickIfShown(FormButton(form, "OKBtn", {"OK"}));
            });
            if (!typed)
                return;
            before = saved();
            for (const TSheetClose& close : {SheetCloses[0], SheetCloses[3]}) {
                OpenSheet(object, element, [&](TModalForm& form) { close.Close(form); });
                if (saved() != before)
                    differences.push_back(inLanguage + ": numbers typed with twelve digits changed by " +
                                          close.Name);
            }
        };
        ForEverySheet(form, check, true);
        form_.reset();
        ResetGlobals();
    }
    EXPECT_GT(closed, 0u);
    ExpectNoDifferences(differences);
}

namespace {

// Wires as a person sees them: every piece with its ends and dots, in board
// order, and every pin's connection mark.
std::string Wiring(const TPlatine& board)
{
    std::ostringstream text;
    for (const TBauteil* object : board.Objects) {
        if (const auto* wire = dynamic_cast<const TSegment*>(object)) {
            text << (wire->IsStub() ? "stub " : "wire ") << wire->StartPoint.X << "," << wire->StartPoint.Y
                 << (wire->DotAtStart ? "*" : "") << "-" << wire->EndPoint.X << "," << wire->EndPoint.Y
                 << (wire->DotAtEnd ? "*" : "") << "\n";
            continue;
        }
        if (const auto* component = dynamic_cast<const TIOBauteil*>(object)) {
            text << "pins ";
            for (const TPinList* pins : {&component->Inputs, &component->Outputs})
                for (const TBauteilPin& pin : *pins)
                    text << (pin.Connected ? "+" : "-");
            text << "\n";
        }
    }
    return text.str();
}

// Where the wire out of the topmost pin of a side ends.
TPoint FarEnd(const TPinList& pins, Integer outwards)
{
    const TBauteilPin& top =
        *std::min_element(pins.begin(), pins.end(), [](const TBauteilPin& a, const TBauteilPin& b) { return a.Y < b.Y; });
    return {top.X + 80 * outwards, top.Y};
}

// The pins of one side tied together by a wire along their ends, and a wire
// out of the topmost with a branch off its middle: dots where they meet.
void WireSide(TPlatine& board, const TPinList& pins, Integer outwards)
{
    if (pins.empty())
        return;
    // From pin end to pin end, as a person draws it.
    std::vector<const TBauteilPin*> column;
    for (const TBauteilPin& pin : pins)
        column.push_back(&pin);
    std::sort(column.begin(), column.end(), [](const TBauteilPin* a, const TBauteilPin* b) { return a->Y < b->Y; });
    for (std::size_t i = 1; i < column.size(); ++i)
        board.AddWireAndNormalise({column[i - 1]->X, column[i - 1]->Y}, {column[i]->X, column[i]->Y});
    const TBauteilPin* top = column.front();
    board.AddWireAndNormalise({top->X, top->Y}, FarEnd(pins, outwards));
    board.AddWireAndNormalise({top->X + 40 * outwards, top->Y}, {top->X + 40 * outwards, top->Y - 80});
}

} // namespace

// A sheet that changes the count of one side's pins keeps the wires of the
// other side, whose pins stay where they were: the byte splitter's outputs
// lowered from eight to three, its inputs tied together keep their wire
// pieces, dots and connection marks.
TEST_F(SettingsRowsTest, ALowerOutputCountKeepsTheWiresOfTheInputs)
{
    TForm1& form = Shown({}, QSize(1200, 900));
    TPlatine& board = *form.MainBoard;
    QWidget* view = static_cast<TPlatineView*>(board.View)->viewport();
    TIOBauteil* bytes = Paste(board, "TBTStrBytes");
    ASSERT_NE(bytes, nullptr);
    bytes->X = 600;
    bytes->Y = 400;
    bytes->LayoutPins();
    board.OnPinsChangedHandler(bytes);
    board.Objects.SelectAll(false);
    ASSERT_GT(bytes->Inputs.size(), 2u);
    WireSide(board, bytes->Inputs, -1);
    const Integer inputEnds = bytes->Inputs.front().X;
    // The pieces left of the body, in any order, and the inputs' marks.
    const auto inputSide = [&] {
        std::istringstream lines(Wiring(board));
        std::set<std::string> pieces;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("wire ", 0) == 0 && std::stoi(line.substr(5)) <= inputEnds)
                pieces.insert(line);
        std::string kept;
        for (const std::string& piece : pieces)
            kept += piece + "\n";
        for (const TBauteilPin& pin : bytes->Inputs)
            kept += pin.Connected ? "+" : "-";
        return kept;
    };
    const std::string before = inputSide();
    board.ZoomToObjects(false);
    const TRect body = bytes->BodyRect;
    const TPoint centre = board.BoardToParent({(body.Left + body.Right) / 2, (body.Top + body.Bottom) / 2});
    const QPoint at(centre.X, centre.Y);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    ASSERT_TRUE(bytes->IsSelected());
    const Integer outputs = bytes->OutputCount;
    {
        TModalHook questions(std::vector<TModalAnswer>{});
        TFormHook forms({[&](TModalForm& shown) {
            auto& sheet = static_cast<TDefault_Dlg&>(shown);
            for (const auto& row : sheet.Props->Rows)
                if (auto* spin = dynamic_cast<TSpinPropEditor*>(row->Editor);
                    spin && spin->NameLabel->text() == QString::fromUtf8("Ausgänge"_utf8))
                    spin->Spin->SetValue(2);
            QTest::mouseClick(sheet.OKBtn, Qt::LeftButton);
        }});
        QTest::mouseDClick(view, Qt::LeftButton, {}, at);
    }
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    ASSERT_EQ(bytes->OutputCount, 3) << "from " << outputs;
    EXPECT_EQ(inputSide(), before);
}

namespace {

// The object's pins as a person sees them on the board: each input and
// output with its name, its place and its inversion.
std::string Pins(const TBauteil* object)
{
    const auto* component = dynamic_cast<const TIOBauteil*>(object);
    if (!component)
        return {};
    std::ostringstream text;
    for (const TPinList* pins : {&component->Inputs, &component->Outputs}) {
        text << "|";
        for (const TBauteilPin& pin : *pins)
            text << pin.Name.View() << "@" << pin.X << "," << pin.Y << (pin.Inverted ? "~" : "") << " ";
    }
    return text.str();
}

// What the program's own dialogs answer to an OK that changes nothing: the
// colour, the font, the file, the folder or the computer they were opened
// with. A file or folder dialog opened without one cannot be confirmed: it
// is cancelled.
TModalAnswer UntouchedOk(const TModalRequest& request)
{
    TModalAnswer answer = TModalAnswer::Button(IDOK);
    switch (request.Kind) {
    case TModalKind::MessageBox: return TModalAnswer::Cancel();
    case TModalKind::ColorDialog:
        answer.Color = request.Color;
        answer.CustomColors = request.CustomColors;
        return answer;
    case TModalKind::FontDialog: answer.Font = request.Font; return answer;
    case TModalKind::FileDialog:
        return request.File.FileName.empty() ? TModalAnswer::Cancel() : TModalAnswer::File(request.File.FileName);
    case TModalKind::FolderDialog:
        return request.InitialDir.empty() ? TModalAnswer::Cancel() : TModalAnswer::File(request.InitialDir);
    case TModalKind::HostDialog: return request.Text.empty() ? TModalAnswer::Cancel() : TModalAnswer::File(request.Text);
    }
    return TModalAnswer::Cancel();
}

const char* DialogName(TModalKind kind)
{
    switch (kind) {
    case TModalKind::MessageBox: return "message box";
    case TModalKind::FileDialog: return "file dialog";
    case TModalKind::ColorDialog: return "colour dialog";
    case TModalKind::FolderDialog: return "folder dialog";
    case TModalKind::HostDialog: return "host dialog";
    case TModalKind::FontDialog: return "font dialog";
    }
    return "?";
}

// What on a sheet may open another window, in a fixed order: every shown
// push button but the sheet's own OK, Cancel and help and the edit rows'
// link buttons (they hand the text to the desktop), and the value area of
// every row (a click there edits a colour, a format or a row's own dialog).
std::vector<QWidget*> SheetOpeners(TModalForm& form)
{
    const QAbstractButton* ok = FormButton(form, "OKBtn", {"OK"});
    const QAbstractButton* cancel = FormButton(form, "CancelBtn", {"Abbrechen", "Cancel", "Annuler"});
    const QAbstractButton* help = FormButton(form, "HelpBtn", {"Hilfe", "Help", "Aide"});
    std::vector<QWidget*> openers;
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !button->isEnabled() || button->isCheckable() || button == ok ||
            button == cancel || button == help)
            continue;
        const auto* row = dynamic_cast<const TEditPropEditor*>(button->parentWidget());
        if (row && button == row->ChangeBtn)
            continue;
        openers.push_back(button);
    }
    for (TPropEditor* row : form.findChildren<TPropEditor*>())
        if (row->PropPanel->isVisible() && row->PropPanel->isEnabled() && !dynamic_cast<TCaptionPropEditor*>(row))
            openers.push_back(row->PropPanel);
    return openers;
}

// An opener by its row's caption and its own caption or name.
std::string OpenerName(const QWidget& opener)
{
    const auto* button = dynamic_cast<const QAbstractButton*>(&opener);
    QString name = button ? button->text().remove(QLatin1Char('&')) : QString();
    if (name.isEmpty())
        name = opener.objectName();
    if (name.isEmpty())
        name = opener.toolTip();
    for (const QWidget* parent = opener.parentWidget(); parent; parent = parent->parentWidget())
        if (const auto* row = dynamic_cast<const TPropEditor*>(parent))
            return "row " + row->CaptionText().toStdString() + (button ? " " + name.toStdString() : "");
    return name.toStdString();
}

// The window a click opened: a form by its name or title, a dialog of the
// program by its kind; empty when none came.
struct TOpenedWindow {
    std::string Name;
    bool Dialog = false;
};

// While it lives: every form the sheet's button opens is handed to the
// action for the windows below it and then closed the given way, every
// dialog of the program cancelled (or, for OK, confirmed as it was opened),
// every message box cancelled; the first window is added to the list.
class TSubDialogCloser {
public:
    TSubDialogCloser(const TSheetClose& close, std::vector<TOpenedWindow>& opened, TFormHook::TAction below)
        : opened_(opened),
          dialogs_([this, &close](const TModalRequest& request) {
              if (request.Kind == TModalKind::MessageBox)
                  return TModalAnswer::Cancel();
              Note({DialogName(request.Kind), true});
              // Only the first is confirmed: a save dialog asks again after
              // the cancelled question whether to replace the file it chose.
              const bool first = !confirmed_;
              confirmed_ = true;
              return first && std::string_view(close.Name) == "OK" ? UntouchedOk(request) : TModalAnswer::Cancel();
          }),
          forms_({[this, &close, below = std::move(below)](TModalForm& form) {
              const QString name = form.objectName().isEmpty() ? form.windowTitle() : form.objectName();
              Note({name.toStdString(), false});
              below(form);
              Offered = close.Close(form);
          }})
    {
    }
    bool Offered = true;

private:
    void Note(TOpenedWindow window)
    {
        if (!noted_)
            opened_.push_back(std::move(window));
        noted_ = true;
    }
    std::vector<TOpenedWindow>& opened_;
    bool noted_ = false;
    bool confirmed_ = false;
    TModalHook dialogs_;
    TFormHook forms_;
};

// One window down from the one above: the opener clicked there (by its
// place in SheetOpeners) and the way the window it opens is closed.
struct TStep {
    std::size_t Opener;
    const TSheetClose* Close;
};

// What following steps down from a sheet met.
struct TFollowed {
    std::vector<std::string> Buttons;    // the openers clicked, from the sheet down
    std::vector<TOpenedWindow> Windows;  // the windows they opened
    std::size_t OpenersBelow = 0;        // the openers on the last window, when it is a form
    bool Offered = true;                 // every window offered its way
};

// Clicks the steps' openers one window below the other from the window
// given; each window a click opens is closed its step's way once the steps
// below it ran.
void FollowSteps(TModalForm& window, std::span<const TStep> steps, TFollowed& followed)
{
    const auto openers = SheetOpeners(window);
    if (steps.empty()) {
        followed.OpenersBelow = openers.size();
        return;
    }
    if (steps[0].Opener >= openers.size())
        return;
    followed.Buttons.push_back(OpenerName(*openers[steps[0].Opener]));
    TSubDialogCloser closer(*steps[0].Close, followed.Windows,
                            [&](TModalForm& below) { FollowSteps(below, steps.subspan(1), followed); });
    QTest::mouseClick(openers[steps[0].Opener], Qt::LeftButton);
    followed.Offered = followed.Offered && closer.Offered;
}

// Devices whose run state outlives a run as their Parts keep it (a channel
// that goes on from the last run, a back-off), so a second run differs from
// the first without any sheet: their sheets are compared within the run
// only, the save just before the sheet opened with the one just after it
// closed.
const std::map<std::string, const char*> RunStateOutlivesTheRun = {
    {"TQuorinFreqNet", "the back-off of the first run's unanswered request outlives the run, so no request sets the "
                       "generator pins the start zeroed"},
    {"TSerai610", "the channel goes on from the last run, paced on the real clock"},
    {"TSerai812", "the channel goes on from the last run; the start zeroes the channels not read"},
};

// The languages of the sweeps, as the program's language setting switches.
struct TSweepLanguage {
    const char* Name;
    Integer Index;
};
const TSweepLanguage SweepLanguages[] = {{"German", 0}, {"English", 1}, {"French", 2}};

// Edit mode, or a board that really runs.
struct TSweepMode {
    const char* Name;
    bool Running;
};
const TSweepMode SweepModes[] = {{"EditMode", false}, {"Running", true}};

} // namespace

// The sweeps below, each language (and mode) a test of its own, so ctest
// runs them side by side.
class SettingsRowsSweep : public SettingsRowsTest {
protected:
    // The program in the language, with every device placeable and nothing
    // answering the modules' requests but after a short wait.
    TForm1& CreateInLanguage(Integer language)
    {
        InstallFakeLibraries();
        MissingComLines();
        EXPECT_TRUE(silentPeer_.Bound() && closedPort_.Bound());
        RavlinNet().AnswerMs = 20;
        RavlinNet().SilenceMs = 20;
        RavlinNet().DiscoveryAddress = "127.0.0.1";
        RavlinNet().ModulePort = silentPeer_.Port();
        WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        EXPECT_EQ(LanguageIndex, language);
        return form;
    }
    // A run through the program's start and stop at speed "Slow" (the start
    // returns and the program's step of that speed is called here), stepped
    // before and after what happens while it runs; false when the start did
    // not lead to a run.
    static bool RealRun(TForm1& form, const std::function<void()>& whileRunning)
    {
        form.StartRequest();
        const bool started = SimulationRunning && form.MainBoard->Running();
        if (started) {
            form.SimTimerTimer();
            whileRunning();
            form.SimTimerTimer();
        }
        form.StopRequest();
        return started;
    }
    static std::string Listed(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += "\n" + line;
        return text;
    }

    // Every choice and number row of the object's sheet set at each end of
    // its list or limits and confirmed, the project saved in the file and
    // read back by the project reader: what differs (the ends read back are
    // counted).
    static void CheckRowEnds(TForm1& form, const AnsiString& file, const std::string& name, TBauteil* object,
                             TFP_Element* element, std::vector<std::string>& differences, std::size_t& ends);

private:
    // What the sweeps' dialogs save in the user's folders (a device's
    // configuration confirmed in its save dialog) lands in a home of the
    // test's own, never in the user's.
    struct THome {
        QTemporaryDir Folder;
        QByteArray Before = qgetenv("HOME");
        THome() { qputenv("HOME", Folder.path().toUtf8()); }
        ~THome() { qputenv("HOME", Before); }
    } home_;
};

class RealRunSweep : public SettingsRowsSweep, public ::testing::WithParamInterface<TSweepLanguage> {};

// Every sheet closed without a change in each way while the board with its
// object really runs: started through the program's start, stepped, the
// sheet opened and closed, stepped again and stopped. The save's bytes, the
// object's pins and the "save changes?" question are as after the same run
// without the sheet (a run itself changes what many devices save: the last
// values of their pins are part of their records).
TEST_P(RealRunSweep, EveryClassesSheetClosedWithoutAChangeDuringARealRunChangesNothing)
{
    TFakePortSpaceScope ports;
    // Save As is given a file of its own for each class.
    QString file;
    TModalHook person([&file](const TModalRequest& request) {
        return request.Kind == TModalKind::FileDialog ? TModalAnswer::File(QStringToAnsi(file)) : TModalAnswer::Cancel();
    });
    std::vector<std::string> differences;
    std::set<std::string> notStarted;
    std::size_t closed = 0;
    TForm1& form = CreateInLanguage(GetParam().Index);
    const auto check = [&](const std::string& name, TBauteil* object, TFP_Element* element) {
        const bool withinRun = RunStateOutlivesTheRun.count(name) != 0;
        const std::string where = name + " (running)";
        if (object && !KeepOnLoopback(*object, name)) {
            differences.push_back(where + ": not pointed at loopback");
            return;
        }
        // The run alone, then saved: what each run with the sheet is compared with.
        file = Path(QString::fromStdString(name) + ".prj");
        if (!RealRun(form, [] {})) {
            notStarted.insert(name);
            return;
        }
        if (!form.Speichernals1Click()) {
            differences.push_back(where + ": not saved");
            return;
        }
        const QByteArray before = form.ProjectBytes();
        const std::string pins = Pins(object);
        for (const TSheetClose& close : SheetCloses) {
            bool offered = true;
            bool stayedOpen = false;
            QByteArray inRunBefore, inRunAfter;
            std::string inRunPins, inRunPinsAfter;
            RealRun(form, [&] {
                if (withinRun) {
                    inRunBefore = form.ProjectBytes();
                    inRunPins = Pins(object);
                }
                OpenSheet(object, element, [&](TModalForm& shown) {
                    offered = close.Close(shown);
                    stayedOpen = offered && shown.isVisible();
                });
                if (withinRun) {
                    inRunAfter = form.ProjectBytes();
                    inRunPinsAfter = Pins(object);
                }
            });
            if (stayedOpen)
                differences.push_back(where + ": " + close.Name + " leaves the window open");
            if (!offered)
                continue;
            ++closed;
            if (withinRun) {
                if (inRunAfter != inRunBefore)
                    differences.push_back(where + ": " + close.Name + " changes the project");
                if (inRunPinsAfter != inRunPins)
                    differences.push_back(where + ": " + close.Name + " changes the pins");
                continue;
            }
            if (form.ProjectBytes() != before)
                differences.push_back(where + ": " + close.Name + " changes the project");
            if (Pins(object) != pins)
                differences.push_back(where + ": " + close.Name + " changes the pins");
            bool asked = false;
            {
                TModalHook question([&asked](const TModalRequest&) {
                    asked = true;
                    return TModalAnswer::Cancel();
                });
                form.AskSaveChanges();
            }
            if (asked)
                differences.push_back(where + ": " + close.Name + " leaves \"save changes?\"");
        }
    };
    ForEverySheet(form, check, true);
    EXPECT_GT(closed, 0u);
    EXPECT_TRUE(differences.empty()) << Listed(differences);
    std::string idle;
    for (const std::string& name : notStarted)
        idle += " " + name;
    EXPECT_TRUE(notStarted.empty()) << "no run started with:" << idle;
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, RealRunSweep, ::testing::ValuesIn(SweepLanguages), TRowName());

// Every component and device, wired at every pin with a branch, a source
// where the wire out of its inputs ends and a probe where that of its
// outputs ends, selected by a click and its sheet opened by a double click,
// then closed with Cancel and with OK without a change, in edit mode and
// while the board really runs with every device's line and peer present:
// the wires keep their pieces and dots, every pin its connection mark, and
// the project its bytes (no "save changes?"). The board runs as the real-run
// sweep runs it (every device's library, the simulated ports, the network
// modules pointed at loopback). While it runs, the sheet is
// opened from the panel's configuration overview (the component set to be
// adjustable at run time), and the step after it closed carries the source's
// new value to every input and what the outputs put out to the probe, as
// the step before it did.
TEST_F(SettingsRowsSweep, EveryWiredClassesSheetClosedWithoutAChangeKeepsItsWires)
{
    TFakePortSpaceScope ports;
    RegisterTestClasses();
    TModalHook person([](const TModalRequest&) { return TModalAnswer::Cancel(); });
    std::vector<std::string> differences;
    std::set<std::string> notStarted;
    std::size_t wired = 0;
    std::size_t opened = 0;
    std::size_t carried = 0;
    TForm1& form = CreateInLanguage(0);
    form.resize(1200, 900);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, RealXServerBound));
    TPlatine& board = *form.MainBoard;
    QWidget* view = static_cast<TPlatineView*>(board.View)->viewport();
    const auto saved = [&form] { return SavedBytes(form); };
    // A test component with its one pin at the end of a wire, facing the
    // component the wire comes from.
    const auto placeAt = [&board](const char* className, TPoint end, bool mirrored) {
        TIOBauteil* placed = Paste(board, className, [mirrored](TIOBauteil& c) { c.SetMirrored(mirrored); });
        board.Objects.SelectAll(false);
        const TBauteilPin& pin = placed->Inputs.empty() ? placed->Outputs.front() : placed->Inputs.front();
        placed->X += end.X - pin.X;
        placed->Y += end.Y - pin.Y;
        placed->LayoutPins();
        board.OnPinsChangedHandler(placed);
        return placed;
    };
    const auto check = [&](const std::string& name, TBauteil* object, TFP_Element* element) {
        auto* component = dynamic_cast<TIOBauteil*>(object);
        if (element || !component || component->Board != &board ||
            component->Inputs.size() + component->Outputs.size() == 0)
            return;
        if (!KeepOnLoopback(*component, name)) {
            differences.push_back(name + ": not pointed at loopback");
            return;
        }
        // Clear of the board's edges.
        component->X = 600;
        component->Y = 400;
        component->LayoutPins();
        board.OnPinsChangedHandler(component);
        board.Objects.SelectAll(false);
        const bool mirrored = component->Mirrored;
        const Integer inwards = mirrored ? 1 : -1;
        auto* source = component->Inputs.empty()
                           ? nullptr
                           : static_cast<TBTTestSource*>(
                                 placeAt("TBTTestSource", FarEnd(component->Inputs, inwards), mirrored));
        auto* probe = component->Outputs.empty()
                          ? nullptr
                          : static_cast<TBTTestProbe*>(
                                placeAt("TBTTestProbe", FarEnd(component->Outputs, -inwards), mirrored));
        WireSide(board, component->Inputs, inwards);
        WireSide(board, component->Outputs, -inwards);
        board.ZoomToObjects(false);
        const TRect body = component->BodyRect;
        const TPoint centre = board.BoardToParent({(body.Left + body.Right) / 2, (body.Top + body.Bottom) / 2});
        const QPoint at(centre.X, centre.Y);
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        ASSERT_TRUE(component->IsSelected()) << name;
        ++wired;
        // While it runs, only what may be set at run time is offered.
        component->RuntimeAdjustable = true;
        // The sheet as a person opens it: in edit mode by a double click on
        // the component; while it runs by a double click on its line in the
        // configuration overview the panel opens.
        const auto openSheet = [&](bool running, const TFormHook::TAction& closeSheet) {
            TModalHook questions(std::vector<TModalAnswer>{});
            if (!running) {
                {
                    TFormHook forms({closeSheet});
                    QTest::mouseDClick(view, Qt::LeftButton, {}, at);
                }
                QTest::mouseRelease(view, Qt::LeftButton, {}, at);
                return;
            }
            TFormHook forms({[&](TModalForm& shown) {
                                 auto* overview = dynamic_cast<TObjektliste*>(&shown);
                                 ASSERT_NE(overview, nullptr) << name;
                                 QTreeWidgetItem* line = nullptr;
                                 for (int i = 0; i < overview->VTree->topLevelItemCount(); ++i)
                                     if (TreeNodeObject(*overview->VTree->topLevelItem(i)) == component)
                                         line = overview->VTree->topLevelItem(i);
                                 ASSERT_NE(line, nullptr) << name << " is not in the overview";
                                 overview->VTree->scrollToItem(line);
                                 const QPoint lineAt = overview->VTree->visualItemRect(line).center();
                                 QTest::mouseClick(overview->VTree->viewport(), Qt::LeftButton, {}, lineAt);
                                 QTest::mouseDClick(overview->VTree->viewport(), Qt::LeftButton, {}, lineAt);
                             },
                             closeSheet});
            form.Frontplatte->OnConfiguration();
        };
        // A step of the run with the value at the source: what did not reach
        // an input and what the probe read that no output put out.
        Extended value = 3.0L;
        const auto carry = [&] {
            if (source)
                source->Values.assign(source->Outputs.size(), value);
            form.SimTimerTimer();
            std::ostringstream lost;
            for (Integer i = 0; i < component->InputCount; ++i)
                if (component->InputValue(i) != value)
                    lost << " input " << i << " missed the source's value;";
            if (probe) {
                const Extended read = probe->Readings.empty() ? std::nan("") : probe->Readings.front().Value;
                if (std::none_of(component->Outputs.begin(), component->Outputs.end(), [read](const TBauteilPin& pin) {
                        const Extended out = pin.ReadValue();
                        return out == read || (std::isnan(out) && std::isnan(read));
                    }))
                    lost << " the probe read " << static_cast<double>(read) << ", no output's value;";
            }
            return lost.str();
        };
        const auto described = [](const std::string& lost) { return lost.empty() ? std::string(" every value arrived") : lost; };
        for (const bool running : {false, true})
            for (const TSheetClose& close : {SheetCloses[0], SheetCloses[3]}) {
                const std::string where = name + (running ? ", running, " : ", edit mode, ") + close.Name;
                const auto closedOnce = [&] {
                    QByteArray bytes;
                    std::string wires, lostBefore;
                    if (running) {
                        // A new value, then the overview alone, closed
                        // without a sheet, and the step after it: the
                        // board's fresh start changes what some devices
                        // save, and the step what they hold.
                        value += 1.0L;
                        carry();
                        {
                            TModalHook questions(std::vector<TModalAnswer>{});
                            TFormHook forms({[](TModalForm&) {}});
                            form.Frontplatte->OnConfiguration();
                        }
                        lostBefore = carry();
                    }
                    bytes = saved();
                    wires = Wiring(board);
                    openSheet(running, [&](TModalForm& shown) {
                        ++opened;
                        close.Close(shown);
                    });
                    // While it runs, as after the overview alone: the step
                    // after it (a device whose run state outlives the run
                    // goes on with the clock, so its bytes are not compared).
                    std::string lost;
                    if (running) {
                        ++carried;
                        lost = carry();
                    }
                    if (const std::string now = Wiring(board); now != wires)
                        differences.push_back(where + ": the wires\n" + wires + "    became\n" + now);
                    else if (!(running && RunStateOutlivesTheRun.count(name)) && saved() != bytes)
                        differences.push_back(where + ": the project changed");
                    if (lost != lostBefore)
                        differences.push_back(where + ", the next step:" + described(lost) +
                                              " (without the sheet:" + described(lostBefore) + ")");
                };
                if (!running)
                    closedOnce();
                else if (!RealRun(form, closedOnce))
                    notStarted.insert(name);
            }
    };
    ForEverySheet(form, check, true);
    EXPECT_GT(wired, 100u);
    // The double click opened the sheets.
    EXPECT_GT(opened, 3 * wired);
    EXPECT_GT(carried, 100u);
    ExpectNoDifferences(differences);
    std::string idle;
    for (const std::string& name : notStarted)
        idle += " " + name;
    EXPECT_TRUE(notStarted.empty()) << "no run started with:" << idle;
}

namespace {

// How deep the sweep follows windows opened from windows a sheet opened.
constexpr std::size_t SubDialogDepth = 2;

// A way down from a sheet to a window: the openers and what they opened.
struct TWindowPath {
    std::vector<std::size_t> Openers;
    TFollowed Found;
};

} // namespace

class SubDialogSweep : public SettingsRowsSweep,
                       public ::testing::WithParamInterface<std::tuple<TSweepLanguage, TSweepMode>> {};

// Every window a sheet opens from one of its buttons (a table or list
// editor, a format, frame or look dialog, a device's own pages, the colour,
// font, file and folder dialogs), and every window one of those opens in the
// same way, closed with Cancel, Esc, the close box and an OK without a
// change; the window above closed with Cancel and with OK, the sheet with
// Cancel and with OK (below the first window: with OK). In edit mode the
// project's bytes and the object's pins stay; while the board really runs
// they are those of the same run without the sheet.
TEST_P(SubDialogSweep, EveryWindowASheetOpensClosedWithoutAChangeChangesNothing)
{
    const TSweepLanguage& language = std::get<0>(GetParam());
    const TSweepMode& mode = std::get<1>(GetParam());
    TFakePortSpaceScope ports;
    // Help pages go nowhere; what a start asks is cancelled.
    SetHelpOpener([](const QUrl&) {});
    TModalHook person([](const TModalRequest&) { return TModalAnswer::Cancel(); });
    std::vector<std::string> differences;
    std::set<std::string> windows;
    std::set<std::string> notStarted;
    TForm1& form = CreateInLanguage(language.Index);
    const auto check = [&](const std::string& name, TBauteil* object, TFP_Element* element) {
        if (object && !KeepOnLoopback(*object, name))
            return;
        const bool withinRun = mode.Running && RunStateOutlivesTheRun.count(name) != 0;
        // Each step below runs in edit mode or inside a run of its own.
        const auto inMode = [&](const std::function<void()>& action) {
            if (!mode.Running) {
                action();
                return true;
            }
            return RealRun(form, action);
        };
        const auto follow = [&](const std::vector<TStep>& steps, const TSheetClose* sheetClose) {
            TFollowed followed;
            OpenSheet(object, element, [&](TModalForm& sheet) {
                FollowSteps(sheet, steps, followed);
                if (sheetClose && sheet.isVisible())
                    sheetClose->Close(sheet);
            });
            // Windows given up for deletion go now: edit mode runs no event loop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return followed;
        };
        // The ways down, found with every window cancelled.
        std::vector<TWindowPath> paths;
        if (!inMode([&] {
                std::vector<std::vector<std::size_t>> pending{{}};
                while (!pending.empty()) {
                    const std::vector<std::size_t> openers = pending.back();
                    pending.pop_back();
                    std::vector<TStep> steps;
                    for (const std::size_t opener : openers)
                        steps.push_back({opener, &SheetCloses[0]});
                    TFollowed found = follow(steps, nullptr);
                    if (found.Windows.size() != openers.size())
                        continue;
                    if (!openers.empty())
                        paths.push_back({openers, found});
                    if (openers.size() < SubDialogDepth && (openers.empty() || !found.Windows.back().Dialog))
                        for (std::size_t i = found.OpenersBelow; i-- > 0;) {
                            pending.push_back(openers);
                            pending.back().push_back(i);
                        }
                }
            })) {
            notStarted.insert(name);
            return;
        }
        QByteArray before;
        std::string pins;
        if (mode.Running) {
            RealRun(form, [] {});
            before = form.ProjectBytes();
            pins = Pins(object);
        }
        for (const TWindowPath& path : paths) {
            std::string where = name + ":";
            for (std::size_t level = 0; level < path.Openers.size(); ++level)
                where += " " + path.Found.Buttons[level] + " -> " + path.Found.Windows[level].Name;
            where += ": ";
            windows.insert(where);
            const bool nested = path.Openers.size() > 1;
            for (const TSheetClose& close : SheetCloses) {
                // The program's dialogs know Cancel and OK only.
                const std::string_view way = close.Name;
                if (path.Found.Windows.back().Dialog && way != "Cancel" && way != "OK")
                    continue;
                // The window above: the sheet, or the window below the sheet.
                for (const TSheetClose* aboveClose : {&SheetCloses[0], &SheetCloses[3]}) {
                    std::vector<TStep> steps;
                    for (std::size_t level = 0; level + 1 < path.Openers.size(); ++level)
                        steps.push_back({path.Openers[level], aboveClose});
                    steps.push_back({path.Openers.back(), &close});
                    if (!mode.Running) {
                        before = form.ProjectBytes();
                        pins = Pins(object);
                    }
                    TFollowed followed;
                    QByteArray after;
                    std::string pinsAfter;
                    inMode([&] {
                        if (withinRun) {
                            before = form.ProjectBytes();
                            pins = Pins(object);
                        }
                        followed = follow(steps, nested ? &SheetCloses[3] : aboveClose);
                        if (withinRun) {
                            after = form.ProjectBytes();
                            pinsAfter = Pins(object);
                        }
                    });
                    if (!withinRun) {
                        after = form.ProjectBytes();
                        pinsAfter = Pins(object);
                    }
                    if (!followed.Offered || followed.Windows.size() != steps.size())
                        continue;
                    const std::string closes =
                        close.Name + std::string(", then the ") + (nested ? "window above's " : "sheet's ") +
                        aboveClose->Name + (nested ? " and the sheet's OK" : "");
                    if (after != before)
                        differences.push_back(where + closes + ", changes the project");
                    if (pinsAfter != pins)
                        differences.push_back(where + closes + ", changes the pins");
                }
            }
        }
    };
    ForEverySheet(form, check, true);
    SetHelpOpener({});
    EXPECT_FALSE(windows.empty());
    EXPECT_TRUE(differences.empty()) << Listed(differences);
    std::string idle;
    for (const std::string& name : notStarted)
        idle += " " + name;
    EXPECT_TRUE(notStarted.empty()) << "no run started with:" << idle;
}

INSTANTIATE_TEST_SUITE_P(InEachLanguageAndMode, SubDialogSweep,
                         ::testing::Combine(::testing::ValuesIn(SweepLanguages), ::testing::ValuesIn(SweepModes)),
                         TRowPairName());

class AccessKeySweep : public SettingsRowsSweep, public ::testing::WithParamInterface<TSweepLanguage> {};

// Alt and a letter reach one control of a window: no two controls of any
// sheet, of the windows a sheet opens (two levels down) or of the program's
// own settings dialogs share an access key, in each language.
TEST_P(AccessKeySweep, NoTwoControlsOfAWindowShareAnAccessKey)
{
    TFakePortSpaceScope ports;
    SetHelpOpener([](const QUrl&) {});
    TModalHook person([](const TModalRequest&) { return TModalAnswer::Cancel(); });
    TForm1& form = CreateInLanguage(GetParam().Index);
    std::set<std::string> shared;
    std::size_t windows = 0;
    std::function<void(TModalForm&, const std::string&, std::size_t)> visit = [&](TModalForm& window,
                                                                                 const std::string& where,
                                                                                 std::size_t depth) {
        ++windows;
        const QString title = window.objectName().isEmpty() ? window.windowTitle() : window.objectName();
        const std::string name = where + " " + title.toStdString();
        for (const std::string& keys : SharedAccessKeys(window))
            shared.insert(name + ": " + keys);
        if (depth == SubDialogDepth)
            return;
        std::vector<QPointer<QWidget>> openers;
        for (QWidget* opener : SheetOpeners(window))
            openers.emplace_back(opener);
        for (const QPointer<QWidget>& opener : openers) {
            if (!opener || !opener->isVisible() || !opener->isEnabled())
                continue;
            std::vector<TOpenedWindow> opened;
            TSubDialogCloser closer(SheetCloses[0], opened,
                                    [&](TModalForm& below) { visit(below, name + " >", depth + 1); });
            QTest::mouseClick(opener, Qt::LeftButton);
        }
    };
    ForEverySheet(
        form,
        [&](const std::string& name, TBauteil* object, TFP_Element* element) {
            if (object && !KeepOnLoopback(*object, name))
                return;
            OpenSheet(object, element, [&](TModalForm& sheet) { visit(sheet, name, 0); });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        true);
    // The menus' own dialogs: the settings with the windows they open, the
    // others (whose buttons print, compile or go on line) as they open.
    TPrintHook printer(Path("unused.pdf"));
    const std::pair<const char*, std::size_t> commands[] = {
        {"Eigenschaften1", 0}, {"Anwendung1", 0}, {"Hardware2", 0},
        {"Drucken2", SubDialogDepth}, {"Compilieren", SubDialogDepth}, {"Info1", SubDialogDepth},
    };
    for (const auto& [command, depth] : commands) {
        for (QMenu* menu : form.findChildren<QMenu*>())
            emit menu->aboutToShow();
        QAction* action = form.findChild<QAction*>(command);
        ASSERT_TRUE(action && action->isEnabled()) << command;
        std::size_t shown = 0;
        TFormHook forms({[&, command = command, depth = depth](TModalForm& window) {
            ++shown;
            visit(window, command, depth);
        }});
        action->trigger();
        EXPECT_EQ(shown, 1u) << command << " showed no window";
    }
    SetHelpOpener({});
    EXPECT_GT(windows, 300u);
    EXPECT_TRUE(shared.empty()) << Listed(std::vector<std::string>(shared.begin(), shared.end()));
}

INSTANTIATE_TEST_SUITE_P(InEachLanguage, AccessKeySweep, ::testing::ValuesIn(SweepLanguages), TRowName());

// The program's own dialogs, as the menus open them, closed without a change
// in each way, in the three languages, in edit mode and while running: the
// panel's settings, the application's overview, the hardware list with a
// device's sheet, and the previews of the board's and the panel's print-out.
TEST_F(SettingsRowsTest, TheProgramsOwnDialogsClosedWithoutAChangeChangeNothing)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TPrintHook printer(Path("unused.pdf"));
    const char* const commands[] = {"Eigenschaften1", "Anwendung1", "Hardware2", "Drucken1", "Drucken2"};
    std::vector<std::string> differences;
    std::set<std::string> opened;
    for (Integer language : {0, 1, 2}) {
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        // A gate, an element-owning component and a device on the board.
        for (const char* className : {"TBTAnd", "TBTLed", "TK8055"}) {
            std::unique_ptr<TBauteil> source(CreateLibraryObject(className));
            TMemoryStream stream;
            WritePlacingStream(*source, stream);
            form.MainBoard->PasteFromStream(stream, FileVersion);
            form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        }
        form.MainBoard->Objects.SelectAll(false);
        QByteArray before = form.ProjectBytes();
        for (const bool running : {false, true}) {
            for (const char* command : commands) {
                for (const TSheetClose& close : SheetCloses) {
                    const std::string where = std::string(command) + " (language " + std::to_string(language) +
                                              (running ? ", running) " : ", edit mode) ") + close.Name;
                    SimulationRunning = running;
                    for (QMenu* menu : form.findChildren<QMenu*>())
                        emit menu->aboutToShow();
                    QAction* action = form.findChild<QAction*>(command);
                    if (!action || !action->isEnabled()) {
                        // A command the menu offers only in edit mode.
                        if (!running)
                            differences.push_back(where + ": no such command");
                        SimulationRunning = false;
                        continue;
                    }
                    bool stayedOpen = false;
                    {
                        TModalHook questions(std::vector<TModalAnswer>{});
                        TFormHook forms({[&](TModalForm& shown) {
                            opened.insert(command);
                            if (close.Close(shown))
                                stayedOpen = shown.isVisible();
                        }});
                        action->trigger();
                    }
                    SimulationRunning = false;
                    if (stayedOpen)
                        differences.push_back(where + " leaves the window open");
                    const QByteArray after = form.ProjectBytes();
                    if (after != before)
                        differences.push_back(where + " changes the project");
                    before = after;
                }
            }
        }
        form_.reset();
        ResetGlobals();
    }
    for (const char* command : commands)
        EXPECT_TRUE(opened.count(command)) << command << " showed no window";
    EXPECT_EQ(differences, std::vector<std::string>{});
}

namespace {

// A print preview as a person opens it: the board's and the panel's from
// their menus, an instrument's from its own command (class: the component
// that owns the instrument, none for the menus).
struct TPreviewOpener {
    const char* Name;
    const char* Class;
    std::function<void(TForm1& form, TFP_Element* element)> Open;
};

void TriggerMenuCommand(TForm1& form, const char* command)
{
    for (QMenu* menu : form.findChildren<QMenu*>())
        emit menu->aboutToShow();
    if (QAction* action = form.findChild<QAction*>(command); action && action->isEnabled())
        action->trigger();
}

const TPreviewOpener PreviewOpeners[] = {
    {"board", nullptr, [](TForm1& form, TFP_Element*) { TriggerMenuCommand(form, "Drucken1"); }},
    {"panel", nullptr, [](TForm1& form, TFP_Element*) { TriggerMenuCommand(form, "Drucken2"); }},
    {"Y(t) recorder", "TBTGraf",
     [](TForm1&, TFP_Element* element) { dynamic_cast<TRecorderElement&>(*element).Graph->PrintWithPreview(); }},
    {"XY recorder", "TBTXY",
     [](TForm1&, TFP_Element* element) { dynamic_cast<TRecorderElement&>(*element).Graph->PrintWithPreview(); }},
    {"pen plotter", "TBTStiftplotter",
     [](TForm1&, TFP_Element* element) { dynamic_cast<TStiftplotter&>(*element).PrintWithPreview(); }},
    {"oscilloscope", "TBT_Scope",
     [](TForm1&, TFP_Element* element) { element->findChild<TInstrumentWindow*>()->PrintBtnClick(); }},
    {"logic analyser", "TBT_Analyser",
     [](TForm1&, TFP_Element* element) { element->findChild<TInstrumentWindow*>()->PrintBtnClick(); }},
};

} // namespace

// Every print preview, shown (the preview works out the scale and the place
// of the picture as it paints) and closed without a change in each way: the
// project's bytes stay, also where the stored scale is not the one the size
// bar gives (as a new instrument's and a new board's are).
TEST_F(SettingsRowsTest, EveryPrintPreviewClosedWithoutAChangeChangesNothing)
{
    TPrintHook printer(Path("unused.pdf"));
    TForm1& form = Create();
    std::map<std::string, TFP_Element*> elements;
    for (const TPreviewOpener& opener : PreviewOpeners) {
        if (!opener.Class)
            continue;
        std::unique_ptr<TBauteil> source(CreateLibraryObject(opener.Class));
        TMemoryStream stream;
        WritePlacingStream(*source, stream);
        form.MainBoard->PasteFromStream(stream, FileVersion);
        form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
        const TIOBauteil* component = nullptr;
        for (TBauteil* object : form.MainBoard->Objects)
            if (object->ClassName() == std::string_view(opener.Class))
                component = dynamic_cast<TIOBauteil*>(object);
        ASSERT_TRUE(component && component->PanelElement) << opener.Class << " " << (component != nullptr);
        elements[opener.Name] = dynamic_cast<TFP_Element*>(component->PanelElement);
    }
    form.MainBoard->Objects.SelectAll(false);
    std::vector<std::string> differences;
    for (const TPreviewOpener& opener : PreviewOpeners) {
        for (const TSheetClose& close : SheetCloses) {
            const std::string where = std::string(opener.Name) + ": " + close.Name;
            const QByteArray before = form.ProjectBytes();
            bool stayedOpen = false;
            TFormHook preview({[&](TModalForm& shown) {
                dynamic_cast<TPreviewDlg&>(shown).pvPaintBox->grab();
                if (close.Close(shown))
                    stayedOpen = shown.isVisible();
            }});
            opener.Open(form, elements[opener.Name]);
            if (preview.Shown().empty())
                differences.push_back(where + ": no preview");
            if (stayedOpen)
                differences.push_back(where + " leaves the window open");
            if (form.ProjectBytes() != before)
                differences.push_back(where + " changes the project");
        }
    }
    EXPECT_EQ(differences, std::vector<std::string>{});
}

namespace {

// The description of every channel of every port, port by port.
std::vector<std::string> ChannelNames(const TIOInterface& device)
{
    std::vector<std::string> names;
    for (const auto& port : device.Ports)
        for (const TPin* pin : port->Pins)
            names.push_back(pin->Description);
    return names;
}

} // namespace

// A name the user gave a channel ("Pins & Ports") is his data: every close of
// the device's sheet without a change, in edit mode and while running, keeps
// it and leaves the project's bytes.
TEST_F(SettingsRowsTest, EveryDeviceKeepsRenamedChannelsThroughEveryClose)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TForm1& form = Create();
    std::vector<std::string> differences;
    std::size_t devices = 0;
    const auto saved = [&form] { return SavedBytes(form); };
    ForEveryDevice(
        form,
        [&](const std::string& name, TBauteil* object, TIOInterface* device) {
            ++devices;
            Integer n = 0;
            for (const auto& port : device->Ports)
                for (TPin* pin : port->Pins)
                    pin->Description = "Mein Kanal " + std::to_string(++n);
            device->BuildPinList();
            const std::vector<std::string> named = ChannelNames(*device);
            const QByteArray before = saved();
            for (const bool running : {false, true})
                for (const TSheetClose& close : SheetCloses) {
                    const std::string where = name + (running ? ", running, " : ", edit mode, ") + close.Name;
                    SimulationRunning = running;
                    OpenSheet(object, nullptr, [&](TModalForm& form) { close.Close(form); });
                    SimulationRunning = false;
                    device = DeviceOf(object);
                    if (!device || ChannelNames(*device) != named)
                        differences.push_back(where + ": the channels lose their names");
                    if (saved() != before)
                        differences.push_back(where + ": changes the project");
                }
        });
    EXPECT_GT(devices, 0u);
    ExpectNoDifferences(differences);
}

namespace {

// The device's own record as a project holds it.
std::vector<Byte> Record(TIOInterface& device)
{
    TMemoryStream stream;
    {
        TWriter writer(stream, FilerBufferSize);
        device.writeToStream(stream, writer);
    }
    return stream.Bytes();
}

} // namespace

// An OK that changes nothing changes nothing: with channel values and port
// addresses that are none of the defaults, the device's ports and channels
// stay the same objects with the same values and addresses, in edit mode and
// while running, and the project keeps its bytes. Only a changed channel set
// is built anew.
TEST_F(SettingsRowsTest, EveryDeviceKeepsItsChannelsThroughAnUnchangedOk)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TForm1& form = Create();
    std::vector<std::string> differences;
    std::size_t devices = 0;
    struct TChannelState {
        const TPin* Pin;
        Extended Value;
    };
    const auto state = [](const TIOInterface& device) {
        std::vector<TChannelState> channels;
        std::vector<Integer> addresses;
        for (const auto& port : device.Ports) {
            addresses.push_back(port->Address);
            for (const TPin* pin : port->Pins)
                channels.push_back({pin, pin->Value});
        }
        return std::pair(channels, addresses);
    };
    const auto saved = [&form] { return SavedBytes(form); };
    ForEveryDevice(
        form,
        [&](const std::string& name, TBauteil* object, TIOInterface* device) {
            ++devices;
            Integer n = 0;
            for (std::size_t p = 0; p < device->Ports.size(); ++p) {
                device->Ports[p]->Address = 0x2A5 + Integer(p) * 7;
                for (TPin* pin : device->Ports[p]->Pins)
                    pin->Value = 1.25L + ++n;
            }
            const auto before = state(*device);
            const QByteArray bytes = saved();
            const std::vector<Byte> record = Record(*device);
            for (const bool running : {false, true}) {
                const std::string where = name + (running ? ", running" : ", edit mode");
                SimulationRunning = running;
                OpenSheet(object, nullptr, [&](TModalForm& form) { SheetCloses[3].Close(form); });
                SimulationRunning = false;
                device = DeviceOf(object);
                if (!device) {
                    differences.push_back(where + ": the device is gone");
                    return;
                }
                const auto after = state(*device);
                if (after.second != before.second)
                    differences.push_back(where + ": the ports' addresses change");
                if (after.first.size() != before.first.size())
                    differences.push_back(where + ": the channel count changes");
                else
                    for (std::size_t i = 0; i < after.first.size(); ++i) {
                        if (after.first[i].Pin != before.first[i].Pin) {
                            differences.push_back(where + ": the channels are made anew");
                            break;
                        }
                        if (after.first[i].Value != before.first[i].Value) {
                            differences.push_back(where + ": channel values change");
                            break;
                        }
                    }
                if (saved() != bytes)
                    differences.push_back(where + ": changes the project");
                const std::vector<Byte> now = Record(*device);
                if (now != record) {
                    const auto at = std::mismatch(now.begin(), now.end(), record.begin(), record.end());
                    differences.push_back(where + ": the device's record differs from byte " +
                                          std::to_string(at.first - now.begin()));
                }
            }
        });
    EXPECT_GT(devices, 0u);
    ExpectNoDifferences(differences);
}

// A typed number a device's sheet refuses keeps the sheet open: with every
// other row changed and the run-time row ticked, the message comes once, the
// text stays marked in its row and every other row stays as changed; the
// sheet cancelled then, the project stays as it was.
TEST_F(SettingsRowsTest, EveryDeviceSheetWithARefusedNumberStaysOpenWithEveryRowAsChanged)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TForm1& form = Create();
    std::vector<std::string> differences;
    std::size_t refused = 0;
    ForEverySheet(
        form,
        [&](const std::string& name, TBauteil* object, TFP_Element* element) {
            if (element || !DeviceOf(object))
                return;
            auto* component = dynamic_cast<TIOBauteil*>(object);
            const bool adjustable = component->RuntimeAdjustable;
            const QByteArray before = form.ProjectBytes();
            bool stayed = false;
            const auto refuse = [&](TModalForm& form) {
                auto* sheet = dynamic_cast<TDefault_Dlg*>(&form);
                if (!sheet)
                    return;
                // The rows in one pass from the last: the run-time row first,
                // a typed number last.
                for (auto row = sheet->Props->Rows.rbegin(); row != sheet->Props->Rows.rend(); ++row) {
                    TPropEditor* editor = (*row)->Editor;
                    if (!editor->isEnabled())
                        continue;
                    if (auto* check = dynamic_cast<TCheckPropEditor*>(editor))
                        check->Check->setChecked(!check->Check->isChecked());
                    else if (auto* combo = dynamic_cast<TComboPropEditor*>(editor);
                             combo && !dynamic_cast<TEditComboPropEditor*>(editor) && combo->Combo->count() > 1)
                        combo->Combo->setCurrentIndex((combo->Combo->currentIndex() + 1) % combo->Combo->count());
                    else if (auto* spin = dynamic_cast<TSpinPropEditor*>(editor))
                        spin->Spin->IncValue(1);
                }
                QPointer<QLineEdit> typedEdit;
                for (auto row = sheet->Props->Rows.rbegin(); row != sheet->Props->Rows.rend(); ++row)
                    if (auto* edit = dynamic_cast<TEditPropEditor*>((*row)->Editor);
                        !typedEdit && edit && edit->Edit->isVisible() && IsTypedNumber(edit->Edit->text())) {
                        edit->Edit->setFocus();
                        edit->Edit->selectAll();
                        QTest::keyClicks(edit->Edit, "12x");
                        typedEdit = edit->Edit;
                    }
                // Every row as the user left it.
                const auto rows = [&] {
                    std::vector<std::string> shown;
                    for (const auto& row : sheet->Props->Rows) {
                        TPropEditor* editor = row->Editor;
                        if (auto* check = dynamic_cast<TCheckPropEditor*>(editor))
                            shown.push_back(check->Check->isChecked() ? "on" : "off");
                        else if (auto* combo = dynamic_cast<TComboPropEditor*>(editor))
                            shown.push_back(combo->Combo->currentText().toStdString());
                        else if (auto* spin = dynamic_cast<TSpinPropEditor*>(editor))
                            shown.push_back(std::to_string(spin->Spin->Value()));
                        else if (auto* edit = dynamic_cast<TEditPropEditor*>(editor))
                            shown.push_back(edit->Edit->text().toStdString());
                        else
                            shown.emplace_back();
                    }
                    return shown;
                };
                const std::vector<std::string> changed = rows();
                TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
                ClickIfShown(FormButton(form, "OKBtn", {"OK"}));
                if (person.Requests().empty() && !form.isVisible())
                    return;   // the row takes the text (a hexadecimal address reads it)
                ++refused;
                if (!form.isVisible()) {
                    differences.push_back(name + ": the sheet closed");
                    return;
                }
                stayed = true;
                if (person.Requests().size() != 1)
                    differences.push_back(name + ": " + std::to_string(person.Requests().size()) + " boxes");
                if (rows() != changed)
                    differences.push_back(name + ": a row lost what the user changed");
                if (!typedEdit || form.focusWidget() != typedEdit || typedEdit->selectedText() != "12x")
                    differences.push_back(name + ": the refused text is not marked in its row");
            };
            try {
                OpenSheet(object, nullptr, refuse);
            } catch (const EConvertError& error) {
                differences.push_back(name + ": the sheet closed, refused as a whole: " + error.what());
            }
            // Left open, the sheet is cancelled: nothing is taken.
            if (stayed && component->RuntimeAdjustable != adjustable)
                differences.push_back(name + ": the cancelled run-time row is taken");
            if (stayed && form.ProjectBytes() != before)
                differences.push_back(name + ": the cancelled sheet changes the project");
        },
        true);
    EXPECT_GT(refused, 0u);
    ExpectNoDifferences(differences);
}

// A number typed key by key into any row of any sheet that shows a number,
// in signs its reader cannot take (a group sign that could mean a decimal
// separator), is refused at OK: told once in a box titled as the sheet, the
// sheet stays open with the text kept and marked in its row for correcting,
// and once it is closed the project is as it was.
TEST_F(SettingsRowsTest, EveryNumberASheetCannotTakeIsToldOnceAndChangesNothing)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TForm1& form = Create();
    std::vector<QString> refused;
    for (const auto& c : TypedNumbers)
        if (!c.Number)
            refused.push_back(QString::fromUtf8(c.Utf8));
    std::vector<std::string> differences;
    std::size_t rows = 0;
    // Rows whose numbers are no decimal numbers typed: the address decoder's
    // hexadecimal range, the correction table's grid of its own, and the mail
    // port, refused with the conversion error as a device's numbers are.
    const std::set<std::string> otherNumbers{"TBTAdressdekoder", "TBTKorrekturtabelle", "TBTEmailSenden"};
    ForEverySheet(form, [&](const std::string& name, TBauteil* object, TFP_Element* element) {
        // A device's sheet names the text as its reader does (its own sweep).
        if ((!element && DeviceOf(object)) || otherNumbers.count(name))
            return;
        for (std::size_t i = 0;; ++i) {
            const QByteArray before = form.ProjectBytes();
            const QString typed = refused[rows % refused.size()];
            const std::string where = name + ", number row " + std::to_string(i) + " (" + typed.toStdString() + ")";
            bool found = false, stayedOpen = false, marked = false;
            QString inRow, kept, caption;
            TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
            TFormHook forms({[&](TModalForm& shown) {
                std::vector<QLineEdit*> numbers;
                for (QLineEdit* edit : shown.findChildren<QLineEdit*>())
                    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && IsTypedNumber(edit->text()))
                        numbers.push_back(edit);
                QAbstractButton* ok = FormButton(shown, "OKBtn", {"OK"});
                if (i >= numbers.size() || !ok)
                    return;
                found = true;
                // A sheet that closes frees its rows.
                QPointer<QLineEdit> edit = numbers[i];
                edit->setFocus();
                edit->selectAll();
                for (const QChar letter : typed)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
                // As much as the row takes: a length limit may cut it.
                inRow = edit->text();
                caption = shown.windowTitle();
                QTest::mouseClick(ok, Qt::LeftButton);
                stayedOpen = shown.isVisible();
                if (!edit)
                    return;
                kept = edit->text();
                // The focus in the edit, or in the combo box it is the text of.
                const QWidget* focus = shown.focusWidget();
                marked = focus && (focus == edit || focus->isAncestorOf(edit)) && edit->selectedText() == inRow;
            }});
            element ? element->EditProperties() : object->EditProperties();
            if (!found)
                break;
            ++rows;
            std::size_t boxes = 0;
            for (const TModalRequest& request : person.Requests())
                if (request.Kind == TModalKind::MessageBox) {
                    ++boxes;
                    if (!AnsiToQString(request.Text).contains("\"" + inRow + "\""))
                        differences.push_back(where + ": the box does not name the text: " + request.Text);
                    if (AnsiToQString(request.Caption) != caption)
                        differences.push_back(where + ": the box is titled " + request.Caption);
                }
            if (boxes != 1)
                differences.push_back(where + ": " + std::to_string(boxes) + " boxes");
            if (!stayedOpen)
                differences.push_back(where + ": the sheet closed");
            if (inRow.isEmpty() || !typed.startsWith(inRow))
                differences.push_back(where + ": typed, the row holds " + inRow.toStdString());
            else if (kept != inRow)
                differences.push_back(where + ": the row holds " + kept.toStdString());
            else if (!marked)
                differences.push_back(where + ": the text is not marked in its row");
            if (form.ProjectBytes() != before)
                differences.push_back(where + ": changes the project");
        }
    });
    EXPECT_GT(rows, 10u);
    ExpectNoDifferences(differences);
}

// A device chosen among those found now that is not plugged in (a number
// beyond the list, which holds only "Kein" while nothing is found) stays
// chosen through an OK without a change, and the project keeps its bytes.
TEST_F(SettingsRowsTest, EveryDeviceKeepsAChosenDeviceThatIsNotPluggedIn)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    TForm1& form = Create();
    std::vector<std::string> differences;
    std::size_t rows = 0;
    ForEveryDevice(
        form,
        [&](const std::string& name, TBauteil* object, TIOInterface* device) {
            // The rows of devices found now that the sheet shows, with the choices' count.
            std::vector<std::pair<const TDeviceField*, std::size_t>> found;
            OpenSheet(object, nullptr, [&](TModalForm& form) {
                for (const TDeviceField& field : device->Fields())
                    if (field.Choices && field.Access.Get && device->FieldEditor(field)) {
                        const std::vector<AnsiString>& choices = field.Choices(*device);
                        if (choices == std::vector<AnsiString>{"Kein"})
                            found.emplace_back(&field, choices.size());
                    }
                ClickIfShown(FormButton(form, "CancelBtn", {"Abbrechen"}));
            });
            for (const auto& [field, count] : found) {
                const Integer stored = Integer(count) + 2;
                field->Access.Set(*device, stored);
                // A row whose value is an entry of the list (the USB HID
                // devices, the joysticks) keeps the stored device in its own
                // setter; their suites hold it.
                if (field->Access.Get(*device) != stored)
                    continue;
                ++rows;
                // A row on the sheet's copy of the address: the device and
                // its ports hold it as their address, as a project read has them.
                if (device->KonfigAddress == stored) {
                    device->Address = stored;
                    device->updatePorts();
                }
                const QByteArray before = form.ProjectBytes();
                for (const bool running : {false, true}) {
                    SimulationRunning = running;
                    OpenSheet(object, nullptr, [](TModalForm& form) { ClickIfShown(FormButton(form, "OKBtn", {"OK"})); });
                    SimulationRunning = false;
                    const std::string where = name + " " + field->Caption[0] + (running ? ", running" : ", edit mode");
                    if (field->Access.Get(*device) != stored)
                        differences.push_back(where + ": " + std::to_string(stored) + " becomes " +
                                              std::to_string(field->Access.Get(*device)));
                    if (form.ProjectBytes() != before)
                        differences.push_back(where + ": changes the project");
                }
            }
        });
    EXPECT_GT(rows, 0u);
    ExpectNoDifferences(differences);
}

namespace {

// A sheet in one language as its description gives it, in edit mode, with
// the text an edit row shows on a class placed anew.
struct TSheetInLanguage {
    const char* Class;
    Integer Language;
    const char* Rows;
    const char* Edit;   // the edit row's caption
    const char* Text;   // and its text
};

const TSheetInLanguage SheetsInLanguages[] = {
    {"TBTMesswertRecorder", 0,
     "Spin Kanäle; Edit Dateipräfix; Check Datei überschreiben; Check Zeit aufzeichnen; "_utf8
     "Check Datum aufzeichnen; Caption Format; Format Kanal 1; Caption Optionen; Edit Name; "_utf8
     "Check Zur Laufzeit einstellbar"_utf8,
     "Dateipräfix"_utf8, "Datei"},
    {"TBTMesswertRecorder", 1,
     "Spin Channels; Edit File prefix; Check Overwrite file; Check Record time; Check Record date; "
     "Caption Format; Format Channel 1; Caption Options; Edit Name; Check Configurable at run-time",
     "File prefix", "File"},
    {"TBTMesswertRecorder", 2,
     "Spin Canaux; Edit Fichier préfixe; Check Ré-écriture fichier; Check Enregistre heure; "_utf8
     "Check Enregistre date; Caption Format; Format Canal 1; Caption Options; Edit Nom; "_utf8
     "Check Configurable en mode-RUN"_utf8,
     "Fichier préfixe"_utf8, "Fichier"},
    {"TModbus_ReadCoils", 0,
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Funktion 01 Read Coils; Spin Start address; "_utf8
     "Spin Kanäle; Caption Optionen; Spin Unit ID; Spin Response timeout [ms]; "_utf8
     "Check Zur Laufzeit einstellbar"_utf8,
     "Port [TCP]", "502"},
    {"TModbus_ReadCoils", 1,
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Function 01 Read Coils; Spin Start address; "
     "Spin Channels; Caption Options; Spin Unit ID; Spin Response timeout [ms]; Check Configurable at run-time",
     "Port [TCP]", "502"},
    {"TModbus_ReadCoils", 2,
     "Caption TCP; Edit Host [IP]; Edit Port [TCP]; Caption Fonction 01 Read Coils; Spin Start address; "
     "Spin Canaux; Caption Options; Spin Unit ID; Spin Response timeout [ms]; Check Configurable en mode-RUN",
     "Port [TCP]", "502"},
};

} // namespace

// Every row's caption and every default text in the program's language, as
// the descriptions give them (some rows keep one text in every language).
TEST_F(SettingsRowsTest, SheetsShowTheirRowsAndDefaultsInTheProgramsLanguage)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    std::vector<std::string> differences;
    for (Integer language : {0, 1, 2}) {
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        ASSERT_EQ(LanguageIndex, language);
        ForEverySheet(
            form,
            [&](const std::string& name, TBauteil* object, TFP_Element* element) {
                for (const TSheetInLanguage& sheet : SheetsInLanguages) {
                    if (element || name != sheet.Class || sheet.Language != language)
                        continue;
                    const std::string where = name + " (language " + std::to_string(language) + ")";
                    const std::string rows = Joined(Rows([&] { object->EditProperties(); }));
                    if (rows != Joined(Expand(sheet.Rows).Edit))
                        differences.push_back(where + ": " + rows + "\n    instead of " + sheet.Rows);
                    std::string text = "(no row)";
                    OpenSheet(object, nullptr, [&](TModalForm& form) {
                        for (const auto& row : static_cast<TDefault_Dlg&>(form).Props->Rows)
                            if (auto* edit = dynamic_cast<TEditPropEditor*>(row->Editor);
                                edit && edit->CaptionText().toStdString() == sheet.Edit)
                                text = edit->Edit->text().toStdString();
                        ClickIfShown(FormButton(form, "CancelBtn", {"Abbrechen", "Cancel", "Annuler"}));
                    });
                    if (text != sheet.Text)
                        differences.push_back(where + ": " + sheet.Edit + " shows " + text + " instead of " + sheet.Text);
                }
            },
            true);
        form_.reset();
        ResetGlobals();
    }
    ExpectNoDifferences(differences);
}

namespace {

// The terms and texts the device sheets' descriptions give in three
// languages. A caption or default text that is one of them, or a German term
// of the term table, or starts with one (its head before " [", " (", " #",
// ".", a closing number or its first blank) reads it in the program's
// language; every other caption (a register, a unit, a vendor's word) stays
// as it is in every language.
struct TDeviceTerm {
    const char* Text[3];
};
const TDeviceTerm DeviceTerms[] = {
    {{"Zur Laufzeit einstellbar", "Configurable at run-time", "Configurable en mode-RUN"}},
    {{"Optionen", "Options", "Options"}},
    {{"Gerät"_utf8, "Device", "Appareil"}},
    {{"Kanäle"_utf8, "Channels", "Canaux"}},
    {{"Kanal", "Channel", "Canal"}},
    {{"Funktion", "Function", "Fonction"}},
    {{"Eingang", "Input", "Entrée"_utf8}},
    {{"Ausgang", "Output", "Sortie"}},
    {{"Name", "Name", "Nom"}},
    {{"Filter", "Filter", "Filtre"}},
    {{"Karte", "Card", "Carte"}},
    {{"Bereich", "Range", "Gamme"}},
    {{"Typ", "Type", "Type"}},
    {{"Zähler"_utf8, "Counter", "Compteur"}},
    {{"Analog", "Analogue", "Analogique"}},
    {{"Digital", "Digital", "Digitale"}},
    {{"Auflösung"_utf8, "Resolution", "Résolution"_utf8}},
    {{"Parameter", "Parameter", "Paramètres"_utf8}},
    {{"Kein", "None", "Aucun"}},
    {{"0 = Kein", "0 = None", "0 = Aucun"}},
    {{"Adresse (Karte)", "Address (Card)", "Adresse (Carte)"}},
    {{"I/O (Digital)", "I/O (Digital)", "I/O (Digitale)"}},
    {{"Schreibzugriff verbieten", "Prohibit Write Access", "Prohibit Write Access"}},
    {{"Aussensensor I   V1.1", "Outdoor sensor I  V1.1", "Capteur extérieur I  V1.1"_utf8}},
};

// The model row of a device whose name in English and French is no model of
// its list shows no model there, so that OK keeps the name.
const std::set<std::string> ModelNamedByLanguage = {"TSartoriusInterface"};

// Terms whose text in the language is rightly the German word, and French
// terms rightly spelt as the English ones.
const std::set<std::string> AlikeInGerman[3] = {
    {},
    {"Digital", "Filter", "Name", "Parameter", "Signal", "Sensor", "Unipolar", "Bipolar", "Format"},
    {"Adresse", "Signal", "Format"}};
const std::set<std::string> FrenchAsEnglish = {"Options", "Mode",         "Type",          "Direction",
                                               "Signal",  "Transmission", "Configuration", "Parameter"};

// Captions made of a term, a blank and a text of their own (the function's name).
const std::set<std::string> TermThenText = {"Funktion"};

// The heads of a text, longest first; up to its first blank too in a
// caption made of a term and a text.
std::vector<std::string> Heads(const std::string& text, bool caption)
{
    std::vector<std::string> heads{text};
    for (const char* end : {" [", " (", " #", "."})
        if (const auto at = text.find(end); at != std::string::npos && at > 0)
            heads.push_back(text.substr(0, at));
    if (const auto space = text.rfind(' ');
        space != std::string::npos && text.find_first_not_of("0123456789", space + 1) == std::string::npos)
        heads.push_back(text.substr(0, space));
    if (const auto space = text.find(' '); caption && TermThenText.count(text.substr(0, space)))
        heads.push_back(text.substr(0, space));
    return heads;
}

// A German caption or default text in the language, with what is wrong with
// a term's own texts (a German or English word where the language has its own).
std::string InLanguage(const std::string& german, Integer language, bool caption, std::vector<std::string>& faults)
{
    if (language == 0)
        return german;
    for (const std::string& head : Heads(german, caption))
        for (const TDeviceTerm& known : DeviceTerms)
            if (head == known.Text[0])
                return known.Text[language] + german.substr(head.size());
    for (const std::string& head : Heads(german, false)) {
        for (const TTranslation& term : TermTable()) {
            if (AnsiToQString(term.Text[0]).toStdString() != head)
                continue;
            const std::string text = AnsiToQString(term.Text[language]).toStdString();
            const std::string english = AnsiToQString(term.Text[1]).toStdString();
            if (text == head && !AlikeInGerman[language].count(head))
                faults.push_back("the term " + head + " reads German");
            else if (language == 2 && text == english && text != head && !FrenchAsEnglish.count(text))
                faults.push_back("the term " + head + " reads English");
            return text + german.substr(head.size());
        }
    }
    return german;
}

// The texts a sheet's rows show: an edit's text, a fixed list's choice.
std::vector<std::string> ShownTexts(TModalForm& form)
{
    std::vector<std::string> texts;
    auto* sheet = dynamic_cast<TDefault_Dlg*>(&form);
    if (!sheet)
        return texts;
    for (const auto& row : sheet->Props->Rows)
        if (auto* edit = dynamic_cast<TEditPropEditor*>(row->Editor))
            texts.push_back(edit->Edit->text().toStdString());
        else if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor); combo && !dynamic_cast<TEditComboPropEditor*>(row->Editor))
            texts.push_back(combo->Combo->currentText().toStdString());
        else
            texts.emplace_back();
    return texts;
}

} // namespace

// Every device's sheet in German, English and French: each row's caption as
// its description gives it in German, its term in the language, and each
// default text an edit or a fixed list shows read in the language as well.
TEST_F(SettingsRowsTest, EveryDeviceSheetReadsInTheProgramsLanguage)
{
    InstallFakeLibraries();
    MissingComLines();
    TFakePortSpaceScope ports;
    std::map<std::string, std::vector<std::string>> german;   // the rows of each device's sheet
    for (const TSheet& sheet : Sheets)
        german.emplace(sheet.Class, Expand(sheet.Rows).Edit);
    std::map<std::string, std::vector<std::string>> germanTexts;
    std::vector<std::string> differences;
    std::size_t devices = 0;
    for (Integer language : {0, 1, 2}) {
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        ASSERT_EQ(LanguageIndex, language);
        ForEverySheet(
            form,
            [&](const std::string& name, TBauteil* object, TFP_Element* element) {
                if (element || !DeviceOf(object))
                    return;
                ++devices;
                const std::string where = name + " (language " + std::to_string(language) + ")";
                std::vector<std::string> faults;
                std::vector<std::string> want;
                for (const std::string& row : german[name]) {
                    const std::string kind = row.substr(0, row.find(' '));
                    want.push_back(kind + " " + InLanguage(row.substr(kind.size() + 1), language, true, faults));
                }
                const std::vector<std::string> rows = Rows([&] { object->EditProperties(); });
                if (rows != want)
                    differences.push_back(where + ": " + Joined(rows) + "\n    instead of " + Joined(want));
                std::vector<std::string> texts;
                OpenSheet(object, nullptr, [&](TModalForm& form) {
                    texts = ShownTexts(form);
                    ClickIfShown(FormButton(form, "CancelBtn", {"Abbrechen", "Cancel", "Annuler"}));
                });
                if (language == 0)
                    germanTexts[name] = texts;
                else if (const std::vector<std::string>& shown = germanTexts[name];
                         shown.size() == texts.size() && !ModelNamedByLanguage.count(name))
                    for (std::size_t i = 0; i < texts.size(); ++i) {
                        const std::string text = InLanguage(shown[i], language, false, faults);
                        if (texts[i] != text)
                            differences.push_back(where + ": row " + std::to_string(i + 1) + " shows " + texts[i] +
                                                  " instead of " + text);
                    }
                for (const std::string& fault : faults)
                    differences.push_back(where + ": " + fault);
            },
            true);
        form_.reset();
        ResetGlobals();
    }
    EXPECT_GT(devices, 0u);
    std::sort(differences.begin(), differences.end());
    differences.erase(std::unique(differences.begin(), differences.end()), differences.end());
    ExpectNoDifferences(differences);
}

namespace {

// A sheet's rows as a person reads them: caption, value and text.
std::vector<std::string> ShownRows(TDefault_Dlg& sheet)
{
    std::vector<std::string> rows;
    for (const TSettingsRow& row : TSettingsPage(sheet).Rows())
        rows.push_back(AnsiToQString(row.Caption).toStdString() + " = " + std::to_string(row.Value) + " " +
                       AnsiToQString(row.Text).toStdString());
    return rows;
}

// The shared sheet of a class (not a window of its own); none otherwise.
TDefault_Dlg* SharedSheet(TModalForm& form)
{
    auto* sheet = dynamic_cast<TDefault_Dlg*>(&form);
    return sheet && form.metaObject() == &TDefault_Dlg::staticMetaObject ? sheet : nullptr;
}

} // namespace

namespace {

// Planted faults of the ends sweep's kind: a value the sheet offers that the
// record's reader refuses, three ways: limits narrower than the sheet's, a
// choice's first entry left out, a refusal by hand.
class TPlantedNarrowReader : public TGrundBT {
    ZK_CLASS(TPlantedNarrowReader, TGrundBT)
public:
    TPlantedNarrowReader()
    {
        SetInputCount(1);
        SetOutputCount(1);
        Designator = "PN";
        HasPropertyDialog = true;
    }
    Integer Number = 0;
    Integer EditProperties() override
    {
        TSettingsSheet sheet(*this);
        return ShowSettingRows(sheet, *this, Offered());
    }
    void WriteData(TStream& stream, TWriter& writer) override
    {
        TGrundBT::WriteData(stream, writer);
        writer.WriteInteger(Number);
    }
    void ReadData(TStream& stream, TReader& reader, Byte version) override
    {
        TGrundBT::ReadData(stream, reader, version);
        Number = Read(reader);
    }
    AnsiString GetTypeName() const override { return "Planted"; }

protected:
    virtual std::span<const TSettingField> Offered() const
    {
        static const TSettingField spin[] = {
            {.Caption = "Zahl", .Value = SettingOf<TPlantedNarrowReader, &TPlantedNarrowReader::Number>, .Max = 10,
             .Literal = true}};
        return spin;
    }
    virtual Integer Read(TReader& reader) { return reader.ReadIntegerWithin(0, 9, [] { return AnsiString("Zahl"); }); }
};
class TPlantedNarrowChoice : public TPlantedNarrowReader {
    ZK_CLASS(TPlantedNarrowChoice, TPlantedNarrowReader)
protected:
    std::span<const TSettingField> Offered() const override
    {
        static const char* const items[] = {"A", "B", "C"};
        static const TSettingField combo[] = {
            {.Caption = "Wahl", .Value = SettingOf<TPlantedNarrowReader, &TPlantedNarrowReader::Number>, .Items = items,
             .Max = 2, .Literal = true}};
        return combo;
    }
    Integer Read(TReader& reader) override
    {
        return StoredWithin(reader.ReadInteger(), 1, 2, TOutside::Refuse, [] { return AnsiString("Wahl"); });
    }
};
class TPlantedHandRefusal : public TPlantedNarrowReader {
    ZK_CLASS(TPlantedHandRefusal, TPlantedNarrowReader)
protected:
    Integer Read(TReader& reader) override
    {
        const Integer number = reader.ReadInteger();
        if (number == 10)
            throw EReadError(SInvalidPropertyValue);
        return number;
    }
};

} // namespace

// Every choice and number row of every component's and element's sheet, set
// at each end of its list or limits and confirmed, the project saved and
// read back by the project reader: the sheet of the object read shows what
// the sheet showed before the save. A value a sheet offers never comes back
// as another one, and never makes the project refused. (The devices' pages:
// tests/drivers/vendors/StoredEndsTest.cpp.)
void SettingsRowsSweep::CheckRowEnds(TForm1& form, const AnsiString& file, const std::string& name, TBauteil* object,
                                     TFP_Element* element, std::vector<std::string>& differences, std::size_t& ends)
{
    if (object && DeviceOf(object))
        return;
    std::vector<TSettingsRow> rows;
    OpenSheet(object, element, [&](TModalForm& form) {
        if (TDefault_Dlg* sheet = SharedSheet(form))
            rows = TSettingsPage(*sheet).Rows();
        ClickIfShown(FormButton(form, "CancelBtn", {"Abbrechen"}));
    });
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TSettingsRow& row = rows[r];
        std::vector<Integer> rowEnds;
        if (row.Kind == TSettingsRow::TKind::Combo && !row.Items.empty())
            rowEnds = {0, Integer(row.Items.size()) - 1};
        else if (row.Kind == TSettingsRow::TKind::Spin)
            rowEnds = {row.Min, row.Max};
        for (const Integer end : rowEnds) {
            const std::string where =
                name + ": " + AnsiToQString(row.Caption).toStdString() + " at " + std::to_string(end);
            bool given = false;   // the row was set to the end
            try {
                OpenSheet(object, element, [&](TModalForm& form) {
                    TDefault_Dlg* sheet = SharedSheet(form);
                    if (!sheet || sheet->Props->Rows.size() != rows.size())
                        return;
                    TPropEditor* editor = sheet->Props->Rows[r]->Editor;
                    if (auto* combo = dynamic_cast<TComboPropEditor*>(editor))
                        combo->Combo->setCurrentIndex(end);
                    else if (auto* spin = dynamic_cast<TSpinPropEditor*>(editor))
                        spin->Spin->SetValue(end);
                    given = true;
                    ClickIfShown(FormButton(form, "OKBtn", {"OK"}));
                });
            } catch (const EConvertError& refused) {
                // The sheet offered it: OK takes it.
                differences.push_back(where + ": the sheet refuses a value it offers: " + refused.what());
                continue;
            }
            std::vector<std::string> before;
            std::optional<Integer> kept;
            OpenSheet(object, element, [&](TModalForm& form) {
                if (TDefault_Dlg* sheet = SharedSheet(form)) {
                    before = ShownRows(*sheet);
                    kept = ValueOfSameRow(TSettingsPage(*sheet).Rows(), rows, r);
                }
                ClickIfShown(FormButton(form, "CancelBtn", {"Abbrechen"}));
            });
            if (given && kept && *kept != end)
                differences.push_back(where + ": the sheet shows " + std::to_string(*kept) + " after OK");
            QFile out(QString::fromStdString(file));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(SavedBytes(form));
            out.close();
            TProjectRig project(false);
            try {
                ReadProjectFile(file, *project.board, &project.panel, project.links);
            } catch (const std::exception& error) {
                // The sheet offered it: a project saved so must open again.
                differences.push_back(where + ": the project saved so is refused: " + error.what());
                continue;
            }
            ++ends;
            // The object read: the board's of that class, or the panel's element.
            TBauteil* readObject = nullptr;
            TFP_Element* readElement = nullptr;
            if (object) {
                for (TBauteil* read : project.board->Objects)
                    if (std::string_view(read->ClassName()) == object->ClassName())
                        readObject = read;
            } else {
                for (TFP_Element* read : project.Root().Elements)
                    if (std::string_view(read->ClassName()) == element->ClassName())
                        readElement = read;
            }
            if (!readObject && !readElement) {
                differences.push_back(where + ": not in the project read");
                continue;
            }
            std::vector<std::string> after;
            OpenSheet(readObject, readElement, [&](TModalForm& form) {
                if (TDefault_Dlg* sheet = SharedSheet(form))
                    after = ShownRows(*sheet);
                ClickIfShown(FormButton(form, "CancelBtn", {"Abbrechen"}));
            });
            if (after != before)
                differences.push_back(where + ": " + Listed(before) + "\n  read back as" + Listed(after));
        }
    }
}

TEST_F(SettingsRowsSweep, EveryChoiceAndNumberAtTheEndsOfItsRowComesBackFromTheProject)
{
    TFakePortSpaceScope ports;
    TForm1& form = CreateInLanguage(0);
    const AnsiString file = Program() + "Enden.prj";
    std::vector<std::string> differences;
    std::size_t ends = 0;
    ForEverySheet(
        form,
        [&](const std::string& name, TBauteil* object, TFP_Element* element) {
            CheckRowEnds(form, file, name, object, element, differences, ends);
        },
        true);
    EXPECT_GT(ends, 100u);
    ExpectNoDifferences(differences);
}

// The sweep against classes built for it, each offering a value on its sheet
// that its record's reader refuses in a way of its own: each is reported.
TEST_F(SettingsRowsSweep, TheEndsSweepSeesAnOfferedValueTheReaderRefusesHoweverItIsRefused)
{
    TForm1& form = CreateInLanguage(0);
    const AnsiString file = Program() + "Enden.prj";
    for (const TClassInfo* info : {&TPlantedNarrowReader::StaticClass(), &TPlantedNarrowChoice::StaticClass(),
                                   &TPlantedHandRefusal::StaticClass()}) {
        RegisterClass(*info);
        auto* planted = dynamic_cast<TIOBauteil*>(CreateLibraryObject(info->Name));
        planted->X = 100;
        planted->Y = 100;
        planted->LayoutPins();
        form.MainBoard->InsertObject(planted);
        std::vector<std::string> differences;
        std::size_t ends = 0;
        CheckRowEnds(form, file, info->Name, planted, nullptr, differences, ends);
        EXPECT_EQ(differences.size(), 1u) << info->Name << Listed(differences);
        form.MainBoard->Objects.SelectAll(true);
        form.MainBoard->DeleteSelected();
    }
}
