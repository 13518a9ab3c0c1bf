// The rows of the shared property sheet. A caller adds typed rows, each bound
// to one of its own variables; the sheet writes the edited values back when
// the user presses OK (the sub-dialogs of format, byte-sequence, frame and
// dialog rows write theirs at once). Headings divide the rows into sections
// that collapse and expand with a click.
#pragma once

#include "platform/NumberText.h"
#include "ui/controls/ScrollBoxEx.h"

#include <QFrame>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QUrl;
class QPushButton;
class TFormat;
class THotkey;
class TModalForm;
class TUCLCustomImageList;
struct TFont;

class TPropScrollbox;
class TColorPropEditor;
class TFontNamePropEditor;
class TFontStylePropEditor;
class TCheckPropEditor;
class TEditPropEditor;
class TComboPropEditor;
class TMemoPropEditor;
class TFormatProp;
class TDialogProp;

// One row on screen: the name column and the value area with its controls.
class TPropEditor : public QFrame {
    Q_OBJECT
public:
    static constexpr int MinRowWidth = 180;
    static constexpr int InitialNameWidth = 150;
    static constexpr int ChangeBtnWidth = 20;

    explicit TPropEditor(QWidget* parent);

    QLabel* NameLabel;       // the row caption, at (2, 4) in the name column
    QWidget* NamePanel;      // the name column, on the tooltip background
    QWidget* PropPanel;      // the value area: the rest of the row
    QPushButton* ChangeBtn;  // "...", at the right of the value area

    int NameWidth() const { return nameWidth_; }
    void SetNameWidth(int width);
    // The edit rows keep "..." in the name column, as the link button.
    void MoveChangeBtnToNameColumn();
    // A row that does not apply: its value and "..." button disabled and its
    // caption grey.
    void SetRowEnabled(bool enabled);
    // The caption text; a heading's is its heading.
    virtual QString CaptionText() const;
    // The right edge of the rightmost shown value control other than "...".
    virtual int ValueExtent() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void Arrange();

private:
    int nameWidth_ = InitialNameWidth;
    bool changeBtnInNameColumn_ = false;
};

// The binder of one row: knows the bound variable and writes it back.
class TProp {
public:
    virtual ~TProp();
    TProp(const TProp&) = delete;
    TProp& operator=(const TProp&) = delete;

    AnsiString Caption;
    TPropEditor* Editor = nullptr;   // freed with the binder
    bool Changed = false;            // set by EditValue of some kinds

    // The action of "..." and of clicks on the value area; nothing here.
    virtual void EditValue() {}
    // OK: the editor's value into the bound variable.
    virtual void WriteBack() {}
    // When the sheet is shown: lists that are filled only then.
    virtual void Prepare() {}
    virtual bool IsHeading() const { return false; }

protected:
    TProp() = default;
};

// Whether a number row's reader takes a text.
using TNumberCheck = std::function<bool(const AnsiString& text)>;
// What a number row tells for a text its reader refuses.
using TRefusalText = std::function<AnsiString(const AnsiString& typed)>;

class TPropScrollbox : public TScrollBoxEx {
    Q_OBJECT
public:
    explicit TPropScrollbox(QWidget* parent = nullptr);
    ~TPropScrollbox() override;

    using TStrings = std::vector<AnsiString>;

    Integer NextTop = 0;   // top of the next row: the heights of the shown rows
    std::vector<std::unique_ptr<TProp>> Rows;
    std::function<void(TPropScrollbox* Sender)> OnLayoutChanged;

