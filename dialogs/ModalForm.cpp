#include "dialogs/ModalForm.h"

#include "platform/AnsiText.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

TFormHook* CurrentHook = nullptr;

}   // namespace

TModalForm::TModalForm(QWidget* parent) : QDialog(parent)
{
    setModal(true);
}

Integer TModalForm::ShowModal()
{
    setResult(mrNone);
    BeforeShow();
    if (!CurrentHook)
        return exec();
    show();
    CurrentHook->Run(*this);
    if (isVisible())
        reject();
    return result();
}

void TModalForm::SetModalResult(QAbstractButton* button, Integer result)
{
    connect(button, &QAbstractButton::clicked, this, [this, button, result] {
        // A button pressed by its key (Alt and its letter, Return) leaves the
        // focus where it was: the field there takes its text as a click on
        // the button would take it, by being left (a spin tells a text that
        // is no number and keeps its value), before the form closes.
        QWidget* focus = QApplication::focusWidget();
        if (result != mrCancel && focus && focus != button && isAncestorOf(focus) && button->focusPolicy() != Qt::NoFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        done(result);
    });
}

AnsiString TModalForm::Caption() const
{
    return QStringToAnsi(windowTitle());
}

void TModalForm::SetCaption(const AnsiString& caption)
{
    setWindowTitle(AnsiToQString(caption));
}

void TModalForm::reject()
{
    done(mrCancel);
}

TFormHook::TFormHook(std::vector<TAction> actions) : actions_(std::move(actions)), previous_(CurrentHook)
{
    CurrentHook = this;
}

TFormHook::~TFormHook()
{
    CurrentHook = previous_;
}

void TFormHook::Run(TModalForm& form)
{
    shown_.push_back(form.Caption());
    if (next_ < actions_.size())
        actions_[next_++](form);
}

void SetFormFont(QWidget& widget, const char* family, Integer height)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(height < 0 ? -height : height);
    widget.setFont(font);
}