    // Row operations; each caption is shown as given (callers translate).
    TColorPropEditor* AddColor(const AnsiString& caption, TColor& color);
    TFontNamePropEditor* AddFontName(const AnsiString& caption, TFont& font);
    TFontStylePropEditor* AddFontStyle(const AnsiString& caption, TFont& font);
    // No actions: the action list is hidden and OK leaves the action as it was.
    void AddHotkey(const AnsiString& caption, THotkey& hotkey, const TStrings& actions);
    TComboPropEditor* AddCombo(const AnsiString& caption, Integer& itemIndex, const TStrings& items, Integer width);
    void AddImageCombo(const AnsiString& caption, Integer& itemIndex, const TStrings& items, Integer width,
                       TUCLCustomImageList* images);
    void AddEditCombo(const AnsiString& caption, AnsiString& text, const TStrings& items, Integer width);
    void AddCaption(const AnsiString& caption);
    // maxLength 0: no limit.
    TEditPropEditor* AddEditEx(const AnsiString& caption, AnsiString& text, Integer maxLength, Integer width);
    void AddEdit(const AnsiString& caption, AnsiString& text, Integer maxLength, Integer width);
    // An edit row holding a number: OK refuses a text the check refuses (the
    // text the row was shown with always passes), see NumbersTaken.
    TEditPropEditor* AddNumber(const AnsiString& caption, AnsiString& text, Integer maxLength, Integer width,
                               TNumberCheck accepts, TRefusalText refusal = RefusedNumberText);
    TMemoPropEditor* AddMemo(const AnsiString& caption, TStrings& lines, Integer width, Integer height);
    TCheckPropEditor* AddCheck(const AnsiString& caption, bool& checked);
    // A file edit whose button opens the open (AddFile) or save dialog with
    // the filter and default extension.
    void AddFile(const AnsiString& caption, AnsiString& fileName, Integer maxLength, Integer width,
                 const AnsiString& filter, const AnsiString& defaultExt);
    void AddSaveFile(const AnsiString& caption, AnsiString& fileName, Integer maxLength, Integer width,
                     const AnsiString& filter, const AnsiString& defaultExt);
    // The minimum first, then the maximum, then the value: a value outside
    // the range shows as the nearest end; OK writes back a value the user
    // changed, a row left as shown keeps the variable's own value.
    void AddSpin(const AnsiString& caption, Integer& value, Integer minValue, Integer maxValue, Integer width);
    // With a check, both texts are number rows (AddNumber).
    void AddRange(const AnsiString& caption, AnsiString& fromText, AnsiString& toText, Integer reserved,
                  TNumberCheck accepts = {}, TRefusalText refusal = RefusedNumberText);
    // The time of day only: OK writes h:m:s without the date.
    void AddDayTime(const AnsiString& caption, TDateTime& time);
    TFormatProp* AddFormat(const AnsiString& caption, TFormat& format);
    void AddSync(const AnsiString& caption, AnsiString& syncText);
    void AddFrame(const AnsiString& caption, AnsiString& prefix, AnsiString& suffix);
    TDialogProp* AddDialog(const AnsiString& caption, Integer& modalResult, TModalForm* form);

    // The standard options section of a component, only while the simulation
    // is stopped and the program is not a run-only copy: a heading
    // "Optionen", the name (its edit nameWidth wide) and the run-time flag.
    void AddOptionsSection(AnsiString& name, bool& runtimeAdjustable, Integer nameWidth = 120);

    // Every row placed below the previous shown one; headings after the first
    // end in "..." while collapsed and lose their trailing points while open.
    void Relayout();
    // One name-column width for all rows: the widest caption + 10, >= 100.
    void AlignCaptions();
    // One value width for all rows: the widest value + 4, >= 100; rows stay
    // at least 180 wide.
    void FitWidth();
    // A click on a heading: its section collapses or opens.
    void ToggleSection(TPropEditor* heading);

    // Frees every row.
    void Clear();

    // Writes every row's value into its bound variable.
    void WriteBackAll();
    // Whether every number row holds a text its check takes. The first that
    // does not is told once in a box titled caption, and its edit gets the
    // focus with the text marked, so the user corrects it in place.
    bool NumbersTaken(const AnsiString& caption);

private:
    struct TNumberField {
        QPointer<QLineEdit> Edit;
        QString Shown;
        TNumberCheck Accepts;
        TRefusalText Refusal;
    };
    std::vector<TNumberField> numbers_;
    void WatchNumber(QLineEdit& edit, TNumberCheck accepts, TRefusalText refusal);

    template <class Binder, class Editor>
    Binder& AddRow(const AnsiString& caption, int height);
    void FinishRow(TProp& prop, int height);
    template <class Binder, class Editor>
    void AddFileRow(const AnsiString& caption, AnsiString& fileName, Integer maxLength, Integer width,
                    const AnsiString& filter, const AnsiString& defaultExt);
    // Clicks on the value area, on the given label and on "..." run EditValue.
    void ClickEditsValue(TProp& prop, QWidget* label);
};

// True when the first "@" is not the first character and the first "." after
// it is not directly behind it.
bool IsMailAddress(const AnsiString& text);
// Web addresses, files and mail addresses ("mailto:" put in front) opened by
// the desktop.
void OpenLink(const AnsiString& text);
QUrl LinkUrl(const AnsiString& text);
// Whether an edit row shows its link button for the text.
bool IsLinkText(const AnsiString& text);
